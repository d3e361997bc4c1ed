// The output directory chooser: a small modal tool window with a drive box and a
// directory list. OK takes the directory that is open in the list (not the highlighted
// line), with "\" appended unless it is a drive root. The chooser moves the process's
// current directory and leaves it where it is.
#pragma once
#include "forms/FileControls.h"
#include "forms/Forms.h"

#include <string>

// The directory taken by the last OK, always ending in "\"; empty from the creation of a
// chooser until its OK.
extern std::string ChosenDir;
// True once OK has been pressed in the chooser created last.
extern bool DirChosen;

class Tchoosedir : public forms::Form {
public:
    explicit Tchoosedir(forms::Form* owner = nullptr);

    forms::TToolbarButton97 OK;
    forms::TToolbarButton97 Cancel;
    forms::TDriveComboBox Drive;
    forms::TDirectoryListBox Dir;

    void FormCreate(forms::Component* Sender);
    void DriveChange(forms::Component* Sender);
    void OKClick(forms::Component* Sender);
    void CancelClick(forms::Component* Sender);

    // Shows a fresh chooser owned by this instance, centred, modally, and frees it
    // afterwards; gives back ChosenDir and DirChosen. Does not use this instance otherwise.
    void ChooseDirectory(std::string& dir, bool& chosen);

private:
    forms::Notify on(void (Tchoosedir::*method)(forms::Component*));
};

// The hidden start-up instance; never shown.
extern Tchoosedir* choosedir;
