// The per-entry work of the Encode command against a small in-memory file system
// (case-insensitive names, file identities, a clock) and a scripted encoder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <set>

#include "encoding/BatchDriver.h"

using namespace encoding;

namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}
std::string dirOf(const std::string& path) { return path.substr(0, path.find_last_of('\\') + 1); }

struct Job {
    std::string exe, source, output, bitrate, mode, joint, layer;
};

class MemoryHost : public BatchHost {
public:
    struct File {
        std::uint64_t id, time;
        std::string content;
    };
    std::set<std::string> dirs;        // lower case, with "\"
    std::map<std::string, File> files;  // lower-case path -> file
    std::vector<std::pair<std::string, std::string>> entries;  // files2, Compfiles
    std::string savedir, mode = "Stereo";
    std::vector<Job> jobs;
    std::vector<std::string> deleted, recycled, copies;
    std::set<std::string> encoderSkips;  // sources for which the encoder writes nothing
    std::map<std::string, std::string> notStarting;  // sources whose encoder is not started, and why
    std::set<std::string> encoderRewrites;  // sources the encoder also writes over
    std::uint64_t clock = 1, nextId = 1;

    void dir(const std::string& d) { dirs.insert(lower(d)); }
    bool write(const std::string& path, const std::string& content) {
        if (!dirs.count(lower(dirOf(path)))) return false;
        auto it = files.find(lower(path));
        if (it == files.end()) it = files.emplace(lower(path), File{nextId++, 0, ""}).first;
        it->second.time = ++clock;
        it->second.content = content;
        return true;
    }
    std::string content(const std::string& path) const {
        auto it = files.find(lower(path));
        return it == files.end() ? "(missing)" : it->second.content;
    }
    bool has(const std::string& path) const { return files.count(lower(path)) != 0; }

    std::string listedName(int i) override { return entries.at(i).first; }
    std::string fullPath(int i) override { return entries.at(i).second; }
    std::string outputDir() override { return savedir; }
    std::string channelMode() override { return mode; }
    std::string prepareEncodeJob(const std::string& Exe, const std::string& Source, const std::string& Output,
                                 const std::string& BitrateText, const std::string& ModeText,
                                 const std::string& JointSwitch, const std::string& LayerText) override {
        jobs.push_back({Exe, Source, Output, BitrateText, ModeText, JointSwitch, LayerText});
        events.push_back("job " + Source);
        if (notStarting.count(Source)) return notStarting[Source];
        if (encoderRewrites.count(Source)) write(Source, "rewritten");
        if (encoderSkips.count(Source)) return {};
        const bool high = Exe.find("Bladeenc") != std::string::npos;
        // High writes beside the source (last three characters -> "mp3"), Low at the output.
        write(high ? Source.substr(0, Source.size() - 3) + "mp3" : Output, "encoded " + Source);
        return {};
    }
    FileState snapshot(const std::string& path) override {
        auto it = files.find(lower(path));
        if (it == files.end()) return {};
        return FileState{true, 1, it->second.id, it->second.time, it->second.content.size()};
    }
    bool copyOver(const std::string& from, const std::string& to) override {
        copies.push_back(from + " -> " + to);
        auto it = files.find(lower(from));
        if (it == files.end()) return false;
        const File source = it->second;
        if (!write(to, source.content)) return false;
        files[lower(to)].time = source.time;  // a copy keeps the last write time
        return true;
    }
    bool deleteFile(const std::string& path) override {
        deleted.push_back(path);
        return files.erase(lower(path)) != 0;
    }
    bool recycleSource(const std::string& path) override {
        recycled.push_back(path);
        events.push_back("bin " + path);
        return files.erase(lower(path)) != 0;
    }
    std::map<std::string, std::string> checkFailures;  // output (lower case) -> why it fails
    std::map<std::string, std::function<void()>> duringCheck;  // output (lower case) -> done before its verdict
    std::vector<std::string> checks;                   // "output < source, layer" as started
    std::vector<std::string> events;                   // jobs, check starts and waits, in order
    std::vector<std::string> readings;  // "source, layer, mode, High|Low" as read when each check began
    std::vector<std::string> aheads;    // what each check was given as its wave read ahead
    std::vector<std::string> followed;  // where each check followed its file, as the encoder ended
    struct Check : EntryCheck {
        MemoryHost& host;
        std::string source, output, layer, written, wave;  // the wave's content as read when the check began
        Check(MemoryHost& h, std::string s, std::string o, std::string l, std::string w)
            : host(h), source(std::move(s)), output(std::move(o)), layer(std::move(l)), written(std::move(w)) {
            wave = host.content(source);
        }
        void encoderEnded() override {
            host.followed.push_back(written + (host.has(written) ? "" : " (gone)"));
        }
        void start(bool waveAsRead) override {
            host.checks.push_back(output + " < " + source + ", " + layer);
            host.aheads.push_back(waveAsRead ? wave : "(none)");
            host.events.push_back("check " + output);
            EXPECT_TRUE(host.has(output)) << "checked where nothing is: " << output;
        }
        std::string wait() override {
            host.events.push_back("wait " + output);
            auto act = host.duringCheck.find(lower(output));
            if (act != host.duringCheck.end()) act->second();
            auto it = host.checkFailures.find(lower(output));
            return it == host.checkFailures.end() ? "" : it->second;
        }
    };
    std::unique_ptr<EntryCheck> beginCheck(const std::string& source, const std::string& output,
                                           const std::string& written, const std::string& layerText,
                                           const std::string& modeText, bool high) override {
        readings.push_back(source + ", " + layerText + ", " + modeText + (high ? ", High" : ", Low"));
        events.push_back("read " + source);
        return std::make_unique<Check>(*this, source, output, layerText, written);
    }
};

