// The batch driver (placeholder until encoding is built).
#include "app/Main.h"

void TInstalize::EncodeClick(Component*) {}
