// File identity and "written since" on real files.
#include <gtest/gtest.h>

#include <windows.h>

#include "FakeEncoder.h"
#include "encoding/FileChecks.h"

using namespace encoding;

// One snapshot of a.mp3 is compared with snapshots taken through other spellings of its path and
// of other files.
TEST(FileChecks, IdentityNotPathText) {
    fake::ScratchDir dir("ident");
    fake::writeFile(dir / "a.mp3", "a");
    fake::writeFile(dir / "b.mp3", "a");
    // Used twice below: as a step in the dotted path and as the directory that must not count as a
    // file.
    ASSERT_TRUE(CreateDirectoryA((dir / "sub").c_str(), nullptr));
    const FileState a = snapshot(dir / "a.mp3");
    ASSERT_TRUE(a.exists);
    struct Case {
        std::string path;
        bool same;
    } cases[] = {
        {dir / "A.MP3", true},                  // case differs
        {dir / "sub\\..\\a.mp3", true},         // dots in the path
        {dir / ".\\a.mp3", true},
        {dir / "b.mp3", false},                 // same content, another file
        {dir / "missing.mp3", false},
        {dir / "sub", false},                   // a directory is no file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(sameFile(a, snapshot(c.path)), c.same);
    }
}

// The steps build on each other: missing, created, left alone, written again.
TEST(FileChecks, WrittenSinceOnRealFiles) {
    fake::ScratchDir dir("since");
    const std::string path = dir / "out.mp3";
    const FileState missing = snapshot(path);
    EXPECT_FALSE(missing.exists);
    fake::writeFile(path, "first");
    const FileState first = snapshot(path);
    EXPECT_TRUE(writtenSince(missing, first));
    EXPECT_FALSE(writtenSince(first, snapshot(path)));  // nobody wrote
    Sleep(30);                                          // beyond the file system's time steps
    // The file, its volume and its 5 bytes of size stay the same, so only the write time can tell
    // the two states apart.
    fake::writeFile(path, "first");                     // same size, same bytes, written again
    EXPECT_TRUE(writtenSince(first, snapshot(path)));
}

TEST(FileChecks, CopyAndDelete) {
    fake::ScratchDir dir("copy");
    fake::writeFile(dir / "from.mp3", "new");
    fake::writeFile(dir / "to.mp3", "old");
    EXPECT_TRUE(copyOver(dir / "from.mp3", dir / "to.mp3"));  // overwriting allowed
    EXPECT_EQ(fake::readFile(dir / "to.mp3"), "new");
    // Failure comes back as false: here the target's folder is missing, in the next line the
    // source.
    EXPECT_FALSE(copyOver(dir / "from.mp3", dir / "no such dir\\to.mp3"));
    EXPECT_FALSE(copyOver(dir / "missing.mp3", dir / "x.mp3"));
    EXPECT_TRUE(deleteFile(dir / "from.mp3"));
    EXPECT_FALSE(fake::exists(dir / "from.mp3"));
    // A second delete finds nothing and must report that, not count as done.
    EXPECT_FALSE(deleteFile(dir / "from.mp3"));
}
