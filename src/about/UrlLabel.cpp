#include "about/UrlLabel.h"

TUrlLabel::TUrlLabel(forms::Control& parent, const forms::Look& look) : Label(parent, look) {}
