#pragma once
// Command lines of the two encoder programs.
#include <stdexcept>
#include <string>
#include <vector>

#include "RateTables.h"

namespace vexa::enc {

// A command line the program cannot act on; the text says why (exit code 2).
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Splits a Windows command line as the C runtime does: blanks separate words, double
// quotes group, backslashes escape only before a quote. The program name (first word)
// is dropped: it has its own simpler rule.
std::vector<std::string> splitCommandLine(const std::string& commandLine);

enum class Priority { Unchanged, Lowest, Lower, Normal, Higher, Highest };

// Bladeenc.exe -QUIT -128 [-MONO] -PRIO=HIGHEST "source" [>> file]; -M0 to -M3 are ignored
struct HighArgs {
  std::string source;
  int bitrate = 128;      // kbit/s as asked; mapped to an allowed rate when encoding
  bool mono = false;
  bool quit = false;
  Priority priority = Priority::Unchanged;
};
HighArgs parseHighArgs(const std::vector<std::string>& words);

// Codec.exe "source" "output" -M1 -B64 -N16 -L2; -MONO is -M3
struct LowArgs {
  std::string source;
  std::string output;
  ChannelMode mode = ChannelMode::Stereo;
  int rateSwitch = 64;    // -B: per channel in the two-channel modes, the whole rate in mono
  int jointBound = 16;    // subbands coded separately below the intensity-stereo bound
  Layer layer = Layer::III;
  int totalBitrate() const { return mode == ChannelMode::Mono ? rateSwitch : 2 * rateSwitch; }
};
LowArgs parseLowArgs(const std::vector<std::string>& words);

// The source path with its last three characters replaced by "mp3" (song.wav -> song.mp3).
std::string highOutputPath(const std::string& source);

} // namespace vexa::enc
