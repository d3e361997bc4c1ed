// The real program as a process, driven from outside as a person would: list entries
// put in through the list boxes' own messages, the Encode button pressed, the real
// message boxes read and answered, the exit code checked.
#include <gtest/gtest.h>

#include <windows.h>

#include "FakeEncoder.h"
#include "ProgramDriver.h"

namespace {

using drive::Program;

using fake::KeepOptionsFile;

} // namespace

TEST(Program, NoMp3DatShowsTheErrorThenEndsWithCodeOne) {
    KeepOptionsFile options;
    fake::InstalledEncoders encoders(false);
    fake::ScratchDir dir("program-nodat");
    fake::writeFile(dir / "a.wav", "wave");
    Program p;
    ASSERT_NE(p.main(), nullptr) << "the main window did not come up";
    ASSERT_TRUE(p.addEntry(dir.path(), "a.wav"));
    ASSERT_TRUE(p.pressEncode());
    const drive::MessageBoxSeen box = drive::answerMessageBox(p.pid());
    EXPECT_EQ(box.title, "Error");
    EXPECT_EQ(box.text, "Could not find file MP3.DAT.. Please reinstall.");
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_FALSE(fake::exists(fake::winDir() + "Codec.EXE"));
    EXPECT_TRUE(fake::exists(dir / "a.wav"));
}

TEST(Program, LowBatchEndsWithAllDoneAndExitsWithZero) {
    KeepOptionsFile options;
    fake::InstalledEncoders encoders;
    fake::ScratchDir dir("program-batch");
    fake::EnvVar log("VEXA_FAKE_LOG", dir / "log.txt");
    fake::writeFile(dir / "a.wav", "wave a");
    fake::writeFile(dir / "b.wav", "wave b");
    Program p;
    ASSERT_NE(p.main(), nullptr);
    ASSERT_TRUE(p.addEntry(dir.path(), "a.wav"));
    ASSERT_TRUE(p.addEntry(dir.path(), "b.wav"));
    ASSERT_TRUE(p.setOutputDir(dir.path()));
    ASSERT_TRUE(p.pressEncode());
    const drive::MessageBoxSeen box = drive::answerMessageBox(p.pid());
    EXPECT_EQ(box.title, "Information");
    EXPECT_EQ(box.text, "All done !!");
    EXPECT_EQ(fake::readLog(dir / "log.txt").size(), 2u);
    EXPECT_EQ(fake::readFile(dir / "a.mp3"), "encoded " + dir / "a.wav\n");
    EXPECT_EQ(fake::readFile(dir / "b.mp3"), "encoded " + dir / "b.wav\n");
    PostMessageA(p.main(), WM_CLOSE, 0, 0);
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_FALSE(fake::exists(fake::winDir() + "Codec.EXE"));
}

