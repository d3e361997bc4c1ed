#include "encoding/BatchDriver.h"

namespace encoding {

namespace {

// High: the encoder leaves its result beside the source; move it to the output path.
bool highJob(const BatchPlan& plan, BatchHost& host, const EntryPaths& p) {
    const FileState before = host.snapshot(p.besideSource);
    host.prepareEncodeJob(plan.exe, p.source, p.outputPath, plan.bitrateText, host.channelMode(), "",
                          plan.layer.text);
    const FileState beside = host.snapshot(p.besideSource);
    // A file the job did not write is left alone: moving a stale one would
    // overwrite the output with an older result.
    if (!writtenSince(before, beside)) return false;
    if (sameFile(beside, host.snapshot(p.outputPath))) return true;  // already where it belongs
    if (!host.copyOver(p.besideSource, p.outputPath)) return false;  // keep it beside the source
    host.deleteFile(p.besideSource);
    return true;
}

bool lowJob(const BatchPlan& plan, BatchHost& host, const EntryPaths& p) {
    const FileState before = host.snapshot(p.outputPath);
    host.prepareEncodeJob(plan.exe, p.source, p.outputPath, plan.bitrateText, host.channelMode(),
                          plan.jointSwitch, plan.layer.text);
    return writtenSince(before, host.snapshot(p.outputPath));
}

} // namespace

std::vector<bool> runBatch(const BatchPlan& plan, BatchHost& host, std::vector<KeptWave>* refused) {
    std::vector<bool> encoded;
    for (int i = 0; i < plan.count; ++i) {
        const EntryPaths p = entryPaths(host.listedName(i), host.fullPath(i), host.outputDir(), plan.layer.extension);
        bool ok = plan.high ? highJob(plan, host, p) : lowJob(plan, host, p);
        // A source whose name already ends like its output can be the output itself.
        if (ok && plan.deleteWaves && !sameFile(host.snapshot(p.source), host.snapshot(p.outputPath))) {
            // The wave goes only when what was written can stand in for it.
            const std::string why = host.checkOutput(p.outputPath, p.source, plan.layer.text);
            if (why.empty()) {
                host.recycleSource(p.source);
            } else {
                ok = false;
                if (refused) refused->push_back({p.outputPath, why, i});
            }
        }
        encoded.push_back(ok);
    }
    return encoded;
}

std::vector<int> failedEntries(const std::vector<bool>& encoded) {
    std::vector<int> failed;
    for (std::size_t i = 0; i < encoded.size(); ++i)
        if (!encoded[i]) failed.push_back(static_cast<int>(i));
    return failed;
}

} // namespace encoding
