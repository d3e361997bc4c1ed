// preview_drive: clicks the program's controls from outside, the way a mouse would
// (the preview black-box test and the preview benchmark use it).
//   preview_drive wait <seconds>        waits for the main window
//   preview_drive click <x> <y>          left click at a point of the main window's client area
//   preview_drive close                  closes the main window as its close box would
//   preview_drive play <file> <seconds>  the reference: plays a wave on MCI with no window and
//                                        no timer, for that long (what bare playback costs)
// A click goes to the deepest visible child under the point, as WM_LBUTTONDOWN/UP in its own
// client coordinates. Exit code 0 on success, 1 when the window or a control is missing.
#include <windows.h>
#include <mmsystem.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char kCaption[] = "Korvanth's Vexa Encoder v1.0 Beta 3 (Build 20)";

HWND mainWindow() { return FindWindowA(nullptr, kCaption); }

HWND deepestChild(HWND parent, POINT& pt) {   // pt: in parent's client coordinates, updated
    for (;;) {
        HWND child = ChildWindowFromPointEx(parent, pt, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
        if (!child || child == parent) return parent;
        MapWindowPoints(parent, child, &pt, 1);
        parent = child;
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "wait") == 0) {
        const DWORD until = GetTickCount() + static_cast<DWORD>(std::atoi(argv[2]) * 1000);
        while (!mainWindow() || !IsWindowVisible(mainWindow())) {
            if (GetTickCount() > until) return 1;
            Sleep(50);
        }
        return 0;
    }
    if (argc >= 4 && std::strcmp(argv[1], "click") == 0) {
        HWND w = mainWindow();
        if (!w) { std::fprintf(stderr, "main window not found\n"); return 1; }
        POINT pt{std::atoi(argv[2]), std::atoi(argv[3])};
        HWND target = deepestChild(w, pt);
        if (target == w) { std::fprintf(stderr, "no control at that point\n"); return 1; }
        const LPARAM at = MAKELPARAM(pt.x, pt.y);
        SendMessageA(target, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageA(target, WM_LBUTTONUP, 0, at);
        char cls[64] = {};
        GetClassNameA(target, cls, sizeof cls);
        std::printf("clicked %s at %ld,%ld\n", cls, pt.x, pt.y);
        return 0;
    }
    if (argc >= 4 && std::strcmp(argv[1], "play") == 0) {
        char ret[128];
        if (mciSendStringA(("open \"" + std::string(argv[2]) + "\" alias ref").c_str(), ret, sizeof ret, nullptr) != 0)
            return 1;
        mciSendStringA("play ref", ret, sizeof ret, nullptr);
        Sleep(static_cast<DWORD>(std::atof(argv[3]) * 1000));
        mciSendStringA("close ref", ret, sizeof ret, nullptr);
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "close") == 0) {
        HWND w = mainWindow();
        if (!w) return 1;
        PostMessageA(w, WM_CLOSE, 0, 0);
        return 0;
    }
    std::fprintf(stderr, "usage: preview_drive wait <s> | click <x> <y> | close | play <file> <s>\n");
    return 2;
}
