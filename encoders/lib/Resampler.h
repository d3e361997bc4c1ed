#pragma once
// A sample stream at another rate, converted on the fly with libsoxr at its high quality
// (20-bit precision, no audible aliasing): memory stays the same however long the source is.
#include <memory>
#include <vector>

#include "SampleStream.h"

struct soxr;

namespace vexa::enc {

class Resampler : public SampleStream {
 public:
  Resampler(SampleStream& source, int outputRate);  // throws InputError
  ~Resampler() override;
  Resampler(const Resampler&) = delete;
  Resampler& operator=(const Resampler&) = delete;
  size_t read(float* dst, size_t maxFrames) override;
  int channels() const override { return source_.channels(); }
  int sampleRate() const override { return rate_; }
  uint64_t frames() const override;

 private:
  SampleStream& source_;
  int rate_;
  soxr* soxr_ = nullptr;
  std::vector<float> in_;
  size_t inFrames_ = 0, inPos_ = 0;  // read from the source, handed to soxr
  bool sourceDone_ = false, flushed_ = false;
};

// The stream itself when it already runs at `rate`, else a Resampler over it.
class RateAdapter {
 public:
  RateAdapter(SampleStream& source, int rate);
  SampleStream& stream() { return resampler_ ? *resampler_ : source_; }

 private:
  SampleStream& source_;
  std::unique_ptr<Resampler> resampler_;
};

} // namespace vexa::enc
