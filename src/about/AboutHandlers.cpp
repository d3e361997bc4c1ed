// The About command: "Who made this" and "&About".
#include "about/about.h"
#include "app/Main.h"

#include <memory>

void TInstalize::madeitClick(Component*) {
    // A fresh box for every showing, owned by the start-up instance and kept with it.
    TAboutBox& box = AboutBox->Adopt(std::make_unique<TAboutBox>(AboutBox));
    box.CenterOnScreen();
    box.ShowModal();
}
