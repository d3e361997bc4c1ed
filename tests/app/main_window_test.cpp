// The real main window under Wine: its layout read back from the windows, its menu and
// tab order, the start values, the settings rules and closing. The layout is the window
// description's at 96 DPI, and that scaled by DPI/96 at any other (within 2 px where the
// system has a say: a combo box's frame).
#include "app/Main.h"
#include "app/WinDir.h"
#include "forms/Dpi.h"
#include "forms/Geometry.h"

#include "ShownMainWindow.h"

#include <gtest/gtest.h>

#include <optional>

using namespace forms;

namespace {

// Reads a single shown window back through system calls and compares the answers with tables of
// expected values. The helpers fetch text, list items, colours and scaled lengths, and the tests
// loop over their tables with them. Everything goes through the pointer below, so nothing here may
// run before the suite's setup has filled it. State carries over between tests: layout, tab order
// and start values expect the settings as they were at the start, so the settings test ends by
// restoring them, and the closing test shows the window again after each close.
TInstalize* w = nullptr;

class MainWindow : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite, so the tests share one window and not a fresh
    // one each.
    static void SetUpTestSuite() { w = &testing_app::shownMainWindow(); }
};

std::string className(HWND h) {
    char buf[64];
    GetClassNameA(h, buf, sizeof buf);
    return buf;
}

std::string windowText(HWND h) {
    char buf[512];
    // The returned length builds the string, so an empty caption gives an empty string without buf
    // being read. Text beyond 511 characters is cut off.
    int n = GetWindowTextA(h, buf, sizeof buf);
    return std::string(buf, static_cast<size_t>(n));
}

std::vector<std::string> listItems(HWND h) {
    // Combo boxes and list boxes answer to different message numbers, so the window class decides
    // which pair is sent.
    bool combo = className(h) == "ComboBox";
    std::vector<std::string> v;
    LRESULT n = SendMessageA(h, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        char buf[512] = {};
        // This message carries no buffer size, so the items have to be shorter than the 512 bytes
        // of buf.
        SendMessageA(h, combo ? CB_GETLBTEXT : LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
        v.push_back(buf);
    }
    return v;
}

// Text and background colours as the window's parent hands them to a system control.
std::pair<COLORREF, COLORREF> paintColours(Control& c) {
    std::string cls = className(c.Handle());
    // Controls of other window classes are taken at their own colour properties; no message is
    // sent for them.
    if (cls != "ListBox" && cls != "Button" && cls != "Static") return {toRGB(c.TextColor()), toRGB(c.BackColor())};
    // Radio buttons, check boxes and group boxes ask their parent with the static control's
    // message, not the push button's, so "Button" shares it here.
    UINT msg = cls == "ListBox" ? WM_CTLCOLORLISTBOX : WM_CTLCOLORSTATIC;
    HDC dc = GetDC(c.Handle());
    // The parent's handler sets the colours on dc as a side effect. The brush it returns is not
    // looked at.
    SendMessageA(GetParent(c.Handle()), msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(c.Handle()));
    // Read before the release, because the colours belong to the device context and are not kept
    // once it is given back.
    std::pair<COLORREF, COLORREF> r{GetTextColor(dc), GetBkColor(dc)};
    ReleaseDC(c.Handle(), dc);
    return r;
}

struct Row {
    const char* name;
    Control* c;
    Control* parent;
    // In the parent's client coordinates at 96 DPI. Files has left 192 and top 40 inside
    // GroupBox1, which stands at 8, 8, so it appears at 200, 48 in the window, level with Dir.
    int left, top, width, height;
    std::optional<std::string> caption;            // none: not checked (file controls' contents)
    // No value means the contents are not compared, while an empty vector demands an empty list.
    // In the table `{}` gives the first and `none` the second.
    std::optional<std::vector<std::string>> items; // list contents
    // The text colour counts for enabled controls only; a disabled one is expected in the system's
    // grey.
    COLORREF text, back;
    bool visible = true;
    bool enabled = true;
};

const COLORREF kYellow = RGB(255, 255, 0), kBlack = RGB(0, 0, 0), kLime = RGB(0, 255, 0);

// The DPI the window is shown at, and a length of its description there; exact at 96.
int dpi() { return WindowDpi(w->Handle()); }
// At 96 DPI 706 stays 706; at 144 DPI it becomes 1059.
int scaled(int designed) { return scaledForDpi(designed, dpi()); }
// With a tolerance of 0, EXPECT_NEAR demands equality.
int tolerance() { return dpi() == kDesignDpi ? 0 : 2; }

TEST_F(MainWindow, WindowItself) {
    EXPECT_EQ(windowText(w->Handle()), "Korvanth's Vexa Encoder v1.0 Beta 3 (Build 20)");
    RECT r;
    // A client rectangle starts at 0, 0, so right and bottom are the width and height inside the
    // frame, whatever thickness the system gives borders and caption.
    GetClientRect(w->Handle(), &r);
    EXPECT_EQ(r.right, scaled(706));
    EXPECT_EQ(r.bottom, scaled(514));
    EXPECT_EQ(w->Dpi(), dpi());
    LONG style = GetWindowLongA(w->Handle(), GWL_STYLE);
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME);
    EXPECT_EQ(toRGB(w->BackColor()), kBlack);
    EXPECT_EQ(app().MainForm(), w);
    // Centred once by its creation handler, from its outer size, truncating toward zero.
    EXPECT_EQ(w->Left(), centredOrigin(GetSystemMetrics(SM_CXSCREEN), w->Width()));
    EXPECT_EQ(w->Top(), centredOrigin(GetSystemMetrics(SM_CYSCREEN), w->Height()));
}

