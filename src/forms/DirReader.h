// Reading a directory for the file controls (Win32): the ordinary files that match a
// mask, and the subdirectories. One FindFirstFileEx pass each, no 8.3 names fetched.
#pragma once
#include <string>
#include <vector>

namespace forms {

// The names of the ordinary files of `dir` that match `mask` (no directories, no hidden
// or system files), sorted with SortFileNames. An empty directory gives no names; a
// directory that cannot be read raises forms::EInOutError with the system's code.
std::vector<std::string> ReadFileNames(const std::string& dir, const std::string& mask);

// The names of the subdirectories of `dir` ("." and ".." left out), sorted likewise.
std::vector<std::string> ReadSubdirectories(const std::string& dir);

} // namespace forms
