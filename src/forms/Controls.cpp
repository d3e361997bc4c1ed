/*
 * Implements the standard controls on top of Control, some painted by their own window procedures
 * and some wrapping a system class and driving it with messages. Each constructor calls create()
 * with a follow-up step that fills, sizes or sets up the new window; on a form still waiting for
 * its first showing that step runs later, so it works from members or captured copies, not from
 * the constructor's arguments. User input arrives either in wndProc() or as a parent's message
 * through reflect(), and ends in dispatch() on an event. List positions count from zero, and -1
 * means no item.
 */
#include "forms/Controls.h"

#include "forms/Errors.h"
#include "forms/HeldObjects.h"
#include "forms/WideText.h"

#include <windowsx.h>

namespace forms {

// ---------------------------------------------------------------- Label

Label::Label(Control& parent, const Look& look, const LabelOptions& opt) : opt_(opt) {
    // The follow-up step reads opt_, the label's own copy, because it may run long after the
    // constructor has returned.
    create(&parent, ownWindowClass("VexaLabel"), 0, 0, look, true, [this] {
        SetTabStop(false);
        if (opt_.autoSize) fitToText();
    });
}

void Label::SetCaption(const std::string& text) {
    Control::SetCaption(text);
    if (opt_.autoSize) fitToText();
    InvalidateRect(hwnd_, nullptr, TRUE);
}

// Sizes the window to its text in the current font. Without word wrapping, the width is that of
// the longest line and the height that of all lines together.
void Label::fitToText() {
    // This test must come before any use of hwnd_, since reading the handle would make a waiting
    // window.
    if (!HasWindow()) return;   // sized when its window is made
    HDC dc = GetDC(hwnd_);
    if (!dc) return;
    noteHeld(Held::DeviceContext, 1);
    HGDIOBJ old = SelectObject(dc, FontHandle());
    std::string text = Caption();
    RECT r{0, 0, 0, 0};
    // An empty caption is measured as one space, so the label keeps the height of a line instead
    // of shrinking to nothing.
    DrawAnsiText(dc, text.empty() ? " " : text, &r, DT_CALCRECT | DT_EXPANDTABS);
    SelectObject(dc, old);
    // The held count goes down only when the release succeeded, so a context that was not given
    // back stays counted.
    if (ReleaseDC(hwnd_, dc)) noteHeld(Held::DeviceContext, -1);
    SetWindowPos(hwnd_, nullptr, 0, 0, r.right, r.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool Label::reflect(UINT, WPARAM, LPARAM, LRESULT&) { return false; }

// The base lays the label out at its designed size first; fitting afterwards replaces that size
// with the one the text needs in the new font.
void Label::applyDpi() {
    Control::applyDpi();
    if (opt_.autoSize) fitToText();
}

HBRUSH Label::ctlColor(HDC dc) { return Control::ctlColor(dc); }

LRESULT Label::wndProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_ERASEBKGND:
        eraseBackground(reinterpret_cast<HDC>(wp));
        // A nonzero answer tells Windows that the background is done; WM_PAINT then draws only the
        // text over it, in transparent mode.
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd_, &ps);
        RECT r;
        GetClientRect(hwnd_, &r);
        HGDIOBJ old = SelectObject(dc, FontHandle());
        ::SetTextColor(dc, toRGB(IsWindowEnabled(hwnd_) ? text_ : clGrayText));
        SetBkMode(dc, TRANSPARENT);
        UINT align = opt_.align == LabelOptions::Center ? DT_CENTER
                   : opt_.align == LabelOptions::Right  ? DT_RIGHT
                                                        : DT_LEFT;
        std::string text = Caption();
        DrawAnsiText(dc, text, &r, DT_EXPANDTABS | align);
        SelectObject(dc, old);
        EndPaint(hwnd_, &ps);
        return 0;
    }
    case WM_SETTEXT: {
        // The default procedure has to store the new text before the repaint is requested.
        LRESULT res = defaultProc(msg, wp, lp);
        InvalidateRect(hwnd_, nullptr, TRUE);
        return res;
    }
    case WM_LBUTTONDOWN:
        // With the mouse captured, the release reaches this label even when the pointer has left
        // it, so a press always gets its matching end.
        SetCapture(hwnd_);
        pressed_ = true;
        MouseDown(MK_LBUTTON, GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
        return 0;
    case WM_LBUTTONUP: {
        // The flag is copied before it is cleared, and releasing the capture sends
        // WM_CAPTURECHANGED, which clears it as well.
        bool wasPressed = pressed_;
        pressed_ = false;
        if (GetCapture() == hwnd_) ReleaseCapture();
        int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp);
        MouseUp(MK_LBUTTON, x, y);
        RECT r;
        GetClientRect(hwnd_, &r);
        POINT p{x, y};
        // Releasing outside the label cancels the click. The right and bottom edges count as
        // outside: on a label 80 pixels wide, x = 79 clicks and x = 80 does not.
        if (wasPressed && PtInRect(&r, p)) Click();
        return 0;
    }
    // The second press of a double click arrives here instead of as WM_LBUTTONDOWN. It leaves
    // pressed_ false, so the release after it calls MouseUp() but not Click(): a double click
    // gives one OnClick, then one OnDblClick.
    case WM_LBUTTONDBLCLK:
        dispatch(OnDblClick, this);
        return 0;
    // Losing the capture to another window abandons the press, so a later release is no click.
    case WM_CAPTURECHANGED:
        pressed_ = false;
        return 0;
    default:
        return defaultProc(msg, wp, lp);
    }
}

