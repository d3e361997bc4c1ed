// On Windows the workers' priorities as the program sets them: the main worker (the thread
// a one-pass encode codes on) keeps the priority it was given, helpers code at idle.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "Layer1Encoder.h"
#include "ParallelEncode.h"

using namespace vexa::enc;

namespace {

class Silence : public SampleStream {
 public:
  explicit Silence(uint64_t frames) : left_(frames) {}
  int channels() const override { return 2; }
  int sampleRate() const override { return 44100; }
  uint64_t frames() const override { return 0; }
  size_t read(float* dst, size_t n) override {
    n = static_cast<size_t>(std::min<uint64_t>(n, left_));
    std::fill(dst, dst + 2 * n, 0.0f);
    left_ -= n;
    return n;
  }

 private:
  uint64_t left_;
};

}  // namespace

TEST(WorkerPriority, MainKeepsItsPriorityHelpersRunAtIdle) {
  const int before = GetThreadPriority(GetCurrentThread());
  ASSERT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST));
  const DWORD mainId = GetCurrentThreadId();
  std::mutex m;
  std::condition_variable helperCoded;
  std::map<DWORD, int> seen;  // coding thread -> its priority
  auto make = [&](const StretchStart& at) {
    std::unique_lock<std::mutex> lk(m);
    seen[GetCurrentThreadId()] = GetThreadPriority(GetCurrentThread());
    if (GetCurrentThreadId() != mainId) helperCoded.notify_all();
    // The main worker begins once a helper has taken a stretch.
    else helperCoded.wait_for(lk, std::chrono::seconds(10), [&] { return seen.size() > 1; });
    return makeLayer1Encoder(44100, ChannelMode::Stereo, 192, 16, at.firstFrame);
  };
  StretchPlan plan;
  plan.frameSamples = 384;
  plan.workers = 3;
  plan.stretchFrames = 12;
  Silence src(40 * 12 * 384);
  encodeInStretches(src, make, plan, [](const uint8_t*, size_t) {}, {});
  SetThreadPriority(GetCurrentThread(), before);
  ASSERT_GE(seen.size(), 2u);
  for (const auto& [thread, priority] : seen) {
    EXPECT_EQ(priority, thread == mainId ? THREAD_PRIORITY_HIGHEST : THREAD_PRIORITY_IDLE) << "thread " << thread;
  }
}
