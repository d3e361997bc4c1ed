// The output directory chooser (a minimal window until the chooser is built).
#pragma once
#include "forms/Forms.h"

#include <string>

extern std::string ChosenDir;
extern bool DirChosen;

class Tchoosedir : public forms::Form {
public:
    explicit Tchoosedir(forms::Form* owner = nullptr);
};

// The hidden start-up instance.
extern Tchoosedir* choosedir;
