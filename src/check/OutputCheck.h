// The check an encoded file must pass before its wave may go: its frames, that it
// decodes, its length and its sound against the wave's. Win32-free; the two halves
// (reading the wave back, decoding the file) run on two threads.
#pragma once
#include <string>

#include "RateTables.h"

namespace check {

struct Verdict {
    bool passed = false;
    std::string reason;        // when it did not pass: follows the file's name in a message
    double soundWorst = -1;    // the sound measure's worst window (dB), -1 when not reached
};

// Never throws: a wave that cannot be read back fails the check as well.
Verdict checkOutput(const std::string& outputPath, const std::string& wavePath, vexa::enc::Layer layer);

} // namespace check
