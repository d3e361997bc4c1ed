#include "forms/Clipboard.h"

#include "forms/Errors.h"

#include <windows.h>

#include <cstring>

namespace forms {

void ClipboardSetText(const std::string& text) {
    if (!OpenClipboard(nullptr)) throw Exception("Cannot open clipboard");
    EmptyClipboard();
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    bool ok = false;
    if (mem) {
        if (void* p = GlobalLock(mem)) {
            std::memcpy(p, text.c_str(), text.size() + 1);
            GlobalUnlock(mem);
            ok = SetClipboardData(CF_TEXT, mem) != nullptr;
        }
        if (!ok) GlobalFree(mem);
    }
    CloseClipboard();
    if (!ok) throw Exception("Cannot put the text on the clipboard");
}

std::string ClipboardText() {
    if (!OpenClipboard(nullptr)) return {};
    std::string s;
    if (HANDLE h = GetClipboardData(CF_TEXT)) {
        if (const char* p = static_cast<const char*>(GlobalLock(h))) {
            s = p;
            GlobalUnlock(h);
        }
    }
    CloseClipboard();
    return s;
}

} // namespace forms
