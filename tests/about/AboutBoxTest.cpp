// The About box under Wine: opened through the main window's button and menu entry,
// read back from its windows, its two ways of closing, its links and the picture's
// double-click with its two messages.
#include "WinSupport.h"

#include "about/about.h"
#include "app/Main.h"
#include "forms/ScreenCursors.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace abouttest;

namespace {

// RGB builds the same COLORREF value that GetPixel returns, so these can be compared with grabbed
// pixels directly. Purple is the colour of a link while pressed: checkLayout expects none of it,
// and the link test expects it during the shell call.
constexpr COLORREF kRed = RGB(255, 0, 0), kAqua = RGB(0, 255, 255), kWhite = RGB(255, 255, 255),
                   kBlack = RGB(0, 0, 0), kPurple = RGB(128, 0, 128);
// The modal tests find the box by this caption. It differs from the application title set in
// SetUpTestSuite, which appears on the first message box.
const char* const kBoxCaption = "About the Korvanth's Vexa Encoder";

// Centred by the outer size, with division truncating toward zero.
bool centred(HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    const int w = r.right - r.left, hgt = r.bottom - r.top;
    // On a screen 1024 wide a window of 427 has to start at 597 / 2 = 298. For a window wider than
    // the screen, 800 - 805 = -5 gives -2, not -3, so a formula that rounds down would miss by one
    // pixel.
    return r.left == (GetSystemMetrics(SM_CXSCREEN) - w) / 2 && r.top == (GetSystemMetrics(SM_CYSCREEN) - hgt) / 2;
}

// The main window and the start instance are built once and shared by the whole suite, while the
// two replaceable calls are reset after each test. A test must therefore leave the main window
// enabled for the next one.
class AboutBoxTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        forms::app().Initialize();
        forms::app().SetTitle("Korvanths's Vexa encoder");
        mainWindow = new TInstalize;
        startInstance = new TAboutBox;
        // This global is the owner the boxes are expected to have: checkLayout compares the owner
        // window with its handle, and other tests pass it to the constructor.
        AboutBox = startInstance;
        mainWindow->Show();
    }
    static void TearDownTestSuite() {
        // The global is cleared before the object goes, so nothing that runs during destruction
        // can reach it through a dangling pointer. The two objects are then deleted in reverse
        // order of creation.
        AboutBox = nullptr;
        delete startInstance;
        delete mainWindow;
    }
    void TearDown() override {
        // The responders installed by tests hold references to those tests' local variables, so
        // they have to be taken out before the next test runs.
        forms::SetMessageResponder(nullptr);
        SetShellExecute(nullptr);
    }

    // Gives nullptr when the control behind the handle is not a TAboutBox.
    static TAboutBox* boxOf(HWND h) { return dynamic_cast<TAboutBox*>(forms::Control::fromHandle(h)); }
    // Both messages are sent, not posted, so the handlers have run by the time this returns. The
    // default point (2, 2) is in client coordinates and lies inside both the 60 x 17 button and
    // the 30 x 30 picture.
    static void clickOn(HWND h, int x = 2, int y = 2) {
        SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessageA(h, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }

    static TInstalize* mainWindow;
    static TAboutBox* startInstance;
};
TInstalize* AboutBoxTest::mainWindow = nullptr;
TAboutBox* AboutBoxTest::startInstance = nullptr;

struct Part {
    const char* name;
    // In pixels, relative to the client area of the box.
    int left, top;
    const char* caption;   // nullptr: one of the texts of our own, checked apart
    const char* face;
    // As in LOGFONT, a negative value asks for a character height, without the internal leading
    // that a positive cell height includes.
    int height;
    bool bold;
    BYTE charset;
    COLORREF colour;
};

// The window description's table.
const Part kParts[] = {
    {"Label1", 59, 7, "Korvanth's", "Chicago", -24, false, ANSI_CHARSET, kRed},
    {"Label2", 59, 37, "Vexa Encoder", "Chicago", -49, true, ANSI_CHARSET, kRed},
    {"Label3", 59, 94, "Version 1.0 Beta 3 (Build 20)", "Courier New", -12, true, ANSI_CHARSET, kRed},
    {"Label4", 59, 109, nullptr, "Courier New", -12, true, ANSI_CHARSET, kRed},
    {"Label5", 59, 162, "Homepage:", "Courier New", -12, true, ANSI_CHARSET, kAqua},
    {"Label6", 59, 177, "E-Mail:", "Courier New", -12, true, ANSI_CHARSET, kAqua},
    {"Label7", 59, 133, nullptr, "Courier New", -12, true, ANSI_CHARSET, kRed},
    {"UrlLabel1", 113, 178, nullptr, "MS Sans Serif", -12, true, DEFAULT_CHARSET, kAqua},
    {"UrlLabel2", 126, 164, nullptr, "MS Sans Serif", -12, true, DEFAULT_CHARSET, kAqua},
};

