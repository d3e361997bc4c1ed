// TGauge: a horizontal bar from MinValue to MaxValue with the percentage written on it,
// single border, black bar on white. Repaints only when the percentage changes.
#pragma once
#include "forms/Control.h"

namespace forms {

class TGauge : public Control {
public:
    TGauge(Control& parent, const Look& look);
    long MinValue() const { return min_; }
    long MaxValue() const { return max_; }
    long Progress() const { return progress_; }
    int PercentDone() const;
    void SetMinValue(long v);
    void SetMaxValue(long v);
    void SetProgress(long v);      // clamped to [MinValue, MaxValue]
    // How many times the bar was painted (tests use it to see needless repaints).
    unsigned PaintCount() const { return paints_; }
protected:
    LRESULT wndProc(UINT msg, WPARAM wp, LPARAM lp) override;
private:
    void changed(int oldPercent);
    void paint(HDC dc) override;
    long min_ = 0, max_ = 100, progress_ = 0;
    unsigned paints_ = 0;
};

} // namespace forms
