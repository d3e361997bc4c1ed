// The name and path rules of the file controls (drive box, directory list, file list,
// filter box) that need no window: Windows-style mask matching, the file list's order,
// path joins, drive letters, filter texts and the lines of a directory list. Free of
// <windows.h>, so it builds and is tested natively as well.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace forms {

// Whether `name` matches the file mask `mask` the way the Windows file functions match a
// long file name: case-insensitive for the letters that have cases (É matches é, Ж
// matches ж), '*' for any run, '?' for one UTF-16 unit (a character outside the Basic
// Multilingual Plane takes two), "*.*" for every name (a name without a dot included), and
// a ".*" or "." at the end of the mask also matching a name that has no extension.
bool MaskMatches(const std::string& mask, const std::string& name);

// The order of the file list: by the names' characters without regard to case (ASCII
// first, then the other characters by their code), ties broken by the exact bytes so
// that the order is total and stable across runs.
bool FileNameLess(const std::string& a, const std::string& b);
void SortFileNames(std::vector<std::string>& names);

// `dir`, a "\" unless `dir` already ends in one, and `name` (the file list's FileName).
std::string JoinPath(const std::string& dir, const std::string& name);

// A drive letter as the drive box keeps it: a..z; an upper-case letter is lowered.
char LowerDriveLetter(char letter);

// The pairs of a filter text "desc|mask|desc|mask...". A description without a mask
// gets an empty mask.
struct FilterEntry {
    std::string description;
    std::string mask;
};
std::vector<FilterEntry> ParseFilter(const std::string& filter);

// The lines of a directory list that has `directory` open: the drive's root ("C:\"),
// one line per directory down to the open one, then the open directory's
// subdirectories. Each line knows the full path it stands for.
struct DirLine {
    std::string text;   // what the line shows: "C:\" for the root, else the folder name
    std::string path;   // the directory that opening the line gives, Directory-style
    int level;          // 0 for the root, 1 below it, ...
    bool open;          // the directory that is open in the list
};
// `subdirectories` are the plain names of the open directory's subdirectories, in the
// order they are to be shown.
std::vector<DirLine> DirectoryLines(const std::string& directory,
                                    const std::vector<std::string>& subdirectories);
// Index of the open directory's line in DirectoryLines' result.
std::size_t OpenLineIndex(const std::string& directory);

// A directory path as the directory list's Directory gives it: the drive letter in upper
// case, "\" at the end only at a drive root ("C:\"), never after a folder name
// ("c:\OUT\" gives "C:\OUT"); "c:" gives "C:\". '/' counts as a separator too.
std::string NormalizeDirectory(const std::string& path);

} // namespace forms
