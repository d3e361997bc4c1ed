// The program-wide list of numbered cursors. A control set to a cursor number shows the
// cursor registered under that number, or the class's arrow when none is.
#pragma once
#include <windows.h>

namespace forms {

// Registers the cursor under the number, replacing any earlier one; nullptr removes it.
void SetScreenCursor(int index, HCURSOR cursor);
// The cursor registered under the number, or nullptr.
HCURSOR ScreenCursor(int index);

} // namespace forms
