// The link label as a real window under Wine: its defaults and stored properties, the
// hand cursor, what a click hands the shell, the colours while pressed, and "Copy".
#include "WinSupport.h"

#include "about/UrlLabel.h"
#include "forms/Forms.h"
#include "forms/ScreenCursors.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

using namespace abouttest;

namespace {

constexpr forms::Color kBlue = RGB(0, 0, 255);

struct ShellCall {
    HWND parent;
    std::string verb, file;
    // Kept apart from the strings, because verb and file are stored as "" when null and could not
    // show the difference.
    bool params, dir;     // whether they were given at all
    INT show;
    forms::Color colourDuring;
};

// The host window lives for the whole suite; labels, recorded calls and the recorder belong to a
// single test.
class UrlLabelTest : public ::testing::Test {
protected:
    // One shown window hosts the labels of every test (showing a window costs time).
    static void SetUpTestSuite() {
        forms::app().Initialize();
        forms::FormLook look;
        look.caption = "link host";
        look.at = {40, 40, 300, 120};
        look.back = forms::clBlack;
        host = new forms::Form(look);
        host->Show();
    }
    static void TearDownTestSuite() {
        delete host;
        host = nullptr;
    }
    void SetUp() override {
        SetShellExecute([this](HWND parent, LPCSTR verb, LPCSTR file, LPCSTR params, LPCSTR dir, INT show) {
            // A std::string must not be built from a null pointer, so absent texts are replaced
            // here. The colour is read inside the call, which is the only moment that shows
            // whether the label still looks pressed.
            calls.push_back({parent, verb ? verb : "", file ? file : "", params != nullptr, dir != nullptr, show,
                             current ? current->TextColor() : forms::clInherit});
            return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(33));
        });
    }
    void TearDown() override {
        // The recorder goes first because it points at this fixture object. The labels are
        // destroyed here while their host still exists.
        SetShellExecute(nullptr);
        labels.clear();
    }

    // A link label as a window description gives one: aqua bold, no underline.
    TUrlLabel& described(const std::string& caption, const std::string& url) {
        forms::FontSpec f;
        f.name = "MS Sans Serif";
        f.height = -12;
        f.bold = true;
        f.color = forms::clAqua;
        labels.push_back(std::make_unique<TUrlLabel>(
            *host, forms::Look{.at = {10, 10, 100, 13}, .caption = caption, .font = f}, forms::LabelOptions{.autoSize = true}));
        labels.back()->URL = url;
        current = labels.back().get();
        return *labels.back();
    }

    // Coordinates are relative to the label and may lie outside it. MK_LBUTTON is passed only with
    // the press, as the button is no longer down at the release.
    static void press(TUrlLabel& l, UINT msg, int x, int y) {
        SendMessageA(l.Handle(), msg, msg == WM_LBUTTONDOWN ? MK_LBUTTON : 0, MAKELPARAM(x, y));
    }
    static void leftClick(TUrlLabel& l) {
        press(l, WM_LBUTTONDOWN, 2, 2);
        press(l, WM_LBUTTONUP, 2, 2);
    }

    static forms::Form* host;
    std::vector<std::unique_ptr<TUrlLabel>> labels;
    std::vector<ShellCall> calls;
    TUrlLabel* current = nullptr;
};

TEST_F(UrlLabelTest, DefaultsAreReplacedByTheStoredProperties) {
    // No font is given here, so what is read back are the label's own defaults.
    labels.push_back(std::make_unique<TUrlLabel>(*host, forms::Look{.at = {5, 5, 50, 13}, .caption = "bare"}));
    TUrlLabel& bare = *labels.back();
    EXPECT_EQ(bare.TextColor(), kBlue);
    EXPECT_TRUE(bare.Font().underline);
    EXPECT_EQ(bare.ActiveColor, forms::clPurple);
    EXPECT_TRUE(bare.URL.empty());
    EXPECT_TRUE(fontOf(bare.Handle()).lfUnderline);

    TUrlLabel& link = described("someone@example.com", "");
    EXPECT_EQ(link.TextColor(), forms::clAqua);
    EXPECT_FALSE(link.Font().underline);
    EXPECT_TRUE(link.Font().bold);
    EXPECT_EQ(link.ActiveColor, forms::clPurple);
    LOGFONTA lf = fontOf(link.Handle());
    EXPECT_FALSE(lf.lfUnderline);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    // The label takes its text's size in the stored font, not in the default one.
    SIZE ext = textExtent(link.Handle(), link.Caption());
    // The 100 x 13 given by described has to give way to the measured text.
    EXPECT_EQ(link.Width(), ext.cx);
    EXPECT_EQ(link.Height(), ext.cy);
}

