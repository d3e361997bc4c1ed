// The clipboard as text.
#pragma once
#include <string>

namespace forms {

// Puts the text on the clipboard (CF_TEXT and CF_UNICODETEXT). Throws forms::Exception when it cannot.
void ClipboardSetText(const std::string& text);
// The clipboard's text, or empty when it holds none.
std::string ClipboardText();

} // namespace forms
