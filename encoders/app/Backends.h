#pragma once
// Stream encoders on the outside libraries: LAME (Layer III) and TwoLAME (Layer II).
#include <memory>

#include "Job.h"
#include "ParallelEncode.h"

namespace vexa::enc {

struct Layer3Settings {
  int sampleRate = 44100;                    // of the samples fed and of the stream: we resample first
  int channels = 2;                          // channels fed to the encoder
  ChannelMode mode = ChannelMode::JointStereo;
  int bitrate = 128;
  int quality = 2;                           // LAME's 0 (best, slowest) .. 9 (fastest)
};
// For the whole stream (with LAME's Info frame) or for a stretch of it.
std::unique_ptr<StreamEncoder> makeLameEncoder(const Layer3Settings& s, const StretchStart& at = {});  // throws InputError
// LAME's Info frame for these settings, the template of a joined stream's.
std::vector<uint8_t> lameInfoTemplate(const Layer3Settings& s);
// Codes `src` (any channel count: adapted to the settings') into `out` on `workers` threads,
// with an Info frame that tells the truth about the stream.
void encodeLayer3(SampleStream& src, const Layer3Settings& s, int workers, OutputFile& out,
                  const ProgressReport& report);

struct Layer2Settings {
  int sampleRate = 44100;
  ChannelMode mode = ChannelMode::Stereo;
  int bitrate = 192;
};
std::unique_ptr<StreamEncoder> makeTwolameEncoder(const Layer2Settings& s);  // throws InputError

} // namespace vexa::enc
