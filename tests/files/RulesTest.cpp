// The browser's window-free rules, checked natively and under Wine alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "files/BatchList.h"
#include "files/FileRules.h"
#include "forms/FileNames.h"

using namespace files;
using namespace forms;

// The tail is counted in characters from the end, with no search for a dot, so "takewav" gives WAV
// as "song.wav" does, and a text shorter than three characters comes back whole. For "x🎵ab" the
// last three characters are 🎵, a and b, which take six bytes. The rows with "{" and "`" try the
// characters just outside a..z, which must stay as they are.
TEST(UpperTail3, Table) {
    struct Case { const char* in; const char* out; };
    const Case cases[] = {
        {"song.wav", "WAV"}, {"Take.Wav", "WAV"}, {"takewav", "WAV"}, {"notes.txt", "TXT"},
        {"ab", "AB"}, {"", ""}, {"x.w4v", "W4V"}, {"C:\\WAVES\\a.WaV", "WAV"},
        {"a.\xe9" "av", "\xe9" "AV"},   // only a..z change case
        {"a.{|}", "{|}"}, {"a.`az", "`AZ"},
        // Characters, not bytes, in a UTF-8 name.
        {"Ελλάδα.wav", "WAV"}, {"日本の歌", "本の歌"}, {"a.wäv", "WäV"}, {"x🎵ab", "🎵AB"}, {"x🎵", "X🎵"},
        {"Сплин\\Выхода нет.wav", "WAV"},
    };
    for (const Case& c : cases) EXPECT_EQ(UpperTail3(c.in), c.out) << c.in;
}

TEST(MaskMatches, WindowsRules) {
    struct Case { const char* mask; const char* name; bool match; };
    const Case cases[] = {
        {"*.wav", "song.wav", true},     {"*.wav", "SONG.WAV", true},
        {"*.wav", "Take.Wav", true},     {"*.wav", "takewav", false},
        {"*.wav", "notes.txt", false},   {"*.wav", "song.wave", false},
        {"*.wav", "a.b.wav", true},      {"*.wav", ".wav", true},
        {"*.wav", "song.wav.txt", false}, {"*.wav", "wav", false},
        {"*.wav", "song.wavx", false},   {"*.wav", "song.wa", false},
        {"*.*", "takewav", true},        {"*.*", "notes.txt", true},
        {"*.*", "a.b.c", true},          {"*.*", "x.", true},
        {"*", "anything.at all", true},  {"*.", "takewav", true},
        {"*.", "a.b", false},            {"?.wav", "a.wav", true},
        {"?.wav", "ab.wav", false},      {"??.wav", "a.wav", true},
        {"a?", "a", true},               {"a?", "ab", true},
        {"a?", "abc", false},            {"song.*", "song", true},
        {"song.*", "song.wav", true},    {"song.*", "songs", false},
        {"S*G.WAV", "song.wav", true},   {"s*g.wav", "sag.wav", true},
        {"s*g.wav", "sa.wav", false},    {"", "", true},
        {"", "a", false},                {"a*b*c", "aXbYc", true},
        {"a*b*c", "aXcYb", false},       {"*.wav", "", false},
        // Names in any script; the letters that have cases match either case.
        {"*.wav", "Ελλάδα.wav", true},   {"*.WAV", "日本の歌.wav", true},
        {"é*", "Éclair.wav", true},      {"ж*.wav", "Жук.WAV", true},
        {"*ς.wav", "ΟΔΟΣ.wav", true},    {"e*", "Éclair.wav", false},
        {"?.wav", "é.wav", true},        {"?.wav", "日.wav", true},
        {"??.wav", "🎵.wav", true},      {"?.wav", "🎵.wav", false},   // two UTF-16 units
        {"*.wav", "🎵.wav", true},       {"*🎵*", "a🎵b.wav", true},
        {"caf\xc9.*", "caf\xe9.wav", true},   // Windows-1252 names keep matching
    };
    for (const Case& c : cases)
        EXPECT_EQ(MaskMatches(c.mask, c.name), c.match) << c.mask << " vs " << c.name;
}

