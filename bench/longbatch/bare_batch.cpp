// The floor of the long batch: a bare program that makes the calls the program makes for
// every file, and nothing else: a dialog with a few labels created, shown and destroyed,
// its one-shot timer starting the encoder in a console of its own at high priority, a
// wait that keeps answering messages, and the checks of the output file.
// Usage: bare_batch <wave folder> <count> <output folder> <encoder>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string waves, out, encoder;
int current = 0;
bool done = false;

std::string numbered(int i, const char* ext) {
    char name[32];
    std::snprintf(name, sizeof name, "w%04d.%s", i, ext);
    return name;
}

void checkOutput() {
    HANDLE h = CreateFileA((out + numbered(current, "mp3")).c_str(), FILE_READ_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;
    BY_HANDLE_FILE_INFORMATION info;
    GetFileInformationByHandle(h, &info);
    CloseHandle(h);
}

void runEncoder() {
    // As the program's Low command line: the encoder's path unquoted, named as the program too.
    std::string line = encoder + " \"" + waves + numbered(current, "wav") + "\" \"" + out +
                       numbered(current, "mp3") + "\" -M0 -B64";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(encoder.c_str(), &line[0], nullptr, nullptr, FALSE, HIGH_PRIORITY_CLASS | CREATE_NEW_CONSOLE,
                        nullptr, nullptr, &si, &pi))
        return;
    CloseHandle(pi.hThread);
    for (;;) {
        const DWORD r = MsgWaitForMultipleObjects(1, &pi.hProcess, FALSE, 1000, QS_PAINT | QS_SENDMESSAGE);
        if (r != WAIT_OBJECT_0 + 1 && r != WAIT_TIMEOUT) break;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE | PM_QS_PAINT | PM_QS_SENDMESSAGE)) DispatchMessageA(&msg);
    }
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
}

LRESULT CALLBACK dialogProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_TIMER) {
        KillTimer(h, 1);
        runEncoder();
        done = true;
        return 0;
    }
    return DefWindowProcA(h, m, w, l);
}

void oneFile(HINSTANCE inst) {
    HWND d = CreateWindowExA(WS_EX_DLGMODALFRAME, "BareStatus", "Compressing -= Please Wait =-",
                             WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 400, 300, 299, 202, nullptr, nullptr,
                             inst, nullptr);
    const char* texts[] = {"Compressing:", "From", "Input", "To", "Output", "Bit", "Moden", "Laye"};
    int y = 8;
    for (const char* t : texts) {
        CreateWindowExA(0, "STATIC", t, WS_CHILD | WS_VISIBLE, 8, y, 257, 16, d, nullptr, inst, nullptr);
        y += 18;
    }
    ShowWindow(d, SW_SHOW);
    UpdateWindow(d);
    SetTimer(d, 1, 1, nullptr);
    done = false;
    MSG msg;
    while (!done && GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    DestroyWindow(d);
    checkOutput();
}

} // namespace

int WINAPI WinMain(HINSTANCE inst, HINSTANCE, LPSTR, int) {
    if (__argc != 5) return 2;
    waves = std::string(__argv[1]) + "\\";
    const int count = std::atoi(__argv[2]);
    out = std::string(__argv[3]) + "\\";
    encoder = __argv[4];
    WNDCLASSA wc{};
    wc.lpfnWndProc = dialogProc;
    wc.hInstance = inst;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = "BareStatus";
    RegisterClassA(&wc);
    for (current = 1; current <= count; ++current) oneFile(inst);
    return 0;
}
