// The frame walker on small streams built here: tags where they may be and nowhere else,
// headers that must agree, the layer asked for, check sums and the Info frame.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "check/Failure.h"
#include "check/MpegStream.h"

namespace {

using Bytes = std::vector<uint8_t>;
using check::Layer;

// One frame of MPEG-1 at 44.1 kHz with a zero body: Layer III 128 kbit/s, Layer II 192, or
// another sample rate index; `mono` sets mode 3.
Bytes frame(Layer layer = Layer::III, int rateIndex = 0, bool mono = false) {
    const int layerBits = 4 - static_cast<int>(layer);
    const int bitrateIndex = layer == Layer::II ? 10 : 9;  // 192 / 128 kbit/s
    Bytes f = {0xFF, static_cast<uint8_t>(0xF8 | (layerBits << 1) | 1),
               static_cast<uint8_t>((bitrateIndex << 4) | (rateIndex << 2)), static_cast<uint8_t>(mono ? 0xC0 : 0x00)};
    check::Header h;
    EXPECT_TRUE(check::parseHeader(f.data(), h));
    f.resize(h.base.length, 0);
    return f;
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
Bytes times(const Bytes& b, int n) {
    Bytes out;
    for (int i = 0; i < n; ++i) out = out + b;
    return out;
}
Bytes text(const char* s) { return Bytes(s, s + std::strlen(s)); }

Bytes id3v2(size_t body) {
    Bytes t = text("ID3");
    t.insert(t.end(), {3, 0, 0, 0, 0, static_cast<uint8_t>(body >> 7), static_cast<uint8_t>(body & 0x7F)});
    t.resize(10 + body, 0);
    return t;
}
Bytes id3v1() {
    Bytes t = text("TAG");
    t.resize(128, 'x');
    return t;
}
Bytes ape(bool withHeader) {
    const uint32_t size = 32 + 20;  // items and footer
    Bytes items(20, 'i');
    Bytes footer = text("APETAGEX");
    footer.insert(footer.end(), {0xD0, 0x07, 0, 0, static_cast<uint8_t>(size), 0, 0, 0, 1, 0, 0, 0, 0, 0, 0,
                                 static_cast<uint8_t>(withHeader ? 0x80 : 0)});
    footer.resize(32, 0);
    Bytes header = footer;
    header[23] |= 0x20;
    return (withHeader ? header : Bytes()) + items + footer;
}

struct Walked {
    std::string failure;
    check::StreamFacts facts;
    std::vector<uint64_t> seen;
};

Walked walk(const Bytes& file, Layer layer = Layer::III) {
    vexa::enc::MemorySource src(file.data(), file.size());
    const size_t tail = std::min<size_t>(file.size(), 160);
    struct Sink : check::FrameSink {
        std::vector<uint64_t> seen;
        void frame(const uint8_t*, size_t, uint64_t index, uint64_t) override { seen.push_back(index); }
    } sink;
    Walked w;
    try {
        w.facts = check::walkStream(src, file.size(), file.data() + file.size() - tail, tail, layer, sink);
    } catch (const check::Failure& f) {
        w.failure = f.what();
    }
    w.seen = sink.seen;
    return w;
}

struct Case {
    const char* name;
    Bytes file;
    Layer layer;
    const char* failure;  // "" when it walks to its end
    uint64_t frames;
};

TEST(FrameWalker, TagsOnlyWhereTheyMayBeFramesThatAgree) {
    const Bytes f = frame();
    const Bytes four = times(f, 4);
    const Case cases[] = {
        {"bare frames", four, Layer::III, "", 4},
        {"ID3v2 in front, APE and ID3v1 at the end", id3v2(300) + four + ape(true) + id3v1(), Layer::III, "", 4},
        {"two ID3v2 tags in front, APE without header", id3v2(20) + id3v2(5) + four + ape(false), Layer::III, "", 4},
        {"Layer II asked for, Layer II given", times(frame(Layer::II), 3), Layer::II, "", 3},
        {"empty file", {}, Layer::III, "is empty", 0},
        {"a few bytes", {0xFF, 0xFB}, Layer::III, "is not MPEG audio", 0},
        {"a wave under the output's name", text("RIFF....WAVEfmt ") + four, Layer::III, "is not MPEG audio", 0},
        {"junk before the first frame", Bytes(7, 0) + four, Layer::III, "is not MPEG audio", 0},
        {"an ID3v1 tag in front", id3v1() + four, Layer::III, "is not MPEG audio", 0},
        {"Layer II where Layer III was asked", times(frame(Layer::II), 3), Layer::III, "is Layer II, not Layer III", 0},
        {"Layer III where Layer II was asked", four, Layer::II, "is Layer III, not Layer II", 0},
        {"zeroed bytes between frames", four + Bytes(600, 0) + four, Layer::III, "is damaged at 0:00.1", 0},
        {"another sample rate half-way", four + times(frame(Layer::III, 1), 2), Layer::III, "is damaged at 0:00.1", 0},
        {"mono frames after stereo ones", four + frame(Layer::III, 0, true), Layer::III, "is damaged at 0:00.1", 0},
        {"a tag in the middle", f + id3v2(20) + f, Layer::III, "is damaged at 0:00.0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Walked w = walk(c.file, c.layer);
        EXPECT_EQ(w.failure, c.failure);
        if (!*c.failure) {
            EXPECT_EQ(w.facts.frames, c.frames);
            EXPECT_EQ(w.seen.size(), c.frames);
            EXPECT_FALSE(w.facts.partialLast);
        }
    }
}

TEST(FrameWalker, AStreamCutInsideAFrameIsMarked) {
    Bytes file = times(frame(), 3);
    file.resize(file.size() - 100);
    const Walked w = walk(file);
    EXPECT_EQ(w.failure, "");
    EXPECT_TRUE(w.facts.partialLast);
    EXPECT_EQ(w.facts.frames, 2u);
}

// An Info frame as LAME writes it: the tag after the side information, the encoder's
// name, and delay and padding 12 bits each at 21 bytes after the name.
Bytes infoFrame(int delay, int padding, bool lameExtension) {
    Bytes f = frame();
    const size_t at = 4 + 32;
    std::memcpy(&f[at], "Info", 4);
    f[at + 7] = 0x0F;  // frames, bytes, seek table and quality follow
    const size_t ext = at + 8 + 4 + 4 + 100 + 4;
    if (lameExtension) {
        std::memcpy(&f[ext], "LAME3.100", 9);
        f[ext + 21] = static_cast<uint8_t>(delay >> 4);
        f[ext + 22] = static_cast<uint8_t>(((delay & 15) << 4) | (padding >> 8));
        f[ext + 23] = static_cast<uint8_t>(padding & 0xFF);
    }
    return f;
}

TEST(FrameWalker, InfoFrameIsReadAndCarriesNoSound) {
    Walked w = walk(infoFrame(576, 1234, true) + times(frame(), 5));
    ASSERT_EQ(w.failure, "");
    EXPECT_TRUE(w.facts.info.present);
    EXPECT_TRUE(w.facts.info.gapless);
    EXPECT_EQ(w.facts.info.delay, 576);
    EXPECT_EQ(w.facts.info.padding, 1234);
    EXPECT_EQ(w.facts.frames, 5u);

    w = walk(infoFrame(0, 0, false) + times(frame(), 5));
    ASSERT_EQ(w.failure, "");
    EXPECT_TRUE(w.facts.info.present);
    EXPECT_FALSE(w.facts.info.gapless);  // a bare Xing frame says nothing of delay and padding
    EXPECT_EQ(w.facts.frames, 5u);
}

// Layer III with a check word: the CRC over the header's last two bytes and the side
// information. A flipped bit anywhere it covers is damage; outside it, not the walker's.
TEST(FrameWalker, CheckSumsAreVerified) {
    Bytes f = frame();
    f[1] &= 0xFE;  // protected
    check::Header h;
    ASSERT_TRUE(check::parseHeader(f.data(), h));
    f.resize(h.base.length);
    f[10] = 0x5A;  // some side information
    const uint16_t crc = check::frameCrc(f.data(), h);
    f[4] = static_cast<uint8_t>(crc >> 8);
    f[5] = static_cast<uint8_t>(crc & 0xFF);
    EXPECT_EQ(walk(times(f, 3)).failure, "");
    Bytes bad = f;
    bad[20] ^= 0x04;  // inside the side information
    EXPECT_EQ(walk(f + bad + f).failure, "is damaged at 0:00.0");
    Bytes fine = f;
    fine[200] ^= 0x04;  // main data: not covered
    EXPECT_EQ(walk(f + fine + f).failure, "");
}

// A header can ask for more protected bits than its frame holds: CRC-protected stereo Layer I
// at 32 kbit/s is 32 bytes, its bit allocation 256 bits. Such a check sum is wrong, and
// nothing past the frame is read (AddressSanitizer watches the frame's own allocation).
TEST(FrameWalker, ACheckSumNeverReadsPastItsFrame) {
    const uint8_t head[4] = {0xFF, 0xFE, 0x10, 0x00};
    check::Header h;
    ASSERT_TRUE(check::parseHeader(head, h));
    ASSERT_EQ(h.base.length, 32u);
    std::unique_ptr<uint8_t[]> f(new uint8_t[32]());
    std::memcpy(f.get(), head, 4);
    EXPECT_FALSE(check::crcRight(f.get(), h));
    EXPECT_THROW(check::frameCrc(f.get(), h), check::Failure);
    Bytes stream;
    for (int i = 0; i < 20; ++i) stream = stream + Bytes(f.get(), f.get() + 32);
    EXPECT_EQ(walk(stream, Layer::I).failure, "is damaged at 0:00.0");
}

} // namespace
