/*
 * Joins control objects to their windows, routes messages to them and stops exceptions at the
 * window procedure. create stores a recipe that needWindow runs once, at once or when a handle is
 * first needed; from then on GWLP_USERDATA leads from the window to its object. ownClassProc
 * serves the layer's own classes and subclassProc stands in front of system ones, both trying
 * commonMessage before the virtual wndProc. Notifications the system sends to a parent return to
 * the child through handleParentMessage and reflect. Destruction cuts the link before the window
 * goes.
 */
#include "forms/Control.h"

#include "forms/Application.h"
#include "forms/Dpi.h"
#include "forms/Errors.h"
#include "forms/Form.h"
#include "forms/Geometry.h"
#include "forms/HeldObjects.h"
#include "forms/Menus.h"

#include <windowsx.h>

#include <algorithm>
#include <map>
#include <tuple>

namespace forms {

namespace {

// Handler nesting since the last window-procedure entry. A window procedure starts a
// new boundary, so errors never travel across one.
int g_depth = 0;

void report(const char* what) {
    app().ShowException(what ? what : "");
}

} // namespace

// ---------------------------------------------------------------- colours and fonts

COLORREF toRGB(Color c) {
    if (c == clInherit) return GetSysColor(COLOR_BTNFACE);
    // With the top bit set, the low byte is a system colour index: 0x8000000F asks for
    // GetSysColor(15).
    if (c & 0x80000000u) return GetSysColor(static_cast<int>(c & 0xFF));
    return static_cast<COLORREF>(c);
}

HBRUSH solidBrush(Color c) {
    // Brushes are shared by resolved RGB value and kept, so a caller must not delete the one it
    // gets. A system colour that changes resolves to another key and gets another brush.
    static std::map<COLORREF, HBRUSH> brushes;
    COLORREF rgb = toRGB(c);
    auto it = brushes.find(rgb);
    if (it != brushes.end()) return it->second;
    HBRUSH b = CreateSolidBrush(rgb);
    if (b) noteHeld(Held::Brush, 1);
    brushes.emplace(rgb, b);
    return b;
}

HFONT fontHandle(const FontSpec& f) {
    using Key = std::tuple<std::string, int, bool, bool, bool, BYTE>;
    // The key must hold every FontSpec field that CreateFontA is given, or two different fonts
    // would share one handle. The colour is left out because a font handle has none. The handles
    // are shared and must not be deleted by callers.
    static std::map<Key, HFONT> fonts;
    Key k{f.name, f.height, f.bold, f.italic, f.underline, f.charset};
    auto it = fonts.find(k);
    if (it != fonts.end()) return it->second;
    HFONT h = CreateFontA(f.height, 0, 0, 0, f.bold ? FW_BOLD : FW_NORMAL, f.italic, f.underline, FALSE,
                          f.charset, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                          DEFAULT_PITCH | FF_DONTCARE, f.name.c_str());
    if (h) noteHeld(Held::Font, 1);
    fonts.emplace(k, h);
    return h;
}

FontSpec fontAtDpi(FontSpec f, int dpi) {
    // Changes only the copy, so the control keeps its designed height and can be scaled again for
    // another DPI.
    f.height = scaledForDpi(f.height, dpi);
    return f;
}

// ---------------------------------------------------------------- dispatcher

bool insideHandler() { return g_depth > 0; }

// With the depth at zero, guarded treats a handler started from a nested window procedure as
// outermost and reports its errors there. The destructor puts the outer depth back, also when an
// exception passes.
HandlerBoundary::HandlerBoundary() : saved_(g_depth) { g_depth = 0; }
HandlerBoundary::~HandlerBoundary() { g_depth = saved_; }

void guarded(const std::function<void()>& body) {
    if (!body) return;
    if (g_depth > 0) {
        // Called from a running handler: errors go back to it, as a plain call's would.
        ++g_depth;
        // Lowers the depth even when body throws.
        struct Leave { ~Leave() { --g_depth; } } leave;
        body();
        return;
    }
    std::string failure;
    bool failed = false;
    ++g_depth;
    try {
        body();
    } catch (const std::exception& e) {
        failed = true;
        failure = e.what();
    } catch (...) {
        failed = true;
        failure = "Unknown error";
    }
    // The depth is back at zero before the report, so insideHandler is false while it is made. The
    // text was copied because the exception object is gone by now.
    --g_depth;
    if (failed) report(failure.c_str());
}

void dispatch(const Notify& handler, Component* sender) {
    if (!handler) return;
    guarded([&] { handler(sender); });
}

static bool commonMessage(Control* c, UINT msg, WPARAM wp, LPARAM lp, LRESULT& r);

// ---------------------------------------------------------------- window procedures

LRESULT CALLBACK ownClassProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    Control* c = nullptr;
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
        // The last argument of CreateWindowExA arrives here, so the object is attached before
        // WM_CREATE. A message that comes earlier finds no object and gets the default handling.
        c = static_cast<Control*>(cs->lpCreateParams);
        if (c) c->attach(h, true);
    } else {
        c = reinterpret_cast<Control*>(GetWindowLongPtrA(h, GWLP_USERDATA));
    }
    if (!c) return DefWindowProcA(h, msg, wp, lp);
    HandlerBoundary boundary;
    LRESULT r = 0;
    try {
        if (!commonMessage(c, msg, wp, lp, r)) r = c->wndProc(msg, wp, lp);
    } catch (const std::exception& e) {
        report(e.what());
    } catch (...) {
        report("Unknown error");
    }
    // This is the last message a window gets, so the object lets go of the handle here. When the
    // destructor starts the destruction it has already detached, this point is not reached, and it
    // lowers the count itself.
    if (msg == WM_NCDESTROY) {
        c->detach();
        noteHeld(Held::Window, -1);
    }
    return r;
}

