#pragma once
// Layer I and II frames stand on their own, so one stream can be coded on several cores:
// the source is cut into stretches of whole frames, each coded by its own encoder on a
// worker thread, and the frames are joined in order. Each stretch's encoder first codes a
// few frames before the stretch (the filterbank's and the model's memory) whose output is
// dropped, so the frames at a join are those of a one-pass encode.
#include <cstdint>
#include <functional>
#include <memory>

#include "OnePass.h"

namespace vexa::enc {

// The encoder for a stretch whose encoder starts at frame `firstFrame` of the whole stream
// (what frame-by-frame choices such as padding depend on). It must code each frame as soon
// as its samples are in, so that input frame n becomes frame n of its output. Called from
// worker threads.
using StretchEncoderFactory = std::function<std::unique_ptr<StreamEncoder>(uint64_t firstFrame)>;

struct StretchPlan {
  int frameSamples = 1152;       // samples a frame codes
  int workers = 1;               // 1: one pass on the calling thread
  uint64_t stretchFrames = 0;    // kept frames per stretch; 0: about kStretchSamples
  int warmupFrames = -1;         // frames coded and dropped before a stretch; -1: kWarmupSamples' worth
};

constexpr uint64_t kStretchSamples = 294912;  // 6.7 s at 44.1 kHz; 256 Layer II or 768 Layer I frames
constexpr int kWarmupSamples = 2048;          // longer than any memory the encoders keep
constexpr int kMaxWorkers = 8;

// Workers for this machine: its cores, at most kMaxWorkers.
int machineWorkers();

// Codes `src` with encoders from `make` and passes the stream to `write` in order.
// `report` is called now and then from the calling thread, and once at the end. Any
// failure (in a worker, the source or `write`) stops the encode and is thrown here.
void encodeInStretches(SampleStream& src, const StretchEncoderFactory& make, const StretchPlan& plan,
                       const ByteSink& write, const ProgressReport& report);

} // namespace vexa::enc
