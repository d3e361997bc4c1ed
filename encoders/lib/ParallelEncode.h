#pragma once
// One stream coded on several cores: the source is cut into stretches of whole frames, each
// coded by its own encoder on a worker thread, and the frames are joined in order. Each
// stretch's encoder first codes a few frames before the stretch (the filterbank's and the
// model's memory) whose output is dropped, so the frames at a join are those of a one-pass
// encode. Layer I and II frames stand on their own. A Layer III frame may borrow bytes from
// the frames before it (the bit reservoir): a stretch's first kept frame is coded with an
// empty reservoir, its encoder's output lags its input (it is cut by frame headers, and
// each stretch but the last is fed a little of what follows), and the joined stream gets
// an Info frame of its own.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "OnePass.h"

namespace vexa::enc {

// What an encoder is made for.
struct StretchStart {
  uint64_t firstFrame = 0;  // the stream's frame its first frame is (padding and the like depend on it)
  uint64_t keptFrom = 0;    // its first kept frame, which starts with an empty bit reservoir
  bool whole = true;        // it codes the whole stream in one pass (with any header of its own)
};

// The encoder for a stretch or for the whole stream. Unless the plan has look-ahead frames,
// it must code each frame as soon as its samples are in, so that input frame n becomes
// frame n of its output. Called from worker threads.
using StretchEncoderFactory = std::function<std::unique_ptr<StreamEncoder>(const StretchStart&)>;

// The header of a stream joined from stretches (Layer III: its Info frame): room for it
// goes before the first frame, it sees every frame in order, and is written over the room.
class JoinHeader {
 public:
  virtual ~JoinHeader() = default;
  virtual size_t size() const = 0;
  virtual void add(const uint8_t* frames, size_t size) = 0;  // whole frames
  virtual std::vector<uint8_t> finish(uint64_t samples) = 0;
};

struct StretchPlan {
  int frameSamples = 1152;       // samples a frame codes
  int workers = 1;               // 1: one pass on the calling thread
  uint64_t stretchFrames = 0;    // kept frames per stretch; 0: about kStretchSamples
  int warmupFrames = -1;         // frames coded and dropped before a stretch; -1: kWarmupSamples' worth
  int lookAheadFrames = 0;       // >0: outputs are cut by frame headers, and up to this many frames
                                 // after a stretch are fed until its kept frames are complete
  JoinHeader* header = nullptr;  // for a joined stream; a one-pass encoder writes its own
  HelperRank* helperRank = nullptr;  // the helpers' priority; nullptr: the platform's
};

constexpr uint64_t kStretchSamples = 294912;  // 6.7 s at 44.1 kHz; 256 Layer II or 768 Layer I frames
constexpr int kWarmupSamples = 2048;          // longer than any memory the encoders keep
constexpr int kMaxWorkers = 8;

// Workers for this machine: the cores the process may run on, at most kMaxWorkers.
// VEXA_CODEC_WORKERS (1..8) sets the count instead, for tests and measurements.
int machineWorkers();

// Layer III at this sample rate: stretches of about 20 s, and enough warm-up for LAME's
// memory (its perceptual-entropy filter looks back 18 frames, the threshold of hearing
// adapts over a few dozen granules).
StretchPlan layer3Plan(int sampleRate, int workers);

// Codes `src` with encoders from `make` and passes the stream to `write` in order. One
// worker, or a source shorter than two stretches, is coded in one pass on the calling thread.
// Otherwise the calling thread is the main worker (it reads, writes and codes) and
// plan.workers - 1 helper threads code too. No stretch is bound to a worker: when the main
// worker finds none that no one has begun, it codes the earliest unfinished one as well and
// the first coding to finish is kept. The main worker never waits on a helper; with helpers
// that never run it codes every stretch once, alone. The bytes are the same whatever the
// schedule.
// `report` is called now and then from the calling thread, and once at the end. Any
// failure (in a worker, the source or `write`) stops the encode and is thrown here.
// Returns what to write over the start of the stream once it is complete: the one-pass
// encoder's final header, or the plan's join header.
std::vector<uint8_t> encodeInStretches(SampleStream& src, const StretchEncoderFactory& make, const StretchPlan& plan,
                                       const ByteSink& write, const ProgressReport& report);

// A whole source into `out`: its channels adapted to `channels` (a mono source feeds both,
// a stereo one is mixed down for one), coded as `plan` says, and the final header (an
// Info frame) written over the stream's start. `report` as for encodeInStretches.
void runEncode(SampleStream& src, int channels, const StretchEncoderFactory& make, const StretchPlan& plan,
               OutputFile& out, const ProgressReport& report);

} // namespace vexa::enc
