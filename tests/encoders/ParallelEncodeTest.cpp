// Coding one stream in stretches on several threads: the joined stream against a one-pass
// encode, the order and the warm-up frames, failures, and the memory bound.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Layer1Encoder.h"
#include "ParallelEncode.h"

using namespace vexa::enc;

namespace {

// Interleaved samples from memory; counts what was read.
class PcmSource : public SampleStream {
 public:
  PcmSource(std::vector<float> pcm, int channels, int rate = 44100)
      : pcm_(std::move(pcm)), ch_(channels), rate_(rate) {}
  int channels() const override { return ch_; }
  int sampleRate() const override { return rate_; }
  uint64_t frames() const override { return pcm_.size() / static_cast<size_t>(ch_); }
  size_t read(float* dst, size_t maxFrames) override {
    const size_t n = std::min(maxFrames, static_cast<size_t>(frames()) - pos_);
    std::copy_n(pcm_.data() + pos_ * ch_, n * ch_, dst);
    pos_ += n;
    if (onRead) onRead(pos_);
    return n;
  }
  std::function<void(size_t framesRead)> onRead;

 private:
  std::vector<float> pcm_;
  size_t ch_;
  int rate_;
  size_t pos_ = 0;
};

// Tones and a little noise, different in each channel.
std::vector<float> musicLike(size_t frames, int channels, int rate) {
  std::vector<float> x(frames * static_cast<size_t>(channels));
  uint32_t seed = 12345;
  for (size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / rate;
    for (int c = 0; c < channels; ++c) {
      seed = seed * 1664525u + 1013904223u;
      const double noise = (static_cast<double>(seed >> 8) / (1 << 24) - 0.5) * 0.05;
      x[i * channels + c] = static_cast<float>(0.3 * std::sin(2 * M_PI * (220 + 110 * c) * t) +
                                               0.2 * std::sin(2 * M_PI * 1760 * t) * std::sin(2 * M_PI * 1.5 * t) +
                                               noise);
    }
  }
  return x;
}

std::vector<uint8_t> encode(const std::vector<float>& pcm, int channels, int rate, const StretchEncoderFactory& make,
                            StretchPlan plan, std::vector<Progress>* reports = nullptr) {
  PcmSource src(pcm, channels, rate);
  std::vector<uint8_t> out;
  encodeInStretches(src, make, plan, [&](const uint8_t* d, size_t n) { out.insert(out.end(), d, d + n); },
                    [&](const Progress& p) { if (reports) reports->push_back(p); });
  return out;
}

constexpr int F = 10;  // samples per stand-in frame

// Frame index of a 4-byte stand-in frame (see Counter).
uint32_t frameAt(const std::vector<uint8_t>& b, size_t i) {
  return static_cast<uint32_t>(b[4 * i]) | static_cast<uint32_t>(b[4 * i + 1]) << 8 |
         static_cast<uint32_t>(b[4 * i + 2]) << 16 | static_cast<uint32_t>(b[4 * i + 3]) << 24;
}

// Writes each frame as its index in the whole stream, and "END!" when finished;
// throws at frame `failAt`.
class Counter : public StreamEncoder {
 public:
  Counter(uint64_t first, int frameSamples, uint64_t failAt) : next_(first), f_(frameSamples), failAt_(failAt) {}
  int channels() const override { return 1; }
  void encode(const float*, size_t frames, std::vector<uint8_t>& out) override {
    fill_ += frames;
    for (; fill_ >= static_cast<size_t>(f_); fill_ -= static_cast<size_t>(f_), ++next_) {
      if (next_ == failAt_) throw std::runtime_error("frame " + std::to_string(next_) + " failed");
      for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(next_ >> (8 * b)));
    }
  }
  void finish(std::vector<uint8_t>& out) override { out.insert(out.end(), {'E', 'N', 'D', '!'}); }

 private:
  uint64_t next_;
  int f_;
  size_t fill_ = 0;
  uint64_t failAt_;
};

}  // namespace

