// The per-entry work of the Encode command, apart from the windows: output names,
// the encoder job, the High move and the deletion of sources, and which entries
// really were encoded. The main window and the file system are reached through
// BatchHost. Win32-free.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "encoding/FileState.h"
#include "encoding/SwitchTables.h"

namespace encoding {

// The check of one entry's encoded file, begun before its encoder runs: the wave is read
// back meanwhile.
class EntryCheck {
public:
    virtual ~EntryCheck() = default;
    // The encoded file is written: checks it while the batch goes on. `waveAsRead`: the wave
    // is as it was when the check began, so what was read of it serves (else it is read again).
    virtual void start(bool waveAsRead) = 0;
    // Waits for the verdict: empty when the file passed, else why not.
    virtual std::string wait() = 0;
    // The encoder has ended: whatever follows its file lets go of it, before it is moved.
    virtual void encoderEnded() {}
};

class BatchHost {
public:
    virtual ~BatchHost() = default;
    // Read again for every entry, as the command reads them.
    virtual std::string listedName(int i) = 0;  // files2[i]
    virtual std::string fullPath(int i) = 0;    // Compfiles[i]
    virtual std::string outputDir() = 0;        // the caption of Savedir
    virtual std::string channelMode() = 0;
    // One job: fills EncodeJob, shows the status dialog, runs the encoder to its end.
    // Returns why the encoder could not be started, or nothing when it ran.
    virtual std::string prepareEncodeJob(const std::string& Exe, const std::string& Source, const std::string& Output,
                                  const std::string& BitrateText, const std::string& ModeText,
                                  const std::string& JointSwitch, const std::string& LayerText) = 0;
    virtual FileState snapshot(const std::string& path) = 0;
    virtual bool copyOver(const std::string& from, const std::string& to) = 0;
    virtual bool deleteFile(const std::string& path) = 0;
    // "Delete wave": an encoded source goes to the Recycle Bin.
    virtual bool recycleSource(const std::string& path) = 0;
    // "Delete wave": begins the check of whether the file its encoder is about to write at
    // `output` may stand in for the wave at `source` (frames of the layer asked, decoding,
    // length, sound), as the batch's settings will have it (`layerText`, `modeText`, High).
    // `written`: where the encoder writes it (High: beside the source).
    virtual std::unique_ptr<EntryCheck> beginCheck(const std::string& source, const std::string& output,
                                                   const std::string& written,
                                                   const std::string& layerText, const std::string& modeText,
                                                   bool high) = 0;
};

// What the command works out once, before the first job.
struct BatchPlan {
    bool high = false;
    bool deleteWaves = false;
    std::string exe;          // WinDir + "Bladeenc.exe" or WinDir + "Codec.exe"
    std::string bitrateText;  // High: the rate digits; Low: the whole Bits item
    std::string jointSwitch;  // Low only
    LayerChoice layer;        // High: "mp3"/"mp3"
    int count = 0;            // the number of entries, taken once
    // "Delete wave": the entries whose waves stay all the same (on a drive without a
    // Recycle Bin, and the person chose to keep them), in ascending order.
    std::vector<int> keptWaves;
};

// Runs every entry in order. Entry i succeeded when its encoded file is at its output
// path after its job and that job wrote it, and, when its wave is to be deleted, that
// file passed its check and neither it nor the wave changed from the start of the check
// to the wave's move; only then is its source deleted (through recycleSource), and never
// when the source is that very file. The check of entry i runs during the job of entry
// i+1 (after it when that job could write a file the check reads) and is waited for
// before the next check starts. The check begins with the job, reading the wave back; that
// reading is used only when the job left the wave as it found it. A wave kept for its
// output (failed: path and why, "ends 41.3 s before the wave"; or changed) stays with its
// output and its entry fails; both are added to `kept`, as are the waves of `keptWaves`
// whose entries were encoded. The High move keeps the file beside the source when the
// copy fails, and neither copies nor deletes when the file beside the source is the output
// file itself. `notStarted`, when given, gets one text per entry: why its encoder could not
// be started, or nothing.
std::vector<bool> runBatch(const BatchPlan& plan, BatchHost& host, std::vector<KeptWave>* kept = nullptr,
                           std::vector<std::string>* notStarted = nullptr);

// The entries that stay in the batch list: the failed ones, in order.
std::vector<int> failedEntries(const std::vector<bool>& encoded);

} // namespace encoding
