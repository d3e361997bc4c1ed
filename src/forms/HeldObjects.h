// How many system objects of each kind the forms layer holds at this moment: the windows it
// made, the fonts, brushes and icons it keeps, the device contexts it has borrowed, its timers.
// A program that creates and frees a form again and again must come back to the same figures
// each time (the system runs out of such objects at 10,000 a process).
#pragma once

namespace forms {

enum class Held { Window, Font, Brush, Icon, DeviceContext, Timer };
constexpr int kHeldKinds = 6;

int heldObjects(Held kind);
const char* heldName(Held kind);
// Called by the layer where it gets or gives back an object of the kind.
void noteHeld(Held kind, int change);

} // namespace forms
