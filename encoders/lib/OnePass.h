#pragma once
// The plain encode loop: a source coded front to back by one encoder, with progress.
#include <chrono>
#include <cstdint>
#include <functional>

#include "SampleStream.h"
#include "Job.h"

namespace vexa::enc {

using ByteSink = std::function<void(const uint8_t* data, size_t size)>;
using ProgressReport = std::function<void(const Progress&)>;

// Passes progress on at most every quarter second, and once at the end.
class ProgressClock {
 public:
  ProgressClock(const ProgressReport& report, const SampleStream& src);
  bool due() const;  // a quarter second since the last report
  void nowAndThen(uint64_t framesDone);
  void end(uint64_t framesDone);

 private:
  using Clock = std::chrono::steady_clock;
  void send(uint64_t framesDone, Clock::time_point now);
  const ProgressReport& report_;
  Clock::time_point start_, last_;
  Progress p_;
};

// Codes all of `src` with `encoder`, its finish included, into `write`.
void encodeOnePass(SampleStream& src, StreamEncoder& encoder, const ByteSink& write, const ProgressReport& report);

} // namespace vexa::enc
