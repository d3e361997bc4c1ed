// TUrlLabel: a label that opens its target through the Windows shell when clicked,
// shows ActiveColor while the left button is held on it, and offers "Copy" on a
// right click.
#pragma once
#include "forms/Controls.h"
#include "forms/Dpi.h"
#include "forms/Menus.h"

#include <functional>
#include <memory>
#include <string>

// The screen cursor number of the pointing hand.
constexpr int crHand = 5;

class TUrlLabel : public forms::Label {
public:
    // Creates the label with its defaults (hand cursor, purple ActiveColor, blue
    // underlined font, the "Copy" menu). A font or text colour in `look` is the window
    // description's stored property and is applied afterwards, over the defaults.
    TUrlLabel(forms::Control& parent, const forms::Look& look, const forms::LabelOptions& opt = {});
    ~TUrlLabel() override;

    std::string URL;                 // the target; when blank, the caption is
private:
    forms::Color savedColor_;        // the font colour at the last left press; clInherit: none
public:
    forms::Color ActiveColor;        // the font colour while the left button is held

    void CopyClick(forms::Component* Sender);

    forms::PopupMenu& Menu() { return *menu_; }

protected:
    void Click() override;
    void MouseDown(UINT button, int x, int y) override;
    void MouseUp(UINT button, int x, int y) override;
    LRESULT wndProc(UINT msg, WPARAM wp, LPARAM lp) override;
    void applyDpi() override;

private:
    std::unique_ptr<forms::PopupMenu> menu_;
    std::unique_ptr<forms::MenuItem> copy_;
};

// Loads the cursor resource "HAND" of the module at the size `dpi` asks for and registers
// it as screen cursor crHand; when the module has none, the number is removed (controls
// show the arrow).
void RegisterHandCursor(HINSTANCE module, int dpi = forms::SystemDpi());

// The shell call a link label makes, with ShellExecuteA's parameters. Tests install a
// recorder here; an empty function restores the real call. Returns the previous one.
using ShellExecuteCall = std::function<HINSTANCE(HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, INT)>;
ShellExecuteCall SetShellExecute(ShellExecuteCall call);
