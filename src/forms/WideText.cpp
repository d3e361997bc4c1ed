#include "forms/WideText.h"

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

} // namespace

std::wstring Widen(const std::string& text) { return toWide(CP_ACP, text); }
std::string Narrow(const std::wstring& text) { return fromWide(CP_ACP, text); }

std::string Utf8FromAnsi(const std::string& text) {
    return GetACP() == CP_UTF8 ? text : fromWide(CP_UTF8, toWide(CP_ACP, text));
}

std::string AnsiFromUtf8(const std::string& text) {
    return GetACP() == CP_UTF8 ? text : fromWide(CP_ACP, toWide(CP_UTF8, text));
}

int DrawAnsiText(HDC dc, const std::string& text, RECT* rect, UINT format) {
    const std::wstring wide = Widen(text);
    return DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), rect, format);
}

} // namespace forms
