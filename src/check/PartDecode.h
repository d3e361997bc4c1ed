// One run of an encoded file's sound frames through the decoder and the band analysis:
// frames [from, to), fed one at a time, so that the run can begin while the file is still
// written and go on later from the whole file. A run that starts after the first frame
// first decodes a lead-in of the frames before it. Win32-free.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Decoder.h"
#include "MpegStream.h"
#include "SoundMeasure.h"

namespace check {

// Frames a part decoded apart starts with only to fill the decoder's bit reservoir (at most
// 511 bytes back: 22 frames of the smallest, 24 bytes at 8 kbit/s and 24 kHz), its overlap
// and the filters; they are in the part before it too.
constexpr uint64_t kLeadIn = 24;

// The fewest frames of this stream that make whole sub-blocks of the analysis: a part that
// starts at a multiple of them starts on a sub-block, as its analysis must.
uint64_t wholeSubBlockFrames(const Header& h);

// Frames [from, to).
using FrameRange = std::pair<uint64_t, uint64_t>;

// What is left to decode of `frames` once the runs `done` are (in any order: decoders finish
// as they finish): the gaps and the tail, cut in about `pieces` pieces that start on
// multiples of `align`, none shorter than `least` but a gap's own.
std::vector<FrameRange> framesLeft(std::vector<FrameRange> done, uint64_t frames, uint64_t align, int pieces,
                                   uint64_t least);

struct Part {
    uint64_t from = 0, to = 0;
    uint64_t next = 0;        // the next frame to feed (a lead-in's first, at the start)
    Header first;             // the stream's first sound frame's
    BandAnalyzer analysis;
    uint64_t samples = 0;     // the lead-in not counted
    bool failed = false;      // then `failure` says where
    std::string failure;
    // `room`: frames of sound the analysis will hold (the first part's takes the others').
    Part(const Header& first, uint64_t from, uint64_t to, uint64_t room);
    // Frame `next` of the stream, whole; false (and `failed`) when it does not decode.
    bool feed(const uint8_t* frame, size_t size);
    // After the part's last frame: lets it out (`header`: the stream's first frame's 4 bytes).
    void flush(const uint8_t* header);
    // The part is done: its decoder's memory goes.
    void release() { decoder_.reset(); }

private:
    bool take(const float* samples, size_t count);
    void fail(uint64_t index);
    std::unique_ptr<Decoder> decoder_;
    bool refused_ = false;    // the last samples were not of the stream's channels
    uint64_t perFrame_ = 0;
    uint64_t warmSamples_ = 0;
    uint64_t leadLeft_ = 0;   // samples of the lead-in still to come out
};

} // namespace check
