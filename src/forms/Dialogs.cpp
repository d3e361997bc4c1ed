#include "forms/Dialogs.h"

#include "forms/Application.h"

#include <windows.h>

namespace forms {

const char* const kInformationTitle = "Information";
const char* const kErrorTitle = "Error";

namespace {
MessageResponder& responder() {
    static MessageResponder r;
    return r;
}

UINT buttonFlags(unsigned b) {
    if (b == (mbYes | mbNo | mbCancel)) return MB_YESNOCANCEL;
    if (b == (mbYes | mbNo)) return MB_YESNO;
    if (b == (mbOK | mbCancel)) return MB_OKCANCEL;
    if (b == (mbAbort | mbRetry | mbIgnore)) return MB_ABORTRETRYIGNORE;
    if (b == (mbRetry | mbCancel)) return MB_RETRYCANCEL;
    return MB_OK;
}
} // namespace

MessageResponder SetMessageResponder(MessageResponder r) {
    MessageResponder old = std::move(responder());
    responder() = std::move(r);
    return old;
}

int showMessageRequest(const MessageRequest& r) {
    if (responder()) return responder()(r);
    UINT flags = buttonFlags(r.buttons) | MB_TASKMODAL | MB_SETFOREGROUND;
    if (r.type == MsgType::Information) flags |= MB_ICONINFORMATION;
    if (r.type == MsgType::Error) flags |= MB_ICONERROR;
    // Task-modal: every window of the program waits for the answer, as with a modal form.
    return MessageBoxA(nullptr, r.text.c_str(), r.title.c_str(), flags);
}

int MessageDlg(const std::string& text, MsgType type, unsigned buttons) {
    MessageRequest r;
    r.text = text;
    r.type = type;
    r.buttons = buttons;
    r.title = type == MsgType::Information ? kInformationTitle
            : type == MsgType::Error       ? kErrorTitle
                                           : app().Title();
    return showMessageRequest(r);
}

void ShowMessage(const std::string& text) {
    MessageDlg(text, MsgType::Custom, mbOK);
}

} // namespace forms
