#pragma once
// A sequential stream of interleaved float samples, already in the channel count and
// sample rate the encoder codes: what an encode consumes.
#include <cstddef>
#include <cstdint>

namespace vexa::enc {

class FrameSource {
 public:
  virtual ~FrameSource() = default;
  virtual int channels() const = 0;
  virtual int sampleRate() const = 0;
  // Sample frames in the whole stream; may be an estimate (for progress only).
  virtual uint64_t frames() const = 0;
  // Up to `maxFrames` frames into `dst`; fewer only at the end, 0 once it is over.
  virtual size_t read(float* dst, size_t maxFrames) = 0;
};

} // namespace vexa::enc