// Our Layer I coded in stretches on several workers is the one-pass stream, byte for byte:
// same frames, same padding, same length, whatever the cut.
TEST(ParallelEncode, Layer1StretchesJoinIntoTheOnePassStream) {
  constexpr uint64_t kStretch = 12;   // frames; short so that small sources are cut often
  const size_t S = kStretch * 384;
  struct Case { const char* name; int rate; ChannelMode mode; int bitrate; int bound; size_t frames; int workers; };
  const Case cases[] = {
      {"stereo 44.1k, 4 stretches and a bit", 44100, ChannelMode::Stereo, 256, 16, 4 * S + 1000, 3},
      {"joint -N4, length a multiple of the stretch", 44100, ChannelMode::JointStereo, 192, 4, 5 * S, 2},
      {"joint -N8, one sample into the last stretch", 44100, ChannelMode::JointStereo, 192, 8, 3 * S + 1, 4},
      {"joint -N12, one sample short of a stretch", 44100, ChannelMode::JointStereo, 256, 12, 3 * S - 1, 2},
      {"joint -N16, the last frame ends a stretch", 44100, ChannelMode::JointStereo, 128, 16, 3 * S - 481, 8},
      {"mono 22.05k", 22050, ChannelMode::Mono, 96, 16, 6 * S + 77, 3},
      {"dual 48k", 48000, ChannelMode::DualChannel, 384, 16, 2 * S + 5, 2},
      {"stereo 32k", 32000, ChannelMode::Stereo, 224, 16, 3 * S + 200, 2},
      {"shorter than one stretch", 44100, ChannelMode::Stereo, 256, 16, S / 2, 4},
      {"empty", 44100, ChannelMode::JointStereo, 256, 8, 0, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int ch = c.mode == ChannelMode::Mono ? 1 : 2;
    const auto pcm = musicLike(c.frames, ch, c.rate);
    auto make = [&](const StretchStart& at) {
      return makeLayer1Encoder(c.rate, c.mode, c.bitrate, c.bound, at.firstFrame);
    };
    StretchPlan one;
    one.frameSamples = 384;
    StretchPlan many = one;
    many.workers = c.workers;
    many.stretchFrames = kStretch;
    const auto a = encode(pcm, ch, c.rate, make, one);
    const auto b = encode(pcm, ch, c.rate, make, many);
    const size_t frames = (c.frames + Layer1Encoder::kFilterDelay + 383) / 384;
    const size_t slots = 12 * static_cast<size_t>(c.bitrate) * 1000 / static_cast<size_t>(c.rate);
    EXPECT_GE(a.size(), frames * slots * 4);
    EXPECT_LE(a.size(), frames * (slots + 1) * 4);
    EXPECT_EQ(a.size(), b.size());
    EXPECT_TRUE(a == b) << "the joined stream differs from the one-pass stream";
  }
}

// A stretch encoder starting deep into a stream pads exactly the frames a one-pass
// encoder pads there (the running remainder rule, no overflow on long streams).
TEST(ParallelEncode, Layer1PaddingFollowsTheWholeStream) {
  struct Case { int rate; int bitrate; uint64_t first; };
  const Case cases[] = {{44100, 256, 0}, {44100, 128, 1000003}, {22050, 96, 4000000000ull}, {44100, 32, 7}};
  for (const Case& c : cases) {
    Layer1Config cfg;
    cfg.sampleRate = c.rate;
    cfg.bitrate = c.bitrate;
    cfg.firstFrame = c.first;
    Layer1Encoder enc(cfg);
    std::vector<float> silence(384 * 2 * 40, 0.0f);
    std::vector<uint8_t> out;
    enc.encode(silence.data(), 384 * 40, out);
    const uint64_t rest = 12ull * c.bitrate * 1000 % c.rate;
    size_t pos = 0;
    for (uint64_t n = c.first; n < c.first + 40; ++n) {
      ASSERT_LT(pos + 3, out.size());
      const bool pad = (out[pos + 2] >> 1) & 1;
      // One-pass: frame n is padded when the remainder wraps during it.
      const bool want = (n + 1) * rest / c.rate != n * rest / c.rate;
      EXPECT_EQ(pad, want) << "frame " << n << " at " << c.rate << " Hz";
      pos += static_cast<size_t>((12ull * c.bitrate * 1000 / c.rate + pad) * 4);
    }
    EXPECT_EQ(pos, out.size());
  }
}

// Every frame once, in order, from the encoder that owns it; warm-up frames dropped
// (also when the warm-up is longer than a stretch); the end written once, last.
TEST(ParallelEncode, FramesComeBackInOrderWithWarmupDropped) {
  struct Case { size_t frames; uint64_t stretch; int warmup; int workers; };
  const Case cases[] = {{1000, 7, 2, 8}, {700, 3, 5, 3}, {64, 8, 0, 2}, {65, 8, 1, 2}, {15, 16, 3, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.frames) + " frames, stretch " + std::to_string(c.stretch));
    std::vector<float> pcm(c.frames * F, 0.0f);
    StretchPlan plan;
    plan.frameSamples = F;
    plan.workers = c.workers;
    plan.stretchFrames = c.stretch;
    plan.warmupFrames = c.warmup;
    auto make = [](const StretchStart& at) { return std::make_unique<Counter>(at.firstFrame, F, UINT64_MAX); };
    std::vector<Progress> reports;
    const auto out = encode(pcm, 1, 44100, make, plan, &reports);
    ASSERT_EQ(out.size(), 4 * c.frames + 4);
    for (size_t i = 0; i < c.frames; ++i) ASSERT_EQ(frameAt(out, i), i);
    EXPECT_EQ(std::string(out.end() - 4, out.end()), "END!");
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().framesDone, c.frames * F);
    for (size_t i = 1; i < reports.size(); ++i) EXPECT_GE(reports[i].framesDone, reports[i - 1].framesDone);
  }
}

