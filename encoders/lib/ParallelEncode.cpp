#include "ParallelEncode.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <deque>
#include <exception>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "ChannelAdapter.h"
#include "MpegFrames.h"

namespace vexa::enc {
namespace {

constexpr size_t kReadBlock = 16384;        // frames read at a time
constexpr size_t kCodeChunkFrames = 16;     // coded frames between progress counts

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

// A stretch may be coded by two workers at once (a helper, and the main worker once it has
// nothing else left): the first to finish gives its bytes, the other stops. Its codings share
// it through atomics alone (see StretchPool).
struct Stretch {
  uint64_t firstFrame = 0;   // the encoder's first frame in the whole stream
  size_t warmup = 0;         // frames at the start of pcm coded only to prime the encoder
  std::vector<float> pcm;    // interleaved; read-only once handed on, freed by the last coding
  size_t samples = 0;        // sample frames in pcm up to the stretch's end
  size_t lookAhead = 0;      // sample frames after that, fed only as far as needed
  bool last = false;         // the encoder is finished after it
  uint64_t seq = 0;          // its place in the order handed on
  std::atomic<bool> begun{false};                       // taken by a worker
  std::atomic<int> coders{0};                           // codings that may read pcm
  std::atomic<bool> pcmFreed{false};
  std::atomic<std::vector<uint8_t>*> result{nullptr};  // the first finished coding's bytes
  std::atomic<uint64_t> progress{0};                    // kept samples the furthest coding has coded
  ~Stretch() { delete result.load(); }
  bool done() const { return result.load(std::memory_order_acquire) != nullptr; }
};

// A coding may read a stretch's samples from enter() (when true) to leave(); the last to
// leave a finished stretch frees them.
void leave(Stretch& s) {
  if (s.coders.fetch_sub(1, std::memory_order_acq_rel) == 1 && s.done() && !s.pcmFreed.exchange(true))
    std::vector<float>().swap(s.pcm);
}
bool enter(Stretch& s) {
  s.coders.fetch_add(1, std::memory_order_acq_rel);
  if (!s.done()) return true;
  leave(s);
  return false;
}

struct Coding {
  const StretchEncoderFactory& make;
  int channels;
  size_t frameSamples;
  bool cut;                  // outputs lag their inputs: cut by frame headers
};

// One worker's coding of a stretch: it stops when the encode is aborted or another coding
// of the stretch has finished.
struct Attempt {
  Stretch& s;
  const std::atomic<bool>& abort;
  const std::function<void()>& tick;  // after each chunk (the main worker passes progress on)
  bool stopped() const { return abort || s.done(); }
  void counted(uint64_t kept) {
    uint64_t was = s.progress;
    while (was < kept && !s.progress.compare_exchange_weak(was, kept)) {
    }
    if (tick) tick();
  }
};

size_t keptOf(const Stretch& s, const Coding& c) { return s.samples - s.warmup * c.frameSamples; }

// Feeds pcm [from, to) in chunks, counting the samples after the warm-up; false when stopped.
bool feed(StreamEncoder& enc, Attempt& a, const Coding& c, size_t from, size_t to, std::vector<uint8_t>& out) {
  const size_t ch = static_cast<size_t>(c.channels);
  const size_t warm = a.s.warmup * c.frameSamples;
  const size_t chunk = kCodeChunkFrames * c.frameSamples;
  for (size_t at = from; at < to;) {
    if (a.stopped()) return false;
    const size_t n = std::min(chunk, to - at);
    enc.encode(a.s.pcm.data() + at * ch, n, out);
    at += n;
    if (at > warm) a.counted(at - warm);
  }
  return true;
}

// The kept frames of a stretch whose encoder's output lags its input: from the first after
// the warm-up to the stretch's end, or to the end of the stream for the last.
bool codeCutStretch(StreamEncoder& enc, Attempt& a, const Coding& c, std::vector<uint8_t>& bytes) {
  const Stretch& s = a.s;
  std::vector<uint8_t> out;
  if (!feed(enc, a, c, 0, s.samples, out)) return false;
  const size_t end = s.samples / c.frameSamples;  // frames up to the stretch's end
  if (s.last) {
    enc.finish(out);
  } else {
    // LAME emits a frame once it has seen a little past it, and its last bytes once the
    // frames that borrow them are coded: feed what follows a frame at a time until the
    // kept frames are all there. With the smallest frames (8 kbit/s at 22.05-24 kHz, 24-26
    // bytes) the reservoir spans 10 frames and more, and a quiet end of a stretch, which
    // leaves it full, can need more than the look-ahead: then the encoder is flushed. The
    // kept frames are coded by then; the flush only completes their bytes, and what it adds
    // after them is cut off.
    size_t fed = 0;
    while (frameOffset(out.data(), out.size(), end) == kNoFrame) {
      if (a.stopped()) return false;
      if (fed >= s.lookAhead) {
        enc.finish(out);
        break;
      }
      const size_t n = std::min(c.frameSamples, s.lookAhead - fed);
      enc.encode(s.pcm.data() + (s.samples + fed) * static_cast<size_t>(c.channels), n, out);
      fed += n;
    }
  }
  const size_t from = frameOffset(out.data(), out.size(), s.warmup);
  const size_t to = s.last ? out.size() : frameOffset(out.data(), out.size(), end);
  if (from == kNoFrame || to == kNoFrame || to < from) throw std::runtime_error("a coded stretch is cut short");
  bytes.assign(out.begin() + static_cast<std::ptrdiff_t>(from), out.begin() + static_cast<std::ptrdiff_t>(to));
  return true;
}

// Codes one stretch into `bytes`; false when stopped.
bool codeStretch(Attempt& a, const Coding& c, std::vector<uint8_t>& bytes) {
  const Stretch& s = a.s;
  StretchStart start;
  start.firstFrame = s.firstFrame;
  start.keptFrom = s.warmup;
  start.whole = false;
  auto enc = c.make(start);
  if (!enc || enc->channels() != c.channels) throw std::logic_error("a stretch encoder codes the wrong channel count");
  if (c.cut) return codeCutStretch(*enc, a, c, bytes);
  const size_t warm = s.warmup * c.frameSamples;
  if (warm) {
    enc->encode(s.pcm.data(), warm, bytes);
    bytes.clear();  // the frames before the stretch belong to the one before
  }
  if (!feed(*enc, a, c, warm, s.samples, bytes)) return false;
  if (s.last) enc->finish(bytes);
  return true;
}

// The stretches in flight, and the helper threads that code them. The calling thread is the
// main worker: it reads, writes, and codes too, at the priority a one-pass encode has.
// Helpers take only stretches no one has begun; the main worker takes those first, then
// the earliest unfinished one, so the encode never waits on a helper that does not run.
// Nor does it wait on one that was preempted in the middle of taking or handing on a
// stretch: the helpers run at idle priority, and a lock one of them held would keep the main
// worker waiting until the system boosts the starved thread. So the main worker takes no lock
// a helper takes while the encode runs: a stretch is handed to the helpers through a ring of
// atomic pointers, taken with an exchange, and its bytes are handed back with a single
// compare-and-swap. Every stretch lives until the pool ends (its samples and bytes do not),
// so that a helper looking at a stale place of the ring reads a stretch that still exists.
class StretchPool {
 public:
  StretchPool(const Coding& coding, int helpers, size_t maxInFlight, HelperRank& rank)
      : coding_(coding), rank_(rank), places_(2 * maxInFlight), ring_(new std::atomic<Stretch*>[places_]),
        doorbell_(makeDoorbell()) {
    for (size_t i = 0; i < places_; ++i) ring_[i].store(nullptr);
    try {
      for (int i = 0; i < helpers; ++i) threads_.emplace_back([this] {
        rank_.lower();
        work();
      });
    } catch (...) {
      stopAll();
      throw;
    }
  }
  ~StretchPool() { stopAll(); }
  StretchPool(const StretchPool&) = delete;
  StretchPool& operator=(const StretchPool&) = delete;

