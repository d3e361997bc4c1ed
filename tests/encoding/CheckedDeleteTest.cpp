// "Delete wave" with outputs that are checked before their waves go. Run by
// check_faults.sh, which prepares the waves and what the stand-in encoder writes for each
// (VEXA_FAKE_FROM), and checks the trash afterwards.
#include <gtest/gtest.h>

#include <windows.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "FakeEncoder.h"
#include "ProgramDriver.h"

namespace {

using drive::Program;
using drive::waitFor;

std::string root() {
    char buf[MAX_PATH * 3];
    const DWORD n = GetEnvironmentVariableA("VEXA_CHECK_DIR", buf, sizeof buf);
    return n > 0 && n < sizeof buf ? std::string(buf, n) + "\\" : std::string();
}

struct Entry {
    const char* name;   // of the wave, without ".wav"
    bool kept;          // the output failed its check
    const char* begins; // how the reason begins
    const char* ends;   // and ends
};

// A High batch (Layer III asked) of faults and two correct outputs of another encoder,
// and a Low Layer II batch.
const Entry kHigh[] = {
    {"cut_info", true, "ends 2.", " s before the wave"},  // an Info frame still claims the whole
    {"cut_bare", true, "ends 2.", " s before the wave"},
    {"other", true, "does not sound like the wave, at 0:0", ""},
    {"silence", true, "is silent where the wave is not, at 0:0", ""},
    {"noise", true, "does not sound like the wave, at 0:0", ""},
    {"zeroed", true, "is damaged at 0:0", ""},
    {"layer2", true, "is Layer II, not Layer III", ""},
    {"empty", true, "is empty", ""},
    {"few", true, "is not MPEG audio", ""},
    {"itself", true, "is not MPEG audio", ""},
    // Sound lost above the old measure's bands, under its level, or for a moment.
    {"tone6k", true, "is silent where the wave is not, at 0:00.0", ""},
    {"pink64", true, "is silent where the wave is not, at 0:00.0", ""},
    {"quiet50", true, "is silent where the wave is not, at 0:0", ""},
    {"mid02", true, "is silent where the wave is not, at 0:03.", ""},
    {"tail015", true, "is silent where the wave is not, at 0:05.", ""},
    {"drop01", true, "is silent where the wave is not, at 0:0", ""},
    {"highpass", true, "does not sound like the wave, at 0:0", ""},
    {"five", true, "could not be judged: too short", ""},
    {"good_info", false, "", ""},
    {"good_bare", false, "", ""},
    {"good_tone6k", false, "", ""},
    {"good_quiet50", false, "", ""},
};
const Entry kLow[] = {
    {"good_l2", false, "", ""},
    {"layer3", true, "is Layer III, not Layer II", ""},
};

void runBatch(const std::string& dir, bool high, const std::vector<Entry>& entries) {
    const std::string src = dir + "src\\", out = dir + "out\\", ext = high ? ".mp3" : ".mp2";
    fake::EnvVar from("VEXA_FAKE_FROM", dir + "from");
    Program p(drive::programPath(), src);
    ASSERT_NE(p.main(), nullptr);
    for (const Entry& e : entries) ASSERT_TRUE(p.addEntry(src, std::string(e.name) + ".wav"));
    ASSERT_TRUE(p.choose(high ? "High (slow)" : "Low (quick)"));
    if (!high) {
        ASSERT_TRUE(p.choose("Layer II"));
    }
    ASSERT_TRUE(p.choose("Delete wave"));
    ASSERT_TRUE(p.setOutputDir(out));
    ASSERT_TRUE(p.pressEncode());
    const drive::MessageBoxSeen box = drive::answerMessageBox(p.pid(), 50, 300000);
    std::printf("%s\n", box.text.c_str());
    EXPECT_EQ(box.text.rfind("These waves were kept: their encoded files are not right.", 0), 0u) << box.text;

    std::vector<std::string> stay;
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.name);
        const std::string wave = src + e.name + ".wav", output = out + e.name + ext;
        EXPECT_TRUE(fake::exists(output)) << "the output stays where it is";
        EXPECT_EQ(fake::exists(wave), e.kept);
        if (!e.kept) {
            EXPECT_EQ(box.text.find(output), std::string::npos);
            continue;
        }
        stay.push_back(std::string(e.name) + ".wav");
        EXPECT_EQ(fake::readFile(wave), fake::readFile(dir + "orig\\" + e.name + ".wav")) << "byte for byte";
        // Its line: the output, then why.
        const std::size_t at = box.text.find("\n" + output + " ");
        ASSERT_NE(at, std::string::npos) << box.text;
        const std::size_t from = at + 2 + output.size(), to = box.text.find('\n', from);
        const std::string reason = box.text.substr(from, to == std::string::npos ? std::string::npos : to - from);
        EXPECT_EQ(reason.rfind(e.begins, 0), 0u) << reason;
        EXPECT_TRUE(reason.size() >= std::string(e.ends).size() &&
                    reason.compare(reason.size() - std::string(e.ends).size(), std::string::npos, e.ends) == 0)
            << reason;
    }
    // The entries whose outputs failed stay in the batch list, the others leave it.
    EXPECT_EQ(waitFor(stay, [&] { return drive::items(p.batchList()); }), stay);
    PostMessageA(p.main(), WM_CLOSE, 0, 0);
    EXPECT_EQ(p.exitCode(), 0);
}

