// The disk as a drop's walk sees it (Win32): one open handle per folder gives both the
// folder's identity (volume and file index) and its entries.
#pragma once
#include "files/DropWalk.h"

namespace files {

class DiskTreeReader : public TreeReader {
public:
    bool IsFolder(const std::string& path) override;
    int Read(const std::string& dir, FolderListing& out) override;

private:
    std::vector<unsigned long long> buffer_ = std::vector<unsigned long long>(64 * 1024 / 8);
};

} // namespace files
