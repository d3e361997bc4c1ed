#include "forms/ResponsiveWait.h"

namespace forms {

namespace {

// Looking into the queue this often keeps the thread from counting as hung when
// nothing arrives for a long time.
const DWORD kLookEveryMs = 1000;

const UINT kWake = QS_PAINT | QS_SENDMESSAGE;
const UINT kTake = PM_QS_PAINT | PM_QS_SENDMESSAGE;

// Sent messages are delivered inside PeekMessage itself; what it returns is WM_PAINT.
void paintAndAnswer() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE | kTake)) DispatchMessageA(&msg);
}

} // namespace

void WaitResponsive(HANDLE handle) { WaitResponsive(handle, {}); }

void WaitResponsive(HANDLE handle, const std::function<void()>& onInput) {
    const UINT wake = onInput ? kWake | QS_INPUT : kWake;
    const auto look = [&] {
        if (onInput) onInput();
        paintAndAnswer();
    };
    look();   // the wait below wakes only for what arrives after this
    for (;;) {
        const DWORD r = MsgWaitForMultipleObjects(1, &handle, FALSE, kLookEveryMs, wake);
        if (r == WAIT_OBJECT_0) return;
        if (r == WAIT_OBJECT_0 + 1 || r == WAIT_TIMEOUT) {
            look();
            continue;
        }
        // Not a handle we can wait on with the queue: wait for it plainly, as before.
        WaitForSingleObject(handle, INFINITE);
        return;
    }
}

} // namespace forms
