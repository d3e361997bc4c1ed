#include "encoding/RecycleBin.h"

#include <windows.h>
#include <shellapi.h>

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

} // namespace encoding
