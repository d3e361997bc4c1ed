// A command that runs long inside one of a form's handlers (a batch behind its own modal
// dialogs): it must neither start again inside itself nor lose the form under it.
#pragma once
#include "forms/Form.h"

namespace forms {

// While it lives, the form is busy: a request to close the form (its close box, a close
// command, WM_CLOSE from another program, the session ending) is held and carried out
// when the command ends, and a second LongCommand on the same form does not start.
class LongCommand {
public:
    explicit LongCommand(Form& form);
    // Ends the command; a close held meanwhile is carried out now (unless the program
    // is already ending).
    ~LongCommand();
    LongCommand(const LongCommand&) = delete;
    LongCommand& operator=(const LongCommand&) = delete;

    // False when the form already ran a command: the caller must do nothing.
    bool Started() const { return started_; }

private:
    Form& form_;
    bool started_;
};

} // namespace forms
