// The preview handlers (placeholders until the preview player is built).
#include "app/Main.h"

void TInstalize::PlayClick(Component*) {}
void TInstalize::PauseClick(Component*) {}
void TInstalize::StopClick(Component*) {}
void TInstalize::Play2Click(Component*) {}
void TInstalize::Pause2Click(Component*) {}
void TInstalize::Stop2Click(Component*) {}
void TInstalize::TimerTimer(Component*) {}
void TInstalize::files2Click(Component*) {}
void TInstalize::FilesChange(Component*) {}
