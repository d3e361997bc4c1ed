// Characters of the program's texts. The texts are 8-bit strings in the ANSI code page,
// which is UTF-8 where the platform honours our manifest and Windows-1252 (one byte,
// one character) where it does not. A text that is valid UTF-8 is taken as UTF-8,
// any other as Windows-1252, so every rule counts characters, never bytes, and never
// cuts a character in two. Free of <windows.h>.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace ansi {

// Whether `text` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsUtf8(std::string_view text);

// The characters of `text`: UTF-8 when it is valid UTF-8, else Windows-1252.
std::u32string CodePoints(std::string_view text);
// The same characters as UTF-16 code units, the units the Windows name rules work on.
std::u16string Utf16Units(std::string_view text);
// `codePoints` encoded as UTF-8.
std::string Utf8(std::u32string_view codePoints);
// `text` as UTF-8: unchanged when it is valid UTF-8, else decoded as Windows-1252.
std::string Utf8OrCp1252(std::string_view text);

// How many characters `text` holds.
std::size_t CharCount(std::string_view text);
// The byte offset at which the last `count` characters of `text` begin (0 when it holds
// no more than `count`).
std::size_t TailStart(std::string_view text, std::size_t count);

// The case fold file names compare by: the lower-case letter for the upper-case letters of
// Latin, Greek, Cyrillic, Armenian and full-width Latin; every other character unchanged.
char32_t FoldCase(char32_t c);

} // namespace ansi