  // At most maxInFlight stretches are in flight (handed on and not yet written): a place of
  // the ring is reused only for a stretch handed on after the one before it there was written.
  void submit(std::shared_ptr<Stretch> s) {
    const uint64_t seq = published_.load(std::memory_order_relaxed);
    s->seq = seq;
    order_.push_back(s.get());
    ring_[seq % places_].store(s.get(), std::memory_order_release);
    published_.store(seq + 1, std::memory_order_release);
    all_.push_back(std::move(s));
    doorbell_->ring();
  }

  size_t inFlight() const { return order_.size(); }

  // Writes the finished stretches at the head of the order; rethrows a helper's failure.
  void writeFinished(const ByteSink& write) {
    for (;;) {
      throwIfFailed();
      if (order_.empty()) return;
      Stretch& s = *order_.front();
      std::vector<uint8_t>* bytes = s.result.load(std::memory_order_acquire);
      if (!bytes) return;
      write(bytes->data(), bytes->size());
      written_ += keptOf(s, coding_);
      std::vector<uint8_t>().swap(*bytes);
      order_.pop_front();
      oldest_.store(s.seq + 1, std::memory_order_release);
    }
  }

  // The main worker codes one stretch: one no one has begun, else the earliest unfinished.
  // False when every stretch in flight is finished.
  bool codeOne(const std::function<void()>& tick) {
    throwIfFailed();
    Stretch* s = nullptr;
    for (Stretch* o : order_) {
      if (take(*o)) {
        s = o;
        break;
      }
    }
    if (!s) {
      for (Stretch* o : order_) {
        if (!o->done()) {
          s = o;
          break;
        }
      }
    }
    if (!s) return false;
    if (!enter(*s)) return true;  // finished meanwhile
    Attempt a{*s, abort_, tick};
    std::vector<uint8_t> bytes;
    const bool finished = codeStretch(a, coding_, bytes);
    settle(*s, bytes, finished);
    return true;
  }

