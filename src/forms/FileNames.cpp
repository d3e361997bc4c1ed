#include "forms/FileNames.h"

#include <algorithm>

#include "forms/AnsiText.h"

namespace forms {

namespace {

char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool isSeparator(char c) { return c == '\\' || c == '/'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The mask's characters after the translation the Windows file search applies: '?'
// becomes a "DOS question mark", a '*' before a '.' a "DOS star", and a '.' before a
// wildcard or at the end a "DOS dot".
// Both work on UTF-16 units, as the system's search does.
enum class Tok { Literal, Star, DosStar, DosQm, DosDot };
struct MaskTok {
    Tok kind;
    char32_t c;
};

std::vector<MaskTok> translateMask(const std::u16string& mask) {
    std::vector<MaskTok> out;
    out.reserve(mask.size());
    for (std::size_t i = 0; i < mask.size(); ++i) {
        const char16_t c = mask[i];
        const char16_t next = i + 1 < mask.size() ? mask[i + 1] : u'\0';
        if (c == '?') {
            out.push_back({Tok::DosQm, c});
        } else if (c == '*') {
            out.push_back({next == '.' ? Tok::DosStar : Tok::Star, c});
        } else if (c == '.' && (next == '?' || next == '*' || next == '\0')) {
            out.push_back({Tok::DosDot, c});
        } else {
            out.push_back({Tok::Literal, ansi::FoldCase(c)});
        }
    }
    return out;
}

} // namespace

bool MaskMatches(const std::string& mask, const std::string& nameText) {
    // Every name, including one without a dot; the search treats this mask as "*".
    if (mask == "*.*" || mask == "*") return true;
    const std::vector<MaskTok> toks = translateMask(ansi::Utf16Units(mask));
    std::u16string name = ansi::Utf16Units(nameText);
    for (char16_t& u : name) u = static_cast<char16_t>(ansi::FoldCase(u));
    const std::size_t n = name.size();
    const std::size_t lastDot = name.rfind(u'.');   // npos when there is none

    // reach[j]: the mask's first i tokens match the name's first j characters.
    // One row per token keeps this O(tokens x characters), with no backtracking.
    std::vector<char> reach(n + 1, 0), next(n + 1, 0);
    reach[0] = 1;
    for (const MaskTok& t : toks) {
        std::fill(next.begin(), next.end(), 0);
        switch (t.kind) {
        case Tok::Star:
            // Zero or more of any character: from the first reachable place onwards.
            for (std::size_t j = 0, on = 0; j <= n; ++j) {
                on = on || reach[j];
                next[j] = static_cast<char>(on);
            }
            break;
        case Tok::DosStar:
            // Zero or more characters, but never the name's last dot.
            for (std::size_t j = 0; j <= n; ++j) {
                const bool carried = j > 0 && next[j - 1] && (j - 1) != lastDot;
                next[j] = static_cast<char>(reach[j] || carried);
            }
            break;
        case Tok::DosQm:
            // One character that is not a dot; at a dot or at the end, nothing.
            for (std::size_t j = 0; j <= n; ++j) {
                if (!reach[j]) continue;
                if (j == n || name[j] == u'.') next[j] = 1;
                else next[j + 1] = 1;
            }
            break;
        case Tok::DosDot:
            // A dot, or nothing at the end of the name.
            for (std::size_t j = 0; j <= n; ++j) {
                if (!reach[j]) continue;
                if (j == n) next[j] = 1;
                else if (name[j] == u'.') next[j + 1] = 1;
            }
            break;
        case Tok::Literal:
            for (std::size_t j = 0; j < n; ++j)
                if (reach[j] && name[j] == t.c) next[j + 1] = 1;
            break;
        }
        reach.swap(next);
    }
    return reach[n] != 0;
}

namespace {
std::u32string sortKey(const std::string& name) {
    std::u32string key = ansi::CodePoints(name);
    for (char32_t& c : key) c = ansi::FoldCase(c);
    return key;
}
bool keyLess(const std::u32string& x, const std::u32string& y, const std::string& a, const std::string& b) {
    if (x != y) return x < y;
    return a < b;
}
} // namespace

bool FileNameLess(const std::string& a, const std::string& b) { return keyLess(sortKey(a), sortKey(b), a, b); }

void SortFileNames(std::vector<std::string>& names) {
    // Each key once, not once per comparison.
    std::vector<std::pair<std::u32string, std::string>> keyed;
    keyed.reserve(names.size());
    for (std::string& n : names) keyed.emplace_back(sortKey(n), std::move(n));
    std::sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) {
        return keyLess(x.first, y.first, x.second, y.second);
    });
    for (std::size_t i = 0; i < names.size(); ++i) names[i] = std::move(keyed[i].second);
}

