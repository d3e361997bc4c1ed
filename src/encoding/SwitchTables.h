// The encoder settings turned into encoder switches, command lines, and the
// names and paths of a batch. Every switch text that is not empty carries its
// own leading blank, so command lines are plain joins. Win32-free.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "encoding/EncodeJob.h"

namespace encoding {

// The captions that flow through the program as data.
inline const char* const kStereo = "Stereo";
inline const char* const kJointStereo = "Joint Stereo";
inline const char* const kDualMono = "Dual mono";
inline const char* const kMono = "Mono";

// The largest command line the runner hands to a process, in characters: a name in any
// script gets the same room as one in Latin letters.
constexpr std::size_t kCommandLineLimit = 512;
bool commandLineFits(const std::string& commandLine);

// Whether an encoder start the system refused with this error code may succeed when tried
// again a moment later: only when the program is held by another for that moment (a scanner
// reading it, the copy putting it in place): a sharing violation, a lock violation, access
// denied. Any other refusal (missing, blocked by policy, a virus found, elevation needed,
// not a program for this machine) stays so, and the entry fails at once.
bool startMayBeRetried(unsigned long error);

// Low quality: " -M0" .. " -M3" for the four channel-mode captions; nothing for any other text.
std::optional<std::string> lowModeSwitch(const std::string& modeText);
// Low quality, two-channel modes: half the rate, keyed by the whole Bits item (" 48 KBit/S" -> " -B24").
std::optional<std::string> twoChannelBitrateSwitch(const std::string& bitrateText);
// Low quality, Mono: " -B" and the whole rate, from the item's first three characters.
std::string monoBitrateSwitch(const std::string& bitrateText);
// " -L1", " -L2", or empty for "Layer III"; nothing for any other text.
std::optional<std::string> layerSwitch(const std::string& layerText);
// " -N4" .. " -N16" for the four Joint items, empty for any other text. The driver
// reads the Joint item (and asks this) only when the mode is "Joint Stereo".
std::string jointBitsSwitch(const std::string& jointItem);

// High quality: the rate digits, the first three characters of the Bits item
// with one leading blank dropped (" 48 KBit/S" -> "48", "112 KBit/S" -> "112").
std::string rateDigits(const std::string& bitsItem);

struct LayerChoice {
    std::string text;       // "Layer I", "Layer II", "Layer III"
    std::string extension;  // "mpg", "mp2", "mp3"
};
// Low quality: the layer radios looked at in the order I, II, III; the first checked wins.
LayerChoice lowLayerChoice(bool layer1, bool layer2, bool layer3);
// High quality always writes Layer III with the extension "mp3".
LayerChoice highLayerChoice();

// The field filling of PrepareEncodeJob, with the quality passed in.
void FillEncodeJob(TEncodeJob& job, bool high, const std::string& Exe, const std::string& Source,
                   const std::string& Output, const std::string& BitrateText, const std::string& ModeText,
                   const std::string& JointSwitch, const std::string& LayerText);

// The two command-line templates, byte for byte.
std::string highCommandLine(const TEncodeJob& job);
std::string lowCommandLine(const TEncodeJob& job);

// Names and paths of one batch entry. `listedName` is the entry of files2,
// `fullPath` the entry of Compfiles (directory with "\" and the same name).
struct EntryPaths {
    std::string source;        // fullPath
    std::string outputName;    // listedName with its last three characters (not bytes) replaced by the extension
    std::string outputPath;    // savedir + outputName, no separator added
    std::string sourceDir;     // fullPath without the listed name: the directory with its "\"
    std::string besideSource;  // sourceDir + outputName: where the High encoder leaves its result
};
std::string outputName(const std::string& listedName, const std::string& extension);
EntryPaths entryPaths(const std::string& listedName, const std::string& fullPath, const std::string& savedir,
                      const std::string& extension);

// The error text of a batch in which some jobs failed: the sources that could not be
// encoded, then the waves "Delete wave" kept, each under why: their encoded files failed
// their check (path and why), a file changed during the batch, or their drive has no
// Recycle Bin and the person chose to keep them. At most kFailedLinesShown lines of each.
constexpr std::size_t kFailedLinesShown = 20;
struct KeptWave {
    enum Why { NotRight, Changed, NoBin };
    std::string file;    // NotRight: the output; Changed: the wave, or else the output, that changed; NoBin: the wave
    std::string reason;  // NotRight: "ends 41.3 s before the wave"
    int entry = -1;      // its place in the batch list
    Why why = NotRight;
};
inline const char* const kChangedDuringBatch = "changed during the batch";
std::string failureMessage(const std::vector<std::string>& failedSources, const std::vector<KeptWave>& kept = {});
// A source's line in that message: with why its encoder could not be started, when known.
std::string failedSourceLine(const std::string& source, const std::string& notStarted);

} // namespace encoding