void Label::Click() { dispatch(OnClick, this); }
// Does nothing here; wndProc() calls it once the capture is taken and pressed_ is set.
void Label::MouseDown(UINT, int, int) {}
void Label::MouseUp(UINT, int, int) {}

// ---------------------------------------------------------------- GroupBox

GroupBox::GroupBox(Control& parent, const Look& look) {
    // Its place in the tab order leads into its controls; it takes no focus.
    create(&parent, ownWindowClass("VexaGroupBox"), WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, look, true,
           [this] { SetTabStop(false); });
}

void GroupBox::paint(HDC dc) {
    RECT r;
    GetClientRect(hwnd_, &r);
    FillRect(dc, &r, solidBrush(BackColor()));
    HGDIOBJ old = SelectObject(dc, FontHandle());
    TEXTMETRICA tm;
    GetTextMetricsA(dc, &tm);
    RECT frame = r;
    // The frame starts at half the text height, so its top line runs through the middle of the
    // caption: with text 13 pixels high it lies at y = 6.
    frame.top = tm.tmHeight / 2;
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    std::string text = Caption();
    if (!text.empty()) {
        // The rectangle starts with no width, and the measuring call below stretches it to the
        // right to fit the text.
        RECT t{Scale(kCaptionLeft), 0, Scale(kCaptionLeft), tm.tmHeight};
        DrawAnsiText(dc, text, &t, DT_CALCRECT | DT_SINGLELINE);
        ::SetTextColor(dc, toRGB(IsWindowEnabled(hwnd_) ? text_ : clGrayText));
        ::SetBkColor(dc, toRGB(BackColor()));
        // The opaque background behind the letters covers the frame line, which is why the frame
        // is drawn first.
        SetBkMode(dc, OPAQUE);
        DrawAnsiText(dc, text, &t, DT_SINGLELINE);
    }
    SelectObject(dc, old);
}

LRESULT GroupBox::wndProc(UINT msg, WPARAM wp, LPARAM lp) {
    LRESULT r = 0;
    // Messages about the box's children are offered first, then those for its own drawing;
    // whichever call handles the message leaves the answer in r.
    if (handleParentMessage(msg, wp, lp, r) || ownerDrawnMessage(msg, wp, lp, r)) return r;
    switch (msg) {
    case WM_NCHITTEST:
        return HTCLIENT;
    default:
        return defaultProc(msg, wp, lp);
    }
}

