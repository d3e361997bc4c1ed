// The Encode command on the real main window: real status dialogs, real processes
// (the stand-in encoder installed in the Windows directory under both names), real
// files; message dialogs answered through the forms layer's seam.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "FakeEncoder.h"
#include "app/Main.h"
#include "encoding/OutputCheckRun.h"
#include "encoding/SwitchTables.h"
#include "encoding/status.h"

using forms::MessageRequest;
using forms::MsgType;

namespace {

TInstalize* window = nullptr;

// One main window for the whole run, as in the program; KORVEX.INI kept as it was.
class MainWindowEnvironment : public testing::Environment {
public:
    void SetUp() override {
        ini_ = fake::winDir() + "KORVEX.INI";
        hadIni_ = fake::exists(ini_);
        if (hadIni_) saved_ = fake::readFile(ini_);
        forms::app().Initialize(GetModuleHandleA(nullptr));
        forms::app().SetTitle(mainwindow::kAppTitle);
        main_ = std::make_unique<TInstalize>();
        window = main_.get();
        window->Show();
        forms::app().ProcessMessages();
    }
    void TearDown() override {
        window = nullptr;
        main_.reset();
        if (hadIni_)
            fake::writeFile(ini_, saved_);
        else
            DeleteFileA(ini_.c_str());
    }

private:
    std::unique_ptr<TInstalize> main_;
    std::string ini_, saved_;
    bool hadIni_ = false;
};
const auto* const kEnvironment = testing::AddGlobalTestEnvironment(new MainWindowEnvironment);

std::string quoted(const std::string& s) {
    std::string q(1, '"');
    q += s;
    q += '"';
    return q;
}

bool sameText(std::string a, std::string b) {
    auto up = [](std::string& s) { std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); }); };
    up(a);
    up(b);
    return a == b;
}

class EncodeTest : public testing::Test {
protected:
    fake::ScratchDir dir{"encode"};
    fake::EnvVar log{"VEXA_FAKE_LOG", dir / "log.txt"};
    std::unique_ptr<fake::InstalledEncoders> encoders = std::make_unique<fake::InstalledEncoders>();
    std::vector<MessageRequest> messages;
    TInstalize& w = *window;

    void SetUp() override {
        forms::SetMessageResponder([this](const MessageRequest& r) {
            messages.push_back(r);
            return static_cast<int>(forms::mrOk);
        });
        w.files2.Clear();
        w.Compfiles.Clear();
        w.Low.SetChecked(true);
        w.Layer3.SetChecked(true);
        w.Stereo.SetChecked(true);
        w.Keep.SetChecked(true);
        w.Bits.SetItemIndex(6);
        ASSERT_EQ(ChannelMode, "Stereo");
        ASSERT_TRUE(CreateDirectoryA((dir / "out").c_str(), nullptr));
        w.Savedir.SetCaption(dir / "out\\");
        // The stand-in's outputs are no MPEG audio: here every one passes the check, which
        // the program tests put to the real outputs and faults.
        encoding::SetOutputChecker([this](const std::string& output, const std::string&, const std::string&) {
            checked.push_back(output);
            return std::string();
        });
    }
    void TearDown() override {
        forms::SetMessageResponder(nullptr);
        encoding::SetOutputChecker(nullptr);
    }
    std::vector<std::string> checked;

    // A source folder of the scratch dir with one wave in it; returns the folder with its "\".
    std::string wave(const std::string& folder, const std::string& name) {
        const std::string d = dir / (folder + "\\");
        CreateDirectoryA(d.c_str(), nullptr);
        fake::writeFile(d + name, "wave " + name);
        return d;
    }
    void add(const std::string& folder, const std::string& name) {
        w.files2.Add(name);
        w.Compfiles.Add(folder + name);
    }
    std::vector<fake::Run> runs() { return fake::readLog(dir / "log.txt"); }
    std::vector<std::string> texts() {
        std::vector<std::string> t;
        for (const MessageRequest& m : messages) t.push_back(m.text);
        return t;
    }
    void expectAllDone() {
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, "All done !!");
        EXPECT_EQ(messages[0].type, MsgType::Information);
        EXPECT_EQ(w.files2.Count(), 0);
        EXPECT_EQ(w.Compfiles.Count(), 0);
    }
};

// ------------------------------------------------------------ command lines

struct Settings {
    const char* what;
    bool high;
    forms::RadioButton TInstalize::*mode;
    int bits;            // index in Bits
    int joint;           // index in Joint, -1: leave as the mode click left it
    forms::RadioButton TInstalize::*layer;
    const char* ext;
    const char* tail;    // what follows the paths (Low) or the encoder (High)
};

