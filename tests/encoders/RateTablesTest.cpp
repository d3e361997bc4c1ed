// Allowed bitrates and the nearest-rate rule.
#include <gtest/gtest.h>

#include "RateTables.h"

using namespace vexa::enc;

TEST(RateTables, NearestAllowedRateWithTiesGoingUp) {
  struct Case { Layer layer; int rate; ChannelMode mode; int asked; int used; };
  // A request above the top of the list comes down to the highest entry, so 640 becomes 320 for
  // Layer III at 44100 Hz.
  const Case cases[] = {
      {Layer::III, 44100, ChannelMode::Stereo, 94, 96},
      {Layer::III, 44100, ChannelMode::Stereo, 128, 128},
      {Layer::III, 44100, ChannelMode::Mono, 48, 48},
      {Layer::III, 44100, ChannelMode::Stereo, 640, 320},
      {Layer::III, 22050, ChannelMode::Stereo, 320, 160},
      {Layer::III, 16000, ChannelMode::Mono, 94, 96},
      {Layer::I, 44100, ChannelMode::Stereo, 112, 128},    // tie between 96 and 128
      {Layer::I, 44100, ChannelMode::Stereo, 94, 96},
      {Layer::I, 44100, ChannelMode::Mono, 48, 64},        // tie between 32 and 64
      {Layer::I, 48000, ChannelMode::Stereo, 640, 448},
      {Layer::I, 24000, ChannelMode::Stereo, 320, 256},
      {Layer::I, 22050, ChannelMode::Mono, 94, 96},
      {Layer::II, 44100, ChannelMode::Stereo, 48, 64},     // 32..56 and 80 are not for two channels
      {Layer::II, 44100, ChannelMode::JointStereo, 80, 96},  // 64 and 96 tie
      {Layer::II, 44100, ChannelMode::Stereo, 94, 96},
      {Layer::II, 44100, ChannelMode::Mono, 320, 192},     // above 192 not for one channel
      {Layer::II, 44100, ChannelMode::Mono, 48, 48},
      {Layer::II, 32000, ChannelMode::DualChannel, 640, 384},
      {Layer::II, 16000, ChannelMode::Stereo, 48, 48},     // MPEG-2 has no such limits
      {Layer::II, 24000, ChannelMode::Stereo, 320, 160},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(nearestAllowedBitrate(c.layer, c.rate, c.mode, c.asked), c.used)
        << layerName(c.layer) << " " << c.rate << " " << modeName(c.mode) << " " << c.asked;
  }
}

TEST(RateTables, EveryAllowedRateHasAHeaderIndex) {
  const int rates[] = {16000, 22050, 24000, 32000, 44100, 48000};
  for (Layer layer : {Layer::I, Layer::II, Layer::III}) {
    for (int rate : rates) {
      // The cast relies on the four channel modes having the values 0 to 3.
      for (int m = 0; m < 4; ++m) {
        const auto list = allowedBitrates(layer, rate, static_cast<ChannelMode>(m));
        // An empty list would skip the loop below and pass without checking anything, so it stops
        // the test here.
        ASSERT_FALSE(list.empty());
        for (size_t i = 0; i < list.size(); ++i) {
          // In an MPEG audio header, index 0 means free format and 15 is forbidden, which leaves 1
          // to 14 for real bitrates.
          EXPECT_GE(bitrateIndex(layer, rate, list[i]), 1);
          EXPECT_LE(bitrateIndex(layer, rate, list[i]), 14);
          if (i) {
            // Strictly ascending order also rules out duplicates.
            EXPECT_LT(list[i - 1], list[i]);
          }
        }
      }
    }
  }
}

TEST(RateTables, OtherSampleRatesHaveNoBitrates) {
  for (int rate : {8000, 11025, 12000, 37800, 88200, 96000}) {
    EXPECT_FALSE(isStandardRate(rate));
    EXPECT_TRUE(allowedBitrates(Layer::II, rate, ChannelMode::Stereo).empty());
    EXPECT_EQ(nearestAllowedBitrate(Layer::I, rate, ChannelMode::Stereo, 128), 0);
    EXPECT_EQ(sampleRateIndex(rate), -1);
  }
}

TEST(RateTables, Layer3CodesTheNearestStandardRate) {
  // 37800 is 5800 from 32000 and 6300 from 44100, so it goes down; 40000 is nearer to 44100 and
  // goes up.
  const std::pair<int, int> cases[] = {{44100, 44100}, {16000, 16000}, {8000, 16000}, {11025, 16000},
                                       {96000, 48000}, {88200, 48000}, {37800, 32000}, {40000, 44100}};
  for (const auto& c : cases) EXPECT_EQ(layer3OutputRate(c.first), c.second) << c.first;
}

TEST(RateTables, LayersOneAndTwoKeepAsMuchBandwidthAsTheyCan) {
  // The result is the highest standard rate not above the input, so 31999 gives 24000 although
  // 32000 is nearer. Inputs below 16000 have no such rate and go up to 16000.
  const std::pair<int, int> cases[] = {
      {96000, 48000}, {88200, 48000}, {48000, 48000}, {47999, 44100}, {44100, 44100}, {32000, 32000},
      {31999, 24000}, {22050, 22050}, {16000, 16000}, {15999, 16000}, {11025, 16000}, {8000, 16000},
  };
  for (const auto& c : cases) EXPECT_EQ(layer12OutputRate(c.first), c.second) << c.first;
}
