// The real main window, made and shown once for a whole test program, as the program keeps
// its own for its whole run.
#pragma once
#include <windows.h>

#include "app/Main.h"

namespace testing_app {

// Hands the window everything queued for it, as the message loop would.
inline void pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) continue;
        forms::app().handleMessage(msg);
    }
}

inline TInstalize& shownMainWindow() {
    static TInstalize* w = [] {
        forms::app().Initialize();
        forms::app().SetTitle(mainwindow::kAppTitle);
        auto* made = new TInstalize;
        made->Show();
        pump();
        return made;
    }();
    return *w;
}

} // namespace testing_app
