// TUrlLabel: a label that opens its target through the shell (a minimal label until
// the About box is built).
#pragma once
#include "forms/Controls.h"

#include <string>

class TUrlLabel : public forms::Label {
public:
    TUrlLabel(forms::Control& parent, const forms::Look& look);
    std::string URL;
    forms::Color ActiveColor = forms::clPurple;
};
