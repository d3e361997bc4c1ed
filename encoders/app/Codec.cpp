// The quick codec: Layer III with LAME at a fast setting, Layer II with TwoLAME,
// Layer I with our own encoder; writes the output path it is given.
#include <cstdio>
#include <exception>

#include "Console.h"
#include "Job.h"
#include "ParallelEncode.h"
#include "Resampler.h"
#include "SourceTags.h"
#ifdef VEXA_WITH_LIBS
#include "Backends.h"
#endif

using namespace vexa::enc;

namespace {

const char kUsage[] =
    "usage: Codec \"source.wav\" \"output\" [-M0|-M1|-M2|-M3] [-B<kbit/s>] [-N4|-N8|-N12|-N16] [-L1|-L2]\n"
    "       -M stereo, joint stereo, dual channel, mono; -B the rate per channel (mono: the whole rate);\n"
    "       -N the joint-stereo bound in subbands; -L1/-L2 Layer I/II, none Layer III\n";

// `lineOpen`: a progress line is on the console and the message goes below it.
int fail(const std::string& file, const std::string& reason, bool lineOpen = false) {
  // Goes to stdout, where the progress line is, and so has to come before the flush.
  if (lineOpen) std::printf("\n");
  std::fflush(stdout);  // the message comes last, after what was already shown
  std::fprintf(stderr, "Codec: %s: %s\n", file.c_str(), reason.c_str());
  return 1;
}

std::unique_ptr<StreamEncoder> makeEncoder(const LowPlan& plan, const StretchStart& at = {}) {
  if (plan.layer == Layer::I) {
    return makeLayer1Encoder(plan.outputRate, plan.mode, plan.bitrate, plan.jointBound, at.firstFrame);
  }
#ifdef VEXA_WITH_LIBS
  if (plan.layer == Layer::II) {
    Layer2Settings s;
    s.sampleRate = plan.outputRate;
    s.mode = plan.mode;
    s.bitrate = plan.bitrate;
    return makeTwolameEncoder(s);
  }
#endif
  // With the libraries built in only Layer III gets this far; without them Layer II does too.
  throw InputError(std::string(layerName(plan.layer)) + " is not built into this program");
}

#ifdef VEXA_WITH_LIBS
Layer3Settings layer3Settings(const LowPlan& plan) {
  Layer3Settings s;
  s.sampleRate = plan.outputRate;
  s.channels = plan.mode == ChannelMode::Mono ? 1 : 2;
  // LAME codes no dual-channel streams; two independent channels come closest.
  s.mode = plan.mode == ChannelMode::DualChannel ? ChannelMode::Stereo : plan.mode;
  s.bitrate = plan.bitrate;
  // Towards the fast end of LAME's 0 to 9 scale, where the high-quality program uses 2.
  s.quality = 7;
  return s;
}
#endif

// Frame size and worker count for runEncode. For Layer III only the worker count is used, as
// encodeLayer3 makes a plan of its own.
StretchPlan stretchPlan(const LowPlan& plan) {
  StretchPlan p;
  // The samples per channel in one frame: at 48000 Hz, 384 samples last 8 ms and 1152 last 24 ms.
  // Stretches have to be counted in the frames of the layer being coded.
  p.frameSamples = plan.layer == Layer::I ? 384 : 1152;
  p.workers = machineWorkers();
  return p;
}

// Made once before the output exists: what an encoder refuses leaves no file behind.
void checkEncoder(const LowPlan& plan) {
#ifdef VEXA_WITH_LIBS
  if (plan.layer == Layer::III) {
    // The encoder is dropped straight away; what counts is whether its constructor throws.
    makeLameEncoder(layer3Settings(plan));
    return;
  }
#endif
  makeEncoder(plan);
}

// Every layer on every core.
void encode(SampleStream& src, const LowPlan& plan, const StretchPlan& stretches, OutputFile& out,
            const ProgressReport& report) {
#ifdef VEXA_WITH_LIBS
  // Leaves the function here, so makeEncoder is not asked for a Layer III encoder.
  if (plan.layer == Layer::III) return encodeLayer3(src, layer3Settings(plan), stretches.workers, out, report);
#endif
  // The factory builds a new encoder for each stretch it is called with. The channel count must
  // match what makeEncoder sets up: one for mono, otherwise two.
  runEncode(src, plan.mode == ChannelMode::Mono ? 1 : 2, [&](const StretchStart& at) { return makeEncoder(plan, at); },
            stretches, out, report);
}

} // namespace