// A failure in any stretch ends the encode with that failure, and nothing after the
// failed stretch is written.
TEST(ParallelEncode, AFailingStretchEndsTheEncode) {
  for (uint64_t failAt : {0ull, 35ull, 199ull}) {
    SCOPED_TRACE("failing at frame " + std::to_string(failAt));
    std::vector<float> pcm(200 * F, 0.0f);
    StretchPlan plan;
    plan.frameSamples = F;
    plan.workers = 4;
    plan.stretchFrames = 8;
    plan.warmupFrames = 2;
    // Only the encoder that keeps the frame fails, not the one warming up over it.
    auto make = [&](const StretchStart& at) {
      const uint64_t first = at.firstFrame;
      const uint64_t kept = first == 0 ? 0 : first + 2;
      return std::make_unique<Counter>(first, F, failAt >= kept && failAt < kept + 8 ? failAt : UINT64_MAX);
    };
    PcmSource src(pcm, 1);
    std::vector<uint8_t> out;
    try {
      encodeInStretches(src, make, plan, [&](const uint8_t* d, size_t n) { out.insert(out.end(), d, d + n); }, {});
      ADD_FAILURE() << "no failure reported";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), "frame " + std::to_string(failAt) + " failed");
    }
    EXPECT_LE(out.size() / 4, failAt - failAt % 8);
  }
}

// The source is read only a bounded way ahead of what is written, however long it is,
// and a sink that fails stops the encode.
TEST(ParallelEncode, ReadsOnlyABoundedWayAhead) {
  constexpr uint64_t kStretch = 16;
  const int workers = 3;
  std::vector<float> pcm(5000 * F, 0.0f);
  PcmSource src(pcm, 1);
  size_t written = 0, worst = 0;
  src.onRead = [&](size_t read) { worst = std::max(worst, read / F - written); };
  StretchPlan plan;
  plan.frameSamples = F;
  plan.workers = workers;
  plan.stretchFrames = kStretch;
  plan.warmupFrames = 2;
  auto make = [](const StretchStart& at) { return std::make_unique<Counter>(at.firstFrame, F, UINT64_MAX); };
  encodeInStretches(src, make, plan, [&](const uint8_t*, size_t n) { written += n / 4; }, {});
  EXPECT_EQ(written, 5000u + 1);  // and the end
  EXPECT_GT(worst, kStretch);
  EXPECT_LE(worst, (2 * workers + 1) * kStretch);

  PcmSource again(pcm, 1);
  size_t calls = 0;
  EXPECT_THROW(encodeInStretches(again, make, plan,
                                 [&](const uint8_t*, size_t) {
                                   if (++calls == 3) throw OutputError("disk full");
                                 },
                                 {}),
               OutputError);
}

