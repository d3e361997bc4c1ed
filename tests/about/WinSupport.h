// Helpers for the About window tests: doing things while a modal loop runs, finding
// windows, reading fonts and pixels back from real windows.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace abouttest {

// Runs `start` (which enters modal loops); `whileUp` runs once from a timer inside the
// loop, about 50 ms later. Returns false when it never ran.
bool duringModal(const std::function<void()>& start, const std::function<void()>& whileUp);

// Like duringModal with steps taken one per timer tick, each retried until it returns
// true (a step that waits for a window to appear returns false meanwhile). After about
// five seconds without progress every window the test opened is closed, so a failing
// test cannot hang in a modal loop. Returns whether every step completed.
bool duringModalSteps(const std::function<void()>& start, std::vector<std::function<bool()>> steps);

// Visible top-level windows of this thread with the given class name (nullptr: any).
std::vector<HWND> visibleTopWindows(const char* className = nullptr);
// The visible top-level window of this thread with this caption, or nullptr.
HWND visibleWindowCaptioned(const std::string& caption);

std::string windowText(HWND h);
// The child's rectangle in its parent's client area.
RECT placeInParent(HWND child);
// The window's font: WM_GETFONT, or the font its control object paints with.
HFONT fontHandleOf(HWND h);
LOGFONTA fontOf(HWND h);
// The size DrawText gives the text in the window's font.
SIZE textExtent(HWND h, const std::string& text);

// The window's client pixels as 0x00BBGGRR values, row by row, after painting it.
struct Pixels {
    int width = 0, height = 0;
    std::vector<COLORREF> px;
    COLORREF at(int x, int y) const { return px[static_cast<size_t>(y) * width + x]; }
    int count(COLORREF c) const;
};
Pixels grab(HWND h);

// Clipboard text as put there by CF_TEXT, read with the plain Win32 calls.
std::string clipboardText();
void setClipboardText(const std::string& text);

} // namespace abouttest
