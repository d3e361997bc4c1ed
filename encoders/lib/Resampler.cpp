/*
 * Source frames are pulled in blocks, pushed through soxr and handed out in the amounts the caller
 * asks for. The position in the current block and the two end flags carry over between reads, so
 * one block can serve several calls. RateAdapter puts this step in only when the rates differ;
 * both classes keep just a reference, so the source must outlive them.
 */
#include "Resampler.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "WavReader.h"

namespace vexa::enc {
namespace {

constexpr size_t kBlock = 4096;  // source frames read at a time

} // namespace

Resampler::Resampler(SampleStream& source, int outputRate) : source_(source), rate_(outputRate) {
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  const soxr_quality_spec_t q = soxr_quality_spec(SOXR_HQ, 0);
  const soxr_runtime_spec_t rt = soxr_runtime_spec(1);
  soxr_error_t err = nullptr;
  soxr_ = soxr_create(source.sampleRate(), outputRate, static_cast<unsigned>(source.channels()), &err, &io, &q, &rt);
  if (!soxr_ || err) {
    throw InputError("cannot resample " + std::to_string(source.sampleRate()) + " Hz to " +
                     std::to_string(outputRate) + " Hz (" + (err ? err : "no resampler") + ")");
  }
  in_.resize(kBlock * static_cast<size_t>(source.channels()));
}

Resampler::~Resampler() { soxr_delete(soxr_); }

// An estimate rounded to the nearest frame: 1000 frames at 48000 Hz make 918.75 at 44100 Hz,
// reported as 919.
uint64_t Resampler::frames() const {
  return static_cast<uint64_t>(std::llround(static_cast<double>(source_.frames()) * rate_ / source_.sampleRate()));
}

size_t Resampler::read(float* dst, size_t maxFrames) {
  const size_t ch = static_cast<size_t>(source_.channels());
  size_t done = 0;
  while (done < maxFrames && !flushed_) {
    // Refilled only when soxr has taken the whole block, or its unread rest would be lost.
    if (inPos_ == inFrames_ && !sourceDone_) {
      inFrames_ = source_.read(in_.data(), kBlock);
      inPos_ = 0;
      sourceDone_ = inFrames_ == 0;
    }
    size_t used = 0, made = 0;
    // A null input tells soxr the source is over: it then drains what it holds.
    const float* in = sourceDone_ ? nullptr : in_.data() + inPos_ * ch;
    soxr_error_t err = soxr_process(soxr_, in, inFrames_ - inPos_, &used, dst + done * ch, maxFrames - done, &made);
    if (err) throw InputError(std::string("resampling failed (") + err + ")");
    inPos_ += used;
    done += made;
    // No output means the end only once the source is over; before that soxr may take input and
    // give nothing back yet.
    if (sourceDone_ && made == 0) flushed_ = true;
  }
  return done;
}

RateAdapter::RateAdapter(SampleStream& source, int rate) : source_(source) {
  if (source.sampleRate() != rate) resampler_ = std::make_unique<Resampler>(source, rate);
}

} // namespace vexa::enc
