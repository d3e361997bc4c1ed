/*
 * Marks a form busy for the object's lifetime and carries out a held close at its end.
 */
#include "forms/LongCommand.h"

#include "forms/Application.h"

namespace forms {

LongCommand::LongCommand(Form& form) : form_(form), started_(!form.busy_) {
    if (started_) {
        form_.busy_ = true;
        form_.closeHeld_ = false;
        form_.sessionHeld_ = false;
        form_.pauseDrops();
    }
}

LongCommand::~LongCommand() {
    if (!started_) return;
    form_.resumeDrops();
    form_.busy_ = false;
    // Read before the flags are cleared; busy_ is already false, or Close() would be held again.
    const bool close = form_.closeHeld_ || form_.sessionHeld_;
    form_.closeHeld_ = false;
    form_.sessionHeld_ = false;
    if (close && !app().Terminated()) form_.Close();
}

} // namespace forms
