// Files dropped on a form. Explorer, and under Wine the X11 driver for a drop from a Linux
// file manager, post WM_DROPFILES to the window that has WS_EX_ACCEPTFILES. A posted drop
// waits in the queue like any input, so a form that is busy would otherwise take it
// after its long command: it refuses drops meanwhile and throws away any that came.
#include "forms/Form.h"

#include "forms/SystemLibraries.h"  // shell32 is loaded at the first drop
#include "forms/WideText.h"

namespace forms {

namespace {

std::vector<std::string> droppedPaths(HDROP drop) {
    std::vector<std::string> paths;
    const UINT count = forms::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        std::wstring path(forms::DragQueryFileW(drop, i, nullptr, 0), L'\0');
        forms::DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size() + 1));
        paths.push_back(Narrow(path));
    }
    return paths;
}

} // namespace

void Form::dropFiles(HDROP drop) {
    struct Finish {
        HDROP drop;
        ~Finish() { forms::DragFinish(drop); }
    } finish{drop};
    if (busy_ || !OnDropFiles) return;
    guarded([&] { OnDropFiles(this, droppedPaths(drop)); });
}

void Form::pauseDrops() {
    if (OnDropFiles) forms::DragAcceptFiles(hwnd_, FALSE);
}

void Form::resumeDrops() {
    if (!OnDropFiles) return;
    // Looking for queued drops also lets the system handle a drop still on its way (the X
    // driver does so when the queue holds nothing it asked for): it finds the form
    // refusing and says so to the source.
    MSG msg;
    while (PeekMessageW(&msg, hwnd_, WM_DROPFILES, WM_DROPFILES, PM_REMOVE)) {
        // The quit message comes whatever the filter: it stays for the message loop.
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        forms::DragFinish(reinterpret_cast<HDROP>(msg.wParam));
    }
    forms::DragAcceptFiles(hwnd_, TRUE);
}

} // namespace forms
