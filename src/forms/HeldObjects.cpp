/*
 * Keeps one process-wide counter per kind, moved by signed changes; counts and kNames are indexed
 * by Held, so their order must match it.
 */
#include "forms/HeldObjects.h"

namespace forms {

namespace {
int counts[kHeldKinds] = {};
const char* const kNames[kHeldKinds] = {"windows", "fonts", "brushes", "icons", "device contexts", "timers"};
} // namespace

int heldObjects(Held kind) { return counts[static_cast<int>(kind)]; }
const char* heldName(Held kind) { return kNames[static_cast<int>(kind)]; }
void noteHeld(Held kind, int change) { counts[static_cast<int>(kind)] += change; }

} // namespace forms
