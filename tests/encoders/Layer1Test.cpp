// Our Layer I encoder: the frame stream it writes, read back field by field.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Layer1Encoder.h"

using namespace vexa::enc;

namespace {

// Encodes synthetic tones and silence with Layer1Encoder and judges the bytes through a small
// reader of its own. The tone helper makes interleaved floats, encode feeds them in chunks and
// flushes, and parse walks the stream with Bits and returns a Frame for each coded frame. Samples
// are not decoded: only the space they need is counted, so the tests reason from headers,
// allocations and scale factors. A scale factor means something only where the allocation of its
// band is not zero, since parse leaves the others at 0.
struct Bits {
  const std::vector<uint8_t>& d;
  size_t pos;
  uint32_t get(int n) {
    uint32_t v = 0;
    // Bits are taken from the top of each byte down, and pos counts bits from the start of the
    // whole stream, so a field may cross byte boundaries freely.
    for (int i = 0; i < n; ++i, ++pos) v = (v << 1) | ((d[pos / 8] >> (7 - pos % 8)) & 1);
    return v;
  }
};

struct Frame {
  uint32_t header;
  size_t bytes;
  int alloc[2][32];
  int scf[2][32];
};

// Walks the stream like a decoder does and returns every frame's header and side info.
std::vector<Frame> parse(const std::vector<uint8_t>& s, int rate) {
  std::vector<Frame> frames;
  size_t at = 0;
  while (at < s.size()) {
    Bits b{s, at * 8};
    Frame f{};
    f.header = b.get(32);
    // These checks are EXPECT and not ASSERT because gtest's ASSERT macros return without a value
    // and cannot be used in a function that returns one.
    EXPECT_EQ(f.header >> 20, 0xFFFu) << "sync at byte " << at;
    EXPECT_EQ((f.header >> 17) & 3, 3u) << "Layer I";
    EXPECT_EQ((f.header >> 16) & 1, 1u) << "no CRC";
    static const int kbps1[] = {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448};
    static const int kbps2[] = {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256};
    const bool mpeg1 = (f.header >> 19) & 1;
    const int kbps = (mpeg1 ? kbps1 : kbps2)[(f.header >> 12) & 15];
    f.bytes = static_cast<size_t>((12 * kbps * 1000 / rate + ((f.header >> 9) & 1)) * 4);
    const int mode = (f.header >> 6) & 3;
    const int nch = mode == 3 ? 1 : 2;
    // Only joint stereo has a bound below 32: mode extensions 0 to 3 give 4, 8, 12 and 16. From
    // the bound up, both channels share one allocation and one set of samples.
    const int bound = mode == 1 ? 4 * (((f.header >> 4) & 3) + 1) : 32;
    for (int sb = 0; sb < 32; ++sb) {
      for (int c = 0; c < (sb < bound ? nch : 1); ++c) {
        f.alloc[c][sb] = static_cast<int>(b.get(4));
        EXPECT_NE(f.alloc[c][sb], 15) << "forbidden allocation";
      }
      // Copying the shared allocation lets the scale factor loop below treat both channels alike,
      // since each still has its own scale factor there.
      if (sb >= bound) f.alloc[1][sb] = f.alloc[0][sb];
    }
    for (int sb = 0; sb < 32; ++sb)
      for (int c = 0; c < nch; ++c)
        if (f.alloc[c][sb]) f.scf[c][sb] = static_cast<int>(b.get(6));
    size_t sampleBits = 0;
    for (int sb = 0; sb < 32; ++sb)
      for (int c = 0; c < (sb < bound ? nch : 1); ++c)
        if (f.alloc[c][sb]) sampleBits += 12 * static_cast<size_t>(f.alloc[c][sb] + 1);
    EXPECT_LE(b.pos + sampleBits, (at + f.bytes) * 8) << "frame overruns its length";
    frames.push_back(f);
    // Steps by the computed length without searching for the next sync word, so a wrong length or
    // padding bit shows up as a failed sync check on the next frame.
    at += f.bytes;
  }
  EXPECT_EQ(at, s.size()) << "the stream ends with a whole frame";
  return frames;
}

std::vector<float> tone(int rate, int channels, size_t frames, double hzLeft, double hzRight, double amp) {
  std::vector<float> v(frames * static_cast<size_t>(channels));
  for (size_t i = 0; i < frames; ++i) {
    v[i * channels] = static_cast<float>(amp * std::sin(2 * M_PI * hzLeft * i / rate));
    if (channels == 2) v[i * 2 + 1] = static_cast<float>(amp * std::sin(2 * M_PI * hzRight * i / rate));
  }
  return v;
}

std::vector<uint8_t> encode(const Layer1Config& c, const std::vector<float>& pcm, size_t chunk) {
  Layer1Encoder e(c);
  std::vector<uint8_t> out;
  const size_t frames = pcm.size() / static_cast<size_t>(e.channels());
  for (size_t i = 0; i < frames; i += chunk) {
    // The last chunk is cut to what is left, so the encoder never reads past the end of pcm.
    e.encode(pcm.data() + i * e.channels(), std::min(chunk, frames - i), out);
  }
  e.finish(out);
  return out;
}

}  // namespace

