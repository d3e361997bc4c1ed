// The Encode command: the batch driver behind "Encode the wave file(s)".
#include <windows.h>

#include <algorithm>

#include "app/Main.h"
#include "encoding/BatchDriver.h"
#include "encoding/BatchPreflight.h"
#include "encoding/CodecPlace.h"
#include "encoding/FileChecks.h"
#include "encoding/OutputCheckRun.h"
#include "encoding/RecycleBin.h"
#include "encoding/status.h"
#include "forms/FileAccessWin32.h"
#include "forms/SystemLibraries.h"

using namespace forms;

namespace {

const char* const kNothingToDo = "You have to add files before Encoding";
const char* const kNoCodec = "Could not find file MP3.DAT.. Please reinstall.";
const char* const kAllDone = "All done !!";

// The main window and the file system as the batch sees them.
class MainWindowHost : public encoding::BatchHost {
public:
    explicit MainWindowHost(TInstalize& w) : w_(w) {}
    std::string listedName(int i) override { return w_.files2.Item(i); }
    std::string fullPath(int i) override { return w_.Compfiles.Item(i); }
    std::string outputDir() override { return w_.Savedir.Caption(); }
    std::string channelMode() override { return ChannelMode; }
    std::string prepareEncodeJob(const std::string& Exe, const std::string& Source, const std::string& Output,
                                 const std::string& BitrateText, const std::string& ModeText,
                                 const std::string& JointSwitch, const std::string& LayerText) override {
        return PrepareEncodeJob(Exe, Source, Output, BitrateText, ModeText, JointSwitch, LayerText);
    }
    encoding::FileState snapshot(const std::string& path) override { return encoding::snapshot(path); }
    bool copyOver(const std::string& from, const std::string& to) override { return encoding::copyOver(from, to); }
    bool deleteFile(const std::string& path) override { return encoding::deleteFile(path); }
    bool recycleSource(const std::string& path) override { return encoding::recycleFile(path); }
    std::unique_ptr<encoding::EntryCheck> beginCheck(const std::string& source, const std::string& output,
                                                     const std::string& written, const std::string& layerText,
                                                     const std::string& modeText, bool high) override {
        return encoding::BeginOutputCheck(source, output, written, layerText, modeText, high);
    }

private:
    TInstalize& w_;
};

// Waves on drives without a Recycle Bin would be deleted for good: the person says once
// whether they may be. The entries of the waves to keep.
std::vector<int> wavesToKeep(const forms::ListBox& sources) {
    encoding::SystemDrives drives;
    const encoding::WavesWithoutBin found = encoding::wavesWithoutBin(sources.Items(), drives);
    if (found.entries.empty()) return {};
    if (MessageDlg(encoding::noBinQuestion(found.drives), MsgType::Warning, mbYes | mbNo) == mrYes) return {};
    return found.entries;
}

// Before the first job: the one message of a batch that cannot write where it must, or
// empty. Nothing has been touched yet when it speaks.
std::string batchProblem(TInstalize& w) {
    encoding::PreflightBatch b;
    b.high = w.High.Checked();
    b.outputDir = w.Savedir.Caption();
    b.sources = w.Compfiles.Items();
    b.names = w.files2.Items();
    b.encoder = WinDir + "Bladeenc.exe";
    forms::SystemFileAccess access;
    return encoding::preflightProblem(b, access);
}

} // namespace

void TInstalize::EncodeClick(Component*) {
    // Until the batch has ended and said so, a close of the window waits and a second
    // Encode does not start.
    forms::LongCommand batch(*this);
    if (!batch.Started()) return;
    if (files2.Count() == 0) {
        MessageDlg(kNothingToDo, MsgType::Information, mbOK);
        return;
    }
    const std::string problem = batchProblem(*this);
    if (!problem.empty()) {
        MessageDlg(problem, MsgType::Error, mbOK);
        return;
    }
    try {
        Player.Close();
    } catch (const forms::Exception&) {
        // a failure to close the preview is not reported
    }

    encoding::BatchPlan plan;
    plan.high = High.Checked();
    plan.deleteWaves = !Keep.Checked();
    if (plan.high) {
        plan.exe = WinDir + "Bladeenc.exe";
        plan.bitrateText = encoding::rateDigits(Bits.Item(Bits.ItemIndex()));
        plan.layer = encoding::highLayerChoice();
    } else {
        // The codec runs from a fresh copy that lives only as long as the batch.
        forms::SystemFileAccess access;
        const encoding::CodecCopy codec = encoding::placeCodec(WinDir, forms::SystemUserFolders(), access);
        if (!codec.ok) {
            MessageDlg(kNoCodec, MsgType::Error, mbOK);
            app().Terminate(1);  // the program ends with exit code 1, nothing else runs
            return;
        }
        plan.exe = codec.run;
        plan.layer = encoding::lowLayerChoice(Layer1.Checked(), Layer2.Checked(), Layer3.Checked());
        if (ChannelMode == encoding::kJointStereo) plan.jointSwitch = encoding::jointBitsSwitch(Joint.Item(Joint.ItemIndex()));
        plan.bitrateText = Bits.Item(Bits.ItemIndex());
    }
    plan.count = files2.Count();
    if (plan.deleteWaves) plan.keptWaves = wavesToKeep(Compfiles);
    // Asking the bin about a fixed drive has loaded the shell already; where no wave lies on
    // one, it loads now beside the first encoder, before the first move to the bin.
    if (plan.deleteWaves) forms::PreloadSystemLibrary(forms::kShellLibrary);

    MainWindowHost host(*this);
    std::vector<encoding::KeptWave> kept;
    std::vector<std::string> notStarted;
    const std::vector<bool> encoded = encoding::runBatch(plan, host, &kept, &notStarted);

    // Finish: a batch with failures says which sources could not be encoded and keeps them listed.
    const std::vector<int> failed = encoding::failedEntries(encoded);
    if (failed.empty()) {
        // Waves kept at the person's word are named, though nothing failed.
        MessageDlg(kept.empty() ? kAllDone : std::string(kAllDone) + "\n\n" + encoding::failureMessage({}, kept),
                   MsgType::Information, mbOK);
    } else {
        // The entries whose output failed its check are named by that output, with why.
        std::vector<std::string> sources;
        for (int i : failed)
            if (std::none_of(kept.begin(), kept.end(), [i](const encoding::KeptWave& k) { return k.entry == i; }))
                sources.push_back(encoding::failedSourceLine(Compfiles.Item(i), notStarted[i]));
        MessageDlg(encoding::failureMessage(sources, kept), MsgType::Error, mbOK);
    }
    SetFocus();
    if (failed.empty()) {
        Compfiles.Clear();
        files2.Clear();
    } else {
        for (int i = static_cast<int>(encoded.size()) - 1; i >= 0; --i) {
            if (!encoded[i]) continue;
            Compfiles.Delete(i);
            files2.Delete(i);
        }
    }
    Files.Update();
    if (!plan.high) DeleteFileA(plan.exe.c_str());
}
