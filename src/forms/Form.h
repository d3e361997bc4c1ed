// Forms: top-level windows built in code from a description. A form's constructor
// creates its controls (members, in the order of its description), wires their events
// to its methods in one place, then calls Loaded() to fix the tab order and run its
// creation handler through the dispatcher.
#pragma once
#include "forms/Control.h"

#include <shellapi.h>

#include <memory>
#include <string>
#include <vector>

namespace forms {

// Modal results.
enum ModalResult : int {
    mrNone = 0, mrOk = IDOK, mrCancel = IDCANCEL, mrAbort = IDABORT, mrRetry = IDRETRY,
    mrIgnore = IDIGNORE, mrYes = IDYES, mrNo = IDNO
};

// Files and folders dropped on a form, full paths in the order dropped.
using DropNotify = std::function<void(Component* Sender, const std::vector<std::string>& Paths)>;

enum class Border {
    Sizeable,      // thick frame
    Single,        // fixed size, full caption
    Dialog,        // fixed size dialog frame
    ToolWindow,    // small caption with a close box only, fixed size
};

struct FormLook {
    std::string caption;
    // Left, top of the outer window; width, height of the client area; at 96 DPI, and
    // scaled to the window's DPI like every place of the form.
    Rect at;
    Border border = Border::Sizeable;
    bool sysMenu = true;
    bool minimize = true;
    bool maximize = true;
    Color back = clBtnFace;
    FontSpec font;
    bool appIcon = true;         // shows the program's icon MAINICON
    // The form's window and its controls' are made when it is first shown, or when
    // anything first needs one of them, not one by one as they are created: a form made
    // early and shown late (or never) costs nothing meanwhile, and the windows are made
    // at once with the menu and in tab order, with nothing to move or reorder after.
    bool windowsAtFirstShow = false;
};

class MainMenu;

// The program's icon MAINICON at one size, loaded once and kept for the program's life.
HICON ProgramIcon(int width, int height);

class Form : public Control {
public:
    explicit Form(const FormLook& look, Form* owner = nullptr);
    ~Form() override;

    Form* Owner() const { return owner_; }
    // Takes a component into the form's keeping (a dialog made for one showing): it lives
    // until the form is destroyed and goes before the form's window.
    template <class T>
    T& Adopt(std::unique_ptr<T> component) {
        T& kept = *component;
        owned_.push_back(std::move(component));
        return kept;
    }

    // The place of the outer window, in pixels of the screen.
    void SetPosition(int left, int top);
    int ClientWidth() const;
    int ClientHeight() const;
    // left := (screen width - outer width) div 2, top likewise, truncating toward zero.
    void CenterOnScreen();

    void Show();
    void Hide();
    // The main form: ends the program's message loop. A modal form: ends its modal run
    // with mrCancel. Any other form: hides it. While a LongCommand runs on the form, the
    // close is held until the command ends.
    void Close();
    bool Busy() const { return busy_; }
    // The hourglass over the form and its controls, while work runs aside (WorkAside.h).
    void SetWaitCursor(bool on);
    // Disables the other windows of the program, shows the form, runs a message loop
    // (which also delivers other windows' timer ticks) until a modal result is set or
    // the form is closed, then enables them again and hides the form.
    int ShowModal();
    bool Modal() const { return modal_; }
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int r) { modalResult_ = r; }

    void SetMenu(MainMenu& menu);

    // The DPI the form and its controls are laid out at: the system's until the window
    // exists, then that of the monitor it stands on. Every place, size and font height of
    // the description is scaled by DPI/96.
    int Dpi() const override { return dpi_; }

    // Runs once, the first time the form is shown, after it has been painted.
    // Controls use it to report their initial state as a change, in the order they ask.
    void AtFirstShow(std::function<void()> action);

    // Raised when the user double-clicks the form's client area.
    Notify OnDblClick;
    // Raised when files are dropped on the form from a file manager; a form with a handler
    // set before Loaded() takes drops, except while a LongCommand runs on it.
    DropNotify OnDropFiles;

protected:
    // Ends the creation: applies the tab order of every container and runs the creation
    // handler through the dispatcher. An error escaping it is reported; the form stays.
    void Loaded(const Notify& onCreate = nullptr);
    LRESULT wndProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    friend class Application;
    friend class LongCommand;
    void makeWindow(const FormLook& look);
    void keepClientSize(int clientWidth, int clientHeight);
    // The outer size whose client area is the description's at `dpi`.
    SIZE outerSizeAt(int dpi) const;
    // Lays the form and everything on it out again at `dpi` (WM_DPICHANGED).
    void changeDpi(int dpi, const RECT& suggested);
    static void applyDpiBelow(Control& container);
    void setIcons();
    static std::vector<Control*> tabOrdered(Control& container);
    static void makeChildWindows(Control& container);
    void applyTabOrder(Control& container);
    void runFirstShow();
    // Drops (FormDrops.cpp): taken through OnDropFiles, refused for a long command's length.
    void dropFiles(HDROP drop);
    void pauseDrops();
    void resumeDrops();

    Form* owner_;
    bool modal_ = false;
    int modalResult_ = mrNone;
    bool shownOnce_ = false;
    bool loaded_ = false;
    MainMenu* pendingMenu_ = nullptr;   // set before the window is made: made with it
    std::vector<std::function<void()>> firstShow_;
    DWORD style_ = 0, exStyle_ = 0;
    int dpi_ = 96;
    bool appIcon_ = false;
    bool hasMenu_ = false;
    bool busy_ = false;          // a LongCommand runs
    bool closeHeld_ = false;     // a close was asked for meanwhile
    bool sessionHeld_ = false;   // the session asked to end meanwhile, and has not taken it back
    bool waitCursor_ = false;
    std::vector<std::unique_ptr<Component>> owned_;
};

} // namespace forms