// Every mode, every layer, the joint bits, 94 and 320 kbit/s (the four examples have their own test).
const Settings kSettings[] = {
    {"High Stereo 94, Layer I checked", true, &TInstalize::Stereo, 4, -1, &TInstalize::Layer1, "mp3",
     " -QUIT -94 -PRIO=HIGHEST "},
    {"High Mono 320", true, &TInstalize::Mono, 11, -1, &TInstalize::Layer3, "mp3", " -QUIT -320 -MONO -PRIO=HIGHEST "},
    {"Low Stereo 128 III: empty switches add nothing", false, &TInstalize::Stereo, 6, -1, &TInstalize::Layer3, "mp3",
     " -M0 -B64"},
    {"Low Stereo 94 I", false, &TInstalize::Stereo, 4, -1, &TInstalize::Layer1, "mpg", " -M0 -B47 -L1"},
    {"Low Mono 94 II", false, &TInstalize::Mono, 4, -1, &TInstalize::Layer2, "mp2", " -M3 -B94 -L2"},
    {"Low Dual 320 III", false, &TInstalize::Dual, 11, -1, &TInstalize::Layer3, "mp3", " -M2 -B160"},
    {"Low Mono 320 I", false, &TInstalize::Mono, 11, -1, &TInstalize::Layer1, "mpg", " -M3 -B320 -L1"},
    {"Low Joint 4 320 III", false, &TInstalize::Joints, 11, 0, &TInstalize::Layer3, "mp3", " -M1 -B160 -N4"},
    {"Low Joint 8 48 I", false, &TInstalize::Joints, 0, 1, &TInstalize::Layer1, "mpg", " -M1 -B24 -N8 -L1"},
    {"Low Joint 12 94 II", false, &TInstalize::Joints, 4, 2, &TInstalize::Layer2, "mp2", " -M1 -B47 -N12 -L2"},
};

TEST_F(EncodeTest, SettingsGiveTheirCommandLines) {
    const std::string src = wave("Wave", "Track01.WAV");
    for (const Settings& s : kSettings) {
        SCOPED_TRACE(s.what);
        messages.clear();
        DeleteFileA((dir / "log.txt").c_str());
        w.Low.SetChecked(true);  // the Low-only radios can be chosen
        (w.*s.layer).SetChecked(true);
        (w.*s.mode).SetChecked(true);
        if (s.joint >= 0) w.Joint.SetItemIndex(s.joint);
        w.Bits.SetItemIndex(s.bits);
        if (s.high) w.High.SetChecked(true);
        add(src, "Track01.WAV");
        w.Encode.Click();

        const std::string out = dir / "out\\Track01." + s.ext;
        const std::vector<fake::Run> r = runs();
        ASSERT_EQ(r.size(), 1u);
        if (s.high)
            EXPECT_EQ(r[0].commandLine,
                      fake::winDir() + "Bladeenc.exe" + s.tail + "\"" + src + "Track01.WAV\" >> C:\\hmm.txt");
        else
            EXPECT_EQ(r[0].commandLine,
                      fake::winDir() + "Codec.exe \"" + src + "Track01.WAV\" \"" + out + "\"" + s.tail);
        EXPECT_EQ(r[0].show, s.high ? 1u : 0u);  // High's console shown, Low's hidden
        EXPECT_EQ(fake::readFile(out), "encoded " + src + "Track01.WAV\n");
        EXPECT_FALSE(fake::exists(src + "Track01.mp3"));  // High's file beside the source was moved
        expectAllDone();
    }
    EXPECT_FALSE(fake::exists("C:\\hmm.txt"));  // the tail is only text on the command line
}

