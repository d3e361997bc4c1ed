// Main menus and popup menus. Items carry a caption ("-" is a separator) and OnClick.
#pragma once
#include "forms/Control.h"

#include <memory>

namespace forms {

class MenuItem : public Component {
public:
    explicit MenuItem(std::string caption);
    ~MenuItem() override;
    const std::string& Caption() const { return caption_; }
    // Adds a child item (for a main menu's top-level entries), owned by the caller.
    MenuItem& Add(MenuItem& child);
    const std::vector<MenuItem*>& Items() const { return items_; }
    UINT Command() const { return id_; }
    bool IsSeparator() const { return caption_ == "-"; }
    void Click();                      // fires OnClick through the dispatcher
    Notify OnClick;
    // The item with this command id, or nullptr.
    static MenuItem* fromCommand(UINT id);
private:
    friend class MainMenu;
    friend class PopupMenu;
    void appendTo(HMENU parent);
    std::string caption_;
    std::vector<MenuItem*> items_;
    UINT id_;
};

// The bar of a form: its top-level items are the entries' titles.
class MainMenu : public Component {
public:
    MainMenu() = default;
    ~MainMenu() override;
    MainMenu& Add(MenuItem& top);
    const std::vector<MenuItem*>& Items() const { return items_; }
    HMENU build();                     // the form takes the handle when it is set
private:
    std::vector<MenuItem*> items_;
    HMENU menu_ = nullptr;
};

// A popup menu shown at a screen point; the chosen item fires its OnClick.
class PopupMenu : public Component {
public:
    PopupMenu() = default;
    PopupMenu& Add(MenuItem& item);
    const std::vector<MenuItem*>& Items() const { return items_; }
    void Popup(HWND owner, int screenX, int screenY);
private:
    std::vector<MenuItem*> items_;
};

} // namespace forms