BatchPlan lowPlan(int count, bool deleteWaves, const LayerChoice& layer = {"Layer II", "mp2"}) {
    BatchPlan p;
    p.high = false;
    p.deleteWaves = deleteWaves;
    p.exe = "C:\\WINDOWS\\Codec.exe";
    p.bitrateText = "128 KBit/S";
    p.jointSwitch = " -N12";
    p.layer = layer;
    p.count = count;
    return p;
}

BatchPlan highPlan(int count, bool deleteWaves) {
    BatchPlan p;
    p.high = true;
    p.deleteWaves = deleteWaves;
    p.exe = "C:\\WINDOWS\\Bladeenc.exe";
    p.bitrateText = "128";
    p.layer = highLayerChoice();
    p.count = count;
    return p;
}

// Two source folders and an output folder, with one wave in each source folder.
MemoryHost twoWaves() {
    MemoryHost h;
    h.dir("C:\\A\\");
    h.dir("C:\\B\\");
    h.dir("D:\\Out\\");
    h.write("C:\\A\\One.WAV", "wave one");
    h.write("C:\\B\\Two.wav", "wave two");
    h.entries = {{"One.WAV", "C:\\A\\One.WAV"}, {"Two.wav", "C:\\B\\Two.wav"}};
    h.savedir = "D:\\Out\\";
    return h;
}

} // namespace

TEST(BatchDriver, LowJobsGetTheirArgumentsInOrder) {
    MemoryHost h = twoWaves();
    h.mode = "Joint Stereo";
    const std::vector<bool> ok = runBatch(lowPlan(2, false), h);
    EXPECT_EQ(ok, (std::vector<bool>{true, true}));
    ASSERT_EQ(h.jobs.size(), 2u);
    EXPECT_EQ(h.jobs[0].exe, "C:\\WINDOWS\\Codec.exe");
    EXPECT_EQ(h.jobs[0].source, "C:\\A\\One.WAV");
    EXPECT_EQ(h.jobs[0].output, "D:\\Out\\One.mp2");
    EXPECT_EQ(h.jobs[1].output, "D:\\Out\\Two.mp2");
    EXPECT_EQ(h.jobs[1].bitrate, "128 KBit/S");
    EXPECT_EQ(h.jobs[1].mode, "Joint Stereo");
    EXPECT_EQ(h.jobs[1].joint, " -N12");
    EXPECT_EQ(h.jobs[1].layer, "Layer II");
    EXPECT_TRUE(h.copies.empty());  // the codec writes straight to the output
    EXPECT_TRUE(h.deleted.empty());  // kept
    EXPECT_TRUE(h.recycled.empty());
}

