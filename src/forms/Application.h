// The application object: title, main form, message loop, default error report.
#pragma once
#include "forms/Form.h"

namespace forms {

class Application {
public:
    // The one application object of the program.
    static Application& instance();

    // Registers the layer's window classes and common controls.
    void Initialize(HINSTANCE instance = nullptr);
    HINSTANCE Instance() const { return instance_; }

    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& t) { title_ = t; }

    // The first form created becomes the main form; closing it ends Run().
    Form* MainForm() const { return mainForm_; }

    // Shows the main form and runs the message loop until the main form closes.
    // Returns the exit code of the quit message (0 unless Terminate() said otherwise).
    int Run();
    // Handles the waiting messages, then returns.
    void ProcessMessages();
    // Ends the loop with this exit code.
    void Terminate(int exitCode = 0);
    bool Terminated() const { return terminated_; }

    // The default error report: the text with forms::reportText's "." rule, under the
    // application title, error icon, OK. Goes through the message-dialog seam.
    void ShowException(const std::string& message);

    // One pass of message handling: IsDialogMessage for keyboard navigation in the
    // active form, then translate and dispatch. False on WM_QUIT (reposted).
    bool handleMessage(MSG& msg);

private:
    friend class Form;
    Application() = default;
    void formCreated(Form* f);
    void formDestroyed(Form* f);

    HINSTANCE instance_ = nullptr;
    std::string title_;
    Form* mainForm_ = nullptr;
    bool terminated_ = false;
    bool initialized_ = false;
};

inline Application& app() { return Application::instance(); }

} // namespace forms
