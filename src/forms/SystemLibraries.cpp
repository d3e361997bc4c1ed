/*
 * Forwards calls to system libraries that are loaded at first need. A wrapper keeps its function
 * pointer in a local static, filled by bound through SystemFunction and SystemLibrary, so later
 * calls skip the lookup. If that lookup throws, the static stays unset and the next call tries
 * again. The preload thread leaves SystemLibrary's map, which has no lock, alone and only brings
 * the module into the process.
 */
#include "forms/SystemLibraries.h"

#include "forms/Errors.h"

#include <map>
#include <string>

namespace forms {

namespace {

constexpr const char* kMultimedia = "WINMM.DLL";

// The system's function of that type, looked up at its first call.
template <class F>
F bound(const char* library, const char* function) {
    // The cast checks nothing: F must match the function's real parameters and calling convention.
    return reinterpret_cast<F>(reinterpret_cast<void*>(SystemFunction(library, function)));
}

HMODULE loadFromSystemDirectory(const char* name) {
    HMODULE module = LoadLibraryExA(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    // Only a rejected flag leads to the second way; a library that is simply not there stays a
    // failure.
    if (!module && GetLastError() == ERROR_INVALID_PARAMETER) {
        // A system without that flag (Windows 7 before its 2011 update): the full path.
        char dir[MAX_PATH];
        const UINT n = GetSystemDirectoryA(dir, MAX_PATH);
        // 0 means the call failed, and MAX_PATH or more that the buffer was too small; the module
        // then stays null.
        if (n > 0 && n < MAX_PATH) module = LoadLibraryA((std::string(dir) + "\\" + name).c_str());
    }
    return module;
}

DWORD WINAPI preload(LPVOID name) {
    // Never freed: the first use finds it loaded and keeps it for the program's life.
    loadFromSystemDirectory(static_cast<const char*>(name));
    return 0;
}

} // namespace

void PreloadSystemLibrary(const char* name) {
    // The thread reads the name after this call may have returned, so the text must live on, as a
    // literal does. Closing the handle does not stop the thread.
    if (HANDLE t = CreateThread(nullptr, 0, preload, const_cast<char*>(name), 0, nullptr)) CloseHandle(t);
}

HMODULE SystemLibrary(const char* name) {
    static std::map<std::string, HMODULE> loaded;
    auto it = loaded.find(name);
    if (it != loaded.end()) return it->second;
    HMODULE module = loadFromSystemDirectory(name);
    // A failure is not entered in the map, so a later call tries the load again.
    if (!module)
        throw Exception("Cannot load the system library " + std::string(name) + " (error " +
                        std::to_string(GetLastError()) + ")");
    loaded.emplace(name, module);   // kept for the program's life
    return module;
}

FARPROC SystemFunction(const char* library, const char* function) {
    FARPROC f = GetProcAddress(SystemLibrary(library), function);
    if (!f) throw Exception("The system library " + std::string(library) + " has no " + function);
    return f;
}

void DragAcceptFiles(HWND window, BOOL accept) {
    const LONG_PTR ex = GetWindowLongPtrA(window, GWL_EXSTYLE);
    // The other extended style bits are written back as they were read.
    SetWindowLongPtrA(window, GWL_EXSTYLE, accept ? (ex | WS_EX_ACCEPTFILES) : (ex & ~WS_EX_ACCEPTFILES));
}

UINT DragQueryFileW(HDROP drop, UINT index, LPWSTR file, UINT size) {
    static const auto call = bound<UINT(WINAPI*)(HDROP, UINT, LPWSTR, UINT)>(kShellLibrary, "DragQueryFileW");
    return call(drop, index, file, size);
}

void DragFinish(HDROP drop) noexcept {
    // Called from destructors: without the shell the drop stays unfreed, and reading it has
    // already reported why.
    try {
        // The lookup is inside the try as well, since an exception leaving a noexcept function
        // would end the program.
        static const auto call = bound<void(WINAPI*)(HDROP)>(kShellLibrary, "DragFinish");
        call(drop);
    } catch (const std::exception&) {
    }
}

HINSTANCE ShellExecuteA(HWND parent, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, INT show) {
    static const auto call =
        bound<HINSTANCE(WINAPI*)(HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, INT)>(kShellLibrary, "ShellExecuteA");
    return call(parent, verb, file, parameters, directory, show);
}

int SHFileOperationW(LPSHFILEOPSTRUCTW operation) {
    static const auto call = bound<int(WINAPI*)(LPSHFILEOPSTRUCTW)>(kShellLibrary, "SHFileOperationW");
    return call(operation);
}

HRESULT SHQueryRecycleBinW(LPCWSTR rootPath, LPSHQUERYRBINFO info) {
    static const auto call = bound<HRESULT(WINAPI*)(LPCWSTR, LPSHQUERYRBINFO)>(kShellLibrary, "SHQueryRecycleBinW");
    return call(rootPath, info);
}

MCIERROR mciSendCommandA(MCIDEVICEID device, UINT message, DWORD_PTR flags, DWORD_PTR parameters) {
    static const auto call =
        bound<MCIERROR(WINAPI*)(MCIDEVICEID, UINT, DWORD_PTR, DWORD_PTR)>(kMultimedia, "mciSendCommandA");
    return call(device, message, flags, parameters);
}

BOOL mciGetErrorStringA(MCIERROR error, LPSTR text, UINT size) {
    static const auto call = bound<BOOL(WINAPI*)(MCIERROR, LPSTR, UINT)>(kMultimedia, "mciGetErrorStringA");
    return call(error, text, size);
}

} // namespace forms
