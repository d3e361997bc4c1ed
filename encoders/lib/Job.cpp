/*
 * Writes an encode's output through a temporary file, and works out what is coded and how it is
 * reported. An OutputFile takes its bytes through write(), optionally after one writeTag(), may
 * have the start of its stream overwritten, and ends with commit(). The open handle f_ doubles as
 * the mark of unfinished output: fail() and commit() clear it, and no writing may follow. The plan
 * functions turn arguments and a source format into rates and modes, and the last functions format
 * text.
 */
#include "Job.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "Layer1Encoder.h"

namespace vexa::enc {

OutputFile::OutputFile(const std::string& target) : target_(target), temp_(target + kPartSuffix) {
  f_ = std::fopen(temp_.c_str(), "wb");
  if (!f_) {
    throw OutputError(std::string("cannot create the output file (") + std::strerror(errno) + ")");
  }
}

OutputFile::~OutputFile() {
  if (f_) {
    std::fclose(f_);
    removeFile(temp_);
  }
}

void OutputFile::fail(const char* what) {
  // Saved first, because closing and removing the file may change errno before the message is
  // built.
  const int err = errno;
  std::fclose(f_);
  f_ = nullptr;
  removeFile(temp_);
  throw OutputError(std::string(what) + " (" + (err == ENOSPC ? "disk full" : std::strerror(err)) + ")");
}

void OutputFile::write(const uint8_t* data, size_t size) {
  // In pieces: a large write that fills the disk is reported by some C runtimes as an
  // invalid argument rather than a full disk.
  constexpr size_t kPiece = 16384;
  for (size_t at = 0; at < size; at += kPiece) {
    const size_t n = std::min(kPiece, size - at);
    // Cleared so that a short write that sets no error is not reported with the reason of an
    // earlier failure.
    errno = 0;
    if (std::fwrite(data + at, 1, n, f_) != n) fail("cannot write the output file");
    size_ += n;
  }
}

void OutputFile::writeTag(const std::vector<uint8_t>& tag) {
  write(tag.data(), tag.size());
  streamStart_ = size_;
}

void OutputFile::overwriteStart(const std::vector<uint8_t>& data) {
  // Only bytes already written after the tag may be replaced, so size_ stays as it is; empty data,
  // the default finalHeader(), changes nothing.
  if (data.empty() || data.size() > size_ - streamStart_) return;
  errno = 0;
  // Tags stay far below 2 GB, so the plain seek reaches the stream's start.
  if (std::fflush(f_) != 0 || std::fseek(f_, static_cast<long>(streamStart_), SEEK_SET) != 0 ||
      std::fwrite(data.data(), 1, data.size(), f_) != data.size() || std::fseek(f_, 0, SEEK_END) != 0) {
    fail("cannot write the output file");
  }
}

void OutputFile::commit() {
  errno = 0;
  if (std::fflush(f_) != 0) fail("cannot write the output file");
  std::FILE* f = f_;
  // Cleared before closing: fclose ends the stream even when it fails, and the destructor must not
  // close it again.
  f_ = nullptr;
  if (std::fclose(f) != 0) {
    const int err = errno;
    removeFile(temp_);
    throw OutputError(std::string("cannot write the output file (") + (err == ENOSPC ? "disk full" : std::strerror(err)) + ")");
  }
  std::string error;
  if (!replaceFile(temp_, target_, error)) {
    removeFile(temp_);
    throw OutputError("cannot put the output file in place (" + error + ")");
  }
}

namespace {

class OwnLayer1 : public StreamEncoder {
 public:
  explicit OwnLayer1(const Layer1Config& c) : e_(c) {}
  int channels() const override { return e_.channels(); }
  void encode(const float* pcm, size_t frames, std::vector<uint8_t>& out) override { e_.encode(pcm, frames, out); }
  void finish(std::vector<uint8_t>& out) override { e_.finish(out); }

 private:
  Layer1Encoder e_;
};

} // namespace

std::unique_ptr<StreamEncoder> makeLayer1Encoder(int sampleRate, ChannelMode mode, int bitrate, int jointBound,
                                                 uint64_t firstFrame) {
  Layer1Config c;
  c.firstFrame = firstFrame;
  c.sampleRate = sampleRate;
  c.mode = mode;
  c.bitrate = bitrate;
  c.jointBound = jointBound;
  return std::make_unique<OwnLayer1>(c);
}

LowPlan planLow(const LowArgs& args, const WavFormat& fmt) {
  LowPlan p;
  p.layer = args.layer;
  p.mode = args.mode;
  p.inputRate = fmt.sampleRate;
  p.jointBound = args.jointBound;
  // The output rate comes before the bitrate, since the bitrates allowed depend on it.
  p.outputRate = args.layer == Layer::III ? layer3OutputRate(fmt.sampleRate) : layer12OutputRate(fmt.sampleRate);
  // In stereo a switch of 64 asks for 128 kbit/s in total, in mono for 64.
  p.requestedBitrate = args.totalBitrate();
  p.bitrate = nearestAllowedBitrate(p.layer, p.outputRate, p.mode, p.requestedBitrate);
  return p;
}

HighPlan planHigh(const HighArgs& args, const WavFormat& fmt) {
  HighPlan p;
  p.mode = args.mono || fmt.channels == 1 ? ChannelMode::Mono : ChannelMode::Stereo;
  p.inputRate = fmt.sampleRate;
  p.outputRate = layer3OutputRate(fmt.sampleRate);
  p.requestedBitrate = args.bitrate;
  p.bitrate = nearestAllowedBitrate(Layer::III, p.outputRate, p.mode, args.bitrate);
  return p;
}

std::string describeFormat(const WavFormat& f) {
  std::string s = std::to_string(f.bitsPerSample) + (f.encoding == WavFormat::Encoding::Float ? "-bit float" : "-bit PCM");
  s += f.channels == 1 ? ", mono, " : ", stereo, ";
  return s + std::to_string(f.sampleRate) + " Hz";
}

std::string formatDuration(double seconds) {
  if (seconds < 0) seconds = 0;
  // Rounded to tenths before splitting, so that a carry reaches the minutes: 59.96 s becomes 600
  // tenths and prints as 1:00.0, not 0:60.0.
  const long tenths = static_cast<long>(seconds * 10 + 0.5);
  char b[32];
  std::snprintf(b, sizeof b, "%ld:%02ld.%ld", tenths / 600, (tenths / 10) % 60, tenths % 10);
  return b;
}

std::string progressLine(const Progress& p) {
  // An unknown total of 0 shows as 100%; the cap below is for a total that was estimated too low.
  const double percent = p.framesTotal ? 100.0 * static_cast<double>(p.framesDone) / static_cast<double>(p.framesTotal) : 100.0;
  const double audio = p.sampleRate ? static_cast<double>(p.framesDone) / p.sampleRate : 0;
  // Seconds of audio per second elapsed: 441000 frames at 44100 Hz in 2 s give 5.0x.
  const double speed = p.elapsed > 0 ? audio / p.elapsed : 0;
  char b[96];
  std::snprintf(b, sizeof b, "%6.1f%%   %s elapsed   %.1fx real time", std::min(percent, 100.0),
                formatDuration(p.elapsed).c_str(), speed);
  return b;
}

} // namespace vexa::enc