namespace {

// A stand-in for LAME: 417-byte Layer III frames that come out late. Frame k is begun (its
// first 200 bytes out) once the input reaches `kLag` samples past it, and finished two
// frames later, as a frame's last bytes wait for the frames that borrow them; the flush
// pads. Each frame carries its index in the stream, and main_data_begin 0 only where the
// reservoir starts empty (the encoder's first frame and its first kept one).
class LaggingFrames : public StreamEncoder {
 public:
  static constexpr size_t kLag = 15;
  explicit LaggingFrames(const StretchStart& at) : at_(at) {}
  int channels() const override { return 1; }
  void encode(const float*, size_t frames, std::vector<uint8_t>& out) override {
    in_ += frames;
    while ((begun_ + 1) * F + kLag <= in_) begin();
    release(out, begun_ > 2 ? begun_ - 2 : 0);
  }
  void finish(std::vector<uint8_t>& out) override {
    while (begun_ * F < in_ + kLag) begin();
    release(out, begun_);
  }

 private:
  void begin() {
    const size_t k = begun_++;
    std::vector<uint8_t> f(417, 0);
    f[0] = 0xFF, f[1] = 0xFB, f[2] = 0x90, f[3] = 0x64;
    f[4] = k == 0 || k == at_.keptFrom ? 0 : 0x80;  // main_data_begin 0 or 256
    const uint64_t n = at_.firstFrame + k;
    for (int b = 0; b < 8; ++b) f[40 + static_cast<size_t>(b)] = static_cast<uint8_t>(n >> (8 * b));
    all_.insert(all_.end(), f.begin(), f.end());
  }
  // Out: the frames before `finished` whole, and the start of the next one begun.
  void release(std::vector<uint8_t>& out, size_t finished) {
    const size_t upTo = std::min(all_.size(), finished * 417 + (begun_ > finished ? 200 : 0));
    if (upTo > released_) out.insert(out.end(), all_.begin() + static_cast<std::ptrdiff_t>(released_),
                                     all_.begin() + static_cast<std::ptrdiff_t>(upTo));
    released_ = std::max(released_, upTo);
  }
  StretchStart at_;
  size_t in_ = 0, begun_ = 0, released_ = 0;
  std::vector<uint8_t> all_;
};

struct Seen {
  uint64_t index;
  int mainDataBegin;
};

std::vector<Seen> framesOf(const std::vector<uint8_t>& b) {
  std::vector<Seen> out;
  for (size_t at = 0; at + 417 <= b.size(); at += 417) {
    uint64_t n = 0;
    for (int k = 7; k >= 0; --k) n = n << 8 | b[at + 40 + static_cast<size_t>(k)];
    out.push_back({n, b[at + 4] << 1 | b[at + 5] >> 7});
  }
  return out;
}

// Records what a join header is given.
class HeaderProbe : public JoinHeader {
 public:
  size_t size() const override { return 417; }
  void add(const uint8_t*, size_t n) override { bytes += n; }
  std::vector<uint8_t> finish(uint64_t s) override {
    samples = s;
    return {1, 2, 3};
  }
  size_t bytes = 0;
  uint64_t samples = 0;
};

} // namespace

