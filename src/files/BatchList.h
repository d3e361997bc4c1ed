// The batch list as data: the visible names (files2) and the full paths (Compfiles),
// kept paired. Add and Remove are the list operations of the two buttons, worked out
// here in one linear pass so the window code applies the result to the list boxes in
// one go rather than entry by entry.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace files {

struct BatchEntry {
    std::string name;   // as the file list showed it
    std::string path;   // the source directory with its "\" followed by the name
};

// The entries "Add to list" appends for the selected names of the file list (in the
// file list's order), with `directory` the directory list's Directory. Names that are
// not wave names are passed over; so are waves whose paths do not fit (PathFits), named
// in `tooLong` when given.
std::vector<BatchEntry> EntriesToAdd(const std::vector<std::string>& selectedNames,
                                     const std::string& directory, std::vector<std::string>* tooLong = nullptr);

struct BatchList {
    std::vector<std::string> names;   // files2
    std::vector<std::string> paths;   // Compfiles

    std::size_t size() const { return names.size(); }
    void Append(const std::vector<BatchEntry>& entries);
    // Takes out every entry whose index is in `selected` (any order, duplicates and
    // indices past the end ignored); the others keep their order and stay paired.
    // Returns how many entries went.
    std::size_t RemoveSelected(const std::vector<int>& selected);
};

// Which entries of a list of `count` stay when the entries at `selected` go, in order.
std::vector<std::size_t> KeptIndices(std::size_t count, const std::vector<int>& selected);

} // namespace files
