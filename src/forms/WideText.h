// The program's ANSI texts where the system wants UTF-16. GDI's ANSI drawing converts
// with the font's character set rather than the code page, so our own drawing converts
// here, with the code page (UTF-8 under our manifest), and draws with the W function.
#pragma once
#include <windows.h>

#include <string>

namespace forms {

std::wstring Widen(const std::string& text);     // code page -> UTF-16
std::string Narrow(const std::wstring& text);    // UTF-16 -> code page
// Between the code page and UTF-8; no change when the code page is UTF-8.
std::string Utf8FromAnsi(const std::string& text);
std::string AnsiFromUtf8(const std::string& text);

// A list box item's text as UTF-16 (empty when there is none).
std::wstring ListItemText(HWND list, int index);

// DrawTextW of the text converted with the code page; `format` as for DrawText.
int DrawAnsiText(HDC dc, const std::string& text, RECT* rect, UINT format);
// DrawTextW in the selected font; a text with characters a bitmap font lacks is drawn in
// the same size of a scalable face instead, since fallback faces link to scalable fonts only.
int DrawWideText(HDC dc, const std::wstring& text, RECT* rect, UINT format);

} // namespace forms
