#include "files/DropWalk.h"

#include <algorithm>
#include <set>

#include "files/FileRules.h"
#include "forms/Errors.h"
#include "forms/FileNames.h"

namespace files {

namespace {

const std::size_t kNamedAtMost = 10;

class Walk {
public:
    Walk(TreeReader& reader, const std::atomic<bool>* cancel, DropResult& out)
        : reader_(reader), cancel_(cancel), out_(out) {}

    // A dropped folder: read whatever its attributes; unreadable raises.
    void dropped(const std::string& dir) {
        FolderId id;
        if (const int err = reader_.Identify(dir, id)) throw forms::EInOutError(err);
        volume_ = id.volume;
        if (!seen_.insert(id).second) return;
        FolderListing listing;
        if (const int err = reader_.Read(dir, listing)) throw forms::EInOutError(err);
        take(dir, listing);
    }

    bool stopped() {
        if (cancel_ && cancel_->load(std::memory_order_relaxed)) out_.cancelled = true;
        return out_.cancelled;
    }

private:
    // A folder already read adds nothing: a link Wine cannot show as one, or a folder
    // reached a second way, would loop or repeat.
    void subfolder(const std::string& dir, const FolderEntry& e) {
        if (stopped()) return;
        if ((e.flags & FolderEntry::Indexed) && !seen_.insert(FolderId{volume_, e.high, e.low}).second) return;
        FolderListing listing;
        if (reader_.Read(dir, listing) != 0) {
            out_.unreadable.push_back(dir);
            return;
        }
        take(dir, listing);
    }

    // Its waves, then its subfolders depth first.
    void take(const std::string& dir, const FolderListing& listing) {
        std::vector<std::string> files;
        std::vector<const FolderEntry*> folders;
        for (const FolderEntry& e : listing.entries) {
            if (e.flags & (FolderEntry::Hidden | FolderEntry::System)) continue;
            if (!(e.flags & FolderEntry::Folder)) {
                if (IsWaveName(e.name)) files.push_back(e.name);
            } else if (!(e.flags & FolderEntry::Link) && e.name != "." && e.name != "..") {
                folders.push_back(&e);
            }
        }
        forms::SortFileNames(files);
        std::sort(folders.begin(), folders.end(),
                  [](const FolderEntry* a, const FolderEntry* b) { return forms::FileNameLess(a->name, b->name); });
        const std::string withSlash = DirWithSlash(dir);
        for (std::string& name : files) out_.entries.push_back({name, withSlash + name});
        for (const FolderEntry* e : folders) subfolder(withSlash + e->name, *e);
    }

    TreeReader& reader_;
    const std::atomic<bool>* cancel_;
    DropResult& out_;
    std::set<FolderId> seen_;
    std::uint64_t volume_ = 0;
};

std::string lastName(const std::string& path) {
    const std::size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

} // namespace

DropResult ReadDrop(const std::vector<std::string>& dropped, TreeReader& reader, const std::atomic<bool>* cancel) {
    DropResult out;
    Walk walk(reader, cancel, out);
    for (const std::string& path : dropped) {
        if (walk.stopped()) break;
        if (reader.IsFolder(path)) {
            walk.dropped(path);
        } else {
            const std::string name = lastName(path);
            if (IsWaveName(name)) out.entries.push_back({name, path});
        }
    }
    return out;
}

std::string UnreadableMessage(const std::vector<std::string>& folders) {
    if (folders.empty()) return {};
    std::string text = folders.size() == 1 ? "This folder could not be read and was passed over:"
                                           : "These folders could not be read and were passed over:";
    for (std::size_t i = 0; i < folders.size() && i < kNamedAtMost; ++i) text += "\n" + folders[i];
    if (folders.size() > kNamedAtMost) text += "\nand " + std::to_string(folders.size() - kNamedAtMost) + " more";
    return text;
}

} // namespace files
