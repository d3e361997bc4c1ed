/*
 * Works out additions to and removals from the batch on plain vectors. Element i of names and of
 * paths describe one entry, so both must change alike: Append pushes to both, and RemoveSelected
 * compacts both with one list of kept indices.
 */
#include "files/BatchList.h"

#include "files/FileRules.h"

namespace files {

std::vector<BatchEntry> EntriesToAdd(const std::vector<std::string>& selectedNames,
                                     const std::string& directory, std::vector<std::string>* tooLong) {
    const std::string dir = DirWithSlash(directory);
    std::vector<BatchEntry> out;
    out.reserve(selectedNames.size());
    for (const std::string& name : selectedNames) {
        if (!IsWaveName(name)) continue;
        std::string path = dir + name;
        if (PathFits(path)) out.push_back({name, std::move(path)});
        else if (tooLong) tooLong->push_back(std::move(path));
    }
    return out;
}

void BatchList::Append(const std::vector<BatchEntry>& entries) {
    names.reserve(names.size() + entries.size());
    paths.reserve(paths.size() + entries.size());
    for (const BatchEntry& e : entries) {
        names.push_back(e.name);
        paths.push_back(e.path);
    }
}

std::vector<std::size_t> KeptIndices(std::size_t count, const std::vector<int>& selected) {
    // Marking first makes order and repeats harmless: count 4 with selected {2, 0, 2, 9} keeps {1,
    // 3}.
    std::vector<char> gone(count, 0);
    for (int i : selected)
        if (i >= 0 && static_cast<std::size_t>(i) < count) gone[static_cast<std::size_t>(i)] = 1;
    std::vector<std::size_t> kept;
    kept.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        if (!gone[i]) kept.push_back(i);
    return kept;
}

namespace {
// Keeps the entries of `v` whose indices are in `kept` (ascending), in place.
void keepOnly(std::vector<std::string>& v, const std::vector<std::size_t>& kept) {
    // As kept ascends, out never passes i, so no entry still to be read is overwritten: {1, 3}
    // moves v[1] to v[0] and v[3] to v[1], then cuts to two.
    std::size_t out = 0;
    for (std::size_t i : kept) {
        if (i >= v.size()) break;
        // An entry already in place is skipped, since moving a string onto itself may lose its
        // text.
        if (out != i) v[out] = std::move(v[i]);
        ++out;
    }
    v.resize(out);
}
} // namespace

std::size_t BatchList::RemoveSelected(const std::vector<int>& selected) {
    const std::size_t before = names.size();
    const std::vector<std::size_t> kept = KeptIndices(before, selected);
    if (kept.size() == before) return 0;
    keepOnly(names, kept);
    keepOnly(paths, kept);
    return before - names.size();
}

} // namespace files
