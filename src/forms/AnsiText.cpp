/*
 * Decodes 8-bit text into code points, encodes it again, and counts and folds characters. A text
 * is judged as a whole: decodeAt checks one sequence, IsUtf8 runs it to the end, and a single
 * malformed sequence makes CodePoints, CharCount and TailStart take every byte as one character.
 * Utf16Units and Utf8OrCp1252 build on CodePoints. No state is kept between calls.
 */
#include "forms/AnsiText.h"

namespace ansi {

namespace {

// Windows-1252's 0x80..0x9F; the five unassigned bytes map to the C1 controls of the
// same value, as the system's conversion does.
const char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Outside 0x80..0x9F a Windows-1252 byte is its own code point; inside, 0x80 gives 0x20AC, the
// euro sign.
char32_t cp1252(unsigned char b) { return (b >= 0x80 && b < 0xA0) ? kCp1252High[b - 0x80] : b; }

// The length of the UTF-8 sequence starting at `i` and its value; 0 when it is malformed.
std::size_t decodeAt(std::string_view s, std::size_t i, char32_t& out) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
        out = b;
        return 1;
    }
    std::size_t len;
    char32_t min;
    // The lead byte gives the length and the smallest value that length may carry. 0xC0 and 0xC1
    // could only start overlong forms, and 0xF5 upwards would pass 0x10FFFF, so both are refused.
    if (b >= 0xC2 && b <= 0xDF) len = 2, min = 0x80, out = b & 0x1F;
    else if (b >= 0xE0 && b <= 0xEF) len = 3, min = 0x800, out = b & 0x0F;
    else if (b >= 0xF0 && b <= 0xF4) len = 4, min = 0x10000, out = b & 0x07;
    else return 0;
    // A sequence cut off by the end of the text is malformed; the test also keeps the loop inside
    // the view.
    if (i + len > s.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const unsigned char c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: C3 A9 starts as 3 and ends as 3 * 64 + 0x29 =
        // 0xE9.
        out = (out << 6) | (c & 0x3F);
    }
    // Bytes of the right shape can still carry a forbidden value: E0 80 80 decodes to 0, below the
    // three-byte minimum of 0x800.
    if (out < min || out > 0x10FFFF || (out >= 0xD800 && out <= 0xDFFF)) return 0;
    return len;
}

bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

bool isAscii(std::string_view text) {
    for (char b : text)
        if (static_cast<unsigned char>(b) >= 0x80) return false;
    return true;
}

} // namespace

bool IsUtf8(std::string_view text) {
    char32_t c = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = decodeAt(text, i, c);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::u32string CodePoints(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    if (isAscii(text)) return std::u32string(text.begin(), text.end());
    if (!IsUtf8(text)) {
        for (char b : text) out.push_back(cp1252(static_cast<unsigned char>(b)));
        return out;
    }
    char32_t c = 0;
    for (std::size_t i = 0; i < text.size();) {
        // IsUtf8 has passed the whole text, so decodeAt cannot return 0 here and the loop
        // advances.
        i += decodeAt(text, i, c);
        out.push_back(c);
    }
    return out;
}

std::u16string Utf16Units(std::string_view text) {
    if (isAscii(text)) return std::u16string(text.begin(), text.end());
    std::u16string out;
    out.reserve(text.size());
    for (char32_t c : CodePoints(text)) {
        if (c < 0x10000) {
            out.push_back(static_cast<char16_t>(c));
        } else {
            // Twenty bits are left after the subtraction, ten for each surrogate: 0x1F600 becomes
            // 0xF600, which gives 0xD83D and 0xDE00.
            c -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        }
    }
    return out;
}

std::string Utf8(std::u32string_view codePoints) {
    std::string out;
    out.reserve(codePoints.size());
    for (char32_t c : codePoints) {
        // The limits match the minimums in decodeAt, so each code point gets its shortest form.
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::string Utf8OrCp1252(std::string_view text) {
    if (IsUtf8(text)) return std::string(text);
    return Utf8(CodePoints(text));
}

std::size_t CharCount(std::string_view text) {
    if (!IsUtf8(text)) return text.size();
    std::size_t n = 0;
    // A valid character has exactly one byte that is not a continuation.
    for (char b : text) n += isContinuation(b) ? 0 : 1;
    return n;
}

std::size_t TailStart(std::string_view text, std::size_t count) {
    if (!IsUtf8(text)) return text.size() > count ? text.size() - count : 0;
    std::size_t i = text.size();
    for (std::size_t seen = 0; i > 0 && seen < count; ++seen) {
        // Steps off the character's last byte, then back to its lead byte. For a one-byte letter
        // followed by a two-byte one and a count of 1, the offset goes 3, 2, 1.
        --i;
        while (i > 0 && isContinuation(text[i])) --i;
    }
    return i;
}

char32_t FoldCase(char32_t c) {
    const bool even = (c & 1) == 0;
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 0x20 : c;
    // 0xD7 is the multiplication sign, which stands among the capitals but has no lower case.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
    if (c == 0x178) return 0xFF;
    // Latin Extended-A pairs the cases as (upper, lower); the runs differ in which comes first.
    if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        return even ? c + 1 : c;
    // Capitals are odd in these runs: 0x139 folds to 0x13A, and 0x13A stays.
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return even ? c : c + 1;
    // Greek, with the accented capitals and the final sigma.
    if ((c >= 0x391 && c <= 0x3A1) || (c >= 0x3A3 && c <= 0x3AB)) return c + 0x20;
    if (c == 0x386) return 0x3AC;
    if (c >= 0x388 && c <= 0x38A) return c + 0x25;
    if (c == 0x38C) return 0x3CC;
    if (c == 0x38E || c == 0x38F) return c + 0x3F;
    // Both small sigmas fold to one letter, so names that differ only in them compare equal.
    if (c == 0x3C2) return 0x3C3;
    // Cyrillic.
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x4FF))
        return even ? c + 1 : c;
    // Armenian and full-width Latin.
    if (c >= 0x531 && c <= 0x556) return c + 0x30;
    if (c >= 0xFF21 && c <= 0xFF3A) return c + 0x20;
    return c;
}

} // namespace ansi
