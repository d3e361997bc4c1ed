// The floor: a bare Win32 program that only opens one window and runs its loop.
#include <windows.h>

// Closing the window makes the default procedure destroy it; WM_DESTROY then posts WM_QUIT, for
// which GetMessageA returns 0 and the loop in WinMain ends.
static LRESULT CALLBACK proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(h, m, w, l);
}

int WINAPI WinMain(HINSTANCE inst, HINSTANCE, LPSTR, int) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = proc;
    wc.hInstance = inst;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = "BareWindow";
    RegisterClassA(&wc);
    HWND h = CreateWindowExA(0, "BareWindow", "Bare window", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                             203, 111, 722, 573, nullptr, nullptr, inst, nullptr);
    ShowWindow(h, SW_SHOW);
    // Sends WM_PAINT straight to the procedure, so the first paint is over before the loop takes
    // its first message.
    UpdateWindow(h);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}
