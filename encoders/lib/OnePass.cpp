/*
 * Pulls blocks from a source until a read returns nothing, passes each block's coded bytes to the
 * sink, then flushes the encoder and sends a closing report. ProgressClock holds the report
 * callback by reference, so the callback must outlive it.
 */
#include "OnePass.h"

#include <stdexcept>
#include <vector>

namespace vexa::enc {

ProgressClock::ProgressClock(const ProgressReport& report, const SampleStream& src)
    : report_(report), start_(Clock::now()), last_(start_) {
  p_.framesTotal = src.frames();
  p_.sampleRate = src.sampleRate();
}

bool ProgressClock::due() const { return Clock::now() - last_ >= std::chrono::milliseconds(250); }

void ProgressClock::nowAndThen(uint64_t framesDone) {
  const auto now = Clock::now();
  if (now - last_ < std::chrono::milliseconds(250)) return;
  last_ = now;
  send(framesDone, now);
}

void ProgressClock::end(uint64_t framesDone) {
  // The count really coded replaces the source's own figure, so the last report shows done equal
  // to total.
  p_.framesTotal = framesDone;
  send(framesDone, Clock::now());
}

void ProgressClock::send(uint64_t framesDone, Clock::time_point now) {
  if (!report_) return;
  p_.framesDone = framesDone;
  p_.elapsed = std::chrono::duration<double>(now - start_).count();
  report_(p_);
}

void encodeOnePass(SampleStream& src, StreamEncoder& encoder, const ByteSink& write, const ProgressReport& report) {
  if (encoder.channels() != src.channels()) throw std::logic_error("the encoder codes another channel count");
  ProgressClock clock(report, src);
  constexpr size_t kBlock = 4608;
  std::vector<float> pcm(kBlock * static_cast<size_t>(src.channels()));
  std::vector<uint8_t> bytes;
  uint64_t done = 0;
  for (;;) {
    // A short block is coded as it is; only a read of zero ends the loop.
    const size_t n = src.read(pcm.data(), kBlock);
    if (n == 0) break;
    // The encoder appends, so bytes already written must go first.
    bytes.clear();
    encoder.encode(pcm.data(), n, bytes);
    write(bytes.data(), bytes.size());
    done += n;
    clock.nowAndThen(done);
  }
  bytes.clear();
  encoder.finish(bytes);
  write(bytes.data(), bytes.size());
  clock.end(done);
}

} // namespace vexa::enc
