// TToolbarButton97: the flat push button. Owner-drawn, opaque, caption centred; it
// takes no keyboard focus. BM_CLICK clicks it, so automation can press it.
#pragma once
#include "forms/Control.h"

namespace forms {

class TToolbarButton97 : public Control {
public:
    TToolbarButton97(Control& parent, const Look& look);
    // Fires OnClick as a user's click would.
    void Click();
    Notify OnClick;
protected:
    LRESULT wndProc(UINT msg, WPARAM wp, LPARAM lp) override;
    void paint(HDC dc) override;
private:
    bool down_ = false;      // left button pressed on it
    bool inside_ = false;    // pointer over it while pressed
};

} // namespace forms
