#include "forms/Clipboard.h"

#include "forms/Errors.h"
#include "forms/WideText.h"

#include <windows.h>

#include <cstring>

namespace forms {

namespace {
bool put(UINT format, const void* data, std::size_t bytes) {
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!mem) return false;
    bool ok = false;
    if (void* p = GlobalLock(mem)) {
        std::memcpy(p, data, bytes);
        GlobalUnlock(mem);
        ok = SetClipboardData(format, mem) != nullptr;
    }
    if (!ok) GlobalFree(mem);
    return ok;
}
} // namespace

void ClipboardSetText(const std::string& text) {
    if (!OpenClipboard(nullptr)) throw Exception("Cannot open clipboard");
    EmptyClipboard();
    // The UTF-16 form too: the system would make it from CF_TEXT with the keyboard's
    // code page, not ours, and other programs read that form.
    const std::wstring wide = Widen(text);
    const bool ok = put(CF_TEXT, text.c_str(), text.size() + 1) &&
                    put(CF_UNICODETEXT, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
    CloseClipboard();
    if (!ok) throw Exception("Cannot put the text on the clipboard");
}

std::string ClipboardText() {
    if (!OpenClipboard(nullptr)) return {};
    std::string s;
    if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
        if (const wchar_t* p = static_cast<const wchar_t*>(GlobalLock(h))) {
            s = Narrow(p);
            GlobalUnlock(h);
        }
    }
    CloseClipboard();
    return s;
}

} // namespace forms
