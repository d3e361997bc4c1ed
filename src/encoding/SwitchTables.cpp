/*
 * Turns the captions of the settings into encoder switches, joins those into command lines, and
 * builds the output names and failure texts of a batch. FillEncodeJob looks the captions up in the
 * tables and stores the results in a TEncodeJob; highCommandLine or lowCommandLine then joins the
 * fields in a fixed order. The job must be filled and joined for the same quality, because the two
 * give SwitchA, SwitchB, SwitchC and the paths different contents.
 */
#include "encoding/SwitchTables.h"

#include "forms/AnsiText.h"

#include <algorithm>

namespace encoding {

namespace {

struct Pair {
    const char* key;
    const char* value;
};

// Matches the whole key, blanks and case included. An unknown key gives nullopt, which callers
// must tell apart from a key found with an empty value.
template <std::size_t N>
std::optional<std::string> lookup(const Pair (&table)[N], const std::string& key) {
    for (const Pair& p : table)
        if (key == p.key) return std::string(p.value);
    return std::nullopt;
}

const Pair kModes[] = {
    {"Stereo", " -M0"},
    {"Joint Stereo", " -M1"},
    {"Dual mono", " -M2"},
    {"Mono", " -M3"},
};

// Two-channel modes carry half the chosen rate; " 94 KBit/S" really gives 47.
const Pair kTwoChannelRates[] = {
    {" 48 KBit/S", " -B24"},  {" 56 KBit/S", " -B28"},  {" 64 KBit/S", " -B32"},
    {" 80 KBit/S", " -B40"},  {" 94 KBit/S", " -B47"},  {"112 KBit/S", " -B56"},
    {"128 KBit/S", " -B64"},  {"160 KBit/S", " -B80"},  {"192 KBit/S", " -B96"},
    {"224 KBit/S", " -B112"}, {"256 KBit/S", " -B128"}, {"320 KBit/S", " -B160"},
};

// One-digit items start with a blank, and the keys must keep it to match.
const Pair kJointBits[] = {
    {" 4 Bit", " -N4"},
    {" 8 Bit", " -N8"},
    {"12 Bit", " -N12"},
    {"16 Bit", " -N16"},
};

// "Layer III" is listed with an empty text so that it is found: FillEncodeJob then clears SwitchC,
// where an earlier job may have left " -L2".
const Pair kLayers[] = {
    {"Layer I", " -L1"},
    {"Layer II", " -L2"},
    {"Layer III", ""},
};

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

} // namespace

std::optional<std::string> lowModeSwitch(const std::string& modeText) { return lookup(kModes, modeText); }

std::optional<std::string> twoChannelBitrateSwitch(const std::string& bitrateText) {
    return lookup(kTwoChannelRates, bitrateText);
}

// Drops all leading blanks from the three characters: " 48 KBit/S" gives " 48", then "48", then "
// -B48". An empty or blank item leaves a bare " -B".
std::string monoBitrateSwitch(const std::string& bitrateText) {
    std::string head = bitrateText.substr(0, 3);
    const std::size_t first = head.find_first_not_of(' ');
    head.erase(0, first == std::string::npos ? head.size() : first);
    return " -B" + head;
}

std::optional<std::string> layerSwitch(const std::string& layerText) { return lookup(kLayers, layerText); }

std::string jointBitsSwitch(const std::string& jointItem) {
    return lookup(kJointBits, jointItem).value_or(std::string());
}

// Drops one blank at most, unlike monoBitrateSwitch, and adds no switch letters; an empty item
// stays empty.
std::string rateDigits(const std::string& bitsItem) {
    std::string head = bitsItem.substr(0, 3);
    if (!head.empty() && head[0] == ' ') head.erase(0, 1);
    return head;
}

LayerChoice lowLayerChoice(bool layer1, bool layer2, bool layer3) {
    if (layer1) return {"Layer I", "mpg"};
    if (layer2) return {"Layer II", "mp2"};
    (void)layer3;  // the group always has one checked; Layer III is also what is left
    return {"Layer III", "mp3"};
}

LayerChoice highLayerChoice() { return {"mp3", "mp3"}; }

// JointSwitch and LayerText count for Low only. BitrateText is bare digits for High ("128") but
// the whole item for Low ("128 KBit/S").
void FillEncodeJob(TEncodeJob& job, bool high, const std::string& Exe, const std::string& Source,
                   const std::string& Output, const std::string& BitrateText, const std::string& ModeText,
                   const std::string& JointSwitch, const std::string& LayerText) {
    if (high) {
        job.EncoderPath = Exe;
        job.SwitchB = " -QUIT";
        // "128" gives the switch " -128" and the caption "128 KBit/S".
        job.SwitchC = " -" + BitrateText;
        job.BitrateCaption = BitrateText + " KBit/S";
        job.ModeCaption = ModeText;
        job.LayerCaption = "Layer III";
        // "Joint Stereo" and "Dual mono" have no High switch: the field keeps
        // what the previous job left in it.
        if (ModeText == kStereo) job.ModeSwitch.clear();
        if (ModeText == kMono) job.ModeSwitch = " -MONO";
        // The closing blank parts this switch from the source path, which highCommandLine joins
        // straight after it.
        job.SwitchA = " -PRIO=HIGHEST ";
        // Quoted here because highCommandLine adds no quotes; lowCommandLine adds its own, so Low
        // stores plain paths.
        job.SourcePath = quoted(Source);
        job.OutputPath = quoted(Output);
        return;
    }
    job.EncoderPath = Exe;
    job.SourcePath = Source;
    job.OutputPath = Output;
    job.BitrateCaption = BitrateText;
    job.ModeCaption = ModeText;
    if (ModeText != kMono) {
        // A caption that is none of the four (a hand-edited options file) sets nothing.
        if (auto m = lowModeSwitch(ModeText)) job.ModeSwitch = *m;
        // "128 KBit/S" gives " -B64" here but " -B128" in the Mono branch. A rate outside the
        // table leaves SwitchA as it was.
        if (auto b = twoChannelBitrateSwitch(BitrateText)) job.SwitchA = *b;
    } else {
        job.ModeSwitch = " -M3";
        job.SwitchA = monoBitrateSwitch(BitrateText);
    }
    job.SwitchB = JointSwitch;
    job.LayerCaption = LayerText;
    if (auto l = layerSwitch(LayerText)) job.SwitchC = *l;
}

std::string highCommandLine(const TEncodeJob& job) {
    return job.EncoderPath + job.SwitchB + job.SwitchC + job.ModeSwitch + job.SwitchA + job.SourcePath +
           " >> C:\\hmm.txt";
}

// Joint Stereo at 128 with 16 Bit and Layer III joins to: enc.exe "C:\a.wav" "D:\a.mp3" -M1 -B64
// -N16, with SwitchC empty.
std::string lowCommandLine(const TEncodeJob& job) {
    return job.EncoderPath + " \"" + job.SourcePath + "\" \"" + job.OutputPath + "\"" + job.ModeSwitch +
           job.SwitchA + job.SwitchB + job.SwitchC;
}

// The dot comes from the listed name, so the extension is passed without one: "song.wav" and "mp3"
// give "song.mp3".
std::string outputName(const std::string& listedName, const std::string& extension) {
    return listedName.substr(0, ansi::TailStart(listedName, 3)) + extension;
}

// The limit itself still fits: 512 characters pass, 513 do not.
bool commandLineFits(const std::string& commandLine) {
    return ansi::CharCount(commandLine) <= kCommandLineLimit;
}

EntryPaths entryPaths(const std::string& listedName, const std::string& fullPath, const std::string& savedir,
                      const std::string& extension) {
    EntryPaths p;
    p.source = fullPath;
    p.outputName = outputName(listedName, extension);
    p.outputPath = savedir + p.outputName;
    // Only lengths are used, so fullPath must end in the listed name: "C:\w\a.wav" has 10
    // characters and "a.wav" 5, which leaves "C:\w\". The smaller size keeps the subtraction from
    // going below zero.
    const std::size_t cut = std::min(listedName.size(), fullPath.size());
    p.sourceDir = fullPath.substr(0, fullPath.size() - cut);
    p.besideSource = p.sourceDir + p.outputName;
    return p;
}

bool startMayBeRetried(unsigned long error) {
    const unsigned long kAccessDenied = 5, kSharingViolation = 32, kLockViolation = 33;
    return error == kSharingViolation || error == kLockViolation || error == kAccessDenied;
}

std::string failedSourceLine(const std::string& source, const std::string& notStarted) {
    return notStarted.empty() ? source : source + " (the encoder could not be started: " + notStarted + ")";
}

namespace {

// Each line brings its own line break in front, to follow a heading. Of 23 lines, 20 are shown,
// then "... and 3 more".
void addLines(std::string& text, const std::vector<std::string>& lines) {
    const std::size_t shown = std::min(lines.size(), kFailedLinesShown);
    for (std::size_t i = 0; i < shown; ++i) text += "\n" + lines[i];
    if (lines.size() > shown) text += "\n... and " + std::to_string(lines.size() - shown) + " more";
}

} // namespace

// Gives an empty text when both lists are empty.
std::string failureMessage(const std::vector<std::string>& failedSources, const std::vector<KeptWave>& kept) {
    std::string text;
    auto section = [&text](const char* heading, const std::vector<std::string>& lines) {
        // Returning before the separator is added keeps an empty section from leaving blank lines
        // behind.
        if (lines.empty()) return;
        if (!text.empty()) text += "\n\n";
        text += heading;
        addLines(text, lines);
    };
    section("These files could not be encoded:", failedSources);
    // The order here is the order of the sections, and a Why without a row would not appear in the
    // message.
    const struct {
        KeptWave::Why why;
        const char* heading;
    } kinds[] = {
        {KeptWave::NotRight, "These waves were kept: their encoded files are not right."},
        {KeptWave::Changed, "These waves were kept: they or their encoded files changed after the check."},
        {KeptWave::NoBin, "These waves were kept: their drives have no Recycle Bin."},
    };
    for (const auto& kind : kinds) {
        std::vector<std::string> lines;
        // Waves keep their batch order within a section. NoBin lines show the file alone, since
        // the heading already says why.
        for (const KeptWave& k : kept)
            if (k.why == kind.why) lines.push_back(k.why == KeptWave::NoBin ? k.file : k.file + " " + k.reason);
        section(kind.heading, lines);
    }
    return text;
}

} // namespace encoding