// The four example command lines, byte for byte, with the song at C:\Wave\song.wav and
// the output folder C:\Out\ (made for the test and removed afterwards).
TEST_F(EncodeTest, TheFourExampleCommandLines) {
    const bool hadWave = fake::exists("C:\\Wave"), hadOut = fake::exists("C:\\Out");
    CreateDirectoryA("C:\\Wave", nullptr);
    CreateDirectoryA("C:\\Out", nullptr);
    struct Cleanup {
        bool wave, out;
        ~Cleanup() {
            for (const char* f : {"C:\\Wave\\song.wav", "C:\\Wave\\song.mp3", "C:\\Out\\song.mp3", "C:\\Out\\song.mp2"})
                DeleteFileA(f);
            if (!wave) RemoveDirectoryA("C:\\Wave");
            if (!out) RemoveDirectoryA("C:\\Out");
        }
    } cleanup{hadWave, hadOut};
    fake::writeFile("C:\\Wave\\song.wav", "wave");
    w.Savedir.SetCaption("C:\\Out\\");
    struct Example {
        bool high;
        forms::RadioButton TInstalize::*mode;
        int bits;
        forms::RadioButton TInstalize::*layer;
        const char* line;  // after WinDir
    } examples[] = {
        {true, &TInstalize::Stereo, 6, &TInstalize::Layer3,
         "Bladeenc.exe -QUIT -128 -PRIO=HIGHEST \"C:\\Wave\\song.wav\" >> C:\\hmm.txt"},
        {true, &TInstalize::Mono, 0, &TInstalize::Layer3,
         "Bladeenc.exe -QUIT -48 -MONO -PRIO=HIGHEST \"C:\\Wave\\song.wav\" >> C:\\hmm.txt"},
        {false, &TInstalize::Joints, 6, &TInstalize::Layer2,
         "Codec.exe \"C:\\Wave\\song.wav\" \"C:\\Out\\song.mp2\" -M1 -B64 -N16 -L2"},
        {false, &TInstalize::Mono, 6, &TInstalize::Layer3,
         "Codec.exe \"C:\\Wave\\song.wav\" \"C:\\Out\\song.mp3\" -M3 -B128"},
    };
    for (const Example& e : examples) {
        SCOPED_TRACE(e.line);
        DeleteFileA((dir / "log.txt").c_str());
        messages.clear();
        w.Low.SetChecked(true);
        (w.*e.layer).SetChecked(true);
        (w.*e.mode).SetChecked(true);
        w.Bits.SetItemIndex(e.bits);
        if (e.high) w.High.SetChecked(true);
        add("C:\\Wave\\", "song.wav");
        w.Encode.Click();
        const std::vector<fake::Run> r = runs();
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].commandLine, fake::winDir() + e.line);
        expectAllDone();
    }
}

// High has no switch for Joint Stereo and Dual mono: the previous job's mode switch stays.
TEST_F(EncodeTest, HighJointAndDualKeepThePreviousModeSwitch) {
    const std::string src = wave("Wave", "a.wav");
    struct Step {
        bool high;
        forms::RadioButton TInstalize::*mode;
        const char* tail;
    } steps[] = {
        {false, &TInstalize::Mono, " -M3 -B128"},
        {true, &TInstalize::Joints, " -QUIT -128 -M3 -PRIO=HIGHEST "},
        {true, &TInstalize::Mono, " -QUIT -128 -MONO -PRIO=HIGHEST "},
        {true, &TInstalize::Dual, " -QUIT -128 -MONO -PRIO=HIGHEST "},
        {false, &TInstalize::Dual, " -M2 -B64"},
        {true, &TInstalize::Dual, " -QUIT -128 -M2 -PRIO=HIGHEST "},
        {true, &TInstalize::Stereo, " -QUIT -128 -PRIO=HIGHEST "},
        {true, &TInstalize::Joints, " -QUIT -128 -PRIO=HIGHEST "},
    };
    std::size_t n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(n);
        w.Low.SetChecked(true);
        (w.*s.mode).SetChecked(true);
        if (s.high) w.High.SetChecked(true);
        add(src, "a.wav");
        w.Encode.Click();
        const std::vector<fake::Run> r = runs();
        ASSERT_EQ(r.size(), ++n);
        const std::string& line = r.back().commandLine;
        if (s.high)
            EXPECT_EQ(line, fake::winDir() + "Bladeenc.exe" + s.tail + "\"" + src + "a.wav\" >> C:\\hmm.txt");
        else
            EXPECT_EQ(line, fake::winDir() + "Codec.exe \"" + src + "a.wav\" \"" + dir / "out\\a.mp3\"" + s.tail);
    }
}

// ------------------------------------------------------------ the status dialog

