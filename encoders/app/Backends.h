#pragma once
// Stream encoders on the outside libraries: LAME (Layer III) and TwoLAME (Layer II).
#include <memory>

#include "Job.h"

namespace vexa::enc {

struct Layer3Settings {
  int sampleRate = 44100;                    // of the samples fed and of the stream: we resample first
  int channels = 2;                          // channels fed to the encoder
  ChannelMode mode = ChannelMode::JointStereo;
  int bitrate = 128;
  int quality = 2;                           // LAME's 0 (best, slowest) .. 9 (fastest)
};
std::unique_ptr<StreamEncoder> makeLameEncoder(const Layer3Settings& s);  // throws InputError

struct Layer2Settings {
  int sampleRate = 44100;
  ChannelMode mode = ChannelMode::Stereo;
  int bitrate = 192;
};
std::unique_ptr<StreamEncoder> makeTwolameEncoder(const Layer2Settings& s);  // throws InputError

} // namespace vexa::enc
