// Characters of the program's texts: UTF-8 when the text is valid UTF-8, Windows-1252
// otherwise.
#include <gtest/gtest.h>

#include <string>

#include "forms/AnsiText.h"

using namespace ansi;

// Runs tables of short strings through the text helpers and compares exact results. The first
// table puts each string through four helpers, which must agree on one choice of encoding made for
// the whole string. The later tests look at UTF-16 units, byte offsets of a tail and case folding
// of single characters.
TEST(AnsiText, Utf8OrWindows1252) {
    struct Case {
        const char* name;
        std::string text;
        bool utf8;
        std::u32string chars;
    };
    // One malformed sequence turns the whole string into Windows-1252. In "cut short", E6 needs
    // two more bytes and gets only 97, so the two are read as æ and a long dash.
    const Case cases[] = {
        {"ascii", "song.wav", true, U"song.wav"},
        {"latin", "Café", true, U"Café"},
        {"cyrillic", "Выхода", true, U"Выхода"},
        {"japanese", "日本の歌", true, U"日本の歌"},
        {"emoji", "a🎵", true, U"a🎵"},
        {"windows-1252", "Caf\xe9 \x80", false, U"Café €"},
        {"overlong slash", "\xc0\xaf", false, U"\u00c0\u00af"},
        {"surrogate", "\xed\xa0\x80", false, U"\u00ed\u00a0\u20ac"},
        {"cut short", "x\xe6\x97", false, U"x\u00e6\u2014"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", false, U"\u00f4\u0090\u20ac\u20ac"},
        {"empty", "", true, U""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsUtf8(c.text), c.utf8) << c.name;
        EXPECT_EQ(CodePoints(c.text), c.chars) << c.name;
        EXPECT_EQ(CharCount(c.text), c.chars.size()) << c.name;
        EXPECT_EQ(Utf8OrCp1252(c.text), Utf8(c.chars)) << c.name;
    }
}

TEST(AnsiText, OldOptionsLineBecomesUtf8) {
    EXPECT_EQ(Utf8OrCp1252("C:\\M\xfasica\\"), "C:\\Música\\");
    EXPECT_EQ(Utf8OrCp1252("C:\\Música\\"), "C:\\Música\\");  // already UTF-8: unchanged
}

TEST(AnsiText, Utf16UnitsPairTheCharactersPastTheBasicPlane) {
    // U+1F3B5 less 0x10000 is 0xF3B5: its upper ten bits give D83C, its lower ten DFB5.
    EXPECT_EQ(Utf16Units("é🎵"), u"é\xd83c\xdfb5");
    EXPECT_EQ(Utf16Units("\xe9"), u"é");
}

TEST(AnsiText, TailStartNeverCutsACharacter) {
    struct Case {
        std::string text;
        std::size_t count, start;
    };
    // Counts are characters, starts are bytes: the last three of four 3-byte characters begin at
    // byte 3.
    const Case cases[] = {
        {"song.wav", 3, 5}, {"ab", 3, 0}, {"", 3, 0},
        {"日本の歌", 3, 3}, {"x.wa🎵", 3, 2}, {"🎵🎵🎵🎵", 3, 4},
        {"Caf\xe9", 3, 1},   // Windows-1252: a byte is a character
        {"Café", 1, 3},
    };
    for (const Case& c : cases) EXPECT_EQ(TailStart(c.text, c.count), c.start) << c.text;
}

TEST(AnsiText, FoldCasePairsTheLettersThatHaveCases) {
    const std::u32string pairs[][2] = {
        {U"ABCZ", U"abcz"}, {U"ÀÉÞ", U"àéþ"}, {U"Ÿ", U"ÿ"}, {U"ĀĲŁŊŽ", U"āĳłŋž"},
        {U"ΑΩΆΈΊΌΎΏ", U"αωάέίόύώ"}, {U"Σ", U"ς"}, {U"ЖЁЯ", U"жёя"}, {U"ѠҊӐ", U"ѡҋӑ"},
        {U"Ա", U"ա"}, {U"Ａ", U"ａ"},
    };
    for (const auto& p : pairs) {
        ASSERT_EQ(p[0].size(), p[1].size());
        for (std::size_t i = 0; i < p[0].size(); ++i)
            EXPECT_EQ(FoldCase(p[0][i]), FoldCase(p[1][i])) << static_cast<unsigned>(p[0][i]);
    }
    // Characters without case, and the few that only look like a pair, stay apart.
    for (char32_t c : {U'_', U'×', U'÷', U'ß', U'日', U'🎵', U'@', U'['}) EXPECT_EQ(FoldCase(c), c);
    // These signs are U+00D7 and U+00F7, 32 apart just like À and à, so a plain range shift would
    // join them.
    EXPECT_NE(FoldCase(U'×'), FoldCase(U'÷'));
    EXPECT_NE(FoldCase(U'Ł'), FoldCase(U'Ń'));
}
