#include "Layer1Encoder.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>

#include "AnalysisWindow.h"

namespace vexa::enc {
namespace {

const double kPi = 3.14159265358979323846;
constexpr int kFft = 512;

// Tables that depend on nothing but the format, built once.
struct Tables {
  float matrix[32][32];       // [m][band]: cos((2 band + 1) m pi / 64), after folding
  float windowRev[512];       // analysis window, oldest sample first
  float hann[kFft];
  std::complex<float> twiddle[kFft / 2];
  int bitrev[kFft / 2];       // for the half-length complex transform
  float scale[64];            // scale factors 2^(1 - i/3); [63] stays 0 for "silent"
  float snr[16];              // quantiser SNR (dB) for a sample width of 0 or 2..15 bits

  Tables() {
    for (int m = 0; m < 32; ++m)
      for (int i = 0; i < 32; ++i) matrix[m][i] = static_cast<float>(std::cos((2 * i + 1) * m * kPi / 64));
    for (int t = 0; t < 512; ++t) windowRev[t] = kAnalysisWindow[511 - t];
    for (int n = 0; n < kFft; ++n) hann[n] = static_cast<float>(0.5 - 0.5 * std::cos(2 * kPi * n / kFft));
    for (int k = 0; k < kFft / 2; ++k) twiddle[k] = std::polar(1.0f, static_cast<float>(-2 * kPi * k / kFft));
    for (int n = 0; n < kFft / 2; ++n) {
      int r = 0;
      for (int b = 0; b < 8; ++b) r |= ((n >> b) & 1) << (7 - b);
      bitrev[n] = r;
    }
    for (int i = 0; i < 63; ++i) scale[i] = static_cast<float>(std::pow(2.0, 1.0 - i / 3.0));
    scale[63] = 0;
    snr[0] = 0;
    snr[1] = 0;
    for (int nb = 2; nb < 16; ++nb) snr[nb] = static_cast<float>(20 * std::log10((1 << nb) - 1.0));
  }
};

const Tables& tables() {
  static const Tables t;
  return t;
}

double bark(double hz) { return 13 * std::atan(0.00076 * hz) + 3.5 * std::atan((hz / 7500) * (hz / 7500)); }

// Threshold in quiet (dB, with a full-scale sine at 96 dB).
double athDb(double hz) {
  const double k = std::max(hz, 20.0) / 1000;
  return 3.64 * std::pow(k, -0.8) - 6.5 * std::exp(-0.6 * (k - 3.3) * (k - 3.3)) + 1e-3 * k * k * k * k;
}

// Smallest scale factor (largest index) that still covers `peak`.
int scaleIndex(float peak) {
  const Tables& t = tables();
  if (peak <= 0) return 62;
  int i = static_cast<int>(std::floor(3 * (1 - std::log2(peak))));
  i = std::clamp(i, 0, 62);
  while (i > 0 && t.scale[i] < peak) --i;
  while (i < 62 && t.scale[i + 1] >= peak) ++i;
  return i;
}

class BitWriter {
 public:
  explicit BitWriter(uint8_t* p) : p_(p) {}
  void put(uint32_t value, int bits) {
    while (bits > 0) {
      const int room = 8 - used_;
      const int take = std::min(room, bits);
      const uint32_t chunk = (value >> (bits - take)) & ((1u << take) - 1);
      p_[pos_] = static_cast<uint8_t>(p_[pos_] | (chunk << (room - take)));
      used_ += take;
      bits -= take;
      if (used_ == 8) { used_ = 0; ++pos_; }
    }
  }
 private:
  uint8_t* p_;
  size_t pos_ = 0;
  int used_ = 0;
};

} // namespace

Layer1Encoder::Layer1Encoder(const Layer1Config& config) : cfg_(config) {
  const int brIndex = bitrateIndex(Layer::I, cfg_.sampleRate, cfg_.bitrate);
  const int srIndex = sampleRateIndex(cfg_.sampleRate);
  if (srIndex < 0) throw std::invalid_argument("sample rate " + std::to_string(cfg_.sampleRate) + " Hz is not an MPEG rate");
  if (brIndex < 0) throw std::invalid_argument("bitrate " + std::to_string(cfg_.bitrate) + " kbit/s is not a Layer I rate");
  if (cfg_.jointBound != 4 && cfg_.jointBound != 8 && cfg_.jointBound != 12 && cfg_.jointBound != 16) {
    throw std::invalid_argument("joint-stereo bound must be 4, 8, 12 or 16");
  }
  channels_ = cfg_.mode == ChannelMode::Mono ? 1 : 2;
  bound_ = cfg_.mode == ChannelMode::JointStereo ? cfg_.jointBound : 32;
  const int id = isMpeg1Rate(cfg_.sampleRate) ? 1 : 0;
  const int modeExt = cfg_.mode == ChannelMode::JointStereo ? cfg_.jointBound / 4 - 1 : 0;
  // sync(12) id(1) layer(2)=11 protection(1)=1 bitrate(4) rate(2) [padding(1)] private(1)
  // mode(2) extension(2) copyright(1) original(1) emphasis(2)
  headerBase_ = (0xFFF << 20) | (id << 19) | (3 << 17) | (1 << 16) | (brIndex << 12) | (srIndex << 10) |
                (static_cast<int>(cfg_.mode) << 6) | (modeExt << 4);
  const int perFrame = 12 * cfg_.bitrate * 1000;
  slotBase_ = perFrame / cfg_.sampleRate;
  slotRest_ = perFrame % cfg_.sampleRate;
  // The padding slots fall where they would had the stream been coded from its start.
  padAcc_ = static_cast<int>(cfg_.firstFrame % static_cast<uint64_t>(cfg_.sampleRate) *
                             static_cast<uint64_t>(slotRest_) % static_cast<uint64_t>(cfg_.sampleRate));

  // The model's tables for this sample rate.
  const double lineHz = static_cast<double>(cfg_.sampleRate) / kFft;
  for (int sb = 0; sb < 32; ++sb) {
    bark_[sb] = static_cast<float>(bark((sb * 8 + 4) * lineHz));
    double minAth = 1e9;
    for (int k = 0; k < 8; ++k) minAth = std::min(minAth, athDb((sb * 8 + k + 0.5) * lineHz));
    athLine_[sb] = static_cast<float>(std::pow(10.0, minAth / 10));
  }
  for (int i = 0; i < 32; ++i) {
    for (int j = 0; j < 32; ++j) {
      const double dz = bark_[i] - bark_[j] + 0.474;
      const double sf = 15.81 + 7.5 * dz - 17.5 * std::sqrt(1 + dz * dz);
      spread_[i][j] = static_cast<float>(std::pow(10.0, sf / 10));
    }
  }
  frame_.reserve(static_cast<size_t>(slotBase_ + 1) * 4);
}

void Layer1Encoder::encode(const float* pcm, size_t frames, std::vector<uint8_t>& out) {
  size_t i = 0;
  while (i < frames) {
    const size_t take = std::min<size_t>(frames - i, static_cast<size_t>(kFrameSamples - fill_));
    for (int c = 0; c < channels_; ++c) {
      float* dst = ch_[c].samples + kHistory + fill_;
      const float* src = pcm + i * channels_ + c;
      for (size_t n = 0; n < take; ++n) dst[n] = src[n * channels_];
    }
    fill_ += static_cast<int>(take);
    i += take;
    samplesIn_ += take;
    if (fill_ == kFrameSamples) {
      codeFrame(out);
      fill_ = 0;
    }
  }
}

void Layer1Encoder::finish(std::vector<uint8_t>& out) {
  const uint64_t real = samplesIn_;
  const uint64_t target = (real + kFilterDelay + kFrameSamples - 1) / kFrameSamples * kFrameSamples;
  std::vector<float> silence(static_cast<size_t>(kFrameSamples) * channels_, 0.0f);
  while (samplesIn_ < target) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(target - samplesIn_, kFrameSamples));
    encode(silence.data(), n, out);
  }
}

