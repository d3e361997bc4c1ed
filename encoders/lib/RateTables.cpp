/*
 * Lookups over constant arrays with no changing state, so calls may come in any order and from
 * several threads. Bitrate questions go through table(), which picks a row by layer and MPEG
 * version and gives null for a sample rate in neither version; its callers turn that into an empty
 * list, 0 or -1. The choice of a rate or bitrate relies on the arrays being sorted upwards.
 */
#include "RateTables.h"

#include <cstdlib>

namespace vexa::enc {
namespace {

// Header bitrate tables, index 1..14 (index 0 is free format, 15 forbidden).
const int kMpeg1[3][14] = {
    {32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},  // Layer I
    {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},     // Layer II
    {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},      // Layer III
};
const int kMpeg2LayerI[14] = {32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256};
const int kMpeg2LayerII_III[14] = {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};

// The row has 14 entries, and entry i belongs to header index i + 1. The layer's enum value less
// one selects the MPEG-1 row, so Layer must stay numbered 1 to 3.
const int* table(Layer layer, int sampleRate) {
  if (isMpeg1Rate(sampleRate)) return kMpeg1[static_cast<int>(layer) - 1];
  if (isMpeg2Rate(sampleRate)) return layer == Layer::I ? kMpeg2LayerI : kMpeg2LayerII_III;
  return nullptr;
}

} // namespace

const char* layerName(Layer layer) {
  switch (layer) {
    case Layer::I: return "Layer I";
    case Layer::II: return "Layer II";
    case Layer::III: return "Layer III";
  }
  return "?";
}

const char* modeName(ChannelMode mode) {
  switch (mode) {
    case ChannelMode::Stereo: return "stereo";
    case ChannelMode::JointStereo: return "joint stereo";
    case ChannelMode::DualChannel: return "dual channel";
    case ChannelMode::Mono: return "mono";
  }
  return "?";
}

bool isMpeg1Rate(int r) { return r == 32000 || r == 44100 || r == 48000; }
bool isMpeg2Rate(int r) { return r == 16000 || r == 22050 || r == 24000; }

namespace {
const int kRates[] = {16000, 22050, 24000, 32000, 44100, 48000};
} // namespace

// The last rate that fits wins: 40000 gives 32000, while 11025 fits none and keeps the initial
// 16000.
int layer12OutputRate(int inputRate) {
  int best = kRates[0];
  for (int r : kRates) {
    if (r <= inputRate) best = r;
  }
  return best;
}

int layer3OutputRate(int inputRate) {
  int best = kRates[0];
  for (int r : kRates) {
    // `<=` sends a tie upwards: 28000 lies 4000 from both 24000 and 32000 and becomes 32000.
    if (std::abs(r - inputRate) <= std::abs(best - inputRate)) best = r;
  }
  return best;
}

std::vector<int> allowedBitrates(Layer layer, int sampleRate, ChannelMode mode) {
  std::vector<int> out;
  const int* t = table(layer, sampleRate);
  if (!t) return out;
  for (int i = 0; i < 14; ++i) {
    const int kbps = t[i];
    // MPEG-1 Layer II leaves out the combinations that waste or starve the frame.
    if (layer == Layer::II && isMpeg1Rate(sampleRate)) {
      if (mode == ChannelMode::Mono && kbps > 192) continue;
      if (mode != ChannelMode::Mono && (kbps == 32 || kbps == 48 || kbps == 56 || kbps == 80)) continue;
    }
    out.push_back(kbps);
  }
  return out;
}

// Layer II stereo at 44100 Hz may not use 80, so a request for 80 lies 16 from both 64 and 96 and
// gets 96.
int nearestAllowedBitrate(Layer layer, int sampleRate, ChannelMode mode, int requested) {
  int best = 0;
  for (int kbps : allowedBitrates(layer, sampleRate, mode)) {
    // Ascending order and `<=` make a tie go to the higher rate.
    if (best == 0 || std::abs(kbps - requested) <= std::abs(best - requested)) best = kbps;
  }
  return best;
}

// The same bitrate has different indexes by version: for Layer III, 128 is index 9 at 44100 Hz and
// 12 at 22050 Hz.
int bitrateIndex(Layer layer, int sampleRate, int kbps) {
  const int* t = table(layer, sampleRate);
  if (!t) return -1;
  for (int i = 0; i < 14; ++i) {
    if (t[i] == kbps) return i + 1;
  }
  return -1;
}

int bitrateOfIndex(Layer layer, int sampleRate, int index) {
  const int* t = table(layer, sampleRate);
  return t && index >= 1 && index <= 14 ? t[index - 1] : 0;
}

int sampleRateIndex(int r) {
  switch (r) {
    case 44100: case 22050: return 0;
    case 48000: case 24000: return 1;
    case 32000: case 16000: return 2;
    default: return -1;
  }
}

} // namespace vexa::enc
