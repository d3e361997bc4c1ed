#pragma once
// What both encoder programs share: the output file that appears only when complete, the
// stream-encoder interface, the encode loop with progress, and the plans that turn
// command-line requests and a source format into what is actually coded.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Args.h"
#include "RateTables.h"
#include "SampleStream.h"
#include "WavReader.h"

namespace vexa::enc {

// The output could not be written; the text is the reason.
class OutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Platform file operations (a Win32 and a POSIX version).
bool replaceFile(const std::string& from, const std::string& to, std::string& error);
bool removeFile(const std::string& path);
// True when both paths name the same existing file.
bool sameFile(const std::string& a, const std::string& b);
// The processors this process may run on (its affinity), at least 1: a machine's cores, or
// fewer where the person or a job object restricts the process.
int processorsAllowed();
// A file another program is still writing, read as it grows. Opened so that the writer may
// go on writing, and rename or delete it, as if nobody read it.
class GrowingFile {
 public:
  virtual ~GrowingFile() = default;
  // Up to n bytes from `offset`, as many as are there now; 0 at the current end.
  virtual size_t readAt(uint64_t offset, void* dst, size_t n) = 0;
  virtual uint64_t size() = 0;  // its length now
};
// nullptr when the file is not there (yet) or cannot be opened.
std::unique_ptr<GrowingFile> openGrowingFile(const std::string& path);
// The helper workers' priority. The encoders run in the high priority class, where even a
// thread at normal priority outranks every thread of the desktop and of other programs. The
// main worker (the thread a one-pass encode codes on) keeps its priority; helpers code at
// idle, on cores nothing else wants (the encode never waits on them: see encodeInStretches).
// When they are to end they are lifted back to the main worker's priority, so that one starved
// in mid-stretch sees it at once, instead of when the system next boosts a starved thread.
class HelperRank {
 public:
  virtual ~HelperRank() = default;
  virtual void lower() = 0;  // on each helper thread as it starts
  virtual void lift() = 0;   // on the main worker: every helper, now and later
  // A helper is at a step where it shares a stretch with the main worker: it has just taken
  // one, or is about to hand its coding of one on. Nothing here; a test holds a helper at a
  // step, as a preemption would.
  enum class Step { Taken, Settling };
  virtual void at(Step) {}
};
std::unique_ptr<HelperRank> makeHelperRank();  // the platform's

// Wakes helpers that found nothing to code. ring() never waits, not even on a lock a starved
// helper holds (the main worker rings it); each ring lets one wait() return, now or later.
class Doorbell {
 public:
  virtual ~Doorbell() = default;
  virtual void ring(int times = 1) = 0;
  virtual void wait() = 0;
};
std::unique_ptr<Doorbell> makeDoorbell();  // the platform's

// What the temporary name of an output adds to the target's.
constexpr char kPartSuffix[] = ".part~";

// Written under a temporary name beside the target and renamed into place by commit();
// destroyed before commit, it removes the temporary file and leaves the target alone.
class OutputFile {
 public:
  explicit OutputFile(const std::string& target);  // throws OutputError
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  void write(const uint8_t* data, size_t size);     // throws OutputError
  // A tag in front of the stream: written first, and the stream starts after it.
  void writeTag(const std::vector<uint8_t>& tag);   // throws OutputError
  // Writes over the first bytes of the stream (after the tag) once it is complete.
  void overwriteStart(const std::vector<uint8_t>& data);
  void commit();
  uint64_t size() const { return size_; }
  const std::string& tempPath() const { return temp_; }

 private:
  void fail(const char* what);
  std::string target_, temp_;
  std::FILE* f_ = nullptr;
  uint64_t size_ = 0;
  uint64_t streamStart_ = 0;
};

class StreamEncoder {
 public:
  virtual ~StreamEncoder() = default;
  virtual int channels() const = 0;
  virtual void encode(const float* pcm, size_t frames, std::vector<uint8_t>& out) = 0;
  virtual void finish(std::vector<uint8_t>& out) = 0;
  // Bytes to write over the start of the stream once it is complete (e.g. a tag frame).
  virtual std::vector<uint8_t> finalHeader() { return {}; }
};

// Our Layer I encoder behind the stream interface.
// `firstFrame`: the encoder codes a stretch of a longer stream that starts at that frame.
std::unique_ptr<StreamEncoder> makeLayer1Encoder(int sampleRate, ChannelMode mode, int bitrate, int jointBound,
                                                 uint64_t firstFrame = 0);

struct Progress {
  uint64_t framesDone = 0;
  uint64_t framesTotal = 0;
  int sampleRate = 0;
  double elapsed = 0;   // seconds
};

// What the quick codec will code for a request and a source.
struct LowPlan {
  Layer layer = Layer::III;
  ChannelMode mode = ChannelMode::Stereo;
  int inputRate = 0;
  int outputRate = 0;
  int requestedBitrate = 0;
  int bitrate = 0;           // total kbit/s, an allowed one
  int jointBound = 16;
};
LowPlan planLow(const LowArgs& args, const WavFormat& fmt);

struct HighPlan {
  ChannelMode mode = ChannelMode::Stereo;   // stereo or mono: High codes no joint stereo
  int inputRate = 0;
  int outputRate = 0;
  int requestedBitrate = 0;
  int bitrate = 0;
};
HighPlan planHigh(const HighArgs& args, const WavFormat& fmt);

std::string describeFormat(const WavFormat& fmt);      // "16-bit PCM, stereo, 44100 Hz"
std::string formatDuration(double seconds);            // "1:02.5"
// "  42.0%   0:01.2 elapsed   35.2x real time"
std::string progressLine(const Progress& p);

} // namespace vexa::enc
