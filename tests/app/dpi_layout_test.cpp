// The dialogs at the DPI they are shown at: every place and size of their window
// descriptions scaled by DPI/96 (within 2 px), the heights of their fonts too, the icon and
// the hand at the sizes the DPI asks for. And a window moved to a monitor of another DPI
// (WM_DPICHANGED) lays itself out again from its description: it takes the suggested
// rectangle, stands at the new DPI's layout, and back at the first DPI it is as it was, to
// the pixel. The main window's own table is checked at every DPI by main_window_tests.
#include "about/UrlLabel.h"
#include "about/about.h"
#include "app/Main.h"
#include "encoding/status.h"
#include "files/dirchoose.h"
#include "forms/Dpi.h"
#include "forms/Geometry.h"
#include "forms/ScreenCursors.h"

#include "../about/WinSupport.h"
#include "ShownMainWindow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

using namespace forms;
using abouttest::placeInParent;

namespace {

TInstalize* w = nullptr;

class Dpi : public ::testing::Test {
protected:
    static void SetUpTestSuite() { w = &testing_app::shownMainWindow(); }
};

int fontHeight(HWND h) {
    LOGFONTA lf{};
    GetObjectA(reinterpret_cast<HFONT>(SendMessageA(h, WM_GETFONT, 0, 0)), sizeof lf, &lf);
    return lf.lfHeight;
}

SIZE clientSize(HWND h) {
    RECT r;
    GetClientRect(h, &r);
    return SIZE{r.right, r.bottom};
}

// A row of a window description: place and size at 96 DPI (a label that sizes itself to
// its text has no size to check: width 0), and the font's height.
struct Row {
    const char* name;
    Control* c;
    int left, top, width, height;
    int font;
};

void expectScaled(const std::vector<Row>& rows, int dpi) {
    const int slack = dpi == kDesignDpi ? 0 : 2;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const RECT at = placeInParent(r.c->Handle());
        EXPECT_NEAR(at.left, scaledForDpi(r.left, dpi), slack);
        EXPECT_NEAR(at.top, scaledForDpi(r.top, dpi), slack);
        if (r.width > 0) {
            EXPECT_NEAR(at.right - at.left, scaledForDpi(r.width, dpi), slack);
            EXPECT_NEAR(at.bottom - at.top, scaledForDpi(r.height, dpi), slack);
        }
        EXPECT_EQ(fontHeight(r.c->Handle()), scaledForDpi(r.font, dpi));
    }
}

// The icon's or cursor's width, from its mask (a black-and-white one has both halves in it).
int imageWidth(HICON icon) {
    ICONINFO info{};
    if (!GetIconInfo(icon, &info)) return 0;
    BITMAP mask{};
    GetObjectA(info.hbmMask, sizeof mask, &mask);
    DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    return mask.bmWidth;
}

TEST_F(Dpi, TheProgramIsShownAtTheDpiOfItsMonitor) {
    const int dpi = WindowDpi(w->Handle());
    EXPECT_EQ(w->Dpi(), dpi);
    // The DPI runs set the prefix's DPI and say which: the windows really are at it, so the
    // program is aware of it (an unaware one is handed 96 by the system).
    if (const char* expected = std::getenv("VEXA_EXPECT_DPI")) {
        EXPECT_EQ(dpi, std::atoi(expected));
        EXPECT_EQ(SystemDpi(), std::atoi(expected));
    }
    const SIZE client = clientSize(w->Handle());
    EXPECT_EQ(client.cx, scaledForDpi(706, dpi));
    EXPECT_EQ(client.cy, scaledForDpi(514, dpi));
    // The title bar's and the task switcher's icons at the sizes the DPI asks for.
    EXPECT_EQ(imageWidth(reinterpret_cast<HICON>(SendMessageA(w->Handle(), WM_GETICON, ICON_BIG, 0))),
              SystemMetricForDpi(SM_CXICON, dpi));
    EXPECT_EQ(imageWidth(reinterpret_cast<HICON>(SendMessageA(w->Handle(), WM_GETICON, ICON_SMALL, 0))),
              SystemMetricForDpi(SM_CXSMICON, dpi));
}