// The two arrays run in parallel and share one index, so a new label has to be entered at the same
// place in both. An unknown name gives nullptr, which checkLayout reports as a failure for that
// part.
HWND partHandle(TAboutBox& b, const std::string& name) {
    forms::Control* all[] = {&b.Label1, &b.Label2, &b.Label3, &b.Label4, &b.Label5, &b.Label6, &b.Label7,
                             &b.UrlLabel1, &b.UrlLabel2};
    const char* names[] = {"Label1", "Label2", "Label3", "Label4", "Label5", "Label6", "Label7", "UrlLabel1", "UrlLabel2"};
    for (size_t i = 0; i < std::size(all); ++i)
        if (name == names[i]) return all[i]->Handle();
    return nullptr;
}

// Everything read back while the box is up.
void checkLayout(HWND box) {
    // This has to run inside the modal showing, since it expects the main window to be disabled. A
    // failed ASSERT returns from this helper only; the calling step then continues to its click on
    // "Exit", which ends the showing.
    RECT client;
    GetClientRect(box, &client);
    // A client rectangle starts at (0, 0), so right and bottom are the width and the height.
    EXPECT_EQ(client.right, 420);
    EXPECT_EQ(client.bottom, 199);
    const LONG style = GetWindowLongA(box, GWL_STYLE), ex = GetWindowLongA(box, GWL_EXSTYLE);
    EXPECT_TRUE(ex & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_TRUE(style & WS_SYSMENU) << "the close box";
    // One set bit of the three is enough to fail: the box can be neither resized, minimized nor
    // maximized.
    EXPECT_FALSE(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
    EXPECT_TRUE(centred(box));
    EXPECT_EQ(GetWindow(box, GW_OWNER), AboutBox->Handle());
    EXPECT_FALSE(IsWindowEnabled(Instalize->Handle())) << "modal";
    EXPECT_NE(SendMessageA(box, WM_GETICON, ICON_BIG, 0), 0) << "the program's icon";

    TAboutBox* b = dynamic_cast<TAboutBox*>(forms::Control::fromHandle(box));
    ASSERT_NE(b, nullptr);
    Pixels whole = grab(box);
    // More than half of the 420 x 199 = 83580 pixels, that is over 41790, leaving room for text,
    // button and picture.
    EXPECT_GT(whole.count(kBlack), 420 * 199 / 2) << "black background";

    for (const Part& p : kParts) {
        SCOPED_TRACE(p.name);
        HWND h = partHandle(*b, p.name);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(GetParent(h), box);
        RECT at = placeInParent(h);
        EXPECT_EQ(at.left, p.left);
        EXPECT_EQ(at.top, p.top);
        const std::string caption = windowText(h);
        if (p.caption) {
            EXPECT_EQ(caption, p.caption);
        } else {
            EXPECT_FALSE(caption.empty());
        }
        // Sized to its own text in its own font.
        SIZE ext = textExtent(h, caption);
        // The expected size is measured at run time from the caption and the label's font, so the
        // table needs no widths that depend on the fonts installed.
        EXPECT_EQ(at.right - at.left, ext.cx);
        EXPECT_EQ(at.bottom - at.top, ext.cy);
        LOGFONTA lf = fontOf(h);
        EXPECT_STREQ(lf.lfFaceName, p.face);
        EXPECT_EQ(lf.lfHeight, p.height);
        EXPECT_EQ(lf.lfWeight, p.bold ? FW_BOLD : FW_NORMAL);
        EXPECT_EQ(lf.lfCharSet, p.charset);
        EXPECT_FALSE(lf.lfUnderline);
        // Painted in its colour on black, and in no other colour of the box.
        Pixels shown = grab(h);
        // One exact match is enough, because smoothed glyph edges may be blends that equal none of
        // the constants.
        EXPECT_GT(shown.count(p.colour), 0);
        EXPECT_GT(shown.count(kBlack), 0);
        // For a red label this looks for aqua, white and purple. Black is left out of the list
        // because it is the background.
        for (COLORREF other : {kRed, kAqua, kWhite, kPurple})
            if (other != p.colour) {
                EXPECT_EQ(shown.count(other), 0);
            }
    }

    // The texts of our own: a rights notice with a year, credits, the two links.
    const std::string rights = windowText(b->Label4.Handle());
    EXPECT_NE(rights.find("Korvanth"), std::string::npos);
    // A single digit anywhere in the notice counts as the year here; its value is not checked.
    EXPECT_NE(rights.find_first_of("0123456789"), std::string::npos);
    EXPECT_NE(windowText(b->Label7.Handle()).find("Korvanth"), std::string::npos);
    const std::string mail = windowText(b->UrlLabel1.Handle());
    EXPECT_NE(mail.find("@example."), std::string::npos);
    // The visible text is the bare address and the scheme is found only in URL, whereas the home
    // page link below shows its URL unchanged.
    EXPECT_EQ(b->UrlLabel1.URL, "mailto:" + mail);
    EXPECT_EQ(b->UrlLabel2.URL, windowText(b->UrlLabel2.Handle()));
    EXPECT_NE(b->UrlLabel2.URL.find("example."), std::string::npos);

    // The flat "Exit" button: white on black, at its designed place and size.
    HWND exit = b->ToolbarButton971.Handle();
    RECT at = placeInParent(exit);
    EXPECT_EQ(at.left, 354);
    EXPECT_EQ(at.top, 176);
    EXPECT_EQ(at.right - at.left, 60);
    EXPECT_EQ(at.bottom - at.top, 17);
    EXPECT_EQ(windowText(exit), "Exit");
    LOGFONTA lf = fontOf(exit);
    EXPECT_STREQ(lf.lfFaceName, "Courier New");
    EXPECT_EQ(lf.lfHeight, -12);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(lf.lfCharSet, ANSI_CHARSET);
    Pixels button = grab(exit);
    EXPECT_GT(button.count(kWhite), 0);
    // More than half of the button's 1020 pixels, so the face is black as well as the
    // surroundings.
    EXPECT_GT(button.count(kBlack), 60 * 17 / 2);
    // Without this style the Tab key passes the button by.
    EXPECT_FALSE(GetWindowLongA(exit, GWL_STYLE) & WS_TABSTOP);

    // The picture: the 32 x 32 icon drawn from the corner, cut to 30 x 30.
    HWND image = b->Image1.Handle();
    at = placeInParent(image);
    EXPECT_EQ(at.left, 15);
    EXPECT_EQ(at.top, 15);
    EXPECT_EQ(at.right - at.left, 30);
    EXPECT_EQ(at.bottom - at.top, 30);
    Pixels picture = grab(image);
    // Loaded without LR_SHARED, so the handle belongs to this function and is destroyed at the
    // end.
    HICON icon = static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr), "MAINICON", IMAGE_ICON, 32, 32, 0));
    ASSERT_NE(icon, nullptr);
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    // Made compatible with the screen, not with mem: a fresh memory DC holds a one-bit bitmap, and
    // a bitmap compatible with it would be monochrome and lose the icon's colours.
    HBITMAP bmp = CreateCompatibleBitmap(screen, 32, 32);
    // The previous bitmap is kept so that it can be selected back, since a bitmap must not be
    // deleted while a DC still holds it.
    HGDIOBJ old = SelectObject(mem, bmp);
    RECT all{0, 0, 32, 32};
    // The icon's transparent pixels leave what lies beneath, so the reference needs the same black
    // ground as the box.
    FillRect(mem, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    DrawIconEx(mem, 0, 0, icon, 32, 32, 0, nullptr, DI_NORMAL);
    int differ = 0;
    // Only the upper left 30 x 30 of the 32 x 32 drawing is compared. Counting the differences
    // gives one result for 900 pixels, and a picture scaled down to 30 x 30 instead of cut would
    // show up here.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) differ += GetPixel(mem, x, y) != picture.at(x, y);
    EXPECT_EQ(differ, 0);
    // The icon's last column and row really differ from black somewhere, so cutting matters.
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    DestroyIcon(icon);
}