  // Samples coded: the written stretches', and the furthest coding's of each in flight.
  uint64_t coded() const {
    uint64_t n = written_;
    for (const Stretch* s : order_) n += s->progress;
    return n;
  }
  uint64_t written() const { return written_; }

  // Lets the helpers go once the stream is written; rethrows a failure one of them met.
  void finish() {
    stopAll();
    throwIfFailed();
  }

 private:
  static bool take(Stretch& s) { return !s.begun.load(std::memory_order_relaxed) && !s.begun.exchange(true); }

  // The earliest stretch in flight that no one has begun, if any.
  Stretch* takeUnbegun() {
    const uint64_t end = published_.load(std::memory_order_acquire);
    for (uint64_t i = oldest_.load(std::memory_order_acquire); i < end; ++i) {
      Stretch* s = ring_[i % places_].load(std::memory_order_acquire);
      if (s && s->seq == i && take(*s)) return s;  // else written, and its place reused
    }
    return nullptr;
  }

  void work() {
    static const std::function<void()> noTick;
    for (;;) {
      if (stop_) return;
      Stretch* s = takeUnbegun();
      if (!s) {
        doorbell_->wait();
        continue;
      }
      rank_.at(HelperRank::Step::Taken);
      if (!enter(*s)) continue;
      try {
        Attempt a{*s, abort_, noTick};
        std::vector<uint8_t> bytes;
        const bool finished = codeStretch(a, coding_, bytes);
        if (finished) rank_.at(HelperRank::Step::Settling);
        settle(*s, bytes, finished);
      } catch (...) {
        fail(std::current_exception());
        leave(*s);
      }
    }
  }

  // One coding has ended: the first finished gives the stretch its bytes, in one step.
  void settle(Stretch& s, std::vector<uint8_t>& bytes, bool finished) {
    if (finished && !s.done()) {
      auto mine = std::make_unique<std::vector<uint8_t>>(std::move(bytes));
      s.progress = keptOf(s, coding_);
      std::vector<uint8_t>* none = nullptr;
      if (s.result.compare_exchange_strong(none, mine.get(), std::memory_order_acq_rel)) mine.release();
    }
    leave(s);
  }

  // The first failure is kept; the codings stop once it can be seen.
  void fail(std::exception_ptr e) {
    if (errorTaken_.exchange(true)) return;
    error_ = std::move(e);
    failed_.store(true, std::memory_order_release);
    abort_ = true;
  }
  void throwIfFailed() const {
    if (failed_.load(std::memory_order_acquire)) std::rethrow_exception(error_);
  }