TEST(BatchDriver, HighMovesTheResultAndPassesNoJointSwitch) {
    MemoryHost h = twoWaves();
    const std::vector<bool> ok = runBatch(highPlan(2, false), h);
    EXPECT_EQ(ok, (std::vector<bool>{true, true}));
    ASSERT_EQ(h.jobs.size(), 2u);
    EXPECT_EQ(h.jobs[0].exe, "C:\\WINDOWS\\Bladeenc.exe");
    EXPECT_EQ(h.jobs[0].output, "D:\\Out\\One.mp3");
    EXPECT_EQ(h.jobs[0].bitrate, "128");
    EXPECT_EQ(h.jobs[0].joint, "");
    EXPECT_EQ(h.jobs[0].layer, "mp3");
    EXPECT_EQ(h.content("D:\\Out\\One.mp3"), "encoded C:\\A\\One.WAV");
    EXPECT_EQ(h.content("D:\\Out\\Two.mp3"), "encoded C:\\B\\Two.wav");
    EXPECT_FALSE(h.has("C:\\A\\One.mp3"));  // moved, not copied
    EXPECT_TRUE(h.has("C:\\A\\One.WAV"));
}

// Delete wave: a source goes only when its job wrote its encoded file.
TEST(BatchDriver, DeleteOnlyWhatWasEncoded) {
    struct Case {
        const char* what;
        bool high;
        bool staleOutput;  // an output (and a file beside the source) from an earlier run
        bool encoderWrites;
        bool encoded;
    } cases[] = {
        {"Low encoded", false, false, true, true},
        {"Low encoded over a stale output", false, true, true, true},
        {"Low encoder wrote nothing", false, false, false, false},
        {"Low stale output only", false, true, false, false},
        {"High encoded", true, false, true, true},
        {"High encoded over stale files", true, true, true, true},
        {"High encoder wrote nothing", true, false, false, false},
        {"High stale files only", true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryHost h = twoWaves();
        const std::string out = c.high ? "D:\\Out\\One.mp3" : "D:\\Out\\One.mp2";
        if (c.staleOutput) {
            h.write(out, "old output");
            h.write("C:\\A\\One.mp3", "old beside");
        }
        if (!c.encoderWrites) h.encoderSkips.insert("C:\\A\\One.WAV");
        const std::vector<bool> ok = runBatch(c.high ? highPlan(2, true) : lowPlan(2, true), h);
        EXPECT_EQ(ok, (std::vector<bool>{c.encoded, true}));
        EXPECT_EQ(h.has("C:\\A\\One.WAV"), !c.encoded);
        EXPECT_FALSE(h.has("C:\\B\\Two.wav"));
        // The sources go to the bin; a High result's copy left beside its source does not.
        std::vector<std::string> binned{"C:\\B\\Two.wav"};
        if (c.encoded) binned.insert(binned.begin(), "C:\\A\\One.WAV");
        EXPECT_EQ(h.recycled, binned);
        EXPECT_EQ(h.content(out), c.encoded ? "encoded C:\\A\\One.WAV" : (c.staleOutput ? "old output" : "(missing)"));
        // A stale file beside the source is never moved over the output.
        if (c.high && c.staleOutput && !c.encoderWrites) {
            EXPECT_EQ(h.content("C:\\A\\One.mp3"), "old beside");
        }
    }
}

// Output folder = the source's own folder (spelt differently): the High result stays
// where it is, with no copy onto itself and no deletion.
TEST(BatchDriver, HighIntoTheSourceFolderKeepsTheFile) {
    MemoryHost h = twoWaves();
    h.savedir = "c:\\a\\";
    h.entries.resize(1);
    const std::vector<bool> ok = runBatch(highPlan(1, true), h);
    EXPECT_EQ(ok, std::vector<bool>{true});
    EXPECT_TRUE(h.copies.empty());
    EXPECT_EQ(h.content("C:\\A\\One.mp3"), "encoded C:\\A\\One.WAV");
    EXPECT_EQ(h.recycled, std::vector<std::string>{"C:\\A\\One.WAV"});  // only the source
    EXPECT_TRUE(h.deleted.empty());
}

TEST(BatchDriver, HighCopyFailureKeepsTheFileBesideTheSource) {
    MemoryHost h = twoWaves();
    h.savedir = "D:\\Missing\\";
    const std::vector<bool> ok = runBatch(highPlan(2, true), h);
    EXPECT_EQ(ok, (std::vector<bool>{false, false}));
    EXPECT_EQ(h.content("C:\\A\\One.mp3"), "encoded C:\\A\\One.WAV");
    EXPECT_EQ(h.content("C:\\B\\Two.mp3"), "encoded C:\\B\\Two.wav");
    EXPECT_TRUE(h.has("C:\\A\\One.WAV"));
    EXPECT_TRUE(h.deleted.empty());
    EXPECT_TRUE(h.recycled.empty());
}

// A source that is its own output (a name already ending like the output, in the output
// folder) is never deleted, even though its job wrote it.
TEST(BatchDriver, NeverDeletesTheEncodedFileAsSource) {
    MemoryHost h;
    h.dir("C:\\A\\");
    h.write("C:\\A\\take.mp3", "odd source");
    h.entries = {{"take.mp3", "C:\\A\\take.mp3"}};
    h.savedir = "C:\\A\\";
    const std::vector<bool> ok = runBatch(lowPlan(1, true, {"Layer III", "mp3"}), h);
    EXPECT_EQ(ok, std::vector<bool>{true});
    EXPECT_EQ(h.content("C:\\A\\take.mp3"), "encoded C:\\A\\take.mp3");
    EXPECT_TRUE(h.recycled.empty());
    EXPECT_TRUE(h.checks.empty());
}

// Two sources with one name from different folders share one output path.
TEST(BatchDriver, SameNameFromTwoFolders) {
    for (bool high : {false, true}) {
        SCOPED_TRACE(high ? "High" : "Low");
        MemoryHost h = twoWaves();
        h.write("C:\\B\\One.WAV", "wave one too");
        h.entries = {{"One.WAV", "C:\\A\\One.WAV"}, {"One.WAV", "C:\\B\\One.WAV"}};
        const std::string out = high ? "D:\\Out\\One.mp3" : "D:\\Out\\One.mp2";
        std::vector<bool> ok = runBatch(high ? highPlan(2, true) : lowPlan(2, true), h);
        EXPECT_EQ(ok, (std::vector<bool>{true, true}));
        EXPECT_EQ(h.content(out), "encoded C:\\B\\One.WAV");  // the later job's result
        EXPECT_FALSE(h.has("C:\\A\\One.WAV"));
        EXPECT_FALSE(h.has("C:\\B\\One.WAV"));

        // The second encoder writes nothing: the first result must not count for it.
        MemoryHost g = twoWaves();
        g.write("C:\\B\\One.WAV", "wave one too");
        g.entries = h.entries;
        g.encoderSkips.insert("C:\\B\\One.WAV");
        ok = runBatch(high ? highPlan(2, true) : lowPlan(2, true), g);
        EXPECT_EQ(ok, (std::vector<bool>{true, false}));
        EXPECT_EQ(g.content(out), "encoded C:\\A\\One.WAV");
        EXPECT_TRUE(g.has("C:\\B\\One.WAV"));
    }
}

// Delete wave asks the check of each encoded file (after the High move) before its wave
// goes; a file that fails it stays, its wave stays byte for byte and its entry fails.
// Keep asks nothing.
TEST(BatchDriver, DeleteChecksEachOutputFirst) {
    for (bool high : {false, true}) {
        SCOPED_TRACE(high ? "High" : "Low");
        MemoryHost h = twoWaves();
        const std::string one = high ? "D:\\Out\\One.mp3" : "D:\\Out\\One.mp2";
        const std::string two = high ? "D:\\Out\\Two.mp3" : "D:\\Out\\Two.mp2";
        h.checkFailures[lower(one)] = "ends 41.3 s before the wave";
        std::vector<KeptWave> kept;
        const std::vector<bool> ok = runBatch(high ? highPlan(2, true) : lowPlan(2, true), h, &kept);
        EXPECT_EQ(ok, (std::vector<bool>{false, true}));
        const std::string layer = high ? "mp3" : "Layer II";
        EXPECT_EQ(h.checks, (std::vector<std::string>{one + " < C:\\A\\One.WAV, " + layer,
                                                      two + " < C:\\B\\Two.wav, " + layer}));
        EXPECT_EQ(h.content("C:\\A\\One.WAV"), "wave one");
        EXPECT_EQ(h.content(one), "encoded C:\\A\\One.WAV");
        EXPECT_EQ(h.recycled, std::vector<std::string>{"C:\\B\\Two.wav"});
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept[0].file, one);
        EXPECT_EQ(kept[0].reason, "ends 41.3 s before the wave");
        EXPECT_EQ(kept[0].entry, 0);

        MemoryHost k = twoWaves();
        EXPECT_EQ(runBatch(high ? highPlan(2, false) : lowPlan(2, false), k), (std::vector<bool>{true, true}));
        EXPECT_TRUE(k.checks.empty());
    }
}

