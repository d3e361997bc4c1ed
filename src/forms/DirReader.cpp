#include "forms/DirReader.h"

#include <windows.h>

#include "forms/Errors.h"
#include "forms/FileNames.h"

namespace forms {

namespace {

// Calls `take` with each entry of `dir`; a missing or unreadable directory raises.
template <class Take>
void forEachEntry(const std::string& dir, Take take) {
    WIN32_FIND_DATAA fd;
    const std::string pattern = JoinPath(dir, "*");
    HANDLE h = FindFirstFileExA(pattern.c_str(), FindExInfoBasic, &fd, FindExSearchNameMatch,
                                nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD err = GetLastError();
        // An empty drive root has not even "." to report.
        if (err == ERROR_FILE_NOT_FOUND || err == ERROR_NO_MORE_FILES) return;
        throw forms::EInOutError(static_cast<int>(err));
    }
    do {
        take(fd);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
}

} // namespace

std::vector<std::string> ReadFileNames(const std::string& dir, const std::string& mask) {
    std::vector<std::string> names;
    const DWORD skip = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    forEachEntry(dir, [&](const WIN32_FIND_DATAA& fd) {
        if (fd.dwFileAttributes & skip) return;
        if (MaskMatches(mask, fd.cFileName)) names.emplace_back(fd.cFileName);
    });
    SortFileNames(names);
    return names;
}

std::vector<std::string> ReadSubdirectories(const std::string& dir) {
    std::vector<std::string> names;
    forEachEntry(dir, [&](const WIN32_FIND_DATAA& fd) {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return;
        const std::string n = fd.cFileName;
        if (n == "." || n == "..") return;
        names.push_back(n);
    });
    SortFileNames(names);
    return names;
}

} // namespace forms