TEST_F(UrlLabelTest, OwnPopupMenuHasOnlyCopy) {
    TUrlLabel& link = described("x", "");
    ASSERT_EQ(link.PopupMenuOf(), &link.Menu());
    ASSERT_EQ(link.Menu().Items().size(), 1u);
    EXPECT_EQ(link.Menu().Items()[0]->Caption(), "Copy");
}

struct TargetCase {
    const char* name;
    std::string caption, url;
    // No value means that the click must not reach the shell at all.
    std::optional<std::string> opened;
};
forms::Form* UrlLabelTest::host = nullptr;

void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.name; }

class ClickTarget : public UrlLabelTest, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(ClickTarget, HandsTheShellTheChosenTargetUntrimmed) {
    const TargetCase& c = GetParam();
    TUrlLabel& link = described(c.caption, c.url);
    std::vector<std::string> order;
    // Records how many shell calls had been made when the handler ran, so "OnClick:0" shows that
    // it ran before the target was opened.
    link.OnClick = [&](forms::Component*) { order.push_back("OnClick:" + std::to_string(calls.size())); };
    leftClick(link);
    ASSERT_EQ(order.size(), 1u);
    EXPECT_EQ(order[0], "OnClick:0") << "the label's own click handler comes first";
    if (!c.opened) {
        EXPECT_TRUE(calls.empty());
        return;
    }
    ASSERT_EQ(calls.size(), 1u);
    // The label passes the desktop as parent, not its own window or its form.
    EXPECT_EQ(calls[0].parent, GetDesktopWindow());
    EXPECT_EQ(calls[0].verb, "open");
    EXPECT_EQ(calls[0].file, *c.opened);
    EXPECT_FALSE(calls[0].params);
    EXPECT_FALSE(calls[0].dir);
    EXPECT_EQ(calls[0].show, SW_SHOWNORMAL);
    // Opened while still pressed-looking; the colour returns afterwards.
    EXPECT_EQ(calls[0].colourDuring, forms::clPurple);
    EXPECT_EQ(link.TextColor(), forms::clAqua);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClickTarget, ::testing::Values(
    TargetCase{"MailLink", "someone@example.com", "mailto:someone@example.com", "mailto:someone@example.com"},
    TargetCase{"UrlWithBlanksAround", "site", "  http://www.example.org/  ", "  http://www.example.org/  "},
    TargetCase{"EmptyUrlOpensCaption", "http://www.example.net/", "", "http://www.example.net/"},
    TargetCase{"BlankUrlOpensCaption", "http://www.example.net/", " \t ", "http://www.example.net/"},
    TargetCase{"BothBlankOpensNothing", "   ", "  ", std::nullopt}),
    [](const ::testing::TestParamInfo<TargetCase>& i) { return std::string(i.param.name); });

TEST_F(UrlLabelTest, PressShowsActiveColourAndHoldsTheMouse) {
    TUrlLabel& link = described("someone@example.com", "mailto:someone@example.com");
    press(link, WM_LBUTTONDOWN, 3, 3);
    EXPECT_EQ(link.TextColor(), forms::clPurple);
    // Holding the capture is what brings a release outside the label back to it; without it the
    // label would stay in its pressed colour.
    EXPECT_EQ(GetCapture(), link.Handle());
    // What the screen shows: purple text, no aqua.
    Pixels shown = grab(link.Handle());
    EXPECT_GT(shown.count(RGB(128, 0, 128)), 0);
    EXPECT_EQ(shown.count(RGB(0, 255, 255)), 0);

    // Released outside: colour back, nothing opened, capture given up.
    press(link, WM_LBUTTONUP, link.Width() + 20, -5);
    EXPECT_EQ(link.TextColor(), forms::clAqua);
    EXPECT_NE(GetCapture(), link.Handle());
    EXPECT_TRUE(calls.empty());
    shown = grab(link.Handle());
    EXPECT_GT(shown.count(RGB(0, 255, 255)), 0);
    EXPECT_EQ(shown.count(RGB(128, 0, 128)), 0);
}

// Both colours differ from those of the other tests, so a label with purple or aqua built in would
// fail.
TEST_F(UrlLabelTest, ActiveColourIsThePropertyAndTheSavedColourComesBack) {
    TUrlLabel& link = described("x@example.com", "");
    link.ActiveColor = forms::clRed;
    link.SetTextColor(forms::clYellow);
    press(link, WM_LBUTTONDOWN, 1, 1);
    EXPECT_EQ(link.TextColor(), forms::clRed);
    press(link, WM_LBUTTONUP, 1, 1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].colourDuring, forms::clRed);
    EXPECT_EQ(link.TextColor(), forms::clYellow);
}

