#include "encoding/BatchDriver.h"

#include <algorithm>

namespace encoding {

namespace {

// High: the encoder leaves its result beside the source; move it to the output path.
bool highJob(const BatchPlan& plan, BatchHost& host, const EntryPaths& p, EntryCheck* check, std::string& notStarted) {
    const FileState before = host.snapshot(p.besideSource);
    notStarted = host.prepareEncodeJob(plan.exe, p.source, p.outputPath, plan.bitrateText, host.channelMode(), "",
                          plan.layer.text);
    if (check) check->encoderEnded();
    const FileState beside = host.snapshot(p.besideSource);
    // A file the job did not write is left alone: moving a stale one would
    // overwrite the output with an older result.
    if (!writtenSince(before, beside)) return false;
    if (sameFile(beside, host.snapshot(p.outputPath))) return true;  // already where it belongs
    if (!host.copyOver(p.besideSource, p.outputPath)) return false;  // keep it beside the source
    host.deleteFile(p.besideSource);
    return true;
}

bool lowJob(const BatchPlan& plan, BatchHost& host, const EntryPaths& p, EntryCheck* check, std::string& notStarted) {
    const FileState before = host.snapshot(p.outputPath);
    notStarted = host.prepareEncodeJob(plan.exe, p.source, p.outputPath, plan.bitrateText, host.channelMode(),
                          plan.jointSwitch, plan.layer.text);
    if (check) check->encoderEnded();
    return writtenSince(before, host.snapshot(p.outputPath));
}

} // namespace

namespace {

// An entry whose wave waits for the check of its encoded file.
struct Waiting {
    std::unique_ptr<EntryCheck> check;
    EntryPaths paths;
    int entry = 0;
    FileState wave, output;  // as they were when the check started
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

bool keptByChoice(const BatchPlan& plan, int entry) {
    return std::binary_search(plan.keptWaves.begin(), plan.keptWaves.end(), entry);
}

} // namespace

std::vector<bool> runBatch(const BatchPlan& plan, BatchHost& host, std::vector<KeptWave>* kept,
                           std::vector<std::string>* notStarted) {
    std::vector<bool> encoded;
    std::unique_ptr<Waiting> waiting;
    auto keep = [&](KeptWave k) {
        if (kept) kept->push_back(std::move(k));
    };
    // The wave goes only when what was written can stand in for it, and neither file has
    // changed since the check began: an editor's new take is not binned for the old one.
    auto settle = [&] {
        if (!waiting) return;
        const Waiting& w = *waiting;
        const std::string why = w.check->wait();
        const bool waveChanged = !unchanged(w.wave, host.snapshot(w.paths.source));
        const bool outputChanged = !waveChanged && !unchanged(w.output, host.snapshot(w.paths.outputPath));
        if (why.empty() && !waveChanged && !outputChanged) {
            host.recycleSource(w.paths.source);
        } else {
            encoded[static_cast<std::size_t>(w.entry)] = false;
            if (!why.empty())
                keep({w.paths.outputPath, why, w.entry, KeptWave::NotRight});
            else
                keep({waveChanged ? w.paths.source : w.paths.outputPath, kChangedDuringBatch, w.entry, KeptWave::Changed});
        }
        waiting.reset();
    };
    for (int i = 0; i < plan.count; ++i) {
        const EntryPaths p = entryPaths(host.listedName(i), host.fullPath(i), host.outputDir(), plan.layer.extension);
        if (waiting && touches(host, *waiting, p)) settle();
        const bool deleting = plan.deleteWaves && !keptByChoice(plan, i);
        std::unique_ptr<EntryCheck> check;
        FileState waveBefore;
        if (deleting) {
            waveBefore = host.snapshot(p.source);
            check = host.beginCheck(p.source, p.outputPath, plan.high ? p.besideSource : p.outputPath, plan.layer.text,
                                    host.channelMode(), plan.high);
        }
        std::string why;
        const bool ok = plan.high ? highJob(plan, host, p, check.get(), why) : lowJob(plan, host, p, check.get(), why);
        encoded.push_back(ok);
        if (notStarted) notStarted->push_back(ok ? std::string() : why);
        settle();
        if (ok && plan.deleteWaves && !deleting) keep({p.source, "", i, KeptWave::NoBin});
        if (!ok || !deleting) continue;
        const FileState wave = host.snapshot(p.source), output = host.snapshot(p.outputPath);
        // A source whose name already ends like its output can be the output itself.
        if (sameFile(wave, output)) continue;
        // A job that wrote over its own wave leaves a reading of what is gone.
        check->start(unchanged(waveBefore, wave));
        waiting = std::make_unique<Waiting>(Waiting{std::move(check), p, i, wave, output});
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
