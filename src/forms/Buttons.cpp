/*
 * Draws a flat button and turns mouse input into clicks. The fields down_ and inside_ carry a
 * press from button down, through captured movement, to the release: paint draws the sunken look
 * while both hold, and the release clicks only if both still do. BM_CLICK goes straight to Click
 * and leaves them alone.
 */
#include "forms/Buttons.h"

#include "forms/WideText.h"

namespace forms {

TToolbarButton97::TToolbarButton97(Control& parent, const Look& look) {
    Look l = look;
    l.tab = -1;                       // flat buttons take no keyboard focus
    create(&parent, ownWindowClass("VexaFlatButton"), 0, 0, l, true);
}

void TToolbarButton97::Click() {
    dispatch(OnClick, this);
}

void TToolbarButton97::paint(HDC dc) {
    RECT r;
    GetClientRect(hwnd_, &r);
    FillRect(dc, &r, solidBrush(BackColor()));
    if (down_ && inside_) {
        // The pressed edge and the text's shift grow with the DPI: one pixel at 96.
        RECT edge = r;
        for (int i = 0; i < Scale(1); ++i) {
            DrawEdge(dc, &edge, BDR_SUNKENOUTER, BF_RECT);
            InflateRect(&edge, -1, -1);
        }
    }
    HGDIOBJ old = SelectObject(dc, FontHandle());
    ::SetTextColor(dc, toRGB(IsWindowEnabled(hwnd_) ? text_ : clGrayText));
    SetBkMode(dc, TRANSPARENT);
    RECT t = r;
    if (down_ && inside_) OffsetRect(&t, Scale(1), Scale(1));
    std::string text = Caption();
    DrawAnsiText(dc, text, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SelectObject(dc, old);
}

LRESULT TToolbarButton97::wndProc(UINT msg, WPARAM wp, LPARAM lp) {
    LRESULT r = 0;
    if (ownerDrawnMessage(msg, wp, lp, r)) return r;
    switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        down_ = inside_ = true;
        // Capture keeps moves and the release coming after the pointer leaves, so letting go
        // outside gives no click.
        SetCapture(hwnd_);
        InvalidateRect(hwnd_, nullptr, FALSE);
        return 0;
    case WM_MOUSEMOVE:
        if (down_) {
            RECT r;
            GetClientRect(hwnd_, &r);
            // Captured coordinates can be negative, so each word is sign-extended through short.
            POINT p{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
            bool in = PtInRect(&r, p) != FALSE;
            if (in != inside_) {
                inside_ = in;
                InvalidateRect(hwnd_, nullptr, FALSE);
            }
        }
        return 0;
    case WM_LBUTTONUP: {
        bool click = down_ && inside_;
        // Cleared before ReleaseCapture, whose WM_CAPTURECHANGED then finds down_ false and does
        // nothing.
        down_ = inside_ = false;
        if (GetCapture() == hwnd_) ReleaseCapture();
        InvalidateRect(hwnd_, nullptr, FALSE);
        // Repaints at once, so the button looks released before a handler that may run long.
        UpdateWindow(hwnd_);
        if (click) Click();
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Losing the capture to another window ends the press without a click.
        if (down_) {
            down_ = inside_ = false;
            InvalidateRect(hwnd_, nullptr, FALSE);
        }
        return 0;
    case BM_CLICK:
        if (IsWindowEnabled(hwnd_)) Click();
        return 0;
    default:
        return defaultProc(msg, wp, lp);
    }
}

} // namespace forms
