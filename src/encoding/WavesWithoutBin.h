// "Delete wave" on drives without a Recycle Bin (network shares, most USB sticks): the
// shell deletes such a wave for good, so the person is asked once, before the first job,
// naming those drives. Which waves and drives, and what the question says. Win32-free.
#pragma once
#include <string>
#include <vector>

namespace encoding {

enum class DriveKind { Fixed, Removable, Remote, Other };

// What the batch asks of the system about the drives its waves lie on.
class Drives {
public:
    virtual ~Drives() = default;
    // The root of the drive or share that holds `path`: "E:\", "\\server\share\".
    virtual std::string rootOf(const std::string& path) = 0;
    virtual DriveKind kind(const std::string& root) = 0;
    // Whether the Recycle Bin takes files from that drive (asked of fixed drives only).
    virtual bool binAnswers(const std::string& root) = 0;
};

// The root of a path as its text gives it: "E:\" for "e:\x.wav", "\\server\share\" for
// "\\server\share\x.wav" (with or without "\\?\"); empty for any other.
std::string driveRoot(const std::string& path);

struct WavesWithoutBin {
    std::vector<std::string> drives;  // their roots, in the order of the batch
    std::vector<int> entries;         // the entries whose waves lie on them, ascending
};

// The waves of `sources` (the batch list's full paths) that cannot go to a bin; each
// drive is asked about once.
WavesWithoutBin wavesWithoutBin(const std::vector<std::string>& sources, Drives& drives);

// The question: "These waves are on drives without a Recycle Bin (E:\, \\server\share\). ..."
std::string noBinQuestion(const std::vector<std::string>& drives);

} // namespace encoding
