/*
 * Reads a file's identity, time and size through an open handle, and reduces the system's copy and
 * delete calls to true or false.
 */
#include "encoding/FileChecks.h"

#include <windows.h>

namespace encoding {

FileState snapshot(const std::string& path) {
    FileState state;
    // Asks for attributes only and shares everything, so other programs can go on using the file
    // meanwhile.
    HANDLE h = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return state;
    BY_HANDLE_FILE_INFORMATION info;
    // A directory or a failed query leaves `exists` false, as a file that cannot be opened does.
    if (GetFileInformationByHandle(h, &info) && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        state.exists = true;
        state.volume = info.dwVolumeSerialNumber;
        // Joins two 32-bit halves: high 1 and low 2 give 4294967298.
        state.index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
        state.writeTime = (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                          info.ftLastWriteTime.dwLowDateTime;
        state.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    }
    CloseHandle(h);
    return state;
}

bool copyOver(const std::string& from, const std::string& to) {
    return CopyFileA(from.c_str(), to.c_str(), FALSE) != 0;
}

bool deleteFile(const std::string& path) { return DeleteFileA(path.c_str()) != 0; }

} // namespace encoding
