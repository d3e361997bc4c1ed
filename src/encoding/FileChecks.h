// Snapshots, copies and deletions of the files around an encoder job (kernel32 only).
#pragma once
#include <string>

#include "encoding/FileState.h"

namespace encoding {

// The file's identity, last write time and size; `exists` false when it cannot be opened.
FileState snapshot(const std::string& path);
// CopyFileA with overwriting allowed; true when it succeeded.
bool copyOver(const std::string& from, const std::string& to);
// Deletes a file; true when it succeeded.
bool deleteFile(const std::string& path);

} // namespace encoding