// A long run of stars must not backtrack exponentially.
TEST(MaskMatches, ManyStarsStayCheap) {
    // The name has no b, so the match must fail, and a matcher that tried each way of sharing 250
    // letters among 200 stars would not finish in reasonable time. No time is measured here: such
    // a matcher would show as a test that hangs.
    const std::string mask = std::string(200, '*') + "b";
    const std::string name(250, 'a');
    EXPECT_FALSE(MaskMatches(mask, name));
    // With a b at the end the same mask matches, which shows that the refusal above came from the
    // missing letter and not from the length of the mask or the name.
    EXPECT_TRUE(MaskMatches(mask, name + "b"));
}

// Names are compared with case folded first, and the exact text decides only between names that
// are then equal, so "A.wav" (A is 65) comes before "a.wav" (a is 97). Digits are compared as
// characters, which puts "10.wav" before "9.wav". The underscore (95) comes before the letters
// because they are compared in lower case; in upper case A (65) would come before it.
TEST(FileOrder, CaseInsensitiveThenExact) {
    std::vector<std::string> names = {"b.wav", "A.wav", "a.wav", "Take.Wav", "song.wav",
                                      "SONG.WAV", "_x.wav", "10.wav", "9.wav", "a"};
    SortFileNames(names);
    const std::vector<std::string> want = {"10.wav", "9.wav", "_x.wav", "a", "A.wav", "a.wav",
                                           "b.wav", "SONG.WAV", "song.wav", "Take.Wav"};
    EXPECT_EQ(names, want);
    // A strict weak order: irreflexive and antisymmetric over the sample.
    for (const auto& x : want) {
        EXPECT_FALSE(FileNameLess(x, x));
        for (const auto& y : want) {
            if (x != y) {
                // Exactly one of the two directions must hold for two different names. Names that
                // differ only in case are therefore never equivalent, and the sorted result does
                // not depend on the order they came in.
                EXPECT_NE(FileNameLess(x, y), FileNameLess(y, x)) << x << " " << y;
            }
        }
    }
}

// The order follows the code points after case folding, not the alphabet of a language: é (U+00E9)
// comes after z (U+007A), so "Éclair.wav" follows "Zebra.wav" while "Eclair.wav" precedes it.
// "жаба.wav" comes before "Жук.wav" because the first letters fold to the same one and а is lower
// than у.
TEST(FileOrder, NamesInAnyScript) {
    std::vector<std::string> names = {"éclair.wav", "Zebra.wav", "Éclair.wav", "apple.wav", "Жук.wav",
                                      "жаба.wav", "日本の歌.wav", "Ελλάδα.wav", "🎵.wav", "Eclair.wav"};
    SortFileNames(names);
    const std::vector<std::string> want = {"apple.wav", "Eclair.wav", "Zebra.wav", "Éclair.wav", "éclair.wav",
                                           "Ελλάδα.wav", "жаба.wav", "Жук.wav", "日本の歌.wav", "🎵.wav"};
    EXPECT_EQ(names, want);
    // A Windows-1252 name sorts by its characters too: é (E9) before the Cyrillic а (D0 B0).
    EXPECT_TRUE(FileNameLess("cafz.wav", "caf\xe9.wav"));
    // A comparison of raw bytes would turn this round, since the byte E9 is greater than D0. As
    // characters, U+00E9 is less than U+0430.
    EXPECT_TRUE(FileNameLess("caf\xe9.wav", "caf\xd0\xb0.wav"));
    // The two names hold the same é in different encodings and differ otherwise only in the case
    // of the C, so folding makes them equal. The exact comparison must still put one of them
    // first.
    EXPECT_TRUE(FileNameLess("Café.wav", "caf\xe9.wav") != FileNameLess("caf\xe9.wav", "Café.wav"));
}

