// The High-quality encoder: MPEG Layer III at a constant bitrate with LAME at its
// high-quality setting, written beside the source as <source minus 3 chars>mp3.
#include <cstdio>
#include <exception>

#include <lame/lame.h>

#include "Backends.h"
#include "Console.h"
#include "Job.h"
#include "ParallelEncode.h"
#include "Resampler.h"
#include "SourceTags.h"

using namespace vexa::enc;

namespace {

const char kUsage[] =
    "usage: Bladeenc [-QUIT] [-<kbit/s>] [-MONO] [-PRIO=HIGHEST|HIGHER|NORMAL|LOWER|LOWEST] \"source.wav\"\n"
    "       writes the source's path with its last three characters replaced by \"mp3\"\n";

// Returns the exit code 1, so main can report and leave in one statement. Usage errors leave with
// 2 instead.
int fail(const std::string& file, const std::string& reason) {
  std::fflush(stdout);  // the message comes last, after what was already shown
  std::fprintf(stderr, "Bladeenc: %s: %s\n", file.c_str(), reason.c_str());
  return 1;
}

} // namespace

int main(int argc, char** argv) {
  // Made before anything is printed and destroyed last: on each return its destructor flushes the
  // output and puts the console's code page back.
  const ConsoleCodePage console;
  HighArgs args;
  try {
    args = parseHighArgs(commandWords(argc, argv));
  } catch (const UsageError& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "Bladeenc: %s\n%s", e.what(), kUsage);
    return 2;
  }
  // The text is the priority class the process really has afterwards, read back from the system,
  // which may differ from the one asked for.
  const std::string priority = applyPriority(args.priority);
  const std::string output = highOutputPath(args.source);
  std::printf("Bladeenc (LAME %s)\n", get_lame_version());
  try {
    // The output name is derived, not given: a source called song.mp3 would yield song.mp3 again.
    // This has to be settled before the output is opened.
    if (sameFile(args.source, output)) {
      return fail(args.source, "the output name " + output + " is the source itself");
    }
    FileSource src(args.source);
    WavReader reader(src);
    const HighPlan plan = planHigh(args, reader.format());
    std::printf("Source:   %s\n          %s, %s\n", args.source.c_str(), describeFormat(reader.format()).c_str(),
                formatDuration(static_cast<double>(reader.frames()) / plan.inputRate).c_str());
    std::printf("Output:   %s\n", output.c_str());
    std::printf("Settings: MPEG Layer III, %d kbit/s CBR, %s, %d Hz, high quality, priority %s\n", plan.bitrate,
                modeName(plan.mode), plan.outputRate, priority.c_str());
    const int workers = machineWorkers();
    std::printf("Workers:  %d\n", workers);
    // The plan keeps the asked rate beside the one chosen, so the user is told when they differ.
    if (plan.bitrate != plan.requestedBitrate) {
      std::printf("Bitrate:  %d kbit/s is not a Layer III rate at %d Hz; using %d kbit/s\n", plan.requestedBitrate,
                  plan.outputRate, plan.bitrate);
    }
    if (plan.outputRate != plan.inputRate) std::printf("Resampling %d Hz to %d Hz\n", plan.inputRate, plan.outputRate);
    const SourceTags tags = readSourceTags(args.source);
    if (!tags.fields.empty()) std::printf("Tags:     %s\n", describeTags(tags).c_str());
    for (const std::string& w : tags.warnings) std::printf("Warning:  %s\n", w.c_str());
    RateAdapter input(reader, plan.outputRate);
    Layer3Settings s;
    s.sampleRate = plan.outputRate;
    // Dual channel and both stereo modes feed two channels; only mono feeds one.
    s.channels = plan.mode == ChannelMode::Mono ? 1 : 2;
    s.mode = plan.mode;
    s.bitrate = plan.bitrate;
    s.quality = 2;
    // The encoder is destroyed at once. A refusal goes to the outer handler and is reported
    // against the source.
    makeLameEncoder(s);  // what LAME refuses leaves no output behind
    // Keeps the latest progress report, from which the closing summary is computed once coding is
    // over.
    Progress last;
    try {
      OutputFile out(output);
      // An ID3v2 tag stands at the head of an MP3 file, so it is written ahead of the first audio
      // frame.
      out.writeTag(tags.id3v2);
      encodeLayer3(input.stream(), s, workers, out, [&](const Progress& p) {
        last = p;
        // The carriage return redraws the same console line. With no line end to push it out, the
        // text needs the flush that follows.
        std::printf("\r%s", progressLine(p).c_str());
        std::fflush(stdout);
      });
      // Reached only when the whole encode returned without throwing, and done before success is
      // announced.
      out.commit();
      // Speed is audio time over elapsed time: 2646000 frames at 44100 Hz are 60 s, and coded in 2
      // s that gives 30.0x. An elapsed time of zero prints 0.0 rather than dividing by it.
      std::printf("\nDone:     %s of audio in %s (%.1fx real time), %llu bytes\n",
                  formatDuration(static_cast<double>(last.framesDone) / plan.outputRate).c_str(),
                  formatDuration(last.elapsed).c_str(),
                  last.elapsed > 0 ? static_cast<double>(last.framesDone) / plan.outputRate / last.elapsed : 0.0,
                  static_cast<unsigned long long>(out.size()));
    } catch (const OutputError& e) {
      // Ends the progress line, so the message starts on a line of its own. Output trouble names
      // the output file; other errors pass to the outer handlers, which name the source.
      std::printf("\n");
      return fail(output, e.what());
    }
    return 0;
  } catch (const InputError& e) {
    return fail(args.source, e.what());
  } catch (const std::exception& e) {
    return fail(args.source, e.what());
  }
}
