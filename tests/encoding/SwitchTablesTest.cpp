// The settings-to-switches tables, the field filling of a job, the two command
// lines and the names and paths of a batch entry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "encoding/SwitchTables.h"

using namespace encoding;

namespace {

// The twelve Bits items as the main window lists them, with their rates.
struct Rate {
    // The caption pads its number to three places, so two-digit rates start with a blank.
    // rateDigits depends on that width, and BitrateCaption of a Low job must show the blank too,
    // so keep it when adding a row.
    const char* item;
    int kbit;
};
// Each rate is even, so the halving for two-channel modes loses nothing: 94 gives 47 and 320 gives
// 160. An odd rate here would be rounded down by the integer division in the expected value.
const Rate kRates[] = {
    {" 48 KBit/S", 48},   {" 56 KBit/S", 56},   {" 64 KBit/S", 64},   {" 80 KBit/S", 80},
    {" 94 KBit/S", 94},   {"112 KBit/S", 112},  {"128 KBit/S", 128},  {"160 KBit/S", 160},
    {"192 KBit/S", 192},  {"224 KBit/S", 224},  {"256 KBit/S", 256},  {"320 KBit/S", 320},
};
// The order matters: EveryRateInEveryMode pairs each caption with the switch at the same index,
// from " -M0" for Stereo to " -M3" for Mono.
const char* const kModes[] = {"Stereo", "Joint Stereo", "Dual mono", "Mono"};

// Fills a Low job with fixed program and file paths. The job comes in by value, so a test can pass
// the result of an earlier call to see what survives into the next one, while the caller's copy
// stays as it was. The joint argument is a finished switch such as " -N16", not the caption "16
// Bit".
TEncodeJob lowJob(const std::string& bits, const std::string& mode, const std::string& joint = "",
                  const std::string& layer = "Layer III", TEncodeJob job = {}) {
    FillEncodeJob(job, false, "C:\\WINDOWS\\Codec.exe", "C:\\Wave\\song.wav", "C:\\Out\\song.mp3", bits, mode,
                  joint, layer);
    return job;
}

// The High counterpart takes bare digits such as "128", not the caption; rateDigits turns one into
// the other. The layer handed over is "mp3", the text highLayerChoice returns, and no joint switch
// is given.
TEncodeJob highJob(const std::string& digits, const std::string& mode, TEncodeJob job = {}) {
    FillEncodeJob(job, true, "C:\\WINDOWS\\Bladeenc.exe", "C:\\Wave\\song.wav", "C:\\Out\\song.mp3", digits, mode,
                  "", "mp3");
    return job;
}

} // namespace

// Every rate in every Low mode: two-channel modes carry half the rate, Mono the whole
// rate, and the mode switch follows the caption.
TEST(LowSwitches, EveryRateInEveryMode) {
    const char* const modeSwitches[] = {" -M0", " -M1", " -M2", " -M3"};
    for (const Rate& r : kRates) {
        // The index picks both the caption and its expected switch.
        for (int m = 0; m < 4; ++m) {
            SCOPED_TRACE(std::string(r.item) + " / " + kModes[m]);
            const TEncodeJob job = lowJob(r.item, kModes[m]);
            // Mono is the one mode that takes the whole rate. With " 94 KBit/S", Mono expects "
            // -B94" and the other three expect " -B47".
            const bool mono = std::string(kModes[m]) == "Mono";
            EXPECT_EQ(job.SwitchA, " -B" + std::to_string(mono ? r.kbit : r.kbit / 2));
            EXPECT_EQ(job.ModeSwitch, modeSwitches[m]);
            EXPECT_EQ(job.BitrateCaption, r.item);  // unchanged, leading blank kept
            EXPECT_EQ(job.ModeCaption, kModes[m]);
        }
    }
}

TEST(LowSwitches, NinetyFourAndThreeTwenty) {
    struct Case {
        const char* bits;
        const char* mode;
        const char* switchA;
    } cases[] = {
        {" 94 KBit/S", "Stereo", " -B47"},   {" 94 KBit/S", "Dual mono", " -B47"},
        {" 94 KBit/S", "Mono", " -B94"},     {"320 KBit/S", "Stereo", " -B160"},
        {"320 KBit/S", "Mono", " -B320"},    {" 48 KBit/S", "Joint Stereo", " -B24"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.bits) + " / " + c.mode);
        EXPECT_EQ(lowJob(c.bits, c.mode).SwitchA, c.switchA);
    }
    // High passes the whole rate even for two channels, where Low would halve it: " 94 KBit/S"
    // becomes " -94", not " -47".
    EXPECT_EQ(highJob(rateDigits(" 94 KBit/S"), "Stereo").SwitchC, " -94");
}

