#include "forms/WideText.h"

#include "forms/Control.h"

namespace forms {

namespace {

// Whether the selected font shows every character of `text`: a scalable font does, with the
// faces linked to it; a bitmap font only the characters of its own character set.
bool fontShows(HDC dc, const std::wstring& text) {
    TEXTMETRICW tm;
    if (!GetTextMetricsW(dc, &tm) || (tm.tmPitchAndFamily & (TMPF_TRUETYPE | TMPF_VECTOR))) return true;
    CHARSETINFO info;
    const UINT_PTR charset = static_cast<UINT_PTR>(GetTextCharset(dc));
    const UINT codePage =
        TranslateCharsetInfo(reinterpret_cast<DWORD*>(charset), &info, TCI_SRCCHARSET) ? info.ciACP : 1252;
    BOOL lost = FALSE;
    WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()), nullptr, 0,
                        nullptr, &lost);
    return !lost;
}

// The selected font's size and style in a scalable face.
HFONT scalableLike(HDC dc) {
    LOGFONTW lf{};
    GetObjectW(GetCurrentObject(dc, OBJ_FONT), sizeof lf, &lf);
    FontSpec f;
    f.name = "Tahoma";
    f.height = lf.lfHeight;
    f.bold = lf.lfWeight >= FW_BOLD;
    f.italic = lf.lfItalic != 0;
    f.underline = lf.lfUnderline != 0;
    return fontHandle(f);
}

} // namespace

std::wstring ListItemText(HWND list, int index) {
    const LRESULT len = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (len <= 0) return std::wstring();
    std::wstring text(static_cast<std::size_t>(len) + 1, L'\0');
    const LRESULT got = SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&text[0]));
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return text;
}

int DrawAnsiText(HDC dc, const std::string& text, RECT* rect, UINT format) {
    return DrawWideText(dc, Widen(text), rect, format);
}

int DrawWideText(HDC dc, const std::wstring& text, RECT* rect, UINT format) {
    HGDIOBJ old = fontShows(dc, text) ? nullptr : SelectObject(dc, scalableLike(dc));
    const int height = DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), rect, format);
    if (old) SelectObject(dc, old);
    return height;
}

} // namespace forms
