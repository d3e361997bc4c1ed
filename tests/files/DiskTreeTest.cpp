// The drop's disk reader on real folders (under Wine in the test run): a file system that
// refuses the listing with indexes is read by a search of names, with the same result.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TempTree.h"
#include "files/DiskTreeReader.h"

namespace {

// As a network share that does not list folders with their files' indexes.
class RefusingDisk : public files::DiskTreeReader {
public:
    int Read(const std::string& dir, files::FolderListing&) override {
        asked.push_back(dir);
        return ERROR_NOT_SUPPORTED;
    }
    std::vector<std::string> asked;
};

std::vector<std::string> pathsOf(const files::DropResult& r) {
    std::vector<std::string> paths;
    for (const files::BatchEntry& e : r.entries) paths.push_back(e.path);
    return paths;
}

} // namespace

TEST(DiskTreeReader, AFileSystemThatRefusesTheIndexedListingIsReadByName) {
    testing_files::TempTree t(testing_files::tempDirectory(), "vexa-tree");
    t.file("b.wav");
    t.file("A.WAV");
    t.file("notes.txt");
    t.file("h.wav", FILE_ATTRIBUTE_HIDDEN);
    t.dir("sub");
    t.file("sub\\s.wav");
    t.dir("sub\\deeper");
    t.file("sub\\deeper\\d.wav");
    t.dir(".hidden");
    t.file(".hidden\\x.wav");
    const std::string p = t.path() + "\\";
    const std::vector<std::string> want{p + "A.WAV", p + "b.wav", p + "sub\\s.wav", p + "sub\\deeper\\d.wav"};

    files::DiskTreeReader disk;
    EXPECT_EQ(pathsOf(files::ReadDrop({t.path()}, disk)), want);
    RefusingDisk refusing;
    const files::DropResult byName = files::ReadDrop({t.path()}, refusing);
    EXPECT_EQ(pathsOf(byName), want);
    EXPECT_TRUE(byName.unreadable.empty());
    EXPECT_EQ(refusing.asked, std::vector<std::string>{t.path()});  // asked once, then by name

    // The two listings of one folder agree, but for the indexes the search does not give.
    files::FolderListing indexed, named;
    ASSERT_EQ(disk.Read(t.path(), indexed), 0);
    ASSERT_EQ(disk.Find(t.path(), named), 0);
    auto key = [](const files::FolderListing& l) {
        std::vector<std::string> k;
        for (const files::FolderEntry& e : l.entries)
            k.push_back(e.name + " " + std::to_string(e.flags & ~unsigned{files::FolderEntry::Indexed}));
        std::sort(k.begin(), k.end());
        return k;
    };
    EXPECT_EQ(key(named), key(indexed));
    for (const files::FolderEntry& e : named.entries) EXPECT_FALSE(e.flags & files::FolderEntry::Indexed) << e.name;
}
