// A form held by a modal run or a long command: what other programs send it must not act
// on it, and closing it waits for the command's end.
#include "forms/Forms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace forms;

namespace {

FormLook look(const char* caption) {
    FormLook l;
    l.caption = caption;
    l.at = {60, 60, 260, 160};
    l.border = Border::Single;
    return l;
}

struct Panel : Form {
    TToolbarButton97 go;
    GroupBox box;
    RadioButton one, two;
    ListBox list;
    MainMenu menu;
    MenuItem file, save;
    std::vector<std::string> events;
    explicit Panel(Form& owner)
        : Form(look("panel"), &owner),   // owned: closing it only hides it
          go(*this, {.at = {8, 8, 60, 17}, .caption = "Go"}),
          box(*this, {.at = {8, 30, 100, 60}, .caption = "Box ", .tab = 0}),
          one(box, {.at = {8, 16, 80, 17}, .caption = "One", .tab = 0}, {.checked = true}),
          two(box, {.at = {8, 36, 80, 17}, .caption = "Two", .tab = 1}),
          list(*this, {.at = {120, 8, 100, 60}, .tab = 1}, {.items = {"a", "b", "c"}}),
          file("&File"), save("&Save") {
        file.Add(save);
        menu.Add(file);
        SetMenu(menu);
        go.OnClick = [this](Component*) { events.push_back("go"); };
        two.OnClick = [this](Component*) { events.push_back("two"); };
        list.OnClick = [this](Component*) { events.push_back("list"); };
        save.OnClick = [this](Component*) { events.push_back("save"); };
        Loaded();
        Show();
        list.SetItemIndex(0);
    }
    UINT saveCommand() { return GetMenuItemID(GetSubMenu(GetMenu(Handle()), 0), 0); }
};

class Held : public ::testing::Test {
protected:
    static void SetUpTestSuite() { app().Initialize(); }
    Form host{look("host")};
};

// What another program can send a form's windows: none of it acts while the form is
// disabled (as a modal run leaves its owner), all of it does once it is enabled again.
TEST_F(Held, InputSentToADisabledFormDoesNothing) {
    struct Case {
        const char* what;
        void (*send)(Panel&);
        const char* event;
    };
    const Case cases[] = {
        {"BM_CLICK on a flat button", [](Panel& p) { SendMessageA(p.go.Handle(), BM_CLICK, 0, 0); }, "go"},
        {"mouse press and release on a flat button",
         [](Panel& p) {
             SendMessageA(p.go.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
             SendMessageA(p.go.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
         },
         "go"},
        {"BM_CLICK on a radio button", [](Panel& p) { SendMessageA(p.two.Handle(), BM_CLICK, 0, 0); }, "two"},
        {"the radio button's notification to its group",
         [](Panel& p) {
             SendMessageA(p.box.Handle(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(p.two.Handle()), BN_CLICKED),
                          reinterpret_cast<LPARAM>(p.two.Handle()));
         },
         "two"},
        {"a key in a list",
         [](Panel& p) {
             SendMessageA(p.list.Handle(), WM_KEYDOWN, VK_DOWN, 0);
             SendMessageA(p.list.Handle(), WM_KEYUP, VK_DOWN, 0);
         },
         "list"},
        {"a menu command", [](Panel& p) { SendMessageA(p.Handle(), WM_COMMAND, MAKEWPARAM(p.saveCommand(), 0), 0); },
         "save"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Panel p(host);
        EnableWindow(p.Handle(), FALSE);
        c.send(p);
        EXPECT_TRUE(p.events.empty()) << p.events.front();
        EXPECT_TRUE(p.one.Checked());
        EXPECT_EQ(p.list.ItemIndex(), 0);
        EnableWindow(p.Handle(), TRUE);
        c.send(p);
        EXPECT_EQ(p.events, (std::vector<std::string>{c.event}));
    }
}

// Closing a busy form: the close box, WM_CLOSE from outside and the session's end are
// held until the long command ends, and then carried out once. A shutdown that was
// refused and then cancelled asks nothing of the form any more; other closes stay held.
TEST_F(Held, ACloseDuringALongCommandWaitsForItsEnd) {
    struct Msg {
        UINT msg;
        WPARAM wp;
        LRESULT answer;
    };
    const Msg close{WM_CLOSE, 0, 0}, closeBox{WM_SYSCOMMAND, SC_CLOSE, 0},
        query{WM_QUERYENDSESSION, 0, FALSE}, ended{WM_ENDSESSION, TRUE, 0}, cancelled{WM_ENDSESSION, FALSE, 0};
    struct Case {
        const char* what;
        std::vector<Msg> sent;
        bool closes;
    };
    const Case cases[] = {
        {"WM_CLOSE", {close}, true},
        {"SC_CLOSE", {closeBox}, true},
        {"the session asked to end", {query}, true},
        {"the session ending", {ended}, true},
        {"the session asked to end, then ending", {query, ended}, true},
        {"the session asked to end, then cancelled", {query, cancelled}, false},
        {"the close box, then a cancelled shutdown", {closeBox, query, cancelled}, true},
        {"a cancelled shutdown, then WM_CLOSE", {query, cancelled, close}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Panel p(host);
        {
            LongCommand command(p);
            ASSERT_TRUE(command.Started());
            EXPECT_TRUE(p.Busy());
            for (const Msg& m : c.sent) EXPECT_EQ(SendMessageA(p.Handle(), m.msg, m.wp, 0), m.answer);
            EXPECT_TRUE(IsWindowVisible(p.Handle()));
            {
                LongCommand second(p);
                EXPECT_FALSE(second.Started()) << "a second command started inside the first";
            }
            EXPECT_TRUE(p.Busy());
            EXPECT_TRUE(IsWindowVisible(p.Handle())) << "the inner command's end closed the form";
        }
        EXPECT_FALSE(p.Busy());
        EXPECT_EQ(IsWindowVisible(p.Handle()) != FALSE, !c.closes)
            << (c.closes ? "the held close was not carried out" : "closed after a cancelled shutdown");
        // The next command starts with nothing held.
        ShowWindow(p.Handle(), SW_SHOW);
        { LongCommand next(p); }
        EXPECT_TRUE(IsWindowVisible(p.Handle())) << "a close held by the last command closed the next";
    }
}

TEST_F(Held, ALongCommandWithoutACloseLeavesTheFormAndAnIdleFormAnswersTheSessionAsUsual) {
    Panel p(host);
    { LongCommand command(p); }
    EXPECT_TRUE(IsWindowVisible(p.Handle()));
    EXPECT_EQ(SendMessageA(p.Handle(), WM_QUERYENDSESSION, 0, 0), TRUE);
    EXPECT_TRUE(IsWindowVisible(p.Handle()));
}

} // namespace
