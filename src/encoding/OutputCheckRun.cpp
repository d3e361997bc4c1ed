/*
 * Checks an encoded file against its source wave and reports the outcome as text, empty when the
 * file passed. BeginOutputCheck picks a substitute checker if one is set, or else a check that
 * starts gathering data at once and does its comparison on a thread. The caller then calls start
 * once and wait after it. A wait without a start also returns the empty text, which reads as a
 * pass.
 */
#include "encoding/OutputCheckRun.h"

#include <windows.h>

#include "Job.h"
#include "ParallelEncode.h"
#include "check/EarlyDecode.h"
#include "check/OutputCheck.h"
#include "encoding/SwitchTables.h"
#include "forms/ResponsiveWait.h"

namespace encoding {

namespace {

OutputChecker& replacement() {
    static OutputChecker c;
    return c;
}

vexa::enc::Layer layerOf(const std::string& layerText) {
    if (layerText == "Layer I") return vexa::enc::Layer::I;
    if (layerText == "Layer II") return vexa::enc::Layer::II;
    return vexa::enc::Layer::III;  // "Layer III", and High's "mp3"
}

class ThreadCheck : public EntryCheck {
public:
    // A wave that cannot be read ahead, or a file not followed (no thread to be had), is
    // read by the check itself.
    ThreadCheck(const std::string& source, const std::string& output, const std::string& written,
                vexa::enc::Layer layer, bool mono, bool high)
        : output_(output), source_(source), layer_(layer), workers_(vexa::enc::machineWorkers()) {
        // Two separate try blocks: when one head start fails, its pointer stays null and the other
        // is still used.
        try {
            ahead_ = check::readWaveAhead(source, layer, mono, high);
        } catch (const std::exception&) {
        }
        try {
            early_ = std::make_unique<check::EarlyDecode>(written + vexa::enc::kPartSuffix, workers_);
        } catch (const std::exception&) {
        }
    }
    void encoderEnded() override {
        if (early_) early_->letGo();
    }
    // The thread works on this object's members, so it must end before they are destroyed. After
    // wait() the handle is null and nothing is left to do here.
    ~ThreadCheck() override {
        if (thread_) {
            WaitForSingleObject(thread_, INFINITE);
            CloseHandle(thread_);
        }
    }
    void start(bool waveAsRead) override {
        // What was read ahead no longer counts, so checkOutput gets a null pointer for it.
        if (!waveAsRead) ahead_.reset();
        thread_ = CreateThread(nullptr, 0, run, this, 0, nullptr);
        if (!thread_) run(this);  // no thread to be had: check here and now
    }
    std::string wait() override {
        if (thread_) {
            forms::WaitResponsive(thread_);
            CloseHandle(thread_);
            thread_ = nullptr;
        }
        // No lock is needed: the thread writes reason_ before it ends, and it is read only after
        // that.
        return reason_;
    }

private:
    static DWORD WINAPI run(LPVOID p) {
        ThreadCheck& c = *static_cast<ThreadCheck*>(p);
        try {
            const check::Verdict v = check::checkOutput(c.output_, c.source_, c.layer_, c.workers_,
                                                        c.ahead_.get(), c.early_.get());
            c.reason_ = v.passed ? std::string() : v.reason;
        } catch (...) {
            // No exception may leave a thread function, as that would end the program; a check
            // that throws counts as not passed.
            c.reason_ = "could not be checked";
        }
        return 0;
    }
    std::string output_, source_;
    vexa::enc::Layer layer_;
    int workers_;  // the check's threads: the cores the program may run on
    std::unique_ptr<check::WaveReadBack> ahead_;
    std::unique_ptr<check::EarlyDecode> early_;
    std::string reason_;
    HANDLE thread_ = nullptr;
};

// The stand-in check, answered when the file is written.
class Answered : public EntryCheck {
public:
    Answered(std::string source, std::string output, std::string layerText)
        : source_(std::move(source)), output_(std::move(output)), layerText_(std::move(layerText)) {}
    // Runs on the caller's thread, output before source. The checker is looked up here, so it must
    // still be set at this point.
    void start(bool) override { reason_ = replacement()(output_, source_, layerText_); }
    std::string wait() override { return reason_; }

private:
    std::string source_, output_, layerText_, reason_;
};

} // namespace

void SetOutputChecker(OutputChecker checker) { replacement() = std::move(checker); }

std::unique_ptr<EntryCheck> BeginOutputCheck(const std::string& source, const std::string& output,
                                             const std::string& written, const std::string& layerText,
                                             const std::string& modeText, bool high) {
    if (replacement()) return std::make_unique<Answered>(source, output, layerText);
    // The whole mode text must match: "Dual mono" counts as two channels.
    return std::make_unique<ThreadCheck>(source, output, written, layerOf(layerText), modeText == kMono, high);
}

} // namespace encoding
