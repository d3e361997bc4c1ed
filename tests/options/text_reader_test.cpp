// The text-file reading and writing rules, over bytes in memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/Errors.h"
#include "forms/TextFile.h"

namespace {

using forms::EInOutError;
using forms::MemorySource;
using forms::TextReader;

// One file's contents with the reads made on it and what each must give. The expected list may be
// shorter than ops only after a failure, since runOps stops there.
struct ReadCase {
    const char* name;
    std::string bytes;
    std::string ops;                    // L: text line, I: integer line
    std::vector<std::string> expected;  // integers in decimal, failures as "E<code>"
};

// Found by argument-dependent lookup, so it must stay in the namespace of ReadCase. A failing test
// then shows the case's name, not contents that can run to 100000 characters.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

// The explicit count lets a literal hold NUL bytes, where building a string from the pointer alone
// would stop at the first one.
std::string S(const char* s, std::size_t n) { return std::string(s, n); }

// Used as input by the reading cases and as expected output by the writing cases, so both
// directions are held to the same bytes.
const std::string kDefaults = "C:\\\r\nKEEPFILE\r\nNONE\r\nLAYER3\r\nStereo\r\n4\r\n6\r\n";

// A text line ends at CR, with a following LF taken along; a lone LF is ordinary text, so
// "a\nb\rc" reads as "a\nb" and "c". An integer read skips blank lines first and drops the rest of
// its line afterwards. It takes 32 characters at most: 32 zeros and a 7 give 0, the 7 being
// dropped. Past the end, text reads give "" and integer reads 0. Literals are split after \x1a and
// \xa0 because a hex escape would swallow following hex digits, as in "FILE".
const std::vector<ReadCase> kReadCases = {
    {"Defaults", kDefaults, "LLLLLII", {"C:\\", "KEEPFILE", "NONE", "LAYER3", "Stereo", "4", "6"}},
    {"OnlyFiveLines", "D:\\out\r\nNONE\r\nHIGHQUAL\r\nLAYER1\r\nMono\r\n", "LLLLLII",
     {"D:\\out", "NONE", "HIGHQUAL", "LAYER1", "Mono", "0", "0"}},
    {"EmptyFile", "", "LLLLLII", {"", "", "", "", "", "0", "0"}},
    {"LetterOnIntegerLine", "a\r\nb\r\nc\r\nd\r\ne\r\nx\r\n6\r\n", "LLLLLI",
     {"a", "b", "c", "d", "e", "E106"}},
    {"EmptyLineBeforeNumber", "a\r\nb\r\nc\r\nd\r\ne\r\n\r\n6\r\n", "LLLLLII",
     {"a", "b", "c", "d", "e", "6", "0"}},
    {"LineFeedsOnly", "C:\\\nKEEPFILE\nNONE\nLAYER3\nStereo\n4\n6\n", "LLLLLII",
     {"C:\\\nKEEPFILE\nNONE\nLAYER3\nStereo\n4\n6\n", "", "", "", "", "0", "0"}},
    {"LineFeedsThenCR", "a\nb\rc\r\n", "LLL", {"a\nb", "c", ""}},
    {"LineFeedBeforeCR", "a\n\rb", "LL", {"a\n", "b"}},
    {"CarriageReturnsOnly", "a\rb\rc", "LLLL", {"a", "b", "c", ""}},
    {"DoubleCR", "a\r\r\nb", "LLL", {"a", "", "b"}},
    {"NoFinalLineEnd", "x\r\n4\r\n6", "LIII", {"x", "4", "6", "0"}},
    {"NoFinalLineEndText", "abc", "LL", {"abc", ""}},
    {"CtrlZEndsTheFile", "a\r\nKEEP\x1a" "FILE\r\nNONE\r\n5\r\n", "LLLI", {"a", "KEEP", "", "0"}},
    {"CtrlZEndsANumber", "12\x1a" "34\r\n", "II", {"12", "0"}},
    {"CtrlZFirst", "\x1a" "C:\\\r\n", "LI", {"", "0"}},
    {"Hexadecimal", "$1F\r\n$ff\r\n$7FFFFFFF\r\n$0\r\n", "IIII", {"31", "255", "2147483647", "0"}},
    {"Signs", "+7\r\n-5\r\n-0\r\n+0\r\n", "IIII", {"7", "-5", "0", "0"}},
    {"Limits", "2147483647\r\n-2147483648\r\n", "II", {"2147483647", "-2147483648"}},
    {"LeadingZeros", "007\r\n-0012\r\n", "II", {"7", "-12"}},
    {"ThirtyTwoCharsTaken", std::string(32, '0') + "7\r\n5\r\n", "II", {"0", "5"}},
    {"ThirtyThreeDigitNumber", std::string(33, '1') + "\r\n", "I", {"E106"}},
    {"ThirtyTwoDigitNumberFits", std::string(31, '0') + "9\r\n", "I", {"9"}},
    {"BlanksAndControlsPassedOver", S("\t \x01\0 5\r\n", 8), "I", {"5"}},
    {"BlankLinesSkipped", "   \r\n\r\n  42\r\nnext\r\n", "IL", {"42", "next"}},
    {"RestOfNumberLineSkipped", "12 abc\r\n7\r\n", "II", {"12", "7"}},
    {"NumberThenTextLine", "5\r\nabc\r\n", "IL", {"5", "abc"}},
    {"NumberLineEndsWithLfOnly", "5\nabc\r\nz", "IL", {"5", "z"}},
    {"NumberWithTextGlued", "12abc\r\n", "I", {"E106"}},
    {"ValueTooLarge", "2147483648\r\n", "I", {"E106"}},
    {"ValueTooSmall", "-2147483649\r\n", "I", {"E106"}},
    {"HexTooLarge", "$80000000\r\n", "I", {"E106"}},
    {"DollarAlone", "$\r\n", "I", {"E106"}},
    {"PlusAlone", "+\r\n", "I", {"E106"}},
    {"MinusAlone", "-\r\n", "I", {"E106"}},
    {"BadHexDigit", "$1G\r\n", "I", {"E106"}},
    {"SignedHex", "-$1\r\n", "I", {"E106"}},
    {"CPrefixHex", "0x10\r\n", "I", {"E106"}},
    {"Decimals", "1.5\r\n", "I", {"E106"}},
    {"NonBreakingSpaceIsNoBlank", "\xa0" "5\r\n", "I", {"E106"}},
    {"EightBitTextKept", "Caf\xe9 \xff\r\n", "L", {"Caf\xe9 \xff"}},
    {"NulInTextLine", S("a\0b\r\nc", 6), "LL", {S("a\0b", 3), "c"}},
    {"LongLine", std::string(100000, 'q') + "\r\nend", "LL", {std::string(100000, 'q'), "end"}},
};

// Performs the ops in order on a fresh source and reader, turning each result into text so that
// strings, integers and failures compare in one list. The chunk size must not affect the result.
std::vector<std::string> runOps(const ReadCase& c, std::size_t chunk) {
    MemorySource source(c.bytes, chunk);
    TextReader reader(source);
    std::vector<std::string> got;
    for (char op : c.ops) {
        try {
            if (op == 'L')
                got.push_back(reader.readLine());
            else
                got.push_back(std::to_string(reader.readInteger()));
        } catch (const EInOutError& e) {
            // The code goes into the list as a result, so a case also checks where the failure
            // came: five text lines and then "E106" in LetterOnIntegerLine.
            got.push_back("E" + std::to_string(e.code()));
            break;  // a failed read ends the reading, as in the program
        }
    }
    return got;
}

// Each case is paired with each chunk size, so a new entry in the table runs once per size.
class TextReaderTest : public ::testing::TestWithParam<std::tuple<ReadCase, std::size_t>> {};

TEST_P(TextReaderTest, ReadsAsTheRulesSay) {
    const auto& [c, chunk] = GetParam();
    EXPECT_EQ(runOps(c, chunk), c.expected);
}

// Small chunks put every line and number across the reader's buffer refills.
INSTANTIATE_TEST_SUITE_P(Cases, TextReaderTest,
                         ::testing::Combine(::testing::ValuesIn(kReadCases), ::testing::Values(1, 3, 4096)),
                         [](const auto& info) {
                             // Test names must be unique within the suite and hold only letters,
                             // digits and underscores. The chunk suffix separates the runs of one
                             // case, as in Defaults_chunk1 and Defaults_chunk3.
                             return std::string(std::get<0>(info.param).name) + "_chunk" +
                                    std::to_string(std::get<1>(info.param));
                         });

TEST(TextReader, AtEndOnlyAtTheEndOrCtrlZ) {
    // Ctrl+Z counts as the end even though a "b" follows it.
    MemorySource source("a\r\n\x1a" "b");
    TextReader reader(source);
    EXPECT_FALSE(reader.atEnd());
    EXPECT_EQ(reader.readLine(), "a");
    EXPECT_TRUE(reader.atEnd());
    // Reading at the end neither fails nor steps over the Ctrl+Z, so atEnd still holds afterwards.
    EXPECT_EQ(reader.readLine(), "");
    EXPECT_TRUE(reader.atEnd());
}

TEST(InvalidNumericInput, HasItsMessage) {
    MemorySource source("x");
    TextReader reader(source);
    try {
        reader.readInteger();
        FAIL() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.code(), 106);
        EXPECT_STREQ(e.what(), "Invalid numeric input");
    }
}

