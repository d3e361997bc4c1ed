/*
 * Implements the file checks and folder lookups on Win32 calls, reporting failure as false or an
 * empty string rather than by throwing. The checks keep no handles open between calls, so an
 * answer holds only for the moment it was given.
 */
#include "forms/FileAccessWin32.h"

#include <windows.h>

#include <cstdio>

#include "forms/CodePages.h"

namespace forms {

bool SystemFileAccess::exists(const std::string& path) {
    const DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool SystemFileAccess::canRead(const std::string& path) {
    // Sharing everything lets the check succeed while another program has the file open for
    // writing, provided that program shares reading.
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
}

bool SystemFileAccess::canCreateAt(const std::string& prefix) {
    // Trying is the only honest answer: rights, policies, read-only media and full disks all
    // show in it, and under our manifest no write is redirected elsewhere.
    static unsigned serial = 0;
    for (int attempt = 0; attempt < 16; ++attempt) {
        char name[64];
        // Process id, tick count and a running serial make a clash unlikely, and the serial
        // changes the name on each attempt.
        std::snprintf(name, sizeof name, "~vexa-%lx-%lx-%x.tmp", GetCurrentProcessId(), GetTickCount(), ++serial);
        // CREATE_NEW never touches an existing file, and delete-on-close, which needs the DELETE
        // right, removes the probe with its handle.
        HANDLE h = CreateFileA((prefix + name).c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            CloseHandle(h);
            return true;
        }
        // Only a name clash is worth another try; any other error is the answer.
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) return false;
    }
    return false;
}

bool SystemFileAccess::makeFolder(const std::string& folder) {
    // Each level in turn, from the first one below the drive.
    for (std::size_t at = folder.find('\\', 3); at != std::string::npos; at = folder.find('\\', at + 1))
        CreateDirectoryA(folder.substr(0, at).c_str(), nullptr);
    // Failures are ignored because existing levels fail too; the attributes read afterwards
    // decide. For "C:\a\b" the loop makes "C:\a" and this call the last level.
    CreateDirectoryA(folder.c_str(), nullptr);
    const DWORD a = GetFileAttributesA(folder.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool SystemFileAccess::copyOver(const std::string& from, const std::string& to) {
    return CopyFileA(from.c_str(), to.c_str(), FALSE) != FALSE;
}

namespace {
std::string folderFromEnvironment(const wchar_t* name) {
    wchar_t buffer[MAX_PATH * 2];
    const DWORD n = GetEnvironmentVariableW(name, buffer, MAX_PATH * 2);
    // Zero means unset or empty; a value too long for the buffer returns the size needed instead.
    if (n == 0 || n >= MAX_PATH * 2) return std::string();
    std::string folder = Narrow(std::wstring(buffer, n));
    if (folder.empty()) return folder;
    if (folder.back() != '\\') folder += '\\';
    return folder;
}
} // namespace

UserFolders SystemUserFolders() {
    return {folderFromEnvironment(L"LOCALAPPDATA"), folderFromEnvironment(L"APPDATA")};
}

} // namespace forms
