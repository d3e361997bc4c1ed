// What the batch driver knows of a file before and after a job, to tell a file
// that job wrote from one that was already there. Win32-free; the snapshots
// themselves are taken by FileChecks.
#pragma once
#include <cstdint>

namespace encoding {

struct FileState {
    bool exists = false;
    std::uint32_t volume = 0;     // volume serial number
    std::uint64_t index = 0;      // file index on that volume
    std::uint64_t writeTime = 0;  // last write, 100 ns units
    std::uint64_t size = 0;
};

// Two snapshots of one existing file (the identity, not the path text).
inline bool sameFile(const FileState& a, const FileState& b) {
    return a.exists && b.exists && a.volume == b.volume && a.index == b.index;
}

// Whether a file seen `before` and `after` a job is there both times, as it was.
inline bool unchanged(const FileState& before, const FileState& after) {
    return sameFile(before, after) && before.writeTime == after.writeTime && before.size == after.size;
}

// Whether the file seen `after` a job was written by it: it is there, and it was
// not there before, or it is another file, or its time or size moved.
inline bool writtenSince(const FileState& before, const FileState& after) {
    return after.exists && !unchanged(before, after);
}

} // namespace encoding
