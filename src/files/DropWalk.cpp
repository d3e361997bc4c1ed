#include "files/DropWalk.h"

#include <algorithm>
#include <set>

#include "files/FileRules.h"
#include "forms/Errors.h"
#include "forms/FileNames.h"

namespace files {

namespace {

const std::size_t kNamedAtMost = 10;

// Error codes of the system's listing calls.
const int kInvalidFunction = 1, kNotSupported = 50, kInvalidParameter = 87;

// A file system that cannot give an index gives 0 or all ones: such folders are not told
// apart, and the loop guard does not count them.
bool known(const FolderId& id) {
    const std::uint64_t ones = ~std::uint64_t{0};
    return (id.high | id.low) != 0 && !(id.low == ones && (id.high == 0 || id.high == ones));
}

class Walk {
public:
    Walk(TreeReader& reader, const std::atomic<bool>* cancel, DropResult& out)
        : reader_(reader), cancel_(cancel), out_(out) {}

    // A dropped folder: read whatever its attributes; unreadable raises.
    void dropped(const std::string& dir) {
        FolderId id;
        if (const int err = reader_.Identify(dir, id)) throw forms::EInOutError(err);
        volume_ = id.volume;
        byName_ = false;
        if (known(id) && !seen_.insert(id).second) return;
        FolderListing listing;
        if (const int err = list(dir, listing)) throw forms::EInOutError(err);
        take(dir, listing);
    }

    // A dropped file: added when it is a wave name, named when its path does not fit.
    void file(const std::string& name, const std::string& path) {
        if (!IsWaveName(name)) return;
        if (PathFits(path)) out_.entries.push_back({name, path});
        else out_.tooLong.push_back(path);
    }

    bool stopped() {
        if (cancel_ && cancel_->load(std::memory_order_relaxed)) out_.cancelled = true;
        return out_.cancelled;
    }

private:
    // A folder already read adds nothing: a link Wine cannot show as one, or a folder
    // reached a second way, would loop or repeat. Where the listing gave no index, the
    // folder is opened once for its identity.
    void subfolder(const std::string& dir, const FolderEntry& e) {
        if (stopped()) return;
        FolderId id{volume_, e.high, e.low};
        if (!(e.flags & FolderEntry::Indexed) && reader_.Identify(dir, id) != 0) {
            out_.unreadable.push_back(dir);
            return;
        }
        if (known(id) && !seen_.insert(id).second) return;
        FolderListing listing;
        if (list(dir, listing) != 0) {
            out_.unreadable.push_back(dir);
            return;
        }
        take(dir, listing);
    }

    // Once a file system refuses the listing with indexes, the rest of that drop's folder is
    // read by name without asking again.
    int list(const std::string& dir, FolderListing& listing) {
        if (!byName_) {
            const int err = reader_.Read(dir, listing);
            if (!IsUnsupportedListing(err)) return err;
            byName_ = true;
            listing.entries.clear();
        }
        return reader_.Find(dir, listing);
    }

    // Its waves, then its subfolders depth first.
    void take(const std::string& dir, const FolderListing& listing) {
        std::vector<std::string> files;
        std::vector<const FolderEntry*> folders;
        for (const FolderEntry& e : listing.entries) {
            if (e.flags & (FolderEntry::Hidden | FolderEntry::System)) continue;
            if (!(e.flags & FolderEntry::Folder)) {
                if (IsWaveName(e.name)) files.push_back(e.name);
            } else if (!((e.flags & FolderEntry::Reparse) && IsLinkTag(e.tag)) && e.name != "." && e.name != "..") {
                folders.push_back(&e);
            }
        }
        forms::SortFileNames(files);
        std::sort(folders.begin(), folders.end(),
                  [](const FolderEntry* a, const FolderEntry* b) { return forms::FileNameLess(a->name, b->name); });
        const std::string withSlash = DirWithSlash(dir);
        for (const std::string& name : files) file(name, withSlash + name);
        for (const FolderEntry* e : folders) subfolder(withSlash + e->name, *e);
    }

    TreeReader& reader_;
    const std::atomic<bool>* cancel_;
    DropResult& out_;
    std::set<FolderId> seen_;
    std::uint64_t volume_ = 0;
    bool byName_ = false;
};

std::string lastName(const std::string& path) {
    const std::size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string named(std::string text, const std::vector<std::string>& paths) {
    for (std::size_t i = 0; i < paths.size() && i < kNamedAtMost; ++i) text += "\n" + paths[i];
    if (paths.size() > kNamedAtMost) text += "\nand " + std::to_string(paths.size() - kNamedAtMost) + " more";
    return text;
}

} // namespace

bool IsLinkTag(std::uint32_t tag) { return tag == 0 || (tag & 0x20000000u) != 0; }

bool IsUnsupportedListing(int error) {
    return error == kInvalidFunction || error == kNotSupported || error == kInvalidParameter;
}

DropResult ReadDrop(const std::vector<std::string>& dropped, TreeReader& reader, const std::atomic<bool>* cancel) {
    DropResult out;
    Walk walk(reader, cancel, out);
    for (const std::string& path : dropped) {
        if (walk.stopped()) break;
        if (reader.IsFolder(path)) {
            walk.dropped(path);
        } else {
            walk.file(lastName(path), path);
        }
    }
    return out;
}

std::string UnreadableMessage(const std::vector<std::string>& folders) {
    if (folders.empty()) return {};
    return named(folders.size() == 1 ? "This folder could not be read and was passed over:"
                                     : "These folders could not be read and were passed over:",
                 folders);
}

std::string TooLongMessage(const std::vector<std::string>& files) {
    if (files.empty()) return {};
    return named(files.size() == 1 ? "The path of this file is too long to be encoded, and it was passed over:"
                                   : "The paths of these files are too long to be encoded, and they were passed over:",
                 files);
}

std::string PassedOverMessage(const DropResult& drop) {
    std::string text = UnreadableMessage(drop.unreadable);
    const std::string tooLong = TooLongMessage(drop.tooLong);
    if (!text.empty() && !tooLong.empty()) text += "\n\n";
    return text + tooLong;
}

} // namespace files
