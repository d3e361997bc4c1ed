// The Info frame of a stream joined from stretches: LAME's own frame read right, and every
// field that describes the stream counted from the frames written.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "InfoFrame.h"
#include "MpegFrames.h"

using namespace vexa::enc;

namespace {

// The Info frame LAME 3.100 wrote for one second of a tone, 128 kbit/s stereo at 44.1 kHz
// (417 bytes; the rest are zeros).
std::vector<uint8_t> lameInfoFrame() {
  const std::string hex =
      "fffb90640000000000000000000000000000000000000000000000000000000000000000496e666f0000000f00000028000042ef"
      "0006060c0c131313191920202026262c2c2c333339393940404646464c4c535353595960606066666c6c6c737379797980808686"
      "868c8c9393939999a0a0a0a6a6acacacb3b3b9b9b9c0c0c6c6c6ccccd3d3d3d9d9e0e0e0e6e6ecececf3f3f9f9f9ffff00000039"
      "4c414d45332e31303001aa000000002c380000148024057c4e000080000042ef4935eb4d";
  std::vector<uint8_t> f(417, 0);
  for (size_t i = 0; i < hex.size() / 2; ++i) f[i] = static_cast<uint8_t>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
  return f;
}

uint32_t big(const std::vector<uint8_t>& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = v << 8 | b[at + static_cast<size_t>(i)];
  return v;
}

// Layer III frames at 128 kbit/s, 44.1 kHz, stereo, padded as a constant-bitrate encoder
// pads them, each filled with bytes of its own.
std::vector<uint8_t> frames(size_t n, std::vector<size_t>& offsets) {
  std::vector<uint8_t> out;
  for (size_t k = 0; k < n; ++k) {
    const bool pad = (k + 1) * 1600 / 44100 != k * 1600 / 44100;  // 417.96 bytes a frame
    offsets.push_back(out.size());
    out.insert(out.end(), {0xFF, 0xFB, static_cast<uint8_t>(pad ? 0x92 : 0x90), 0x64});
    for (size_t i = 4; i < 417u + pad; ++i) out.push_back(static_cast<uint8_t>(k * 7 + i));
  }
  return out;
}

} // namespace

TEST(InfoFrame, ReadsLamesOwnFrame) {
  const auto f = lameInfoFrame();
  const InfoLayout at = findInfoLayout(f);
  EXPECT_EQ(at.tag, 36u);  // after 32 bytes of stereo side information
  EXPECT_EQ(std::string(f.begin() + 156, f.begin() + 165), "LAME3.100");
  EXPECT_EQ(big(f, at.tagCrc(), 2), infoCrc16(f.data(), at.tagCrc()));
  EXPECT_EQ(big(f, at.delayPadding(), 3) >> 12, 576u);  // LAME's encoder delay
  EXPECT_EQ(big(f, at.bytes(), 4), big(f, at.musicLength(), 4));

  auto broken = f;
  broken[at.tag] = 'X';
  broken[at.tag + 1] = 'y';
  EXPECT_THROW(findInfoLayout(broken), std::invalid_argument);
  EXPECT_THROW(findInfoLayout(std::vector<uint8_t>(f.begin(), f.begin() + 200)), std::invalid_argument);
}