// Controls of system classes: our procedure in front of the class's own. The layer keeps
// the class's procedure in the object and chains to it, instead of the common-controls
// subclass helpers: loading that library costs Wine about a fifth of the program's start.
LRESULT CALLBACK subclassProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    // The object rides in GWLP_USERDATA, read in the process itself; a window property
    // would cost Wine a call to its server for every message of every control.
    auto* c = reinterpret_cast<Control*>(GetWindowLongPtrA(h, GWLP_USERDATA));
    if (!c) return DefWindowProcA(h, msg, wp, lp);
    if (msg == WM_NCDESTROY) {
        // Once detached, the object has no handle for defaultProc to use, so the class's procedure
        // is called directly with h.
        WNDPROC original = c->original_;
        c->detach();
        noteHeld(Held::Window, -1);
        return CallWindowProcA(original, h, msg, wp, lp);
    }
    HandlerBoundary boundary;
    try {
        LRESULT r = 0;
        // A system class keeps the font it was sent with WM_SETFONT and answers WM_GETFONT itself.
        if (msg != WM_GETFONT && commonMessage(c, msg, wp, lp, r)) return r;
        return c->wndProc(msg, wp, lp);
    } catch (const std::exception& e) {
        report(e.what());
    } catch (...) {
        report("Unknown error");
    }
    // Reached only after an error was reported; the message then counts as answered with 0.
    return 0;
}

const char* ownWindowClass(const char* name, UINT style, HCURSOR cursor) {
    static std::map<std::string, bool> registered;
    // The first call for a name settles its style and cursor; later calls with the same name do
    // not change them.
    if (registered.count(name)) return name;
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = style;
    wc.lpfnWndProc = ownClassProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = cursor ? cursor : LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = name;
    RegisterClassExA(&wc);
    registered[name] = true;
    return name;
}

// ---------------------------------------------------------------- Control

Control* Control::fromHandle(HWND h) {
    if (!h) return nullptr;
    // Ours when one of our procedures is the window's: then GWLP_USERDATA holds the object.
    const LONG_PTR proc = GetWindowLongPtrA(h, GWLP_WNDPROC);
    if (proc != reinterpret_cast<LONG_PTR>(subclassProc) && proc != reinterpret_cast<LONG_PTR>(ownClassProc))
        return nullptr;
    return reinterpret_cast<Control*>(GetWindowLongPtrA(h, GWLP_USERDATA));
}

void Control::attach(HWND h, bool ownClass) {
    hwnd_ = h;
    ownClass_ = ownClass;
    noteHeld(Held::Window, 1);
    // Stored before the procedure is swapped, so subclassProc finds its object from its first
    // message on.
    SetWindowLongPtrA(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    if (!ownClass) {
        original_ = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(subclassProc)));
    }
}

