// The walk of a drop over a stub disk: what a person cannot see is passed over, links are
// not followed (other reparse points are read), no folder is read twice, an unreadable
// subfolder spoils only itself, a file system that refuses the listing with indexes is read
// by name, a wave whose path is too long is named, and a cancel stops the reading.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>

#include "files/DropWalk.h"
#include "forms/Errors.h"

using namespace files;

namespace {

using Names = std::vector<std::string>;

FolderEntry F(const char* name, unsigned flags = 0) { return {name, flags}; }
FolderEntry D(const char* name, unsigned flags = 0) { return {name, FolderEntry::Folder | flags}; }
// A folder that is a reparse point with this tag.
FolderEntry R(const char* name, std::uint32_t tag) { return {name, FolderEntry::Folder | FolderEntry::Reparse, 0, 0, tag}; }

const std::uint32_t kJunction = 0xA0000003, kSymlink = 0xA000000C, kCloud = 0x9000001A, kCloudVariant = 0x9000601A,
                    kAppAlias = 0x8000001B;

// Folders by path: an index (folders sharing one are one folder reached two ways) and
// entries, or an error code. With `refusal` set, the listing with indexes is refused with
// that code for every folder, as some network shares do, and only the search by name works.
class StubDisk : public TreeReader {
public:
    struct Dir {
        std::uint64_t index;
        std::vector<FolderEntry> entries;
        int error = 0;
    };
    std::map<std::string, Dir> dirs;
    Names reads;            // listings, either way
    Names indexedReads;     // listings asked for with indexes
    int refusal = 0;
    std::atomic<bool>* cancelAfterRead = nullptr;
    std::size_t readsBeforeCancel = 0;

    bool IsFolder(const std::string& path) override { return dirs.count(path) != 0; }
    int Identify(const std::string& dir, FolderId& id) override {
        const auto it = dirs.find(dir);
        if (it == dirs.end()) return 3;
        if (it->second.error) return it->second.error;
        id = {7, 0, it->second.index};
        return 0;
    }
    // Each subfolder's index comes with the listing, as the disk's does.
    int Read(const std::string& dir, FolderListing& out) override {
        indexedReads.push_back(dir);
        if (refusal) return refusal;
        const int err = Find(dir, out);
        if (err) return err;
        for (FolderEntry& e : out.entries) {
            const auto sub = dirs.find((dir.back() == '\\' ? dir : dir + "\\") + e.name);
            if ((e.flags & FolderEntry::Folder) && sub != dirs.end()) {
                e.flags |= FolderEntry::Indexed;
                e.low = sub->second.index;
            }
        }
        return 0;
    }
    int Find(const std::string& dir, FolderListing& out) override {
        reads.push_back(dir);
        if (cancelAfterRead && reads.size() == readsBeforeCancel) *cancelAfterRead = true;
        const auto it = dirs.find(dir);
        if (it == dirs.end()) return 3;
        if (it->second.error) return it->second.error;
        out.entries = it->second.entries;
        return 0;
    }
};

const unsigned H = FolderEntry::Hidden, S = FolderEntry::System;

// A profile-like tree: hidden and system folders, a junction, a Unix link back up that Wine
// shows as a plain folder (same index as its target), an unreadable folder, a folder
// reachable twice.
StubDisk profile() {
    StubDisk d;
    d.dirs = {
        {"C:\\", {1, {D("."), F("root.wav"), F("boot.ini", H | S), D("Album"), D("System Volume Information", H | S),
                      D("$Recycle.Bin", H | S)}}},
        {"C:\\System Volume Information", {2, {F("x.wav")}, 5}},
        {"C:\\$Recycle.Bin", {3, {F("gone.wav")}}},
        {"C:\\Album", {10, {D("."), D(".."), F("b.wav"), F("c.txt"), F("hidden.wav", H), F("sys.wav", S), D("CD2"),
                            D("CD1"), D(".cache", H), D("Sys", S), R("My Music", kJunction), D("up"), D("Locked"),
                            D("Vinyl")}}},
        {"C:\\Album\\CD1", {11, {F("one.WAV"), D("Bonus")}}},
        {"C:\\Album\\CD1\\Bonus", {12, {F("x.wav"), F("takewav")}}},
        {"C:\\Album\\CD2", {13, {}}},
        {"C:\\Album\\.cache", {14, {F("cached.wav")}}},
        {"C:\\Album\\Sys", {15, {F("s.wav")}}},
        {"C:\\Album\\My Music", {16, {F("m.wav")}, 5}},
        {"C:\\Album\\up", {10, {F("b.wav")}}},              // a link back up that Wine shows plain
        {"C:\\Album\\Locked", {17, {F("l.wav")}, 5}},
        {"C:\\Album\\Vinyl", {11, {F("one.WAV")}}},         // CD1 once more
        {"D:\\.hidden", {20, {F("h.wav"), D("in")}}},
        {"D:\\.hidden\\in", {21, {F("i.wav")}}},
        {"D:\\j", {11, {F("one.WAV"), D("Bonus")}}},          // a junction to CD1, dropped
    };
    return d;
}

Names pathsOf(const DropResult& r) {
    Names paths;
    for (const BatchEntry& e : r.entries) paths.push_back(e.path);
    return paths;
}

} // namespace