TEST_F(AboutBoxTest, WhoMadeThisShowsTheBoxAsItsTablesGiveIt) {
    HWND seen = nullptr;
    // The click is sent, so this call does not return until the box is closed; the step after it
    // does its work while the modal showing is running.
    bool ran = duringModalSteps([&] { SendMessageA(mainWindow->madeit.Handle(), BM_CLICK, 0, 0); },
        {[&] {
            seen = visibleWindowCaptioned(kBoxCaption);
            // False tells the helper that the box is not up yet, so the step is not finished. If
            // the box never comes, seen stays null and the ASSERT below catches it.
            if (!seen) return false;
            checkLayout(seen);
            // Comes last in the step, because it ends the showing that checkLayout depends on.
            clickOn(boxOf(seen)->ToolbarButton971.Handle());
            return true;
        }});
    EXPECT_TRUE(ran);
    ASSERT_NE(seen, nullptr);
    EXPECT_FALSE(IsWindowVisible(seen));
    EXPECT_TRUE(IsWindowEnabled(Instalize->Handle()));
}

TEST_F(AboutBoxTest, TwoShowingsGiveTwoBoxesEachCentredAndKept) {
    HWND first = nullptr, second = nullptr;
    bool firstCentred = false, secondCentred = false;
    // "Who made this": move the box away, then leave through "Exit".
    duringModalSteps([&] { SendMessageA(mainWindow->madeit.Handle(), BM_CLICK, 0, 0); },
        {[&] {
            first = visibleWindowCaptioned(kBoxCaption);
            if (!first) return false;
            firstCentred = centred(first);
            // The flags make the call ignore the zero size and the null z-order argument, so only
            // the position changes. A second showing that reused this box or its position would
            // then appear in the corner and fail the centring check.
            SetWindowPos(first, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            clickOn(boxOf(first)->ToolbarButton971.Handle());
            return true;
        }});
    // "&About" from the menu: leave through the close box.
    duringModalSteps([&] {
            // A menu choice arrives as WM_COMMAND with the command number in the low word, zero in
            // the high word and no control handle.
            SendMessageA(mainWindow->Handle(), WM_COMMAND, MAKEWPARAM(mainWindow->About1.Command(), 0), 0);
        },
        {[&] {
            second = visibleWindowCaptioned(kBoxCaption);
            if (!second) return false;
            secondCentred = centred(second);
            // This is the command the title bar's close box produces, so it takes the same path as
            // a click there.
            SendMessageA(second, WM_SYSCOMMAND, SC_CLOSE, 0);
            return true;
        }});
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Different handles mean two windows only because the first still exists, as checked below;
    // Windows may give a destroyed window's handle value to a new one.
    EXPECT_NE(first, second);
    EXPECT_NE(boxOf(first), boxOf(second));
    EXPECT_TRUE(firstCentred);
    EXPECT_TRUE(secondCentred) << "nothing of the first showing carries over";
    for (HWND h : {first, second}) {
        EXPECT_TRUE(IsWindow(h)) << "kept until the owner goes";
        EXPECT_FALSE(IsWindowVisible(h));
        EXPECT_EQ(GetWindow(h, GW_OWNER), AboutBox->Handle());
    }
    EXPECT_TRUE(IsWindowEnabled(Instalize->Handle()));
}

struct CloseCase {
    const char* name;
    // A plain function pointer is enough, because the lambdas given for it capture nothing.
    void (*close)(TAboutBox&);
};
// GoogleTest finds this through the type's namespace and prints the name in place of the raw bytes
// of the struct.
void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

// The fixture already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in Test a second time.
class AboutBoxClosing : public AboutBoxTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(AboutBoxClosing, EndsTheModalShowingTheSameWay) {
    auto box = std::make_unique<TAboutBox>(AboutBox);
    // A value the test does not expect, so a showing that never returned cannot pass for mrCancel.
    int result = -1;
    // The way of closing runs inside ShowModal, and result is assigned only once that has
    // returned.
    bool ran = duringModal([&] { result = box->ShowModal(); }, [&] { GetParam().close(*box); });
    EXPECT_TRUE(ran);
    EXPECT_EQ(result, forms::mrCancel);
    EXPECT_FALSE(IsWindowVisible(box->Handle()));
    EXPECT_TRUE(IsWindowEnabled(Instalize->Handle()));
}

// The last argument turns the case name into part of the test's name, so names have to be unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Ways, AboutBoxClosing, ::testing::Values(
    CloseCase{"ExitButton", [](TAboutBox& b) {
        SendMessageA(b.ToolbarButton971.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        SendMessageA(b.ToolbarButton971.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    }},
    CloseCase{"CloseBox", [](TAboutBox& b) { SendMessageA(b.Handle(), WM_SYSCOMMAND, SC_CLOSE, 0); }}),
    [](const ::testing::TestParamInfo<CloseCase>& i) { return std::string(i.param.name); });

// The picture's double-click, answered through the dialog seam.
class Brannoch : public AboutBoxTest, public ::testing::WithParamInterface<int> {};

// Runs once for each answer to the first message, mrYes and mrCancel, and expects the second
// message after both.
TEST_P(Brannoch, DoubleClickShowsTheTwoMessagesInOrder) {
    std::vector<forms::MessageRequest> shown;
    const int firstAnswer = GetParam();
    forms::SetMessageResponder([&](const forms::MessageRequest& r) {
        shown.push_back(r);
        // The request has already been stored, so a size of 1 means that the first message is
        // being answered.
        return shown.size() == 1 ? firstAnswer : forms::mrOk;
    });
    // The box is never shown: its picture already has a window, and the mouse messages go straight
    // to that.
    TAboutBox box(AboutBox);
    HWND image = box.Image1.Handle();
    // The first click of a double-click does nothing.
    clickOn(image);
    EXPECT_TRUE(shown.empty());
    // Windows reports a double-click as down, up, double-click, up. The click above supplied the
    // first pair and this is the second.
    SendMessageA(image, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(4, 4));
    SendMessageA(image, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
    // Has to be fatal, because the lines below index both entries.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "May the Force be with you");
    EXPECT_EQ(shown[0].type, forms::MsgType::Custom);
    EXPECT_EQ(shown[0].buttons, unsigned(forms::mbYes));
    EXPECT_EQ(shown[0].title, "Korvanths's Vexa encoder");
    EXPECT_EQ(shown[1].text, "The Brannoch's will live forever");
    EXPECT_EQ(shown[1].type, forms::MsgType::Information);
    EXPECT_EQ(shown[1].buttons, unsigned(forms::mbOK));
    EXPECT_EQ(shown[1].title, forms::kInformationTitle);
}

// mrYes: its button; mrCancel: its close box.
INSTANTIATE_TEST_SUITE_P(FirstClosedBy, Brannoch, ::testing::Values(int(forms::mrYes), int(forms::mrCancel)),
    [](const ::testing::TestParamInfo<int>& i) { return std::string(i.param == forms::mrYes ? "Yes" : "CloseBox"); });

struct BoxParts {
    int buttons = 0;
    std::string button;   // the caption of the last visible button
    bool icon = false;
};
// Looks at the direct children only and skips hidden ones, so the count is of buttons a user can
// see.
BoxParts partsOf(HWND dlg) {
    BoxParts p;
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (!IsWindowVisible(c)) continue;
        char cls[32] = {};
        GetClassNameA(c, cls, sizeof cls);
        // Window class names do not depend on case, hence the comparison that ignores it.
        if (lstrcmpiA(cls, "Button") == 0) {
            ++p.buttons;
            p.button = windowText(c);
        }
        // The static control's type is a number in the low bits, not a set of flags, so it is
        // masked out and compared whole. The icon counts only if the control really holds one.
        if (lstrcmpiA(cls, "Static") == 0 && (GetWindowLongA(c, GWL_STYLE) & SS_TYPEMASK) == SS_ICON &&
            SendMessageA(c, STM_GETICON, 0, 0) != 0)
            p.icon = true;
    }
    return p;
}

// Joins the text of the static children in window order. Unlike partsOf it does not skip hidden
// ones.
std::string boxText(HWND dlg) {
    std::string all;
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        char cls[32] = {};
        GetClassNameA(c, cls, sizeof cls);
        if (lstrcmpiA(cls, "Static") == 0) all += windowText(c);
    }
    return all;
}

