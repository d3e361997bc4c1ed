#include "forms/CodePages.h"

#include <windows.h>

#include "forms/AnsiText.h"

namespace forms {

namespace {

std::wstring toWide(UINT codePage, const std::string& text) {
    if (text.empty()) return std::wstring();
    const int n = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), &out[0], n);
    return out;
}

std::string fromWide(UINT codePage, const std::wstring& text) {
    if (text.empty()) return std::string();
    const int n = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

// GetACP() answers 65001 under our manifest; the system locale still knows its own.
UINT systemAnsiCodePage() {
    DWORD cp = 0;
    if (!GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                        reinterpret_cast<LPWSTR>(&cp), sizeof cp / sizeof(wchar_t)))
        return 0;
    return cp;
}

} // namespace

std::wstring Widen(const std::string& text) { return toWide(CP_ACP, text); }
std::string Narrow(const std::wstring& text) { return fromWide(CP_ACP, text); }

std::string Utf8FromAnsi(const std::string& text) {
    return GetACP() == CP_UTF8 ? text : fromWide(CP_UTF8, toWide(CP_ACP, text));
}

std::string AnsiFromUtf8(const std::string& text) {
    return GetACP() == CP_UTF8 ? text : fromWide(CP_ACP, toWide(CP_UTF8, text));
}

std::string Utf8FromSystemAnsi(const std::string& text) {
    const UINT cp = systemAnsiCodePage();
    // A system without an ANSI code page of its own (or with UTF-8 as it) gets the
    // Western one, which every byte decodes in.
    if (cp == 0 || cp == CP_UTF8 || !IsValidCodePage(cp)) return ansi::Utf8OrCp1252(text);
    return fromWide(CP_UTF8, toWide(cp, text));
}

} // namespace forms
