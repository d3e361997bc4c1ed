// libFuzzer: command-line splitting and both switch parsers on arbitrary text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Args.h"

// Splits the input once and gives the same words to both parsers. UsageError is an expected
// outcome; another exception, or accepted arguments outside the trapped limits, stops the run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  const auto words = vexa::enc::splitCommandLine(line);
  try {
    const auto a = vexa::enc::parseHighArgs(words);
    if (a.source.empty() || a.bitrate < 32 || a.bitrate > 320) __builtin_trap();
    (void)vexa::enc::highOutputPath(a.source);
  } catch (const vexa::enc::UsageError&) {
  }
  // A separate try, so words the first parser refuses still reach this one.
  try {
    const auto a = vexa::enc::parseLowArgs(words);
    if (a.source.empty() || a.output.empty() || a.totalBitrate() < 8) __builtin_trap();
  } catch (const vexa::enc::UsageError&) {
  }
  return 0;
}
