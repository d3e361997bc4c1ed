#include "app/WinDir.h"

#include <gtest/gtest.h>

TEST(WinDir, BackslashAppendedOnlyAfterThreeCharacters) {
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\WINDOWS", "C:\\WINDOWS\\"},
        {"C:\\", "C:\\"},              // a drive root is left as it is
        {"D:\\W", "D:\\W\\"},          // four characters: appended
        {"C:\\windows", "C:\\windows\\"},
        {"", ""},                      // a failed query stays empty
    };
    for (const auto& c : cases) EXPECT_EQ(windowsDirWithSlash(c.first), c.second) << c.first;
}
