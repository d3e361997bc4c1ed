// The About box (a minimal window until the About box is built).
#pragma once
#include "forms/Forms.h"

class TAboutBox : public forms::Form {
public:
    explicit TAboutBox(forms::Form* owner = nullptr);
};

// The hidden start-up instance.
extern TAboutBox* AboutBox;
