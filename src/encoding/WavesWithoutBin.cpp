/*
 * Splits a batch by whether each wave's drive has a bin: a path gives its root, the root gives an
 * answer kept for the whole call, and the roots without a bin go into the question's text.
 * driveRoot works on the text alone and never touches a disk.
 */
#include "encoding/WavesWithoutBin.h"

#include <cctype>
#include <map>

namespace encoding {

std::string driveRoot(const std::string& path) {
    std::string p = path;
    // The longer prefix is tested first because it also begins with the shorter one:
    // "\\?\UNC\srv\pub" must become "\\srv\pub", not "UNC\srv\pub".
    if (p.rfind("\\\\?\\UNC\\", 0) == 0) p = "\\\\" + p.substr(8);
    else if (p.rfind("\\\\?\\", 0) == 0) p = p.substr(4);
    if (p.size() >= 3 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':' && p[2] == '\\')
        return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(p[0])))) + ":\\";
    if (p.rfind("\\\\", 0) != 0) return "";
    // For "\\srv\pub\x.wav" server is 5 and share is 9, so the first ten characters, "\\srv\pub\",
    // are returned.
    const std::size_t server = p.find('\\', 2);
    if (server == std::string::npos || server == 2) return "";
    const std::size_t share = p.find('\\', server + 1);
    if (share == server + 1) return "";
    return share == std::string::npos ? p + "\\" : p.substr(0, share + 1);
}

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
            // Reached only when a root is first met, so no drive is listed twice.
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
