/*
 * Turns a run of a stream's frames into band energies, and works out which runs are still to be
 * decoded. A Part starts up to kLeadIn frames early; each frame fed goes through the decoder,
 * whose samples come back through take() and are dropped, used to warm the filters, or measured.
 * Frames must be fed in order, with flush() after the last.
 */
#include "PartDecode.h"

#include <algorithm>

#include "Failure.h"

namespace check {

uint64_t wholeSubBlockFrames(const Header& h) {
    const uint64_t perFrame = static_cast<uint64_t>(h.base.samples), subBlock = subBlockFor(h.base.sampleRate);
    // At 44100 Hz a sub-block is 512 samples, so frames of 1152 need 4: 4608 = 9 * 512.
    uint64_t frames = 1;
    while ((frames * perFrame) % subBlock != 0) ++frames;
    return frames;
}

std::vector<FrameRange> framesLeft(std::vector<FrameRange> done, uint64_t frames, uint64_t align, int pieces,
                                   uint64_t least) {
    std::sort(done.begin(), done.end());
    std::vector<FrameRange> gaps;
    uint64_t reached = 0, total = 0;
    for (const FrameRange& d : done) {
        if (d.first > reached) gaps.push_back({reached, d.first});
        // Runs may overlap; the maximum keeps a short run inside a longer one from moving the mark
        // back.
        reached = std::max(reached, d.second);
    }
    if (reached < frames) gaps.push_back({reached, frames});
    for (const FrameRange& g : gaps) total += g.second - g.first;
    pieces = std::max(pieces, 1);
    const uint64_t piece = std::max<uint64_t>(least, (total + pieces - 1) / pieces);
    std::vector<FrameRange> left;
    for (const FrameRange& g : gaps)
        for (uint64_t from = g.first; from < g.second;) {
            // Rounded up to `align`: 1001 frames in 2 pieces with align 4 and least 200 give a
            // piece of 501, so [0, 504) and [504, 1001).
            uint64_t to = (from + piece + align - 1) / align * align;
            if (to <= from || to + least > g.second) to = g.second;  // no short piece last
            left.push_back({from, to});
            from = to;
        }
    return left;
}

Part::Part(const Header& h, uint64_t begin, uint64_t end, uint64_t room)
    : from(begin), to(end), first(h), analysis(h.base.sampleRate, h.channels()) {
    analysis.reserve(static_cast<size_t>(room));
    perFrame_ = static_cast<uint64_t>(h.base.samples);
    const uint64_t lead = std::min(kLeadIn, from);
    next = from - lead;
    leadLeft_ = lead * perFrame_;
    // Of the lead-in's samples the analysis's filters are given the last few whole
    // sub-blocks, more than they remember: they then hold what one pass would.
    warmSamples_ = std::min<uint64_t>(8 * analysis.subBlock(), leadLeft_);
    decoder_ = std::make_unique<Decoder>(0);
}

bool Part::take(const float* s, size_t count) {
    if (decoder_->channels() != analysis.channels()) {
        refused_ = true;
        return false;
    }
    const size_t ch = static_cast<size_t>(analysis.channels());
    size_t n = count / ch;
    // The earliest lead-in samples are dropped, the last warmSamples_ only warm the filters, and
    // the rest count. One call may span all three.
    const size_t skip = static_cast<size_t>(std::min<uint64_t>(leadLeft_ > warmSamples_ ? leadLeft_ - warmSamples_ : 0, n));
    leadLeft_ -= skip;
    s += skip * ch;
    n -= skip;
    const size_t warm = static_cast<size_t>(std::min<uint64_t>(leadLeft_, n));
    analysis.warm(s, warm);
    leadLeft_ -= warm;
    s += warm * ch;
    n -= warm;
    samples += n;
    analysis.add(s, n);
    return true;
}

void Part::fail(uint64_t index) {
    failed = true;
    failure = "cannot be decoded at " + timeText(seconds(index, first));
}

bool Part::feed(const uint8_t* frame, size_t size) {
    if (failed) return false;
    // Counted before decoding, so a frame that fails is not fed again.
    const uint64_t k = next++;
    refused_ = false;
    const bool decoded = decoder_->decode(frame, size, [this](const float* s, size_t n) { return take(s, n); });
    // Samples refused for their channel count still fail the part, even in the lead-in.
    if (k < from && !decoded && !refused_) {
        // Only the part before this one can judge a lead-in frame: start afresh.
        decoder_ = std::make_unique<Decoder>(0);
        // The new decoder gives nothing for frames up to k, so only those between k and `from`
        // remain to be discounted.
        leadLeft_ = (from - k - 1) * perFrame_;
        return true;
    }
    if (!decoded) {
        fail(k);
        return false;
    }
    return true;
}

void Part::flush(const uint8_t* header) {
    if (failed) return;
    if (!decoder_->finish(header, [this](const float* s, size_t n) { return take(s, n); })) fail(to);
}

} // namespace check
