#include "forms/Form.h"

#include "forms/Application.h"
#include "forms/Dpi.h"
#include "forms/Errors.h"
#include "forms/Geometry.h"
#include "forms/HeldObjects.h"
#include "forms/Menus.h"

#include <algorithm>
#include <map>
#include <utility>

namespace forms {

namespace {

// Windows 10 1703 asks a window aware of each monitor's DPI for its size at a new DPI.
constexpr UINT kGetDpiScaledSize = 0x02E4;   // WM_GETDPISCALEDSIZE

void styleFor(const FormLook& look, DWORD& style, DWORD& ex) {
    ex = 0;
    switch (look.border) {
    case Border::Sizeable:
        style = WS_OVERLAPPED | WS_CAPTION | WS_THICKFRAME;
        break;
    case Border::Single:
        style = WS_OVERLAPPED | WS_CAPTION;
        break;
    case Border::Dialog:
        style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
        ex = WS_EX_DLGMODALFRAME;
        break;
    case Border::ToolWindow:
        style = WS_POPUP | WS_CAPTION;
        ex = WS_EX_TOOLWINDOW;
        break;
    }
    if (look.sysMenu) style |= WS_SYSMENU;
    // Dialog and tool-window borders have neither minimise nor maximise.
    if (look.border == Border::Sizeable || look.border == Border::Single) {
        if (look.minimize) style |= WS_MINIMIZEBOX;
        if (look.maximize) style |= WS_MAXIMIZEBOX;
    }
    style |= WS_CLIPCHILDREN;
    ex |= WS_EX_CONTROLPARENT;
}

struct ModalContext {
    HWND self;
    std::vector<HWND> disabled;
};

BOOL CALLBACK collectEnabled(HWND h, LPARAM p) {
    auto* c = reinterpret_cast<ModalContext*>(p);
    if (h != c->self && IsWindowVisible(h) && IsWindowEnabled(h)) c->disabled.push_back(h);
    return TRUE;
}

} // namespace

// An icon set on a window stays the caller's to destroy: loading it per form left two icons
// (and their bitmaps) behind for every status dialog of a batch.
HICON ProgramIcon(int width, int height) {
    static std::map<std::pair<int, int>, HICON> icons;
    const auto key = std::make_pair(width, height);
    auto it = icons.find(key);
    if (it != icons.end()) return it->second;
    HICON icon = static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr), "MAINICON", IMAGE_ICON, width, height, 0));
    if (icon) noteHeld(Held::Icon, 1);
    icons.emplace(key, icon);   // a missing icon is not looked for again either
    return icon;
}

Form::Form(const FormLook& look, Form* owner) : owner_(owner) {
    design_ = look.at;
    dpi_ = SystemDpi();
    appIcon_ = look.appIcon;
    font_ = look.font;
    text_ = look.font.color;
    back_ = look.back;
    tab_ = -1;
    styleFor(look, style_, exStyle_);
    pendingWindow_ = [this, look] {
        makeWindow(look);
        makeChildWindows(*this);   // in tab order: nothing to reorder afterwards
        if (loaded_) resumeDrops();
    };
    if (!look.windowsAtFirstShow) needWindow();
    app().formCreated(this);
}

