#include "files/dirchoose.h"

std::string ChosenDir;
bool DirChosen = false;
Tchoosedir* choosedir = nullptr;

static forms::FormLook chooserLook() {
    forms::FormLook l;
    l.caption = "Choose Directory";
    l.at = {379, 177, 156, 338};
    l.border = forms::Border::ToolWindow;
    l.back = forms::clBlack;
    return l;
}

Tchoosedir::Tchoosedir(forms::Form* owner) : Form(chooserLook(), owner) {
    Loaded();
}
