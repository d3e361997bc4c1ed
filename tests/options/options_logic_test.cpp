// The meaning of the options lines and the order in which they reach the window,
// checked against a window that records what is done to it.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "forms/Errors.h"
#include "forms/TextFile.h"
#include "options/Options.h"

namespace {

using options::Radio;

// Feeds options text to applyOptions and window states to collectOptions, with RecordingWindow in
// the place of the real window. On the way in, MemorySource and TextReader supply the lines, and
// the window's setters log what is changed and in which order. On the way out, optionLines turns
// the collected state into lines, which TextWriter puts into a StringSink. The round trip joins
// both ways over the same kCollectCases table. The texts returned by this function are part of the
// expected logs, so changing one means changing the tables too; a value outside the switch gives
// "?".
const char* name(Radio r) {
    switch (r) {
    case Radio::Keep: return "Keep";
    case Radio::Delete: return "Delete";
    case Radio::High: return "High";
    case Radio::Low: return "Low";
    case Radio::Layer1: return "Layer1";
    case Radio::Layer2: return "Layer2";
    case Radio::Layer3: return "Layer3";
    case Radio::Stereo: return "Stereo";
    case Radio::Joints: return "Joints";
    case Radio::Dual: return "Dual";
    case Radio::Mono: return "Mono";
    }
    return "?";
}

// Records every change as a short text: "+Keep" checks, "-Delete" unchecks.
class RecordingWindow : public options::OptionsWindow {
public:
    // Setters append here and getters do not, so an empty log proves that nothing was changed,
    // however much was read.
    std::vector<std::string> log;
    // A button missing from the map counts as unchecked: operator[] adds it as false when
    // checked() asks. Checking one button does not uncheck its neighbours, so the log shows the
    // exact calls made, without the grouping a real window adds.
    std::map<Radio, bool> state;
    std::string savedir = "designed", mode = "Stereo";
    bool jointOn = false;
    int joint = 4, bits = 6;

