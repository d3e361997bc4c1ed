#pragma once
// Sample rates and bitrates that MPEG audio streams may carry, and the rule that maps a
// requested bitrate to an allowed one.
#include <string>
#include <vector>

namespace vexa::enc {

enum class Layer { I = 1, II = 2, III = 3 };
enum class ChannelMode { Stereo = 0, JointStereo = 1, DualChannel = 2, Mono = 3 };

const char* layerName(Layer layer);          // "Layer I" ...
const char* modeName(ChannelMode mode);      // "stereo", "joint stereo", ...

// MPEG-1 (32, 44.1, 48 kHz) or MPEG-2 low sampling frequencies (16, 22.05, 24 kHz).
bool isMpeg1Rate(int sampleRate);
bool isMpeg2Rate(int sampleRate);
inline bool isStandardRate(int sampleRate) { return isMpeg1Rate(sampleRate) || isMpeg2Rate(sampleRate); }

// The rate Layers I and II are coded at: the highest standard rate not above the input rate
// (as much of the source's bandwidth as the stream can carry), the lowest below them all.
int layer12OutputRate(int inputRate);

// The standard rate Layer III is coded at for an input rate: the rate itself when it is one,
// else the nearest standard rate.
int layer3OutputRate(int inputRate);

// Total bitrates (kbit/s) a stream of this layer, sample rate and mode may carry, ascending.
// Empty when the sample rate is not an MPEG-1/MPEG-2 rate.
std::vector<int> allowedBitrates(Layer layer, int sampleRate, ChannelMode mode);

// The allowed bitrate nearest to `requested`; on a tie the higher one. 0 when none is allowed.
int nearestAllowedBitrate(Layer layer, int sampleRate, ChannelMode mode, int requested);

// Index of `kbps` in the header's bitrate table for this layer and version; -1 when absent.
int bitrateIndex(Layer layer, int sampleRate, int kbps);
// Header sampling-frequency index (0..2); -1 when not a standard rate.
int sampleRateIndex(int sampleRate);
// The bitrate (kbit/s) a header's index 1..14 stands for; 0 for any other index or rate.
int bitrateOfIndex(Layer layer, int sampleRate, int index);

} // namespace vexa::enc