// Only a left press may start the colour change, and only a left release that follows such a press
// may open the target.
TEST_F(UrlLabelTest, OtherButtonsAndStrayReleasesLeaveTheColourAlone) {
    TUrlLabel& link = described("x@example.com", "");
    press(link, WM_RBUTTONDOWN, 2, 2);
    EXPECT_EQ(link.TextColor(), forms::clAqua);
    press(link, WM_MBUTTONDOWN, 2, 2);
    press(link, WM_MBUTTONUP, 2, 2);
    EXPECT_EQ(link.TextColor(), forms::clAqua);
    // A release whose press went elsewhere: no colour change, nothing opened.
    press(link, WM_LBUTTONUP, 2, 2);
    EXPECT_EQ(link.TextColor(), forms::clAqua);
    EXPECT_TRUE(calls.empty());
}

TEST_F(UrlLabelTest, DoubleClickOpensOnceAndItsSecondPressShowsActiveColour) {
    TUrlLabel& link = described("x@example.com", "");
    int dblClicks = 0;
    link.OnDblClick = [&](forms::Component*) { ++dblClicks; };
    leftClick(link);
    // Windows sends this message in place of the second button-down, so the label has to treat it
    // as a press as well. Its release then restores the colour without opening a second time:
    // calls stays at 1.
    press(link, WM_LBUTTONDBLCLK, 2, 2);
    EXPECT_EQ(dblClicks, 1);
    EXPECT_EQ(link.TextColor(), forms::clPurple);
    EXPECT_EQ(GetCapture(), link.Handle());
    press(link, WM_LBUTTONUP, 2, 2);
    EXPECT_EQ(link.TextColor(), forms::clAqua);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].file, "x@example.com");
}

TEST_F(UrlLabelTest, ShowsScreenCursor5TheHandFromTheResources) {
    TUrlLabel& link = described("x", "");
    HCURSOR hand = forms::ScreenCursor(crHand);
    ASSERT_NE(hand, nullptr);
    ICONINFO info{};
    // GetIconInfo creates copies of the bitmaps which the caller has to delete. With no colour
    // bitmap, the mask is the only one to free.
    ASSERT_TRUE(GetIconInfo(hand, &info));
    EXPECT_FALSE(info.fIcon);
    EXPECT_EQ(info.xHotspot, 5u);
    EXPECT_EQ(info.yHotspot, 0u);
    EXPECT_EQ(info.hbmColor, nullptr) << "black and white";
    BITMAP mask{};
    GetObjectA(info.hbmMask, sizeof mask, &mask);
    EXPECT_EQ(mask.bmWidth, 32);
    // Without a colour bitmap both masks share this one, the AND half in rows 0 to 31 and the XOR
    // half below it.
    EXPECT_EQ(mask.bmHeight, 64) << "AND and XOR halves of a 32 x 32 cursor";
    // The hot spot is on the figure (AND bit 0), the corner is transparent (AND bit 1).
    std::vector<unsigned char> bits(static_cast<size_t>(mask.bmWidthBytes) * mask.bmHeight);
    GetBitmapBits(info.hbmMask, static_cast<LONG>(bits.size()), bits.data());
    // Rows start at the top, and the leftmost pixel is the highest bit: (5, 0) is bit 2 of byte 0,
    // and with 4 bytes per row (31, 31) is bit 0 of byte 127.
    auto andBit = [&](int x, int y) { return (bits[static_cast<size_t>(y) * mask.bmWidthBytes + x / 8] >> (7 - x % 8)) & 1; };
    EXPECT_EQ(andBit(5, 0), 0);
    EXPECT_EQ(andBit(0, 0), 1);
    EXPECT_EQ(andBit(31, 31), 1);
    DeleteObject(info.hbmMask);

    SetCursor(nullptr);
    SendMessageA(link.Handle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(link.Handle()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), hand);
}

TEST_F(UrlLabelTest, MissingCursorResourceRemovesNumber5UntilTheNextLabel) {
    TUrlLabel& first = described("x", "");
    ASSERT_NE(forms::ScreenCursor(crHand), nullptr);
    // A module without the resource: the number is removed and the label shows the arrow.
    RegisterHandCursor(GetModuleHandleA("kernel32.dll"));
    // The number must be gone altogether; keeping the earlier hand under it would hide the failed
    // load.
    EXPECT_EQ(forms::ScreenCursor(crHand), nullptr);
    SendMessageA(first.Handle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(first.Handle()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    // System cursors are shared, so loading the arrow again gives the same handle and the two can
    // be compared.
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_ARROW));
    // Every creation registers the hand again.
    TUrlLabel& second = described("y", "");
    HCURSOR hand = forms::ScreenCursor(crHand);
    ASSERT_NE(hand, nullptr);
    // The first label was not touched in between, so it must look the cursor up by number at each
    // message and not hold on to a handle. The second label also leaves the hand registered for
    // later tests.
    SendMessageA(first.Handle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(first.Handle()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), hand);
    (void)second;
}

