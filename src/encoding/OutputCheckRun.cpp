#include "encoding/OutputCheckRun.h"

#include <windows.h>

#include "check/OutputCheck.h"
#include "forms/ResponsiveWait.h"

namespace encoding {

namespace {

OutputChecker& replacement() {
    static OutputChecker c;
    return c;
}

struct Job {
    std::string output, source;
    vexa::enc::Layer layer;
    std::string reason;
};

DWORD WINAPI runCheck(LPVOID p) {
    Job& job = *static_cast<Job*>(p);
    try {
        const check::Verdict v = check::checkOutput(job.output, job.source, job.layer);
        job.reason = v.passed ? std::string() : v.reason;
    } catch (...) {
        job.reason = "could not be checked";
    }
    return 0;
}

vexa::enc::Layer layerOf(const std::string& layerText) {
    if (layerText == "Layer I") return vexa::enc::Layer::I;
    if (layerText == "Layer II") return vexa::enc::Layer::II;
    return vexa::enc::Layer::III;  // "Layer III", and High's "mp3"
}

} // namespace

void SetOutputChecker(OutputChecker checker) { replacement() = std::move(checker); }

std::string CheckOutputResponsive(const std::string& output, const std::string& source, const std::string& layerText) {
    if (replacement()) return replacement()(output, source, layerText);
    Job job{output, source, layerOf(layerText), {}};
    HANDLE thread = CreateThread(nullptr, 0, runCheck, &job, 0, nullptr);
    if (!thread) {
        runCheck(&job);  // no thread to be had: check here, the windows wait
        return job.reason;
    }
    forms::WaitResponsive(thread);
    CloseHandle(thread);
    return job.reason;
}

} // namespace encoding
