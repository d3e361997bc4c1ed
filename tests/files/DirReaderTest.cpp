// Reading real directories with the Win32 file functions (under Wine in the test run).
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

#include "TempTree.h"
#include "forms/DirReader.h"
#include "forms/Errors.h"

using forms::ReadFileNames;
using forms::ReadSubdirectories;

namespace {

// A fresh folder under the temporary directory, removed with everything in it.
struct TempFolder : testing_files::TempTree {
    TempFolder() : TempTree(testing_files::tempDirectory(), "vexa-dir") {}
};

using Names = std::vector<std::string>;

} // namespace

TEST(ReadFileNames, OrdinaryFilesMatchingTheMaskSorted) {
    TempFolder t;
    t.file("song.wav");
    t.file("Take.Wav");
    t.file("SONG2.WAV");
    t.file("notes.txt");
    t.file("takewav");
    t.file("song.wave");                           // not a match for *.wav
    t.file("ro.wav", FILE_ATTRIBUTE_READONLY);      // still an ordinary file
    t.file("hidden.wav", FILE_ATTRIBUTE_HIDDEN);
    t.file("system.wav", FILE_ATTRIBUTE_SYSTEM);
    t.dir("folder.wav");
    t.dir("sub");

    struct Case { const char* mask; Names want; };
    const Case cases[] = {
        {"*.wav", {"ro.wav", "song.wav", "SONG2.WAV", "Take.Wav"}},
        {"*.*", {"notes.txt", "ro.wav", "song.wav", "song.wave", "SONG2.WAV", "Take.Wav", "takewav"}},
        {"*.txt", {"notes.txt"}},
        {"*.mp3", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadFileNames(t.path(), c.mask), c.want) << c.mask;
    // A directory given with its "\" reads the same.
    EXPECT_EQ(ReadFileNames(t.path() + "\\", "*.txt"), Names{"notes.txt"});
}

TEST(ReadFileNames, EmptyAndMissingDirectories) {
    TempFolder t;
    EXPECT_TRUE(ReadFileNames(t.path(), "*.*").empty());
    EXPECT_TRUE(ReadSubdirectories(t.path()).empty());
    EXPECT_THROW(ReadFileNames(t.path() + "\\gone", "*.*"), forms::EInOutError);
    EXPECT_THROW(ReadSubdirectories(t.path() + "\\gone"), forms::EInOutError);
}

TEST(ReadSubdirectories, FoldersOnlySorted) {
    TempFolder t;
    t.dir("b");
    t.dir("A");
    t.dir("c.wav");
    t.file("file.wav");
    EXPECT_EQ(ReadSubdirectories(t.path()), (Names{"A", "b", "c.wav"}));
}

// A folder whose files change between two readings gives the new set.
TEST(ReadFileNames, SecondReadingSeesChanges) {
    TempFolder t;
    const std::string a = t.file("a.wav");
    t.file("b.wav");
    EXPECT_EQ(ReadFileNames(t.path(), "*.wav"), (Names{"a.wav", "b.wav"}));
    DeleteFileA(a.c_str());
    t.file("c.wav");
    EXPECT_EQ(ReadFileNames(t.path(), "*.wav"), (Names{"b.wav", "c.wav"}));
}

// A search ends only with "no more files": a failure part-way through a folder (a network
// drive gone, a disk error) is reported with its code, never taken for the folder's end.
TEST(WalkSearch, OnlyNoMoreFilesEndsAFolder) {
    struct Case {
        DWORD endsWith;
        int raised;   // 0: none
    } cases[] = {
        {ERROR_NO_MORE_FILES, 0},
        {ERROR_NETNAME_DELETED, ERROR_NETNAME_DELETED},
        {ERROR_CRC, ERROR_CRC},
    };
    for (const Case& c : cases) {
        WIN32_FIND_DATAW entry{};
        int stepped = 0, taken = 0;
        auto next = [&](WIN32_FIND_DATAW&) {
            if (++stepped <= 2) return true;
            SetLastError(c.endsWith);
            return false;
        };
        int raised = 0;
        try {
            forms::WalkSearch(next, entry, [&](const WIN32_FIND_DATAW&) { ++taken; });
        } catch (const forms::EInOutError& e) {
            raised = e.code();
        }
        EXPECT_EQ(taken, 3) << c.endsWith;
        EXPECT_EQ(raised, c.raised) << c.endsWith;
    }
}