TEST_F(EncodeTest, StatusDialogShowsTheJobWhileTheEncoderRuns) {
    // A path longer than the label: the label keeps its size and cuts it.
    const std::string src = wave("A folder with a rather long name to go past the label", "Song.wav");
    struct Case {
        bool high;
        std::string input, output, bit, mode, layer;
    } cases[] = {
        {true, quoted(src + "Song.wav"), quoted(dir / "out\\Song.mp3"), "48 KBit/S", "Mono", "Layer III"},
        {false, src + "Song.wav", dir / "out\\Song.mpg", " 48 KBit/S", "Mono", "Layer I"},
    };
    // Kept as artefacts when the test runs under the project's scripts.
    char build[MAX_PATH];
    const DWORD n = GetEnvironmentVariableA("VEXA_BUILD", build, MAX_PATH);
    std::string shots;
    if (n > 0 && n < MAX_PATH) {
        shots = "Z:" + std::string(build) + "/screenshots/";
        std::replace(shots.begin(), shots.end(), '/', '\\');
        CreateDirectoryA(shots.c_str(), nullptr);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.high ? "High" : "Low");
        std::unique_ptr<fake::EnvVar> shot;
        if (!shots.empty())
            shot = std::make_unique<fake::EnvVar>("VEXA_FAKE_SHOT", shots + (c.high ? "status-high.bmp" : "status-low.bmp"));
        DeleteFileA((dir / "log.txt").c_str());
        messages.clear();
        w.Low.SetChecked(true);
        w.Layer1.SetChecked(true);  // High shows Layer III all the same
        w.Mono.SetChecked(true);
        w.Bits.SetItemIndex(0);
        if (c.high) w.High.SetChecked(true);
        add(src, "Song.wav");
        w.Encode.Click();
        const std::vector<fake::Run> r = runs();
        ASSERT_EQ(r.size(), 1u);
        ASSERT_TRUE(r[0].dialog) << "no status dialog while the encoder ran";
        EXPECT_TRUE(r[0].dialogVisible);
        EXPECT_EQ(r[0].ownerEnabled, 0);  // the main window is disabled
        EXPECT_EQ(r[0].clientSize, "293,173");
        const std::vector<std::string> want = {"Compressing:", "From", c.input, "To", c.output, " Bitrate ",
                                               c.bit, " Mode ", c.mode, " Layer ", c.layer};
        EXPECT_EQ(r[0].texts, want);
        ASSERT_EQ(r[0].widths.size(), want.size());
        EXPECT_EQ(r[0].widths[2], 257);  // fixed-size labels
        EXPECT_EQ(r[0].widths[4], 257);
        EXPECT_EQ(r[0].widths[6], 65);
        // Centred on the screen by its outer size.
        int left = 0, top = 0, width = 0, height = 0;
        ASSERT_EQ(sscanf(r[0].dialogRect.c_str(), "%d,%d,%d,%d", &left, &top, &width, &height), 4);
        EXPECT_EQ(left, (GetSystemMetrics(SM_CXSCREEN) - width) / 2);
        EXPECT_EQ(top, (GetSystemMetrics(SM_CYSCREEN) - height) / 2);
        expectAllDone();
    }
    // Gone after its job.
    EXPECT_EQ(FindWindowA(nullptr, "Compressing -= Please Wait =-"), nullptr);
}

// ------------------------------------------------------------ the batch

TEST_F(EncodeTest, OneRunPerEntryAndTheCodecLivesForTheBatch) {
    fake::writeFile(fake::winDir() + "Codec.EXE", "a stale copy that cannot run");
    const std::string a = wave("A", "one.wav"), b = wave("B", "two.wav");
    wave("A", "three.wav");
    add(a, "one.wav");
    add(b, "two.wav");
    add(a, "three.wav");
    w.Encode.Click();
    const std::vector<fake::Run> r = runs();
    ASSERT_EQ(r.size(), 3u);
    const char* names[] = {"one", "two", "three"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(sameText(r[i].module, fake::winDir() + "Codec.exe")) << r[i].module;  // a fresh copy ran
        EXPECT_NE(r[i].commandLine.find(std::string(names[i]) + ".wav\""), std::string::npos);
        EXPECT_TRUE(fake::exists(dir / "out\\" + names[i] + ".mp3"));
    }
    expectAllDone();
    EXPECT_FALSE(fake::exists(fake::winDir() + "Codec.EXE"));
    EXPECT_TRUE(fake::exists(fake::winDir() + "MP3.DAT"));

    // High runs Bladeenc.exe once per entry and leaves no Codec.EXE behind either.
    messages.clear();
    DeleteFileA((dir / "log.txt").c_str());
    w.High.SetChecked(true);
    add(b, "two.wav");
    add(a, "one.wav");
    w.Encode.Click();
    const std::vector<fake::Run> h = runs();
    ASSERT_EQ(h.size(), 2u);
    for (const fake::Run& run : h) EXPECT_TRUE(sameText(run.module, fake::winDir() + "Bladeenc.exe")) << run.module;
    expectAllDone();
    EXPECT_FALSE(fake::exists(fake::winDir() + "Codec.EXE"));
}