int main(int argc, char** argv) {
  const ConsoleCodePage console;
  LowArgs args;
  try {
    args = parseLowArgs(commandWords(argc, argv));
  } catch (const UsageError& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "Codec: %s\n%s", e.what(), kUsage);
    return 2;
  }
  // Declared outside the try block so that the handlers can see whether a progress line is still
  // open when an error arrives.
  bool lineOpen = false;
  try {
    // Source and output are both given by the user and may name one file. Checked before the
    // output is opened, which could otherwise destroy the source.
    if (sameFile(args.source, args.output)) {
      return fail(args.source, "the output file is the source itself");
    }
    FileSource src(args.source);
    WavReader reader(src);
    const LowPlan plan = planLow(args, reader.format());
    std::printf("From:   %s\nTo:     %s\n", args.source.c_str(), args.output.c_str());
    std::printf("Source: %s\n", describeFormat(reader.format()).c_str());
    if (plan.bitrate != plan.requestedBitrate) {
      std::printf("Bitrate: %d kbit/s is not allowed in %s, %s, %d Hz; using %d kbit/s\n", plan.requestedBitrate,
                  layerName(plan.layer), modeName(plan.mode), plan.outputRate, plan.bitrate);
    }
    if (plan.outputRate != plan.inputRate) std::printf("Resampling %d Hz to %d Hz\n", plan.inputRate, plan.outputRate);
    std::printf("Coding: MPEG %s, %s, %d kbit/s, %d Hz", layerName(plan.layer), modeName(plan.mode), plan.bitrate,
                plan.outputRate);
    if (plan.mode == ChannelMode::JointStereo && plan.layer == Layer::I) std::printf(", bound %d", plan.jointBound);
    std::printf("\n");
    const SourceTags tags = readSourceTags(args.source);
    if (!tags.fields.empty()) std::printf("Tags:   %s\n", describeTags(tags).c_str());
    for (const std::string& w : tags.warnings) std::printf("Warning: %s\n", w.c_str());
    RateAdapter input(reader, plan.outputRate);
    const StretchPlan stretches = stretchPlan(plan);
    std::printf("Workers: %d\n", stretches.workers);
    // Comes after the settings are printed, so a refusal can be read against them, and before
    // OutputFile is made.
    checkEncoder(plan);
    try {
      OutputFile out(args.output);
      out.writeTag(tags.id3v2);
      Progress last;
      // Runs during the encode: it keeps the latest figures for the closing line and marks the
      // console line as open, since it prints no line end.
      auto report = [&](const Progress& p) {
        last = p;
        std::printf("\r%s", progressLine(p).c_str());
        std::fflush(stdout);
        lineOpen = true;
      };
      encode(input.stream(), plan, stretches, out, report);
      // An exception from the encode skips this, so an unfinished stream is not committed.
      out.commit();
      std::printf("\nDone: %s\n", progressLine(last).c_str());
    } catch (const OutputError& e) {
      // Caught apart from the rest so that the message names the output and not the source.
      return fail(args.output, e.what(), lineOpen);
    }
    return 0;
  } catch (const InputError& e) {
    // May come before any progress was shown, as with an unreadable source, or in the middle of
    // coding; lineOpen tells the two apart.
    return fail(args.source, e.what(), lineOpen);
  } catch (const std::exception& e) {
    return fail(args.source, e.what(), lineOpen);
  }
}