void Form::makeWindow(const FormLook& look) {
    HMENU menu = pendingMenu_ ? pendingMenu_->build() : nullptr;
    const SIZE outer = outerSizeAt(dpi_);
    HWND h = CreateWindowExA(exStyle_, ownWindowClass("VexaForm", CS_DBLCLKS), look.caption.c_str(), style_,
                             Scale(look.at.left), Scale(look.at.top), outer.cx, outer.cy,
                             owner_ ? owner_->Handle() : nullptr, menu, GetModuleHandleA(nullptr), this);
    if (!h) throw Exception("Cannot create the window \"" + look.caption + "\"");
    // A monitor of another DPI than the system's: the window takes its DPI before any
    // control is made on it.
    const int dpi = WindowDpi(h);
    if (dpi != dpi_) {
        dpi_ = dpi;
        const SIZE size = outerSizeAt(dpi_);
        SetWindowPos(h, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        applyDpiBelow(*this);   // what the controls hold already (an icon) at the new DPI
    }
    if (menu || dpi_ != kDesignDpi) keepClientSize(Scale(look.at.width), Scale(look.at.height));
    setIcons();
}

SIZE Form::outerSizeAt(int dpi) const {
    RECT r{0, 0, scaledForDpi(design_.width, dpi), scaledForDpi(design_.height, dpi)};
    AdjustWindowRectForDpi(r, style_, hasMenu_, exStyle_, dpi);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

// The icons at the sizes the DPI asks for: the title bar's and the task switcher's.
void Form::setIcons() {
    if (!appIcon_) return;
    if (HICON big = ProgramIcon(SystemMetricForDpi(SM_CXICON, dpi_), SystemMetricForDpi(SM_CYICON, dpi_)))
        SendMessageA(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    if (HICON small = ProgramIcon(SystemMetricForDpi(SM_CXSMICON, dpi_), SystemMetricForDpi(SM_CYSMICON, dpi_)))
        SendMessageA(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
}

void Form::applyDpiBelow(Control& container) {
    for (Control* c : container.Children()) {
        c->applyDpi();
        applyDpiBelow(*c);
    }
}

void Form::changeDpi(int dpi, const RECT& suggested) {
    dpi_ = dpi;
    applyDpiBelow(*this);
    setIcons();
    SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    // The suggestion keeps the client area's proportion; the description's size at the new
    // DPI is exact (a menu bar that wraps differently, a frame that does not scale).
    keepClientSize(Scale(design_.width), Scale(design_.height));
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
}

// A container before the controls on it, each in its tab order: a new window goes
// after its siblings, so the windows' order is the tab order.
void Form::makeChildWindows(Control& container) {
    for (Control* c : tabOrdered(container)) {
        c->needWindow();
        makeChildWindows(*c);
    }
}

Form::~Form() {
    app().formDestroyed(this);
}

void Form::SetPosition(int left, int top) {
    SetWindowPos(hwnd_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int Form::ClientWidth() const { RECT r; GetClientRect(hwnd_, &r); return r.right; }
int Form::ClientHeight() const { RECT r; GetClientRect(hwnd_, &r); return r.bottom; }

void Form::CenterOnScreen() {
    SetPosition(centredOrigin(GetSystemMetrics(SM_CXSCREEN), Width()),
                centredOrigin(GetSystemMetrics(SM_CYSCREEN), Height()));
}

void Form::SetMenu(MainMenu& menu) {
    hasMenu_ = true;
    if (!HasWindow() && pendingWindow_) {
        pendingMenu_ = &menu;   // the window is made with it
        return;
    }
    int cw = ClientWidth(), ch = ClientHeight();
    ::SetMenu(hwnd_, menu.build());
    // Keep the client area exact: the bar takes its height from the outer window.
    RECT r{0, 0, cw, ch};
    AdjustWindowRectForDpi(r, style_, true, exStyle_, dpi_);
    SetWindowPos(hwnd_, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    keepClientSize(cw, ch);
}

// A bar that wraps takes more than one line: correct the outer size by what is missing.
void Form::keepClientSize(int cw, int ch) {
    int dw = cw - ClientWidth(), dh = ch - ClientHeight();
    if (dw || dh)
        SetWindowPos(hwnd_, nullptr, 0, 0, Width() + dw, Height() + dh,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form::AtFirstShow(std::function<void()> action) {
    firstShow_.push_back(std::move(action));
}

void Form::runFirstShow() {
    auto actions = std::move(firstShow_);
    firstShow_.clear();
    for (auto& a : actions) guarded(a);
}

void Form::Show() {
    ShowWindow(hwnd_, SW_SHOW);
    if (!shownOnce_) {
        shownOnce_ = true;
        UpdateWindow(hwnd_);
        if (!GetFocus() || GetAncestor(GetFocus(), GA_ROOT) != hwnd_) {
            if (HWND first = GetNextDlgTabItem(hwnd_, nullptr, FALSE)) ::SetFocus(first);
        }
        runFirstShow();
    }
}

void Form::Hide() {
    ShowWindow(hwnd_, SW_HIDE);
}

void Form::Close() {
    if (busy_) {
        closeHeld_ = true;
    } else if (modal_) {
        modalResult_ = mrCancel;
    } else if (app().MainForm() == this) {
        Hide();
        app().Terminate(0);
    } else {
        Hide();
    }
}

int Form::ShowModal() {
    // Disable every other enabled window of the program, remembering which.
    ModalContext ctx{hwnd_, {}};
    EnumThreadWindows(GetCurrentThreadId(), collectEnabled, reinterpret_cast<LPARAM>(&ctx));
    for (HWND h : ctx.disabled) EnableWindow(h, FALSE);

    modal_ = true;
    modalResult_ = mrNone;
    Show();
    SetForegroundWindow(hwnd_);
    MSG msg;
    while (modalResult_ == mrNone) {
        BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got == 0) {            // the program is ending: pass the quit on
            PostQuitMessage(static_cast<int>(msg.wParam));
            if (modalResult_ == mrNone) modalResult_ = mrCancel;
            break;
        }
        if (got < 0) break;
        app().handleMessage(msg);
    }
    for (HWND h : ctx.disabled)
        if (IsWindow(h)) EnableWindow(h, TRUE);
    Hide();
    modal_ = false;
    if (!ctx.disabled.empty() && IsWindow(ctx.disabled.front())) {
        HWND back = owner_ ? owner_->Handle() : (app().MainForm() ? app().MainForm()->Handle() : nullptr);
        if (back && IsWindowVisible(back)) SetActiveWindow(back);
    }
    return modalResult_;
}

void Form::Loaded(const Notify& onCreate) {
    loaded_ = true;
    if (HasWindow()) {
        applyTabOrder(*this);
        resumeDrops();
    }
    dispatch(onCreate, this);
}

// The controls on a container by their place in its tab order; those without one last.
std::vector<Control*> Form::tabOrdered(Control& container) {
    std::vector<Control*> order = container.Children();
    std::stable_sort(order.begin(), order.end(), [](Control* a, Control* b) {
        int ta = a->TabOrder() < 0 ? 1 << 30 : a->TabOrder();
        int tb = b->TabOrder() < 0 ? 1 << 30 : b->TabOrder();
        return ta < tb;
    });
    return order;
}

void Form::applyTabOrder(Control& container) {
    HWND after = HWND_TOP;
    for (Control* c : tabOrdered(container)) {
        SetWindowPos(c->Handle(), after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        after = c->Handle();
        if (!c->Children().empty()) applyTabOrder(*c);
    }
}

void Form::SetWaitCursor(bool on) {
    waitCursor_ = on;
    // Shown at once where the pointer is over the form; elsewhere it is another's.
    POINT p;
    if (!GetCursorPos(&p)) return;
    const HWND under = WindowFromPoint(p);
    if (under == hwnd_ || IsChild(hwnd_, under)) ::SetCursor(LoadCursor(nullptr, on ? IDC_WAIT : IDC_ARROW));
}

LRESULT Form::wndProc(UINT msg, WPARAM wp, LPARAM lp) {
    LRESULT r = 0;
    if (handleParentMessage(msg, wp, lp, r)) return r;
    switch (msg) {
    case WM_COMMAND:
        if (lp == 0 && HIWORD(wp) <= 1) {          // a menu entry (or its accelerator)
            if (MenuItem* item = MenuItem::fromCommand(LOWORD(wp))) item->Click();
            return 0;
        }
        break;
    case WM_CLOSE:
        Close();
        return 0;
    case WM_SYSCOMMAND:
        // The system ignores the close box of a disabled form; while busy it is held.
        if ((wp & 0xFFF0) != SC_CLOSE || !busy_) break;
        closeHeld_ = true;
        return 0;
    case WM_QUERYENDSESSION:
        if (!busy_) break;
        sessionHeld_ = true;        // the session may end once the command has ended
        return FALSE;
    case WM_ENDSESSION:
        // FALSE: the shutdown we refused was cancelled, so it no longer asks us to close.
        if (!wp) sessionHeld_ = false;
        else if (busy_) closeHeld_ = true;
        return 0;
    case WM_ERASEBKGND:
        eraseBackground(reinterpret_cast<HDC>(wp));
        return 1;
    case WM_SETCURSOR:
        // The controls ask their form first (DefWindowProc), so this covers them too.
        if (!waitCursor_) break;
        ::SetCursor(LoadCursor(nullptr, IDC_WAIT));
        return TRUE;
    case WM_LBUTTONDBLCLK:
        dispatch(OnDblClick, this);
        return 0;
    case WM_DROPFILES:
        dropFiles(reinterpret_cast<HDROP>(wp));
        return 0;
    case WM_DPICHANGED:
        changeDpi(LOWORD(wp), *reinterpret_cast<const RECT*>(lp));
        return 0;
    case kGetDpiScaledSize: {
        // The size at the new DPI is the description's, not the old one stretched.
        *reinterpret_cast<SIZE*>(lp) = outerSizeAt(static_cast<int>(wp));
        return TRUE;
    }
    default:
        break;
    }
    return defaultProc(msg, wp, lp);
}

} // namespace forms
