/*
 * Converts the wave's length to the output rate, builds a permitted range around it and words any
 * miss as a text.
 */
#include "LengthRule.h"

#include <cmath>
#include <cstdio>

namespace check {

namespace {

// A difference in seconds, or in samples when it is too short to show in tenths.
std::string differenceText(int64_t samples, int rate) {
    char b[48];
    // Below a twentieth of a second, 2205 samples at 44100 Hz, one decimal could read "0.0 s".
    if (samples < rate / 20)
        std::snprintf(b, sizeof b, "%lld sample%s", static_cast<long long>(samples), samples == 1 ? "" : "s");
    else
        std::snprintf(b, sizeof b, "%.1f s", static_cast<double>(samples) / rate);
    return b;
}

} // namespace

uint64_t sourceAtOutputRate(const LengthFacts& f) {
    if (f.sourceRate == f.outputRate || f.sourceRate <= 0) return f.sourceFrames;
    // 1000 frames from 44100 to 48000 Hz give 1088.4, rounded to 1088.
    return static_cast<uint64_t>(std::llround(static_cast<double>(f.sourceFrames) * f.outputRate / f.sourceRate));
}

std::string lengthProblem(const LengthFacts& f) {
    const int64_t source = static_cast<int64_t>(sourceAtOutputRate(f));
    const int64_t slack = f.sourceRate == f.outputRate ? 0 : 2;
    int64_t low = source - slack, high = source + slack;
    int64_t length = static_cast<int64_t>(f.decoded);
    if (f.gapless) {
        // 39 frames of 1152 are 44928 samples; less a delay of 576 and a padding of 252, 44100
        // remain. Signed arithmetic lets a short file go below zero.
        length -= f.delay + f.padding;
    } else {
        high += 3 * static_cast<int64_t>(f.frameSamples);
    }
    if (length < low) {
        // Reached only when sound was expected: an empty wave with nothing decoded is within
        // range.
        if (length <= 0) return "holds no sound";
        return "ends " + differenceText(source - length, f.outputRate) + " before the wave";
    }
    if (length > high) return "runs " + differenceText(length - source, f.outputRate) + " past the end of the wave";
    return {};
}

} // namespace check