void Control::detach() {
    // A second call does nothing, so the destructor may run after WM_NCDESTROY has already
    // detached the object.
    if (!HasWindow()) return;
    SetWindowLongPtrA(hwnd_, GWLP_USERDATA, 0);
    if (!ownClass_) {
        // Only put the class's procedure back if ours is still the one in front.
        if (GetWindowLongPtrA(hwnd_, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(subclassProc))
            SetWindowLongPtrA(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original_));
    }
    hwnd_ = nullptr;
}

Control::~Control() {
    // Fixed teardown: stop dispatching to this object, unsubclass while the handle is
    // valid, then destroy the window.
    HWND h = hwnd_.made();
    detach();
    // Detached, the window's last messages no longer reach us: count it gone here.
    if (h && DestroyWindow(h)) noteHeld(Held::Window, -1);
    // The children are not owned: they only lose the pointer to this object, so their own
    // destructors will not touch its list later.
    for (Control* child : children_) child->parent_ = nullptr;
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
}

void Control::create(Control* parent, const char* cls, DWORD style, DWORD exStyle, const Look& look,
                     bool ownClass, std::function<void()> then) {
    parent_ = parent;
    design_ = look.at;
    tab_ = look.tab;
    // Without a font of its own the control copies its parent's now; a later change of the
    // parent's font does not reach the copy.
    font_ = look.font ? *look.font : (parent ? parent->font_ : FontSpec{});
    text_ = look.text != clInherit ? look.text : font_.color;
    back_ = look.back;
    style |= WS_CHILD | WS_CLIPSIBLINGS;
    if (look.visible) style |= WS_VISIBLE;
    if (!look.enabled) style |= WS_DISABLED;
    if (look.tab >= 0) style |= WS_TABSTOP;
    static int nextId = 1000;
    const int id = nextId++;
    // The window may be made long after create has returned, so the recipe holds copies. The class
    // name is kept only as a pointer, so its string must live until then.
    pendingWindow_ = [this, cls, style, exStyle, caption = look.caption, ownClass, id, then = std::move(then)] {
        // Scaling waits until the window is made, so that it uses the DPI in force then.
        // Converting the parent's hwnd_ makes the parent's window first if it is still pending.
        HWND h = CreateWindowExA(exStyle, cls, caption.c_str(), style, Scale(design_.left), Scale(design_.top),
                                 Scale(design_.width), Scale(design_.height),
                                 parent_ ? static_cast<HWND>(parent_->hwnd_) : nullptr,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr), this);
        if (!h) throw Exception(std::string("Cannot create a window of class ") + cls);
        // Own classes were attached during WM_NCCREATE; a system class gives no such chance, so it
        // is subclassed once it exists.
        if (!ownClass) attach(h, false);
        SendMessageA(h, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle()), FALSE);
        if (then) then();
    };
    Form* form = OwnerForm();
    // Without a form, or with one whose window exists, the window is made now; otherwise it waits
    // for the form.
    if (!form || form->HasWindow()) needWindow();
    if (parent) parent->children_.push_back(this);
}

void Control::needWindow() {
    if (HasWindow() || !pendingWindow_) return;
    Form* form = OwnerForm();
    if (form && form != this && !form->HasWindow()) {
        form->needWindow();   // the form makes its own and all of its controls' windows
        return;
    }
    // Taken out and cleared before it runs: creation sends messages whose handling may ask for the
    // handle, and a nested needWindow must find nothing pending.
    auto make = std::move(pendingWindow_);
    pendingWindow_ = nullptr;
    make();
}

WindowHandle::operator HWND() const {
    // Merely reading the handle can create windows, so code that only wants to know whether there
    // is one asks HasWindow.
    if (!h_ && owner_) owner_->needWindow();
    return h_;
}

LRESULT Control::defaultProc(UINT msg, WPARAM wp, LPARAM lp) {
    if (ownClass_) return DefWindowProcA(hwnd_, msg, wp, lp);
    return CallWindowProcA(original_, hwnd_, msg, wp, lp);
}

LRESULT Control::wndProc(UINT msg, WPARAM wp, LPARAM lp) {
    return defaultProc(msg, wp, lp);
}

// False means not handled: for a colour message handleParentMessage then falls back on ctlColor,
// for the others it passes the answer to its caller.
bool Control::reflect(UINT, WPARAM, LPARAM, LRESULT&) {
    return false;
}

