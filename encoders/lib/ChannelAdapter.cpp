/*
 * Passes a stream on in the encoder's channel count, directly when the counts agree, else block by
 * block through a scratch buffer.
 */
#include "ChannelAdapter.h"

#include <algorithm>

namespace vexa::enc {

// Only a reference is kept, so the source must outlive the adapter.
ChannelAdapter::ChannelAdapter(SampleStream& source, int channels) : source_(source), channels_(channels) {}

size_t ChannelAdapter::read(float* dst, size_t maxFrames) {
  const int inCh = source_.channels();
  if (inCh == channels_) return source_.read(dst, maxFrames);
  constexpr size_t kBlock = 4608;
  size_t done = 0;
  while (done < maxFrames) {
    const size_t want = std::min(kBlock, maxFrames - done);
    in_.resize(want * static_cast<size_t>(inCh));
    const size_t n = source_.read(in_.data(), want);
    float* out = dst + done * static_cast<size_t>(channels_);
    if (inCh == 1) {
      for (size_t i = 0; i < n; ++i) out[2 * i] = out[2 * i + 1] = in_[i];
    } else {
      // Halving the sum keeps the mix within the range of its inputs.
      for (size_t i = 0; i < n; ++i) out[i] = 0.5f * (in_[2 * i] + in_[2 * i + 1]);
    }
    done += n;
    // A short read means the source is over.
    if (n < want) break;
  }
  return done;
}

} // namespace vexa::enc