TEST_F(Dpi, StatusDialogIsScaled) {
    TStatusform s(w);
    s.Timer1.SetInterval(0);   // shown here for its layout only: no encoder
    const int dpi = s.Dpi();
    const SIZE client = clientSize(s.Handle());
    EXPECT_EQ(client.cx, scaledForDpi(293, dpi));
    EXPECT_EQ(client.cy, scaledForDpi(173, dpi));
    expectScaled({{"Label1", &s.Label1, 8, 16, 0, 0, -16},
                  {"From", &s.From, 8, 40, 0, 0, -13},
                  {"Input", &s.Input, 8, 56, 257, 13, -11},
                  {"Label3", &s.Label3, 8, 72, 0, 0, -11},
                  {"Output", &s.Output, 8, 88, 257, 13, -11},
                  {"GroupBox1", &s.GroupBox1, 8, 120, 81, 41, -11},
                  {"Bit", &s.Bit, 8, 16, 65, 17, -11},
                  {"GroupBox2", &s.GroupBox2, 104, 120, 81, 41, -11},
                  {"Moden", &s.Moden, 8, 16, 65, 17, -11},
                  {"GroupBox3", &s.GroupBox3, 200, 120, 81, 41, -11},
                  {"Laye", &s.Laye, 8, 16, 65, 17, -11}},
                 dpi);
}

TEST_F(Dpi, ChooserIsScaled) {
    Tchoosedir c(w);
    const int dpi = c.Dpi();
    const SIZE client = clientSize(c.Handle());
    EXPECT_EQ(client.cx, scaledForDpi(156, dpi));
    EXPECT_EQ(client.cy, scaledForDpi(338, dpi));
    expectScaled({{"OK", &c.OK, 5, 312, 65, 17, -11},
                  {"Cancel", &c.Cancel, 88, 312, 65, 17, -11},
                  {"Drive", &c.Drive, 5, 4, 145, 19, -11},
                  {"Dir", &c.Dir, 5, 28, 145, 269, -11}},
                 dpi);
    EXPECT_EQ(SendMessageA(c.Dir.Handle(), LB_GETITEMHEIGHT, 0, 0), scaledForDpi(16, dpi));
}

TEST_F(Dpi, AboutBoxIsScaledWithItsIconAndHand) {
    TAboutBox b(w);
    const int dpi = b.Dpi();
    const SIZE client = clientSize(b.Handle());
    EXPECT_EQ(client.cx, scaledForDpi(420, dpi));
    EXPECT_EQ(client.cy, scaledForDpi(199, dpi));
    expectScaled({{"Image1", &b.Image1, 15, 15, 30, 30, -21},
                  {"Label1", &b.Label1, 59, 7, 0, 0, -24},
                  {"Label2", &b.Label2, 59, 37, 0, 0, -49},
                  {"Label3", &b.Label3, 59, 94, 0, 0, -12},
                  {"Label4", &b.Label4, 59, 109, 0, 0, -12},
                  {"Label5", &b.Label5, 59, 162, 0, 0, -12},
                  {"Label6", &b.Label6, 59, 177, 0, 0, -12},
                  {"ToolbarButton971", &b.ToolbarButton971, 354, 176, 60, 17, -12},
                  {"Label7", &b.Label7, 59, 133, 0, 0, -12},
                  {"UrlLabel1", &b.UrlLabel1, 113, 178, 0, 0, -12},
                  {"UrlLabel2", &b.UrlLabel2, 126, 164, 0, 0, -12}},
                 dpi);
    // The picture: the icon at 32 x 32 of the description, loaded at its size at this DPI.
    EXPECT_EQ(imageWidth(b.Image1.Icon()), scaledForDpi(32, dpi));
    // The hand at the cursor size of this DPI, its hot spot on the figure's top row.
    HCURSOR hand = ScreenCursor(crHand);
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(imageWidth(hand), SystemMetricForDpi(SM_CXCURSOR, dpi));
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(hand, &info));
    EXPECT_EQ(info.yHotspot, 0u);
    DeleteObject(info.hbmMask);
}

// Every window below the form: its place and its font, to compare two layouts.
struct Laid {
    RECT at;
    int font;
    bool operator==(const Laid& o) const { return EqualRect(&at, &o.at) && font == o.font; }
};
BOOL CALLBACK collect(HWND h, LPARAM p) {
    (*reinterpret_cast<std::map<HWND, Laid>*>(p))[h] = Laid{placeInParent(h), fontHeight(h)};
    return TRUE;
}
std::map<HWND, Laid> layout(HWND form) {
    std::map<HWND, Laid> all;
    EnumChildWindows(form, collect, reinterpret_cast<LPARAM>(&all));
    return all;
}

