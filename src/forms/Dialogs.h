// Message dialogs, and the seam through which tests answer them without a person.
#pragma once
#include <functional>
#include <string>

namespace forms {

enum class MsgType {
    Information,   // information icon, the platform's title for information
    Error,         // error icon, the platform's title for errors
    Warning,       // warning icon, the platform's title for warnings
    Custom,        // no icon, the application title
};

// Buttons, combinable.
enum MsgButton : unsigned {
    mbOK = 1, mbCancel = 2, mbYes = 4, mbNo = 8, mbAbort = 16, mbRetry = 32, mbIgnore = 64
};

// What a dialog shows, as the seam records it.
struct MessageRequest {
    std::string text;
    MsgType type = MsgType::Custom;
    unsigned buttons = mbOK;
    std::string title;       // the title the real box shows
    bool errorReport = false; // the application's default error report
};

// Answers a dialog with a modal result (mrOk, mrYes, ...).
using MessageResponder = std::function<int(const MessageRequest&)>;

// Installs a responder: every dialog goes to it instead of a real message box.
// An empty responder restores the real boxes. Returns the previous one.
MessageResponder SetMessageResponder(MessageResponder r);

// A modal message dialog; returns the modal result of the pressed button.
int MessageDlg(const std::string& text, MsgType type, unsigned buttons = mbOK);
// A custom-type box with OK, under the application title.
void ShowMessage(const std::string& text);

// Shows a request through the responder or a real box (used by the error report too).
int showMessageRequest(const MessageRequest& r);

// Titles the real boxes use for the information, error and warning types.
extern const char* const kInformationTitle;
extern const char* const kErrorTitle;
extern const char* const kWarningTitle;

} // namespace forms