// Polyphase analysis of the 384 new samples into 12 x 32 subband samples.
void Layer1Encoder::analyse(Channel& ch) {
  const Tables& t = tables();
  for (int b = 0; b < 12; ++b) {
    // The 512 samples ending with the newest of this block, oldest first.
    const float* x = ch.samples + kHistory + 32 * b + 32 - 512;
    float z[512];
    for (int n = 0; n < 512; ++n) z[n] = t.windowRev[n] * x[n];
    // y[k] sums the window products of index k + 64 j; z[n] holds index 511 - n.
    float y[64] = {};
    for (int j = 0; j < 8; ++j) {
      const float* zz = z + 448 - 64 * j;  // indices 64 j + 63 down to 64 j
      for (int k = 0; k < 64; ++k) y[k] += zz[63 - k];
    }
    // Fold the 64-point cosine matrix into 32 x 32 by its symmetries.
    float f[32];
    f[0] = y[16];
    for (int m = 1; m <= 16; ++m) f[m] = y[16 + m] + y[16 - m];
    for (int m = 17; m < 32; ++m) f[m] = y[16 + m] - y[80 - m];
    float* s = ch.sub[b];
    for (int i = 0; i < 32; ++i) s[i] = 0;
    for (int m = 0; m < 32; ++m) {
      const float fm = f[m];
      const float* row = t.matrix[m];
      for (int i = 0; i < 32; ++i) s[i] += row[i] * fm;
    }
  }
}

