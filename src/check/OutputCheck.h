// The check an encoded file must pass before its wave may go: its frames, that it
// decodes, its length and its sound against the wave's. Win32-free; the wave is read back
// on a thread of its own, ahead while the encoder runs or else while the file is decoded; the
// file is decoded as it is written, and what is left once it is, in parts at once.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "RateTables.h"
#include "WaveReadBack.h"

namespace check {

class EarlyDecode;

struct Verdict {
    bool passed = false;
    std::string reason;        // when it did not pass: follows the file's name in a message
    double soundWorst = -1;    // the sound measure's worst window (dB), -1 when not reached
    uint64_t framesAhead = 0;  // sound frames the head start had decoded, taken as they were
};

// Starts reading the wave back before its file is written, at what the batch's encoder is
// expected to make of it: the layer's output rate for the wave's, one channel when Mono is
// asked (High also keeps a one-channel wave to one), else two.
std::unique_ptr<WaveReadBack> readWaveAhead(const std::string& wavePath, vexa::enc::Layer layer, bool mono,
                                            bool high);

// Never throws: a wave that cannot be read back fails the check as well. `parts`: how many
// parts at once a long file is decoded in (the machine's cores). `ahead`: the wave read
// ahead, used when the file has the rate and channels it was read at (else it is read
// again). `early`: the file decoded while it was written, taken as far as it holds.
Verdict checkOutput(const std::string& outputPath, const std::string& wavePath, vexa::enc::Layer layer,
                    int parts = 2, WaveReadBack* ahead = nullptr, EarlyDecode* early = nullptr);
// The same for an encoded file already in memory (the file is read whole, once, by the above).
Verdict checkOutputBytes(const uint8_t* data, size_t size, const std::string& wavePath, vexa::enc::Layer layer,
                         int parts = 2, WaveReadBack* ahead = nullptr, EarlyDecode* early = nullptr);

} // namespace check
