// FileIdInfo needs the Windows 8 headers; on Windows 7 the call fails and the older
// identity is asked for instead.
#undef _WIN32_WINNT
#define _WIN32_WINNT 0x0602
#include "files/DiskTreeReader.h"

#include <windows.h>

#include "forms/CodePages.h"
#include "forms/DirReader.h"
#include "forms/Errors.h"

namespace files {

namespace {

struct Handle {
    HANDLE h;
    ~Handle() {
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
};

// The 128-bit identity of Windows 8 and later (ReFS needs all of it), else the 64-bit one.
bool identify(HANDLE h, FolderId& id) {
    FILE_ID_INFO info;
    if (GetFileInformationByHandleEx(h, FileIdInfo, &info, sizeof info)) {
        id.volume = info.VolumeSerialNumber;
        id.high = 0;
        id.low = 0;
        for (int i = 0; i < 8; ++i) id.low |= static_cast<std::uint64_t>(info.FileId.Identifier[i]) << (8 * i);
        for (int i = 0; i < 8; ++i) id.high |= static_cast<std::uint64_t>(info.FileId.Identifier[8 + i]) << (8 * i);
        return true;
    }
    BY_HANDLE_FILE_INFORMATION old;
    if (!GetFileInformationByHandle(h, &old)) return false;
    id.volume = old.dwVolumeSerialNumber;
    id.high = 0;
    id.low = (static_cast<std::uint64_t>(old.nFileIndexHigh) << 32) | old.nFileIndexLow;
    return true;
}

// Whether a file's name ends in "wav" in any case (UpperTail3 folds only a..z): the others
// are left out before their names are converted.
bool mayBeWave(const WCHAR* name, DWORD bytes) {
    const DWORD n = bytes / sizeof(WCHAR);
    if (n < 3) return false;
    const auto lower = [](WCHAR c) { return static_cast<WCHAR>(c >= L'A' && c <= L'Z' ? c + (L'a' - L'A') : c); };
    return lower(name[n - 3]) == L'w' && lower(name[n - 2]) == L'a' && lower(name[n - 1]) == L'v';
}

// An entry as the walk sees it; `tag` is the reparse tag the listing gives with a reparse point.
FolderEntry entryOf(const WCHAR* name, std::size_t length, DWORD attributes, DWORD tag) {
    FolderEntry e{forms::Narrow(std::wstring(name, length))};
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) e.flags |= FolderEntry::Folder;
    if (attributes & FILE_ATTRIBUTE_HIDDEN) e.flags |= FolderEntry::Hidden;
    if (attributes & FILE_ATTRIBUTE_SYSTEM) e.flags |= FolderEntry::System;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        e.flags |= FolderEntry::Reparse;
        e.tag = tag;
    }
    return e;
}

} // namespace

bool DiskTreeReader::IsFolder(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(forms::Widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

namespace {

// Where the program's own functions could not open "dir\*", the walk does not go either:
// every path it adds must work for the rest of the program (and for Windows, which refuses
// such paths without the "\\?\" form; Wine would take them).
bool tooLong(const std::wstring& path) { return path.size() + 2 >= MAX_PATH; }

HANDLE openFolder(const std::wstring& path) {
    return CreateFileW(path.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

} // namespace

int DiskTreeReader::Identify(const std::string& dir, FolderId& id) {
    const std::wstring path = forms::Widen(dir);
    if (tooLong(path)) return ERROR_FILENAME_EXCED_RANGE;
    Handle folder{openFolder(path)};
    if (folder.h == INVALID_HANDLE_VALUE || !identify(folder.h, id)) return static_cast<int>(GetLastError());
    return 0;
}

int DiskTreeReader::Read(const std::string& dir, FolderListing& out) {
    const std::wstring path = forms::Widen(dir);
    if (tooLong(path)) return ERROR_FILENAME_EXCED_RANGE;
    Handle folder{openFolder(path)};
    if (folder.h == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
    // Whole batches of entries per call, as FindFirstFileExW with FIND_FIRST_EX_LARGE_FETCH.
    bool first = true;
    for (;;) {
        if (!GetFileInformationByHandleEx(folder.h, first ? FileIdBothDirectoryRestartInfo : FileIdBothDirectoryInfo,
                                          buffer_.data(), static_cast<DWORD>(buffer_.size() * sizeof(buffer_[0])))) {
            const DWORD err = GetLastError();
            // Only "no more files" ends a folder (an empty drive root has not even "."):
            // a failure part-way must not pass for its end.
            if (err == ERROR_NO_MORE_FILES || (first && err == ERROR_FILE_NOT_FOUND)) return 0;
            return static_cast<int>(err);
        }
        first = false;
        const char* at = reinterpret_cast<const char*>(buffer_.data());
        for (;;) {
            const auto* e = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(at);
            if (!(e->FileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !mayBeWave(e->FileName, e->FileNameLength)) {
                if (e->NextEntryOffset == 0) break;
                at += e->NextEntryOffset;
                continue;
            }
            // For a reparse point the listing puts the tag where the size of extended
            // attributes would be.
            FolderEntry entry = entryOf(e->FileName, e->FileNameLength / sizeof(WCHAR), e->FileAttributes, e->EaSize);
            // 0 and all ones: a file system that cannot give the index in 64 bits.
            const auto index = static_cast<std::uint64_t>(e->FileId.QuadPart);
            if ((entry.flags & FolderEntry::Folder) && index != 0 && index != ~std::uint64_t{0}) {
                entry.flags |= FolderEntry::Indexed;
                entry.low = index;
            }
            out.entries.push_back(std::move(entry));
            if (e->NextEntryOffset == 0) break;
            at += e->NextEntryOffset;
        }
    }
}

int DiskTreeReader::Find(const std::string& dir, FolderListing& out) {
    if (tooLong(forms::Widen(dir))) return ERROR_FILENAME_EXCED_RANGE;
    try {
        forms::ForEachEntry(dir, [&](const WIN32_FIND_DATAW& e) {
            const std::size_t length = wcslen(e.cFileName);
            if (!(e.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !mayBeWave(e.cFileName, length * sizeof(WCHAR)))
                return;
            // The search gives a reparse point's tag in its first reserved field.
            out.entries.push_back(entryOf(e.cFileName, length, e.dwFileAttributes, e.dwReserved0));
        });
    } catch (const forms::EInOutError& e) {
        return e.code();
    }
    return 0;
}

} // namespace files