TEST_F(MainWindow, LayoutReadBackFromTheWindows) {
    // Leading blanks and order both count. Later tests rely on the positions: index 3 here is "16
    // Bit", and index 6 of the bit rates is "128 KBit/S".
    const std::vector<std::string> joint{" 4 Bit", " 8 Bit", "12 Bit", "16 Bit"};
    const std::vector<std::string> bits{" 48 KBit/S", " 56 KBit/S", " 64 KBit/S", " 80 KBit/S",
                                        " 94 KBit/S", "112 KBit/S", "128 KBit/S", "160 KBit/S",
                                        "192 KBit/S", "224 KBit/S", "256 KBit/S", "320 KBit/S"};
    const std::vector<std::string> none;
    // Asked from the system at run time, since the lists expected with this background follow the
    // user's colour scheme and not a fixed value.
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    TInstalize& m = *w;
    // Drive, Dir and Filter lie within the area of GroupBox1 but are children of the window
    // itself, so their positions count from the window's corner and not from the group's.
    const Row rows[] = {
        {"GroupBox1", &m.GroupBox1, &m, 8, 8, 377, 449, "File Source : ", {}, kLime, kBlack},
        {"GroupBox8", &m.GroupBox8, &m, 392, 8, 105, 57, "Wave file : ", {}, kLime, kBlack},
        {"GroupBox6", &m.GroupBox6, &m, 392, 72, 105, 57, "Encoding Quality : ", {}, kLime, kBlack},
        {"GroupBox2", &m.GroupBox2, &m, 392, 136, 105, 73, "MPEG Layer : ", {}, kLime, kBlack},
        {"GroupBox3", &m.GroupBox3, &m, 392, 216, 105, 89, "Channel mode : ", {}, kLime, kBlack},
        {"GroupBox4", &m.GroupBox4, &m, 392, 312, 105, 57, "Joint Select : ", {}, kLime, kBlack},
        {"GroupBox5", &m.GroupBox5, &m, 392, 376, 105, 81, "Bitrate : ", {}, kLime, kBlack},
        {"GroupBox7", &m.GroupBox7, &m, 504, 8, 193, 449, "File list : ", {}, kLime, kBlack},
        {"GroupBox9", &m.GroupBox9, &m, 8, 464, 377, 41, "Save Vexa in : ", {}, kLime, kBlack},
        {"GroupBox10", &m.GroupBox10, &m, 392, 464, 305, 41, "What to do ... ", {}, kLime, kBlack},
        {"Compfiles", &m.Compfiles, &m, 344, 8, 113, 193, "", none, kYellow, window, false},
        {"Play2", &m.Play2, &m.GroupBox7, 16, 392, 25, 17, "|>", {}, kYellow, kBlack},
        {"Pause2", &m.Pause2, &m.GroupBox7, 48, 392, 25, 17, "| |", {}, kYellow, kBlack},
        {"Stop2", &m.Stop2, &m.GroupBox7, 80, 392, 25, 17, "X", {}, kYellow, kBlack},
        {"remove", &m.remove, &m.GroupBox7, 8, 416, 177, 25, "Remove from list", {}, kYellow, kBlack},
        {"Gauge2", &m.Gauge2, &m.GroupBox7, 112, 392, 73, 17, "", {}, kYellow, kBlack},
        {"files2", &m.files2, &m.GroupBox7, 8, 16, 177, 369, "", none, kYellow, kBlack},
        {"Stereo", &m.Stereo, &m.GroupBox3, 8, 16, 89, 17, "Stereo", {}, kYellow, kBlack},
        {"Joints", &m.Joints, &m.GroupBox3, 8, 32, 89, 17, "Joint Stereo", {}, kYellow, kBlack},
        {"Dual", &m.Dual, &m.GroupBox3, 8, 48, 81, 17, "Dual mono", {}, kYellow, kBlack},
        {"Mono", &m.Mono, &m.GroupBox3, 8, 64, 81, 17, "Mono", {}, kYellow, kBlack},
        {"Play", &m.Play, &m.GroupBox1, 200, 392, 25, 17, "|>", {}, kYellow, kBlack},
        {"Pause", &m.Pause, &m.GroupBox1, 232, 392, 25, 17, "| |", {}, kYellow, kBlack},
        {"Stop", &m.Stop, &m.GroupBox1, 264, 392, 25, 17, "X", {}, kYellow, kBlack},
        {"Add", &m.Add, &m.GroupBox1, 192, 416, 177, 25, "Add to list", {}, kYellow, kBlack},
        {"Gauge1", &m.Gauge1, &m.GroupBox1, 296, 392, 73, 17, "", {}, kYellow, kBlack},
        {"Files", &m.Files, &m.GroupBox1, 192, 40, 177, 345, "", {}, kYellow, kBlack},
        {"Drive", &m.Drive, &m, 16, 24, 177, 19, {}, {}, kYellow, kBlack},
        {"Dir", &m.Dir, &m, 16, 48, 177, 401, "", {}, kYellow, kBlack},
        {"Filter", &m.Filter, &m, 200, 24, 177, 21, "Wave files (*.wav)",
         std::vector<std::string>{"Wave files (*.wav)", "All files (*.*)"}, kYellow, kBlack},
        {"Layer1", &m.Layer1, &m.GroupBox2, 8, 16, 73, 17, "Layer I", {}, kYellow, kBlack},
        {"Layer2", &m.Layer2, &m.GroupBox2, 8, 32, 73, 17, "Layer II", {}, kYellow, kBlack},
        {"Layer3", &m.Layer3, &m.GroupBox2, 8, 48, 81, 17, "Layer III", {}, kYellow, kBlack},
        {"Joint", &m.Joint, &m.GroupBox4, 8, 16, 89, 33, "", joint, kBlack, window, true, false},
        {"Bits", &m.Bits, &m.GroupBox5, 8, 16, 89, 57, "", bits, kBlack, window},
        {"High", &m.High, &m.GroupBox6, 8, 16, 89, 17, "High (slow)", {}, kYellow, kBlack},
        {"Low", &m.Low, &m.GroupBox6, 8, 32, 81, 17, "Low (quick)", {}, kYellow, kBlack},
        {"Delete", &m.Delete, &m.GroupBox8, 8, 32, 81, 17, "Delete wave", {}, kYellow, kBlack},
        {"Keep", &m.Keep, &m.GroupBox8, 8, 16, 89, 17, "Keep the file", {}, kYellow, kBlack},
        {"choose", &m.choose, &m.GroupBox9, 264, 16, 49, 17, "Choose", {}, kYellow, kBlack},
        {"save", &m.save, &m.GroupBox9, 320, 16, 49, 17, "Save", {}, kYellow, kBlack},
        {"Savedir", &m.Savedir, &m.GroupBox9, 8, 16, 249, 17, {}, {}, kYellow, kBlack},
        {"Encode", &m.Encode, &m.GroupBox10, 8, 16, 145, 17, "Encode the wave file(s)", {}, kYellow, kBlack},
        {"madeit", &m.madeit, &m.GroupBox10, 168, 16, 129, 17, "Who made this", {}, kYellow, kBlack},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        HWND h = r.c->Handle();
        // Leaves the whole test on failure, because the queries below mean nothing without a
        // window; the remaining rows are then not checked.
        ASSERT_TRUE(IsWindow(h));
        EXPECT_EQ(GetParent(h), r.parent->Handle()) << "parent";
        RECT rc;
        GetWindowRect(h, &rc);
        // GetWindowRect answers in screen coordinates. The rectangle is passed as its two corner
        // points, hence the count of 2, and comes back relative to the parent, as the table has
        // it.
        MapWindowPoints(HWND_DESKTOP, GetParent(h), reinterpret_cast<POINT*>(&rc), 2);
        EXPECT_NEAR(rc.left, scaled(r.left), tolerance());
        EXPECT_NEAR(rc.top, scaled(r.top), tolerance());
        EXPECT_NEAR(rc.right - rc.left, scaled(r.width), tolerance());
        EXPECT_NEAR(rc.bottom - rc.top, scaled(r.height), tolerance());
        if (r.caption) {
            EXPECT_EQ(windowText(h), *r.caption);
        }
        if (r.items) {
            EXPECT_EQ(listItems(h), *r.items);
        }
        // The style bit tells the control's own state. IsWindowVisible would also answer no
        // whenever a parent is hidden.
        EXPECT_EQ((GetWindowLongA(h, GWL_STYLE) & WS_VISIBLE) != 0, r.visible) << "visible";
        EXPECT_EQ(IsWindowEnabled(h) != FALSE, r.enabled) << "enabled";
        auto colours = paintColours(*r.c);
        // Joint is the one disabled row: its table entry says black, but grey is expected.
        EXPECT_EQ(colours.first, r.enabled ? r.text : GetSysColor(COLOR_GRAYTEXT)) << "text colour";
        EXPECT_EQ(colours.second, r.back) << "background";
        // Every control: "MS Sans Serif", height -11 (at 96 DPI), regular.
        LOGFONTA lf{};
        HFONT f = reinterpret_cast<HFONT>(SendMessageA(h, WM_GETFONT, 0, 0));
        // A null font means the control was never given one and draws with the system font.
        ASSERT_NE(f, nullptr);
        GetObjectA(f, sizeof lf, &lf);
        EXPECT_STREQ(lf.lfFaceName, "MS Sans Serif");
        // A negative height asks for a character height and not a cell height, so the sign has to
        // survive scaling: -11 becomes -22 at 192 DPI.
        EXPECT_EQ(lf.lfHeight, scaled(-11));
        EXPECT_EQ(lf.lfWeight, FW_NORMAL);
    }
}

