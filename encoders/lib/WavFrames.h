#pragma once
// A WAV file's samples as a FrameSource in the channel count of the encoder: a mono
// source feeds both channels, a stereo source is mixed down for a mono encoder.
#include <vector>

#include "FrameSource.h"
#include "WavReader.h"

namespace vexa::enc {

class WavFrames : public FrameSource {
 public:
  WavFrames(WavReader& reader, int channels);
  int channels() const override { return channels_; }
  int sampleRate() const override { return reader_.format().sampleRate; }
  uint64_t frames() const override { return reader_.frames(); }
  size_t read(float* dst, size_t maxFrames) override;

 private:
  WavReader& reader_;
  int channels_;
  std::vector<float> in_;
};

} // namespace vexa::enc
