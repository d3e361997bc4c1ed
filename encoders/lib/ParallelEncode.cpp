#include "ParallelEncode.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace vexa::enc {
namespace {

constexpr size_t kReadBlock = 16384;        // frames read at a time
constexpr size_t kCodeChunkFrames = 16;     // coded frames between progress counts
constexpr auto kWakeEvery = std::chrono::milliseconds(250);  // to pass progress on

// Reads up to n frames; fewer only at the end of the source.
size_t readFull(SampleStream& src, float* dst, size_t n) {
  const size_t ch = static_cast<size_t>(src.channels());
  size_t done = 0;
  while (done < n) {
    const size_t want = std::min(kReadBlock, n - done);
    const size_t got = src.read(dst + done * ch, want);
    done += got;
    if (got < want) break;
  }
  return done;
}

struct Stretch {
  uint64_t firstFrame = 0;   // the encoder's first frame in the whole stream
  size_t warmup = 0;         // frames at the start of pcm coded only to prime the encoder
  std::vector<float> pcm;    // interleaved
  size_t samples = 0;        // sample frames in pcm
  bool last = false;         // the encoder is finished after it
  std::vector<uint8_t> bytes;
  bool done = false;
};

struct Coding {
  const StretchEncoderFactory& make;
  int channels;
  size_t frameSamples;
};

// Codes one stretch into s.bytes; false when `abort` stopped it.
bool codeStretch(Stretch& s, const Coding& c, std::atomic<uint64_t>& coded, const std::atomic<bool>& abort) {
  auto enc = c.make(s.firstFrame);
  if (!enc || enc->channels() != c.channels) throw std::logic_error("a stretch encoder codes the wrong channel count");
  const size_t ch = static_cast<size_t>(c.channels);
  const size_t warm = s.warmup * c.frameSamples;
  if (warm) {
    enc->encode(s.pcm.data(), warm, s.bytes);
    s.bytes.clear();  // the frames before the stretch belong to the one before
  }
  const size_t chunk = kCodeChunkFrames * c.frameSamples;
  for (size_t at = warm; at < s.samples;) {
    if (abort) return false;
    const size_t n = std::min(chunk, s.samples - at);
    enc->encode(s.pcm.data() + at * ch, n, s.bytes);
    at += n;
    coded += n;
  }
  if (s.last) enc->finish(s.bytes);
  std::vector<float>().swap(s.pcm);
  return true;
}

// Worker threads that code stretches, and the queue that hands the results back in order.
class StretchPool {
 public:
  StretchPool(const Coding& coding, int workers) : coding_(coding) {
    try {
      for (int i = 0; i < workers; ++i) threads_.emplace_back([this] { work(); });
    } catch (...) {
      stopAll();
      throw;
    }
  }
  ~StretchPool() { stopAll(); }
  StretchPool(const StretchPool&) = delete;
  StretchPool& operator=(const StretchPool&) = delete;

  void submit(std::shared_ptr<Stretch> s) {
    {
      std::lock_guard<std::mutex> lk(m_);
      order_.push_back(s);
      todo_.push_back(std::move(s));
    }
    work_.notify_one();
  }

  // Writes the finished stretches at the head of the order until at most `limit` are
  // left in flight; rethrows a worker's failure.
  void writeUntil(size_t limit, const ByteSink& write, ProgressClock& rep) {
    std::unique_lock<std::mutex> lk(m_);
    for (;;) {
      if (error_) std::rethrow_exception(error_);
      if (!order_.empty() && order_.front()->done) {
        std::shared_ptr<Stretch> s = std::move(order_.front());
        order_.pop_front();
        lk.unlock();
        write(s->bytes.data(), s->bytes.size());
        s.reset();
        rep.nowAndThen(coded_);
        lk.lock();
        continue;
      }
      if (order_.size() <= limit) return;
      done_.wait_for(lk, kWakeEvery);
      lk.unlock();
      rep.nowAndThen(coded_);
      lk.lock();
    }
  }

  uint64_t coded() const { return coded_; }

