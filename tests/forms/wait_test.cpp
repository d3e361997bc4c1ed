// Waiting on the window thread: paints and messages sent by other threads are handled
// during the wait; posted messages and timer ticks wait for the loop after it, in order.
#include "forms/ResponsiveWait.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

namespace {

// What the probe window saw, and whether the wait was under way at the time.
struct Seen {
    bool waiting = false;
    bool sentAnsweredInWait = false;
    int paintsInWait = 0;
    int othersInWait = 0;          // posted messages and timer ticks
    std::vector<UINT> afterWait;   // posted messages handled after the wait, in order
    int ticksAfterWait = 0;
};
Seen* g_seen = nullptr;

LRESULT CALLBACK probeProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    Seen& s = *g_seen;
    switch (msg) {
    case WM_APP:   // sent by the other thread
        s.sentAnsweredInWait = s.waiting;
        return 7;
    case WM_APP + 1:
    case WM_APP + 2:
        if (s.waiting) ++s.othersInWait; else s.afterWait.push_back(msg);
        return 0;
    case WM_TIMER:
        if (s.waiting) ++s.othersInWait; else ++s.ticksAfterWait;
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        EndPaint(h, &ps);
        if (s.waiting) ++s.paintsInWait;
        return 0;
    }
    default:
        return DefWindowProcA(h, msg, wp, lp);
    }
}

struct Other {
    HWND probe;
    HANDLE done;
    LRESULT sentResult = 0;
    bool painted = false;
};

DWORD WINAPI otherThread(void* p) {
    auto* o = static_cast<Other*>(p);
    o->sentResult = SendMessageA(o->probe, WM_APP, 0, 0);   // returns only once answered
    PostMessageA(o->probe, WM_APP + 1, 0, 0);
    PostMessageA(o->probe, WM_APP + 2, 0, 0);
    InvalidateRect(o->probe, nullptr, TRUE);
    for (int i = 0; i < 500 && !(o->painted = g_seen->paintsInWait > 0); ++i) Sleep(20);
    Sleep(100);   // the 1 ms timer falls due many times over
    SetEvent(o->done);
    return 0;
}

TEST(ResponsiveWait, PaintsAndAnswersSentMessagesButLeavesPostedAndTimerMessagesQueued) {
    Seen seen;
    g_seen = &seen;
    WNDCLASSA wc{};
    wc.lpfnWndProc = probeProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "VexaWaitProbe";
    RegisterClassA(&wc);
    HWND probe = CreateWindowExA(0, "VexaWaitProbe", "probe", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100,
                                 nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(probe, nullptr);
    UpdateWindow(probe);
    SetTimer(probe, 1, 1, nullptr);

    Other other{probe, CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    HANDLE thread = CreateThread(nullptr, 0, otherThread, &other, 0, nullptr);
    seen.waiting = true;
    forms::WaitResponsive(other.done);
    seen.waiting = false;
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);

    EXPECT_TRUE(seen.sentAnsweredInWait);
    EXPECT_EQ(other.sentResult, 7);
    EXPECT_TRUE(other.painted) << "the invalidated window was not painted during the wait";
    EXPECT_EQ(seen.othersInWait, 0) << "a posted message or a timer tick was handled during the wait";

    // Afterwards the loop finds them all, the posted ones in the order they were posted.
    MSG msg;
    Sleep(20);
    while (PeekMessageA(&msg, probe, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    EXPECT_EQ(seen.afterWait, (std::vector<UINT>{WM_APP + 1, WM_APP + 2}));
    EXPECT_GE(seen.ticksAfterWait, 1);

    KillTimer(probe, 1);
    DestroyWindow(probe);
    CloseHandle(other.done);
    g_seen = nullptr;
}

} // namespace