TEST(LowSwitches, LayersAndJointBits) {
    struct Case {
        const char* layer;
        // Layer III needs no switch in Low, so an empty string is the expected result here and not
        // a sign of an unknown caption.
        const char* switchC;
    } layers[] = {{"Layer I", " -L1"}, {"Layer II", " -L2"}, {"Layer III", ""}};
    for (const Case& c : layers) {
        SCOPED_TRACE(c.layer);
        const TEncodeJob job = lowJob("128 KBit/S", "Stereo", "", c.layer);
        EXPECT_EQ(job.SwitchC, c.switchC);
        EXPECT_EQ(job.LayerCaption, c.layer);
    }
    // The item must match exactly, padding included. A missing leading blank in "4 Bit", a small b
    // in "16 bit" or a blank at the end of "16 Bit " each give an empty switch, as does an empty
    // item.
    struct Joint {
        const char* item;
        const char* sw;
    } joints[] = {{" 4 Bit", " -N4"}, {" 8 Bit", " -N8"}, {"12 Bit", " -N12"}, {"16 Bit", " -N16"},
                  {"4 Bit", ""},      {"16 bit", ""},     {"16 Bit ", ""},    {"", ""}};
    for (const Joint& j : joints) {
        SCOPED_TRACE(std::string("[") + j.item + "]");
        EXPECT_EQ(jointBitsSwitch(j.item), j.sw);
    }
    // The joint switch reaches SwitchB just as the caller passed it; turning the caption into a
    // switch is done beforehand by jointBitsSwitch.
    EXPECT_EQ(lowJob("128 KBit/S", "Joint Stereo", " -N16").SwitchB, " -N16");
}

// The fields live on from one job to the next; each job sets what its branch sets.
TEST(LowSwitches, FieldsOfTheNextJob) {
    // The first job uses values that leave both SwitchB and SwitchC filled. Without that, the
    // empty fields expected of the second job would prove nothing, hence the two ASSERTs.
    TEncodeJob job = lowJob("128 KBit/S", "Joint Stereo", " -N12", "Layer I");
    ASSERT_EQ(job.SwitchB, " -N12");
    ASSERT_EQ(job.SwitchC, " -L1");
    // The finished job goes back in as the starting state. Low has to write the empty switches
    // too, or " -N12" and " -L1" would slip into the command line of a plain Stereo, Layer III
    // job.
    job = lowJob("128 KBit/S", "Stereo", "", "Layer III", job);
    EXPECT_EQ(job.SwitchB, "");
    EXPECT_EQ(job.SwitchC, "");
    EXPECT_EQ(job.ModeSwitch, " -M0");
}

// A mode caption none of the four (a hand-edited options file) sets no mode switch
// in either quality, and shows unchanged; Low still takes the two-channel rate.
TEST(Switches, UnknownModeKeepsTheModeSwitch) {
    // The three starting values are that of a new job, one a Low job leaves and one a High job
    // leaves. Each must come through both qualities untouched.
    for (const char* previous : {"", " -M2", " -MONO"}) {
        TEncodeJob before;
        before.ModeSwitch = previous;
        // A rate that no Bits item yields, so " -B64" below can only come from this fill: 128
        // halved, because the caption is not "Mono".
        before.SwitchA = " -B99";
        SCOPED_TRACE(previous);
        // The caption differs from "Stereo" only in its first letter, which shows that modes are
        // compared with case. Low and High both start from the same untouched state, since the
        // helpers work on copies.
        TEncodeJob low = lowJob("128 KBit/S", "stereo", "", "Layer III", before);
        EXPECT_EQ(low.ModeSwitch, previous);
        EXPECT_EQ(low.SwitchA, " -B64");
        EXPECT_EQ(low.ModeCaption, "stereo");
        TEncodeJob high = highJob("128", "Quadro", before);
        EXPECT_EQ(high.ModeSwitch, previous);
        EXPECT_EQ(high.ModeCaption, "Quadro");
    }
}

