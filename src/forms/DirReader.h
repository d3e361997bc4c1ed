// Reading a directory for the file controls (Win32): the ordinary files that match a
// mask, and the subdirectories. One FindFirstFileExW pass each, no 8.3 names fetched;
// names come back in the code page.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace forms {

// The names of the ordinary files of `dir` that match `mask` (no directories, no hidden
// or system files), sorted with SortFileNames. An empty directory gives no names; a
// directory that cannot be read raises forms::EInOutError with the system's code.
std::vector<std::string> ReadFileNames(const std::string& dir, const std::string& mask);

// The names of the subdirectories of `dir` ("." and ".." left out), sorted likewise.
std::vector<std::string> ReadSubdirectories(const std::string& dir);

// Calls `take` with each entry of `dir` ("." and ".." among them), in one FindFirstFileExW
// pass (basic information, large fetch). An empty drive root gives none; a directory that
// cannot be read raises forms::EInOutError with the system's code.
void ForEachEntry(const std::string& dir, const std::function<void(const WIN32_FIND_DATAW&)>& take);

// The rest of a search whose first entry is `first`: `take` gets every entry, `next`
// steps (FindNextFileW). The search must end with ERROR_NO_MORE_FILES; any other failure
// raises forms::EInOutError with its code.
void WalkSearch(const std::function<bool(WIN32_FIND_DATAW&)>& next, WIN32_FIND_DATAW& first,
                const std::function<void(const WIN32_FIND_DATAW&)>& take);

} // namespace forms
