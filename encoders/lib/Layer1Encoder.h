#pragma once
// Our own MPEG audio Layer I encoder: 32-band polyphase analysis, scale factors, a
// psychoacoustic model that estimates each subband's masking threshold from a 512-point
// spectrum, greedy bit allocation on the mask-to-noise ratio, and intensity stereo above
// the joint-stereo bound. Frames carry no CRC.
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "RateTables.h"

namespace vexa::enc {

struct Layer1Config {
  int sampleRate = 44100;                   // an MPEG-1 or MPEG-2 rate
  ChannelMode mode = ChannelMode::Stereo;
  int bitrate = 384;                        // total kbit/s, one of the Layer I rates
  int jointBound = 16;                      // 4, 8, 12 or 16 (joint stereo only)
  uint64_t firstFrame = 0;                  // where in the whole stream the first frame falls
};

class Layer1Encoder {
 public:
  static constexpr int kFrameSamples = 384;
  // The analysis and synthesis filterbanks delay the signal by this many samples.
  static constexpr int kFilterDelay = 481;

  explicit Layer1Encoder(const Layer1Config& config);  // throws std::invalid_argument
  int channels() const { return channels_; }

  // Interleaved samples in [-1, 1], channels() per frame. Appends whole frames to `out`.
  void encode(const float* pcm, size_t frames, std::vector<uint8_t>& out);
  // Codes the rest, padded with silence so the filterbank delay is flushed too.
  void finish(std::vector<uint8_t>& out);
  uint64_t framesWritten() const { return framesWritten_; }

 private:
  static constexpr int kHistory = 480;  // earlier samples the filterbank and the model need
  struct Channel {
    float samples[kHistory + kFrameSamples] = {};
    float sub[12][32] = {};    // subband samples of the frame, [time][band]
    float smr[32] = {};        // signal-to-mask ratio per band (dB)
  };

  void codeFrame(std::vector<uint8_t>& out);
  void analyse(Channel& ch);
  void model(Channel& ch);

  Layer1Config cfg_;
  int channels_;
  int bound_;                   // bands coded per channel; above it intensity stereo
  int headerBase_;              // header bits that do not change from frame to frame
  int slotBase_;                // 4-byte slots per frame without padding
  int slotRest_;                // remainder that decides the padding slot
  int padAcc_ = 0;
  int fill_ = 0;                // samples of the current frame gathered so far
  uint64_t samplesIn_ = 0;
  uint64_t framesWritten_ = 0;
  Channel ch_[2];
  float spread_[32][32];        // masking spread from band j onto band i (linear power)
  float athLine_[32];           // threshold in quiet per spectral line of each band (linear power)
  float bark_[32];              // centre of each band on the critical-band scale
  std::vector<uint8_t> frame_;
};

} // namespace vexa::enc