// The fields rewritten for the joined stream; the encoder's own fields as LAME wrote them.
TEST(InfoFrame, DescribesTheJoinedStream) {
  struct Case { size_t frames; uint64_t samples; std::vector<size_t> pieces; };
  // Few frames; more than the seek marks kept (thinned twice); the longest padding.
  const Case cases[] = {{40, 40 * 1152 - 576 - 1000, {3, 17, 20}},
                        {5000, 5000ull * 1152 - 576 - 600, {1000, 1, 2000, 1999}},
                        {300, 300 * 1152 - 576 - 4095, {300}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.frames) + " frames");
    std::vector<size_t> offsets;
    const auto stream = frames(c.frames, offsets);
    InfoFrame info(lameInfoFrame());
    EXPECT_EQ(info.size(), 417u);
    size_t frame = 0;
    for (size_t n : c.pieces) {
      const size_t from = offsets[frame];
      frame += n;
      const size_t to = frame < offsets.size() ? offsets[frame] : stream.size();
      info.add(stream.data() + from, to - from);
    }
    const auto f = info.finish(c.samples);
    const InfoLayout at = findInfoLayout(f);
    EXPECT_EQ(big(f, at.frames(), 4), c.frames);
    EXPECT_EQ(big(f, at.bytes(), 4), 417 + stream.size());
    EXPECT_EQ(big(f, at.musicLength(), 4), 417 + stream.size());
    EXPECT_EQ(big(f, at.musicCrc(), 2), infoCrc16(stream.data(), stream.size()));
    EXPECT_EQ(big(f, at.tagCrc(), 2), infoCrc16(f.data(), at.tagCrc()));
    const uint32_t dp = big(f, at.delayPadding(), 3);
    EXPECT_EQ(dp >> 12, 576u);
    EXPECT_EQ((dp & 0xFFF) + 576 + c.samples, c.frames * 1152);
    EXPECT_EQ(f[at.toc()], 0);
    for (size_t i = 1; i < 100; ++i) {
      const double exact = 256.0 * static_cast<double>(offsets[i * c.frames / 100]) / static_cast<double>(stream.size());
      // Rounded down to 256ths; frames between the marks kept are placed by interpolation.
      EXPECT_NEAR(f[at.toc() + i], exact, 1.01) << "seek entry " << i;
    }
    const auto lame = lameInfoFrame();
    EXPECT_TRUE(std::equal(f.begin(), f.begin() + static_cast<std::ptrdiff_t>(at.frames()), lame.begin()));
    EXPECT_TRUE(std::equal(f.begin() + static_cast<std::ptrdiff_t>(at.toc() + 100),
                           f.begin() + static_cast<std::ptrdiff_t>(at.delayPadding()),
                           lame.begin() + static_cast<std::ptrdiff_t>(at.toc() + 100)));
  }
}

// A joined stream of 4 GiB or more (a long source at a high rate) is described as a one-pass
// LAME encode describes it: its 32-bit byte count and music length hold the length modulo
// 2^32 (it used to be refused once the whole encode was done); the frame count, seek table,
// padding and checks stay right. The header alone, for the counts of such a stream.
TEST(InfoFrame, DescribesAStreamOver4GiBAsLameDoes) {
  // 128 kbit/s at 44.1 kHz: frame k starts at 417k plus the padded frames before it.
  auto offset = [](uint64_t k) { return 417 * k + k * 1600 / 44100; };
  struct Case { uint64_t frames; uint32_t bytesField; };
  const Case cases[] = {
      {10'298'000, static_cast<uint32_t>(417 + offset(10'298'000))},               // just under 4 GiB
      {10'300'000, static_cast<uint32_t>(417 + offset(10'300'000) - (1ull << 32))},  // just over
      {25'000'000, static_cast<uint32_t>(417 + offset(25'000'000) - (2ull << 32))},  // over 8 GiB
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.frames) + " frames");
    FrameCount count;
    count.frames = c.frames;
    count.bytes = offset(c.frames);
    count.crc = 0xBEEF;
    count.step = 1 << 14;
    for (uint64_t k = 0; k < c.frames; k += count.step) count.marks.push_back(offset(k));
    const uint64_t samples = c.frames * 1152 - 576 - 1000;
    const auto f = describeFrames(lameInfoFrame(), count, samples);
    const InfoLayout at = findInfoLayout(f);
    EXPECT_EQ(big(f, at.frames(), 4), c.frames);
    EXPECT_EQ(big(f, at.bytes(), 4), c.bytesField);
    EXPECT_EQ(big(f, at.musicLength(), 4), c.bytesField);
    EXPECT_EQ(big(f, at.musicCrc(), 2), 0xBEEFu);
    EXPECT_EQ(big(f, at.tagCrc(), 2), infoCrc16(f.data(), at.tagCrc()));
    EXPECT_EQ(big(f, at.delayPadding(), 3), 576u << 12 | 1000u);
    for (size_t i = 1; i < 100; ++i) {
      const double exact = 256.0 * static_cast<double>(offset(i * c.frames / 100)) / static_cast<double>(count.bytes);
      EXPECT_NEAR(f[at.toc() + i], exact, 1.01) << "seek entry " << i;
    }
  }
}