std::string JoinPath(const std::string& dir, const std::string& name) {
    if (!dir.empty() && dir.back() == '\\') return dir + name;
    return dir + "\\" + name;
}

char LowerDriveLetter(char letter) { return lowerAscii(letter); }

std::vector<FilterEntry> ParseFilter(const std::string& filter) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= filter.size()) {
        const std::size_t bar = filter.find('|', start);
        if (bar == std::string::npos) {
            parts.push_back(filter.substr(start));
            break;
        }
        parts.push_back(filter.substr(start, bar - start));
        start = bar + 1;
    }
    std::vector<FilterEntry> out;
    if (filter.empty()) return out;
    for (std::size_t i = 0; i < parts.size(); i += 2)
        out.push_back({parts[i], i + 1 < parts.size() ? parts[i + 1] : std::string()});
    return out;
}

std::string NormalizeDirectory(const std::string& path) {
    std::string p = path;
    for (char& c : p)
        if (c == '/') c = '\\';
    // The drive letter in upper case, its usual form (Wine keeps the case it was given).
    if (p.size() >= 2 && isLetter(p[0]) && p[1] == ':') p[0] = upperAscii(p[0]);
    // A drive with nothing after it is its root.
    if (p.size() == 2 && isLetter(p[0]) && p[1] == ':') return p + "\\";
    const bool driveRooted = p.size() >= 3 && isLetter(p[0]) && p[1] == ':' && p[2] == '\\';
    const std::size_t keep = driveRooted ? 3 : 1;
    while (p.size() > keep && p.back() == '\\') p.pop_back();
    return p;
}

namespace {

// The root of `directory` ("C:\") and the folder names below it.
void splitDirectory(const std::string& directory, std::string& root, std::vector<std::string>& parts) {
    const std::string d = NormalizeDirectory(directory);
    std::size_t pos = 0;
    if (d.size() >= 3 && d[1] == ':' && d[2] == '\\') {
        root = d.substr(0, 3);
        pos = 3;
    } else if (d.size() >= 2 && d[1] == ':') {
        root = d.substr(0, 2) + "\\";
        pos = 2;
    } else {
        root = "\\";
        pos = 0;
    }
    while (pos < d.size()) {
        std::size_t sep = pos;
        while (sep < d.size() && !isSeparator(d[sep])) ++sep;
        if (sep > pos) parts.push_back(d.substr(pos, sep - pos));
        pos = sep + 1;
    }
}

} // namespace

std::size_t OpenLineIndex(const std::string& directory) {
    std::string root;
    std::vector<std::string> parts;
    splitDirectory(directory, root, parts);
    return parts.size();
}

std::vector<DirLine> DirectoryLines(const std::string& directory,
                                    const std::vector<std::string>& subdirectories) {
    std::string root;
    std::vector<std::string> parts;
    splitDirectory(directory, root, parts);
    std::vector<DirLine> lines;
    lines.reserve(1 + parts.size() + subdirectories.size());
    lines.push_back({root, root, 0, parts.empty()});
    std::string path = root;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        path = (i == 0) ? path + parts[i] : path + "\\" + parts[i];
        lines.push_back({parts[i], path, static_cast<int>(i + 1), i + 1 == parts.size()});
    }
    const int subLevel = static_cast<int>(parts.size()) + 1;
    for (const std::string& s : subdirectories)
        lines.push_back({s, JoinPath(path, s), subLevel, false});
    return lines;
}

} // namespace forms