// Gives the file a new last-write time, as a program that saves it again would; asks for no
// access that the check's reading could refuse.
void touch(const std::string& path) {
    HANDLE h = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    EXPECT_TRUE(SetFileTime(h, nullptr, nullptr, &now));
    CloseHandle(h);
}

TEST(CheckedDelete, FaultsKeepTheirWavesCorrectOutputsLetThemGo) {
    const std::string dir = root();
    if (dir.empty()) GTEST_SKIP() << "run by check_faults.sh";
    fake::KeepOptionsFile options;
    runBatch(dir + "high\\", true, std::vector<Entry>(std::begin(kHigh), std::end(kHigh)));
    runBatch(dir + "low\\", false, std::vector<Entry>(std::begin(kLow), std::end(kLow)));
}

// Correct outputs all, but the wave of a is saved again while its check runs (during the job
// of held_b), and the output of c while its check runs (during the job of held_d): their
// waves stay and are named, the others go.
TEST(CheckedDelete, AFileChangedAfterItsCheckKeepsItsWave) {
    const std::string base = root();
    if (base.empty()) GTEST_SKIP() << "run by check_faults.sh";
    fake::KeepOptionsFile options;
    const std::string dir = base + "changed\\", src = dir + "src\\", out = dir + "out\\";
    fake::EnvVar from("VEXA_FAKE_FROM", dir + "from"), holdBy("VEXA_FAKE_HOLD_BY", "held_"),
        log("VEXA_FAKE_LOG", dir + "encoders.log");
    Program p(drive::programPath(), src);
    ASSERT_NE(p.main(), nullptr);
    for (const char* name : {"a.wav", "held_b.wav", "c.wav", "held_d.wav"}) ASSERT_TRUE(p.addEntry(src, name));
    ASSERT_TRUE(p.choose("High (slow)"));
    ASSERT_TRUE(p.choose("Delete wave"));
    ASSERT_TRUE(p.setOutputDir(out));
    ASSERT_TRUE(p.pressEncode());
    auto jobs = [&] { return fake::readLog(dir + "encoders.log").size(); };
    ASSERT_EQ(waitFor(std::size_t{2}, jobs), 2u);
    touch(src + "a.wav");
    fake::writeFile(src + "held_b.wav.go", "");
    ASSERT_EQ(waitFor(std::size_t{4}, jobs), 4u);
    touch(out + "c.mp3");
    fake::writeFile(src + "held_d.wav.go", "");
    const drive::MessageBoxSeen box = drive::answerMessageBox(p.pid(), 50, 300000);
    EXPECT_EQ(box.text, "These waves were kept: they or their encoded files changed after the check.\n" + src +
                            "a.wav changed during the batch\n" + out + "c.mp3 changed during the batch");
    EXPECT_EQ(fake::readFile(src + "a.wav"), fake::readFile(dir + "orig\\a.wav"));
    EXPECT_EQ(fake::readFile(src + "c.wav"), fake::readFile(dir + "orig\\c.wav"));
    EXPECT_FALSE(fake::exists(src + "held_b.wav"));
    EXPECT_FALSE(fake::exists(src + "held_d.wav"));
    const std::vector<std::string> stay{"a.wav", "c.wav"};
    EXPECT_EQ(waitFor(stay, [&] { return drive::items(p.batchList()); }), stay);
    PostMessageA(p.main(), WM_CLOSE, 0, 0);
    EXPECT_EQ(p.exitCode(), 0);
}

