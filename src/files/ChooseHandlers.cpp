// The "Choose" button of the output directory: the chooser's OK sets Savedir.
#include "app/Main.h"

#include <string>

#include "files/dirchoose.h"

void TInstalize::ChooseClick(Component*) {
    std::string dir;
    bool chosen = false;
    choosedir->ChooseDirectory(dir, chosen);
    if (chosen) Savedir.SetCaption(dir);
}