TEST_F(MainWindow, ListLooks) {
    struct L { const char* name; ListBox* l; bool multi; int itemHeight; };
    const L lists[] = {
        {"Compfiles", &w->Compfiles, false, 13}, {"files2", &w->files2, true, 13}, {"Files", &w->Files, true, 13},
        {"Dir", &w->Dir, false, 16}, {"Joint", &w->Joint, false, 13}, {"Bits", &w->Bits, false, 13},
    };
    for (const auto& l : lists) {
        LONG style = GetWindowLongA(l.l->Handle(), GWL_STYLE);
        EXPECT_EQ((style & LBS_EXTENDEDSEL) != 0, l.multi) << l.name;
        // Unlike the layout, the item height gets no tolerance at a scaled DPI. Dir is the one
        // list with taller items.
        EXPECT_EQ(SendMessageA(l.l->Handle(), LB_GETITEMHEIGHT, 0, 0), scaled(l.itemHeight)) << l.name;
        EXPECT_EQ((style & LBS_SORT) != 0, l.l == &w->Files) << l.name << ": only Files is sorted";
    }
    EXPECT_TRUE(GetWindowLongA(w->Savedir.Handle(), GWL_STYLE) & SS_SUNKEN);
    // The combo box kind is a number in the low two bits, not separate flags: CBS_DROPDOWNLIST is
    // 3 and overlaps the other kinds, so the bits are masked and compared as a whole.
    EXPECT_EQ((GetWindowLongA(w->Filter.Handle(), GWL_STYLE) & 3), CBS_DROPDOWNLIST);
    EXPECT_EQ(w->Gauge1.MaxValue(), 100);
    EXPECT_EQ(w->Gauge2.Progress(), 0);
    EXPECT_EQ(w->Timer.Interval(), 0u);
    EXPECT_FALSE(w->Timer.Running());
}