// A wave on a drive without a Recycle Bin (a letter of the removable kind): before its first
// job the batch asks once, naming the drive. "No" keeps that wave, names it at the end and
// lets the wave on a drive with a bin go; "Yes" lets both go.
TEST(CheckedDelete, AWaveOnADriveWithoutABinIsAskedAbout) {
    const std::string base = root();
    const char* letter = std::getenv("VEXA_TEST_REMOVABLE");
    if (base.empty() || !letter || !*letter) GTEST_SKIP() << "run by check_faults.sh";
    fake::KeepOptionsFile options;
    const std::string dir = base + "nobin\\", src = dir + "src\\", out = dir + "out\\";
    const std::string stick = std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(*letter)))) + ":\\";
    fake::EnvVar from("VEXA_FAKE_FROM", dir + "from");
    for (int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDYES ? "Yes" : "No");
        ASSERT_TRUE(CopyFileA((dir + "orig\\stick.wav").c_str(), (stick + "stick.wav").c_str(), FALSE));
        ASSERT_TRUE(CopyFileA((dir + "orig\\disk.wav").c_str(), (src + "disk.wav").c_str(), FALSE));
        Program p(drive::programPath(), src);
        ASSERT_NE(p.main(), nullptr);
        ASSERT_TRUE(p.addEntry(stick, "stick.wav"));
        ASSERT_TRUE(p.addEntry(src, "disk.wav"));
        ASSERT_TRUE(p.choose("High (slow)"));
        ASSERT_TRUE(p.choose("Delete wave"));
        ASSERT_TRUE(p.setOutputDir(out));
        ASSERT_TRUE(p.pressEncode());
        const drive::MessageBoxSeen question = drive::answerMessageBox(p.pid(), 50, 60000, answer);
        EXPECT_EQ(question.title, "Warning");
        EXPECT_EQ(question.text, "These waves are on drives without a Recycle Bin (" + stick +
                                     "). Once their encoded files are checked they will be deleted for good. "
                                     "Delete them?");
        const drive::MessageBoxSeen end = drive::answerMessageBox(p.pid(), 50, 300000);
        EXPECT_EQ(end.text, answer == IDYES ? std::string("All done !!")
                                            : "All done !!\n\nThese waves were kept: their drives have no Recycle "
                                              "Bin.\n" + stick + "stick.wav");
        EXPECT_EQ(fake::exists(stick + "stick.wav"), answer == IDNO);
        EXPECT_FALSE(fake::exists(src + "disk.wav"));
        EXPECT_TRUE(fake::exists(out + "stick.mp3"));
        EXPECT_EQ(waitFor(std::vector<std::string>{}, [&] { return drive::items(p.batchList()); }),
                  std::vector<std::string>{});
        PostMessageA(p.main(), WM_CLOSE, 0, 0);
        EXPECT_EQ(p.exitCode(), 0);
    }
}

} // namespace