    std::string savedirCaption() override { return savedir; }
    void setSavedirCaption(const std::string& c) override {
        savedir = c;
        log.push_back("savedir=" + c);
    }
    bool checked(Radio r) override { return state[r]; }
    void setChecked(Radio r, bool on) override {
        state[r] = on;
        log.push_back((on ? "+" : "-") + std::string(name(r)));
    }
    std::string caption(Radio r) override {
        switch (r) {
        case Radio::Stereo: return "Stereo";
        case Radio::Joints: return "Joint Stereo";
        case Radio::Dual: return "Dual mono";
        case Radio::Mono: return "Mono";
        default: return name(r);
        }
    }
    std::string channelMode() override { return mode; }
    void setChannelMode(const std::string& m) override {
        mode = m;
        log.push_back("mode=" + m);
    }
    bool jointEnabled() override { return jointOn; }
    void setJointEnabled(bool on) override {
        jointOn = on;
        log.push_back(on ? "joint on" : "joint off");
    }
    int jointIndex() override { return joint; }
    // Any index is taken as it is, with no list length to limit it, so 6 or -1 from a file can be
    // seen unchanged in the log.
    void setJointIndex(int i) override {
        joint = i;
        log.push_back("joint=" + std::to_string(i));
    }
    int bitsIndex() override { return bits; }
    void setBitsIndex(int i) override {
        bits = i;
        log.push_back("bits=" + std::to_string(i));
    }
};

struct ApplyCase {
    const char* name;
    // The raw bytes of the file, with line ends, Ctrl-Z and a missing last line end written out,
    // because each of these changes how the text is split into lines.
    std::string file;
    std::vector<std::string> log;  // ends with "E<code>" when reading fails
};

const std::vector<ApplyCase> kApplyCases = {
    // Line 1 in UTF-8 as this version writes it, and in Windows-1252 as an earlier one did.
    {"Utf8OutputDirectory", "C:\\\xd0\x92\xd1\x8b\xd0\xb2\xd0\xbe\xd0\xb4 \xe6\x97\xa5\\\r\nKEEPFILE\r\nNONE\r\nLAYER3\r\nStereo\r\n4\r\n6\r\n",
     {"savedir=C:\\\xd0\x92\xd1\x8b\xd0\xb2\xd0\xbe\xd0\xb4 \xe6\x97\xa5\\", "+Keep", "-Delete", "-High", "+Low", "+Layer3",
      "mode=Stereo", "+Stereo", "joint=4", "bits=6"}},
    {"Windows1252OutputDirectory", "C:\\M\xfasica \x80\\\r\nKEEPFILE\r\nNONE\r\nLAYER3\r\nStereo\r\n4\r\n6\r\n",
     {"savedir=C:\\M\xc3\xbasica \xe2\x82\xac\\", "+Keep", "-Delete", "-High", "+Low", "+Layer3", "mode=Stereo",
      "+Stereo", "joint=4", "bits=6"}},
    {"Defaults", "C:\\\r\nKEEPFILE\r\nNONE\r\nLAYER3\r\nStereo\r\n4\r\n6\r\n",
     {"savedir=C:\\", "+Keep", "-Delete", "-High", "+Low", "+Layer3", "mode=Stereo", "+Stereo", "joint=4", "bits=6"}},
    {"FiveLines", "D:\\x\r\nNONE\r\nHIGHQUAL\r\nLAYER1\r\nMono\r\n",
     {"savedir=D:\\x", "+Delete", "-Keep", "-Low", "+High", "+Layer1", "mode=Mono", "+Mono", "joint=0", "bits=0"}},
    {"Empty", "", {"savedir=", "+Delete", "-Keep", "-High", "+Low", "mode=", "joint=0", "bits=0"}},
    {"LowerCaseWords", "E:\\\r\nkeepfile\r\nhighqual\r\nlayer2\r\nstereo\r\n4\r\n6\r\n",
     {"savedir=E:\\", "+Delete", "-Keep", "-High", "+Low", "mode=stereo", "joint=4", "bits=6"}},
    {"JointStereo", "C:\\\r\nKEEPFILE\r\nNONE\r\nLAYER2\r\nJoint Stereo\r\n1\r\n11\r\n",
     {"savedir=C:\\", "+Keep", "-Delete", "-High", "+Low", "+Layer2", "mode=Joint Stereo", "+Joints", "joint on",
      "joint=1", "bits=11"}},
    {"DualMono", "C:\\\r\nKEEPFILE\r\nHIGHQUAL\r\nLAYER3\r\nDual mono\r\n4\r\n$1F\r\n",
     {"savedir=C:\\", "+Keep", "-Delete", "-Low", "+High", "+Layer3", "mode=Dual mono", "+Dual", "joint=4",
      "bits=31"}},
    {"LetterOnLine6", "C:\\\r\nKEEPFILE\r\nNONE\r\nLAYER3\r\nMono\r\nx\r\n6\r\n",
     {"savedir=C:\\", "+Keep", "-Delete", "-High", "+Low", "+Layer3", "mode=Mono", "+Mono", "E106"}},
    {"BadLine7", "C:\\\r\nKEEPFILE\r\nNONE\r\nLAYER3\r\nMono\r\n+7\r\n" + std::string(33, '9') + "\r\n",
     {"savedir=C:\\", "+Keep", "-Delete", "-High", "+Low", "+Layer3", "mode=Mono", "+Mono", "joint=7", "E106"}},
    {"EmptyLine6Then6", "C:\\\r\nKEEPFILE\r\nNONE\r\nLAYER3\r\nStereo\r\n\r\n6\r\n",
     {"savedir=C:\\", "+Keep", "-Delete", "-High", "+Low", "+Layer3", "mode=Stereo", "+Stereo", "joint=6", "bits=0"}},
    {"LineFeedsOnly", "C:\\\nKEEPFILE\nNONE\nLAYER3\nStereo\n4\n6\n",
     {"savedir=C:\\\nKEEPFILE\nNONE\nLAYER3\nStereo\n4\n6\n", "+Delete", "-Keep", "-High", "+Low", "mode=",
      "joint=0", "bits=0"}},
    {"CtrlZInTheMiddle", "C:\\\r\nKEEPFILE\r\nHIGH\x1aQUAL\r\nLAYER1\r\nMono\r\n4\r\n6\r\n",
     {"savedir=C:\\", "+Keep", "-Delete", "-High", "+Low", "mode=", "joint=0", "bits=0"}},
    {"NoFinalLineEnd", "C:\\\r\nKEEPFILE\r\nNONE\r\nLAYER1\r\nStereo\r\n4\r\n-1",
     {"savedir=C:\\", "+Keep", "-Delete", "-High", "+Low", "+Layer1", "mode=Stereo", "+Stereo", "joint=4",
      "bits=-1"}},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ApplyCase. Without it a failure would print the raw bytes of the struct instead of the case
// name.
void PrintTo(const ApplyCase& c, std::ostream* os) { *os << c.name; }

class ApplyOptionsTest : public ::testing::TestWithParam<ApplyCase> {};

TEST_P(ApplyOptionsTest, AppliesLinesInOrder) {
    const ApplyCase& c = GetParam();
    forms::MemorySource source(c.file);
    forms::TextReader reader(source);
    RecordingWindow w;
    // A bad number throws half-way through, and what was set before it stays set. Catching here
    // keeps those entries, so LetterOnLine6 must show everything up to "+Mono" and then "E106",
    // with no joint or bits entry.
    try {
        options::applyOptions(reader, w);
    } catch (const forms::EInOutError& e) {
        w.log.push_back("E" + std::to_string(e.code()));
    }
    EXPECT_EQ(w.log, c.log);
}

// The case names become test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Files, ApplyOptionsTest, ::testing::ValuesIn(kApplyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The program hands the reader the system's own code page for an old line 1; UTF-8 lines
// never go through it.
TEST(ApplyOptions, OnlyALine1ThatIsNotUtf8GoesThroughTheOldLineDecoder) {
    // The "old:" prefix marks a line that went through the decoder. In the first row \xcc opens a
    // two-byte sequence but \xf3 cannot continue it; in the second \x89 is a continuation byte
    // with nothing before it. Both are invalid UTF-8 and get the prefix. Plain ASCII is valid
    // UTF-8, so "C:\" stays without it.
    struct Case {
        std::string line1, savedir;
    } cases[] = {
        {"C:\\\xcc\xf3\xe7\xfb\xea\xe0\\", "old:C:\\\xcc\xf3\xe7\xfb\xea\xe0\\"},  // "C:\Музыка\" in 1251
        {"C:\\\x89\xb9\x8a\x79\\", "old:C:\\\x89\xb9\x8a\x79\\"},                      // "C:\音楽\" in Shift-JIS
        {"C:\\\xd0\x9c\xd1\x83\\", "C:\\\xd0\x9c\xd1\x83\\"},                          // UTF-8: as it is
        {"C:\\", "C:\\"},
    };
    for (const Case& c : cases) {
        // Two lines are enough here: the missing words and numbers fall back as in the Empty case,
        // without an exception.
        forms::MemorySource source(c.line1 + "\r\nKEEPFILE\r\n");
        forms::TextReader reader(source);
        RecordingWindow w;
        // The decoder is the optional third argument. The table test above leaves it out, and
        // there \xfa and \x80 are read as Windows-1252, giving the UTF-8 for ú and €.
        options::applyOptions(reader, w, [](const std::string& line) { return "old:" + line; });
        EXPECT_EQ(w.savedir, c.savedir);
    }
}

struct CollectCase {
    const char* name;
    // Just the checked buttons are listed; the others read as false. The channel buttons are left
    // out because the fifth line is expected to equal mode, whatever button is checked.
    std::map<Radio, bool> checked;
    std::string mode;
    // When false, 4 is written in place of joint: DisabledJointWritesFour has index 2 and expects
    // "4". When true, the index is written as it stands, even the -1 of an empty selection.
    bool jointOn;
    int joint, bits;
    std::vector<std::string> lines;
};

const std::vector<CollectCase> kCollectCases = {
    {"Defaults", {{Radio::Keep, true}, {Radio::Low, true}, {Radio::Layer3, true}}, "Stereo", false, 4, 6,
     {"saved", "KEEPFILE", "NONE", "LAYER3", "Stereo", "4", "6"}},
    {"JointTwelveBit", {{Radio::Delete, true}, {Radio::Low, true}, {Radio::Layer2, true}}, "Joint Stereo", true, 2,
     11, {"saved", "NONE", "NONE", "LAYER2", "Joint Stereo", "2", "11"}},
    {"DisabledJointWritesFour", {{Radio::Keep, true}, {Radio::High, true}, {Radio::Layer1, true}}, "Stereo", false,
     2, 0, {"saved", "KEEPFILE", "HIGHQUAL", "LAYER1", "Stereo", "4", "0"}},
    {"NothingSelected", {{Radio::Keep, true}, {Radio::Layer3, true}}, "stereo", true, -1, -1,
     {"saved", "KEEPFILE", "NONE", "LAYER3", "stereo", "-1", "-1"}},
};

void PrintTo(const CollectCase& c, std::ostream* os) { *os << c.name; }

class CollectOptionsTest : public ::testing::TestWithParam<CollectCase> {};

TEST_P(CollectOptionsTest, WritesWhatTheWindowShows) {
    const CollectCase& c = GetParam();
    RecordingWindow w;
    w.savedir = "saved";
    // Fields are set directly, not through the setters, so the log is still empty when the save
    // begins.
    w.state = c.checked;
    w.mode = c.mode;
    w.jointOn = c.jointOn;
    w.joint = c.joint;
    w.bits = c.bits;
    EXPECT_EQ(options::optionLines(options::collectOptions(w)), c.lines);
    EXPECT_TRUE(w.log.empty()) << "a save changes nothing on the window";
}

INSTANTIATE_TEST_SUITE_P(States, CollectOptionsTest, ::testing::ValuesIn(kCollectCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Counted with two bytes for each line end: 5 + 10 + 6 + 8 + 8 + 3 + 3 = 43. A default-constructed
// Options must therefore hold the same values as the Defaults file above.
TEST(OptionLines, DefaultsAreTheFortyThreeBytes) {
    forms::StringSink sink;
    forms::TextWriter writer(sink);
    for (const std::string& line : options::optionLines(options::Options{})) writer.writeLine(line);
    // Flushed before the sink is looked at, so that text still held by the writer is counted.
    writer.flush();
    EXPECT_EQ(sink.bytes, "C:\\\r\nKEEPFILE\r\nNONE\r\nLAYER3\r\nStereo\r\n4\r\n6\r\n");
    EXPECT_EQ(sink.bytes.size(), 43u);
}

// A non-Latin output directory goes into line 1 as its UTF-8 bytes.
TEST(OptionLines, OutputDirectoryWrittenInUtf8) {
    options::Options o;
    // Six Greek letters of two bytes each, so the line is 3 + 12 + 1 = 16 bytes before its line
    // end. The other fields keep their defaults, which fixes the remaining six lines.
    o.saveDir = "D:\\\xce\x95\xce\xbb\xce\xbb\xce\xac\xce\xb4\xce\xb1\\";  // D:\Ελλάδα\ .
    forms::StringSink sink;
    forms::TextWriter writer(sink);
    for (const std::string& line : options::optionLines(o)) writer.writeLine(line);
    writer.flush();
    EXPECT_EQ(sink.bytes, "D:\\\xce\x95\xce\xbb\xce\xbb\xce\xac\xce\xb4\xce\xb1\\\r\nKEEPFILE\r\nNONE\r\nLAYER3\r\nStereo\r\n4\r\n6\r\n");
}

// What a save writes, a start reads back into the same window state.
TEST(OptionLines, RoundTripThroughTheReader) {
    for (const CollectCase& c : kCollectCases) {
        RecordingWindow before;
        // A folder in Cyrillic and Japanese with an emoji: every character comes back.
        before.savedir = "D:\\out \xd0\xa1\xd0\xbf\xd0\xbb\xd0\xb8\xd0\xbd \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x8e\xb5\\";
        before.state = c.checked;
        before.mode = c.mode;
        before.jointOn = c.jointOn;
        before.joint = c.joint;
        before.bits = c.bits;
        forms::StringSink sink;
        forms::TextWriter writer(sink);
        for (const std::string& line : options::optionLines(options::collectOptions(before))) writer.writeLine(line);
        writer.flush();
        forms::MemorySource source(sink.bytes);
        forms::TextReader reader(source);
        // A fresh window, so whatever matches must have come through the bytes. Its own joint 4
        // and bits 6 equal the defaults, and the cases with other values are the ones that prove
        // the transfer.
        RecordingWindow after;
        options::applyOptions(reader, after);
        EXPECT_EQ(after.savedir, before.savedir) << c.name;
        EXPECT_EQ(after.mode, before.mode) << c.name;
        EXPECT_EQ(after.bits, before.bits) << c.name;
        // The index of a disabled list is lost on purpose: index 2 with the list off comes back as
        // 4.
        EXPECT_EQ(after.joint, c.jointOn ? c.joint : 4) << c.name;
        // Delete and Low are left out because reading sets one button of each pair, while
        // NothingSelected starts with neither High nor Low checked. The channel buttons are left
        // out too: no case checks them beforehand, but reading "Stereo" does.
        for (Radio r : {Radio::Keep, Radio::High, Radio::Layer1, Radio::Layer2, Radio::Layer3})
            EXPECT_EQ(after.state[r], before.state[r]) << c.name << " " << name(r);
    }
}

} // namespace