// A source that fails after some bytes: the system's error reaches the caller.
class FailingSource : public forms::ByteSource {
public:
    // The first call gives "abc" without a line end, which forces readLine to ask for more; that
    // second call throws.
    std::size_t read(char* buffer, std::size_t size) override {
        if (given_) throw EInOutError(23);
        given_ = true;
        std::string part = "abc";
        // Never writes beyond the caller's buffer: a size of 2 would get just "ab".
        std::size_t n = std::min(size, part.size());
        part.copy(buffer, n);
        return n;
    }
private:
    bool given_ = false;
};

TEST(TextReader, SourceFailureIsRaised) {
    FailingSource source;
    TextReader reader(source);
    try {
        // The error must come out in place of the partial line "abc".
        reader.readLine();
        FAIL() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.code(), 23);
        // A code without a text of its own gets the general message with its number, unlike 106
        // above.
        EXPECT_STREQ(e.what(), "I/O error 23");
    }
}

struct WriteCase {
    const char* name;
    // A text line that itself begins with "#" therefore cannot be expressed here.
    std::vector<std::string> lines;  // "#n" writes the integer n
    std::string bytes;
};

const std::vector<WriteCase> kWriteCases = {
    {"Defaults", {"C:\\", "KEEPFILE", "NONE", "LAYER3", "Stereo", "#4", "#6"}, kDefaults},
    {"Negative", {"#-1", "#0", "#11"}, "-1\r\n0\r\n11\r\n"},
    {"Extremes", {"#2147483647", "#-2147483648"}, "2147483647\r\n-2147483648\r\n"},
    {"EmptyLines", {"", ""}, "\r\n\r\n"},
    {"TextKeptAsIs", {" 4 Bit", "Joint Stereo", "D:\\Music\\"}, " 4 Bit\r\nJoint Stereo\r\nD:\\Music\\\r\n"},
    {"Nothing", {}, ""},
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class TextWriterTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(TextWriterTest, WritesCrLfLines) {
    const WriteCase& c = GetParam();
    forms::StringSink sink;
    forms::TextWriter writer(sink);
    for (const std::string& line : c.lines) {
        if (!line.empty() && line[0] == '#')
            writer.writeLine(static_cast<std::int32_t>(std::stol(line.substr(1))));
        else
            writer.writeLine(line);
    }
    // The writer holds back output until a block is full, so the sink is complete only after this.
    writer.flush();
    EXPECT_EQ(sink.bytes, c.bytes);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextWriterTest, ::testing::ValuesIn(kWriteCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Counting each CR LF as two bytes, the lines take 5 + 10 + 6 + 8 + 8 + 3 + 3 = 43.
TEST(TextWriter, DefaultsAreFortyThreeBytes) {
    forms::StringSink sink;
    forms::TextWriter writer(sink);
    for (const char* s : {"C:\\", "KEEPFILE", "NONE", "LAYER3", "Stereo"}) writer.writeLine(s);
    writer.writeLine(4);
    writer.writeLine(6);
    writer.flush();
    EXPECT_EQ(sink.bytes.size(), 43u);
}

TEST(TextWriter, LongContentsArriveWholeAndInOrder) {
    forms::StringSink sink;
    forms::TextWriter writer(sink);
    std::string expected;
    for (int i = 0; i < 3000; ++i) {
        // Lengths run from 0 to 16 and the letter changes each time, so lost or reordered blocks
        // show up. For i = 20 the line is "uuu", followed by the number line "20".
        std::string line(static_cast<std::size_t>(i % 17), static_cast<char>('a' + i % 26));
        writer.writeLine(line);
        writer.writeLine(i);
        expected += line + "\r\n" + std::to_string(i) + "\r\n";
    }
    EXPECT_LT(sink.bytes.size(), expected.size());  // still holding the last block
    writer.flush();
    EXPECT_EQ(sink.bytes, expected);
}

TEST(TextFileRoundTrip, WrittenLinesReadBack) {
    const std::vector<std::string> texts = {"", "C:\\Program Files\\", "Dual mono", std::string(5000, 'z'),
                                            "a\nb", " lead and trail "};
    // Indexed together with texts, so both lists need the same length.
    const std::vector<std::int32_t> numbers = {0, 4, -1, 11, INT32_MAX, INT32_MIN};
    forms::StringSink sink;
    forms::TextWriter writer(sink);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        writer.writeLine(texts[i]);
        writer.writeLine(numbers[i]);
    }
    writer.flush();
    // Five-byte chunks make the longer lines span many refills, the 5000-character one above all.
    MemorySource source(sink.bytes, 5);
    TextReader reader(source);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(reader.readLine(), texts[i]);
        // The integer read must also consume its line end, or the next readLine would return an
        // empty string instead of the next text.
        EXPECT_EQ(reader.readInteger(), numbers[i]);
    }
    EXPECT_TRUE(reader.atEnd());
}

} // namespace