 private:
  void work() {
    for (;;) {
      std::shared_ptr<Stretch> s;
      {
        std::unique_lock<std::mutex> lk(m_);
        work_.wait(lk, [this] { return stop_ || !todo_.empty(); });
        if (stop_) return;
        s = std::move(todo_.front());
        todo_.pop_front();
      }
      bool finished = false;
      try {
        finished = codeStretch(*s, coding_, coded_, abort_);
      } catch (...) {
        std::lock_guard<std::mutex> lk(m_);
        if (!error_) error_ = std::current_exception();
        abort_ = true;
      }
      {
        std::lock_guard<std::mutex> lk(m_);
        s->done = finished;
      }
      done_.notify_all();
    }
  }

  void stopAll() {
    {
      std::lock_guard<std::mutex> lk(m_);
      stop_ = true;
      abort_ = true;
    }
    work_.notify_all();
    for (auto& t : threads_) t.join();
    threads_.clear();
  }

  const Coding& coding_;
  std::mutex m_;
  std::condition_variable work_, done_;
  std::deque<std::shared_ptr<Stretch>> order_;  // submitted and not yet written
  std::deque<std::shared_ptr<Stretch>> todo_;   // not yet taken by a worker
  std::exception_ptr error_;
  bool stop_ = false;
  std::atomic<bool> abort_{false};
  std::atomic<uint64_t> coded_{0};
  std::vector<std::thread> threads_;
};

} // namespace

int machineWorkers() {
  const unsigned cores = std::thread::hardware_concurrency();
  return static_cast<int>(std::clamp(cores, 1u, static_cast<unsigned>(kMaxWorkers)));
}

void encodeInStretches(SampleStream& src, const StretchEncoderFactory& make, const StretchPlan& plan,
                       const ByteSink& write, const std::function<void(const Progress&)>& report) {
  if (plan.frameSamples <= 0) throw std::invalid_argument("frame length must be positive");
  const Coding coding{make, src.channels(), static_cast<size_t>(plan.frameSamples)};
  if (plan.workers <= 1) {
    auto enc = make(0);
    if (!enc) throw std::logic_error("no encoder");
    return encodeOnePass(src, *enc, write, report);
  }
  ProgressClock rep(report, src);

  const size_t F = coding.frameSamples;
  const size_t ch = static_cast<size_t>(coding.channels);
  const uint64_t L = plan.stretchFrames ? plan.stretchFrames : (kStretchSamples + F - 1) / F;
  const uint64_t W = plan.warmupFrames >= 0 ? static_cast<uint64_t>(plan.warmupFrames) : (kWarmupSamples + F - 1) / F;
  const size_t keptSamples = static_cast<size_t>(L) * F;
  const size_t tailFloats = static_cast<size_t>(std::min(W, L)) * F * ch;

  auto first = std::make_shared<Stretch>();
  first->pcm.resize(keptSamples * ch);
  first->samples = readFull(src, first->pcm.data(), keptSamples);
  first->last = first->samples < keptSamples;
  if (first->last) {  // too short to cut: one pass, here
    std::atomic<uint64_t> coded{0};
    const std::atomic<bool> never{false};
    codeStretch(*first, coding, coded, never);
    write(first->bytes.data(), first->bytes.size());
    return rep.end(coded);
  }

  // Each stretch keeps the end of the one before to prime its encoder.
  std::vector<float> tail(first->pcm.end() - static_cast<std::ptrdiff_t>(tailFloats), first->pcm.end());
  uint64_t nextFrame = L;
  const size_t maxInFlight = 2 * static_cast<size_t>(plan.workers);
  StretchPool pool(coding, plan.workers);
  pool.submit(std::move(first));
  for (bool last = false; !last;) {
    pool.writeUntil(maxInFlight - 1, write, rep);
    auto s = std::make_shared<Stretch>();
    s->warmup = tail.size() / (F * ch);
    s->firstFrame = nextFrame - s->warmup;
    s->pcm.resize(tail.size() + keptSamples * ch);
    std::copy(tail.begin(), tail.end(), s->pcm.begin());
    const size_t got = readFull(src, s->pcm.data() + tail.size(), keptSamples);
    s->samples = s->warmup * F + got;
    s->last = last = got < keptSamples;
    if (!last) std::copy(s->pcm.end() - static_cast<std::ptrdiff_t>(tailFloats), s->pcm.end(), tail.begin());
    nextFrame += L;
    pool.submit(std::move(s));
  }
  pool.writeUntil(0, write, rep);
  rep.end(pool.coded());
}

} // namespace vexa::enc
