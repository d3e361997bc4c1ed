// The process runner against a real child process: the stand-in encoder records
// the command line, start-up flags, priority and directory it was given.
#include <gtest/gtest.h>

#include <windows.h>

#include <thread>

#include "FakeEncoder.h"
#include "encoding/RunAndWait.h"

namespace {

std::string currentDir() {
    char buf[MAX_PATH];
    const DWORD n = GetCurrentDirectoryA(MAX_PATH, buf);
    return std::string(buf, n);
}

class CurrentDir {
public:
    explicit CurrentDir(const std::string& dir) : old_(currentDir()) { SetCurrentDirectoryA(dir.c_str()); }
    ~CurrentDir() { SetCurrentDirectoryA(old_.c_str()); }
private:
    std::string old_;
};

} // namespace

TEST(RunAndWait, HandsOverTheCommandLineAndReturnsTheExitCode) {
    fake::ScratchDir dir("run");
    fake::EnvVar log("VEXA_FAKE_LOG", dir / "log.txt");
    CurrentDir cwd(dir.path());
    const std::string exe = fake::encoderPath();
    struct Case {
        int show;
        unsigned long exitCode;
        bool named;  // the program also given as the application name
    } cases[] = {{1, 0, true}, {0, 3, true}, {1, 255, false}, {0, 70000, false}};
    std::vector<std::string> lines;
    for (const Case& c : cases) {
        fake::EnvVar code("VEXA_FAKE_EXIT", std::to_string(c.exitCode));
        const std::string out = dir / ("out" + std::to_string(lines.size()) + ".mp2");
        lines.push_back(exe + " \"" + dir / "in.wav" + "\" \"" + out + "\" -M1 -B64 -N16 -L2");
        EXPECT_EQ(RunAndWait(lines.back(), c.show, c.named ? exe : std::string()),
                  static_cast<std::int32_t>(c.exitCode));
        // Waited for: the output is complete when the runner returns.
        EXPECT_EQ(fake::readFile(out), "encoded " + dir / "in.wav" + "\n");
    }
    const std::vector<fake::Run> runs = fake::readLog(dir / "log.txt");
    ASSERT_EQ(runs.size(), std::size(cases));
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(runs[i].commandLine, lines[i]);
        EXPECT_EQ(runs[i].flags, static_cast<unsigned long>(STARTF_USESHOWWINDOW));
        EXPECT_EQ(runs[i].show, static_cast<unsigned>(cases[i].show));
        // Hidden means no console window at all, not a new console asked to hide.
        EXPECT_EQ(runs[i].consoleWindow, cases[i].show == 1);
        // (The priority class is recorded too, but Wine 8 reports every process as normal.)
        EXPECT_EQ(runs[i].cwd + "\\", dir.path());  // the caller's directory
    }
}

TEST(RunAndWait, MissingProgramGivesMinusOne) {
    fake::ScratchDir dir("missing");
    const std::string exe = dir / "Codec.exe";
    EXPECT_EQ(RunAndWait(exe + " \"a.wav\" \"a.mp3\" -M0 -B64", 0), -1);
    EXPECT_EQ(RunAndWait(exe + " \"a.wav\" \"a.mp3\" -M0 -B64", 0, exe), -1);
}

