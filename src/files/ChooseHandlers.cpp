// The output directory chooser's button (placeholder until the chooser is built).
#include "app/Main.h"

void TInstalize::ChooseClick(Component*) {}
