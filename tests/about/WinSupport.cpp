/*
 * Drives and inspects real windows from the thread that owns them. A thread timer, dispatched by
 * whichever message loop start() enters, calls onTick, which advances the run that current()
 * points to. duringModalSteps sets up that run on its stack, blocks in start() and judges the
 * outcome from the step index. The other functions search this thread's visible windows, measure
 * fonts and places, copy client pixels out through a bitmap, and move text through the clipboard.
 */
#include "WinSupport.h"

#include "forms/Control.h"

#include <algorithm>
#include <cstring>

namespace abouttest {

namespace {
struct StepRun {
    std::vector<std::function<bool()>> steps;
    size_t next = 0;
    int idleTicks = 0;
    std::vector<HWND> before;   // windows up before the start: never closed
};
// The timer callback gets no user pointer, so it finds its run here.
StepRun*& current() {
    static StepRun* run = nullptr;
    return run;
}
void CALLBACK onTick(HWND, UINT, UINT_PTR id, DWORD) {
    StepRun* run = current();
    if (!run || run->next >= run->steps.size()) {
        KillTimer(nullptr, id);
        return;
    }
    if (run->steps[run->next]()) {
        ++run->next;
        // Progress restarts the count, so the limit applies to each step: it takes 101 failed
        // ticks in a row, at 50 ms each.
        run->idleTicks = 0;
    } else if (++run->idleTicks > 100) {
        // Stuck: close what is open so the modal loops end and the test can fail.
        KillTimer(nullptr, id);
        // One past the end marks giving up: with 3 steps, next becomes 4, which duringModalSteps
        // tells apart from the 3 of a completed run.
        run->next = run->steps.size() + 1;
        for (HWND h : visibleTopWindows())
            if (std::find(run->before.begin(), run->before.end(), h) == run->before.end())
                PostMessageA(h, WM_CLOSE, 0, 0);
    }
    if (run->next >= run->steps.size()) KillTimer(nullptr, id);
}
} // namespace

bool duringModalSteps(const std::function<void()>& start, std::vector<std::function<bool()>> steps) {
    StepRun run;
    run.steps = std::move(steps);
    // Must be taken before start(), or the test's own windows would count as old ones and stay
    // open.
    run.before = visibleTopWindows();
    StepRun* outer = current();
    current() = &run;
    UINT_PTR id = SetTimer(nullptr, 0, 50, onTick);
    start();
    // start() may return with steps left; the timer must not outlive this run.
    KillTimer(nullptr, id);
    current() = outer;
    return run.next == run.steps.size();
}

bool duringModal(const std::function<void()>& start, const std::function<void()>& whileUp) {
    // Capturing by reference works because the call blocks until start() returns.
    return duringModalSteps(start, {[&] { whileUp(); return true; }});
}

namespace {
struct FindCtx {
    const char* cls;
    std::vector<HWND> found;
};
BOOL CALLBACK collectVisible(HWND h, LPARAM p) {
    auto* c = reinterpret_cast<FindCtx*>(p);
    if (!IsWindowVisible(h)) return TRUE;
    if (c->cls) {
        char name[64] = {};
        GetClassNameA(h, name, sizeof name);
        // Returning TRUE skips this window and continues the enumeration.
        if (std::strcmp(name, c->cls) != 0) return TRUE;
    }
    c->found.push_back(h);
    return TRUE;
}
} // namespace

std::vector<HWND> visibleTopWindows(const char* className) {
    FindCtx ctx{className, {}};
    EnumThreadWindows(GetCurrentThreadId(), collectVisible, reinterpret_cast<LPARAM>(&ctx));
    return ctx.found;
}

HWND visibleWindowCaptioned(const std::string& caption) {
    for (HWND h : visibleTopWindows())
        if (windowText(h) == caption) return h;
    return nullptr;
}

std::string windowText(HWND h) {
    // Longer text is cut to 511 characters.
    char buf[512] = {};
    GetWindowTextA(h, buf, sizeof buf);
    return buf;
}

RECT placeInParent(HWND child) {
    RECT r;
    GetWindowRect(child, &r);
    // The RECT is passed as two points, its top-left and bottom-right corners.
    MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

HFONT fontHandleOf(HWND h) {
    HFONT f = reinterpret_cast<HFONT>(SendMessageA(h, WM_GETFONT, 0, 0));
    // Windows of the layer's own classes keep their font in their object.
    if (!f)
        if (forms::Control* c = forms::Control::fromHandle(h)) f = forms::fontHandle(c->Font());
    return f;
}

LOGFONTA fontOf(HWND h) {
    LOGFONTA lf{};
    if (HFONT f = fontHandleOf(h)) GetObjectA(f, sizeof lf, &lf);
    return lf;
}

SIZE textExtent(HWND h, const std::string& text) {
    HDC dc = GetDC(h);
    HGDIOBJ old = SelectObject(dc, fontHandleOf(h));
    RECT r{0, 0, 0, 0};
    // DT_CALCRECT only measures, growing the empty rectangle to fit.
    DrawTextA(dc, text.c_str(), -1, &r, DT_CALCRECT | DT_EXPANDTABS);
    SelectObject(dc, old);
    ReleaseDC(h, dc);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

int Pixels::count(COLORREF c) const {
    int n = 0;
    for (COLORREF p : px) n += p == c;
    return n;
}

Pixels grab(HWND h) {
    RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    RECT r;
    GetClientRect(h, &r);
    Pixels p;
    p.width = r.right;
    p.height = r.bottom;
    HDC dc = GetDC(h);
    HDC mem = CreateCompatibleDC(dc);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = p.width;
    // A negative height stores the top row first, the order Pixels::at expects.
    bi.bmiHeader.biHeight = -p.height;
    bi.bmiHeader.biPlanes = 1;
    // At 32 bits rows have no padding, so one index runs through the whole image.
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, p.width, p.height, dc, 0, 0, SRCCOPY);
    // GDI may batch the copy; it must finish before the memory is read directly.
    GdiFlush();
    const auto* q = static_cast<const DWORD*>(bits);
    p.px.resize(static_cast<size_t>(p.width) * p.height);
    for (size_t i = 0; i < p.px.size(); ++i) {
        DWORD v = q[i];   // 0x00RRGGBB in a DIB
        // Swaps red and blue: 0x00FF8000 becomes 0x000080FF.
        p.px[i] = RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }
    SelectObject(mem, old);
    // This also frees the memory behind bits, so the pixels are copied out first.
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(h, dc);
    return p;
}

std::string clipboardText() {
    std::string s;
    if (!OpenClipboard(nullptr)) return s;
    if (HANDLE h = GetClipboardData(CF_TEXT)) {
        if (const char* p = static_cast<const char*>(GlobalLock(h))) {
            s = p;
            GlobalUnlock(h);
        }
    }
    CloseClipboard();
    return s;
}

void setClipboardText(const std::string& text) {
    if (!OpenClipboard(nullptr)) return;
    EmptyClipboard();
    // The extra byte holds the terminating zero CF_TEXT requires.
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    std::memcpy(GlobalLock(mem), text.c_str(), text.size() + 1);
    GlobalUnlock(mem);
    // On success the system owns the block, so it isn't freed here.
    SetClipboardData(CF_TEXT, mem);
    CloseClipboard();
}

} // namespace abouttest