// Each check runs while the next entry's encoder does, and is waited for before the next
// check starts; when the next job would write the file being checked, it waits first.
TEST(BatchDriver, EachCheckRunsDuringTheNextJob) {
    MemoryHost h = twoWaves();
    runBatch(lowPlan(2, true), h);
    EXPECT_EQ(h.events, (std::vector<std::string>{"read C:\\A\\One.WAV", "job C:\\A\\One.WAV", "check D:\\Out\\One.mp2",
                                                  "read C:\\B\\Two.wav", "job C:\\B\\Two.wav",
                                                  "wait D:\\Out\\One.mp2", "bin C:\\A\\One.WAV",
                                                  "check D:\\Out\\Two.mp2", "wait D:\\Out\\Two.mp2",
                                                  "bin C:\\B\\Two.wav"}));
    MemoryHost g = twoWaves();
    g.write("C:\\B\\One.WAV", "wave one too");
    g.entries = {{"One.WAV", "C:\\A\\One.WAV"}, {"One.WAV", "C:\\B\\One.WAV"}};  // one output path
    runBatch(lowPlan(2, true), g);
    EXPECT_EQ(g.events, (std::vector<std::string>{"read C:\\A\\One.WAV", "job C:\\A\\One.WAV", "check D:\\Out\\One.mp2",
                                                  "wait D:\\Out\\One.mp2", "bin C:\\A\\One.WAV", "read C:\\B\\One.WAV",
                                                  "job C:\\B\\One.WAV", "check D:\\Out\\One.mp2",
                                                  "wait D:\\Out\\One.mp2", "bin C:\\B\\One.WAV"}));
}