// ---------------------------------------------------------------- RadioButton

RadioButton::RadioButton(Control& parent, const Look& look, const RadioOptions& opt) {
    // BS_RADIOBUTTON does not check itself when clicked, so every change of state goes through
    // this class. The starting state is set with setState(), which fires no event.
    create(&parent, "BUTTON", BS_RADIOBUTTON, 0, look, false, [this, on = opt.checked] { setState(on); });
}

bool RadioButton::Checked() const {
    return SendMessageA(hwnd_, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// Changes the mark and the tab stop only: siblings stay as they are and no event fires. A button
// without a place in the tab order (tab_ below 0) never becomes a tab stop.
void RadioButton::setState(bool on) {
    SendMessageA(hwnd_, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
    // Only the checked button of a group is a tab stop.
    if (tab_ >= 0) SetTabStop(on);
}

// All radio buttons with the same parent form one group. If A is checked and B gets
// SetChecked(true), A is cleared silently, B is checked, and only B fires OnClick.
void RadioButton::SetChecked(bool on) {
    if (!on) {
        setState(false);          // unchecking fires nothing
        return;
    }
    // This also keeps a click that follows an arrow key's check from firing OnClick a second time.
    if (Checked()) return;        // checking a checked one does nothing
    if (parent_) {
        for (Control* sibling : parent_->Children()) {
            if (sibling == this) continue;
            if (auto* rb = dynamic_cast<RadioButton*>(sibling)) rb->setState(false);
        }
    }
    setState(true);
    // The event comes last, so the handler sees the whole group in its final state.
    dispatch(OnClick, this);
}

bool RadioButton::reflect(UINT msg, WPARAM wp, LPARAM, LRESULT& result) {
    // In a quick pair of clicks the second may come as BN_DOUBLECLICKED; both notifications count
    // as a click.
    if (msg == WM_COMMAND && (HIWORD(wp) == BN_CLICKED || HIWORD(wp) == BN_DOUBLECLICKED)) {
        // A disabled button takes no clicks (Wine's BM_CLICK would deliver one).
        if (IsWindowEnabled(hwnd_)) SetChecked(true);
        result = 0;
        return true;
    }
    return false;
}

LRESULT RadioButton::wndProc(UINT msg, WPARAM wp, LPARAM lp) {
    // Arrow keys that move the focus onto a radio button check it, as the user expects.
    if (msg == WM_SETFOCUS && (GetKeyState(VK_UP) < 0 || GetKeyState(VK_DOWN) < 0 ||
                               GetKeyState(VK_LEFT) < 0 || GetKeyState(VK_RIGHT) < 0)) {
        // The button class handles the focus change before the check, whose OnClick handler may
        // run any code. Focus gained without an arrow key held down leaves the state alone.
        LRESULT r = defaultProc(msg, wp, lp);
        SetChecked(true);
        return r;
    }
    return defaultProc(msg, wp, lp);
}

// ---------------------------------------------------------------- ListBox

ListBox::ListBox(Control& parent, const Look& look, const ListOptions& opt) : opt_(opt) {
    build(parent, look, 0);
}

void ListBox::build(Control& parent, const Look& look, DWORD extraStyle, std::function<void()> then) {
    // Without LBS_NOTIFY the parent would get no selection messages and reflect() could fire
    // nothing. LBS_NOINTEGRALHEIGHT keeps the described height instead of trimming it to whole
    // rows.
    DWORD style = LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | extraStyle;
    if (opt_.multiSelect) style |= LBS_EXTENDEDSEL;
    if (opt_.sorted) style |= LBS_SORT;
    // LBS_HASSTRINGS makes an owner-drawn list still store its strings, which Item() and the
    // drawing depend on.
    if (opt_.drawnText) style |= LBS_OWNERDRAWFIXED | LBS_HASSTRINGS;
    create(&parent, "LISTBOX", style, WS_EX_CLIENTEDGE, look, false, [this, then = std::move(then)] {
        if (opt_.itemHeight > 0) SendMessageA(hwnd_, LB_SETITEMHEIGHT, 0, Scale(opt_.itemHeight));
        // Items go in before the caller's own step, which can therefore rely on a filled list.
        for (const auto& s : opt_.items) Add(s);
        if (then) then();
    });
}

void ListBox::applyDpi() {
    Control::applyDpi();
    // A window not yet made needs nothing here: its creation step sets the item height at the DPI
    // of that moment.
    if (HasWindow() && opt_.itemHeight > 0) SendMessageA(hwnd_, LB_SETITEMHEIGHT, 0, Scale(opt_.itemHeight));
}

int ListBox::Count() const {
    return static_cast<int>(SendMessageA(hwnd_, LB_GETCOUNT, 0, 0));
}

std::string ListBox::Item(int index) const {
    if (index < 0 || index >= Count()) throw EListError(index);
    LRESULT n = SendMessageA(hwnd_, LB_GETTEXTLEN, index, 0);
    // The reported length leaves out the terminating null, which the list box also writes: "abc"
    // gives 3, needs 4 bytes and is cut back to 3.
    std::string s(static_cast<size_t>(n) + 1, '\0');
    n = SendMessageA(hwnd_, LB_GETTEXT, index, reinterpret_cast<LPARAM>(&s[0]));
    // A failed read returns a negative number and yields an empty string.
    s.resize(static_cast<size_t>(n < 0 ? 0 : n));
    return s;
}

std::vector<std::string> ListBox::Items() const {
    std::vector<std::string> v;
    for (int i = 0, n = Count(); i < n; ++i) v.push_back(Item(i));
    return v;
}

// Returns the position the item landed at, which in a sorted list need not be the end, or a
// negative value when the list box refuses it.
int ListBox::Add(const std::string& text) {
    return static_cast<int>(SendMessageA(hwnd_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
}

void ListBox::Insert(int index, const std::string& text) {
    // An index equal to the count is allowed and appends: with 3 items, 3 is accepted and 4
    // throws. The list box does not sort an item inserted this way.
    if (index < 0 || index > Count()) throw EListError(index);
    SendMessageA(hwnd_, LB_INSERTSTRING, index, reinterpret_cast<LPARAM>(text.c_str()));
}

void ListBox::Delete(int index) {
    if (index < 0 || index >= Count()) throw EListError(index);
    SendMessageA(hwnd_, LB_DELETESTRING, index, 0);
}

void ListBox::Clear() { SendMessageA(hwnd_, LB_RESETCONTENT, 0, 0); }

int ListBox::ItemIndex() const {
    // With multiple selection the current item is the one with the caret, whether or not it is
    // selected. An empty list has none, so -1 is returned without asking.
    if (opt_.multiSelect) {
        if (Count() == 0) return -1;
        return static_cast<int>(SendMessageA(hwnd_, LB_GETCARETINDEX, 0, 0));
    }
    return static_cast<int>(SendMessageA(hwnd_, LB_GETCURSEL, 0, 0));
}

void ListBox::SetItemIndex(int index) {
    bool inside = index >= 0 && index < Count();
    if (opt_.multiSelect) {
        // Index -1 addresses all items, so this clears the whole selection before the one item is
        // selected.
        SendMessageA(hwnd_, LB_SETSEL, FALSE, -1);
        if (inside) {
            SendMessageA(hwnd_, LB_SETSEL, TRUE, index);
            SendMessageA(hwnd_, LB_SETCARETINDEX, index, FALSE);
        }
        return;
    }
    // An index outside the items leaves nothing selected.
    SendMessageA(hwnd_, LB_SETCURSEL, inside ? index : -1, 0);
}

bool ListBox::Selected(int index) const {
    if (index < 0 || index >= Count()) throw EListError(index);
    if (!opt_.multiSelect) return ItemIndex() == index;
    // The list box answers above zero for selected, zero for not selected and negative for an
    // error, so an error reads as not selected.
    return SendMessageA(hwnd_, LB_GETSEL, index, 0) > 0;
}

void ListBox::SetSelected(int index, bool on) {
    if (index < 0 || index >= Count()) throw EListError(index);
    if (!opt_.multiSelect) {
        // In a single-selection list, switching an item off matters only if it is the current one:
        // with item 2 selected, SetSelected(5, false) must leave item 2 alone.
        if (on) SetItemIndex(index);
        else if (ItemIndex() == index) SetItemIndex(-1);
        return;
    }
    SendMessageA(hwnd_, LB_SETSEL, on ? TRUE : FALSE, index);
}

int ListBox::SelCount() const {
    if (!opt_.multiSelect) return ItemIndex() >= 0 ? 1 : 0;
    return static_cast<int>(SendMessageA(hwnd_, LB_GETSELCOUNT, 0, 0));
}

void ListBox::drawItem(const DRAWITEMSTRUCT& d) {
    // An item number of -1 comes when an empty list gets the focus; there is no row to draw.
    if (d.itemID == static_cast<UINT>(-1)) return;
    const bool highlighted = (d.itemState & ODS_SELECTED) != 0;
    HDC dc = d.hDC;
    RECT r = d.rcItem;
    // Neither brush is deleted: one belongs to the system, the other to the program-wide cache.
    FillRect(dc, &r, highlighted ? GetSysColorBrush(COLOR_HIGHLIGHT) : solidBrush(BackColor()));
    const std::wstring text = ListItemText(hwnd_, static_cast<int>(d.itemID));
    SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, highlighted ? GetSysColor(COLOR_HIGHLIGHTTEXT) : toRGB(TextColor()));
    RECT t{r.left + Scale(2), r.top, r.right, r.bottom};   // the list box's own text inset
    // DT_NOPREFIX shows an ampersand as it stands instead of underlining the next letter.
    DrawWideText(dc, text, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    // The focus rectangle is drawn by inverting pixels, so it goes last, over a freshly filled
    // row.
    if (d.itemState & ODS_FOCUS) DrawFocusRect(dc, &r);
}

bool ListBox::reflect(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    if (msg == WM_DRAWITEM && opt_.drawnText) {
        drawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
        result = TRUE;
        return true;
    }
    if (msg != WM_COMMAND) return false;
    switch (HIWORD(wp)) {
    // Selection changes made by keyboard arrive here too, so OnClick covers both; selections set
    // by code send no such message.
    case LBN_SELCHANGE:
        dispatch(OnClick, this);
        result = 0;
        return true;
    case LBN_DBLCLK:
        dispatch(OnDblClick, this);
        result = 0;
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------- ComboBox

ComboBox::ComboBox(Control& parent, const Look& look, const ComboOptions& opt) {
    build(parent, look, opt, 0);
}

void ComboBox::build(Control& parent, const Look& look, const ComboOptions& opt, DWORD extraStyle,
                     std::function<void()> then) {
    DWORD style = WS_VSCROLL | CBS_HASSTRINGS | CBS_AUTOHSCROLL | extraStyle;
    style |= opt.dropDownList ? CBS_DROPDOWNLIST : CBS_DROPDOWN;
    Look l = look;
    // Both heights stay in 96 DPI units and are scaled on use. They must be set before create(),
    // whose follow-up step reads them.
    closedHeight_ = look.at.height;
    fieldHeight_ = opt.itemHeight;
    // A combo box's window height includes its open list: 21 closed plus 100 for the list asks for
    // 121.
    l.at.height = closedHeight_ + opt.dropDownHeight;
    create(&parent, "COMBOBOX", style, 0, l, false, [this, items = opt.items, then = std::move(then)] {
        fitClosedHeight();
        for (const auto& s : items) Add(s);
        if (then) then();
    });
}

// Brings the closed box to its designed height by setting the height of its selection field, which
// index -1 stands for. A field height from the description is used as given; otherwise a first
// guess is set, measured and corrected.
void ComboBox::fitClosedHeight() {
    const int want = Scale(closedHeight_);
    int field = fieldHeight_ > 0 ? Scale(fieldHeight_) : want - 6;
    if (field <= 0) return;
    SendMessageA(hwnd_, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
    if (fieldHeight_ > 0) return;
    // The frame around the field need not grow with the DPI as the text does: measure it.
    RECT r;
    GetWindowRect(hwnd_, &r);
    // If 21 is wanted, the guess is 15 and the box measures 23, off is -2 and the field becomes
    // 13. A correction that would leave no field is skipped.
    const int off = want - (r.bottom - r.top);
    if (off != 0 && field + off > 0)
        SendMessageA(hwnd_, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field + off);
}

void ComboBox::applyDpi() {
    // The base goes first because a new font can change the field height, which is then fitted
    // again.
    Control::applyDpi();
    if (HasWindow()) fitClosedHeight();
}

int ComboBox::Count() const { return static_cast<int>(SendMessageA(hwnd_, CB_GETCOUNT, 0, 0)); }

std::string ComboBox::Item(int index) const {
    if (index < 0 || index >= Count()) throw EListError(index);
    LRESULT n = SendMessageA(hwnd_, CB_GETLBTEXTLEN, index, 0);
    std::string s(static_cast<size_t>(n) + 1, '\0');
    n = SendMessageA(hwnd_, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(&s[0]));
    s.resize(static_cast<size_t>(n < 0 ? 0 : n));
    return s;
}

int ComboBox::Add(const std::string& text) {
    return static_cast<int>(SendMessageA(hwnd_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
}

void ComboBox::Clear() { SendMessageA(hwnd_, CB_RESETCONTENT, 0, 0); }

int ComboBox::ItemIndex() const { return static_cast<int>(SendMessageA(hwnd_, CB_GETCURSEL, 0, 0)); }

void ComboBox::SetItemIndex(int index) {
    // An index outside the items becomes -1, which clears the selection. Setting it from code
    // sends no CBN_SELCHANGE, so OnChange does not fire.
    SendMessageA(hwnd_, CB_SETCURSEL, index >= 0 && index < Count() ? index : -1, 0);
}

std::string ComboBox::Text() const { return Caption(); }

bool ComboBox::reflect(UINT msg, WPARAM wp, LPARAM, LRESULT& result) {
    if (msg == WM_COMMAND && HIWORD(wp) == CBN_SELCHANGE) {
        dispatch(OnChange, this);
        result = 0;
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- StaticText

StaticText::StaticText(Control& parent, const Look& look, const StaticTextOptions& opt) {
    // Static text has a place in the tab order but takes no focus.
    create(&parent, "STATIC", SS_OWNERDRAW | (opt.sunken ? SS_SUNKEN : 0), 0, look, false,
           [this] { SetTabStop(false); });
}

bool StaticText::reflect(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    // SS_OWNERDRAW makes the static ask its parent for its drawing, and the parent hands the
    // request back here; anything else goes to the base.
    if (msg != WM_DRAWITEM) return Control::reflect(msg, wp, lp, result);
    // As a left-aligned static without word wrap draws it.
    const DRAWITEMSTRUCT& d = *reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
    RECT r = d.rcItem;
    FillRect(d.hDC, &r, solidBrush(BackColor()));
    HGDIOBJ old = SelectObject(d.hDC, FontHandle());
    ::SetTextColor(d.hDC, toRGB(IsWindowEnabled(hwnd_) ? text_ : clGrayText));
    SetBkMode(d.hDC, TRANSPARENT);
    DrawAnsiText(d.hDC, Caption(), &r, DT_LEFT | DT_EXPANDTABS);
    // The context belongs to the system, so its own font is put back before returning.
    SelectObject(d.hDC, old);
    result = TRUE;
    return true;
}

} // namespace forms
