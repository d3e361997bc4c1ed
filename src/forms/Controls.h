// The standard controls: label, group box, radio button, list box, combo box, static text.
#pragma once
#include "forms/Control.h"

namespace forms {

// A text painted on its background (the parent's unless the look gives one).
// autoSize: the label takes its text's size.
struct LabelOptions {
    bool autoSize = false;
    enum Align { Left, Center, Right } align = Left;
};
class Label : public Control {
public:
    Label(Control& parent, const Look& look, const LabelOptions& opt = {});
    void SetCaption(const std::string& text) override;
    Notify OnClick;
    Notify OnDblClick;
protected:
    // The label's press, release and click: derived labels add their own work and
    // call these for the normal processing.
    virtual void Click();
    virtual void MouseDown(UINT button, int x, int y);
    virtual void MouseUp(UINT button, int x, int y);
    LRESULT wndProc(UINT msg, WPARAM wp, LPARAM lp) override;
    bool reflect(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    HBRUSH ctlColor(HDC dc) override;
    void applyDpi() override;
    void fitToText();
    LabelOptions opt_;
    bool pressed_ = false;
};

// A framed box with a caption; controls inside it are children of its window, and its
// radio buttons form one group.
class GroupBox : public Control {
public:
    GroupBox(Control& parent, const Look& look);
    static constexpr int kCaptionLeft = 8;   // where the caption starts, in the box
protected:
    LRESULT wndProc(UINT msg, WPARAM wp, LPARAM lp) override;
    void paint(HDC dc) override;
};

// A non-automatic radio button: checking one that is not checked unchecks the others of
// its group (its parent) and then fires OnClick, whether the user or code checked it;
// checking a checked one does nothing; unchecking fires nothing. Only the checked one
// of a group is a tab stop.
struct RadioOptions {
    bool checked = false;
};
class RadioButton : public Control {
public:
    RadioButton(Control& parent, const Look& look, const RadioOptions& opt = {});
    bool Checked() const;
    void SetChecked(bool on);
    Notify OnClick;
protected:
    bool reflect(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    LRESULT wndProc(UINT msg, WPARAM wp, LPARAM lp) override;
private:
    void setState(bool on);
};

// A list of texts. ItemIndex -1: nothing selected; setting an index outside the items
// selects nothing. Item(i) outside the items throws EListError(i).
struct ListOptions {
    bool multiSelect = false;   // extended selection: click, shift-click, control-click
    bool sorted = false;
    int itemHeight = 13;
    std::vector<std::string> items;
    // Items drawn by the layer (owner-drawn, strings kept), so names in any script show
    // even where the window font is a bitmap font.
    bool drawnText = false;
};
class ListBox : public Control {
public:
    ListBox(Control& parent, const Look& look, const ListOptions& opt = {});

    int Count() const;
    std::string Item(int index) const;
    std::vector<std::string> Items() const;
    int Add(const std::string& text);     // index of the new item
    void Insert(int index, const std::string& text);
    void Delete(int index);
    void Clear();

    int ItemIndex() const;                // multiple selection: the focused item
    void SetItemIndex(int index);
    bool Selected(int index) const;
    void SetSelected(int index, bool on);
    int SelCount() const;
    bool MultiSelect() const { return opt_.multiSelect; }

    Notify OnClick;       // selection changed by the user
    Notify OnDblClick;
protected:
    ListBox(const ListOptions& opt) : opt_(opt) {}
    // then: as in create(); runs after the items are in.
    void build(Control& parent, const Look& look, DWORD extraStyle, std::function<void()> then = nullptr);
    bool reflect(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    void applyDpi() override;
    void drawItem(const DRAWITEMSTRUCT& d);
    ListOptions opt_;
};

// A drop-down list of texts (used by the file controls).
struct ComboOptions {
    bool dropDownList = true;   // no edit field
    std::vector<std::string> items;
    int itemHeight = 0;         // 0: as the font gives
    int dropDownHeight = 200;
};
class ComboBox : public Control {
public:
    ComboBox(Control& parent, const Look& look, const ComboOptions& opt = {});
    int Count() const;
    std::string Item(int index) const;
    int Add(const std::string& text);
    void Clear();
    int ItemIndex() const;
    void SetItemIndex(int index);
    std::string Text() const;
    Notify OnChange;      // the user chose another item
protected:
    ComboBox() = default;
    void build(Control& parent, const Look& look, const ComboOptions& opt, DWORD extraStyle,
               std::function<void()> then = nullptr);
    bool reflect(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    void applyDpi() override;
private:
    // The closed box takes the description's height at the DPI: the selection field is
    // what is left of it inside the box's frame.
    void fitClosedHeight();
    int closedHeight_ = 0;       // at 96 DPI
    int fieldHeight_ = 0;        // at 96 DPI; 0: the closed height less the frame
};

// A text with an optional sunken border, fixed size.
struct StaticTextOptions {
    bool sunken = false;
};
// Its text is drawn by the layer, so a path in any script shows.
class StaticText : public Control {
public:
    StaticText(Control& parent, const Look& look, const StaticTextOptions& opt = {});

protected:
    bool reflect(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
};

} // namespace forms