TEST_F(EncodeTest, KeepOrDeleteTheWaves) {
    struct Case {
        bool high, keep;
    } cases[] = {{false, true}, {false, false}, {true, true}, {true, false}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.high ? "High" : "Low") + (c.keep ? " keep" : " delete"));
        messages.clear();
        checked.clear();
        std::string folder = "K";
        folder += std::to_string(n++);
        const std::string src = wave(folder, "x.wav");
        wave(folder, "y.wav");
        if (c.high) w.High.SetChecked(true); else w.Low.SetChecked(true);
        if (c.keep) w.Keep.SetChecked(true); else w.Delete.SetChecked(true);
        w.Savedir.SetCaption(src);  // beside the sources: nothing else to tell them apart
        add(src, "x.wav");
        add(src, "y.wav");
        w.Encode.Click();
        for (const char* name : {"x", "y"}) {
            EXPECT_EQ(fake::exists(src + name + ".wav"), c.keep) << name;
            EXPECT_EQ(fake::readFile(src + name + ".mp3"), "encoded " + src + name + ".wav\n");
        }
        // Delete checks each output before its wave goes; Keep checks nothing.
        const std::vector<std::string> asked = c.keep ? std::vector<std::string>() : std::vector<std::string>{src + "x.mp3", src + "y.mp3"};
        EXPECT_EQ(checked, asked);
        expectAllDone();
    }
}

TEST_F(EncodeTest, OneNameFromTwoFolders) {
    for (bool high : {false, true}) {
        SCOPED_TRACE(high ? "High" : "Low");
        messages.clear();
        DeleteFileA((dir / "log.txt").c_str());
        const std::string a = wave(high ? "HA" : "LA", "Same.wav"), b = wave(high ? "HB" : "LB", "Same.wav");
        if (high) w.High.SetChecked(true); else w.Low.SetChecked(true);
        w.Delete.SetChecked(true);
        add(a, "Same.wav");
        add(b, "Same.wav");
        w.Encode.Click();
        const std::vector<fake::Run> r = runs();
        ASSERT_EQ(r.size(), 2u);
        EXPECT_EQ(fake::readFile(dir / "out\\Same.mp3"), "encoded " + b + "Same.wav\n");  // the later result
        EXPECT_FALSE(fake::exists(a + "Same.wav"));
        EXPECT_FALSE(fake::exists(b + "Same.wav"));
        if (!high) {  // the codec was handed the same output path twice
            EXPECT_EQ(r[0].commandLine.substr(r[0].commandLine.find("\" \"")),
                      r[1].commandLine.substr(r[1].commandLine.find("\" \"")));
        }
        expectAllDone();
    }
}

// ------------------------------------------------------------ no file lost, no failure hidden

TEST_F(EncodeTest, HighIntoTheSourceFolderKeepsTheEncodedFile) {
    const std::string src = wave("Here", "Piece.wav");
    std::string lowerDir = src;  // the same folder, spelt differently
    std::transform(lowerDir.begin(), lowerDir.end(), lowerDir.begin(), [](unsigned char ch) { return std::tolower(ch); });
    w.High.SetChecked(true);
    w.Delete.SetChecked(true);
    w.Savedir.SetCaption(lowerDir);
    add(src, "Piece.wav");
    w.Encode.Click();
    EXPECT_EQ(fake::readFile(src + "Piece.mp3"), "encoded " + src + "Piece.wav\n");
    EXPECT_FALSE(fake::exists(src + "Piece.wav"));
    expectAllDone();
}

// An output folder that cannot be written (here: none there) is named before any job, in
// either quality: nothing runs, no wave is touched, the list stays.
TEST_F(EncodeTest, AnOutputFolderThatCannotBeWrittenStopsTheBatchBeforeItsFirstJob) {
    for (bool high : {true, false}) {
        SCOPED_TRACE(high ? "High" : "Low");
        messages.clear();
        const std::string src = wave("Src", "Tune.wav");
        if (high) w.High.SetChecked(true); else w.Low.SetChecked(true);
        w.Delete.SetChecked(true);
        const std::string out = dir / "no such folder\\";
        w.Savedir.SetCaption(out);
        add(src, "Tune.wav");
        w.Encode.Click();
        EXPECT_TRUE(runs().empty());
        EXPECT_EQ(fake::readFile(src + "Tune.wav"), "wave Tune.wav");
        EXPECT_FALSE(fake::exists(src + "Tune.mp3"));
        EXPECT_FALSE(fake::exists(fake::winDir() + "Codec.EXE"));
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, "The output folder " + out + " cannot be written. Choose another folder.");
        EXPECT_EQ(messages[0].type, MsgType::Error);
        EXPECT_EQ(w.files2.Items(), std::vector<std::string>{"Tune.wav"});
        EXPECT_EQ(w.Compfiles.Items(), std::vector<std::string>{src + "Tune.wav"});
        w.files2.Clear();
        w.Compfiles.Clear();
    }
}