// Signal-to-mask ratio per subband from a 512-point spectrum centred on the frame's
// subband samples: tonality from the spectral flatness of each band, masking spread
// over the critical-band scale, and the threshold in quiet.
void Layer1Encoder::model(Channel& ch) {
  const Tables& t = tables();
  // The real 512-point transform as a 256-point complex one of the even and odd samples.
  constexpr int kHalf = kFft / 2;
  std::complex<float> z[kHalf];
  const float* x = ch.samples + kHistory + 208 - kFft;  // centred on the filterbank output
  for (int n = 0; n < kHalf; ++n) {
    z[t.bitrev[n]] = std::complex<float>(x[2 * n] * t.hann[2 * n] * 32768.0f, x[2 * n + 1] * t.hann[2 * n + 1] * 32768.0f);
  }
  for (int len = 2; len <= kHalf; len <<= 1) {
    const int half = len / 2, step = 2 * (kHalf / len);  // twiddles of the 512 table
    for (int start = 0; start < kHalf; start += len) {
      for (int k = 0; k < half; ++k) {
        const std::complex<float> w = t.twiddle[k * step];
        const std::complex<float> a = z[start + k];
        const std::complex<float> b = z[start + k + half] * w;
        z[start + k] = a + b;
        z[start + k + half] = a - b;
      }
    }
  }
  std::complex<float> buf[kHalf];
  for (int k = 0; k < kHalf; ++k) {
    const std::complex<float> a = z[k], b = std::conj(z[(kHalf - k) % kHalf]);
    const std::complex<float> even = 0.5f * (a + b);
    const std::complex<float> odd = std::complex<float>(0, -0.5f) * (a - b);
    buf[k] = even + t.twiddle[k] * odd;
  }
  // A full-scale sine peaks at 96 dB: |X| = 32768 * 128 for the Hann window.
  const float norm = 1.0f / (128.0f * 128.0f) * 3.98e9f / (32768.0f * 32768.0f);  // 10^(96/10)
  float energy[32], peak[32], masker[32];
  for (int sb = 0; sb < 32; ++sb) {
    float sum = 0, mx = 0;
    double product = 1;
    for (int k = 0; k < 8; ++k) {
      const float p = std::norm(buf[sb * 8 + k]) * norm + 1e-3f;
      sum += p;
      product *= p;
      mx = std::max(mx, p);
    }
    energy[sb] = sum;
    peak[sb] = mx;
    // Spectral flatness: geometric over arithmetic mean, <= 0 dB; low for a tone.
    const float flatness = static_cast<float>(10 * (std::log10(product) / 8 - std::log10(sum / 8.0)));
    const float tonality = std::clamp(flatness / -25.0f, 0.0f, 1.0f);
    const float offsetDb = tonality * (14.5f + bark_[sb]) + (1 - tonality) * 5.5f;
    masker[sb] = energy[sb] * std::pow(10.0f, -offsetDb / 10);
  }
  for (int sb = 0; sb < 32; ++sb) {
    float mask = 0;
    for (int j = 0; j < 32; ++j) mask += masker[j] * spread_[sb][j];
    const float perLine = std::max(mask / 8, athLine_[sb]);
    // The level of the band: its strongest line, or what its scale factor says.
    float scfPeak = 0;
    for (int b = 0; b < 12; ++b) scfPeak = std::max(scfPeak, std::fabs(ch.sub[b][sb]));
    const float scfLevel = scfPeak * scfPeak * 32768.0f * 32768.0f * 0.1f;
    ch.smr[sb] = 10 * std::log10(std::max(peak[sb], scfLevel) / perLine);
  }
}

