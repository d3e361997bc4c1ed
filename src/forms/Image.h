// A picture control showing the program's icon at a given size from its top-left corner,
// cut to the control's area, on its parent's background. Both sizes are the window
// description's and grow with the DPI; the icon is loaded at the size the DPI asks for.
#pragma once
#include "forms/Control.h"

namespace forms {

class Image : public Control {
public:
    Image(Control& parent, const Look& look);
    // The program's icon MAINICON at width x height (at 96 DPI).
    void SetProgramIcon(int width, int height);
    HICON Icon() const { return icon_; }
    // A double-click on the picture; a single click does nothing.
    Notify OnDblClick;
protected:
    LRESULT wndProc(UINT msg, WPARAM wp, LPARAM lp) override;
    void applyDpi() override;
private:
    HICON icon_ = nullptr;            // shared, kept for the program's life
    int iconWidth_ = 0, iconHeight_ = 0;   // at 96 DPI
};

} // namespace forms
