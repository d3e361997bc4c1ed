// The DPI a window is drawn at, and the system's measures for it. The per-window calls
// exist from Windows 10 1607 on; they are looked up at run time, and where they are
// missing (Windows 7, 8) the system DPI of the screen stands for every window.
#pragma once
#include <windows.h>

namespace forms {

// The DPI of the system (the primary screen's).
int SystemDpi();
// The DPI of the monitor the window stands on, for a program aware of each monitor's DPI;
// the system DPI where the system cannot say.
int WindowDpi(HWND window);
// AdjustWindowRectEx with the frame and caption measured at `dpi`.
void AdjustWindowRectForDpi(RECT& rect, DWORD style, bool menu, DWORD exStyle, int dpi);
// GetSystemMetrics at `dpi` (icon and cursor sizes, frame widths).
int SystemMetricForDpi(int index, int dpi);

} // namespace forms
