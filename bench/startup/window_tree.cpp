// Writes down the main window's window tree as the program starts it (with the
// program's own classes, in this process: a menu cannot be read from another):
// each window's class, styles, id, place, text and list items, parents before
// children, in creation order; and its menu bar. bare_windows makes the same
// windows from it, so the benchmark can show what the windows alone cost under
// Wine.
// Usage: window_tree OUTFILE
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "about/about.h"
#include "app/Main.h"
#include "files/dirchoose.h"

namespace {

// UTF-8, with tabs and line ends made blanks: one field, one line.
std::string utf8(const std::wstring& w) {
    if (w.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), &s[0], n, nullptr, nullptr);
    for (char& c : s)
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    return s;
}

std::wstring text(HWND h) {
    wchar_t buf[1024] = {};
    GetWindowTextW(h, buf, 1024);
    return buf;
}

// A list's items by the messages a list answers; an item with no text (an
// owner-drawn list without strings) is written empty, so the list keeps its
// length.
void items(std::FILE* out, HWND h, UINT countMsg, UINT lenMsg, UINT textMsg) {
    const LRESULT n = SendMessageW(h, countMsg, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        const LRESULT len = SendMessageW(h, lenMsg, static_cast<WPARAM>(i), 0);
        std::wstring s;
        if (len > 0 && len < 4096) {
            s.resize(static_cast<std::size_t>(len) + 1);
            SendMessageW(h, textMsg, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&s[0]));
            s.resize(wcslen(s.c_str()));
        }
        std::fprintf(out, "I\t%s\n", utf8(s).c_str());
    }
}

void window(std::FILE* out, HWND h, int parent, int& count) {
    const int me = count++;
    wchar_t cls[256] = {};
    GetClassNameW(h, cls, 256);
    RECT r;
    GetWindowRect(h, &r);
    if (parent >= 0) MapWindowPoints(HWND_DESKTOP, GetParent(h), reinterpret_cast<POINT*>(&r), 2);
    std::fprintf(out, "W\t%d\t%08lx\t%08lx\t%d\t%ld\t%ld\t%ld\t%ld\t%s\t%s\n", parent,
                 static_cast<unsigned long>(GetWindowLongW(h, GWL_STYLE)),
                 static_cast<unsigned long>(GetWindowLongW(h, GWL_EXSTYLE)), parent < 0 ? 0 : GetDlgCtrlID(h), r.left,
                 r.top, r.right - r.left, r.bottom - r.top, utf8(cls).c_str(), utf8(text(h)).c_str());
    if (_wcsicmp(cls, L"ListBox") == 0) items(out, h, LB_GETCOUNT, LB_GETTEXTLEN, LB_GETTEXT);
    if (_wcsicmp(cls, L"ComboBox") == 0) {
        items(out, h, CB_GETCOUNT, CB_GETLBTEXTLEN, CB_GETLBTEXT);
        return;  // a drop-down box makes its own children
    }
    // Children in the order they stand among their siblings, which making them
    // anew in that order gives back.
    for (HWND k = GetWindow(h, GW_CHILD); k; k = GetWindow(k, GW_HWNDNEXT))
        window(out, k, me, count);
}

void menu(std::FILE* out, HMENU m, int depth) {
    const int n = GetMenuItemCount(m);
    for (int i = 0; i < n; ++i) {
        wchar_t buf[256] = {};
        GetMenuStringW(m, static_cast<UINT>(i), buf, 256, MF_BYPOSITION);
        HMENU sub = GetSubMenu(m, i);
        std::fprintf(out, "M\t%d\t%u\t%s\n", depth,
                     static_cast<unsigned>((GetMenuState(m, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR) != 0),
                     utf8(buf).c_str());
        if (sub) menu(out, sub, depth + 1);
    }
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    if (__argc != 2) return 2;
    forms::Application& app = forms::app();
    app.Initialize(instance);
    app.SetTitle(mainwindow::kAppTitle);
    TInstalize mainWindow;
    mainWindow.FormCreate(&mainWindow);
    Tchoosedir chooserInstance;
    choosedir = &chooserInstance;
    TAboutBox aboutInstance;
    AboutBox = &aboutInstance;
    ShowWindow(mainWindow.Handle(), SW_SHOW);
    UpdateWindow(mainWindow.Handle());
    mainWindow.Show();  // the first-show reports fill the lists
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
    int count = 0;
    if (std::FILE* out = std::fopen(__argv[1], "w")) {
        window(out, mainWindow.Handle(), -1, count);
        if (HMENU m = GetMenu(mainWindow.Handle())) menu(out, m, 0);
        std::fclose(out);
    }
    AboutBox = nullptr;
    choosedir = nullptr;
    std::printf("window_tree: %d windows written to %s\n", count, __argv[1]);
    return count > 1 ? 0 : 1;
}