// Right button up over the label: the real popup menu; choose its one item by keys.
std::string copyThroughPopup(TUrlLabel& link) {
    // Stays empty if no menu appears or if it does not have exactly one entry, so the caller's
    // comparison with "Copy" fails in both cases.
    std::string item;
    bool sawMenu = duringModal(
        [&] { SendMessageA(link.Handle(), WM_RBUTTONUP, 0, MAKELPARAM(2, 2)); },
        [&] {
            std::vector<HWND> menus = visibleTopWindows("#32768");
            if (menus.empty()) return;
            // The popup's window and its menu are different objects; this message asks the window
            // for its menu handle.
            HMENU m = reinterpret_cast<HMENU>(SendMessageA(menus[0], MN_GETHMENU, 0, 0));
            char text[64] = {};
            if (m && GetMenuItemCount(m) == 1) GetMenuStringA(m, 0, text, sizeof text, MF_BYPOSITION);
            item = text;
            PostMessageA(menus[0], WM_KEYDOWN, VK_DOWN, 0);
            PostMessageA(menus[0], WM_KEYDOWN, VK_RETURN, 0);
        });
    EXPECT_TRUE(sawMenu);
    return item;
}

TEST_F(UrlLabelTest, CopyPutsTheCaptionNotTheUrlOnTheClipboard) {
    TUrlLabel& link = described("someone@example.com", "mailto:someone@example.com");
    // Known contents are put there first, so a copy that did nothing cannot pass on text left by
    // something else.
    setClipboardText("earlier contents");
    EXPECT_EQ(copyThroughPopup(link), "Copy");
    EXPECT_EQ(clipboardText(), "someone@example.com");
    EXPECT_TRUE(calls.empty()) << "copying opens nothing";
    EXPECT_EQ(link.TextColor(), forms::clAqua);
}

} // namespace

namespace {

std::string besideTest(const char* name) {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string p = path;
    // Keeps everything up to and including the last backslash. If there is none, npos + 1 wraps to
    // 0 and the bare name is returned.
    return p.substr(0, p.find_last_of('\\') + 1) + name;
}

// A file that does not exist gives an empty string, which lets the polling loop below treat it as
// not written yet. Binary mode keeps the line ends exactly as stored.
std::string readFile(const std::string& path) {
    std::string s;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[512];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
        std::fclose(f);
    }
    return s;
}

// The real shell call, with no recorder at the seam: the target really opens.
TEST_F(UrlLabelTest, RealShellOpensTheTargetAndReportsNothingWhenItCannot) {
    // SetUp has installed the recorder for this test too, so it has to be removed before the
    // click.
    SetShellExecute(nullptr);
    std::vector<forms::MessageRequest> reported;
    forms::SetMessageResponder([&](const forms::MessageRequest& r) { reported.push_back(r); return forms::mrOk; });
    const std::string marker = besideTest("shell-opened.txt");
    // A file left by an earlier run would otherwise satisfy the loop before the program had
    // started.
    DeleteFileA(marker.c_str());

    TUrlLabel& link = described("recorder", besideTest("about_shell_recorder.exe"));
    leftClick(link);
    std::string opened;
    // The opened program runs on its own, so its file is polled for at most 200 * 50 ms = 10
    // seconds. The newline after the command line is the sign that something has been written.
    for (int i = 0; i < 200 && opened.find('\n') == std::string::npos; ++i) {
        Sleep(50);
        opened = readFile(marker);
    }
    EXPECT_NE(opened.find("about_shell_recorder.exe"), std::string::npos) << opened;
    // The second line holds the show value the program was started with, and SW_SHOWNORMAL is 1.
    EXPECT_NE(opened.find("\n1\n"), std::string::npos) << "a normal window: " << opened;
    DeleteFileA(marker.c_str());

    TUrlLabel& broken = described("missing", "Z:\\no\\such\\place\\nothing.vexa-none");
    leftClick(broken);
    // Gives a box raised by the shell a moment to appear before the test looks for one.
    Sleep(300);
    EXPECT_TRUE(reported.empty());
    EXPECT_TRUE(visibleTopWindows("#32770").empty()) << "no box of any kind";
    EXPECT_EQ(broken.TextColor(), forms::clAqua);
    forms::SetMessageResponder(nullptr);
}

} // namespace
