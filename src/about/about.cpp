#include "about/about.h"

TAboutBox* AboutBox = nullptr;

static forms::FormLook aboutLook() {
    forms::FormLook l;
    l.caption = "About the Korvanth's Vexa Encoder";
    l.at = {253, 299, 420, 199};
    l.border = forms::Border::ToolWindow;
    l.back = forms::clBlack;
    return l;
}

TAboutBox::TAboutBox(forms::Form* owner) : Form(aboutLook(), owner) {
    Loaded();
}
