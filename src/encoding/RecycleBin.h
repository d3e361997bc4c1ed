// Where "Delete wave" puts an encoded source: the Recycle Bin (under Wine, the desktop's
// trash), with no dialog.
#pragma once
#include <string>

namespace encoding {

// Moves the file to the Recycle Bin; where the bin cannot take it (a drive without one),
// deletes it for good. True when the file is gone from its place.
bool recycleFile(const std::string& path);

} // namespace encoding
