/*
 * Stores the icon's size unscaled and applies Scale() at each load and drawing, so a DPI change
 * only has to run SetProgramIcon() again with the stored size.
 */
#include "forms/Image.h"

#include "forms/Form.h"

namespace forms {

Image::Image(Control& parent, const Look& look) {
    Look l = look;
    l.tab = -1;    // a picture takes no focus
    // Without CS_DBLCLKS the system would send this window no WM_LBUTTONDBLCLK.
    create(&parent, ownWindowClass("VexaImage", CS_DBLCLKS), 0, 0, l, true);
}

void Image::SetProgramIcon(int width, int height) {
    iconWidth_ = width;
    iconHeight_ = height;
    icon_ = ProgramIcon(Scale(width), Scale(height));
    // Erases as well, or the old picture would show through the new icon's transparent parts.
    if (HasWindow()) InvalidateRect(hwnd_, nullptr, TRUE);
}

void Image::applyDpi() {
    Control::applyDpi();
    // A width of 0 means no icon was set yet.
    if (iconWidth_ > 0) SetProgramIcon(iconWidth_, iconHeight_);
}

LRESULT Image::wndProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_ERASEBKGND:
        eraseBackground(reinterpret_cast<HDC>(wp));
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd_, &ps);
        // Drawing at full size into the smaller client area cuts the right and bottom edges.
        if (icon_) DrawIconEx(dc, 0, 0, icon_, Scale(iconWidth_), Scale(iconHeight_), 0, nullptr, DI_NORMAL);
        EndPaint(hwnd_, &ps);
        return 0;
    }
    case WM_LBUTTONDBLCLK:
        dispatch(OnDblClick, this);
        return 0;
    default:
        return defaultProc(msg, wp, lp);
    }
}

} // namespace forms
