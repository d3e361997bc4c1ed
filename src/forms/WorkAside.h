// Work too long for the window thread (reading a large tree of folders), done on a thread
// of its own while the form stays alive and can be told to give up.
#pragma once
#include <atomic>
#include <functional>

#include "forms/Form.h"

namespace forms {

// Runs `work` on another thread and returns when it has ended. Meanwhile the form paints,
// answers other programs' messages and shows the wait cursor; input is passed over, but
// Esc sets the flag `work` is given, for it to stop soon. The form is busy the while
// (LongCommand): drops are refused and a close is held. Returns false when Esc was
// pressed; an exception `work` raised is raised again here.
bool RunAside(Form& form, const std::function<void(const std::atomic<bool>& cancel)>& work);

} // namespace forms