// An encoder that writes nothing, next to a stale output from an earlier run: that source
// stays, is reported, and stays listed (both halves, in order); the others go.
TEST_F(EncodeTest, FailedEntriesAreReportedAndKept) {
    for (bool high : {false, true}) {
        SCOPED_TRACE(high ? "High" : "Low");
        messages.clear();
        const std::string a = wave(high ? "H1" : "L1", "a.wav"), b = wave(high ? "H2" : "L2", "b.wav");
        wave(high ? "H1" : "L1", "c.wav");
        wave(high ? "H2" : "L2", "d.wav");
        fake::writeFile(dir / "out\\b.mp3", "stale");
        fake::writeFile(b + "b.mp3", "stale beside");
        fake::writeFile(dir / "out\\d.mp3", "stale");
        fake::EnvVar skip("VEXA_FAKE_SKIP", high ? "H2" : "L2");
        if (high) w.High.SetChecked(true); else w.Low.SetChecked(true);
        w.Delete.SetChecked(true);
        add(a, "a.wav");
        add(b, "b.wav");
        add(a, "c.wav");
        add(b, "d.wav");
        w.Encode.Click();
        EXPECT_FALSE(fake::exists(a + "a.wav"));
        EXPECT_FALSE(fake::exists(a + "c.wav"));
        EXPECT_TRUE(fake::exists(b + "b.wav"));
        EXPECT_TRUE(fake::exists(b + "d.wav"));
        EXPECT_EQ(fake::readFile(dir / "out\\b.mp3"), "stale");  // nothing moved over it
        EXPECT_EQ(fake::readFile(dir / "out\\c.mp3"), "encoded " + a + "c.wav\n");
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].type, MsgType::Error);
        EXPECT_EQ(messages[0].text, "These files could not be encoded:\n" + b + "b.wav\n" + b + "d.wav");
        EXPECT_EQ(w.files2.Items(), (std::vector<std::string>{"b.wav", "d.wav"}));
        EXPECT_EQ(w.Compfiles.Items(), (std::vector<std::string>{b + "b.wav", b + "d.wav"}));
        w.files2.Clear();
        w.Compfiles.Clear();
    }
}

// The reason the system gave for a start it refused, read off the end message's line of
// `source`: the same for every entry of a batch, naming the program, with nothing left of
// the system's placeholders.
std::string refusal(const std::string& message, const std::string& source) {
    const std::string lead = source + " (the encoder could not be started: ";
    const std::size_t at = message.find(lead);
    if (at == std::string::npos) return "";
    const std::size_t from = at + lead.size(), end = message.find('\n', from);
    std::string why = message.substr(from, (end == std::string::npos ? message.size() : end) - from);
    if (!why.empty() && why.back() == ')') why.pop_back();
    return why;
}

// Without Bladeenc.exe a High batch says so before its first job; a codec that is no
// program fails entry by entry. Either way every wave and entry stays.
TEST_F(EncodeTest, AMissingEncoderKeepsEveryWaveAndEntry) {
    for (bool high : {true, false}) {
        SCOPED_TRACE(high ? "no Bladeenc.exe" : "MP3.DAT is no program");
        messages.clear();
        if (high)
            DeleteFileA((fake::winDir() + "Bladeenc.exe").c_str());
        else
            fake::writeFile(fake::winDir() + "MP3.DAT", "not a program");
        const std::string src = wave("M", "m1.wav");
        wave("M", "m2.wav");
        if (high) w.High.SetChecked(true); else w.Low.SetChecked(true);
        w.Delete.SetChecked(true);
        add(src, "m1.wav");
        add(src, "m2.wav");
        w.Encode.Click();
        EXPECT_TRUE(runs().empty());
        EXPECT_TRUE(fake::exists(src + "m1.wav"));
        EXPECT_TRUE(fake::exists(src + "m2.wav"));
        if (high) {
            EXPECT_EQ(texts(), std::vector<std::string>{"The encoder " + fake::winDir() +
                                                        "Bladeenc.exe is missing. Please reinstall."});
        } else {
            ASSERT_EQ(texts().size(), 1u);
            const std::string why = refusal(texts()[0], src + "m1.wav");
            EXPECT_NE(why.find("Codec.exe"), std::string::npos) << why;
            EXPECT_EQ(why.find("%1"), std::string::npos) << why;
            EXPECT_EQ(texts()[0], "These files could not be encoded:\n" + encoding::failedSourceLine(src + "m1.wav", why) +
                                      "\n" + encoding::failedSourceLine(src + "m2.wav", why));
        }
        EXPECT_EQ(w.files2.Count(), 2);
        EXPECT_FALSE(fake::exists(fake::winDir() + "Codec.EXE"));
        w.files2.Clear();
        w.Compfiles.Clear();
    }
}