TEST_F(AboutBoxTest, RealMessageBoxesFollowEachOtherWhenTheFirstIsClosedByItsCloseBox) {
    TAboutBox box(AboutBox);
    std::vector<std::string> texts, titles;
    std::vector<BoxParts> parts;
    auto nextBox = [&](bool byCloseBox) {
        // The flag is captured by value because the parameter is gone by the time the step runs;
        // the lists outlive the steps and are taken by reference.
        return [&, byCloseBox] {
            // "#32770" is the window class of system dialogs, message boxes included.
            std::vector<HWND> dialogs = visibleTopWindows("#32770");
            if (dialogs.empty()) return false;
            HWND d = dialogs[0];
            std::string t = boxText(d);
            // The emptiness test comes first because back() needs an element. Telling the boxes
            // apart this way relies on their two texts being different.
            if (!texts.empty() && t == texts.back()) return false;   // the first is still going
            texts.push_back(t);
            titles.push_back(windowText(d));
            parts.push_back(partsOf(d));
            if (byCloseBox) {
                SendMessageA(d, WM_SYSCOMMAND, SC_CLOSE, 0);
            } else {
                // The low word IDOK with a zero high word is what a click on the OK button sends.
                PostMessageA(d, WM_COMMAND, IDOK, 0);
            }
            return true;
        };
    };
    bool ran = duringModalSteps(
        [&] { SendMessageA(box.Image1.Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(4, 4)); },
        {nextBox(true), nextBox(false)});
    EXPECT_TRUE(ran);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "May the Force be with you");
    EXPECT_EQ(titles[0], "Korvanths's Vexa encoder");
    EXPECT_EQ(texts[1], "The Brannoch's will live forever");
    EXPECT_EQ(titles[1], forms::kInformationTitle);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].buttons, 1);
    // The ampersand belongs to the window text; it marks the letter used as the keyboard shortcut.
    EXPECT_EQ(parts[0].button, "&Yes");
    EXPECT_FALSE(parts[0].icon) << "the custom type has no icon";
    EXPECT_EQ(parts[1].buttons, 1);
    EXPECT_EQ(parts[1].button, "OK");
    EXPECT_TRUE(parts[1].icon) << "the information icon";
}

