// Resampling to the rate a layer can carry: length, tone, stop band, and streaming.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Resampler.h"

using namespace vexa::enc;

namespace {

// Sines made on demand, never held whole; remembers how far it was read.
class ToneSource : public SampleStream {
 public:
  ToneSource(int rate, int channels, uint64_t frames, std::vector<double> freqs)
      : rate_(rate), ch_(channels), frames_(frames), freqs_(std::move(freqs)) {}
  size_t read(float* dst, size_t maxFrames) override {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(maxFrames, frames_ - pos_));
    for (size_t i = 0; i < n; ++i, ++pos_) {
      const double t = static_cast<double>(pos_) / rate_;
      double v = 0;
      for (double f : freqs_) v += 0.3 * std::sin(2 * M_PI * f * t);
      for (int c = 0; c < ch_; ++c) dst[i * static_cast<size_t>(ch_) + static_cast<size_t>(c)] = static_cast<float>(c ? -v : v);
    }
    return n;
  }
  int channels() const override { return ch_; }
  int sampleRate() const override { return rate_; }
  uint64_t frames() const override { return frames_; }
  uint64_t position() const { return pos_; }

 private:
  int rate_, ch_;
  uint64_t frames_, pos_ = 0;
  std::vector<double> freqs_;
};

std::vector<float> readAll(SampleStream& s, size_t block) {
  std::vector<float> out, buf(block * static_cast<size_t>(s.channels()));
  for (;;) {
    const size_t n = s.read(buf.data(), block);
    if (n == 0) break;
    out.insert(out.end(), buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(n * static_cast<size_t>(s.channels())));
  }
  return out;
}

// Power of `f` in the first channel over [from, to), by correlation with a complex tone.
double tonePower(const std::vector<float>& x, int ch, int rate, double f, size_t from, size_t to) {
  double re = 0, im = 0;
  for (size_t i = from; i < to; ++i) {
    const double w = 2 * M_PI * f * static_cast<double>(i) / rate;
    re += x[i * static_cast<size_t>(ch)] * std::cos(w);
    im += x[i * static_cast<size_t>(ch)] * std::sin(w);
  }
  const double n = static_cast<double>(to - from);
  return (re * re + im * im) / (n * n);
}

} // namespace

TEST(Resampler, KeepsTheLengthTheToneAndRemovesWhatTheNewRateCannotHold) {
  struct Case { int in; int out; int ch; double pass; double stop; };
  const Case cases[] = {
      {96000, 48000, 2, 1000, 30000},   // 30 kHz would fold to 18 kHz
      {88200, 48000, 2, 5000, 26000},
      {8000, 16000, 1, 1000, 0},
      {11025, 16000, 2, 3000, 0},
      {22050, 44100, 1, 440, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    const uint64_t frames = static_cast<uint64_t>(c.in) * 3 / 2;
    std::vector<double> freqs = {c.pass};
    if (c.stop > 0) freqs.push_back(c.stop);
    ToneSource src(c.in, c.ch, frames, freqs);
    Resampler r(src, c.out);
    EXPECT_EQ(r.sampleRate(), c.out);
    EXPECT_EQ(r.channels(), c.ch);
    const std::vector<float> y = readAll(r, 1000);
    const size_t got = y.size() / static_cast<size_t>(c.ch);
    EXPECT_EQ(r.frames(), static_cast<uint64_t>(std::llround(static_cast<double>(frames) * c.out / c.in)));
    EXPECT_LE(got > r.frames() ? got - r.frames() : r.frames() - got, 2u) << got;
    // Away from the edges: the wanted tone at its level (0.3 amplitude -> 0.0225 power)...
    const size_t a = got / 4, b = 3 * got / 4;
    EXPECT_NEAR(tonePower(y, c.ch, c.out, c.pass, a, b), 0.0225, 0.0225 * 0.02);
    // ...and no alias where the stopped tone would fold to.
    if (c.stop > 0) {
      const double alias = c.out - c.stop;
      EXPECT_LT(10 * std::log10(tonePower(y, c.ch, c.out, alias, a, b) / 0.0225 + 1e-30), -90.0);
    }
  }
}

// Memory independent of the length: the source is read only a little ahead of what was asked.
TEST(Resampler, StreamsALongSourceWithBoundedLookAhead) {
  const uint64_t frames = 96000ull * 600;  // ten minutes
  ToneSource src(96000, 2, frames, {1000});
  Resampler r(src, 48000);
  std::vector<float> buf(4608 * 2);
  uint64_t out = 0;
  uint64_t maxAhead = 0;
  for (;;) {
    const size_t n = r.read(buf.data(), 4608);
    if (n == 0) break;
    ASSERT_TRUE(n == 4608 || src.position() == frames) << "short read before the end at " << out;
    out += n;
    const uint64_t needed = out * 2;
    maxAhead = std::max(maxAhead, src.position() > needed ? src.position() - needed : 0);
  }
  EXPECT_EQ(src.position(), frames);
  EXPECT_LE(out > frames / 2 ? out - frames / 2 : frames / 2 - out, 2u);
  EXPECT_LT(maxAhead, 96000u) << "read a second or more ahead";
}

TEST(RateAdapter, PassesAStreamAtTheRateThroughUntouched) {
  ToneSource src(44100, 2, 1000, {440});
  RateAdapter same(src, 44100);
  EXPECT_EQ(&same.stream(), &src);
  RateAdapter other(src, 48000);
  EXPECT_NE(&other.stream(), &src);
  EXPECT_EQ(other.stream().sampleRate(), 48000);
}
