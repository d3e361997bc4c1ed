/*
 * Builds the About box from fixed positions, fonts and texts, wires its two events and calls
 * Loaded last. The helpers in the unnamed namespace turn plain values into the records that the
 * form and its components take. After that the Exit button closes the box, and a double click on
 * the picture opens two messages in turn.
 */
#include "about/about.h"

#include "about/AboutTexts.h"

using namespace forms;

// Null until WinMain points it at its own instance, and null again once the application has
// stopped running.
TAboutBox* AboutBox = nullptr;

namespace about {
const char* const kCaption = "About the Korvanth's Vexa Encoder";
const char* const kForceText = "May the Force be with you";
const char* const kBrannochText = "The Brannoch's will live forever";
} // namespace about

namespace {

FontSpec font(const char* name, int height, bool bold, Color color, BYTE charset = ANSI_CHARSET) {
    FontSpec f;
    f.name = name;
    f.height = height;
    f.bold = bold;
    f.color = color;
    f.charset = charset;
    return f;
}

FormLook boxLook() {
    FormLook l;
    l.caption = about::kCaption;
    // Left, top, width and height. The Exit button reaches furthest to the lower right: it ends at
    // 354 + 60 = 414 and 176 + 17 = 193, inside 420 by 199.
    l.at = {253, 299, 420, 199};
    l.border = Border::ToolWindow;
    l.back = clBlack;
    l.font = font("Chicago", -21, true, clWindowText);
    l.appIcon = true;
    l.windowsAtFirstShow = true;   // made hidden at start-up, shown later if ever
    return l;
}

// Labels size themselves to their text and paint on the box's black background.
const LabelOptions kAutoSize{.autoSize = true};

Look label(Rect at, const char* caption, const FontSpec& f) {
    return {.at = at, .caption = caption, .font = f};
}

FontSpec courier(Color c) { return font("Courier New", -12, true, c); }
FontSpec link() { return font("MS Sans Serif", -12, true, clAqua, DEFAULT_CHARSET); }

} // namespace

// The initialisers follow the declaration order in the header, because C++ builds members in that
// order whatever the list says; this is why Label7 stands after the button.
TAboutBox::TAboutBox(Form* owner)
    : Form(boxLook(), owner),
      Image1(*this, {.at = {15, 15, 30, 30}}),
      Label1(*this, label({59, 7, 185, 27}, "Korvanth's", font("Chicago", -24, false, clRed)), kAutoSize),
      Label2(*this, label({59, 37, 289, 56}, "Vexa Encoder", font("Chicago", -49, true, clRed)), kAutoSize),
      Label3(*this, label({59, 94, 203, 16}, "Version 1.0 Beta 3 (Build 20)", courier(clRed)), kAutoSize),
      Label4(*this, label({59, 109, 217, 16}, about::kRightsNotice, courier(clRed)), kAutoSize),
      Label5(*this, label({59, 162, 63, 16}, "Homepage:", courier(clAqua)), kAutoSize),
      Label6(*this, label({59, 177, 49, 16}, "E-Mail:", courier(clAqua)), kAutoSize),
      ToolbarButton971(*this, {.at = {354, 176, 60, 17}, .caption = "Exit", .text = clWhite, .back = clBlack,
                               .font = courier(clWhite)}),
      Label7(*this, label({59, 133, 245, 16}, about::kCredits, courier(clRed)), kAutoSize),
      UrlLabel1(*this, label({113, 178, 108, 13}, about::kEmailAddress, link()), kAutoSize),
      UrlLabel2(*this, label({126, 164, 118, 13}, about::kHomePage, link()), kAutoSize) {
    Image1.SetProgramIcon(32, 32);
    // The e-mail label shows one text and carries another as its URL; the home page uses the same
    // text for both.
    UrlLabel1.URL = about::kEmailUrl;
    UrlLabel2.URL = about::kHomePage;

    Image1.OnDblClick = [this](Component* s) { brannoch(s); };
    ToolbarButton971.OnClick = [this](Component* s) { ToolbarButton971Click(s); };
    Loaded();
}

void TAboutBox::ToolbarButton971Click(Component*) {
    // The same end as the close box.
    Close();
}

void TAboutBox::brannoch(Component*) {
    // The answer is not looked at, so the second message follows however this one is closed.
    MessageDlg(about::kForceText, MsgType::Custom, mbYes);
    MessageDlg(about::kBrannochText, MsgType::Information, mbOK);
}