// High: " -QUIT", the rate, " -MONO" or nothing, " -PRIO=HIGHEST "; Joint Stereo and
// Dual mono keep what the previous job left in ModeSwitch.
TEST(HighSwitches, ModesAndThePreviousModeSwitch) {
    for (const Rate& r : kRates) {
        SCOPED_TRACE(r.item);
        const std::string digits = rateDigits(r.item);
        EXPECT_EQ(digits, std::to_string(r.kbit));
        // The Low Dual mono job before leaves " -M2" in ModeSwitch. The empty value expected below
        // therefore shows that High Stereo clears the field and does not just leave it alone.
        const TEncodeJob stereo = highJob(digits, "Stereo", lowJob("128 KBit/S", "Dual mono"));
        EXPECT_EQ(stereo.SwitchB, " -QUIT");
        EXPECT_EQ(stereo.SwitchC, " -" + std::to_string(r.kbit));
        EXPECT_EQ(stereo.ModeSwitch, "");
        // The blank at the end is part of the switch: it parts the switches from the quoted source
        // path that follows in the High command line.
        EXPECT_EQ(stereo.SwitchA, " -PRIO=HIGHEST ");
        // High builds its caption from the digits, so " 48 KBit/S" in the list shows as "48
        // KBit/S" without the leading blank.
        EXPECT_EQ(stereo.BitrateCaption, std::to_string(r.kbit) + " KBit/S");
        EXPECT_EQ(highJob(digits, "Mono").ModeSwitch, " -MONO");
    }
    struct Case {
        const char* previousMode;  // the Low or High job before, or none
        bool previousHigh;
        // What the job before left behind: a High Mono leaves " -MONO", a High Stereo leaves
        // nothing because it clears the field, and a Low job leaves its own " -M" switch, which
        // then stays in the High job.
        const char* kept;
    } cases[] = {
        {nullptr, false, ""},       {"Mono", true, " -MONO"},  {"Stereo", true, ""},
        {"Stereo", false, " -M0"},  {"Dual mono", false, " -M2"}, {"Mono", false, " -M3"},
    };
    for (const Case& c : cases) {
        for (const char* mode : {"Joint Stereo", "Dual mono"}) {
            SCOPED_TRACE(std::string(c.previousMode ? c.previousMode : "(none)") + " then High " + mode);
            // A new job for each mode, so that Dual mono inherits from the listed previous job and
            // not from the Joint Stereo round before it.
            TEncodeJob job;
            if (c.previousMode)
                job = c.previousHigh ? highJob("128", c.previousMode) : lowJob("128 KBit/S", c.previousMode);
            job = highJob("128", mode, job);
            EXPECT_EQ(job.ModeSwitch, c.kept);
            EXPECT_EQ(job.ModeCaption, mode);
        }
    }
}

// The two qualities store paths differently. High keeps the quotes in the fields, while Low keeps
// bare paths and lowCommandLine adds the quotes, so code that reads SourcePath or OutputPath must
// know which quality filled them. High also turns the layer text "mp3" into the caption "Layer
// III".
TEST(HighSwitches, LabelsQuotedAndLayerThree) {
    const TEncodeJob high = highJob("48", "Stereo");
    EXPECT_EQ(high.SourcePath, "\"C:\\Wave\\song.wav\"");
    EXPECT_EQ(high.OutputPath, "\"C:\\Out\\song.mp3\"");
    EXPECT_EQ(high.BitrateCaption, "48 KBit/S");
    EXPECT_EQ(high.LayerCaption, "Layer III");
    const TEncodeJob low = lowJob(" 48 KBit/S", "Stereo", "", "Layer I");
    EXPECT_EQ(low.SourcePath, "C:\\Wave\\song.wav");
    EXPECT_EQ(low.OutputPath, "C:\\Out\\song.mp3");
    EXPECT_EQ(low.BitrateCaption, " 48 KBit/S");
}

