#include "forms/Timer.h"

#include "forms/HeldObjects.h"

#include <map>

namespace forms {

namespace {

// The layer's hidden window that receives every timer's ticks. Any message loop
// (the program's or a modal one) delivers them.
std::map<UINT_PTR, TTimer*>& timers() {
    static std::map<UINT_PTR, TTimer*> m;
    return m;
}

LRESULT CALLBACK timerWindowProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_TIMER) {
        HandlerBoundary boundary;   // a tick inside a handler's modal loop is its own boundary
        auto it = timers().find(wp);
        if (it != timers().end()) it->second->tick();
        return 0;
    }
    return DefWindowProcA(h, msg, wp, lp);
}

HWND timerWindow() {
    static HWND w = [] {
        WNDCLASSA wc{};
        wc.lpfnWndProc = timerWindowProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "VexaTimers";
        RegisterClassA(&wc);
        HWND h = CreateWindowExA(0, "VexaTimers", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
        if (h) noteHeld(Held::Window, 1);   // kept for the program's life
        return h;
    }();
    return w;
}

} // namespace

TTimer::TTimer(unsigned interval) { SetInterval(interval); }

TTimer::~TTimer() { stop(); }

void TTimer::SetInterval(unsigned ms) {
    if (ms == interval_) return;     // the same interval changes nothing
    interval_ = ms;
    stop();
    if (interval_ > 0) start();
}

void TTimer::start() {
    static UINT_PTR nextId = 1;
    id_ = nextId++;
    timers()[id_] = this;
    if (SetTimer(timerWindow(), id_, interval_, nullptr)) noteHeld(Held::Timer, 1);
}

void TTimer::stop() {
    if (!id_) return;
    if (KillTimer(timerWindow(), id_)) noteHeld(Held::Timer, -1);
    timers().erase(id_);
    id_ = 0;
}

void TTimer::tick() {
    dispatch(OnTimer, this);
}

} // namespace forms