TEST(InfoFrame, RefusesAStreamItCannotDescribe) {
  std::vector<size_t> offsets;
  const auto stream = frames(10, offsets);
  InfoFrame half(lameInfoFrame());
  EXPECT_THROW(half.add(stream.data(), offsets[3] + 100), std::logic_error);
  InfoFrame info(lameInfoFrame());
  info.add(stream.data(), stream.size());
  EXPECT_THROW(info.finish(10 * 1152 - 575), std::logic_error);         // more samples than the frames hold
  EXPECT_THROW(info.finish(10 * 1152 - 576 - 4096), std::logic_error);  // padding beyond 12 bits
}

// Frame lengths for every layer and version, and where Layer III main data begins.
TEST(MpegFrames, CutsAStreamIntoFrames) {
  struct Case { uint8_t b1, b2, b3; size_t length; int samples; };
  const Case cases[] = {
      {0xFB, 0x90, 0x64, 417, 1152},  // MPEG-1 Layer III 128k 44.1k
      {0xFB, 0x92, 0x64, 418, 1152},  // padded
      {0xF3, 0x80, 0xC4, 208, 576},   // MPEG-2 Layer III 64k 22.05k mono
      {0xFD, 0xA4, 0x00, 576, 1152},  // MPEG-1 Layer II 192k 48k
      {0xFF, 0xE2, 0x00, 488, 384},   // MPEG-1 Layer I 448k 44.1k padded: (12*448000/44100 + 1) * 4
  };
  for (const Case& c : cases) {
    const uint8_t h[4] = {0xFF, c.b1, c.b2, c.b3};
    FrameHeader fh;
    ASSERT_TRUE(readFrameHeader(h, fh));
    EXPECT_EQ(fh.length, c.length);
    EXPECT_EQ(fh.samples, c.samples);
  }
  const uint8_t bad[][4] = {{0xFF, 0xFB, 0xF0, 0}, {0xFF, 0xFB, 0x9C, 0}, {0xFF, 0xE3, 0x90, 0}, {0xFE, 0xFB, 0x90, 0}};
  for (const auto& b : bad) {
    FrameHeader fh;
    EXPECT_FALSE(readFrameHeader(b, fh));
  }

  std::vector<size_t> offsets;
  auto stream = frames(5, offsets);
  EXPECT_EQ(frameOffset(stream.data(), stream.size(), 0), 0u);
  EXPECT_EQ(frameOffset(stream.data(), stream.size(), 3), offsets[3]);
  EXPECT_EQ(frameOffset(stream.data(), stream.size(), 5), stream.size());
  EXPECT_EQ(frameOffset(stream.data(), stream.size() - 1, 5), kNoFrame);
  EXPECT_EQ(frameOffset(stream.data(), offsets[2] + 2, 3), kNoFrame);
  stream[offsets[2]] = 0;
  EXPECT_THROW(frameOffset(stream.data(), stream.size(), 4), std::runtime_error);

  // main_data_begin: 9 bits after an MPEG-1 header, 8 after MPEG-2, after the check if any.
  FrameHeader m1, m2;
  const uint8_t a[8] = {0xFF, 0xFB, 0x90, 0x64, 0xAB, 0x80, 0, 0};
  const uint8_t b[8] = {0xFF, 0xF3, 0x80, 0xC4, 0xAB, 0x80, 0, 0};
  const uint8_t c[8] = {0xFF, 0xFA, 0x90, 0x64, 0x12, 0x34, 0x01, 0x00};
  ASSERT_TRUE(readFrameHeader(a, m1));
  EXPECT_EQ(mainDataBegin(a, m1), 0x157);
  ASSERT_TRUE(readFrameHeader(b, m2));
  EXPECT_EQ(mainDataBegin(b, m2), 0xAB);
  ASSERT_TRUE(readFrameHeader(c, m1));
  EXPECT_TRUE(m1.crc);
  EXPECT_EQ(mainDataBegin(c, m1), 0x002);
}