// The four command lines given as examples, byte for byte.
TEST(CommandLines, TheFourExamples) {
    // Both lambdas refill this one job, so the calls below form a sequence like a real batch and
    // each starts with the fields of the one before. Changing their order changes what is being
    // tested.
    TEncodeJob job;
    auto high = [&](const char* digits, const char* mode) {
        FillEncodeJob(job, true, "C:\\WINDOWS\\Bladeenc.exe", "C:\\Wave\\song.wav", "C:\\Out\\song.mp3", digits,
                      mode, "", "mp3");
        // The High line puts its switches in the order SwitchB, SwitchC, ModeSwitch, SwitchA, then
        // the source. The output path is not on it.
        return highCommandLine(job);
    };
    auto low = [&](const char* out, const char* bits, const char* mode, const char* joint, const char* layer) {
        FillEncodeJob(job, false, "C:\\WINDOWS\\Codec.exe", "C:\\Wave\\song.wav", out, bits, mode, joint, layer);
        // The Low line has source and output first, then ModeSwitch, SwitchA, SwitchB, SwitchC.
        // The same field holds different things in the two qualities: SwitchA is the rate here but
        // the priority in High.
        return lowCommandLine(job);
    };
    EXPECT_EQ(high("128", "Stereo"),
              "C:\\WINDOWS\\Bladeenc.exe -QUIT -128 -PRIO=HIGHEST \"C:\\Wave\\song.wav\" >> C:\\hmm.txt");
    EXPECT_EQ(high("48", "Mono"),
              "C:\\WINDOWS\\Bladeenc.exe -QUIT -48 -MONO -PRIO=HIGHEST \"C:\\Wave\\song.wav\" >> C:\\hmm.txt");
    EXPECT_EQ(low("C:\\Out\\song.mp2", "128 KBit/S", "Joint Stereo", " -N16", "Layer II"),
              "C:\\WINDOWS\\Codec.exe \"C:\\Wave\\song.wav\" \"C:\\Out\\song.mp2\" -M1 -B64 -N16 -L2");
    EXPECT_EQ(low("C:\\Out\\song.mp3", "128 KBit/S", "Mono", "", "Layer III"),
              "C:\\WINDOWS\\Codec.exe \"C:\\Wave\\song.wav\" \"C:\\Out\\song.mp3\" -M3 -B128");
    // Empty switches add nothing.
    EXPECT_EQ(low("C:\\Out\\song.mp3", "128 KBit/S", "Stereo", "", "Layer III"),
              "C:\\WINDOWS\\Codec.exe \"C:\\Wave\\song.wav\" \"C:\\Out\\song.mp3\" -M0 -B64");
}

TEST(BatchValues, RateDigitsAndLayers) {
    struct Case {
        const char* item;
        // One leading blank at most is dropped: " 48" gives "48", but "  8" keeps its second
        // blank. An empty item gives an empty string.
        const char* digits;
    } cases[] = {{" 48 KBit/S", "48"}, {"112 KBit/S", "112"}, {" 94 KBit/S", "94"},
                 {"320 KBit/S", "320"}, {"  8", " 8"},        {"", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("[") + c.item + "]");
        EXPECT_EQ(rateDigits(c.item), c.digits);
    }
    // Each row sets exactly one of the three flags, as a group of radio buttons would.
    struct Layer {
        bool l1, l2, l3;
        const char* text;
        const char* ext;
    } layers[] = {{true, false, false, "Layer I", "mpg"},
                  {false, true, false, "Layer II", "mp2"},
                  {false, false, true, "Layer III", "mp3"}};
    for (const Layer& l : layers) {
        const LayerChoice c = lowLayerChoice(l.l1, l.l2, l.l3);
        EXPECT_EQ(c.text, l.text);
        EXPECT_EQ(c.extension, l.ext);
    }
    EXPECT_EQ(highLayerChoice().text, "mp3");
    EXPECT_EQ(highLayerChoice().extension, "mp3");
}

