// Whether an encoded file is as long as its wave. Win32-free.
#pragma once
#include <cstdint>
#include <string>

namespace check {

struct LengthFacts {
    uint64_t sourceFrames = 0;  // the wave's length at its own rate
    int sourceRate = 0;
    int outputRate = 0;
    uint64_t decoded = 0;       // samples per channel the decoder gave, every sound frame whole
    int frameSamples = 0;       // samples per frame
    bool gapless = false;       // an Info frame gives the encoder's delay and padding
    int delay = 0, padding = 0;
};

// Empty when the length is right, else why not ("ends 41.3 s before the wave"). With the
// Info frame's delay and padding taken off, the length must equal the wave's at the
// output's rate: exactly when the rates match, within 2 samples when the encoder
// resampled. Without them, it must be at least the wave's and at most three frames more.
std::string lengthProblem(const LengthFacts& f);

// The wave's length at the output's rate, rounded as the resampler rounds it.
uint64_t sourceAtOutputRate(const LengthFacts& f);

} // namespace check
