// Telling a file a job wrote from one that was there before it.
#include <gtest/gtest.h>

#include "encoding/FileState.h"

using encoding::FileState;

TEST(FileState, WrittenSince) {
    const FileState none{};
    const FileState a{true, 7, 100, 5000, 42};
    FileState later = a;
    later.writeTime = 5001;
    FileState longer = a;
    longer.size = 43;
    FileState other = a;
    other.index = 101;
    FileState otherVolume = a;
    otherVolume.volume = 8;
    struct Case {
        const char* what;
        FileState before, after;
        bool written;
    } cases[] = {
        {"still missing", none, none, false},
        {"created", none, a, true},
        {"untouched stale file", a, a, false},
        {"rewritten in place", a, later, true},
        {"grew", a, longer, true},
        {"replaced by another file", a, other, true},
        {"same index on another volume", a, otherVolume, true},
        {"deleted", a, none, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(encoding::writtenSince(c.before, c.after), c.written);
    }
}

TEST(FileState, SameFileByIdentity) {
    const FileState a{true, 7, 100, 5000, 42};
    FileState b = a;
    b.writeTime = 1;  // times and sizes do not matter, identity does
    b.size = 0;
    EXPECT_TRUE(encoding::sameFile(a, b));
    b.index = 101;
    EXPECT_FALSE(encoding::sameFile(a, b));
    b = a;
    b.volume = 9;
    EXPECT_FALSE(encoding::sameFile(a, b));
    EXPECT_FALSE(encoding::sameFile(FileState{}, FileState{}));  // two missing files are not one file
}
