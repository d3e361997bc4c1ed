#include "files/dirchoose.h"

#include <memory>

#include "files/DriveSwitch.h"
#include "files/FileRules.h"

std::string ChosenDir;
bool DirChosen = false;
Tchoosedir* choosedir = nullptr;

namespace {

forms::FormLook chooserLook() {
    forms::FormLook l;
    l.caption = "Choose Directory";
    l.at = {379, 177, 156, 338};
    l.border = forms::Border::ToolWindow;
    l.sysMenu = true;
    l.minimize = false;
    l.maximize = false;
    l.back = forms::clBlack;
    l.font.color = forms::clWindowText;
    l.appIcon = false;
    l.windowsAtFirstShow = true;   // made hidden at start-up, shown later if ever
    return l;
}

// Every control of the chooser has its own font: yellow "MS Sans Serif", 8 points.
forms::Look at(int left, int top, int width, int height, const char* caption, int tab) {
    forms::Look l;
    l.at = {left, top, width, height};
    l.caption = caption;
    l.tab = tab;
    forms::FontSpec f;
    f.color = forms::clYellow;
    l.font = f;
    l.text = forms::clYellow;
    return l;
}

forms::Look blackBox(forms::Look l) {
    l.back = forms::clBlack;
    return l;
}

} // namespace

Tchoosedir::Tchoosedir(forms::Form* owner)
    : Form(chooserLook(), owner),
      OK(*this, at(5, 312, 65, 17, "OK", -1)),
      Cancel(*this, at(88, 312, 65, 17, "Cancel", -1)),
      Drive(*this, blackBox(at(5, 4, 145, 19, "", 0))),
      Dir(*this, blackBox(at(5, 28, 145, 269, "", 1)), 16) {
    OK.OnClick = on(&Tchoosedir::OKClick);
    Cancel.OnClick = on(&Tchoosedir::CancelClick);
    Drive.OnChange = on(&Tchoosedir::DriveChange);
    Loaded(on(&Tchoosedir::FormCreate));
}

forms::Notify Tchoosedir::on(void (Tchoosedir::*method)(forms::Component*)) {
    return [this, method](forms::Component* sender) { (this->*method)(sender); };
}

void Tchoosedir::FormCreate(forms::Component*) {
    DirChosen = false;
    ChosenDir.clear();
}

void Tchoosedir::DriveChange(forms::Component*) {
    // Every run that finds the drive ready ends with the highlight on the root line;
    // the open directory stays what it was.
    files::SwitchDrive(Drive, Dir, [this] { Dir.SetItemIndex(0); });
}

void Tchoosedir::OKClick(forms::Component*) {
    ChosenDir = files::DirWithSlash(Dir.Directory());
    DirChosen = true;
    Close();
}

void Tchoosedir::CancelClick(forms::Component*) {
    Close();
}

void Tchoosedir::ChooseDirectory(std::string& dir, bool& chosen) {
    {
        // Freed when the showing ends, by OK, Cancel, the close box or an error.
        std::unique_ptr<Tchoosedir> chooser(new Tchoosedir(this));
        chooser->CenterOnScreen();
        chooser->ShowModal();
    }
    dir = ChosenDir;
    chosen = DirChosen;
}
