/*
 * Turns a message request into a modal system box and hands back the button pressed, unless a
 * responder is installed, which then gets the request and supplies the result itself. The shorter
 * calls only fill in a request and pass it on, so the choice between responder and box is made in
 * one place. The responder and the hook handle live in function-local statics.
 */
#include "forms/Dialogs.h"

#include "forms/Application.h"

#include <windows.h>

namespace forms {

const char* const kInformationTitle = "Information";
const char* const kErrorTitle = "Error";
const char* const kWarningTitle = "Warning";

namespace {
MessageResponder& responder() {
    static MessageResponder r;
    return r;
}

// The system has no box with a single Yes button: such a box is an OK box whose button
// is renamed as the box opens, and whose answer counts as Yes.
HHOOK& yesHook() {
    // A hook procedure gets no user data, so the handle is shared here; null means no hook is
    // installed.
    static HHOOK hook = nullptr;
    return hook;
}
LRESULT CALLBACK renameOkToYes(int code, WPARAM wp, LPARAM lp) {
    if (code == HCBT_ACTIVATE) {
        char cls[16] = {};
        GetClassNameA(reinterpret_cast<HWND>(wp), cls, sizeof cls);
        if (lstrcmpA(cls, "#32770") == 0) {
            SetDlgItemTextA(reinterpret_cast<HWND>(wp), IDOK, "&Yes");
            // The hook goes with the first dialog it renames, so a later dialog on this thread
            // keeps its own OK caption.
            UnhookWindowsHookEx(yesHook());
            yesHook() = nullptr;
        }
    }
    return CallNextHookEx(nullptr, code, wp, lp);
}

// The whole set must match: mbYes | mbNo (4 + 8 = 12) gives MB_YESNO, while mbYes alone falls
// through to MB_OK, which the renaming relies on.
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
    if (r.type == MsgType::Warning) flags |= MB_ICONWARNING;
    // Task-modal: every window of the program waits for the answer, as with a modal form.
    const bool yesOnly = r.buttons == mbYes;
    if (yesOnly) yesHook() = SetWindowsHookExA(WH_CBT, renameOkToYes, nullptr, GetCurrentThreadId());
    int answer = MessageBoxA(nullptr, r.text.c_str(), r.title.c_str(), flags);
    // Still set when no dialog was activated, for example because the box could not be created.
    if (yesHook()) {
        UnhookWindowsHookEx(yesHook());
        yesHook() = nullptr;
    }
    return yesOnly && answer == IDOK ? IDYES : answer;
}

int MessageDlg(const std::string& text, MsgType type, unsigned buttons) {
    MessageRequest r;
    r.text = text;
    r.type = type;
    r.buttons = buttons;
    r.title = type == MsgType::Information ? kInformationTitle
            : type == MsgType::Error       ? kErrorTitle
            : type == MsgType::Warning     ? kWarningTitle
                                           : app().Title();
    return showMessageRequest(r);
}

void ShowMessage(const std::string& text) {
    MessageDlg(text, MsgType::Custom, mbOK);
}

} // namespace forms