TEST(Layer1Encoder, WritesValidFramesForEveryFormat) {
  // The last three fields are the expected header bits: id is 1 for 32000, 44100 and 48000 Hz and
  // 0 for the halved rates, and the two indexes point into the tables for that id.
  struct Case { int rate; ChannelMode mode; int kbps; int bound; int id; int rateIndex; int bitrateIndex; };
  const Case cases[] = {
      {44100, ChannelMode::Stereo, 128, 16, 1, 0, 4},
      {44100, ChannelMode::JointStereo, 256, 4, 1, 0, 8},
      {48000, ChannelMode::DualChannel, 384, 16, 1, 1, 12},
      {32000, ChannelMode::Mono, 32, 16, 1, 2, 1},
      {44100, ChannelMode::JointStereo, 448, 12, 1, 0, 14},
      {22050, ChannelMode::Stereo, 256, 16, 0, 0, 14},
      {24000, ChannelMode::JointStereo, 128, 8, 0, 1, 8},
      {16000, ChannelMode::Mono, 48, 16, 0, 2, 2},
  };
  for (const Case& c : cases) {
    Layer1Config cfg{c.rate, c.mode, c.kbps, c.bound};
    const int ch = c.mode == ChannelMode::Mono ? 1 : 2;
    const size_t n = static_cast<size_t>(c.rate) / 2;  // half a second
    const auto pcm = tone(c.rate, ch, n, 1000, 3000, 0.5);
    const auto out = encode(cfg, pcm, 1000);
    const auto frames = parse(out, c.rate);
    SCOPED_TRACE(std::to_string(c.rate) + " " + modeName(c.mode) + " " + std::to_string(c.kbps));
    // Every input sample, delayed by the filterbank, lies inside the coded frames.
    EXPECT_EQ(frames.size(), (n + Layer1Encoder::kFilterDelay + 383) / 384);
    // This inverts the bound formula in parse: a bound of 12 is written as 2. The other modes
    // expect 0 whatever bound the case holds.
    const int modeExt = c.mode == ChannelMode::JointStereo ? c.bound / 4 - 1 : 0;
    for (const Frame& f : frames) {
      EXPECT_EQ(static_cast<int>((f.header >> 19) & 1), c.id);
      EXPECT_EQ(static_cast<int>((f.header >> 12) & 15), c.bitrateIndex);
      EXPECT_EQ(static_cast<int>((f.header >> 10) & 3), c.rateIndex);
      // Compares the enum's number directly with the header bits, so the ChannelMode values must
      // keep the numbering of the mode field.
      EXPECT_EQ(static_cast<int>((f.header >> 6) & 3), static_cast<int>(c.mode));
      EXPECT_EQ(static_cast<int>((f.header >> 4) & 3), modeExt);
    }
    // Padding slots keep the average bitrate exact.
    const double seconds = frames.size() * 384.0 / c.rate;
    EXPECT_NEAR(out.size() * 8 / seconds / 1000, c.kbps, 0.02 * c.kbps + 0.5);
  }
}

