// The program's ANSI texts where the system wants UTF-16. GDI's ANSI drawing converts
// with the font's character set rather than the code page, so our own drawing converts
// here, with the code page (UTF-8 under our manifest), and draws with the W function.
#pragma once
#include <windows.h>

#include <string>

#include "forms/CodePages.h"

namespace forms {

// A list box item's text as UTF-16 (empty when there is none).
std::wstring ListItemText(HWND list, int index);

// DrawTextW of the text converted with the code page; `format` as for DrawText.
int DrawAnsiText(HDC dc, const std::string& text, RECT* rect, UINT format);
// DrawTextW in the selected font; a text with characters a bitmap font lacks is drawn in
// the same size of a scalable face instead, since fallback faces link to scalable fonts only.
int DrawWideText(HDC dc, const std::wstring& text, RECT* rect, UINT format);

} // namespace forms