TEST(BatchValues, EntryPaths) {
    struct Case {
        // The output name comes from this listed name: its last three characters are replaced by
        // the extension, and the dot before them stays. "Track01.WAV" becomes "Track01." plus
        // "mpg".
        const char* listed;
        const char* full;
        const char* savedir;
        const char* ext;
        const char* name;
        const char* out;
        // The source directory is the full path up to and including its last backslash, so the
        // name can be appended directly: "C:\CD\" plus "Track01.mpg" gives the path beside the
        // source.
        const char* dir;
        const char* beside;
    } cases[] = {
        {"Track01.WAV", "C:\\CD\\Track01.WAV", "D:\\Out\\", "mpg", "Track01.mpg", "D:\\Out\\Track01.mpg",
         "C:\\CD\\", "C:\\CD\\Track01.mpg"},
        {"Track01.WAV", "C:\\CD\\Track01.WAV", "D:\\Out\\", "mp2", "Track01.mp2", "D:\\Out\\Track01.mp2",
         "C:\\CD\\", "C:\\CD\\Track01.mp2"},
        {"song.wav", "C:\\song.wav", "C:\\", "mp3", "song.mp3", "C:\\song.mp3", "C:\\", "C:\\song.mp3"},
        // No separator is added to the output directory.
        {"a b.wav", "E:\\x y\\a b.wav", "D:\\Out", "mp3", "a b.mp3", "D:\\Outa b.mp3", "E:\\x y\\",
         "E:\\x y\\a b.mp3"},
        // Names of three characters or fewer become the extension alone.
        {"wav", "C:\\w\\wav", "D:\\", "mp3", "mp3", "D:\\mp3", "C:\\w\\", "C:\\w\\mp3"},
        {"ab", "C:\\w\\ab", "D:\\", "mp3", "mp3", "D:\\mp3", "C:\\w\\", "C:\\w\\mp3"},
        // UTF-8 names: the last three characters go, never part of one.
        {"Ελλάδα.wav", "Z:\\Сплин\\Ελλάδα.wav", "C:\\Вывод\\", "mp2", "Ελλάδα.mp2", "C:\\Вывод\\Ελλάδα.mp2",
         "Z:\\Сплин\\", "Z:\\Сплин\\Ελλάδα.mp2"},
        {"x.wa🎵", "C:\\x.wa🎵", "D:\\", "mp3", "x.mp3", "D:\\x.mp3", "C:\\", "C:\\x.mp3"},
        {"日本の", "C:\\日本の", "D:\\", "mpg", "mpg", "D:\\mpg", "C:\\", "C:\\mpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.full);
        const EntryPaths p = entryPaths(c.listed, c.full, c.savedir, c.ext);
        EXPECT_EQ(p.source, c.full);
        EXPECT_EQ(p.outputName, c.name);
        EXPECT_EQ(p.outputPath, c.out);
        EXPECT_EQ(p.sourceDir, c.dir);
        EXPECT_EQ(p.besideSource, c.beside);
    }
}

// The limit counts characters: a name in any script has the room of one in Latin letters.
TEST(CommandLines, LimitInCharacters) {
    // Repeats a whole string n times; std::string's fill constructor takes a single char and
    // cannot repeat a character of several bytes.
    auto times = [](const std::string& s, std::size_t n) {
        std::string out;
        for (std::size_t i = 0; i < n; ++i) out += s;
        return out;
    };
    EXPECT_TRUE(commandLineFits(std::string(kCommandLineLimit, 'a')));
    EXPECT_FALSE(commandLineFits(std::string(kCommandLineLimit + 1, 'a')));
    EXPECT_TRUE(commandLineFits(times("日", kCommandLineLimit)));        // 1536 bytes
    EXPECT_FALSE(commandLineFits(times("日", kCommandLineLimit + 1)));
    // The emoji takes four bytes in UTF-8 and two units in UTF-16, yet counts as one character, so
    // neither of those lengths can stand in for the count.
    EXPECT_TRUE(commandLineFits(times("🎵", kCommandLineLimit)));
    // In UTF-8 this byte would open a three-byte character, but no continuation bytes follow. Each
    // such byte must count as one character, or a line in the old code page would be measured too
    // short.
    EXPECT_TRUE(commandLineFits(std::string(kCommandLineLimit, '\xe9')));  // Windows-1252
    EXPECT_FALSE(commandLineFits(std::string(kCommandLineLimit + 1, '\xe9')));
}

// A refused start is tried again only when another program holds the encoder for a moment.
TEST(StartRetry, OnlyAMomentaryHoldIsRetried) {
    // The codes are Windows error numbers. Only 5, 32 and 33 are retried, since each can pass by
    // itself once the other holder lets go; the rest, including 0, must fail at once.
    struct Case {
        unsigned long error;
        const char* what;
        bool retried;
    } cases[] = {
        {32, "sharing violation", true},   {33, "lock violation", true},
        {5, "access denied", true},        {2, "file not found", false},
        {3, "path not found", false},      {193, "not a valid program", false},
        {216, "wrong architecture", false}, {1260, "blocked by policy", false},
        {225, "virus found", false},       {740, "elevation required", false},
        {123, "invalid name", false},      {267, "a directory", false},
        {0, "no error told", false},
    };
    for (const Case& c : cases) EXPECT_EQ(startMayBeRetried(c.error), c.retried) << c.what;
}

TEST(BatchValues, FailureMessage) {
    auto paths = [](int n) {
        std::vector<std::string> v;
        for (int i = 0; i < n; ++i) v.push_back("C:\\w\\f" + std::to_string(i) + ".wav");
        return v;
    };
    EXPECT_EQ(failureMessage(paths(2)), "These files could not be encoded:\nC:\\w\\f0.wav\nC:\\w\\f1.wav");
    struct Case {
        int failed;
        // At most 20 paths are listed and the rest are only counted: 57 failures give 20 paths and
        // "... and 37 more". With 21, the last path still gives way to "... and 1 more".
        int pathLines;
        const char* last;
    } cases[] = {{1, 1, "C:\\w\\f0.wav"}, {20, 20, "C:\\w\\f19.wav"}, {21, 20, "... and 1 more"},
                 {57, 20, "... and 37 more"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failed);
        const std::string text = failureMessage(paths(c.failed));
        std::vector<std::string> lines;
        std::size_t start = 0, nl;
        // Splits the message at its line breaks. The text does not end with one, so the last line
        // is added after the loop.
        while ((nl = text.find('\n', start)) != std::string::npos) {
            lines.push_back(text.substr(start, nl - start));
            start = nl + 1;
        }
        lines.push_back(text.substr(start));
        EXPECT_EQ(lines.front(), "These files could not be encoded:");
        EXPECT_EQ(lines.back(), c.last);
        // The heading always takes one line and the count of the rest takes another only above 20:
        // 20 failures give 21 lines, 21 failures give 22.
        const std::size_t extra = c.failed > 20 ? 1 : 0;
        EXPECT_EQ(lines.size(), 1 + static_cast<std::size_t>(c.pathLines) + extra);
        for (int i = 0; i < c.pathLines; ++i) EXPECT_EQ(lines[1 + i], "C:\\w\\f" + std::to_string(i) + ".wav");
    }
}

// Kept waves are grouped by why, whatever order they came in; a section without lines is left out.
TEST(BatchValues, FailureMessageGroupsKeptWaves) {
    // The reasons are deliberately out of the order the message uses, with NoBin first although
    // its section comes last.
    const std::vector<KeptWave> kept = {
        {"E:\\a.wav", "", 0, KeptWave::NoBin},
        {"D:\\o\\b.mp3", "ends 41.3 s before the wave", 1, KeptWave::NotRight},
        {"C:\\w\\c.wav", "changed during the batch", 2, KeptWave::Changed},
        {"D:\\o\\d.mp3", "changed during the batch", 3, KeptWave::Changed},
    };
    // Sections are parted by one blank line, and within a section the waves keep their given
    // order. A reason follows its path after a blank; an empty one, as for E:\a.wav, adds no blank
    // at the end.
    EXPECT_EQ(failureMessage({"C:\\w\\e.wav"}, kept),
              "These files could not be encoded:\nC:\\w\\e.wav\n\n"
              "These waves were kept: their encoded files are not right.\nD:\\o\\b.mp3 ends 41.3 s before the wave\n\n"
              "These waves were kept: they or their encoded files changed after the check.\n"
              "C:\\w\\c.wav changed during the batch\nD:\\o\\d.mp3 changed during the batch\n\n"
              "These waves were kept: their drives have no Recycle Bin.\nE:\\a.wav");
    // With no failed files the message starts straight at the kept section, without the first
    // heading or a blank line before it.
    EXPECT_EQ(failureMessage({}, {kept[0]}), "These waves were kept: their drives have no Recycle Bin.\nE:\\a.wav");
}