// The two functions part in the last row: DirWithSlash leaves the short "\日" as it is, while
// JoinPath still puts a separator before the file name. Counted in bytes, "\日" would be as long as
// "D:\W", which does get its "\".
TEST(Paths, DirWithSlashAndJoin) {
    struct Case { const char* dir; const char* withSlash; const char* joined; };
    const Case cases[] = {
        {"C:\\", "C:\\", "C:\\song.wav"},
        {"C:\\WAVES", "C:\\WAVES\\", "C:\\WAVES\\song.wav"},
        {"D:\\W", "D:\\W\\", "D:\\W\\song.wav"},
        {"C:\\A\\B", "C:\\A\\B\\", "C:\\A\\B\\song.wav"},
        {"C:\\Сплин", "C:\\Сплин\\", "C:\\Сплин\\song.wav"},
        {"\\日", "\\日", "\\日\\song.wav"},   // two characters in four bytes: no "\\" added
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DirWithSlash(c.dir), c.withSlash) << c.dir;
        EXPECT_EQ(JoinPath(c.dir, "song.wav"), c.joined) << c.dir;
    }
}

// Only the drive letter is put in upper case; the folders keep the case they came with. Slashes
// become backslashes and trailing separators go, so "C:/a/b/" ends as "C:\a\b". A root is the
// exception and keeps exactly one separator, whether it came as "c:" with none or as "C:\\" with
// two.
TEST(Paths, NormalizeDirectory) {
    struct Case { const char* in; const char* out; };
    const Case cases[] = {
        {"C:\\", "C:\\"}, {"c:", "C:\\"}, {"r:\\", "R:\\"}, {"c:\\Out", "C:\\Out"}, {"C:\\OUT", "C:\\OUT"}, {"C:\\OUT\\", "C:\\OUT"},
        {"C:\\OUT\\\\", "C:\\OUT"}, {"C:/a/b/", "C:\\a\\b"}, {"C:\\\\", "C:\\"},
    };
    for (const Case& c : cases) EXPECT_EQ(NormalizeDirectory(c.in), c.out) << c.in;
}

TEST(Drives, LetterAndMessage) {
    EXPECT_EQ(LowerDriveLetter('C'), 'c');
    EXPECT_EQ(LowerDriveLetter('d'), 'd');
    // The message shows the letter in upper case whichever case it is given.
    EXPECT_EQ(NotReadyMessage('a'), "Drive A: is not ready.");
    EXPECT_EQ(NotReadyMessage('Q'), "Drive Q: is not ready.");
}

TEST(Filter, PairsOfDescriptionAndMask) {
    const auto f = ParseFilter("Wave files (*.wav)|*.wav|All files (*.*)|*.*");
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].description, "Wave files (*.wav)");
    EXPECT_EQ(f[0].mask, "*.wav");
    EXPECT_EQ(f[1].description, "All files (*.*)");
    EXPECT_EQ(f[1].mask, "*.*");
    // Three parts make one full pair and a description left without a mask. That description is
    // kept with an empty mask, not dropped.
    const auto odd = ParseFilter("Only|*.a|Lonely");
    ASSERT_EQ(odd.size(), 2u);
    EXPECT_EQ(odd[1].description, "Lonely");
    EXPECT_EQ(odd[1].mask, "");
    // An empty filter gives no pairs at all, not one pair of empty texts.
    EXPECT_TRUE(ParseFilter("").empty());
}

