// The base of every window-owning object of the layer: components, events, colours,
// fonts, the one event dispatcher and the control base class.
//
// A control object owns its window handle. It is created with its parent (a form or a
// group box), placed and coloured from a small Look struct, and destroyed with the
// object. The parent hands WM_COMMAND, WM_DRAWITEM and WM_CTLCOLOR* of a child back to
// the child (reflect()), which turns them into its own typed events. Controls of system
// classes get our procedure in front of the class's (see subclassProc in Control.cpp).
#pragma once
#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace forms {

// ---------------------------------------------------------------- colours and fonts

// An RGB colour, a system colour (0x800000nn: GetSysColor(nn)) or clInherit (the parent's).
using Color = DWORD;
constexpr Color clBlack = RGB(0, 0, 0);
constexpr Color clWhite = RGB(255, 255, 255);
constexpr Color clYellow = RGB(255, 255, 0);
constexpr Color clLime = RGB(0, 255, 0);
constexpr Color clRed = RGB(255, 0, 0);
constexpr Color clAqua = RGB(0, 255, 255);
constexpr Color clPurple = RGB(128, 0, 128);
constexpr Color clWindow = 0x80000000u | COLOR_WINDOW;
constexpr Color clWindowText = 0x80000000u | COLOR_WINDOWTEXT;
constexpr Color clBtnFace = 0x80000000u | COLOR_BTNFACE;
constexpr Color clGrayText = 0x80000000u | COLOR_GRAYTEXT;
constexpr Color clInherit = 0xFF000000u;

COLORREF toRGB(Color c);          // resolves system colours
HBRUSH solidBrush(Color c);       // cached for the program's life; never delete

struct FontSpec {
    std::string name = "MS Sans Serif";
    int height = -11;             // pixels; negative = character height, as the tables give it
    bool bold = false;
    bool italic = false;
    bool underline = false;
    Color color = clWindowText;
    BYTE charset = DEFAULT_CHARSET;
};
HFONT fontHandle(const FontSpec& f);  // cached for the program's life; never delete
// The font as the description gives it, at another DPI: its height times DPI/96.
FontSpec fontAtDpi(FontSpec f, int dpi);

// ---------------------------------------------------------------- components and events

class Component;
// Every event handler takes the sender and returns nothing.
using Notify = std::function<void(Component* Sender)>;

// Anything that fires events: controls, forms, timers, menu items.
class Component {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;
};

// The one dispatcher. Every handler call goes through here. The outermost call catches
// forms::Exception and std::exception (and anything else) and shows the application's
// default error report; calls made while a handler runs (code checking a radio button
// inside a handler) pass errors on to the handler that caused them, as a plain call would.
void dispatch(const Notify& handler, Component* sender);
// Runs any piece of code at the boundary the same way (used for creation handlers).
void guarded(const std::function<void()>& body);
// True while some handler runs (nesting depth > 0).
bool insideHandler();

// Marks a window procedure's entry: handlers called inside start a new boundary, so
// their errors are reported there and never travel across the procedure.
class HandlerBoundary {
public:
    HandlerBoundary();
    ~HandlerBoundary();
    HandlerBoundary(const HandlerBoundary&) = delete;
    HandlerBoundary& operator=(const HandlerBoundary&) = delete;
private:
    int saved_;
};

// ---------------------------------------------------------------- controls

struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
};

// How a control looks as its window description gives it.
struct Look {
    Rect at;                          // in the parent's client area
    std::string caption;
    int tab = -1;                     // place in the parent's tab order; -1: takes no focus
    Color text = clInherit;           // text colour; clInherit = the font's colour
    Color back = clInherit;           // background; clInherit = the parent's background
    bool visible = true;
    bool enabled = true;
    std::optional<FontSpec> font;     // none: the parent's font
};

class Form;
class PopupMenu;
class Control;

// A control's window handle. The windows of a form that waits for its first showing
// (FormLook::windowsAtFirstShow) are made when one of them is first needed: reading the
// handle makes them.
class WindowHandle {
public:
    explicit WindowHandle(Control* owner) : owner_(owner) {}
    operator HWND() const;
    HWND made() const { return h_; }          // the handle, or nullptr; makes nothing
    WindowHandle& operator=(HWND h) { h_ = h; return *this; }
private:
    Control* owner_;
    HWND h_ = nullptr;
};

class Control : public Component {
public:
    ~Control() override;

    HWND Handle() const { return hwnd_; }
    // True once the control's window is made (a waiting form's are not, until needed).
    bool HasWindow() const { return hwnd_.made() != nullptr; }
    Control* Parent() const { return parent_; }
    Form* OwnerForm();                // the form this control lies on (itself for a form)

    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void SetBounds(int left, int top, int width, int height);