  // The helpers are lifted first: one starved in mid-stretch sees the end now.
  void stopAll() {
    if (threads_.empty()) return;
    abort_ = true;
    stop_ = true;
    rank_.lift();
    doorbell_->ring(static_cast<int>(threads_.size()));
    for (auto& t : threads_) t.join();
    threads_.clear();
  }

  const Coding& coding_;
  HelperRank& rank_;
  const size_t places_;
  std::unique_ptr<std::atomic<Stretch*>[]> ring_;  // stretch seq at place seq % places_
  std::unique_ptr<Doorbell> doorbell_;
  std::atomic<uint64_t> published_{0};          // stretches handed on
  std::atomic<uint64_t> oldest_{0};             // the first not yet written
  std::atomic<bool> stop_{false};
  std::atomic<bool> abort_{false};
  std::atomic<bool> errorTaken_{false};
  std::atomic<bool> failed_{false};             // error_ is set
  std::exception_ptr error_;
  // The main worker's alone:
  std::deque<Stretch*> order_;                  // handed on and not yet written
  std::vector<std::shared_ptr<Stretch>> all_;   // every stretch handed on, kept until the end
  uint64_t written_ = 0;                        // kept samples of the written stretches
  std::vector<std::thread> threads_;
};

} // namespace

int machineWorkers() {
  if (const char* env = std::getenv("VEXA_CODEC_WORKERS")) {
    const int n = std::atoi(env);
    if (n >= 1 && n <= kMaxWorkers) return n;
  }
  return std::clamp(processorsAllowed(), 1, kMaxWorkers);
}

StretchPlan layer3Plan(int sampleRate, int workers) {
  StretchPlan p;
  p.frameSamples = isMpeg1Rate(sampleRate) ? 1152 : 576;
  p.workers = workers;
  p.stretchFrames = 884736 / static_cast<uint64_t>(p.frameSamples);  // 20 s at 44.1 kHz
  p.warmupFrames = 20;
  // What LAME holds back: 3-6 frames at most rates, about 10 at 16 kbit/s and 20-23 at
  // 8 kbit/s at 22.05-24 kHz, where a quiet stretch end may take the flush (codeCutStretch).
  p.lookAheadFrames = 24;
  return p;
}

std::vector<uint8_t> encodeInStretches(SampleStream& src, const StretchEncoderFactory& make, const StretchPlan& plan,
                                       const ByteSink& write, const ProgressReport& report) {
  if (plan.frameSamples <= 0) throw std::invalid_argument("frame length must be positive");
  const Coding coding{make, src.channels(), static_cast<size_t>(plan.frameSamples), plan.lookAheadFrames > 0};
  if (plan.workers <= 1) {
    auto enc = make(StretchStart{});
    if (!enc) throw std::logic_error("no encoder");
    encodeOnePass(src, *enc, write, report);
    return enc->finalHeader();
  }
  ProgressClock rep(report, src);

  const size_t F = coding.frameSamples;
  const size_t ch = static_cast<size_t>(coding.channels);
  const uint64_t L = plan.stretchFrames ? plan.stretchFrames : (kStretchSamples + F - 1) / F;
  const uint64_t W = plan.warmupFrames >= 0 ? static_cast<uint64_t>(plan.warmupFrames) : (kWarmupSamples + F - 1) / F;
  const size_t A = static_cast<size_t>(plan.lookAheadFrames) * F;  // look-ahead samples
  const size_t keptSamples = static_cast<size_t>(L) * F;
  const size_t tailFloats = static_cast<size_t>(std::min(W, L)) * F * ch;

  // Each stretch keeps the end of the one before to prime its encoder.
  std::vector<float> tail;
  uint64_t nextFrame = 0;
  auto readStretch = [&] {
    auto s = std::make_shared<Stretch>();
    s->warmup = tail.size() / (F * ch);
    s->firstFrame = nextFrame - s->warmup;
    s->pcm.reserve(tail.size() + (keptSamples + A) * ch);
    s->pcm.resize(tail.size() + keptSamples * ch);
    std::copy(tail.begin(), tail.end(), s->pcm.begin());
    const size_t got = readFull(src, s->pcm.data() + tail.size(), keptSamples);
    s->samples = s->warmup * F + got;
    s->last = got < keptSamples;
    if (!s->last) tail.assign(s->pcm.end() - static_cast<std::ptrdiff_t>(tailFloats), s->pcm.end());
    nextFrame += L;
    return s;
  };

  auto first = readStretch();
  auto second = readStretch();
  if (second->last) {  // shorter than two stretches: little to gain, one pass here
    std::vector<float>& all = first->pcm;
    all.resize(first->samples * ch);
    all.insert(all.end(), second->pcm.begin() + static_cast<std::ptrdiff_t>(second->warmup * F * ch),
               second->pcm.begin() + static_cast<std::ptrdiff_t>(second->samples * ch));
    second.reset();
    auto enc = make(StretchStart{});
    if (!enc) throw std::logic_error("no encoder");
    std::vector<uint8_t> bytes;
    const size_t total = all.size() / ch;
    for (size_t at = 0; at < total;) {
      const size_t n = std::min(kCodeChunkFrames * F, total - at);
      bytes.clear();
      enc->encode(all.data() + at * ch, n, bytes);
      write(bytes.data(), bytes.size());
      at += n;
      rep.nowAndThen(at);
    }
    bytes.clear();
    enc->finish(bytes);
    write(bytes.data(), bytes.size());
    rep.end(total);
    return enc->finalHeader();
  }

  JoinHeader* const header = plan.header;
  if (header) {
    const std::vector<uint8_t> room(header->size());
    write(room.data(), room.size());
  }
  const ByteSink joined = [&](const uint8_t* data, size_t size) {
    if (header) header->add(data, size);
    write(data, size);
  };

  const size_t maxInFlight = 2 * static_cast<size_t>(plan.workers);
  std::unique_ptr<HelperRank> platformRank;
  if (!plan.helperRank) platformRank = makeHelperRank();
  StretchPool pool(coding, plan.workers - 1, maxInFlight, plan.helperRank ? *plan.helperRank : *platformRank);
  // With look-ahead a stretch waits for the start of the next before it is handed on.
  std::shared_ptr<Stretch> waiting;
  // Hands a stretch on; true once the stream's last one is handed on.
  auto handOn = [&](std::shared_ptr<Stretch> s) {
    if (!A) {
      pool.submit(s);
      return s->last;
    }
    if (!waiting) {
      waiting = std::move(s);
      return false;
    }
    const auto fresh = s->pcm.begin() + static_cast<std::ptrdiff_t>(s->warmup * F * ch);
    const size_t got = s->samples - s->warmup * F;
    if (got < A) {  // too little for a stretch of its own: the one before ends the stream with it
      waiting->pcm.insert(waiting->pcm.end(), fresh, fresh + static_cast<std::ptrdiff_t>(got * ch));
      waiting->samples += got;
      waiting->last = true;
      pool.submit(std::move(waiting));
      return true;
    }
    waiting->pcm.insert(waiting->pcm.end(), fresh, fresh + static_cast<std::ptrdiff_t>(A * ch));
    waiting->lookAhead = A;
    pool.submit(std::move(waiting));
    waiting = s;
    if (s->last) pool.submit(std::move(s));
    return waiting->last;
  };
  const std::function<void()> tick = [&] {
    if (rep.due()) rep.nowAndThen(pool.coded());
  };
  // The main worker never waits: it writes what is finished, reads while there is room, and
  // otherwise codes.
  bool allRead = handOn(std::move(first)) || handOn(std::move(second));
  for (;;) {
    pool.writeFinished(joined);
    tick();
    if (!allRead && pool.inFlight() < maxInFlight) {
      allRead = handOn(readStretch());
      continue;
    }
    if (!pool.codeOne(tick) && allRead && pool.inFlight() == 0) break;
  }
  pool.finish();
  const uint64_t samples = pool.written();
  rep.end(samples);
  return header ? header->finish(samples) : std::vector<uint8_t>{};
}

void runEncode(SampleStream& src, int channels, const StretchEncoderFactory& make, const StretchPlan& plan,
               OutputFile& out, const ProgressReport& report) {
  ChannelAdapter frames(src, channels);
  out.overwriteStart(
      encodeInStretches(frames, make, plan, [&](const uint8_t* data, size_t size) { out.write(data, size); }, report));
}

} // namespace vexa::enc