// What the system sends when the window is moved to a monitor of `dpi`: the rectangle it
// suggests, at the window's present place.
void moveToMonitorOf(Form& f, int dpi, RECT suggested) {
    SendMessageA(f.Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    testing_app::pump();
}

RECT suggestedAt(int left, int top, int clientWidth, int clientHeight, int dpi) {
    // The outer size as the system would suggest it: the client area scaled, plus a frame.
    return RECT{left, top, left + scaledForDpi(clientWidth, dpi) + 8, top + scaledForDpi(clientHeight, dpi) + 40};
}

TEST_F(Dpi, MainWindowLaysItselfOutAgainOnAnotherMonitorAndBack) {
    const int first = w->Dpi();
    const int other = first == 144 ? 192 : 144;
    const RECT was = [] { RECT r; GetWindowRect(w->Handle(), &r); return r; }();
    const auto before = layout(w->Handle());
    ASSERT_GT(before.size(), 40u);

    moveToMonitorOf(*w, other, suggestedAt(40, 30, 706, 514, other));
    EXPECT_EQ(w->Dpi(), other);
    RECT now;
    GetWindowRect(w->Handle(), &now);
    EXPECT_EQ(now.left, 40) << "takes the suggested place";
    EXPECT_EQ(now.top, 30);
    const SIZE client = clientSize(w->Handle());
    EXPECT_EQ(client.cx, scaledForDpi(706, other));
    EXPECT_EQ(client.cy, scaledForDpi(514, other));
    TInstalize& m = *w;
    expectScaled({{"GroupBox5", &m.GroupBox5, 392, 376, 105, 81, -11},
                  {"Bits", &m.Bits, 8, 16, 89, 57, -11},
                  {"Joints", &m.Joints, 8, 32, 89, 17, -11},
                  {"Dir", &m.Dir, 16, 48, 177, 401, -11},
                  {"Filter", &m.Filter, 200, 24, 177, 21, -11},
                  {"Gauge1", &m.Gauge1, 296, 392, 73, 17, -11},
                  {"Savedir", &m.Savedir, 8, 16, 249, 17, -11},
                  {"Encode", &m.Encode, 8, 16, 145, 17, -11}},
                 other);
    EXPECT_EQ(SendMessageA(m.files2.Handle(), LB_GETITEMHEIGHT, 0, 0), scaledForDpi(13, other));
    EXPECT_EQ(imageWidth(reinterpret_cast<HICON>(SendMessageA(w->Handle(), WM_GETICON, ICON_BIG, 0))),
              SystemMetricForDpi(SM_CXICON, other));

    // Back: laid out from the description again, not from the scaled places, so nothing
    // has drifted by a pixel.
    moveToMonitorOf(*w, first, was);
    EXPECT_EQ(w->Dpi(), first);
    GetWindowRect(w->Handle(), &now);
    EXPECT_TRUE(EqualRect(&now, &was));
    EXPECT_EQ(layout(w->Handle()), before);
}

TEST_F(Dpi, AboutBoxTakesItsIconAgainOnAnotherMonitor) {
    TAboutBox b(w);
    b.Show();
    const int first = b.Dpi();
    const int other = first == 120 ? 192 : 120;
    moveToMonitorOf(b, other, suggestedAt(10, 10, 420, 199, other));
    EXPECT_EQ(imageWidth(b.Image1.Icon()), scaledForDpi(32, other));
    EXPECT_EQ(imageWidth(ScreenCursor(crHand)), SystemMetricForDpi(SM_CXCURSOR, other));
    const RECT label2 = placeInParent(b.Label2.Handle());
    EXPECT_EQ(label2.left, scaledForDpi(59, other));
    EXPECT_EQ(fontHeight(b.Label2.Handle()), scaledForDpi(-49, other));
    moveToMonitorOf(b, first, suggestedAt(10, 10, 420, 199, first));
    EXPECT_EQ(imageWidth(b.Image1.Icon()), scaledForDpi(32, first));
    b.Hide();
}

} // namespace
