#include "encoding/RecycleBin.h"

#include <windows.h>
#include <shellapi.h>

#include <cwchar>
#include <cwctype>

#include "forms/SystemLibraries.h"
#include "forms/WideText.h"

namespace encoding {

namespace {

bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

} // namespace

bool recycleFile(const std::string& path) {
    const std::wstring wide = forms::Widen(path);
    // The shell wants a list: each path ends in a zero, the list in another.
    std::wstring from = wide;
    from.push_back(L'\0');
    SHFILEOPSTRUCTW op{};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
    // Without a bin the shell deletes for good by itself; whatever it left, goes as before.
    if (forms::SHFileOperationW(&op) == 0 && !op.fAnyOperationsAborted && !exists(wide)) return true;
    return DeleteFileW(wide.c_str()) != 0;
}

std::string SystemDrives::rootOf(const std::string& path) {
    const std::wstring wide = forms::Widen(path);
    std::wstring root(wide.size() + 2, L'\0');
    // A folder that mounts another volume counts as that volume's root.
    if (!GetVolumePathNameW(wide.c_str(), root.data(), static_cast<DWORD>(root.size()))) {
        const std::string text = driveRoot(path);  // a share, or a letter of no drive
        return text.empty() ? path : text;
    }
    root.resize(wcslen(root.c_str()));
    if (root.size() >= 2 && root[1] == L':') root[0] = static_cast<wchar_t>(towupper(root[0]));  // one drive, one name
    return forms::Narrow(root);
}

DriveKind SystemDrives::kind(const std::string& root) {
    switch (GetDriveTypeW(forms::Widen(root).c_str())) {
    case DRIVE_FIXED: return DriveKind::Fixed;
    case DRIVE_REMOVABLE: return DriveKind::Removable;
    case DRIVE_REMOTE: return DriveKind::Remote;
    default: return DriveKind::Other;
    }
}

bool SystemDrives::binAnswers(const std::string& root) {
    SHQUERYRBINFO info{};
    info.cbSize = sizeof info;
    return SUCCEEDED(forms::SHQueryRecycleBinW(forms::Widen(root).c_str(), &info));
}

} // namespace encoding