TEST(Layer1Encoder, SpendsBitsWhereTheSignalIs) {
  // 44.1 kHz: subbands are 689 Hz wide. A tone of 5 kHz sits in subband 7, one of 1 kHz in subband 1.
  Layer1Config cfg{44100, ChannelMode::Stereo, 192, 16};
  const auto pcm = tone(44100, 2, 44100 / 4, 5000, 1000, 0.5);
  const auto frames = parse(encode(cfg, pcm, 4096), 44100);
  ASSERT_GT(frames.size(), 10u);
  // A frame from the middle is clear of the filterbank's start and of the flushed end, where the
  // tone is not steady.
  const Frame& f = frames[frames.size() / 2];
  int bestLeft = 0, bestRight = 0;
  for (int sb = 1; sb < 32; ++sb) {
    if (f.alloc[0][sb] > f.alloc[0][bestLeft]) bestLeft = sb;
    if (f.alloc[1][sb] > f.alloc[1][bestRight]) bestRight = sb;
  }
  EXPECT_EQ(bestLeft, 7);
  EXPECT_EQ(bestRight, 1);
  // A scale factor index of i means 2^(1 - i/3): 0.5 peak gives about 6 in the tone's band.
  EXPECT_NEAR(f.scf[0][7], 6, 2);
  EXPECT_NEAR(f.scf[1][1], 6, 2);
}

TEST(Layer1Encoder, SilenceCostsNoSampleBits) {
  Layer1Config cfg{48000, ChannelMode::JointStereo, 128, 8};
  // A quarter of a second of stereo: 12000 frames, two floats each.
  const std::vector<float> pcm(48000 / 4 * 2, 0.0f);
  for (const Frame& f : parse(encode(cfg, pcm, 384), 48000)) {
    for (int sb = 0; sb < 32; ++sb) {
      // With nothing to code the allocation may still spend bits, but never on a
      // scale factor that claims a loud band.
      if (f.alloc[0][sb]) {
        // By the scale 2^(1 - i/3), index 60 is 2^-19, about two millionths of full scale.
        EXPECT_GE(f.scf[0][sb], 60);
      }
    }
  }
}

TEST(Layer1Encoder, IntensityStereoKeepsEachChannelsLevel) {
  // Above the bound both channels share samples; the scale factors carry the 12 dB difference.
  Layer1Config cfg{44100, ChannelMode::JointStereo, 256, 4};
  std::vector<float> pcm(44100 / 4 * 2);
  for (size_t i = 0; i < pcm.size() / 2; ++i) {
    const float s = static_cast<float>(std::sin(2 * M_PI * 8000 * i / 44100.0));  // subband 11
    pcm[2 * i] = 0.5f * s;
    pcm[2 * i + 1] = 0.125f * s;
  }
  const auto frames = parse(encode(cfg, pcm, 2000), 44100);
  const Frame& f = frames[frames.size() / 2];
  // Without an allocation no scale factors are read and both stay 0, which would make the
  // comparison below meaningless.
  ASSERT_GT(f.alloc[0][11], 0);
  // The left channel is four times the right, two halvings at three steps each, so the right index
  // is 6 higher.
  EXPECT_NEAR(f.scf[1][11] - f.scf[0][11], 6, 1);  // 3 steps per 6 dB
}

TEST(Layer1Encoder, RefusesFormatsLayerICannotCarry) {
  const Layer1Config bad[] = {
      {11025, ChannelMode::Stereo, 128, 16},
      {44100, ChannelMode::Stereo, 112, 16},
      {22050, ChannelMode::Stereo, 320, 16},
      {44100, ChannelMode::JointStereo, 128, 6},
  };
  for (const auto& c : bad) EXPECT_THROW(Layer1Encoder{c}, std::invalid_argument) << c.sampleRate << " " << c.bitrate;
}

TEST(Layer1Encoder, OutputDoesNotDependOnHowInputIsCut) {
  Layer1Config cfg{32000, ChannelMode::Stereo, 192, 16};
  const auto pcm = tone(32000, 2, 20000, 440, 2500, 0.3);
  EXPECT_EQ(encode(cfg, pcm, 1), encode(cfg, pcm, 20000));
  // 383 and 385 fall just either side of the 384 samples in a frame, so the cut drifts through
  // every position around the frame edges. The 20000 frames also leave a partial frame of 32 to
  // flush.
  EXPECT_EQ(encode(cfg, pcm, 383), encode(cfg, pcm, 385));
}