TEST_F(EncodeTest, ManyFailuresAreCountedAfterTwenty) {
    fake::writeFile(fake::winDir() + "MP3.DAT", "not a program");  // every job fails at once
    const std::string src = wave("Many", "w00.wav");
    for (int i = 0; i < 23; ++i) {
        std::string name = i < 10 ? "w0" : "w";
        name += std::to_string(i);
        name += ".wav";
        add(src, name);
    }
    w.Encode.Click();
    ASSERT_EQ(messages.size(), 1u);
    const std::string why = refusal(messages[0].text, w.Compfiles.Item(0));
    ASSERT_FALSE(why.empty()) << messages[0].text;
    std::string want = "These files could not be encoded:";
    for (int i = 0; i < 20; ++i) {
        want += '\n';
        want += encoding::failedSourceLine(w.Compfiles.Item(i), why);
    }
    want += "\n... and 3 more";
    EXPECT_EQ(messages[0].text, want);
    EXPECT_EQ(w.files2.Count(), 23);
    EXPECT_EQ(w.Compfiles.Count(), 23);
    EXPECT_EQ(w.files2.Item(22), "w22.wav");
    EXPECT_EQ(w.Compfiles.Item(22), src + "w22.wav");
}

// A command line over 512 characters is not cut and not run; its job failed.
TEST_F(EncodeTest, OverlongCommandLineIsNotRun) {
    const std::string longFolder(150, 's');
    const std::string src = wave(longFolder, std::string(60, 'n') + ".wav");
    const std::string name = std::string(60, 'n') + ".wav";
    const std::string out = dir / (std::string(150, 'o') + "\\");
    ASSERT_TRUE(CreateDirectoryA(out.c_str(), nullptr));
    ASSERT_GT(fake::winDir().size() + 9 + 6 + (src + name).size() + (out.size() + name.size()) + 10, 512u);
    w.Savedir.SetCaption(out);
    w.Delete.SetChecked(true);
    add(src, name);
    w.Encode.Click();
    EXPECT_TRUE(runs().empty());
    EXPECT_TRUE(fake::exists(src + name));
    EXPECT_EQ(texts(), std::vector<std::string>{"These files could not be encoded:\n" + src + name +
                                                " (the encoder could not be started: its command line is longer than "
                                                "512 characters)"});
}

// The encoder that was meant: a Windows directory with blanks next to a program named
// after its first word.
TEST_F(EncodeTest, TheEncoderThatWasMeantRuns) {
    const std::string spaced = dir / "Win Dir\\";
    ASSERT_TRUE(CreateDirectoryA(spaced.c_str(), nullptr));
    ASSERT_TRUE(CopyFileA(fake::encoderPath().c_str(), (spaced + "Codec.exe").c_str(), FALSE));
    ASSERT_TRUE(CopyFileA(fake::encoderPath().c_str(), (dir / "Win.exe").c_str(), FALSE));
    const std::string src = wave("W", "w.wav");
    PrepareEncodeJob(spaced + "Codec.exe", src + "w.wav", dir / "out\\w.mp3", "128 KBit/S", "Stereo", "", "Layer III");
    const std::vector<fake::Run> r = runs();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_TRUE(sameText(r[0].module, spaced + "Codec.exe")) << r[0].module;
    EXPECT_EQ(r[0].commandLine, spaced + "Codec.exe \"" + src + "w.wav\" \"" + dir / "out\\w.mp3\" -M0 -B64");
}

// ------------------------------------------------------------ errors before any job

TEST_F(EncodeTest, EmptyListAsksForFiles) {
    w.Encode.Click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "You have to add files before Encoding");
    EXPECT_EQ(messages[0].type, MsgType::Information);
    EXPECT_FALSE(fake::exists(fake::winDir() + "Codec.EXE"));
    EXPECT_TRUE(runs().empty());
}

