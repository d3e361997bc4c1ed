// The settings rules: channel-mode and quality clicks.
#include "app/Main.h"

// Index 4 is one past the last item of Joint: it leaves the list with nothing selected.
static constexpr int kJointNone = 4;
static constexpr int kJoint16Bit = 3;

void TInstalize::StereoClick(Component*) {
    Joint.SetItemIndex(kJointNone);
    Joint.SetEnabled(false);
    ChannelMode = Stereo.Caption();
}

void TInstalize::JointsClick(Component*) {
    ChannelMode = Joints.Caption();
    Joint.SetEnabled(true);
    Joint.SetItemIndex(kJoint16Bit);
}

void TInstalize::DualClick(Component*) {
    Joint.SetItemIndex(kJointNone);
    ChannelMode = Dual.Caption();
    Joint.SetEnabled(false);
}

void TInstalize::MonoClick(Component*) {
    Joint.SetItemIndex(kJointNone);
    Joint.SetEnabled(false);
    ChannelMode = Mono.Caption();
}

// High quality is always Layer III and two-channel Stereo or Mono: the other choices
// are disabled, but nothing is unchecked and ChannelMode keeps its value.
void TInstalize::HighClick(Component*) {
    Layer1.SetEnabled(false);
    Layer2.SetEnabled(false);
    Layer3.SetEnabled(false);
    Joints.SetEnabled(false);
    Dual.SetEnabled(false);
}

void TInstalize::LowClick(Component*) {
    Layer1.SetEnabled(true);
    Layer2.SetEnabled(true);
    Layer3.SetEnabled(true);
    Joints.SetEnabled(true);
    Dual.SetEnabled(true);
}
