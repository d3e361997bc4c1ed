// The About command (placeholder until the About box is built).
#include "app/Main.h"

void TInstalize::madeitClick(Component*) {}
