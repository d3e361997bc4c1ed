#include "encoding/BatchDriver.h"

namespace encoding {

namespace {

// High: the encoder leaves its result beside the source; move it to the output path.
bool highJob(const BatchPlan& plan, BatchHost& host, const EntryPaths& p, std::string& notStarted) {
    const FileState before = host.snapshot(p.besideSource);
    notStarted = host.prepareEncodeJob(plan.exe, p.source, p.outputPath, plan.bitrateText, host.channelMode(), "",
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

bool lowJob(const BatchPlan& plan, BatchHost& host, const EntryPaths& p, std::string& notStarted) {
    const FileState before = host.snapshot(p.outputPath);
    notStarted = host.prepareEncodeJob(plan.exe, p.source, p.outputPath, plan.bitrateText, host.channelMode(),
                          plan.jointSwitch, plan.layer.text);
    return writtenSince(before, host.snapshot(p.outputPath));
}

} // namespace

namespace {

// An entry whose wave waits for the check of its encoded file.
struct Waiting {
    std::unique_ptr<PendingCheck> check;
    EntryPaths paths;
    int entry = 0;
};

// Whether the job for `next` could write a file the waiting check reads.
bool touches(BatchHost& host, const Waiting& w, const EntryPaths& next) {
    const FileState checked = host.snapshot(w.paths.outputPath), wave = host.snapshot(w.paths.source);
    for (const std::string* path : {&next.outputPath, &next.besideSource}) {
        const FileState f = host.snapshot(*path);
        if (sameFile(f, checked) || sameFile(f, wave)) return true;
    }
    return false;
}

} // namespace

std::vector<bool> runBatch(const BatchPlan& plan, BatchHost& host, std::vector<KeptWave>* refused,
                           std::vector<std::string>* notStarted) {
    std::vector<bool> encoded;
    std::unique_ptr<Waiting> waiting;
    // The wave goes only when what was written can stand in for it.
    auto settle = [&] {
        if (!waiting) return;
        const std::string why = waiting->check->wait();
        if (why.empty()) {
            host.recycleSource(waiting->paths.source);
        } else {
            encoded[static_cast<std::size_t>(waiting->entry)] = false;
            if (refused) refused->push_back({waiting->paths.outputPath, why, waiting->entry});
        }
        waiting.reset();
    };
    for (int i = 0; i < plan.count; ++i) {
        const EntryPaths p = entryPaths(host.listedName(i), host.fullPath(i), host.outputDir(), plan.layer.extension);
        if (waiting && touches(host, *waiting, p)) settle();
        std::unique_ptr<WaveAhead> ahead;
        FileState waveBefore;
        if (plan.deleteWaves) {
            waveBefore = host.snapshot(p.source);
            ahead = host.readWaveAhead(p.source, plan.layer.text, host.channelMode(), plan.high);
        }
        std::string why;
        const bool ok = plan.high ? highJob(plan, host, p, why) : lowJob(plan, host, p, why);
        encoded.push_back(ok);
        if (notStarted) notStarted->push_back(ok ? std::string() : why);
        settle();
        const FileState wave = ok && plan.deleteWaves ? host.snapshot(p.source) : FileState{};
        // A source whose name already ends like its output can be the output itself.
        if (ok && plan.deleteWaves && !sameFile(wave, host.snapshot(p.outputPath))) {
            // A job that wrote over its own wave leaves a reading of what is gone.
            if (!unchanged(waveBefore, wave)) ahead.reset();
            waiting = std::make_unique<Waiting>();
            waiting->check = host.startCheck(p.outputPath, p.source, plan.layer.text, std::move(ahead));
            waiting->paths = p;
            waiting->entry = i;
        }
    }
    settle();
    return encoded;
}

std::vector<int> failedEntries(const std::vector<bool>& encoded) {
    std::vector<int> failed;
    for (std::size_t i = 0; i < encoded.size(); ++i)
        if (!encoded[i]) failed.push_back(static_cast<int>(i));
    return failed;
}

} // namespace encoding
