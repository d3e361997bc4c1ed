/*
 * Draws a percentage bar and keeps min_ <= progress_ <= max_ through every setter. Each setter
 * notes the percentage before it touches the fields, restores that order, then hands the old
 * figure to changed(), which asks for a repaint if the figure moved. paint() works the percentage
 * out afresh from the fields.
 */
#include "forms/Gauge.h"

#include "forms/Geometry.h"

#include <cstdio>

namespace forms {

TGauge::TGauge(Control& parent, const Look& look) {
    Look l = look;
    l.tab = -1;                       // gauges take no keyboard focus
    create(&parent, ownWindowClass("VexaGauge"), 0, 0, l, true);
}

int TGauge::PercentDone() const { return gaugePercent(min_, max_, progress_); }

void TGauge::changed(int oldPercent) {
    if (PercentDone() != oldPercent) InvalidateRect(hwnd_, nullptr, FALSE);
}

void TGauge::SetMinValue(long v) {
    int old = PercentDone();
    min_ = v;
    // A minimum above the maximum drags it along: 0..100 with v = 120 becomes 120..120, an empty
    // range that reads 100%.
    if (max_ < min_) max_ = min_;
    progress_ = static_cast<long>(clampProgress(min_, max_, progress_));
    changed(old);
}

void TGauge::SetMaxValue(long v) {
    int old = PercentDone();
    // A maximum below the minimum is raised to it. To move 200..300 down to 0..50, set the minimum
    // first, or the range ends as 0..200.
    max_ = v < min_ ? min_ : v;
    progress_ = static_cast<long>(clampProgress(min_, max_, progress_));
    changed(old);
}

void TGauge::SetProgress(long v) {
    int old = PercentDone();
    progress_ = static_cast<long>(clampProgress(min_, max_, v));
    changed(old);
}

void TGauge::paint(HDC dc) {
    ++paints_;
    RECT r;
    GetClientRect(hwnd_, &r);
    // Single border (one pixel at 96 DPI, wider with the DPI), then the white track and
    // the black bar.
    for (int i = 0; i < Scale(1); ++i) {
        FrameRect(dc, &r, solidBrush(clBlack));
        InflateRect(&r, -1, -1);
    }
    int percent = PercentDone();
    RECT bar = r;
    // Truncates: a track 150 wide at 33% gives a bar of 49, and the white part starts exactly
    // there.
    bar.right = r.left + (r.right - r.left) * percent / 100;
    RECT rest = r;
    rest.left = bar.right;
    FillRect(dc, &bar, solidBrush(clBlack));
    FillRect(dc, &rest, solidBrush(clWhite));
    char text[8];
    std::snprintf(text, sizeof text, "%d%%", percent);
    HGDIOBJ old = SelectObject(dc, FontHandle());
    SetBkMode(dc, TRANSPARENT);
    // The text reads in both halves: white over the bar, black over the track.
    int saved = SaveDC(dc);
    IntersectClipRect(dc, bar.left, bar.top, bar.right, bar.bottom);
    ::SetTextColor(dc, RGB(255, 255, 255));
    DrawTextA(dc, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // Drops the bar's clip; otherwise the next clip would intersect with it and leave no area for
    // the black text.
    RestoreDC(dc, saved);
    saved = SaveDC(dc);
    IntersectClipRect(dc, rest.left, rest.top, rest.right, rest.bottom);
    ::SetTextColor(dc, RGB(0, 0, 0));
    DrawTextA(dc, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    RestoreDC(dc, saved);
    SelectObject(dc, old);
}

LRESULT TGauge::wndProc(UINT msg, WPARAM wp, LPARAM lp) {
    LRESULT r = 0;
    if (ownerDrawnMessage(msg, wp, lp, r)) return r;
    return defaultProc(msg, wp, lp);
}

} // namespace forms