// Keys, mouse clicks, button clicks and commands. The system gives a disabled form none
// of them; when one arrives all the same, code or another program sent it.
static bool isInput(UINT msg) {
    return (msg >= WM_KEYFIRST && msg <= WM_KEYLAST) || (msg >= WM_LBUTTONDOWN && msg <= WM_MBUTTONDBLCLK) ||
           (msg >= WM_XBUTTONDOWN && msg <= WM_XBUTTONDBLCLK) || msg == BM_CLICK || msg == WM_COMMAND;
}

static bool formDisabled(HWND h) {
    // The form is asked, not the control: disabling a form leaves its children's own enabled state
    // as it was.
    HWND root = GetAncestor(h, GA_ROOT);
    return root && !IsWindowEnabled(root);
}

// What every window of ours does alike: no input while its form is disabled (a modal run
// or a long command holds it: a click sent to Encode must not start a second batch
// inside the first), its own cursor and its popup menu.
static bool commonMessage(Control* c, UINT msg, WPARAM wp, LPARAM lp, LRESULT& r) {
    if (isInput(msg) && formDisabled(c->Handle())) {
        r = 0;
        return true;
    }
    if (msg == WM_GETFONT) {        // our own classes answer with the font they paint with
        r = reinterpret_cast<LRESULT>(c->FontHandle());
        return true;
    }
    // Default handling offers WM_SETCURSOR to the parent first, with the child's handle in wp.
    // Comparing handles keeps a parent from setting its cursor over a child.
    if (msg == WM_SETCURSOR && c->Cursor() && LOWORD(lp) == HTCLIENT &&
        reinterpret_cast<HWND>(wp) == c->Handle()) {
        ::SetCursor(c->Cursor());
        r = TRUE;
        return true;
    }
    // An unhandled WM_CONTEXTMENU climbs from child to parent, so the handle test leaves a child's
    // request alone.
    if (msg == WM_CONTEXTMENU && c->PopupMenuOf() && reinterpret_cast<HWND>(wp) == c->Handle()) {
        POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        // The keyboard's request carries -1, -1 in place of a pointer position; the menu then
        // opens at the control's top left client corner.
        if (p.x == -1 && p.y == -1) {
            p = POINT{0, 0};
            ClientToScreen(c->Handle(), &p);
        }
        c->PopupMenuOf()->Popup(c->Handle(), p.x, p.y);
        r = 0;
        return true;
    }
    return false;
}

// The system does not delete a brush returned for a colour message, so the shared one from
// solidBrush can be handed out each time.
HBRUSH Control::ctlColor(HDC dc) {
    ::SetTextColor(dc, toRGB(IsWindowEnabled(hwnd_) ? text_ : clGrayText));
    ::SetBkColor(dc, toRGB(BackColor()));
    return solidBrush(BackColor());
}

bool Control::handleParentMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    switch (msg) {
    case WM_COMMAND:
        // lp is the sending control's window; it is zero for a menu or an accelerator, which have
        // no child to reflect to.
        if (lp) {
            if (Control* child = fromHandle(reinterpret_cast<HWND>(lp)))
                return child->reflect(msg, wp, lp, result);
        }
        return false;
    case WM_DRAWITEM: {
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
        // For a menu, hwndItem holds a menu handle, which must not be looked up as a window.
        if (dis->CtlType == ODT_MENU) return false;
        if (Control* child = fromHandle(dis->hwndItem)) return child->reflect(msg, wp, lp, result);
        return false;
    }
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORSCROLLBAR: {
        Control* child = fromHandle(reinterpret_cast<HWND>(lp));
        if (!child) return false;
        // The child may answer with colours of its own; only when it declines does ctlColor
        // choose.
        if (child->reflect(msg, wp, lp, result)) return true;
        result = reinterpret_cast<LRESULT>(child->ctlColor(reinterpret_cast<HDC>(wp)));
        return true;
    }
    default:
        return false;
    }
}

bool Control::ownerDrawnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    switch (msg) {
    case WM_ERASEBKGND:
        // Says the background is erased without drawing it, which avoids flicker; paint must
        // therefore cover the whole client area.
        result = 1;
        return true;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd_, &ps);
        paint(dc);
        EndPaint(hwnd_, &ps);
        result = 0;
        return true;
    }
    case WM_SETTEXT:
        // The default handling stores the text that Caption reads back, so it comes before the
        // repaint is requested.
        result = defaultProc(msg, wp, lp);
        InvalidateRect(hwnd_, nullptr, FALSE);
        return true;
    case WM_ENABLE:
        InvalidateRect(hwnd_, nullptr, FALSE);
        result = 0;
        return true;
    default:
        return false;
    }
}

