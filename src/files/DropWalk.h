// Reading the folders of a drop: only what the person can see, each folder once, and one
// folder that cannot be read spoiling nothing but itself. Free of <windows.h>: the disk is
// seen through a TreeReader (DiskTreeReader on Windows, a stub in the native tests).
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "files/BatchList.h"

namespace files {

// Which folder a path leads to, whatever the path: the volume and the file's index on it.
struct FolderId {
    std::uint64_t volume = 0;
    std::uint64_t high = 0, low = 0;   // up to 128 bits of file index
    bool operator<(const FolderId& o) const {
        if (volume != o.volume) return volume < o.volume;
        if (high != o.high) return high < o.high;
        return low < o.low;
    }
};

struct FolderEntry {
    enum : unsigned { Folder = 1, Hidden = 2, System = 4, Reparse = 8, Indexed = 16 };
    std::string name;
    unsigned flags = 0;
    // A folder's file index on the volume of the folder listed, where flags has Indexed.
    std::uint64_t high = 0, low = 0;
    std::uint32_t tag = 0;   // where flags has Reparse: its reparse tag, 0 when not told
};

// Whether a reparse point with this tag is a link to another place (a junction, a mount
// point, a symbolic link: any tag with the name-surrogate bit), which a drop does not follow.
// A cloud placeholder (a OneDrive folder kept online) and the other tags are folders of
// their own. A reparse point whose tag is not told is taken for a link.
bool IsLinkTag(std::uint32_t tag);

// Whether a listing's error says the file system does not list folders with their files'
// indexes (some network shares and third-party file systems): such folders are read by name.
bool IsUnsupportedListing(int error);

struct FolderListing {
    std::vector<FolderEntry> entries;   // any order; "." and ".." may be among them
};

class TreeReader {
public:
    virtual ~TreeReader() = default;
    virtual bool IsFolder(const std::string& path) = 0;
    // A folder's identity (a dropped folder's, or one a listing gave no index for); 0 or
    // the system's error code.
    virtual int Identify(const std::string& dir, FolderId& id) = 0;
    // Fills `out` with the folder's entries (files that are not wave names may be left
    // out) and returns 0, or returns the system's error
    // code when the folder cannot be opened or read to its end (its path too long to open
    // included). The subfolders' indexes come with the listing, so no folder is opened
    // twice: the walk does not leave the volume of its dropped folder, as it follows no
    // mount point.
    virtual int Read(const std::string& dir, FolderListing& out) = 0;
    // The same by a search of the folder's names, for a file system that refuses Read as
    // unsupported: no indexes come with it.
    virtual int Find(const std::string& dir, FolderListing& out) = 0;
};

struct DropResult {
    std::vector<BatchEntry> entries;
    std::vector<std::string> unreadable;   // subfolders passed over, in the order met
    std::vector<std::string> tooLong;      // waves passed over: their paths do not fit (PathFits)
    bool cancelled = false;                // `cancel` was seen: the rest is incomplete
};

// The entries a drop of `dropped` (full paths, in the order dropped) appends: a file by its
// own name when it is a wave name; a folder by its waves as "Add to list" would add them
// from it, then each subfolder's in turn, depth first, by name. Hidden and system files and
// subfolders and subfolders that are links are passed over; a dropped folder is read
// whatever it is. No folder is read twice. A subfolder that cannot be read is passed over
// and named in `unreadable`; a dropped folder that cannot be read raises
// forms::EInOutError with the system's code. A wave whose path does not fit is passed over
// and named in `tooLong`. `cancel` is looked at before each folder.
DropResult ReadDrop(const std::vector<std::string>& dropped, TreeReader& reader,
                    const std::atomic<bool>* cancel = nullptr);

// The one message that names the folders passed over: at most ten, then "and N more".
// Empty when there are none.
std::string UnreadableMessage(const std::vector<std::string>& folders);

// The same for waves whose paths are too long.
std::string TooLongMessage(const std::vector<std::string>& files);

// The message of a drop: the folders, then the waves passed over. Empty when there are none.
std::string PassedOverMessage(const DropResult& drop);

} // namespace files
