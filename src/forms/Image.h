// A picture control showing an icon at a given size from its top-left corner, cut to
// the control's area, on its parent's background.
#pragma once
#include "forms/Control.h"

namespace forms {

class Image : public Control {
public:
    Image(Control& parent, const Look& look);
    // The picture; the image does not own the icon (shared resource icons).
    void SetIcon(HICON icon, int width, int height);
    HICON Icon() const { return icon_; }
    // A double-click on the picture; a single click does nothing.
    Notify OnDblClick;
protected:
    LRESULT wndProc(UINT msg, WPARAM wp, LPARAM lp) override;
private:
    HICON icon_ = nullptr;
    int iconWidth_ = 0, iconHeight_ = 0;
};

} // namespace forms