TEST_F(MainWindow, Menu) {
    HMENU bar = GetMenu(w->Handle());
    ASSERT_NE(bar, nullptr);
    // A pos of -1 means the entry stands in the bar itself, at index top; otherwise it is item pos
    // of the popup under top.
    struct Entry { int top, pos; const char* caption; MenuItem* item; };
    const Entry entries[] = {
        {0, -1, "&File", &w->Files1},
        {0, 0, "S&ave Options", &w->SaveOptions1},
        {0, 1, "", &w->N1},
        {0, 2, "E&xit", &w->exit},
        {1, -1, "&Help", &w->Help1},
        {1, 0, "&About", &w->About1},
    };
    // The counts catch additional entries, which the loop over the table would not notice.
    EXPECT_EQ(GetMenuItemCount(bar), 2);
    EXPECT_EQ(GetMenuItemCount(GetSubMenu(bar, 0)), 3);
    EXPECT_EQ(GetMenuItemCount(GetSubMenu(bar, 1)), 1);
    for (const auto& e : entries) {
        // For "E&xit" (0, 2) this takes the first popup and position 2; for "&Help" (1, -1) it
        // takes the bar and position 1.
        HMENU menu = e.pos < 0 ? bar : GetSubMenu(bar, e.top);
        UINT pos = static_cast<UINT>(e.pos < 0 ? e.top : e.pos);
        // Zeroed so that a separator, which has no text to copy, reads as an empty string.
        char buf[64] = {};
        GetMenuStringA(menu, pos, buf, sizeof buf, MF_BYPOSITION);
        EXPECT_STREQ(buf, e.caption);
        if (e.item->IsSeparator()) {
            EXPECT_TRUE(GetMenuState(menu, pos, MF_BYPOSITION) & MF_SEPARATOR);
        } else if (e.pos >= 0) {
            // Entries of the bar are left out because they open popups and have no command number
            // to compare. The number matters for the others: it is what WM_COMMAND carries when
            // the item is chosen.
            EXPECT_EQ(GetMenuItemID(menu, static_cast<int>(pos)), e.item->Command()) << e.caption;
        }
    }
}

