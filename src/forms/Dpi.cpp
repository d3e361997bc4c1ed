/*
 * Answers DPI questions through the per-window functions of user32 where they exist, and otherwise
 * through older calls based on the system DPI. The function pointers are looked up together on
 * first use and kept; a null one selects the fallback in each caller.
 */
#include "forms/Dpi.h"

#include "forms/Geometry.h"

namespace forms {

namespace {

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using GetDpiForSystemFn = UINT(WINAPI*)();
using AdjustForDpiFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
using MetricForDpiFn = int(WINAPI*)(int, UINT);

// user32 is loaded by every window program: its functions are looked up, never loaded.
template <class Fn>
Fn user32Function(const char* name) {
    HMODULE user32 = GetModuleHandleA("user32.dll");
    return user32 ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(user32, name))) : nullptr;
}

struct Calls {
    GetDpiForWindowFn forWindow = user32Function<GetDpiForWindowFn>("GetDpiForWindow");
    GetDpiForSystemFn forSystem = user32Function<GetDpiForSystemFn>("GetDpiForSystem");
    AdjustForDpiFn adjust = user32Function<AdjustForDpiFn>("AdjustWindowRectExForDpi");
    MetricForDpiFn metric = user32Function<MetricForDpiFn>("GetSystemMetricsForDpi");
};

const Calls& calls() {
    static const Calls c;
    return c;
}

} // namespace

int SystemDpi() {
    if (calls().forSystem) {
        // A zero answer counts as a failure and falls through to the screen's own figure.
        if (const UINT dpi = calls().forSystem()) return static_cast<int>(dpi);
    }
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen) ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : kDesignDpi;
}

int WindowDpi(HWND window) {
    if (window && calls().forWindow) {
        if (const UINT dpi = calls().forWindow(window)) return static_cast<int>(dpi);
    }
    return SystemDpi();
}

void AdjustWindowRectForDpi(RECT& rect, DWORD style, bool menu, DWORD exStyle, int dpi) {
    // The fallback also serves when the call itself fails; it ignores `dpi`.
    if (calls().adjust && calls().adjust(&rect, style, menu, exStyle, static_cast<UINT>(dpi))) return;
    AdjustWindowRectEx(&rect, style, menu, exStyle);
}

// In the fallback the measure is scaled by the ratio of the two DPIs: 16 pixels at a system DPI of
// 96 become 16 * 144 / 96 = 24 at 144.
int SystemMetricForDpi(int index, int dpi) {
    if (calls().metric) return calls().metric(index, static_cast<UINT>(dpi));
    // Before Windows 10 the system's measures are those of the system DPI.
    return MulDiv(GetSystemMetrics(index), dpi, SystemDpi());
}

} // namespace forms