TEST_F(AboutBoxTest, LinksOpenCopyAndShowTheHand) {
    struct Call { std::string file; COLORREF colourDuring; };
    std::vector<Call> calls;
    TAboutBox box(AboutBox);
    // The recorder below reads this label's colour at the moment of the shell call, so it is set
    // before each link is pressed.
    TUrlLabel* pressed = nullptr;
    SetShellExecute([&](HWND, LPCSTR, LPCSTR file, LPCSTR, LPCSTR, INT) {
        calls.push_back({file, pressed ? pressed->TextColor() : 0});
        // ShellExecute reports success with a value above 32, so 33 is the smallest one that
        // counts as opened.
        return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(33));
    });
    for (TUrlLabel* link : {&box.UrlLabel1, &box.UrlLabel2}) {
        pressed = link;
        const std::string caption = windowText(link->Handle());
        SendMessageA(link->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
        EXPECT_EQ(link->TextColor(), forms::clPurple);
        SendMessageA(link->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
        EXPECT_EQ(link->TextColor(), forms::clAqua);
        // Released elsewhere: only the colour returns.
        SendMessageA(link->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
        // The -40 is packed into 16 bits as 65496, so it counts as left of the label only if the
        // receiver reads the coordinate as signed.
        SendMessageA(link->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(-40, 3));
        EXPECT_EQ(link->TextColor(), forms::clAqua);

        // Cleared first, so a hand found afterwards can only have been set in answer to the
        // message.
        SetCursor(nullptr);
        SendMessageA(link->Handle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(link->Handle()),
                     MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        EXPECT_EQ(GetCursor(), forms::ScreenCursor(crHand));
        // Two null cursors would satisfy the comparison above, so this has to be checked too.
        EXPECT_NE(GetCursor(), nullptr);

        // "Copy" from the real popup menu: the caption, not the URL.
        setClipboardText("before");
        bool ran = duringModal([&] { SendMessageA(link->Handle(), WM_RBUTTONUP, 0, MAKELPARAM(3, 3)); },
            [&] {
                // "#32768" is the window class of popup menus.
                std::vector<HWND> menus = visibleTopWindows("#32768");
                if (menus.empty()) return;
                // Posted so that the menu's own message loop picks the keys up: Down selects the
                // first entry and Return chooses it.
                PostMessageA(menus[0], WM_KEYDOWN, VK_DOWN, 0);
                PostMessageA(menus[0], WM_KEYDOWN, VK_RETURN, 0);
            });
        EXPECT_TRUE(ran);
        EXPECT_EQ(clipboardText(), caption);
    }
    // One call for each link: neither the release outside nor the copying opened anything.
    ASSERT_EQ(calls.size(), 2u);
    const std::string mail = windowText(box.UrlLabel1.Handle());
    EXPECT_EQ(calls[0].file, "mailto:" + mail);
    EXPECT_EQ(calls[0].colourDuring, kPurple);
    EXPECT_EQ(calls[1].file, windowText(box.UrlLabel2.Handle()));
    EXPECT_EQ(calls[1].colourDuring, kPurple);
}

} // namespace