    virtual std::string Caption() const;
    virtual void SetCaption(const std::string& text);
    bool Enabled() const;
    virtual void SetEnabled(bool on);
    bool Visible() const;
    void SetVisible(bool on);
    void SetFocus();

    int TabOrder() const { return tab_; }
    void SetTabStop(bool on);

    // The font as the description gives it (heights at 96 DPI).
    const FontSpec& Font() const { return font_; }
    void SetFont(const FontSpec& f);
    // The font as drawn: the description's at the control's DPI.
    HFONT FontHandle() const;

    // The DPI the control is drawn at: its form's (the system's while it has none).
    virtual int Dpi() const;
    // A length of the window description (at 96 DPI) at the control's DPI.
    int Scale(int designed) const;
    // The place and size the window description gives, at 96 DPI.
    const Rect& DesignedPlace() const { return design_; }
    Color TextColor() const { return text_; }           // resolved: never clInherit
    void SetTextColor(Color c);
    Color BackColor() const;                             // resolved through the parents
    void SetBackColor(Color c);

    std::vector<Control*>& Children() { return children_; }

    // The mouse cursor over the control (nullptr: the class's).
    HCURSOR Cursor() const { return cursor_; }
    void SetCursor(HCURSOR c) { cursor_ = c; }
    // A popup menu shown on a right click (not owned).
    PopupMenu* PopupMenuOf() const { return popup_; }
    void SetPopupMenu(PopupMenu* m) { popup_ = m; }

    // The object behind a window of ours, or nullptr.
    static Control* fromHandle(HWND h);

    // A message of a child handed back by its parent. Return true when handled.
    virtual bool reflect(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);

protected:
    Control() = default;
    // Creates the window. cls: a system class (subclassed) or one of ours (ownClass true:
    // the class's procedure already routes to wndProc()). then: what the control does to
    // its new window (items, sizes), run right after it is made. On a form that waits for
    // its first showing, both wait until the window is needed.
    void create(Control* parent, const char* cls, DWORD style, DWORD exStyle, const Look& look,
                bool ownClass = false, std::function<void()> then = nullptr);
    // Makes the window now if it waits (with its form's, in their order).
    void needWindow();
    // Messages of this control's own window; default: the class's procedure.
    virtual LRESULT wndProc(UINT msg, WPARAM wp, LPARAM lp);
    LRESULT defaultProc(UINT msg, WPARAM wp, LPARAM lp);

    // Messages that parents (forms, group boxes) handle for their children.
    bool handleParentMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);
    // Colours for WM_CTLCOLOR*: text and background into the DC, the background brush back.
    virtual HBRUSH ctlColor(HDC dc);
    // Owner-drawn controls (flat button, group box, gauge) call this first in wndProc():
    // paint() draws the whole face, so the background is never erased first, and a new
    // text or enabled state is drawn again. True when it handled msg.
    bool ownerDrawnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);
    // The face of an owner-drawn control; the default draws nothing.
    virtual void paint(HDC dc);
    // Paints the background of a container in its own colour.
    void eraseBackground(HDC dc);
    // Lays the control out again at its form's DPI: place, size and font from the window
    // description, never from the current ones, so nothing drifts from one change to the
    // next. Controls with more to scale (item heights, a size fitted to the text) add it.
    virtual void applyDpi();

    // Used by the layer to build windows before the control's object is fully set up.
    void attach(HWND h, bool ownClass);
    void detach();
    friend LRESULT CALLBACK ownClassProc(HWND, UINT, WPARAM, LPARAM);
    friend LRESULT CALLBACK subclassProc(HWND, UINT, WPARAM, LPARAM);
    friend class Form;
    friend class WindowHandle;

    WindowHandle hwnd_{this};
    std::function<void()> pendingWindow_;   // how to make the window, while it waits
    Control* parent_ = nullptr;
    Rect design_;                    // the description's place, at 96 DPI
    std::vector<Control*> children_;
    bool ownClass_ = false;
    WNDPROC original_ = nullptr;     // the system class's procedure we chain to
    int tab_ = -1;
    FontSpec font_;
    Color text_ = clWindowText;
    Color back_ = clInherit;
    HCURSOR cursor_ = nullptr;
    PopupMenu* popup_ = nullptr;
};

// Registers (once) a window class of ours whose procedure routes to Control::wndProc.
const char* ownWindowClass(const char* name, UINT style = CS_DBLCLKS, HCURSOR cursor = nullptr);

} // namespace forms
