#include "encoding/OutputCheckRun.h"

#include <windows.h>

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

struct ReadAhead : WaveAhead {
    std::unique_ptr<check::WaveReadBack> reading;
};

class ThreadCheck : public PendingCheck {
public:
    ThreadCheck(const std::string& output, const std::string& source, vexa::enc::Layer layer,
                std::unique_ptr<WaveAhead> ahead)
        : output_(output), source_(source), layer_(layer), ahead_(std::move(ahead)) {
        thread_ = CreateThread(nullptr, 0, run, this, 0, nullptr);
        if (!thread_) run(this);  // no thread to be had: check here and now
    }
    ~ThreadCheck() override {
        if (thread_) {
            WaitForSingleObject(thread_, INFINITE);
            CloseHandle(thread_);
        }
    }
    std::string wait() override {
        if (thread_) {
            forms::WaitResponsive(thread_);
            CloseHandle(thread_);
            thread_ = nullptr;
        }
        return reason_;
    }

private:
    static DWORD WINAPI run(LPVOID p) {
        ThreadCheck& c = *static_cast<ThreadCheck*>(p);
        try {
            auto* ahead = dynamic_cast<ReadAhead*>(c.ahead_.get());
            const check::Verdict v =
                check::checkOutput(c.output_, c.source_, c.layer_, 2, ahead ? ahead->reading.get() : nullptr);
            c.reason_ = v.passed ? std::string() : v.reason;
        } catch (...) {
            c.reason_ = "could not be checked";
        }
        return 0;
    }
    std::string output_, source_;
    vexa::enc::Layer layer_;
    std::unique_ptr<WaveAhead> ahead_;
    std::string reason_;
    HANDLE thread_ = nullptr;
};

class Answered : public PendingCheck {
public:
    explicit Answered(std::string reason) : reason_(std::move(reason)) {}
    std::string wait() override { return reason_; }

private:
    std::string reason_;
};

} // namespace

void SetOutputChecker(OutputChecker checker) { replacement() = std::move(checker); }

std::unique_ptr<WaveAhead> StartWaveAhead(const std::string& source, const std::string& layerText,
                                          const std::string& modeText, bool high) {
    if (replacement()) return nullptr;
    auto ahead = std::make_unique<ReadAhead>();
    try {
        ahead->reading = check::readWaveAhead(source, layerOf(layerText), modeText == kMono, high);
    } catch (const std::exception&) {
        return nullptr;  // no thread to be had: the check reads the wave itself
    }
    return ahead;
}

std::unique_ptr<PendingCheck> StartOutputCheck(const std::string& output, const std::string& source,
                                               const std::string& layerText, std::unique_ptr<WaveAhead> ahead) {
    if (replacement()) return std::make_unique<Answered>(replacement()(output, source, layerText));
    return std::make_unique<ThreadCheck>(output, source, layerOf(layerText), std::move(ahead));
}

} // namespace encoding
