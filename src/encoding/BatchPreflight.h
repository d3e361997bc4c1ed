// What a batch checks before its first job: that it can write where it must and that its
// encoder is there. A batch that would fail file by file says so once, and nothing runs.
#pragma once
#include <string>
#include <vector>

#include "forms/FileAccess.h"

namespace encoding {

struct PreflightBatch {
    bool high = false;
    std::string outputDir;            // the Savedir caption: a plain prefix of every output path
    std::vector<std::string> sources; // Compfiles, the full paths
    std::vector<std::string> names;   // files2, the names as listed
    std::string encoder;              // High: the encoder the batch starts
};

// Empty when the batch may run; otherwise the one message that says what is wrong and where.
std::string preflightProblem(const PreflightBatch& batch, forms::FileAccess& access);

} // namespace encoding