// An encoder whose output lags its input (Layer III): each stretch is fed what follows it
// until its kept frames are complete, its output is cut by frame headers, and every frame
// of the one-pass stream comes once, in order; the first kept frame of each stretch borrows
// nothing. A short remainder joins the stretch before it; a source shorter than two
// stretches is coded in one pass. The join header gets room in front, every frame, and the
// source's length.
TEST(ParallelEncode, LaggingFramesAreCutByHeaders) {
  struct Case { size_t samples; int workers; };
  // Stretches of 8 frames, warm-up 2, look-ahead up to 4 frames.
  const Case cases[] = {{8 * F * 5 + 57, 3},   // a short last stretch of its own
                        {8 * F * 4 + 2 * F, 2},  // a remainder shorter than the look-ahead
                        {8 * F * 3, 4},          // a multiple of the stretch
                        {8 * F * 2 - 1, 2},      // shorter than two stretches: one pass
                        {8 * F - 1, 2}};         // shorter than one
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.samples) + " samples");
    const std::vector<float> pcm(c.samples, 0.0f);
    StretchPlan one;
    one.frameSamples = F;
    auto make = [](const StretchStart& at) { return std::make_unique<LaggingFrames>(at); };
    const auto whole = framesOf(encode(pcm, 1, 44100, make, one));
    StretchPlan many = one;
    many.workers = c.workers;
    many.stretchFrames = 8;
    many.warmupFrames = 2;
    many.lookAheadFrames = 4;
    HeaderProbe probe;
    many.header = &probe;
    PcmSource src(pcm, 1);
    std::vector<uint8_t> out;
    const auto head = encodeInStretches(src, make, many, [&](const uint8_t* d, size_t n) { out.insert(out.end(), d, d + n); }, {});
    const bool joined = c.samples >= 2 * 8 * F;
    if (joined) {
      EXPECT_EQ(head, (std::vector<uint8_t>{1, 2, 3}));
      EXPECT_EQ(probe.samples, c.samples);
      ASSERT_GE(out.size(), 417u);
      EXPECT_EQ(probe.bytes, out.size() - 417);
      out.erase(out.begin(), out.begin() + 417);
    }
    ASSERT_EQ(out.size() % 417, 0u);
    const auto seen = framesOf(out);
    ASSERT_EQ(seen.size(), whole.size());
    for (size_t k = 0; k < seen.size(); ++k) {
      ASSERT_EQ(seen[k].index, k);
      const bool stretchStart = k == 0 || (joined && k % 8 == 0 && k + 4 <= c.samples / F);
      EXPECT_EQ(seen[k].mainDataBegin == 0, stretchStart) << "frame " << k;
    }
  }
}

namespace {

// How the helper threads get to run, and what each worker coded. The helpers' priority
// (lowered as they start, lifted when they are to end) is stubbed, and their encoders are
// wrapped: slow helpers sleep at every call, stalled ones stop for good in the first stretch
// they take, and helpers that never run stop before taking any. Held helpers stop for good at
// the first step where they share a stretch with the main worker (just after taking one, or
// about to hand their coding of one on), as a helper preempted there would, while holding
// whatever it holds there. The main worker begins once a helper has stopped in a stretch.
// Stopped helpers go on only once they are lifted (or after a minute: then the encode waited
// for them).
class Schedule : public HelperRank {
 public:
  enum Kind { AsTheyCome, Slow, Stalled, NeverRun, HeldTaking, HeldSettling };
  explicit Schedule(Kind kind) : kind_(kind) {}

  void lower() override {
    {
      std::lock_guard<std::mutex> lk(m_);
      helpers.insert(std::this_thread::get_id());
    }
    if (kind_ == NeverRun) waitUntilLifted();
  }
  void at(Step step) override {
    if ((kind_ != HeldTaking || step != Step::Taken) && (kind_ != HeldSettling || step != Step::Settling)) return;
    {
      std::lock_guard<std::mutex> lk(m_);
      if (!stalledHere_.insert(std::this_thread::get_id()).second) return;
      ++held;
    }
    gate_.notify_all();
    waitUntilLifted();
  }
  void lift() override {
    std::lock_guard<std::mutex> lk(m_);
    liftedBy = std::this_thread::get_id();
    writtenWhenLifted = bytes_;
    open_ = true;
    gate_.notify_all();
  }
  void written(size_t n) {
    std::lock_guard<std::mutex> lk(m_);
    bytes_ += n;
  }
  StretchEncoderFactory wrap(StretchEncoderFactory inner) {
    return [this, inner](const StretchStart& at) -> std::unique_ptr<StreamEncoder> {
      const bool onMain = std::this_thread::get_id() == main_;
      {
        std::lock_guard<std::mutex> lk(m_);
        (onMain ? byMain : byHelpers).push_back(at.firstFrame);
      }
      // The main worker's first stretch waits for a helper to stall in one.
      if (onMain && (kind_ == Stalled || kind_ == HeldTaking || kind_ == HeldSettling)) {
        std::unique_lock<std::mutex> lk(m_);
        gate_.wait_for(lk, std::chrono::seconds(10), [this] { return !stalled.empty() || held > 0; });
      }
      return std::make_unique<Wrapped>(*this, inner(at), onMain ? AsTheyCome : kind_, at.firstFrame);
    };
  }

