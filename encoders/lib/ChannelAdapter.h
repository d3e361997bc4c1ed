#pragma once
// A sample stream in the channel count of the encoder: a mono source feeds both channels,
// a stereo source is mixed down for a mono encoder.
#include <vector>

#include "SampleStream.h"

namespace vexa::enc {

class ChannelAdapter : public SampleStream {
 public:
  ChannelAdapter(SampleStream& source, int channels);
  int channels() const override { return channels_; }
  int sampleRate() const override { return source_.sampleRate(); }
  uint64_t frames() const override { return source_.frames(); }
  size_t read(float* dst, size_t maxFrames) override;

 private:
  SampleStream& source_;
  int channels_;
  std::vector<float> in_;
};

} // namespace vexa::enc
