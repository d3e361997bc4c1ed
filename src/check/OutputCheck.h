// The check an encoded file must pass before its wave may go: its frames, that it
// decodes, its length and its sound against the wave's. Win32-free; the wave is read back
// on a thread of its own while the file is decoded, a long one in two parts at once.
#pragma once
#include <string>

#include "RateTables.h"

namespace check {

struct Verdict {
    bool passed = false;
    std::string reason;        // when it did not pass: follows the file's name in a message
    double soundWorst = -1;    // the sound measure's worst window (dB), -1 when not reached
};

// Never throws: a wave that cannot be read back fails the check as well. `parts`: how many
// parts a long file is decoded in at once (1 or 2).
Verdict checkOutput(const std::string& outputPath, const std::string& wavePath, vexa::enc::Layer layer,
                    int parts = 2);

} // namespace check