void Control::paint(HDC) {}

void Control::eraseBackground(HDC dc) {
    RECT r;
    GetClientRect(hwnd_, &r);
    FillRect(dc, &r, solidBrush(BackColor()));
}

Form* Control::OwnerForm() {
    Control* c = this;
    while (c->parent_) c = c->parent_;
    // Null when the outermost control is not a form; create then makes the window at once.
    return dynamic_cast<Form*>(c);
}

static RECT placeInParent(HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    HWND parent = GetParent(h);
    if (parent && (GetWindowLongA(h, GWL_STYLE) & WS_CHILD)) {
        // GetWindowRect answers in screen coordinates. The rectangle is mapped as two points into
        // the parent's client area; a top-level window keeps its screen position.
        MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
    }
    return r;
}

int Control::Left() const { return placeInParent(hwnd_).left; }
int Control::Top() const { return placeInParent(hwnd_).top; }
int Control::Width() const { RECT r; GetWindowRect(hwnd_, &r); return r.right - r.left; }
int Control::Height() const { RECT r; GetWindowRect(hwnd_, &r); return r.bottom - r.top; }

// Takes real pixels and leaves design_ alone, which is what applyDpi works from.
void Control::SetBounds(int left, int top, int width, int height) {
    SetWindowPos(hwnd_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

std::string Control::Caption() const {
    int n = GetWindowTextLengthA(hwnd_);
    // The extra byte is for the closing zero; the text is then cut to the count really copied,
    // which can be below the announced length.
    std::string s(static_cast<size_t>(n) + 1, '\0');
    n = GetWindowTextA(hwnd_, &s[0], n + 1);
    s.resize(static_cast<size_t>(n < 0 ? 0 : n));
    return s;
}

void Control::SetCaption(const std::string& text) {
    SetWindowTextA(hwnd_, text.c_str());
}

bool Control::Enabled() const { return IsWindowEnabled(hwnd_) != FALSE; }
void Control::SetEnabled(bool on) { EnableWindow(hwnd_, on); }
// Reads the control's own style bit, since IsWindowVisible would also answer false while a parent
// is hidden.
bool Control::Visible() const { return (GetWindowLongA(hwnd_, GWL_STYLE) & WS_VISIBLE) != 0; }
void Control::SetVisible(bool on) { ShowWindow(hwnd_, on ? SW_SHOWNA : SW_HIDE); }
void Control::SetFocus() { ::SetFocus(hwnd_); }

void Control::SetTabStop(bool on) {
    LONG s = GetWindowLongA(hwnd_, GWL_STYLE);
    SetWindowLongA(hwnd_, GWL_STYLE, on ? (s | WS_TABSTOP) : (s & ~WS_TABSTOP));
}

void Control::SetFont(const FontSpec& f) {
    font_ = f;
    text_ = f.color;
    // Without a window only the fields change; the creation step sends the font later.
    if (HasWindow()) SendMessageA(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle()), TRUE);
}

HFONT Control::FontHandle() const {
    return fontHandle(fontAtDpi(font_, Dpi()));
}

int Control::Dpi() const {
    return parent_ ? parent_->Dpi() : SystemDpi();
}

int Control::Scale(int designed) const {
    return scaledForDpi(designed, Dpi());
}

void Control::applyDpi() {
    if (!HasWindow()) return;   // made later, at the form's DPI
    // Works from the designed numbers, not the present size, so repeated DPI changes do not add up
    // rounding errors.
    SetWindowPos(hwnd_, nullptr, Scale(design_.left), Scale(design_.top), Scale(design_.width),
                 Scale(design_.height), SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageA(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle()), FALSE);
    InvalidateRect(hwnd_, nullptr, TRUE);
}

void Control::SetTextColor(Color c) {
    text_ = c;
    if (HasWindow()) InvalidateRect(hwnd_, nullptr, TRUE);
}

Color Control::BackColor() const {
    if (back_ != clInherit) return back_;
    // Asked of the parent at each call, unlike the font, so a child that inherits picks up the
    // parent's new colour when it next paints.
    return parent_ ? parent_->BackColor() : clBtnFace;
}

void Control::SetBackColor(Color c) {
    back_ = c;
    if (HasWindow()) InvalidateRect(hwnd_, nullptr, TRUE);
}

} // namespace forms
