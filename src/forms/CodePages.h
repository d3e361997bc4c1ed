// The program's ANSI texts (in the code page: UTF-8 under our manifest) against UTF-16
// and UTF-8. kernel32 only, so pieces without windows can use it.
#pragma once
#include <string>

namespace forms {

std::wstring Widen(const std::string& text);     // code page -> UTF-16
std::string Narrow(const std::wstring& text);    // UTF-16 -> code page
// Between the code page and UTF-8; no change when the code page is UTF-8.
std::string Utf8FromAnsi(const std::string& text);
std::string AnsiFromUtf8(const std::string& text);

// `text` written in the system's own ANSI code page, the one programs without our
// manifest use (1251 on a Cyrillic system, 932 on a Japanese one), as UTF-8.
std::string Utf8FromSystemAnsi(const std::string& text);

} // namespace forms
