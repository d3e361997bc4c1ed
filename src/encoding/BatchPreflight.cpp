/*
 * Tries the output folder, then for High each distinct source folder and the encoder file, and
 * returns the message of the first that fails, so a Low batch is judged by its output folder
 * alone.
 */
#include "encoding/BatchPreflight.h"

#include <algorithm>

namespace encoding {

std::string preflightProblem(const PreflightBatch& b, forms::FileAccess& access) {
    if (!access.canCreateAt(b.outputDir))
        return "The output folder " + b.outputDir + " cannot be written. Choose another folder.";
    if (!b.high) return std::string();
    // The High encoder leaves its result beside the wave before it is moved to the output folder.
    std::vector<std::string> seen;
    for (std::size_t i = 0; i < b.sources.size() && i < b.names.size(); ++i) {
        const std::string& source = b.sources[i];
        // Cuts the listed name off the path's end and keeps the separator: "C:\a\x.wav" listed as
        // "x.wav" gives 10 - 5 = 5, so "C:\a\".
        const std::size_t cut = source.size() >= b.names[i].size() ? source.size() - b.names[i].size() : 0;
        const std::string folder = source.substr(0, cut);
        if (std::find(seen.begin(), seen.end(), folder) != seen.end()) continue;
        seen.push_back(folder);
        if (!access.canCreateAt(folder))
            return "The folder " + folder + " of " + b.names[i] +
                   " cannot be written, and High quality writes there first. Choose Low quality, or move the wave.";
    }
    if (!access.exists(b.encoder)) return "The encoder " + b.encoder + " is missing. Please reinstall.";
    return std::string();
}

} // namespace encoding
