#include "encoding/WavesWithoutBin.h"

#include <map>

namespace encoding {

WavesWithoutBin wavesWithoutBin(const std::vector<std::string>& sources, Drives& drives) {
    WavesWithoutBin found;
    std::map<std::string, bool> binOf;  // root -> whether it has a bin
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const std::string root = drives.rootOf(sources[i]);
        auto it = binOf.find(root);
        if (it == binOf.end()) {
            // Only a fixed drive keeps a bin; the shell deletes from any other for good.
            const bool bin = drives.kind(root) == DriveKind::Fixed && drives.binAnswers(root);
            it = binOf.emplace(root, bin).first;
            if (!bin) found.drives.push_back(root);
        }
        if (!it->second) found.entries.push_back(static_cast<int>(i));
    }
    return found;
}

std::string noBinQuestion(const std::vector<std::string>& drives) {
    std::string list;
    for (const std::string& d : drives) list += (list.empty() ? "" : ", ") + d;
    return "These waves are on drives without a Recycle Bin (" + list +
           "). Once their encoded files are checked they will be deleted for good. Delete them?";
}

} // namespace encoding