TEST_F(MainWindow, TabOrder) {
    TInstalize& m = *w;
    // Siblings of the window in the order of the tab column (the flat buttons and gauges
    // have no place; invisible Compfiles comes last).
    std::vector<HWND> want{m.Dir.Handle(), m.Drive.Handle(), m.Filter.Handle(), m.GroupBox1.Handle(),
                           m.GroupBox2.Handle(), m.GroupBox3.Handle(), m.GroupBox4.Handle(), m.GroupBox5.Handle(),
                           m.GroupBox6.Handle(), m.GroupBox7.Handle(), m.GroupBox8.Handle(), m.GroupBox9.Handle(),
                           m.GroupBox10.Handle(), m.Compfiles.Handle()};
    std::vector<HWND> got;
    // Walks the direct children from the top of the z-order, the order in which the dialog keys
    // visit them. Controls inside group boxes are not siblings here and are covered by the cycle
    // below.
    for (HWND h = GetWindow(m.Handle(), GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) got.push_back(h);
    EXPECT_EQ(got, want);

    // The keyboard's cycle: only the checked radio button of a group, no disabled list.
    std::vector<HWND> cycle{m.Dir.Handle(), m.Drive.Handle(), m.Filter.Handle(), m.Files.Handle(),
                            m.Layer3.Handle(), m.Stereo.Handle(), m.Bits.Handle(), m.Low.Handle(),
                            m.files2.Handle(), m.Keep.Handle()};
    std::vector<HWND> seen;
    HWND h = GetNextDlgTabItem(m.Handle(), nullptr, FALSE);
    // Takes one step more than there are stops, so the eleventh handle shows whether the cycle
    // returns to Dir.
    for (size_t i = 0; i <= cycle.size() && h; ++i) {
        seen.push_back(h);
        h = GetNextDlgTabItem(m.Handle(), h, FALSE);
    }
    cycle.push_back(m.Dir.Handle());   // and round again
    EXPECT_EQ(seen, cycle);
}

TEST_F(MainWindow, StartValues) {
    TInstalize& m = *w;
    char sys[256] = {};
    GetWindowsDirectoryA(sys, 255);
    // The expected path is worked out from this machine's own Windows directory, so the test does
    // not depend on where Windows is installed.
    EXPECT_EQ(WinDir, windowsDirWithSlash(sys));
    EXPECT_EQ(WinDir.back(), '\\');
    EXPECT_EQ(ChannelMode, "Stereo");
    EXPECT_EQ(PlayerOwner, "");
    struct C { const char* name; RadioButton* r; bool checked; };
    const C radios[] = {
        {"High", &m.High, false}, {"Low", &m.Low, true}, {"Layer1", &m.Layer1, false},
        {"Layer2", &m.Layer2, false}, {"Layer3", &m.Layer3, true}, {"Stereo", &m.Stereo, true},
        {"Joints", &m.Joints, false}, {"Dual", &m.Dual, false}, {"Mono", &m.Mono, false},
        {"Delete", &m.Delete, false}, {"Keep", &m.Keep, true},
    };
    for (const auto& r : radios) {
        EXPECT_EQ(SendMessageA(r.r->Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED, r.checked) << r.name;
        EXPECT_TRUE(IsWindowEnabled(r.r->Handle())) << r.name;
    }
    EXPECT_FALSE(IsWindowEnabled(m.Joint.Handle()));
    // -1 is the list box's answer when nothing is selected.
    EXPECT_EQ(SendMessageA(m.Joint.Handle(), LB_GETCURSEL, 0, 0), -1);
    EXPECT_EQ(SendMessageA(m.Bits.Handle(), LB_GETCURSEL, 0, 0), 6);
    EXPECT_EQ(m.Bits.Item(m.Bits.ItemIndex()), "128 KBit/S");
    // Asking for item -1 throws instead of giving an empty string, so code that reads the joint
    // choice needs a selection first.
    EXPECT_THROW(m.Joint.Item(m.Joint.ItemIndex()), EListError);
}

// ---------------------------------------------------------------- the settings rules

struct State {
    std::string mode;
    bool jointEnabled;
    int jointIndex;
    std::string enabled;   // Layer1 Layer2 Layer3 Joints Dual Stereo Mono
    std::string checked;   // High Low Stereo Joints Dual Mono Layer1 Layer2 Layer3
};

State snapshot() {
    TInstalize& m = *w;
    State s;
    s.mode = ChannelMode;
    s.jointEnabled = IsWindowEnabled(m.Joint.Handle()) != FALSE;
    s.jointIndex = static_cast<int>(SendMessageA(m.Joint.Handle(), LB_GETCURSEL, 0, 0));
    // The order of the buttons fixes the meaning of each digit and has to match the strings in the
    // case table. "0000011" means that only Stereo and Mono are enabled.
    for (RadioButton* r : {&m.Layer1, &m.Layer2, &m.Layer3, &m.Joints, &m.Dual, &m.Stereo, &m.Mono})
        s.enabled += IsWindowEnabled(r->Handle()) ? '1' : '0';
    // Another order than above: "100100001" means High, Joints and Layer3 are checked.
    for (RadioButton* r : {&m.High, &m.Low, &m.Stereo, &m.Joints, &m.Dual, &m.Mono, &m.Layer1, &m.Layer2, &m.Layer3})
        s.checked += SendMessageA(r->Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED ? '1' : '0';
    return s;
}

// Back to the start: Low quality, Stereo, Layer III, through the handlers themselves.
void resetSettings() {
    TInstalize& m = *w;
    // High goes first so that checking Low is a real change, which runs its handler and enables
    // the layers and modes again.
    m.High.SetChecked(true);
    m.Low.SetChecked(true);
    // The same detour for the mode. One case leaves Stereo checked but Joint enabled with an item
    // selected; going through Joint Stereo makes Stereo a change again, and its handler disables
    // and clears the list.
    m.Joints.SetChecked(true);
    m.Stereo.SetChecked(true);
    m.Layer3.SetChecked(true);
    testing_app::pump();
}

void userClick(RadioButton& r) {
    // BM_CLICK plays a mouse press and release on the button, so the handler is reached through
    // the window's notification, as with a real user.
    SendMessageA(r.Handle(), BM_CLICK, 0, 0);
    testing_app::pump();
}

struct ClickCase {
    const char* what;
    std::vector<std::function<void()>> steps;
    // The complete state is compared, so a step that alters something it should leave alone fails
    // as well.
    State expect;
};

TEST_F(MainWindow, SettingsClickRules) {
    TInstalize& m = *w;
    // Each case starts from the reset state, so the cases do not depend on their order. The one
    // clicking the checked Stereo first puts the joint list into a state that the Stereo handler
    // would undo, which makes a handler run visible.
    const ClickCase cases[] = {
        {"Joint Stereo enables the joint list with 16 Bit",
         {[&] { userClick(m.Joints); }},
         {"Joint Stereo", true, 3, "1111111", "010100001"}},
        {"Stereo after Joint Stereo: disabled, nothing selected",
         {[&] { userClick(m.Joints); }, [&] { userClick(m.Stereo); }},
         {"Stereo", false, -1, "1111111", "011000001"}},
        {"Dual mono after Joint Stereo",
         {[&] { userClick(m.Joints); }, [&] { userClick(m.Dual); }},
         {"Dual mono", false, -1, "1111111", "010010001"}},
        {"Mono after Joint Stereo",
         {[&] { userClick(m.Joints); }, [&] { userClick(m.Mono); }},
         {"Mono", false, -1, "1111111", "010001001"}},
        {"High with Joint Stereo chosen: disabled but still checked, mode kept",
         {[&] { userClick(m.Joints); }, [&] { userClick(m.High); }},
         {"Joint Stereo", true, 3, "0000011", "100100001"}},
        {"Low again: enabled with the choice unchanged",
         {[&] { userClick(m.Joints); }, [&] { userClick(m.High); }, [&] { userClick(m.Low); }},
         {"Joint Stereo", true, 3, "1111111", "010100001"}},
        {"High keeps a checked Layer I checked",
         {[&] { userClick(m.Layer1); }, [&] { userClick(m.High); }},
         {"Stereo", false, -1, "0000011", "101000100"}},
        {"a disabled radio button cannot be clicked",
         {[&] { userClick(m.High); }, [&] { userClick(m.Dual); }},
         {"Stereo", false, -1, "0000011", "101000001"}},
        {"clicking the checked Stereo again fires nothing",
         {[&] { m.Joint.SetEnabled(true); m.Joint.SetItemIndex(1); }, [&] { userClick(m.Stereo); }},
         {"Stereo", true, 1, "1111111", "011000001"}},
        {"program code checking Mono runs its handler",
         {[&] { userClick(m.Joints); }, [&] { m.Mono.SetChecked(true); }},
         {"Mono", false, -1, "1111111", "010001001"}},
        {"program code checking Joint Stereo runs its handler",
         {[&] { m.Joints.SetChecked(true); }},
         {"Joint Stereo", true, 3, "1111111", "010100001"}},
    };
    for (const auto& c : cases) {
        resetSettings();
        for (const auto& step : c.steps) step();
        State s = snapshot();
        EXPECT_EQ(s.mode, c.expect.mode) << c.what;
        EXPECT_EQ(s.jointEnabled, c.expect.jointEnabled) << c.what;
        EXPECT_EQ(s.jointIndex, c.expect.jointIndex) << c.what;
        EXPECT_EQ(s.enabled, c.expect.enabled) << c.what;
        EXPECT_EQ(s.checked, c.expect.checked) << c.what;
    }
    // The window is shared, so the settings go back for the tests that follow. EXPECT does not
    // leave the test, so a failed case does not skip this.
    resetSettings();
}

// ---------------------------------------------------------------- closing

// Closing ends the program's loop with exit code 0 and hides the window.
void expectClosed(const char* how) {
    MSG msg;
    bool quit = false;
    // PeekMessage reports WM_QUIT like any other message, so the loop has to look for it itself.
    // Removing it also keeps the next close from being credited with this one's quit. If the queue
    // runs empty first, quit stays false.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            quit = true;
            EXPECT_EQ(msg.wParam, 0u) << how;
            break;
        }
        app().handleMessage(msg);
    }
    EXPECT_TRUE(quit) << how;
    EXPECT_FALSE(IsWindowVisible(w->Handle())) << how;
    // Hidden but not destroyed: the same handle remains valid, which is why the caller can simply
    // show the window again.
    EXPECT_TRUE(IsWindow(w->Handle())) << how;
}

TEST_F(MainWindow, CloseBoxDoesWhatExitDoes) {
    SendMessageA(w->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);   // the close box
    expectClosed("close box");
    w->Show();
    // A zero high word and a zero last parameter mark the command as coming from a menu, not from
    // a control.
    SendMessageA(w->Handle(), WM_COMMAND, MAKEWPARAM(w->exit.Command(), 0), 0);   // "E&xit"
    expectClosed("E&xit");
    w->Show();
    SendMessageA(w->Handle(), WM_CLOSE, 0, 0);               // the system's close key
    expectClosed("WM_CLOSE");
    w->Show();
}

} // namespace