void Layer1Encoder::codeFrame(std::vector<uint8_t>& out) {
  const Tables& t = tables();
  for (int c = 0; c < channels_; ++c) {
    analyse(ch_[c]);
    model(ch_[c]);
  }

  int pad = 0;
  padAcc_ += slotRest_;
  if (padAcc_ >= cfg_.sampleRate) {
    padAcc_ -= cfg_.sampleRate;
    pad = 1;
  }
  const int frameBytes = (slotBase_ + pad) * 4;

  // Intensity stereo above the bound: one set of samples, the mid signal, and a scale
  // factor per channel that restores each channel's energy.
  float mid[12][32];
  for (int sb = bound_; sb < 32; ++sb)
    for (int b = 0; b < 12; ++b) mid[b][sb] = 0.5f * (ch_[0].sub[b][sb] + ch_[1].sub[b][sb]);

  // Scale factors and peaks.
  int scf[2][32];
  int midScf[32] = {};
  for (int c = 0; c < channels_; ++c) {
    for (int sb = 0; sb < bound_; ++sb) {
      float pk = 0;
      for (int b = 0; b < 12; ++b) pk = std::max(pk, std::fabs(ch_[c].sub[b][sb]));
      scf[c][sb] = scaleIndex(pk);
    }
  }
  for (int sb = bound_; sb < 32; ++sb) {
    float pk = 0, em = 0, e[2] = {0, 0};
    for (int b = 0; b < 12; ++b) {
      pk = std::max(pk, std::fabs(mid[b][sb]));
      em += mid[b][sb] * mid[b][sb];
      e[0] += ch_[0].sub[b][sb] * ch_[0].sub[b][sb];
      e[1] += ch_[1].sub[b][sb] * ch_[1].sub[b][sb];
    }
    midScf[sb] = scaleIndex(pk);
    for (int c = 0; c < 2; ++c) {
      if (em <= 1e-20f) {
        scf[c][sb] = 62;
        continue;
      }
      const float target = t.scale[midScf[sb]] * std::sqrt(e[c] / em);
      const int i = static_cast<int>(std::lround(3 * (1 - std::log2(std::max(target, 1e-12f)))));
      scf[c][sb] = std::clamp(i, 0, 62);
    }
  }

  // Bit allocation, greedily: the next bits go to the unit (a band of one channel, or of
  // both above the bound) whose quantisation noise stands highest over its threshold. The
  // threshold is the average, in dB, of the model's masking threshold and a fixed level:
  // ranking by the mask alone starves loud bands of SNR, ranking by level alone ignores
  // masking; the blend keeps noise masked where it can and the overall SNR high.
  int nb[2][32] = {};
  const int units = bound_ * channels_ + (32 - bound_);
  int bits = frameBytes * 8 - 32 - 4 * units;
  int unitChannel[64], unitBand[64], scfBits[64];
  float weight[64], key[64];
  auto threshold = [&](int c, int sb) {
    const float level = 20 * std::log10(t.scale[scf[c][sb]]) + 90.3f;  // full scale at 96 dB
    return 0.5f * (ch_[c].smr[sb] + level);
  };
  int count = 0;
  for (int sb = 0; sb < 32; ++sb) {
    if (sb < bound_) {
      for (int c = 0; c < channels_; ++c) {
        unitChannel[count] = c;
        unitBand[count] = sb;
        scfBits[count] = 6;
        weight[count++] = threshold(c, sb);
      }
    } else {
      unitChannel[count] = -1;
      unitBand[count] = sb;
      scfBits[count] = 12;
      weight[count++] = std::max(threshold(0, sb), threshold(1, sb));
    }
  }
  // Water level first: the highest noise-over-threshold level whose allocation fits (a
  // bisection), then the bits left over one step at a time.
  auto widthFor = [&](float level, int u) {
    const float need = level + weight[u];
    if (need <= t.snr[0]) return 0;
    int n = std::clamp(static_cast<int>(need / 6.0206f), 2, 15);  // never past 15 bits
    while (n < 15 && t.snr[n] < need) ++n;
    return n;
  };
  auto bitsFor = [&](float level) {
    int total = 0;
    for (int u = 0; u < count; ++u) {
      const int n = widthFor(level, u);
      if (n) total += scfBits[u] + 12 * n;
    }
    return total;
  };
  float lo = -200, hi = 200;  // bitsFor(lo) fits; bitsFor(hi) does not, unless everything fits
  if (bitsFor(hi) <= bits) lo = hi;
  for (int i = 0; i < 24 && lo < hi; ++i) {
    const float mid = 0.5f * (lo + hi);
    if (bitsFor(mid) <= bits) lo = mid; else hi = mid;
  }
  for (int u = 0; u < count; ++u) {
    const int n = widthFor(lo, u);
    if (!n) continue;
    bits -= scfBits[u] + 12 * n;
    nb[unitChannel[u] < 0 ? 0 : unitChannel[u]][unitBand[u]] = n;
    if (unitChannel[u] < 0) nb[1][unitBand[u]] = n;
  }
  const float kDone = 1e30f;
  for (int u = 0; u < count; ++u) {
    const int cur = nb[unitChannel[u] < 0 ? 0 : unitChannel[u]][unitBand[u]];
    key[u] = cur == 15 ? kDone : t.snr[cur] - weight[u];
  }
  for (;;) {
    int best = 0;
    for (int u = 1; u < count; ++u)
      if (key[u] < key[best]) best = u;
    if (key[best] >= kDone) break;
    const int c = unitChannel[best] < 0 ? 0 : unitChannel[best];
    int& cur = nb[c][unitBand[best]];
    const int cost = cur == 0 ? 24 + scfBits[best] : 12;
    if (cost > bits) {  // cannot afford it now, nor later: bits only shrink
      key[best] = kDone;
      continue;
    }
    bits -= cost;
    cur = cur == 0 ? 2 : cur + 1;
    if (unitChannel[best] < 0) nb[1][unitBand[best]] = cur;
    key[best] = cur == 15 ? kDone : t.snr[cur] - weight[best];
  }

  // Quantise: code c of L = 2^nb - 1 levels stands for (2c + 1 - L) / L of the scale factor.
  uint16_t q[2][12][32];
  for (int sb = 0; sb < 32; ++sb) {
    for (int c = 0; c < channels_; ++c) {
      if (nb[c][sb] == 0 || (sb >= bound_ && c == 1)) continue;
      const int levels = (1 << nb[c][sb]) - 1;
      const float inv = sb < bound_ ? 1.0f / t.scale[scf[c][sb]] : 1.0f / t.scale[midScf[sb]];
      for (int b = 0; b < 12; ++b) {
        const float v = sb < bound_ ? ch_[c].sub[b][sb] : mid[b][sb];
        int code = static_cast<int>(std::floor((v * inv + 1.0f) * levels * 0.5f));
        q[c][b][sb] = static_cast<uint16_t>(std::clamp(code, 0, levels - 1));
      }
    }
  }

  frame_.assign(static_cast<size_t>(frameBytes), 0);
  BitWriter w(frame_.data());
  w.put(static_cast<uint32_t>(headerBase_ | (pad << 9)), 32);
  for (int sb = 0; sb < 32; ++sb) {
    const int n = sb < bound_ ? channels_ : 1;
    for (int c = 0; c < n; ++c) w.put(nb[c][sb] ? nb[c][sb] - 1 : 0, 4);
  }
  for (int sb = 0; sb < 32; ++sb)
    for (int c = 0; c < channels_; ++c)
      if (nb[c][sb]) w.put(static_cast<uint32_t>(scf[c][sb]), 6);
  for (int b = 0; b < 12; ++b) {
    for (int sb = 0; sb < 32; ++sb) {
      const int n = sb < bound_ ? channels_ : 1;
      for (int c = 0; c < n; ++c)
        if (nb[c][sb]) w.put(q[c][b][sb], nb[c][sb]);
    }
  }
  out.insert(out.end(), frame_.begin(), frame_.end());
  ++framesWritten_;

  for (int c = 0; c < channels_; ++c) {
    std::memmove(ch_[c].samples, ch_[c].samples + kFrameSamples, kHistory * sizeof(float));
  }
}

} // namespace vexa::enc
