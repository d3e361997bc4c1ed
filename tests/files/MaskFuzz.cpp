// Fuzzes the mask matcher with arbitrary masks and names: it must not crash or blow up,
// must ignore ASCII case, must give the same answer for Windows-1252 texts and their UTF-8
// forms, and a mask without wildcards must match only its own name, case aside.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "forms/FileNames.h"
#include "forms/AnsiText.h"

static std::string flipCase(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return s;
}

static std::u32string folded(const std::string& s) {
    std::u32string out = ansi::CodePoints(s);
    for (char32_t& c : out) c = ansi::FoldCase(c);
    return out;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string in(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = in.find('\0');
    const std::string mask = in.substr(0, cut);
    const std::string name = cut == std::string::npos ? std::string() : in.substr(cut + 1);
    const bool m = forms::MaskMatches(mask, name);
    if (forms::MaskMatches(flipCase(mask), name) != m) std::abort();
    if (forms::MaskMatches(mask, flipCase(name)) != m) std::abort();
    if (!forms::MaskMatches("*", name) || !forms::MaskMatches("*.*", name)) std::abort();
    const bool plain = mask.find_first_of("*?") == std::string::npos &&
                       (mask.empty() || mask.back() != '.');
    if (plain && m != (folded(mask) == folded(name))) std::abort();
    if (forms::MaskMatches(ansi::Utf8OrCp1252(mask), ansi::Utf8OrCp1252(name)) != m) std::abort();
    return 0;
}
