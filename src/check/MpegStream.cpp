/*
 * Reads an MPEG audio file front to back and checks that it is one unbroken stream. walkStream
 * skips leading tags, takes trailing ones off the end, then handles one frame at a time: parse the
 * header, compare it with the first, read the body, verify the check sum and pass the frame to the
 * sink. A file that breaks these rules ends in a Failure with words for the user; a cut-off last
 * frame is only noted in the returned facts. The helpers work on bytes already in memory.
 */
#include "MpegStream.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Failure.h"

namespace check {

// Needs four readable bytes at `p`. On false, `h` may be partly filled and must not be used.
bool parseHeader(const uint8_t* p, Header& h) {
    if (!vexa::enc::readFrameHeader(p, h.base)) return false;
    if ((p[3] & 3) == 2) return false;  // reserved emphasis
    h.mpeg1 = ((p[1] >> 3) & 3) == 3;
    h.mode = p[3] >> 6;
    h.modeExtension = (p[3] >> 4) & 3;
    // Layer II allows only some bitrates in each mode.
    if (h.base.layer == Layer::II && h.mpeg1) {
        const int br = h.base.bitrate;
        // Mode 3 is mono, which may not exceed 192 kbit/s; the two-channel modes may not use 32,
        // 48, 56 or 80.
        if (h.mode == 3 ? br > 192 : (br == 32 || br == 48 || br == 56 || br == 80)) return false;
    }
    return true;
}

// Bitrate and mode are left out on purpose: both may change from frame to frame, as when stereo
// turns into joint stereo, as long as the number of channels stays the same.
bool sameStream(const Header& a, const Header& b) {
    return a.mpeg1 == b.mpeg1 && a.base.layer == b.base.layer && a.base.sampleRate == b.base.sampleRate &&
           a.channels() == b.channels();
}

namespace {

// Four groups of seven bits: the bytes 0, 0, 2, 1 give 2 * 128 + 1 = 257. The top bits must be
// clear, which isId3v2 checks first.
uint32_t syncsafe(const uint8_t* p) { return (p[0] << 21) | (p[1] << 14) | (p[2] << 7) | p[3]; }

bool isId3v2(const uint8_t* p) {
    return p[0] == 'I' && p[1] == 'D' && p[2] == '3' && p[3] != 0xFF && p[4] != 0xFF && !((p[6] | p[7] | p[8] | p[9]) & 0x80);
}

// The top byte is widened to unsigned before the shift, so that a value of 128 or more does not
// run into the sign bit.
uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

// Reads numbers from a byte buffer, highest bit first. Running past the end throws a Failure
// without text; it serves as a signal that crcRight turns into a plain false.
class Bits {
public:
    Bits(const uint8_t* p, size_t bytes) : p_(p), end_(bytes * 8) {}
    unsigned read(int n) {
        unsigned v = 0;
        for (int i = 0; i < n; ++i, ++at_) {
            if (at_ >= end_) throw Failure("");
            v = (v << 1) | ((p_[at_ >> 3] >> (7 - (at_ & 7))) & 1);
        }
        return v;
    }
    size_t at() const { return at_; }

private:
    const uint8_t* p_;
    size_t at_ = 0, end_;
};

// Layer II bit allocation: how many subbands carry bits and how wide each allocation is.
struct AllocationTable {
    int subbands;
    const uint8_t* widths;
};
const uint8_t kTableA[30] = {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2, 2};
const uint8_t kTableC[12] = {4, 4, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3};
const uint8_t kTableLsf[30] = {4, 4, 4, 4, 3, 3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};

// Chooses by bitrate per channel and sample rate. At 44100 Hz, stereo at 128 has 64 per channel
// and gets 27 subbands, stereo at 192 has 96 and gets 30, and mono at 48 gets 8. The shorter
// counts use just the front of the same width table.
AllocationTable layer2Table(const Header& h) {
    if (!h.mpeg1) return {30, kTableLsf};
    const int perChannel = h.base.bitrate / h.channels();
    const int rate = h.base.sampleRate;
    if ((rate == 48000 && perChannel >= 56) || (perChannel >= 56 && perChannel <= 80)) return {27, kTableA};
    if (rate != 48000 && perChannel >= 96) return {30, kTableA};
    if (rate != 32000 && perChannel <= 48) return {8, kTableC};
    return {12, kTableC};
}

} // namespace

int layer2Subbands(const Header& h) { return layer2Table(h).subbands; }

namespace {

// Bits after the check word that the check sum covers.
size_t protectedBits(const uint8_t* frame, const Header& h) {
    const int ch = h.channels();
    switch (h.base.layer) {
        case Layer::III:
            return vexa::enc::sideInfoLength(h.base) * 8;
        case Layer::I: {
            // Mode 1 is joint stereo: from subband `bound` upwards both channels share one
            // allocation. With extension 0 the bound is 4, which makes 4 * (4 * 2 + 28) = 144
            // bits; plain stereo has 256.
            const int bound = h.mode == 1 ? (h.modeExtension + 1) * 4 : 32;
            return static_cast<size_t>(4 * (bound * ch + (32 - bound)));
        }
        case Layer::II: {
            const AllocationTable t = layer2Table(h);
            // The bound can be as high as 16 while a table may have only 8 or 12 subbands, so it
            // is held to the table's size.
            const int bound = std::min(h.mode == 1 ? (h.modeExtension + 1) * 4 : t.subbands, t.subbands);
            Bits bits(frame + 6, h.base.length - 6);
            std::vector<unsigned> alloc(static_cast<size_t>(2 * t.subbands), 0);
            for (int sb = 0; sb < t.subbands; ++sb) {
                for (int c = 0; c < ch; ++c) {
                    if (sb >= bound && c > 0) {
                        // The shared allocation is copied to the second channel without reading
                        // bits, because the count below looks at each channel separately.
                        alloc[static_cast<size_t>(2 * sb + c)] = alloc[static_cast<size_t>(2 * sb)];
                        continue;
                    }
                    alloc[static_cast<size_t>(2 * sb + c)] = bits.read(t.widths[sb]);
                }
            }
            size_t n = bits.at();
            for (int sb = 0; sb < t.subbands; ++sb)
                for (int c = 0; c < ch; ++c)
                    if (alloc[static_cast<size_t>(2 * sb + c)]) n += 2;
            return n;
        }
    }
    return 0;
}

// Continues the sum passed in, so separate stretches of bits can be chained. The polynomial is
// applied when the bit shifted out differs from the data bit.
void crcBits(uint16_t& crc, const uint8_t* p, size_t bits) {
    for (size_t i = 0; i < bits; ++i) {
        const unsigned bit = (p[i >> 3] >> (7 - (i & 7))) & 1;
        const bool top = (crc & 0x8000) != 0;
        crc = static_cast<uint16_t>(crc << 1);
        if (top != (bit != 0)) crc ^= 0x8005;
    }
}

} // namespace

// Adds up tags that follow each other directly. Only a header has to lie within `n`; its body may
// reach beyond, so the result can be larger than `n`.
uint64_t id3v2Length(const uint8_t* p, size_t n) {
    uint64_t at = 0;
    while (at + 10 <= n && isId3v2(p + at)) {
        const bool footer = (p[at + 5] & 0x10) != 0;
        at += 10 + syncsafe(p + at + 6) + (footer ? 10 : 0);
    }
    return at;
}

// `tail` holds the last `n` bytes of the file. The 128-byte tag stands at the very end, so it is
// looked for first and the other tag's footer is sought in front of it.
uint64_t trailingTagsLength(const uint8_t* tail, size_t n, uint64_t fileSize) {
    uint64_t len = 0;
    if (n >= 128 && std::memcmp(tail + n - 128, "TAG", 3) == 0) len = 128;
    if (n >= len + 32) {
        const uint8_t* footer = tail + n - len - 32;
        if (std::memcmp(footer, "APETAGEX", 8) == 0) {
            const uint64_t size = le32(footer + 12);             // items and footer
            const bool header = (footer[23] & 0x80) != 0;       // flags, bit 31
            const uint64_t ape = size + (header ? 32 : 0);
            // A size smaller than the footer itself or larger than the file is not believed, and
            // the tag then counts as sound data.
            if (ape >= 32 && ape + len <= fileSize) len += ape;
        }
    }
    return len;
}

uint16_t frameCrc(const uint8_t* frame, const Header& h) {
    const size_t bits = protectedBits(frame, h);
    // A header can ask for more than its frame holds (Layer I stereo at 32 kbit/s: 256 bits
    // in a frame of 32 bytes): such a check sum is never right.
    if (h.base.length < 6 || bits > (h.base.length - 6) * 8) throw Failure("");
    uint16_t crc = 0xFFFF;
    // The sum starts with the last two header bytes, skips the stored check word at offset 4 and
    // goes on at offset 6.
    crcBits(crc, frame + 2, 16);
    crcBits(crc, frame + 6, bits);
    return crc;
}

bool crcRight(const uint8_t* frame, const Header& h) {
    if (!h.base.crc) return true;
    try {
        return frameCrc(frame, h) == ((frame[4] << 8) | frame[5]);
    } catch (const Failure&) {
        return false;  // the covered bits run past the frame
    }
}

InfoTag readInfoFrame(const uint8_t* frame, const Header& h) {
    InfoTag info;
    if (h.base.layer != Layer::III) return info;
    // The tag begins where the side information ends: with 32 bytes of it and no check word, at 4
    // + 32 = 36.
    const size_t at = 4 + (h.base.crc ? 2 : 0) + vexa::enc::sideInfoLength(h.base);
    const size_t size = h.base.length;
    if (at + 8 > size) return info;
    const uint8_t* t = frame + at;
    if (std::memcmp(t, "Xing", 4) != 0 && std::memcmp(t, "Info", 4) != 0) return info;
    info.present = true;
    const uint32_t flags = (t[4] << 24) | (t[5] << 16) | (t[6] << 8) | t[7];
    // Each flag announces an optional field, so the extension's place varies: with all four set it
    // lies 8 + 112 = 120 bytes after the tag's start.
    size_t ext = at + 8 + ((flags & 1) ? 4 : 0) + ((flags & 2) ? 4 : 0) + ((flags & 4) ? 100 : 0) + ((flags & 8) ? 4 : 0);
    // The encoder's extension: its 9-character name, then at +21 delay and padding, 12 bits each.
    if (ext + 24 > size) return info;
    const uint8_t* e = frame + ext;
    // Without a plausible name the bytes at +21 mean nothing, so the frame counts as present but
    // gives no delay or padding.
    for (int i = 0; i < 4; ++i)
        if (!((e[i] >= 'A' && e[i] <= 'Z') || (e[i] >= 'a' && e[i] <= 'z') || (e[i] >= '0' && e[i] <= '9'))) return info;
    info.gapless = true;
    // The middle byte is split between the two: 0x24, 0x00, 0xFC give a delay of 0x240 = 576 and a
    // padding of 0x0FC = 252.
    info.delay = (e[21] << 4) | (e[22] >> 4);
    info.padding = ((e[22] & 0x0F) << 8) | e[23];
    return info;
}

double seconds(uint64_t frames, const Header& h) {
    return static_cast<double>(frames) * h.base.samples / h.base.sampleRate;
}

namespace {

std::string layerWords(Layer l) { return vexa::enc::layerName(l); }

} // namespace

StreamFacts walkStream(vexa::enc::ByteSource& src, uint64_t fileSize, const uint8_t* tail, size_t tailSize,
                       Layer layer, FrameSink& sink) {
    if (fileSize == 0) throw Failure("is empty");
    // Tags in front: read their headers one by one and skip their bodies.
    uint64_t start = 0;
    uint8_t head[10];
    size_t got = 0;
    for (;;) {
        got = src.read(head, sizeof head);
        if (got == sizeof head && isId3v2(head)) {
            const uint64_t len = id3v2Length(head, sizeof head) - 10;
            // The claimed length is held against the file size before skipping, so a false size
            // ends the walk here.
            if (start + 10 + len > fileSize || !src.skip(len)) throw Failure("is not MPEG audio");
            start += 10 + len;
            continue;
        }
        if (got < 4) throw Failure("is not MPEG audio");
        break;
    }
    // Frames have to end before the trailing tags, which would otherwise be taken for a damaged
    // header.
    const uint64_t end = fileSize - std::min<uint64_t>(trailingTagsLength(tail, tailSize, fileSize), fileSize);
    if (end < start + 4) throw Failure("is not MPEG audio");

    StreamFacts facts;
    // Bytes already read of the frame at `at`: the first frame's come with the look for tags.
    std::vector<uint8_t> frame(head, head + got);
    uint64_t at = start;
    uint64_t index = 0;  // frames walked, the Info frame too
    while (at < end) {
        const size_t have = frame.size();
        if (have < 4) {
            frame.resize(4);
            if (end - at < 4 || src.read(frame.data() + have, 4 - have) < 4 - have) {
                facts.partialLast = true;
                break;
            }
        }
        Header h;
        if (!parseHeader(frame.data(), h)) {
            // A bad header at the very start means another kind of file; after a good frame it
            // means damage, placed by the sound frames counted so far.
            if (index == 0) throw Failure("is not MPEG audio");
            throw Failure("is damaged at " + timeText(seconds(facts.frames, facts.first)));
        }
        if (index == 0) {
            if (h.base.layer != layer)
                throw Failure("is " + layerWords(h.base.layer) + ", not " + layerWords(layer));
            facts.first = h;
        } else if (!sameStream(facts.first, h)) {
            throw Failure("is damaged at " + timeText(seconds(facts.frames, facts.first)));
        }
        const size_t len = h.base.length;
        // The frame would run into the trailing tags or past the end, or is shorter than the bytes
        // already held for it.
        if (at + len > end || len < frame.size()) {
            facts.partialLast = true;
            break;
        }
        const size_t already = frame.size();
        frame.resize(len);
        if (src.read(frame.data() + already, len - already) < len - already) {
            facts.partialLast = true;
            break;
        }
        if (!crcRight(frame.data(), h))
            throw Failure("is damaged at " + timeText(seconds(facts.frames, facts.first)));
        if (index == 0) facts.info = readInfoFrame(frame.data(), h);
        // An Info frame carries no sound: it is neither passed on nor counted, so frame numbers
        // and times refer to sound alone.
        if (index > 0 || !facts.info.present) {
            // The buffer is reused for the next frame, so the sink may use the pointer only during
            // this call.
            sink.frame(frame.data(), frame.size(), facts.frames, at);
            ++facts.frames;
        }
        ++index;
        at += len;
        // Left empty, so the next round starts by reading a fresh header.
        frame.clear();
    }
    // Reached when the first frame was already cut off: without one whole frame there is nothing
    // to report on.
    if (index == 0) throw Failure("is not MPEG audio");
    return facts;
}

} // namespace check
