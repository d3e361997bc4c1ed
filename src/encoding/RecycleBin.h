// Where "Delete wave" puts an encoded source: the Recycle Bin (under Wine, the desktop's
// trash), with no dialog; and which drives have one.
#pragma once
#include <string>

#include "encoding/WavesWithoutBin.h"

namespace encoding {

// Moves the file to the Recycle Bin; where the bin cannot take it (a drive without one),
// deletes it for good. True when the file is gone from its place.
bool recycleFile(const std::string& path);

// The drives as the system reports them; asking changes nothing on them.
class SystemDrives : public Drives {
public:
    std::string rootOf(const std::string& path) override;
    DriveKind kind(const std::string& root) override;
    bool binAnswers(const std::string& root) override;
};

} // namespace encoding
