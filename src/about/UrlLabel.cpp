#include "about/UrlLabel.h"

#include "about/LinkTarget.h"
#include "forms/Clipboard.h"
#include "forms/Dpi.h"
#include "forms/ScreenCursors.h"
#include "forms/SystemLibraries.h"

#include <shellapi.h>
#include <windowsx.h>

#include <map>
#include <utility>

namespace {

// A link's colour before the description gives its own.
constexpr forms::Color kLinkBlue = RGB(0, 0, 255);

ShellExecuteCall& shellCall() {
    static ShellExecuteCall call;
    return call;
}

HINSTANCE shellExecute(HWND parent, LPCSTR verb, LPCSTR file, LPCSTR params, LPCSTR dir, INT show) {
    if (shellCall()) return shellCall()(parent, verb, file, params, dir, show);
    return forms::ShellExecuteA(parent, verb, file, params, dir, show);
}

} // namespace

ShellExecuteCall SetShellExecute(ShellExecuteCall call) {
    ShellExecuteCall old = std::move(shellCall());
    shellCall() = std::move(call);
    return old;
}

void RegisterHandCursor(HINSTANCE module, int dpi) {
    // At the size the DPI asks for, from the image of the resource nearest to it. Each
    // size is loaded once and kept: a cursor loaded at a size of our choosing is not
    // shared by the system, and every link label registers the hand again.
    static std::map<std::pair<HINSTANCE, int>, HCURSOR> loaded;
    const int size = forms::SystemMetricForDpi(SM_CXCURSOR, dpi);
    const auto key = std::make_pair(module, size);
    auto it = loaded.find(key);
    if (it == loaded.end())
        it = loaded.emplace(key, static_cast<HCURSOR>(LoadImageA(module, "HAND", IMAGE_CURSOR, size, size, 0))).first;
    forms::SetScreenCursor(crHand, it->second);
}

TUrlLabel::TUrlLabel(forms::Control& parent, const forms::Look& look, const forms::LabelOptions& opt)
    : Label(parent, look, opt), savedColor_(forms::clInherit), ActiveColor(forms::clPurple) {
    // Every link label registers the hand again, so the latest load is the one in use.
    RegisterHandCursor(GetModuleHandleA(nullptr), Dpi());

    forms::FontSpec defaults = Font();
    defaults.color = kLinkBlue;
    defaults.bold = false;
    defaults.italic = false;
    defaults.underline = true;
    SetFont(defaults);

    menu_ = std::make_unique<forms::PopupMenu>();
    copy_ = std::make_unique<forms::MenuItem>("Copy");
    copy_->OnClick = [this](forms::Component* sender) { CopyClick(sender); };
    menu_->Add(*copy_);
    SetPopupMenu(menu_.get());

    // The description's stored properties replace the defaults.
    if (look.font) SetFont(*look.font);
    if (look.text != forms::clInherit) SetTextColor(look.text);
    if (opt_.autoSize) fitToText();
}

TUrlLabel::~TUrlLabel() {
    SetPopupMenu(nullptr);
    menu_.reset();
    copy_.reset();
}

void TUrlLabel::applyDpi() {
    Label::applyDpi();
    // The hand of the new DPI's size is the one in use.
    RegisterHandCursor(GetModuleHandleA(nullptr), Dpi());
}

void TUrlLabel::CopyClick(forms::Component*) {
    forms::ClipboardSetText(Caption());
}

void TUrlLabel::MouseDown(UINT button, int x, int y) {
    if (button == MK_LBUTTON) {
        savedColor_ = TextColor();
        SetTextColor(ActiveColor);
        UpdateWindow(hwnd_);
    }
    Label::MouseDown(button, x, y);
}

void TUrlLabel::MouseUp(UINT button, int x, int y) {
    // Only a release that ends a press of ours restores: a release whose press went to
    // another window must not paint the link in a colour never saved.
    if (button == MK_LBUTTON && savedColor_ != forms::clInherit) {
        SetTextColor(savedColor_);
        savedColor_ = forms::clInherit;
    }
    Label::MouseUp(button, x, y);
}

void TUrlLabel::Click() {
    Label::Click();
    if (auto target = about::linkTarget(URL, Caption()))
        shellExecute(GetDesktopWindow(), "open", target->c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

LRESULT TUrlLabel::wndProc(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_SETCURSOR:
        if (reinterpret_cast<HWND>(wp) == hwnd_ && LOWORD(lp) == HTCLIENT) {
            if (HCURSOR hand = forms::ScreenCursor(crHand)) {
                ::SetCursor(hand);
                return TRUE;
            }
        }
        return defaultProc(msg, wp, lp);
    case WM_LBUTTONDBLCLK: {
        // The second press of a double-click is a press too (colour and capture), but
        // its release is no second click.
        LRESULT r = Label::wndProc(msg, wp, lp);
        SetCapture(hwnd_);
        MouseDown(MK_LBUTTON, GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
        return r;
    }
    case WM_LBUTTONUP: {
        // The click comes before the release processing: the target opens while the
        // label still shows ActiveColor, and the colour returns afterwards.
        const bool wasPressed = pressed_;
        pressed_ = false;
        if (GetCapture() == hwnd_) ReleaseCapture();
        const int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp);
        RECT r;
        GetClientRect(hwnd_, &r);
        POINT p{x, y};
        if (wasPressed && PtInRect(&r, p)) Click();
        MouseUp(MK_LBUTTON, x, y);
        return 0;
    }
    default:
        return Label::wndProc(msg, wp, lp);
    }
}
