#pragma once
// Audio read front to back as interleaved floats: what the encode loop consumes.
#include <cstddef>
#include <cstdint>

namespace vexa::enc {

class SampleStream {
 public:
  virtual ~SampleStream() = default;
  // Up to `maxFrames` frames into `dst`; fewer only at the end, 0 once it is over.
  virtual size_t read(float* dst, size_t maxFrames) = 0;
  virtual int channels() const = 0;
  virtual int sampleRate() const = 0;
  // Frames the whole stream is expected to hold at its rate.
  virtual uint64_t frames() const = 0;
};

} // namespace vexa::enc
