// Where KORVEX.INI lives, on a file system in memory: the Windows folder wherever the person
// may write it; else their own file, carried over once from an earlier one, and kept.
#include <gtest/gtest.h>

#include "../encoding/StubFileAccess.h"
#include "options/OptionsPlace.h"

namespace {
// Checks which path chooseOptionsPlace picks for the options file, which folder goes with it and
// which older file is to be carried over, using sets of writable folders and existing files in
// StubFileAccess. An existing own file wins, then a writable Windows folder, then a new own file.
// The paths are built from one another, so their order of definition matters.
const std::string kWin = "C:\\Windows\\";
const std::string kLocal = "C:\\Users\\ann\\AppData\\Local\\";
const std::string kRoaming = "C:\\Users\\ann\\AppData\\Roaming\\";
const std::string kOwnFolder = kRoaming + "Vexa Encoder\\";
const std::string kOwn = kOwnFolder + "KORVEX.INI";
const std::string kInWin = kWin + "KORVEX.INI";
// Where Windows redirects a write to its own folder by a program without the rights for it.
const std::string kStored = kLocal + "VirtualStore\\Windows\\KORVEX.INI";
} // namespace

TEST(OptionsPlace, ChoosesTheFileAndWhatToCarryOver) {
    // In want, the folder is filled in just for the own file. A carried file comes from the
    // Windows folder first and from VirtualStore second, and only at a start: the same refusal
    // with forStart false gives an empty carryFrom.
    struct Case {
        const char* name;
        bool winWritable;
        std::vector<std::string> files;
        bool forStart;
        options::OptionsPlace want;
    } cases[] = {
        {"Windows folder writable", true, {kInWin, kStored}, true, {kInWin, "", ""}},
        {"own file exists: kept even where Windows is writable", true, {kOwn, kInWin}, true, {kOwn, kOwnFolder, ""}},
        {"refused: carried from the Windows folder", false, {kInWin, kStored}, true, {kOwn, kOwnFolder, kInWin}},
        {"refused: carried from VirtualStore", false, {kStored}, true, {kOwn, kOwnFolder, kStored}},
        {"refused, first start ever", false, {}, true, {kOwn, kOwnFolder, ""}},
        {"refused, at a save nothing is carried", false, {kInWin}, false, {kOwn, kOwnFolder, ""}},
        {"refused, own file exists", false, {kOwn, kInWin}, true, {kOwn, kOwnFolder, ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StubFileAccess fs;
        fs.writable.insert(kRoaming);
        if (c.winWritable) fs.writable.insert(kWin);
        fs.files.insert(c.files.begin(), c.files.end());
        // The local folder leads to VirtualStore, the roaming one to the own file; swapping them
        // would break both.
        const options::OptionsPlace got = options::chooseOptionsPlace(kWin, {kLocal, kRoaming}, fs, c.forStart);
        EXPECT_EQ(got.file, c.want.file);
        EXPECT_EQ(got.folder, c.want.folder);
        EXPECT_EQ(got.carryFrom, c.want.carryFrom);
    }
}

TEST(OptionsPlace, WithoutAnApplicationDataFolderTheWindowsFolderStays) {
    StubFileAccess fs;
    // Nothing is writable in this stub, yet the Windows path is returned, since an empty roaming
    // folder leaves no place for an own file.
    const options::OptionsPlace got = options::chooseOptionsPlace(kWin, {kLocal, ""}, fs, true);
    EXPECT_EQ(got.file, kInWin);
    EXPECT_EQ(got.folder, "");
}

// "C:" is dropped and the rest is appended below VirtualStore, so the drive letter makes no
// difference. An empty local folder gives an empty result, not a path relative to nowhere.
TEST(OptionsPlace, VirtualStoreMirrorsThePathWithoutItsDrive) {
    EXPECT_EQ(options::virtualStoreOf("C:\\Windows\\KORVEX.INI", kLocal), kStored);
    EXPECT_EQ(options::virtualStoreOf("D:\\WINNT\\KORVEX.INI", kLocal), kLocal + "VirtualStore\\WINNT\\KORVEX.INI");
    EXPECT_EQ(options::virtualStoreOf("C:\\KORVEX.INI", kLocal), kLocal + "VirtualStore\\KORVEX.INI");
    EXPECT_EQ(options::virtualStoreOf("C:\\Windows\\KORVEX.INI", ""), "");
}
