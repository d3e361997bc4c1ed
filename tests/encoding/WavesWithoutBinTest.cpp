// Which waves of a "Delete wave" batch lie on drives without a Recycle Bin, with the
// drives stubbed.
#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "encoding/WavesWithoutBin.h"

using namespace encoding;

namespace {

// Answers from a table and logs each query, so a test can check which questions were asked and in
// what order. Only rootOf uses the real driveRoot, so paths are grouped by the real parsing.
class StubDrives : public Drives {
public:
    // Keys must be spelled as driveRoot returns them, such as "C:\" for "c:\w\b.wav", because at()
    // throws for a root that is not in the table.
    std::map<std::string, std::pair<DriveKind, bool>> drives;  // root -> kind, whether the bin answers
    std::vector<std::string> asked;                            // "kind X:\" and "bin X:\", in order
    std::string rootOf(const std::string& path) override { return driveRoot(path); }
    DriveKind kind(const std::string& root) override {
        asked.push_back("kind " + root);
        return drives.at(root).first;
    }
    bool binAnswers(const std::string& root) override {
        asked.push_back("bin " + root);
        return drives.at(root).second;
    }
};

} // namespace

TEST(WavesWithoutBin, OnlyWavesOnDrivesWithoutABinAreAskedAbout) {
    StubDrives d;
    // E:, the share and F: are listed with a bin that answers, yet are expected in the result: for
    // a drive that is not fixed, the kind alone decides.
    d.drives = {{"C:\\", {DriveKind::Fixed, true}},     {"D:\\", {DriveKind::Fixed, false}},
                {"E:\\", {DriveKind::Removable, true}}, {"\\\\server\\share\\", {DriveKind::Remote, true}},
                {"F:\\", {DriveKind::Other, true}}};
    const WavesWithoutBin found = wavesWithoutBin(
        {"C:\\a.wav", "E:\\x.wav", "\\\\server\\share\\y.wav", "c:\\w\\b.wav", "E:\\z.wav", "D:\\q.wav", "F:\\r.wav"}, d);
    EXPECT_EQ(found.drives, (std::vector<std::string>{"E:\\", "\\\\server\\share\\", "D:\\", "F:\\"}));
    // Zero-based positions in the batch. Entries 0 and 3 are left out because "C:\a.wav" and
    // "c:\w\b.wav" share the root C:\, whose bin answers.
    EXPECT_EQ(found.entries, (std::vector<int>{1, 2, 4, 5, 6}));
    // Each drive once; the bin only of fixed drives.
    EXPECT_EQ(d.asked, (std::vector<std::string>{"kind C:\\", "bin C:\\", "kind E:\\", "kind \\\\server\\share\\",
                                                 "kind D:\\", "bin D:\\", "kind F:\\"}));

    StubDrives fixed;
    fixed.drives = {{"C:\\", {DriveKind::Fixed, true}}};
    const WavesWithoutBin none = wavesWithoutBin({"C:\\a.wav", "C:\\b.wav"}, fixed);
    EXPECT_TRUE(none.drives.empty());
    EXPECT_TRUE(none.entries.empty());
}

TEST(WavesWithoutBin, DriveRootOfAPath) {
    // An empty root is expected for a server without a share, an empty server name and a relative
    // path.
    const struct {
        const char* path;
        const char* root;
    } cases[] = {
        {"e:\\takes\\a.wav", "E:\\"},
        {"\\\\server\\share\\takes\\a.wav", "\\\\server\\share\\"},
        {"\\\\server\\share", "\\\\server\\share\\"},
        {"\\\\?\\D:\\a.wav", "D:\\"},
        {"\\\\?\\UNC\\server\\share\\a.wav", "\\\\server\\share\\"},
        {"\\\\server", ""},
        {"\\\\\\share\\a.wav", ""},
        {"a.wav", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(driveRoot(c.path), c.root) << c.path;
}

TEST(WavesWithoutBin, TheQuestionNamesTheDrives) {
    // The roots are joined with a comma and a space, in the order given.
    EXPECT_EQ(noBinQuestion({"E:\\", "\\\\server\\share\\"}),
              "These waves are on drives without a Recycle Bin (E:\\, \\\\server\\share\\). Once their encoded files "
              "are checked they will be deleted for good. Delete them?");
}
