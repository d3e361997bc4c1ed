/*
 * Runs the message loop and remembers the main form. Run shows that form and hands each message to
 * handleMessage; ProcessMessages drains the waiting ones through the same function. Terminate only
 * sets a flag and posts WM_QUIT, so the loop ends when it reaches that message.
 */
#include "forms/Application.h"

#include "forms/Dialogs.h"
#include "forms/Errors.h"

namespace forms {

Application& Application::instance() {
    static Application a;
    return a;
}

void Application::Initialize(HINSTANCE instance) {
    instance_ = instance ? instance : GetModuleHandleA(nullptr);
    initialized_ = true;   // the layer uses only the system's own classes and ours
}

void Application::formCreated(Form* f) {
    // The first form without an owner is kept until it is destroyed; owned forms are passed over.
    if (!mainForm_ && !f->Owner()) mainForm_ = f;
}

void Application::formDestroyed(Form* f) {
    if (mainForm_ == f) mainForm_ = nullptr;
}

bool Application::handleMessage(MSG& msg) {
    if (msg.message == WM_QUIT) return false;
    if (msg.hwnd && msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) {
        // Keyboard navigation (tab, arrows) inside the form that has the message.
        HWND root = GetAncestor(msg.hwnd, GA_ROOT);
        // IsDialogMessageA dispatches what it accepts, so such a message must not be dispatched
        // again below.
        if (root && Control::fromHandle(root) && IsDialogMessageA(root, &msg)) return true;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    return true;
}

int Application::Run() {
    if (mainForm_) mainForm_->Show();
    MSG msg;
    BOOL got;
    while ((got = GetMessageA(&msg, nullptr, 0, 0)) != 0) {
        // GetMessageA returns -1 on failure, which is also nonzero; Run then returns 0.
        if (got < 0) break;
        handleMessage(msg);
    }
    return got == 0 ? static_cast<int>(msg.wParam) : 0;
}

void Application::ProcessMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            terminated_ = true;
            // The peek has removed the quit message; posting it again lets an enclosing Run end
            // with the same exit code.
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        handleMessage(msg);
    }
}

void Application::Terminate(int exitCode) {
    terminated_ = true;
    PostQuitMessage(exitCode);
}

void Application::ShowException(const std::string& message) {
    MessageRequest r;
    r.text = reportText(message);
    r.type = MsgType::Error;
    r.buttons = mbOK;
    r.title = title_;
    r.errorReport = true;
    showMessageRequest(r);
}

} // namespace forms
