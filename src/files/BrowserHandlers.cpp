// The source browser and batch list handlers (placeholders until the browser is built).
#include "app/Main.h"

void TInstalize::DriveChange(Component*) {}
void TInstalize::DirChange(Component*) {}
void TInstalize::FilterChange(Component*) {}
void TInstalize::AddClick(Component*) {}
void TInstalize::RemoveClick(Component*) {}
