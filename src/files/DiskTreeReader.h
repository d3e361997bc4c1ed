// The disk as a drop's walk sees it (Win32): one open handle per folder gives its entries
// with each subfolder's file index, so that the loop guard costs no call of its own. Where
// the file system refuses that, a search of the folder's names reads it.
#pragma once
#include "files/DropWalk.h"

namespace files {

class DiskTreeReader : public TreeReader {
public:
    bool IsFolder(const std::string& path) override;
    int Identify(const std::string& dir, FolderId& id) override;
    int Read(const std::string& dir, FolderListing& out) override;
    int Find(const std::string& dir, FolderListing& out) override;

private:
    std::vector<unsigned long long> buffer_ = std::vector<unsigned long long>(64 * 1024 / 8);
};

} // namespace files