// Delete wave reads each wave back for its check while its encoder runs, as the batch's
// settings will have the file; the check is given that reading only when the job left the
// wave as it was. It follows the file where the encoder writes it, and lets go as the encoder
// ends, before High's file is moved. Keep reads nothing.
TEST(BatchDriver, TheWaveReadAheadIsUsedOnlyWhenTheJobLeftItAlone) {
    for (bool high : {false, true}) {
        SCOPED_TRACE(high ? "High" : "Low");
        MemoryHost h = twoWaves();
        h.mode = "Mono";
        h.encoderRewrites.insert("C:\\B\\Two.wav");
        runBatch(high ? highPlan(2, true) : lowPlan(2, true), h);
        const std::string setting = high ? ", mp3, Mono, High" : ", Layer II, Mono, Low";
        EXPECT_EQ(h.readings, (std::vector<std::string>{"C:\\A\\One.WAV" + setting, "C:\\B\\Two.wav" + setting}));
        EXPECT_EQ(h.aheads, (std::vector<std::string>{"wave one", "(none)"}));
        EXPECT_EQ(h.followed, high ? (std::vector<std::string>{"C:\\A\\One.mp3", "C:\\B\\Two.mp3"})
                                   : (std::vector<std::string>{"D:\\Out\\One.mp2", "D:\\Out\\Two.mp2"}));

        MemoryHost k = twoWaves();
        runBatch(high ? highPlan(2, false) : lowPlan(2, false), k);
        EXPECT_TRUE(k.readings.empty());
    }
}