// The lines are the root at level 0, then each folder on the way down one level deeper, then the
// subfolders one level below the directory itself. For "D:\a\b" with the subfolder "c" the levels
// are 0, 1, 2 and 3, and only the line of "b", the directory being shown, is open.
TEST(DirectoryLines, RootPathAndSubdirectories) {
    struct Want { const char* text; const char* path; int level; bool open; };
    struct Case {
        const char* dir;
        std::vector<std::string> subs;
        std::vector<Want> lines;
    };
    const Case cases[] = {
        {"C:\\", {"OUT", "WAVES"},
         {{"C:\\", "C:\\", 0, true}, {"OUT", "C:\\OUT", 1, false}, {"WAVES", "C:\\WAVES", 1, false}}},
        {"C:\\WAVES", {},
         {{"C:\\", "C:\\", 0, false}, {"WAVES", "C:\\WAVES", 1, true}}},
        {"D:\\a\\b", {"c"},
         {{"D:\\", "D:\\", 0, false}, {"a", "D:\\a", 1, false}, {"b", "D:\\a\\b", 2, true},
          {"c", "D:\\a\\b\\c", 3, false}}},
    };
    for (const Case& c : cases) {
        const auto lines = DirectoryLines(c.dir, c.subs);
        // The count is asserted, not just expected, because the loop below uses the same index in
        // both lists.
        ASSERT_EQ(lines.size(), c.lines.size()) << c.dir;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].text, c.lines[i].text) << c.dir << " line " << i;
            EXPECT_EQ(lines[i].path, c.lines[i].path) << c.dir << " line " << i;
            EXPECT_EQ(lines[i].level, c.lines[i].level) << c.dir << " line " << i;
            EXPECT_EQ(lines[i].open, c.lines[i].open) << c.dir << " line " << i;
        }
        // OpenLineIndex works from the path alone, without the subfolders, so it has to agree with
        // how DirectoryLines lays out its lines: 0 for "C:\", 1 for "C:\WAVES" and 2 for "D:\a\b".
        EXPECT_TRUE(lines[OpenLineIndex(c.dir)].open) << c.dir;
    }
}

// ---- The batch list --------------------------------------------------------------

// Entry i of the paths is the directory with its "\" followed by entry i of the names,
// and every name is a wave name.
static void expectInvariants(const BatchList& b) {
    // Both lists are indexed by the same i below, so unequal sizes must stop here. A failed
    // assertion leaves only this helper; the calling test goes on.
    ASSERT_EQ(b.names.size(), b.paths.size());
    for (std::size_t i = 0; i < b.names.size(); ++i) {
        const std::string& n = b.names[i];
        const std::string& p = b.paths[i];
        // This guards the subtractions below, which are unsigned and would wrap round if the path
        // were not longer than the name. For "C:\WAVES\song.wav" (17 characters) and "song.wav"
        // (8), the separator is looked for at index 17 - 8 - 1 = 8.
        ASSERT_GE(p.size(), n.size() + 1);
        EXPECT_EQ(p.substr(p.size() - n.size()), n) << i;
        EXPECT_EQ(p[p.size() - n.size() - 1], '\\') << i;
        EXPECT_EQ(UpperTail3(n), "WAV") << i;
    }
}

TEST(BatchAdd, Cases) {
    struct Case {
        const char* what;
        std::vector<std::string> selected;
        const char* dir;
        std::vector<std::string> names, paths;
    };
    const Case cases[] = {
        {"nothing selected", {}, "C:\\WAVES", {}, {}},
        {"all files filter", {"SONG.WAV", "Take.Wav", "notes.txt", "takewav"}, "C:\\WAVES",
         {"SONG.WAV", "Take.Wav", "takewav"},
         {"C:\\WAVES\\SONG.WAV", "C:\\WAVES\\Take.Wav", "C:\\WAVES\\takewav"}},
        {"root", {"song.wav"}, "C:\\", {"song.wav"}, {"C:\\song.wav"}},
        {"subfolder", {"song.wav"}, "C:\\WAVES", {"song.wav"}, {"C:\\WAVES\\song.wav"}},
        {"four-character folder", {"a.wav"}, "D:\\W", {"a.wav"}, {"D:\\W\\a.wav"}},
    };
    for (const Case& c : cases) {
        BatchList b;
        // EntriesToAdd does the choosing and the joining, and Append puts its result at the end of
        // the list. Names whose tail is not WAV are dropped and the rest keep the order of the
        // selection.
        b.Append(EntriesToAdd(c.selected, c.dir));
        EXPECT_EQ(b.names, c.names) << c.what;
        EXPECT_EQ(b.paths, c.paths) << c.what;
        expectInvariants(b);
    }
}

