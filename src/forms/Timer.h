// TTimer: fires OnTimer every Interval milliseconds. Interval 0 is stopped; setting the
// interval it already has changes nothing (the running period is not restarted).
#pragma once
#include "forms/Control.h"

namespace forms {

class TTimer : public Component {
public:
    explicit TTimer(unsigned interval = 0);
    ~TTimer() override;
    unsigned Interval() const { return interval_; }
    void SetInterval(unsigned ms);
    bool Running() const { return id_ != 0; }
    Notify OnTimer;
    // Called by the layer's timer window.
    void tick();
private:
    void start();
    void stop();
    unsigned interval_ = 0;
    UINT_PTR id_ = 0;
};

} // namespace forms