// A wave binned must be the wave whose output was checked: a file that changed between the
// start of the check and the move (an editor's new take, a rewritten output) keeps its
// wave, which is named, and its entry fails.
TEST(BatchDriver, AFileChangedAfterItsCheckKeepsTheWave) {
    struct Case {
        const char* what;
        std::function<void(MemoryHost&, const std::string& output)> change;
        const char* named;  // the file named: "" when nothing changed, null for the output
    } cases[] = {
        {"nothing changed", [](MemoryHost&, const std::string&) {}, ""},
        {"wave written again", [](MemoryHost& h, const std::string&) { h.write("C:\\A\\One.WAV", "new take"); },
         "C:\\A\\One.WAV"},
        {"wave replaced by another file of its size and time",
         [](MemoryHost& h, const std::string&) {
             const auto old = h.files.at(lower("C:\\A\\One.WAV"));
             h.files.erase(lower("C:\\A\\One.WAV"));
             h.write("C:\\A\\One.WAV", "wave 1!!");
             h.files.at(lower("C:\\A\\One.WAV")).time = old.time;
         },
         "C:\\A\\One.WAV"},
        {"output written again", [](MemoryHost& h, const std::string& out) { h.write(out, "someone else's"); }, nullptr},
    };
    for (bool high : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(high ? "High, " : "Low, ") + c.what);
            MemoryHost h = twoWaves();
            const std::string one = high ? "D:\\Out\\One.mp3" : "D:\\Out\\One.mp2";
            const std::string named = c.named ? c.named : one;
            h.duringCheck[lower(one)] = [&] { c.change(h, one); };
            std::vector<KeptWave> kept;
            const std::vector<bool> ok = runBatch(high ? highPlan(2, true) : lowPlan(2, true), h, &kept);
            const bool binned = named.empty();
            EXPECT_EQ(ok, (std::vector<bool>{binned, true}));
            EXPECT_EQ(h.has("C:\\A\\One.WAV"), !binned);
            EXPECT_EQ(h.recycled, binned ? (std::vector<std::string>{"C:\\A\\One.WAV", "C:\\B\\Two.wav"})
                                         : std::vector<std::string>{"C:\\B\\Two.wav"});
            if (binned) {
                EXPECT_TRUE(kept.empty());
                continue;
            }
            ASSERT_EQ(kept.size(), 1u);
            EXPECT_EQ(kept[0].file, named);
            EXPECT_EQ(kept[0].reason, "changed during the batch");
            EXPECT_EQ(kept[0].entry, 0);
            EXPECT_EQ(kept[0].why, KeptWave::Changed);
        }
    }
}

// Waves the person chose to keep (their drive has no bin) are neither read, checked nor
// binned; those whose entries were encoded are named, and their entries succeed.
TEST(BatchDriver, WavesKeptByChoiceStay) {
    MemoryHost h = twoWaves();
    h.write("C:\\B\\Three.wav", "wave three");
    h.entries.push_back({"Three.wav", "C:\\B\\Three.wav"});
    h.encoderSkips.insert("C:\\B\\Three.wav");
    BatchPlan plan = lowPlan(3, true);
    plan.keptWaves = {0, 2};
    std::vector<KeptWave> kept;
    EXPECT_EQ(runBatch(plan, h, &kept), (std::vector<bool>{true, true, false}));
    EXPECT_EQ(h.readings, std::vector<std::string>{"C:\\B\\Two.wav, Layer II, Stereo, Low"});
    EXPECT_EQ(h.checks, std::vector<std::string>{"D:\\Out\\Two.mp2 < C:\\B\\Two.wav, Layer II"});
    EXPECT_EQ(h.recycled, std::vector<std::string>{"C:\\B\\Two.wav"});
    EXPECT_EQ(h.content("C:\\A\\One.WAV"), "wave one");
    EXPECT_EQ(h.content("D:\\Out\\One.mp2"), "encoded C:\\A\\One.WAV");
    ASSERT_EQ(kept.size(), 1u);  // Three could not be encoded: it is named as that
    EXPECT_EQ(kept[0].file, "C:\\A\\One.WAV");
    EXPECT_EQ(kept[0].entry, 0);
    EXPECT_EQ(kept[0].why, KeptWave::NoBin);
}

// An encoder that could not be started fails its entry, and why goes with it into the end
// message; the entries that ran have no reason.
TEST(BatchDriver, WhyAnEncoderWasNotStartedReachesTheMessage) {
    for (const bool high : {false, true}) {
        SCOPED_TRACE(high ? "High" : "Low");
        MemoryHost h = twoWaves();
        h.notStarting["C:\\A\\One.WAV"] = "This program is blocked by group policy";
        std::vector<std::string> notStarted;
        const std::vector<bool> ok = runBatch(high ? highPlan(2, false) : lowPlan(2, false), h, nullptr, &notStarted);
        EXPECT_EQ(ok, (std::vector<bool>{false, true}));
        EXPECT_EQ(notStarted, (std::vector<std::string>{"This program is blocked by group policy", ""}));
        std::vector<std::string> lines;
        for (int i : failedEntries(ok)) lines.push_back(failedSourceLine(h.entries[i].second, notStarted[i]));
        EXPECT_EQ(failureMessage(lines), "These files could not be encoded:\nC:\\A\\One.WAV (the encoder could not be "
                                         "started: This program is blocked by group policy)");
    }
}

TEST(BatchDriver, FailedEntries) {
    EXPECT_EQ(failedEntries({true, false, true, false, false}), (std::vector<int>{1, 3, 4}));
    EXPECT_TRUE(failedEntries({true, true}).empty());
    EXPECT_TRUE(failedEntries({}).empty());
}
