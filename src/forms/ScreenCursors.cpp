/*
 * Keeps cursor handles in one map by number; a null handle erases its entry, and replaced or
 * erased handles are not destroyed here.
 */
#include "forms/ScreenCursors.h"

#include <map>

namespace forms {

namespace {
std::map<int, HCURSOR>& cursors() {
    static std::map<int, HCURSOR> list;
    return list;
}
} // namespace

void SetScreenCursor(int index, HCURSOR cursor) {
    if (cursor) {
        cursors()[index] = cursor;
    } else {
        cursors().erase(index);
    }
}

HCURSOR ScreenCursor(int index) {
    auto it = cursors().find(index);
    return it == cursors().end() ? nullptr : it->second;
}

} // namespace forms
