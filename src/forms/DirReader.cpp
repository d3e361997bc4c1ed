#include "forms/DirReader.h"

#include "forms/Errors.h"
#include "forms/FileNames.h"
#include "forms/CodePages.h"

namespace forms {

namespace {

// Closes a search on every path, a name rule that raises included.
struct SearchHandle {
    HANDLE h;
    ~SearchHandle() {
        if (h != INVALID_HANDLE_VALUE) FindClose(h);
    }
};

// The file controls' readings: each entry's attributes and name in the code page.
template <class Take>
void forEachEntry(const std::string& dir, Take take) {
    ForEachEntry(dir, [&](const WIN32_FIND_DATAW& entry) { take(entry.dwFileAttributes, Narrow(entry.cFileName)); });
}

} // namespace

// The wide functions, since the ANSI ones cannot return a name of more than 259 bytes.
void ForEachEntry(const std::string& dir, const std::function<void(const WIN32_FIND_DATAW&)>& take) {
    WIN32_FIND_DATAW fd;
    const std::wstring pattern = Widen(JoinPath(dir, "*"));
    SearchHandle search{FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &fd, FindExSearchNameMatch, nullptr,
                                         FIND_FIRST_EX_LARGE_FETCH)};
    if (search.h == INVALID_HANDLE_VALUE) {
        const DWORD err = GetLastError();
        // An empty drive root has not even "." to report.
        if (err == ERROR_FILE_NOT_FOUND || err == ERROR_NO_MORE_FILES) return;
        throw forms::EInOutError(static_cast<int>(err));
    }
    WalkSearch([&](WIN32_FIND_DATAW& next) { return FindNextFileW(search.h, &next) != FALSE; }, fd, take);
}

void WalkSearch(const std::function<bool(WIN32_FIND_DATAW&)>& next, WIN32_FIND_DATAW& first,
                const std::function<void(const WIN32_FIND_DATAW&)>& take) {
    do {
        take(first);
    } while (next(first));
    // Only "no more files" ends a directory; a failure part-way must not pass for its end.
    const DWORD err = GetLastError();
    if (err != ERROR_NO_MORE_FILES) throw forms::EInOutError(static_cast<int>(err));
}

std::vector<std::string> ReadFileNames(const std::string& dir, const std::string& mask) {
    std::vector<std::string> names;
    const DWORD skip = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    forEachEntry(dir, [&](DWORD attributes, std::string name) {
        if (attributes & skip) return;
        if (MaskMatches(mask, name)) names.push_back(std::move(name));
    });
    SortFileNames(names);
    return names;
}

std::vector<std::string> ReadSubdirectories(const std::string& dir) {
    std::vector<std::string> names;
    forEachEntry(dir, [&](DWORD attributes, std::string name) {
        if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
        if (name == "." || name == "..") return;
        names.push_back(std::move(name));
    });
    SortFileNames(names);
    return names;
}

} // namespace forms
