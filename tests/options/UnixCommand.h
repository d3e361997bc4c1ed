// Reaching the Unix side from a Windows test under Wine: how the full-disk cases make a
// file a link to /dev/full, and how they remove what Windows cannot.
#pragma once
#include <windows.h>

#include <string>

namespace unixside {

using ToUnix = char* (*)(const WCHAR*);

// Wine's mapping of Windows paths to Unix ones; null outside Wine.
inline ToUnix wineToUnix() {
    return reinterpret_cast<ToUnix>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
}

// Runs a Unix command on a path given as a Windows path (Wine starts Unix programs
// too), then waits until the path exists or not as asked: Wine gives no handle to
// wait on for a Unix process.
inline bool runUnixOn(const std::string& command, const std::string& path, bool shouldExist) {
    ToUnix toUnix = wineToUnix();
    if (!toUnix) return false;
    std::wstring wide(path.begin(), path.end());
    char* unixPath = toUnix(wide.c_str());
    if (!unixPath) return false;
    std::string cmd = command + " \"" + unixPath + "\"";
    HeapFree(GetProcessHeap(), 0, unixPath);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    for (int i = 0; i < 500; ++i) {
        // Finding it by name, not asking for its attributes: a link to a device has none.
        WIN32_FIND_DATAA fd;
        HANDLE h = FindFirstFileA(path.c_str(), &fd);
        if (h != INVALID_HANDLE_VALUE) FindClose(h);
        if ((h != INVALID_HANDLE_VALUE) == shouldExist) return true;
        Sleep(10);
    }
    return false;
}

} // namespace unixside