// The encoders and the Recycle Bin take paths of up to 259 UTF-16 units, whatever their
// length in bytes: a character beyond the BMP counts twice, an accented letter once.
TEST(PathLimit, CountedInUtf16Units) {
    const std::string note = "\xF0\x9F\x8E\xB5";  // U+1F3B5: 4 bytes, 2 units
    const std::string eAcute = "\xC3\xA9";           // 2 bytes, 1 unit
    struct Case {
        std::string path;
        bool fits;
    };
    const std::string head = "C:\\";
    // The head takes three units, which leaves 256 for the rest. Four accented letters after 252
    // plain ones make 3 + 252 + 4 = 259 units and fit, although the bytes number 263. The note
    // takes two units, so 254 letters may come before it but not 255.
    const Case cases[] = {
        {head + std::string(256, 'a'), true},                            // 259
        {head + std::string(257, 'a'), false},                           // 260
        {head + std::string(252, 'a') + eAcute + eAcute + eAcute + eAcute, true},  // 259 units, 263 bytes
        {head + std::string(254, 'a') + note, true},                     // 259 units
        {head + std::string(255, 'a') + note, false},                    // 260 units
    };
    for (const Case& c : cases) EXPECT_EQ(PathFits(c.path), c.fits) << c.path.size() << " bytes";
}

// "Add to list" leaves out and names the waves whose paths do not fit; the others go in.
TEST(BatchAdd, TooLongPathsAreNamedNotAdded) {
    const std::string dir = "C:\\" + std::string(240, 'd');   // 243 characters, 244 with its "\"
    const std::string fits = std::string(11, 'f') + ".wav";    // 259
    const std::string over = std::string(12, 'o') + ".wav";    // 260
    std::vector<std::string> tooLong;
    BatchList b;
    // The text file's path would be too long as well (244 + 30 characters), but it is not a wave,
    // so it is neither added nor named.
    b.Append(EntriesToAdd({over, fits, "notes-that-are-long-enough.txt"}, dir, &tooLong));
    EXPECT_EQ(b.names, std::vector<std::string>{fits});
    EXPECT_EQ(tooLong, std::vector<std::string>{dir + "\\" + over});
    expectInvariants(b);
}

// Nothing removes duplicates: entries are told apart by their position, so one file may stand in
// the list more than once.
TEST(BatchAdd, SameFileTwiceGivesTwoEqualEntries) {
    BatchList b;
    b.Append(EntriesToAdd({"song.wav"}, "C:\\WAVES"));
    b.Append(EntriesToAdd({"song.wav"}, "C:\\WAVES"));
    EXPECT_EQ(b.names, (std::vector<std::string>{"song.wav", "song.wav"}));
    EXPECT_EQ(b.paths, (std::vector<std::string>{"C:\\WAVES\\song.wav", "C:\\WAVES\\song.wav"}));
}

// A drop on a small disk: folders read through the reader, in the order it gives.
static BatchList fiveEntries() {
    BatchList b;
    // Each name carries its own index, so the names left after a removal show directly which
    // indexes went.
    b.Append(EntriesToAdd({"e0.wav", "e1.wav", "e2.wav", "e3.wav", "e4.wav"}, "C:\\W"));
    return b;
}

