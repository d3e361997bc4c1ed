#include "about/LinkTarget.h"

namespace about {

namespace {
// Compare as unsigned: in the ANSI code page letters such as 0xE9 are not blanks.
bool isBlank(char c) { return static_cast<unsigned char>(c) <= 32; }
} // namespace

std::string trimmed(const std::string& text)
{
    std::string::size_type first = 0, last = text.size();
    while (first < last && isBlank(text[first])) ++first;
    while (last > first && isBlank(text[last - 1])) --last;
    return text.substr(first, last - first);
}

std::optional<std::string> linkTarget(const std::string& url, const std::string& caption)
{
    const std::string& target = trimmed(url).empty() ? caption : url;
    if (trimmed(target).empty()) return std::nullopt;
    return target;
}

} // namespace about
