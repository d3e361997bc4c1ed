/*
 * Checks how the text of a link becomes the target that is opened, with no window involved. One
 * table drives trimmed, which strips blanks from the ends; a second drives linkTarget, which takes
 * the URL unless it is blank, then the caption, and otherwise gives nothing. Trimming serves only
 * to decide whether a text is blank, so the chosen text is expected back with its own blanks. A
 * last test applies trimmed to the built-in address and home page to show that they carry none.
 */
#include "about/AboutTexts.h"
#include "about/LinkTarget.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace {

struct TrimCase {
    const char* name;
    std::string text;
    std::string expected;
};

void PrintTo(const TrimCase& c, std::ostream* os) { *os << c.name; }

class Trimming : public ::testing::TestWithParam<TrimCase> {};

// The limit is the character code, not a list of blanks: 32 and below go, 33 and above stay. Bytes
// above 127 have to be compared as unsigned, or they would count as negative and be stripped.
TEST_P(Trimming, RemovesOnlyCodesUpTo32AtTheEnds)
{
    EXPECT_EQ(about::trimmed(GetParam().text), GetParam().expected);
}

// Texts with a NUL inside are given with their length, because a string built from a bare literal
// ends at the first NUL.
INSTANTIATE_TEST_SUITE_P(Cases, Trimming, ::testing::Values(
    TrimCase{"Empty", "", ""},
    TrimCase{"OnlyBlanks", "   ", ""},
    TrimCase{"BlanksBothSides", "  a b  ", "a b"},
    TrimCase{"InnerBlanksKept", "a  b", "a  b"},
    TrimCase{"ControlCharacters", std::string("\x01\t a\r\n\x1f", 7), "a"},
    TrimCase{"NulIsBlank", std::string("\0x\0", 3), "x"},
    TrimCase{"Code33Kept", "!x!", "!x!"},
    TrimCase{"DeleteKept", "\x7fx\x7f", "\x7fx\x7f"},
    TrimCase{"HighAnsiKept", "\xA0\xE9t\xE9\xA0", "\xA0\xE9t\xE9\xA0"},
    TrimCase{"AllHighAnsi", "\xFF", "\xFF"},
    // UTF-8: every byte of a character is above 127, so no character loses a byte.
    TrimCase{"Utf8Kept", " \tЕλλάδα 日本 🎵\r\n", "Еλλάδα 日本 🎵"},
    TrimCase{"Utf8NoBreakSpaceKept", "\xC2\xA0x\xC2\xA0", "\xC2\xA0x\xC2\xA0"}),
    [](const ::testing::TestParamInfo<TrimCase>& i) { return std::string(i.param.name); });

struct TargetCase {
    const char* name;
    std::string url;
    std::string caption;
    // Empty when neither text has anything but blanks, which is different from an empty string.
    std::optional<std::string> expected;
};

void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.name; }

class Target : public ::testing::TestWithParam<TargetCase> {};

TEST_P(Target, ChoosesUrlElseCaptionUntrimmed)
{
    EXPECT_EQ(about::linkTarget(GetParam().url, GetParam().caption), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, Target, ::testing::Values(
    TargetCase{"UrlWins", "mailto:a@example.com", "a@example.com", "mailto:a@example.com"},
    TargetCase{"UrlKeepsItsBlanks", "  http://example.org/ ", "x", "  http://example.org/ "},
    TargetCase{"EmptyUrlGivesCaption", "", "http://example.net/", "http://example.net/"},
    TargetCase{"BlankUrlGivesCaption", " \t ", "http://example.net/", "http://example.net/"},
    TargetCase{"CaptionKeepsItsBlanks", "", " example.com\t", " example.com\t"},
    TargetCase{"BothEmpty", "", "", std::nullopt},
    TargetCase{"BothBlank", "  ", std::string("\r\n\x01", 3), std::nullopt},
    TargetCase{"HighAnsiUrlIsNotBlank", "\xE9", "caption", "\xE9"},
    TargetCase{"UrlOverBlankCaption", "http://example.com/", "   ", "http://example.com/"}),
    [](const ::testing::TestParamInfo<TargetCase>& i) { return std::string(i.param.name); });

TEST(AboutTexts, MailLinkIsTheShownAddressWithItsScheme)
{
    // The two constants are written separately, so this keeps the opened address from drifting
    // away from the shown one.
    EXPECT_EQ(std::string(about::kEmailUrl), std::string("mailto:") + about::kEmailAddress);
    // The links point at reserved example domains only.
    for (std::string link : {std::string(about::kEmailAddress), std::string(about::kHomePage)}) {
        const bool reserved = link.find("example.com") != std::string::npos
            || link.find("example.org") != std::string::npos
            || link.find("example.net") != std::string::npos;
        EXPECT_TRUE(reserved) << link;
        // Since targets are passed on untrimmed, a stray blank in a constant would reach the
        // shell.
        EXPECT_EQ(about::trimmed(link), link);
    }
}

} // namespace
