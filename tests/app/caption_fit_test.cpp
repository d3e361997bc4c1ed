// The settings' and buttons' captions of the real main window, measured in the font each
// control really draws with, against the control's fixed width: a substituted window font
// (a wider face standing in for "MS Sans Serif") cuts them, and so would a font that grew
// with the DPI while its control did not. Also that the prefix has Wine's own Marlett,
// which draws the title bar's buttons.
#include "app/Main.h"
#include "forms/Dpi.h"
#include "forms/Geometry.h"

#include "ShownMainWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace forms;

namespace {

TInstalize* w = nullptr;

class Captions : public ::testing::Test {
protected:
    static void SetUpTestSuite() { w = &testing_app::shownMainWindow(); }
};

// The face and text width of `text` in the font the control answers WM_GETFONT with,
// which is the one its painting selects.
struct Measured {
    std::string face;
    int textWidth = 0;
    int zeroWidth = 0;   // of "0": user32 sets a radio button's text half of it off its box
};

Measured measure(HWND control, const std::string& text) {
    Measured m;
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)));
    char face[LF_FACESIZE] = {};
    GetTextFaceA(dc, sizeof face, face);
    m.face = face;
    SIZE s{};
    GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &s);
    m.textWidth = s.cx;
    GetCharWidth32A(dc, '0', '0', &m.zeroWidth);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return m;
}

int clientWidth(HWND h) {
    RECT r;
    GetClientRect(h, &r);
    return r.right;
}

// Where each kind of control starts its text, and how much of its width the text may use.
int roomForText(Control& c, const Measured& m) {
    char cls[32] = {};
    GetClassNameA(c.Handle(), cls, sizeof cls);
    const int width = clientWidth(c.Handle());
    const int dpi = WindowDpi(c.Handle());
    if (std::string(cls) == "Button") {
        // user32 draws the radio's box (SM_CXMENUCHECK wide at 96 dpi, growing with the DPI)
        // at the left and the text half a "0" after it.
        const int box = std::max(GetSystemMetrics(SM_CXMENUCHECK), scaledForDpi(13, dpi));
        return width - box - m.zeroWidth / 2;
    }
    if (std::string(cls) == "ListBox") return width - 1;  // items are drawn one pixel in
    if (std::string(cls) == "VexaFlatButton") return width;   // centred in the whole face
    // A group box: its caption starts at kCaptionLeft and must leave the frame's right edge.
    return width - scaledForDpi(GroupBox::kCaptionLeft + 2, dpi);
}

TEST_F(Captions, SettingsCaptionsAreSetInMsSansSerifAndFitTheirControls) {
    TInstalize& m = *w;
    struct Row {
        const char* name;
        Control* c;
        const char* text;
    };
    const Row rows[] = {
        {"GroupBox8", &m.GroupBox8, "Wave file : "},
        {"Keep", &m.Keep, "Keep the file"},
        {"Delete", &m.Delete, "Delete wave"},
        {"GroupBox6", &m.GroupBox6, "Encoding Quality : "},
        {"High", &m.High, "High (slow)"},
        {"Low", &m.Low, "Low (quick)"},
        {"GroupBox2", &m.GroupBox2, "MPEG Layer : "},
        {"Layer1", &m.Layer1, "Layer I"},
        {"Layer2", &m.Layer2, "Layer II"},
        {"Layer3", &m.Layer3, "Layer III"},
        {"GroupBox3", &m.GroupBox3, "Channel mode : "},
        {"Stereo", &m.Stereo, "Stereo"},
        {"Joints", &m.Joints, "Joint Stereo"},
        {"Dual", &m.Dual, "Dual mono"},
        {"Mono", &m.Mono, "Mono"},
        {"GroupBox4", &m.GroupBox4, "Joint Select : "},
        {"Joint", &m.Joint, "16 Bit"},
        {"GroupBox5", &m.GroupBox5, "Bitrate : "},
        {"Bits", &m.Bits, "320 KBit/S"},
        {"GroupBox9", &m.GroupBox9, "Save Vexa in : "},
        {"GroupBox10", &m.GroupBox10, "What to do ... "},
        {"Encode", &m.Encode, "Encode the wave file(s)"},
        {"madeit", &m.madeit, "Who made this"},
        {"choose", &m.choose, "Choose"},
        {"save", &m.save, "Save"},
        {"Add", &m.Add, "Add to list"},
        {"remove", &m.remove, "Remove from list"},
        {"Pause", &m.Pause, "| |"},
    };
    std::printf("at %d DPI\n", WindowDpi(m.Handle()));
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const Measured got = measure(r.c->Handle(), r.text);
        // Wine's own "MS Sans Serif" is a bitmap font made for 96 DPI; at another DPI the
        // system stands a face of its choice in for it, and the captions must fit in that.
        if (WindowDpi(r.c->Handle()) == kDesignDpi) {
            EXPECT_EQ(got.face, "MS Sans Serif") << "the window font is substituted";
        }
        EXPECT_GT(got.textWidth, 0);
        const int room = roomForText(*r.c, got);
        EXPECT_LE(got.textWidth, room) << "\"" << r.text << "\" needs " << got.textWidth << " px, has " << room;
        std::printf("%-10s [%s] %d px of %d in %s\n", r.name, r.text, got.textWidth, room, got.face.c_str());
    }
}

// Wine draws the title bar's minimise and close symbols with Marlett; without it they
// come out as the letters "0" and "r".
TEST_F(Captions, MarlettIsThereForTheTitleBarButtons) {
    HFONT f = CreateFontA(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, SYMBOL_CHARSET, 0, 0, 0, 0, "Marlett");
    HDC dc = GetDC(w->Handle());
    HGDIOBJ old = SelectObject(dc, f);
    char face[LF_FACESIZE] = {};
    GetTextFaceA(dc, sizeof face, face);
    // The close symbol is the glyph for "r"; a substitute face would give a letter its own
    // narrow width, Marlett's glyphs are all as wide as they are high.
    SIZE r{}, i{};
    GetTextExtentPoint32A(dc, "r", 1, &r);
    GetTextExtentPoint32A(dc, "i", 1, &i);
    SelectObject(dc, old);
    ReleaseDC(w->Handle(), dc);
    DeleteObject(f);
    EXPECT_STREQ(face, "Marlett");
    EXPECT_EQ(r.cx, i.cx);
}

} // namespace