TEST_F(EncodeTest, NothingSelectedIsAListError) {
    struct Case {
        const char* what;
        bool high;
        bool jointStereo;
        bool bitsNone;
    } cases[] = {{"High, no rate", true, false, true},
                 {"Low, no rate", false, false, true},
                 {"Low Joint Stereo, no joint bits", false, true, false}};
    const std::string src = wave("E", "e.wav");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        DeleteFileA((fake::winDir() + "Codec.EXE").c_str());
        w.Low.SetChecked(true);
        (c.jointStereo ? w.Joints : w.Stereo).SetChecked(true);
        if (c.jointStereo) w.Joint.SetItemIndex(4);
        w.Bits.SetItemIndex(c.bitsNone ? -1 : 6);
        if (c.high) w.High.SetChecked(true);
        w.files2.Clear();
        w.Compfiles.Clear();
        add(src, "e.wav");
        w.Encode.Click();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, "List index out of bounds (-1)");  // ")" sorts before "."
        EXPECT_TRUE(messages[0].errorReport);
        EXPECT_TRUE(runs().empty());
        EXPECT_EQ(w.files2.Count(), 1);
        EXPECT_EQ(w.Compfiles.Count(), 1);
        // Low made its codec copy before it read the lists; it stays until the next Low batch.
        EXPECT_EQ(fake::exists(fake::winDir() + "Codec.EXE"), !c.high);
    }
}

// A short real wave file (16-bit PCM stereo, 44.1 kHz, silence) the media player can open.
void writeWave(const std::string& path, int frames) {
    auto u32 = [](std::string& s, std::uint32_t v) { for (int i = 0; i < 4; ++i) s += static_cast<char>(v >> (8 * i)); };
    auto u16 = [](std::string& s, std::uint16_t v) { s += static_cast<char>(v); s += static_cast<char>(v >> 8); };
    const std::uint32_t bytes = static_cast<std::uint32_t>(frames) * 4;
    std::string w = "RIFF";
    u32(w, 36 + bytes);
    w += "WAVEfmt ";
    u32(w, 16);
    u16(w, 1);
    u16(w, 2);
    u32(w, 44100);
    u32(w, 44100 * 4);
    u16(w, 4);
    u16(w, 16);
    w += "data";
    u32(w, bytes);
    w += std::string(bytes, '\0');
    fake::writeFile(path, w);
}

// The preview device is closed by a batch, and left alone when there is nothing to encode.
TEST_F(EncodeTest, BatchClosesThePreview) {
    const std::string src = wave("P", "p.wav");
    writeWave(src + "preview.wav", 44100);
    w.Player.FileName = src + "preview.wav";
    try {
        w.Player.Open();
    } catch (const forms::EMCIDeviceError& e) {
        GTEST_SKIP() << "the media player cannot open a wave here: " << e.what();
    }
    ASSERT_TRUE(w.Player.IsOpen());
    w.Encode.Click();  // empty list
    EXPECT_EQ(texts(), std::vector<std::string>{"You have to add files before Encoding"});
    EXPECT_TRUE(w.Player.IsOpen());
    messages.clear();
    add(src, "p.wav");
    w.Encode.Click();
    EXPECT_FALSE(w.Player.IsOpen());
    expectAllDone();
}

// The finish gives the main window the focus and reads the browser's file list again,
// with or without failures.
TEST_F(EncodeTest, FinishFocusesAndReadsTheFileListAgain) {
    const std::string src = wave("F", "f1.wav");
    wave("F", "f2.wav");
    w.Files.SetDirectory(src);
    ASSERT_EQ(w.Files.Items(), (std::vector<std::string>{"f1.wav", "f2.wav"}));
    fake::EnvVar skip("VEXA_FAKE_SKIP", "f2.wav");
    w.Delete.SetChecked(true);
    add(src, "f1.wav");
    add(src, "f2.wav");
    SetFocus(nullptr);
    w.Encode.Click();
    EXPECT_EQ(w.Files.Items(), std::vector<std::string>{"f2.wav"});  // f1.wav was encoded and deleted
    const HWND focus = GetFocus();
    EXPECT_TRUE(focus == w.Handle() || IsChild(w.Handle(), focus));
    EXPECT_EQ(w.files2.Items(), std::vector<std::string>{"f2.wav"});
}

// Last: ends the (test's) program loop.
TEST_F(EncodeTest, ZZ_NoMp3DatEndsTheProgramWithCodeOne) {
    encoders.reset();
    encoders = std::make_unique<fake::InstalledEncoders>(false);
    const std::string src = wave("Q", "q.wav");
    add(src, "q.wav");
    w.Encode.Click();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Could not find file MP3.DAT.. Please reinstall.");
    EXPECT_EQ(messages[0].type, MsgType::Error);
    EXPECT_TRUE(forms::app().Terminated());
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 1u);
    EXPECT_TRUE(runs().empty());
    EXPECT_EQ(w.files2.Count(), 1);
}

} // namespace