  std::set<std::thread::id> helpers;        // threads the helper start ran on
  std::vector<uint64_t> byMain, byHelpers;  // first frames of the stretches each began
  std::vector<uint64_t> stalled;            // stretches a helper stalled in
  int held = 0;                             // helpers held at a shared step
  bool waited = false;                      // a stopped helper had to be let go
  size_t writtenWhenLifted = 0;
  std::thread::id liftedBy;
  const std::thread::id main_ = std::this_thread::get_id();

 private:
  void waitUntilLifted() {
    std::unique_lock<std::mutex> lk(m_);
    if (!gate_.wait_for(lk, std::chrono::seconds(60), [this] { return open_; })) waited = true;
  }
  class Wrapped : public StreamEncoder {
   public:
    Wrapped(Schedule& s, std::unique_ptr<StreamEncoder> e, Kind k, uint64_t first)
        : s_(s), e_(std::move(e)), kind_(k), first_(first) {}
    int channels() const override { return e_->channels(); }
    void encode(const float* pcm, size_t frames, std::vector<uint8_t>& out) override {
      if (kind_ == Slow) std::this_thread::sleep_for(std::chrono::milliseconds(3));
      if (kind_ == Stalled && !s_.stalledHere_.count(std::this_thread::get_id())) {
        {
          std::lock_guard<std::mutex> lk(s_.m_);
          s_.stalledHere_.insert(std::this_thread::get_id());
          s_.stalled.push_back(first_);
        }
        s_.gate_.notify_all();
        s_.waitUntilLifted();
      }
      e_->encode(pcm, frames, out);
    }
    void finish(std::vector<uint8_t>& out) override { e_->finish(out); }
    std::vector<uint8_t> finalHeader() override { return e_->finalHeader(); }

   private:
    Schedule& s_;
    std::unique_ptr<StreamEncoder> e_;
    Kind kind_;
    uint64_t first_;
  };
  Kind kind_;
  std::mutex m_;
  std::condition_variable gate_;
  size_t bytes_ = 0;
  bool open_ = false;
  std::set<std::thread::id> stalledHere_;
};

}  // namespace

