// libFuzzer: the WAV reader on arbitrary bytes, read to the end.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "WavReader.h"

// Reads accepted input in blocks of 64 frames and traps when the format, a sample or the total
// frame count is out of bounds; InputError is an expected outcome.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vexa::enc::MemorySource src(data, size);
  try {
    vexa::enc::WavReader r(src);
    const auto& f = r.format();
    if (f.channels < 1 || f.channels > 2 || f.sampleRate <= 0) __builtin_trap();
    std::vector<float> buf(64 * static_cast<size_t>(f.channels));
    uint64_t total = 0;
    for (;;) {
      const size_t n = r.read(buf.data(), 64);
      if (n == 0) break;
      total += n;
      // The negated comparison also traps on NaN, for which every ordered comparison is false.
      for (size_t i = 0; i < n * static_cast<size_t>(f.channels); ++i)
        if (!(std::fabs(buf[i]) <= 1.0f)) __builtin_trap();
    }
    if (total != r.frames()) __builtin_trap();
  } catch (const vexa::enc::InputError&) {
  }
  return 0;
}
