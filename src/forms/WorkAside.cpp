/*
 * Runs a piece of work on a second thread while the calling thread waits and keeps handling
 * messages. Both share one Job: the caller sets its cancel flag, and the thread leaves any
 * exception in it for the caller to raise.
 */
#include "forms/WorkAside.h"

#include <exception>

#include "forms/LongCommand.h"
#include "forms/ResponsiveWait.h"

namespace forms {

namespace {

struct Job {
    const std::function<void(const std::atomic<bool>&)>& work;
    std::atomic<bool> cancel{false};
    std::exception_ptr error;
};

DWORD WINAPI runJob(void* p) {
    Job& job = *static_cast<Job*>(p);
    try {
        job.work(job.cancel);
    } catch (...) {
        // An exception must not leave a thread's entry function, so it is kept for RunAside.
        job.error = std::current_exception();
    }
    return 0;
}

// Input is taken from the queue and dropped (a click must not start a batch inside the
// drop); Esc asks the work to stop.
void passOverInput(Job& job) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE | PM_QS_INPUT))
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) job.cancel = true;
}

struct WaitCursor {
    Form& form;
    explicit WaitCursor(Form& f) : form(f) { form.SetWaitCursor(true); }
    ~WaitCursor() { form.SetWaitCursor(false); }
};

} // namespace

bool RunAside(Form& form, const std::function<void(const std::atomic<bool>& cancel)>& work) {
    const LongCommand command(form);
    // Lives on this stack frame, so the function must not return before the thread has ended.
    Job job{work};
    if (!command.Started()) {
        // Without a started command, or without a thread, the work runs right here and Esc is not
        // looked for.
        runJob(&job);
    } else {
        HANDLE thread = CreateThread(nullptr, 0, runJob, &job, 0, nullptr);
        if (!thread) {
            runJob(&job);
        } else {
            const WaitCursor cursor(form);
            WaitResponsive(thread, [&] { passOverInput(job); });
            CloseHandle(thread);
        }
    }
    if (job.error) std::rethrow_exception(job.error);
    return !job.cancel;
}

} // namespace forms
