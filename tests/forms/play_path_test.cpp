// The path a wave is played by, with the system stubbed: where the disk keeps no short name
// (as on volumes with 8.3 names off), a long path plays through a short hard link in the
// temp folder that goes when the preview closes; where none can be made, the error says why.
#include <gtest/gtest.h>

#include <map>

#include "forms/Errors.h"
#include "forms/PlayPath.h"

using forms::PlayPath;

namespace {

// Drives PlayPath against a stub of the five system calls it is given, so no disk is touched. A
// path goes through as it is, is swapped for its short name, or is reached by a hard link whose
// name comes from the stub's fixed number. The stub records links made and removed, which lets the
// tests check both the path chosen and the clean-up. Failures are set in the stub beforehand and
// read back as error text.
const std::string kLong = "C:\\Users\\someone\\Music\\" + std::string(120, 'x') + "\\take.wav";
const std::string kLongWithShort = "C:\\Users\\someone\\Music\\" + std::string(120, 'y') + "\\take.wav";
const std::string kDeepShort = "C:\\" + std::string(130, 'z') + ".wav";   // its short form is as long

// The callbacks hold a pointer to this object, so a Stub must be declared before the PlayPath that
// uses it and outlive it.
struct Stub {
    std::map<std::string, std::string> links;   // link -> target
    std::vector<std::string> removed;
    std::string temp = "C:\\Temp\\";
    int linkError = 0;
    int takenNames = 0;   // that many names exist already

    forms::PlayPathSystem system() {
        return {[](const std::string& p) {
                    if (p == kLongWithShort) return std::string("C:\\Users\\someone\\Music\\YYYYYY~1\\take.wav");
                    // The two known long paths come back unchanged, so asking for a short name
                    // succeeds without making them shorter. Any other path gets an empty string.
                    return p == kLong || p == kDeepShort ? p : std::string();   // as with 8.3 names off
                },
                [this] { return temp; },
                [this](const std::string& link, const std::string& target) {
                    // A set error wins over taken names and repeats on each call.
                    if (linkError) return linkError;
                    if (takenNames > 0) {
                        --takenNames;
                        // 183 is ERROR_ALREADY_EXISTS, the one result here after which another
                        // name is worth trying.
                        return 183;
                    }
                    links[link] = target;
                    return 0;
                },
                [this](const std::string& p) {
                    removed.push_back(p);
                    links.erase(p);
                },
                [] { return 0xABCDEFu; }};
    }
};

// Gives the error's text, or a marker that matches none of the expected texts when the constructor
// succeeds. Exceptions of other types pass through and fail the test.
std::string raised(Stub& stub, const std::string& wave) {
    try {
        PlayPath p(wave, stub.system());
    } catch (const forms::EMCIDeviceError& e) {
        return e.what();
    }
    return "(no error)";
}

} // namespace

TEST(PlayPath, WhichPathTheDeviceGets) {
    struct Case {
        const char* what;
        std::string wave, path;
        bool linked;
    };
    // The first path is 3 + 120 + 4 = 127 bytes, the longest that still goes through untouched.
    const Case cases[] = {
        {"a path under 128 bytes as it is", "C:\\" + std::string(120, 'a') + ".wav",
         "C:\\" + std::string(120, 'a') + ".wav", false},
        {"a long path with a short name: the short name", kLongWithShort, "C:\\Users\\someone\\Music\\YYYYYY~1\\take.wav",
         false},
        {"a long path without a short name: a link in the temp folder", kLong, "C:\\Temp\\VXABCDEF.WAV", true},
        {"a short form still too long: a link", kDeepShort, "C:\\Temp\\VXABCDEF.WAV", true},
    };
    for (const Case& c : cases) {
        Stub stub;
        {
            PlayPath p(c.wave, stub.system());
            EXPECT_EQ(p.path(), c.path) << c.what;
            EXPECT_EQ(stub.links.size(), c.linked ? 1u : 0u) << c.what;
            if (c.linked) {
                EXPECT_EQ(stub.links[c.path], c.wave) << c.what;
            }
            // Ownership of the link moves along: the inner block destroys both objects, yet the
            // link must be removed exactly once.
            PlayPath moved = std::move(p);
            EXPECT_TRUE(stub.removed.empty()) << c.what << ": removed while in use";
        }
        EXPECT_TRUE(stub.links.empty()) << c.what << ": the link outlived the preview";
        EXPECT_EQ(stub.removed.size(), c.linked ? 1u : 0u) << c.what;
    }
}

TEST(PlayPath, ANameTakenIsPassedOver) {
    Stub stub;
    // VXABCDEF and VXABCDF0 are refused, so the number, counted up in hexadecimal, reaches ABCDF1.
    stub.takenNames = 2;
    PlayPath p(kLong, stub.system());
    EXPECT_EQ(p.path(), "C:\\Temp\\VXABCDF1.WAV");
}

TEST(PlayPath, WhereNoLinkCanBeMadeTheErrorSaysWhy) {
    struct Case {
        const char* what;
        int error;
        std::string temp, why;
    };
    // In the last case linking itself would succeed: the folder's 124 bytes plus the 12 of the
    // link's name make 136, over the limit.
    const Case cases[] = {
        {"another drive", 17, "C:\\Temp\\", "the temp folder is on another drive"},
        {"FAT", 1, "C:\\Temp\\", "its drive does not keep hard links"},
        {"denied", 5, "C:\\Temp\\", "access to the temp folder or the wave was denied"},
        {"anything else", 1234, "C:\\Temp\\", "system error 1234"},
        {"a temp folder too long", 0, "C:\\" + std::string(120, 't') + "\\", "the temp folder's path is too long"},
    };
    for (const Case& c : cases) {
        Stub stub;
        stub.linkError = c.error;
        stub.temp = c.temp;
        const std::string text = raised(stub, kLong);
        EXPECT_NE(text.find(kLong), std::string::npos) << c.what << ": " << text;
        EXPECT_NE(text.find("128 bytes or longer and has no short name"), std::string::npos) << c.what << ": " << text;
        EXPECT_NE(text.find(": " + c.why + "."), std::string::npos) << c.what << ": " << text;
        EXPECT_TRUE(stub.links.empty()) << c.what;
    }
    Stub full;
    // The search has to give up within 1000 tries, otherwise the stub would accept the next name
    // and no error would be raised.
    full.takenNames = 1000;
    EXPECT_NE(raised(full, kLong).find("every name tried in the temp folder is taken"), std::string::npos);
}
