/*
 * Turns trees of menu items into native menus and brings a chosen command back to its item. An
 * item takes a number when constructed and enters one shared map; appendTo puts the number into
 * the menu, and fromCommand finds the item again by it. Items are held by bare pointer, so they
 * must still exist when a menu is built.
 */
#include "forms/Menus.h"

#include <map>

namespace forms {

namespace {
std::map<UINT, MenuItem*>& commands() {
    static std::map<UINT, MenuItem*> m;
    return m;
}
} // namespace

MenuItem::MenuItem(std::string caption) : caption_(std::move(caption)) {
    // Ids count up from 100, clear of the 0 that Popup takes as "nothing chosen".
    static UINT next = 100;
    id_ = next++;
    commands()[id_] = this;
}

MenuItem::~MenuItem() { commands().erase(id_); }

MenuItem& MenuItem::Add(MenuItem& child) {
    items_.push_back(&child);
    return *this;
}

MenuItem* MenuItem::fromCommand(UINT id) {
    auto it = commands().find(id);
    return it == commands().end() ? nullptr : it->second;
}

void MenuItem::Click() { dispatch(OnClick, this); }

void MenuItem::appendTo(HMENU parent) {
    if (IsSeparator()) {
        AppendMenuA(parent, MF_SEPARATOR, 0, nullptr);
    } else if (!items_.empty()) {
        // An item with children is appended as a submenu without its id.
        HMENU sub = CreatePopupMenu();
        for (MenuItem* i : items_) i->appendTo(sub);
        AppendMenuA(parent, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(sub), caption_.c_str());
    } else {
        AppendMenuA(parent, MF_STRING, id_, caption_.c_str());
    }
}

MainMenu::~MainMenu() = default;  // the form's window destroys the bar with itself

MainMenu& MainMenu::Add(MenuItem& top) {
    items_.push_back(&top);
    return *this;
}

HMENU MainMenu::build() {
    // Built once: items added later do not reach the bar.
    if (!menu_) {
        menu_ = CreateMenu();
        for (MenuItem* i : items_) i->appendTo(menu_);
    }
    return menu_;
}

PopupMenu& PopupMenu::Add(MenuItem& item) {
    items_.push_back(&item);
    return *this;
}

void PopupMenu::Popup(HWND owner, int x, int y) {
    HMENU m = CreatePopupMenu();
    for (MenuItem* i : items_) i->appendTo(m);
    UINT cmd = static_cast<UINT>(
        TrackPopupMenu(m, TPM_RETURNCMD | TPM_NONOTIFY | TPM_LEFTALIGN | TPM_RIGHTBUTTON, x, y, 0, owner, nullptr));
    DestroyMenu(m);
    if (cmd)
        if (MenuItem* item = MenuItem::fromCommand(cmd)) item->Click();
}

} // namespace forms