TEST(DropWalk, WhatIsAddedAndWhatIsPassedOver) {
    struct Case {
        const char* what;
        Names dropped, paths, unreadable;
    };
    const Case cases[] = {
        {"files in the order dropped, non-waves passed over, duplicates kept",
         {"D:\\m\\z.wav", "D:\\m\\notes.txt", "D:\\a.WAV", "D:\\m\\z.wav", "D:\\m\\takewav"},
         {"D:\\m\\z.wav", "D:\\a.WAV", "D:\\m\\z.wav", "D:\\m\\takewav"}, {}},
        {"a folder: visible waves by name, then visible subfolders depth first; hidden, system and "
         "link folders passed over; the link up and the second way to CD1 add nothing",
         {"C:\\Album"},
         {"C:\\Album\\b.wav", "C:\\Album\\CD1\\one.WAV", "C:\\Album\\CD1\\Bonus\\takewav",
          "C:\\Album\\CD1\\Bonus\\x.wav"},
         {"C:\\Album\\Locked"}},
        {"a drive root keeps its one separator; its system folders are not read",
         {"C:\\"},
         {"C:\\root.wav", "C:\\Album\\b.wav", "C:\\Album\\CD1\\one.WAV", "C:\\Album\\CD1\\Bonus\\takewav",
          "C:\\Album\\CD1\\Bonus\\x.wav"},
         {"C:\\Album\\Locked"}},
        {"a hidden folder dropped is read, and its subfolders", {"D:\\.hidden"},
         {"D:\\.hidden\\h.wav", "D:\\.hidden\\in\\i.wav"}, {}},
        {"a folder dropped twice, or by a second way, is read once", {"C:\\Album\\CD1", "D:\\j", "C:\\Album\\CD1"},
         {"C:\\Album\\CD1\\one.WAV", "C:\\Album\\CD1\\Bonus\\takewav", "C:\\Album\\CD1\\Bonus\\x.wav"}, {}},
        {"folders and files mixed", {"C:\\Album\\CD2", "E:\\w.wav", "C:\\Album\\CD1\\Bonus"},
         {"E:\\w.wav", "C:\\Album\\CD1\\Bonus\\takewav", "C:\\Album\\CD1\\Bonus\\x.wav"}, {}},
    };
    // The same on a file system that refuses the listing with indexes: read by name, each
    // subfolder opened once for its identity, the loop guard as before, and the refused
    // listing asked for only once per dropped folder.
    const int refusals[] = {0, 1, 50, 87};
    for (std::size_t run = 0; run < std::size(cases) * std::size(refusals); ++run) {
        const Case& c = cases[run % std::size(cases)];
        const int refusal = refusals[run / std::size(cases)];
        SCOPED_TRACE("refused with " + std::to_string(refusal));
        StubDisk disk = profile();
        disk.refusal = refusal;
        const DropResult r = ReadDrop(c.dropped, disk);
        if (refusal) {
            for (const std::string& asked : disk.indexedReads)
                EXPECT_NE(std::find(c.dropped.begin(), c.dropped.end(), asked), c.dropped.end()) << asked;
        }
        Names paths, names;
        for (const BatchEntry& e : r.entries) {
            paths.push_back(e.path);
            names.push_back(e.name);
        }
        EXPECT_EQ(paths, c.paths) << c.what;
        for (std::size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(paths[i].substr(paths[i].size() - names[i].size()), names[i]) << c.what;
        EXPECT_EQ(r.unreadable, c.unreadable) << c.what;
        EXPECT_FALSE(r.cancelled) << c.what;
        for (const char* never : {"C:\\System Volume Information", "C:\\$Recycle.Bin", "C:\\Album\\.cache",
                                  "C:\\Album\\Sys", "C:\\Album\\My Music", "C:\\Album\\up", "C:\\Album\\Vinyl"})
            EXPECT_EQ(std::count(disk.reads.begin(), disk.reads.end(), never), 0) << c.what << ": " << never;
    }
}

// Only links are links: a reparse point is passed over when its tag is a name surrogate (a
// junction, a symbolic link) or not told (Wine shows a Unix link so); a cloud placeholder (a
// OneDrive folder) or an app-execution alias is a folder of its own and is read, and the loop
// guard still holds for it.
TEST(DropWalk, OnlyNameSurrogatesAreLinks) {
    struct Case {
        const char* what;
        std::uint32_t tag;
        bool read;
    };
    const Case cases[] = {
        {"junction", kJunction, false},
        {"symbolic link", kSymlink, false},
        {"another name surrogate", 0xA0000027, false},
        {"tag not told", 0, false},
        {"cloud placeholder", kCloud, true},
        {"cloud placeholder, another variant", kCloudVariant, true},
        {"app-execution alias", kAppAlias, true},
    };
    for (const Case& c : cases) {
        StubDisk disk;
        disk.dirs = {
            {"C:\\OneDrive", {1, {F("top.wav"), R("Album", c.tag), R("Loop", c.tag)}}},
            {"C:\\OneDrive\\Album", {2, {F("song.wav"), R("In", c.tag)}}},
            {"C:\\OneDrive\\Album\\In", {3, {F("in.wav")}}},
            {"C:\\OneDrive\\Loop", {1, {F("top.wav")}}},  // the dropped folder once more
        };
        const DropResult r = ReadDrop({"C:\\OneDrive"}, disk);
        Names want{"C:\\OneDrive\\top.wav"};
        if (c.read) want.insert(want.end(), {"C:\\OneDrive\\Album\\song.wav", "C:\\OneDrive\\Album\\In\\in.wav"});
        EXPECT_EQ(pathsOf(r), want) << c.what;
        EXPECT_TRUE(r.unreadable.empty()) << c.what;
    }
}

// Only a listing refused as unsupported is asked for by name: any other failure of a dropped
// folder's listing is raised.
TEST(DropWalk, OtherListingFailuresAreNotReadByName) {
    StubDisk disk = profile();
    disk.refusal = 64;  // the network name is gone
    try {
        ReadDrop({"C:\\Album"}, disk);
        FAIL() << "no error";
    } catch (const forms::EInOutError& e) {
        EXPECT_EQ(e.code(), 64);
    }
    EXPECT_TRUE(disk.reads.empty());
}

// A wave whose path will not fit is left out and named in the drop's message, after the
// unreadable folders: one found in a folder, or one dropped itself.
TEST(DropWalk, TooLongPathsAreNamed) {
    const std::string deep = "D:\\" + std::string(240, 'd');  // 243 characters
    StubDisk disk;
    disk.dirs = {
        {deep, {1, {F("fffffffffff.wav"), F("oooooooooooo.wav"), F("oooooooooooo.txt"), D("Locked")}}},
        {deep + "\\Locked", {2, {}, 5}},
    };
    const std::string dropped = "E:\\" + std::string(300, 'x') + ".wav";
    const DropResult r = ReadDrop({deep, dropped, "E:\\ok.wav"}, disk);
    EXPECT_EQ(pathsOf(r), (Names{deep + "\\fffffffffff.wav", "E:\\ok.wav"}));
    EXPECT_EQ(r.tooLong, (Names{deep + "\\oooooooooooo.wav", dropped}));
    EXPECT_EQ(PassedOverMessage(r), "This folder could not be read and was passed over:\n" + deep +
                                        "\\Locked\n\nThe paths of these files are too long to be encoded, and they "
                                        "were passed over:\n" +
                                        deep + "\\oooooooooooo.wav\n" + dropped);
    DropResult one;
    one.tooLong = {"C:\\a.wav"};
    EXPECT_EQ(PassedOverMessage(one), "The path of this file is too long to be encoded, and it was passed over:\nC:\\a.wav");
    EXPECT_EQ(PassedOverMessage(DropResult{}), "");
}

TEST(DropWalk, ADroppedFolderThatCannotBeReadRaises) {
    StubDisk disk = profile();
    try {
        ReadDrop({"C:\\Album\\b.wav", "C:\\Album\\Locked"}, disk);
        FAIL() << "no error";
    } catch (const forms::EInOutError& e) {
        EXPECT_EQ(e.code(), 5);
    }
}

TEST(DropWalk, ManyUnreadableSubfoldersAreAllPassedOver) {
    StubDisk disk;
    StubDisk::Dir top{1, {F("a.wav")}};
    for (int i = 0; i < 12; ++i) {
        const std::string name = "L" + std::string(1, static_cast<char>('a' + i));
        top.entries.push_back({name, FolderEntry::Folder});
        disk.dirs["X:\\T\\" + name] = {static_cast<std::uint64_t>(100 + i), {F("no.wav")}, 5};
    }
    top.entries.push_back(D("ok"));
    disk.dirs["X:\\T"] = top;
    disk.dirs["X:\\T\\ok"] = {2, {F("yes.wav")}};
    const DropResult r = ReadDrop({"X:\\T"}, disk);
    ASSERT_EQ(r.entries.size(), 2u);
    EXPECT_EQ(r.entries[1].path, "X:\\T\\ok\\yes.wav");
    ASSERT_EQ(r.unreadable.size(), 12u);
    const std::string text = UnreadableMessage(r.unreadable);
    EXPECT_NE(text.find("\nX:\\T\\Lj\nand 2 more"), std::string::npos) << text;
    EXPECT_EQ(text.find("X:\\T\\Lk"), std::string::npos) << text;
}

TEST(DropWalk, UnreadableMessage) {
    EXPECT_EQ(UnreadableMessage({}), "");
    EXPECT_EQ(UnreadableMessage({"C:\\A\\B"}), "This folder could not be read and was passed over:\nC:\\A\\B");
    Names ten;
    for (int i = 0; i < 10; ++i) ten.push_back("F" + std::to_string(i));
    const std::string text = UnreadableMessage(ten);
    EXPECT_NE(text.find("\nF9"), std::string::npos);
    EXPECT_EQ(text.find("more"), std::string::npos);
}

TEST(DropWalk, ACancelStopsTheReading) {
    StubDisk disk = profile();
    std::atomic<bool> cancel{false};
    disk.cancelAfterRead = &cancel;
    disk.readsBeforeCancel = 2;
    const DropResult r = ReadDrop({"C:\\Album", "D:\\.hidden", "E:\\w.wav"}, disk, &cancel);
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(disk.reads, (Names{"C:\\Album", "C:\\Album\\CD1"}));
}