// A start refused for a moment (the program held open with no sharing, by a scanner or the
// copy putting it in place) is tried again; any other refusal fails at once, and says why.
// Each refusal is lifted 100 ms after the first attempt, before a retry would come: a start
// tried again then runs, one that is not stays refused (and runs when asked once more). Held
// throughout the retries, the entry fails. (Named, as the program names its encoders:
// unnamed, Wine's search reports a held program as missing.)
TEST(RunAndWait, OnlyAMomentaryRefusalIsTriedAgain) {
    enum How { Held, HeldThroughout, Missing };
    struct Case {
        const char* what;
        How how;
        bool runs;
    } cases[] = {
        {"held open for a moment", Held, true},
        {"held open throughout", HeldThroughout, false},
        {"missing", Missing, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake::ScratchDir dir("held");
        fake::EnvVar log("VEXA_FAKE_LOG", dir / "log.txt");
        fake::EnvVar skip("VEXA_FAKE_SKIP", "*");
        const std::string exe = dir / "Codec.exe";
        const std::string line = exe + " \"C:\\a.wav\" \"C:\\a.mp3\" -M0 -B64";
        if (c.how != Missing) {
            ASSERT_TRUE(CopyFileA(fake::encoderPath().c_str(), exe.c_str(), FALSE));
        }
        HANDLE held = INVALID_HANDLE_VALUE;
        if (c.how == Held || c.how == HeldThroughout) {
            held = CreateFileA(exe.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(held, INVALID_HANDLE_VALUE);
        }
        bool lifted = true;
        std::thread lift([&] {
            Sleep(c.how == HeldThroughout ? 2000 : 100);
            if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
            else lifted = CopyFileA(fake::encoderPath().c_str(), exe.c_str(), FALSE) != FALSE;
        });
        std::string why = "(not set)";
        const std::int32_t code = RunAndWait(line, 0, exe, &why);
        lift.join();
        ASSERT_TRUE(lifted);
        EXPECT_EQ(code, c.runs ? 0 : -1);
        if (c.runs) EXPECT_EQ(why, "(not set)");
        else EXPECT_TRUE(why != "(not set)" && !why.empty()) << why;
        EXPECT_EQ(fake::readLog(dir / "log.txt").size(), c.runs ? 1u : 0u);
        if (!c.runs) {
            // The refusal is gone now.
            EXPECT_EQ(RunAndWait(line, 0, exe), 0);
            const std::vector<fake::Run> runs = fake::readLog(dir / "log.txt");
            ASSERT_EQ(runs.size(), 1u);
            EXPECT_EQ(runs[0].commandLine, line);
        }
    }
}

// 512 characters run as they are; one more is neither cut nor run.
TEST(RunAndWait, LongCommandLinesAreNotCut) {
    fake::ScratchDir dir("long");
    fake::EnvVar log("VEXA_FAKE_LOG", dir / "log.txt");
    fake::EnvVar skip("VEXA_FAKE_SKIP", "*");
    const std::string exe = fake::encoderPath();
    const std::string head = exe + " \"" + dir / "in.wav" + "\" \"" + dir / "o";
    ASSERT_LT(head.size() + 40, 512u);
    const std::string fits = head + std::string(512 - head.size() - 1, 'x') + "\"";
    ASSERT_EQ(fits.size(), 512u);
    const std::string tooLong = head + std::string(512 - head.size(), 'x') + "\"";
    ASSERT_EQ(tooLong.size(), 513u);
    for (const std::string& app : {exe, std::string()}) {
        EXPECT_EQ(RunAndWait(fits, 0, app), 0);
        std::string why;
        EXPECT_EQ(RunAndWait(tooLong, 0, app, &why), -1);
        EXPECT_EQ(why, "its command line is longer than 512 characters");
    }
    const std::vector<fake::Run> runs = fake::readLog(dir / "log.txt");
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].commandLine, fits);
    EXPECT_EQ(runs[1].commandLine, fits);
}

// An encoder in a directory with blanks, unquoted as the templates write it, next to
// a program named after the first word: only the encoder may run.
TEST(RunAndWait, ApplicationNameWinsOverTheFirstWord) {
    fake::ScratchDir dir("blank");
    fake::EnvVar log("VEXA_FAKE_LOG", dir / "log.txt");
    fake::EnvVar skip("VEXA_FAKE_SKIP", "*");
    const std::string spaced = dir / "Win Dir\\";
    ASSERT_TRUE(CreateDirectoryA(spaced.c_str(), nullptr));
    const std::string encoder = spaced + "Codec.exe";
    const std::string decoy = dir / "Win.exe";
    ASSERT_TRUE(CopyFileA(fake::encoderPath().c_str(), encoder.c_str(), FALSE));
    ASSERT_TRUE(CopyFileA(fake::encoderPath().c_str(), decoy.c_str(), FALSE));
    const std::string line = encoder + " \"C:\\a.wav\" \"C:\\a.mp3\" -M0 -B64";

    EXPECT_EQ(RunAndWait(line, 0, encoder), 0);
    // Without the name the system's search starts the decoy: what the test guards against.
    EXPECT_EQ(RunAndWait(line, 0), 0);
    const std::vector<fake::Run> runs = fake::readLog(dir / "log.txt");
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].module, encoder);
    EXPECT_EQ(runs[0].commandLine, line);
    EXPECT_EQ(runs[1].module, decoy);
}
