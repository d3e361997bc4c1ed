#pragma once
// Reader of RIFF/RF64 WAVE files: PCM 8/16/24/32 bit, IEEE float 32/64 bit, plain or
// WAVE_FORMAT_EXTENSIBLE, mono or stereo, with any other chunks around the data.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "SampleStream.h"

namespace vexa::enc {

// Input the program cannot use; the text is the reason ("not a WAV file", ...).
class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Bytes read front to back, with skipping.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual size_t read(void* dst, size_t n) = 0;       // fewer than n only at the end
  virtual bool skip(uint64_t n) = 0;                  // false when the end came first
  virtual uint64_t remaining() const = 0;             // bytes left from here to the end
};

class MemorySource : public ByteSource {
 public:
  MemorySource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  size_t read(void* dst, size_t n) override;
  bool skip(uint64_t n) override;
  uint64_t remaining() const override { return size_ - pos_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// A file opened read-only; 64-bit offsets, so sources over 2 and 4 GB work.
class FileSource : public ByteSource {
 public:
  explicit FileSource(const std::string& path);  // throws InputError
  ~FileSource() override;
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;
  size_t read(void* dst, size_t n) override;
  bool skip(uint64_t n) override;
  uint64_t remaining() const override { return size_ - pos_; }

 private:
  std::FILE* f_ = nullptr;
  uint64_t size_ = 0;
  uint64_t pos_ = 0;
};

struct WavFormat {
  enum class Encoding { Pcm, Float };
  Encoding encoding = Encoding::Pcm;
  int channels = 0;
  int sampleRate = 0;
  int bitsPerSample = 0;  // container bits: 8, 16, 24, 32 or 64
  int blockAlign = 0;     // bytes per frame (all channels)
};

class WavReader : public SampleStream {
 public:
  // Reads the header up to the start of the samples; throws InputError.
  explicit WavReader(ByteSource& src);
  const WavFormat& format() const { return format_; }
  int channels() const override { return format_.channels; }
  int sampleRate() const override { return format_.sampleRate; }
  // Sample frames the data holds (as far as the file really goes).
  uint64_t frames() const override { return frames_; }
  // Reads up to `maxFrames` frames as interleaved floats in [-1, 1]; 0 at the end.
  size_t read(float* dst, size_t maxFrames) override;

 private:
  ByteSource& src_;
  WavFormat format_;
  uint64_t frames_ = 0;
  uint64_t framesLeft_ = 0;
  std::vector<uint8_t> buf_;
};

} // namespace vexa::enc
