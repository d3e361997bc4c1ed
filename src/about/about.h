// The About box: the product's name and version, the maker, and two link labels.
#pragma once
#include "about/UrlLabel.h"
#include "forms/Forms.h"
#include "forms/Image.h"

class TAboutBox : public forms::Form {
public:
    explicit TAboutBox(forms::Form* owner = nullptr);

    // The components, in the order of the window description.
    forms::Image Image1;
    forms::Label Label1, Label2, Label3, Label4, Label5, Label6;
    forms::TToolbarButton97 ToolbarButton971;
    forms::Label Label7;
    TUrlLabel UrlLabel1, UrlLabel2;

    void ToolbarButton971Click(forms::Component* Sender);
    void brannoch(forms::Component* Sender);
};

// The hidden start-up instance; every About box shown is a fresh one owned by it.
extern TAboutBox* AboutBox;

namespace about {
extern const char* const kCaption;
extern const char* const kForceText;
extern const char* const kBrannochText;
} // namespace about
