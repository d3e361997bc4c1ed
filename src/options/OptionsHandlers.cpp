// The options file's handlers (placeholders until the options file is built).
#include "app/Main.h"

void TInstalize::LoadOptions() {}

void TInstalize::Button14Click(Component*) {}