// Whatever the helpers do (run as they come, run slowly, stall for good in mid-stretch,
// never run, stop for good while taking a stretch or handing one on), the joined bytes are
// the same, and the encode never waits on them: the whole stream is written while they are
// still held. The main
// worker, on the calling thread at the priority it was given, codes what they leave undone,
// each stretch at most once, and alone when they never run. Only helper threads are
// lowered, one each.
TEST(ParallelEncode, TheMainWorkerNeverWaitsOnHelpers) {
  struct Case { const char* name; bool lagging; int workers; Schedule::Kind kind; };
  const Case cases[] = {
      {"Layer I, 3 workers, helpers as they come", false, 3, Schedule::AsTheyCome},
      {"Layer I, 3 workers, slow helpers", false, 3, Schedule::Slow},
      {"Layer I, 3 workers, stalled helpers", false, 3, Schedule::Stalled},
      {"Layer I, 3 workers, helpers never run", false, 3, Schedule::NeverRun},
      {"lagging frames, 2 workers, slow helper", true, 2, Schedule::Slow},
      {"lagging frames, 2 workers, stalled helper", true, 2, Schedule::Stalled},
      {"lagging frames, 4 workers, stalled helpers", true, 4, Schedule::Stalled},
      {"lagging frames, 8 workers, helpers never run", true, 8, Schedule::NeverRun},
      {"Layer I, 2 workers, helper held taking a stretch", false, 2, Schedule::HeldTaking},
      {"Layer I, 3 workers, helpers held handing a stretch on", false, 3, Schedule::HeldSettling},
      {"lagging frames, 4 workers, helpers held handing a stretch on", true, 4, Schedule::HeldSettling},
  };
  constexpr uint64_t kStretches = 24;
  const auto music = musicLike(kStretches * 12 * 384 + 1000, 2, 44100);
  const std::vector<float> quiet(kStretches * 8 * F + 57, 0.0f);
  auto planFor = [](const Case& c, int workers) {
    StretchPlan p;
    p.frameSamples = c.lagging ? F : 384;
    p.workers = workers;
    p.stretchFrames = c.lagging ? 8 : 12;
    if (c.lagging) {
      p.warmupFrames = 2;
      p.lookAheadFrames = 4;
    }
    return p;
  };
  StretchEncoderFactory layer1 = [](const StretchStart& at) {
    return makeLayer1Encoder(44100, ChannelMode::JointStereo, 192, 8, at.firstFrame);
  };
  StretchEncoderFactory lagging = [](const StretchStart& at) { return std::make_unique<LaggingFrames>(at); };
  // Every other schedule's bytes, and every stretch: from one free helper (for Layer I
  // also the one-pass bytes).
  struct Reference { std::vector<uint8_t> bytes; std::set<uint64_t> stretches; };
  Reference refs[2];
  for (const bool lag : {false, true}) {
    const Case c{"", lag, 2, Schedule::AsTheyCome};
    HeaderProbe probe;
    StretchPlan p = planFor(c, 2);
    if (lag) p.header = &probe;
    Schedule free(Schedule::AsTheyCome);
    p.helperRank = &free;
    refs[lag].bytes = encode(lag ? quiet : music, lag ? 1 : 2, 44100, free.wrap(lag ? lagging : layer1), p);
    refs[lag].stretches.insert(free.byMain.begin(), free.byMain.end());
    refs[lag].stretches.insert(free.byHelpers.begin(), free.byHelpers.end());
    if (!lag) {
      EXPECT_TRUE(refs[lag].bytes == encode(music, 2, 44100, layer1, planFor(c, 1)));
    }
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<float>& pcm = c.lagging ? quiet : music;
    const int ch = c.lagging ? 1 : 2;
    const StretchEncoderFactory& inner = c.lagging ? lagging : layer1;
    const std::vector<uint8_t>& want = refs[c.lagging].bytes;
    const std::set<uint64_t>& all = refs[c.lagging].stretches;
    Schedule sched(c.kind);
    HeaderProbe probe;
    StretchPlan plan = planFor(c, c.workers);
    if (c.lagging) plan.header = &probe;
    plan.helperRank = &sched;
    PcmSource src(pcm, ch);
    std::vector<uint8_t> got;
    encodeInStretches(src, sched.wrap(inner), plan,
                      [&](const uint8_t* d, size_t n) {
                        got.insert(got.end(), d, d + n);
                        sched.written(n);
                      },
                      {});
    EXPECT_TRUE(got == want) << "the bytes differ from the other schedules'";
    EXPECT_FALSE(sched.waited) << "the encode waited for a helper that did not run";
    EXPECT_EQ(sched.writtenWhenLifted, want.size()) << "the helpers were lifted before the stream was written";
    EXPECT_EQ(sched.liftedBy, sched.main_);
    EXPECT_EQ(sched.helpers.size(), static_cast<size_t>(c.workers - 1));
    EXPECT_EQ(sched.helpers.count(sched.main_), 0u) << "the main worker's priority was changed";
    std::vector<uint64_t> mine = sched.byMain;
    std::sort(mine.begin(), mine.end());
    EXPECT_TRUE(std::adjacent_find(mine.begin(), mine.end()) == mine.end()) << "the main worker coded a stretch twice";
    if (c.kind == Schedule::NeverRun) {
      EXPECT_TRUE(sched.byHelpers.empty());
      EXPECT_EQ(std::set<uint64_t>(mine.begin(), mine.end()), all);
      EXPECT_GT(all.size(), kStretches);
    }
    if (c.kind == Schedule::HeldTaking || c.kind == Schedule::HeldSettling) {
      EXPECT_GT(sched.held, 0) << "no helper got to the step";
    }
    if (c.kind == Schedule::Stalled) {
      EXPECT_FALSE(sched.stalled.empty()) << "no helper took a stretch";
      for (uint64_t s : sched.stalled) EXPECT_TRUE(std::binary_search(mine.begin(), mine.end(), s)) << "stretch at frame " << s;
    }
  }
}