// The indexes refer to the list as it was before the call, in any order and with repeats allowed.
// With {1, 3}, deleting entry 1 first and then whatever stands at 3 would take e4 instead of e3.
// The count returned is of entries removed, not indexes given: {3, 1, 3} gives 2, and {-1, 5, 99,
// 2} gives 1 because only 2 lies within the list.
TEST(BatchRemove, Cases) {
    struct Case {
        const char* what;
        std::vector<int> selected;
        std::vector<std::string> names;
        std::size_t removed;
    };
    const Case cases[] = {
        {"nothing selected", {}, {"e0.wav", "e1.wav", "e2.wav", "e3.wav", "e4.wav"}, 0},
        {"every entry", {0, 1, 2, 3, 4}, {}, 5},
        {"entries 1 and 3", {1, 3}, {"e0.wav", "e2.wav", "e4.wav"}, 2},
        {"unordered, repeated", {3, 1, 3}, {"e0.wav", "e2.wav", "e4.wav"}, 2},
        {"first and last", {0, 4}, {"e1.wav", "e2.wav", "e3.wav"}, 2},
        {"past the end ignored", {-1, 5, 99, 2}, {"e0.wav", "e1.wav", "e3.wav", "e4.wav"}, 1},
    };
    for (const Case& c : cases) {
        BatchList b = fiveEntries();
        EXPECT_EQ(b.RemoveSelected(c.selected), c.removed) << c.what;
        EXPECT_EQ(b.names, c.names) << c.what;
        expectInvariants(b);
        for (std::size_t i = 0; i < b.size(); ++i)
            EXPECT_EQ(b.paths[i], "C:\\W\\" + b.names[i]) << c.what;
    }
}

// Index 0 is already past the end of an empty list, so it is ignored like the others out of range.
TEST(BatchRemove, EmptyListStaysEmpty) {
    BatchList b;
    EXPECT_EQ(b.RemoveSelected({0}), 0u);
    EXPECT_EQ(b.size(), 0u);
}

// Random adds and removes against a plain model that removes one entry at a time the
// way the button is described (look at index i; delete it and look again, or move on).
TEST(BatchList, RandomOperationsMatchOneByOneRemoval) {
    // The fixed seed gives the same numbers in each run, so a failing step can be reached again.
    std::mt19937 rng(12345);
    BatchList b;
    std::vector<std::pair<std::string, std::string>> model;
    const std::vector<std::string> dirs = {"C:\\", "C:\\WAVES", "D:\\x\\y"};
    for (int step = 0; step < 400; ++step) {
        if (rng() % 3 != 0) {
            std::vector<std::string> sel;
            const int k = static_cast<int>(rng() % 4);
            // With only seven different numbers the same name comes up often, which brings
            // duplicates into the list. About one name in four ends in .txt and must not get in.
            for (int i = 0; i < k; ++i)
                sel.push_back("f" + std::to_string(rng() % 7) + (rng() % 4 ? ".wav" : ".txt"));
            const std::string dir = dirs[rng() % dirs.size()];
            b.Append(EntriesToAdd(sel, dir));
            for (const auto& s : sel)
                if (UpperTail3(s) == "WAV") model.push_back({s, DirWithSlash(dir) + s});
        } else {
            std::vector<int> sel;
            // The flags run parallel to the model and keep the selection by position, because the
            // shuffle below loses the order of the indexes.
            std::vector<char> flag(model.size(), 0);
            for (std::size_t i = 0; i < model.size(); ++i)
                if (rng() % 2) { sel.push_back(static_cast<int>(i)); flag[i] = 1; }
            // The list gets the indexes in random order, so a removal that relied on ascending
            // ones would part from the model.
            std::shuffle(sel.begin(), sel.end(), rng);
            b.RemoveSelected(sel);
            std::size_t i = 0;
            while (i < model.size()) {
                // After an erase the next entry slides into place i, so i stays and that entry is
                // looked at in turn. The flag is erased along with the entry to keep the two in
                // step: flags 1, 1, 0 erase twice at index 0 and then move on.
                if (flag[i]) {
                    model.erase(model.begin() + static_cast<long>(i));
                    flag.erase(flag.begin() + static_cast<long>(i));
                } else {
                    ++i;
                }
            }
        }
        // Checked after each step, so a difference is reported at the step that caused it, and the
        // sizes must agree before the loop indexes both.
        ASSERT_EQ(b.size(), model.size()) << step;
        for (std::size_t i = 0; i < model.size(); ++i) {
            ASSERT_EQ(b.names[i], model[i].first) << step;
            ASSERT_EQ(b.paths[i], model[i].second) << step;
        }
        expectInvariants(b);
    }
}