// The whole road with the real encoders: run by real_batch.sh, which makes the waves,
// installs the encoders and decodes every output on the Linux side afterwards.
namespace {

// The folder real_batch.sh made the waves in, with a trailing backslash; empty otherwise.
std::string realDir() {
    char folder[MAX_PATH];
    const DWORD n = GetEnvironmentVariableA("VEXA_REAL_DIR", folder, MAX_PATH);
    return n == 0 || n >= MAX_PATH ? std::string() : std::string(folder) + "\\";
}

// Both tones of real_batch.sh encoded into `out` with the settings as they stand.
void encodeBothTones(Program& p, const std::string& dir, const std::string& out) {
    ASSERT_TRUE(CreateDirectoryA(out.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    ASSERT_TRUE(p.addEntry(dir, "tone440.wav"));
    ASSERT_TRUE(p.addEntry(dir, "tone880.wav"));
    ASSERT_TRUE(p.setOutputDir(out));
    ASSERT_TRUE(p.pressEncode());
    const drive::MessageBoxSeen box = drive::answerMessageBox(p.pid());
    EXPECT_EQ(box.text, "All done !!");
    // The batch ends by emptying its list once the message is answered: entries added
    // before that would be emptied with it.
    const std::vector<std::string> none;
    EXPECT_EQ(drive::waitFor(none, [&] { return drive::items(p.batchList()); }), none);
}

} // namespace

TEST(Program, RealEncodersEveryQualityAndLayer) {
    const std::string dir = realDir();
    if (dir.empty()) GTEST_SKIP() << "run by real_batch.sh";
    struct Case {
        const char* name;
        const char* quality;
        const char* layer;
        const char* mode;
        int bits;
    } cases[] = {
        {"high-stereo-128", "High (slow)", "Layer III", "Stereo", 6},
        {"high-mono-64", "High (slow)", "Layer III", "Mono", 2},
        {"low-l1-stereo-192", "Low (quick)", "Layer I", "Stereo", 8},
        {"low-l2-joint-128", "Low (quick)", "Layer II", "Joint Stereo", 6},
        {"low-l2-dual-192", "Low (quick)", "Layer II", "Dual mono", 8},
        {"low-l3-mono-128", "Low (quick)", "Layer III", "Mono", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Program p;
        ASSERT_NE(p.main(), nullptr);
        ASSERT_TRUE(p.choose("Low (quick)"));  // the layer and mode radios are enabled in Low only
        ASSERT_TRUE(p.choose(c.layer));
        ASSERT_TRUE(p.choose(c.mode));
        ASSERT_TRUE(p.choose(c.quality));
        ASSERT_TRUE(p.chooseBitrate(c.bits));
        encodeBothTones(p, dir, dir + c.name + "\\");
        PostMessageA(p.main(), WM_CLOSE, 0, 0);
        EXPECT_EQ(p.exitCode(), 0);
    }
}

// A Low batch in Joint Stereo, then High in the same run: Joint Stereo stays checked, so
// the High line carries the Low batch's " -M1" and the High encoder must take it.
TEST(Program, RealLowJointStereoThenHighInOneRun) {
    const std::string dir = realDir();
    if (dir.empty()) GTEST_SKIP() << "run by real_batch.sh";
    Program p;
    ASSERT_NE(p.main(), nullptr);
    ASSERT_TRUE(p.choose("Low (quick)"));
    ASSERT_TRUE(p.choose("Layer II"));
    ASSERT_TRUE(p.choose("Joint Stereo"));
    ASSERT_TRUE(p.chooseBitrate(6));
    ASSERT_TRUE(CreateDirectoryA((dir + "then-high").c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    encodeBothTones(p, dir, dir + "then-high\\low-l2-joint\\");
    ASSERT_TRUE(p.choose("High (slow)"));
    encodeBothTones(p, dir, dir + "then-high\\high-left-m1\\");
    PostMessageA(p.main(), WM_CLOSE, 0, 0);
    EXPECT_EQ(p.exitCode(), 0);
}

// The program as the setup program installed it, started from its installed path, encodes
// real_batch.sh's tones in High and in Low quality: run by tests/setup/setup_test.sh.
TEST(Program, InstalledEncodesHighAndLow) {
    const std::string dir = realDir();
    char installed[MAX_PATH];
    const DWORD n = GetEnvironmentVariableA("VEXA_INSTALLED_PROGRAM", installed, MAX_PATH);
    if (dir.empty() || n == 0 || n >= MAX_PATH) GTEST_SKIP() << "run by setup_test.sh";
    for (const char* quality : {"High (slow)", "Low (quick)"}) {
        SCOPED_TRACE(quality);
        Program p(installed);
        ASSERT_NE(p.main(), nullptr) << "the installed program did not come up";
        ASSERT_TRUE(p.choose(quality));
        encodeBothTones(p, dir, dir + (quality[0] == 'H' ? "installed-high\\" : "installed-low\\"));
        PostMessageA(p.main(), WM_CLOSE, 0, 0);
        EXPECT_EQ(p.exitCode(), 0);
    }
}

// The installed program as a person meets it, run by tests/setup/standard_user.sh as an
// unprivileged user: first with a Windows folder the person may write (as an administrator
// would), then without rights to it, to Program Files or to C:\ itself. The script checks
// where the files went and decodes the outputs.
namespace {

std::string environment(const char* name) {
    char value[MAX_PATH];
    const DWORD n = GetEnvironmentVariableA(name, value, MAX_PATH);
    return n == 0 || n >= MAX_PATH ? std::string() : std::string(value, n);
}

// Starts the installed program and checks that it comes up with no message box.
void expectQuietStart(Program& p) {
    ASSERT_NE(p.main(), nullptr) << "the main window did not come up";
    EXPECT_EQ(drive::answerMessageBox(p.pid(), 50, 1500).text, "") << "a message box at start";
}

} // namespace

TEST(StandardUser, FirstBatchWithTheSettingsAsTheyCome) {
    const std::string dir = realDir(), installed = environment("VEXA_INSTALLED_PROGRAM");
    const std::string rights = environment("VEXA_WINDOWS_FOLDER");  // "writable" or "refused"
    if (dir.empty() || installed.empty() || rights.empty()) GTEST_SKIP() << "run by standard_user.sh";
    Program p(installed);
    expectQuietStart(p);
    EXPECT_EQ(p.outputDir(), "C:\\");
    ASSERT_TRUE(p.addEntry(dir, "tone440.wav"));
    ASSERT_TRUE(p.pressEncode());
    const drive::MessageBoxSeen box = drive::answerMessageBox(p.pid());
    if (rights == "writable") {
        EXPECT_EQ(box.text, "All done !!");
    } else {
        // Said before any job: the wave and the entry stay.
        EXPECT_EQ(box.title, "Error");
        EXPECT_EQ(box.text, "The output folder C:\\ cannot be written. Choose another folder.");
        EXPECT_EQ(drive::items(p.batchList()), std::vector<std::string>{"tone440.wav"});
        EXPECT_TRUE(fake::exists(dir + "tone440.wav"));
    }
    Sleep(300);
    EXPECT_TRUE(p.running());
    PostMessageA(p.main(), WM_CLOSE, 0, 0);
    EXPECT_EQ(p.exitCode(), 0);
}

TEST(StandardUser, SavedSettingsComeBackAndBothQualitiesEncode) {
    const std::string dir = realDir(), installed = environment("VEXA_INSTALLED_PROGRAM");
    if (dir.empty() || installed.empty() || environment("VEXA_WINDOWS_FOLDER").empty())
        GTEST_SKIP() << "run by standard_user.sh";
    const std::string out = dir + "out\\";
    ASSERT_TRUE(CreateDirectoryA(out.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    {
        Program p(installed);
        expectQuietStart(p);
        ASSERT_TRUE(p.setOutputDir(out));
        ASSERT_TRUE(p.choose("Mono"));
        ASSERT_TRUE(p.press("Save"));
        const drive::MessageBoxSeen box = drive::answerMessageBox(p.pid());
        EXPECT_EQ(box.title, "Information");
        EXPECT_EQ(box.text, "Vexa options and destination directory saved");
        PostMessageA(p.main(), WM_CLOSE, 0, 0);
        EXPECT_EQ(p.exitCode(), 0);
    }
    Program p(installed);
    expectQuietStart(p);
    EXPECT_EQ(p.outputDir(), out);
    EXPECT_EQ(drive::waitFor(std::string("1"), [&] {
                  HWND mono = drive::findChild(p.main(), [](HWND h) { return drive::text(h) == "Mono"; });
                  return std::string(mono && SendMessageW(mono, BM_GETCHECK, 0, 0) == BST_CHECKED ? "1" : "0");
              }),
              "1");
    ASSERT_TRUE(p.choose("Layer III"));
    encodeBothTones(p, dir, out + "low\\");
    ASSERT_TRUE(p.choose("High (slow)"));
    encodeBothTones(p, dir, out + "high\\");
    Sleep(300);
    EXPECT_TRUE(p.running());
    PostMessageA(p.main(), WM_CLOSE, 0, 0);
    EXPECT_EQ(p.exitCode(), 0);
}
