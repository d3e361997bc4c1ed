// Names in any script through the real program, driven from outside: a folder named in
// Cyrillic opened in the directory list, waves named in Latin with accents, Greek,
// Cyrillic, Japanese and with an emoji listed, added and encoded into a folder with a
// non-Latin name; the options file's output directory in UTF-8 and from an old file.
// This test program runs with UTF-8 as its code page, like the program itself.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "FakeEncoder.h"
#include "ProgramDriver.h"

namespace {

using drive::Program;
using drive::waitFor;

const char* const kFolder = "Сплин";
const char* const kOutput = "Вывод 出力";
// A name longer than the ANSI find functions return (259 bytes): 60 Japanese characters
// and 30 U+FFFD, as Windows shows the Latin-1 bytes unicode_batch.sh puts in its Linux name.
std::string longName() {
    std::string n;
    for (int i = 0; i < 10; ++i) n += "長い名前の歌";
    for (int i = 0; i < 30; ++i) n += "\xef\xbf\xbd";
    return n + ".wav";
}

// In the file list's order: by character code, case aside.
const std::vector<std::string> kNames = {"Café.wav", "Ελλάδα.wav", "Выхода нет.wav", "日本の歌.wav", longName(),
                                         "🎵 Ноты.wav"};

std::string root() {
    char buf[MAX_PATH * 3];
    const DWORD n = GetEnvironmentVariableA("VEXA_UNICODE_DIR", buf, sizeof buf);
    return n > 0 && n < sizeof buf ? std::string(buf, n) + "\\" : std::string();
}

} // namespace

// Run by unicode_batch.sh, which makes one folder per case holding Сплин with the waves,
// installs the real encoders and checks the outputs on the Linux side afterwards.
TEST(Unicode, BrowseAddAndEncodeNamesInAnyScript) {
    const std::string dir = root();
    if (dir.empty()) GTEST_SKIP() << "run by unicode_batch.sh";
    fake::KeepOptionsFile options;
    struct Case {
        const char* name;
        const char* quality;
        const char* layer;
        const char* keep;
    } cases[] = {
        {"high-keep", "High (slow)", "Layer III", "Keep the file"},
        {"high-delete", "High (slow)", "Layer III", "Delete wave"},
        {"low-keep", "Low (quick)", "Layer II", "Keep the file"},
        {"low-delete", "Low (quick)", "Layer I", "Delete wave"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string caseDir = dir + c.name + "\\";
        const std::string source = caseDir + kFolder + "\\";
        Program p(drive::programPath(), caseDir);
        ASSERT_NE(p.main(), nullptr);
        HWND dirs = p.directoryList();
        ASSERT_NE(dirs, nullptr);
        const std::vector<std::string> lines = drive::items(dirs);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), kFolder) << "the subfolder is listed under its own name";

        ASSERT_TRUE(p.openDirectoryLine(kFolder));
        EXPECT_EQ(waitFor(kNames, [&] { return drive::items(p.fileList()); }), kNames);
        EXPECT_EQ(drive::items(dirs).back(), kFolder) << "the opened folder is the directory list's last line";

        ASSERT_TRUE(p.selectAllFiles());
        ASSERT_TRUE(p.press("Add to list"));
        EXPECT_EQ(waitFor(kNames, [&] { return drive::items(p.batchList()); }), kNames);

        ASSERT_TRUE(p.choose("Low (quick)"));  // the layer radios are enabled in Low only
        ASSERT_TRUE(p.choose(c.layer));
        ASSERT_TRUE(p.choose("Joint Stereo"));
        ASSERT_TRUE(p.choose(c.quality));
        ASSERT_TRUE(p.choose(c.keep));
        ASSERT_TRUE(p.chooseBitrate(6));  // 128 kbit/s
        ASSERT_TRUE(p.setOutputDir(caseDir + kOutput + "\\"));
        ASSERT_TRUE(p.pressEncode());
        const drive::MessageBoxSeen box = drive::answerMessageBox(p.pid());
        EXPECT_EQ(box.text, "All done !!");
        // The lists are cleared and read again once the message is answered.
        const std::vector<std::string> none;
        EXPECT_EQ(waitFor(none, [&] { return drive::items(p.batchList()); }), none);
        // The file list is read again: the waves are gone when they were to be deleted.
        const bool kept = std::string(c.keep) == "Keep the file";
        const std::vector<std::string> left = kept ? kNames : std::vector<std::string>();
        EXPECT_EQ(waitFor(left, [&] { return drive::items(p.fileList()); }), left);
        for (const std::string& n : kNames) EXPECT_EQ(fake::exists(source + n), kept) << n;
        PostMessageA(p.main(), WM_CLOSE, 0, 0);
        EXPECT_EQ(p.exitCode(), 0);
    }
}

// Line 1 of the options file holds the output directory in UTF-8; a line written by an
// earlier version in Windows-1252 still reads as it was meant.
TEST(Unicode, OptionsKeepAnOutputDirectoryInAnyScript) {
    const std::string ini = fake::winDir() + "KORVEX.INI";
    fake::KeptFile kept(ini);
    const std::string rest = "\r\nKEEPFILE\r\nNONE\r\nLAYER3\r\nStereo\r\n4\r\n6\r\n";
    auto savedir = [](const Program& p) {
        HWND group = drive::findChild(p.main(), [](HWND h) { return drive::text(h) == "Save Vexa in : "; });
        HWND label = group ? drive::findChild(group, [](HWND h) { return drive::className(h) == "Static"; })
                           : nullptr;
        return label ? drive::text(label) : std::string("(no label)");
    };

    fake::writeFile(ini, "C:\\M\xfasica\\" + rest);
    {
        Program p;
        ASSERT_NE(p.main(), nullptr);
        EXPECT_EQ(savedir(p), "C:\\Música\\");
        PostMessageA(p.main(), WM_CLOSE, 0, 0);
        EXPECT_EQ(p.exitCode(), 0);
    }

    const std::string wanted = "C:\\Вывод 出力 🎵\\";
    {
        Program p;
        ASSERT_NE(p.main(), nullptr);
        ASSERT_TRUE(p.setOutputDir(wanted));
        ASSERT_TRUE(p.press("Save"));
        EXPECT_EQ(drive::answerMessageBox(p.pid()).text, "Vexa options and destination directory saved");
        PostMessageA(p.main(), WM_CLOSE, 0, 0);
        EXPECT_EQ(p.exitCode(), 0);
    }
    EXPECT_EQ(fake::readFile(ini), wanted + rest) << "line 1 in UTF-8, the others as before";
    {
        Program p;
        ASSERT_NE(p.main(), nullptr);
        EXPECT_EQ(savedir(p), wanted);
        PostMessageA(p.main(), WM_CLOSE, 0, 0);
        EXPECT_EQ(p.exitCode(), 0);
    }
}
