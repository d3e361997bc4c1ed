// The forms layer's rules on real windows under Wine: radio groups, list indices,
// timers, gauges, flat buttons, modal runs, message dialogs and the one dispatcher.
#include "forms/Forms.h"
#include "forms/WideText.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

using namespace forms;

namespace {

// Records every dialog and answers it without a person.
struct DialogRecorder {
    // Filled in call order and never emptied here, so a test that counts dialogs makes a new
    // recorder for each case.
    std::vector<MessageRequest> seen;
    // Read at every dialog through the captured this, so a test may change it after construction
    // and the next dialog gets the new answer.
    int answer = mrOk;
    MessageResponder previous;
    // The responder holds this, so the recorder has to stay where it was built, neither copied nor
    // moved, until the destructor takes the responder out again.
    DialogRecorder() {
        previous = SetMessageResponder([this](const MessageRequest& r) {
            seen.push_back(r);
            return answer;
        });
    }
    // Done in the destructor so that a test left early by a failed ASSERT also puts the former
    // responder back. Recorders that overlap must end in reverse order, as scopes do.
    ~DialogRecorder() { SetMessageResponder(previous); }
};

// Empties the thread's message queue through the application's own handler, again and again until
// ms have passed. The do loop gives pump() exactly one pass: with ms 0 the test at the end is
// false at once. The unsigned subtraction stays right when the tick count wraps.
void pump(DWORD ms = 0) {
    DWORD start = GetTickCount();
    do {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) continue;    // tests that end a loop check WM_QUIT themselves
            app().handleMessage(msg);
        }
        // Yields between passes instead of spinning; a pass without a time limit does not sleep at
        // all.
        if (ms) Sleep(5);
    } while (GetTickCount() - start < ms);
}

// The common look of the test forms. w and h are the client size, not the outer one, which the
// client area and centring tests rely on; the place 40, 50 is checked again where a form stays
// uncentred.
FormLook plainLook(const char* caption, int w = 300, int h = 200) {
    FormLook l;
    l.caption = caption;
    l.at = {40, 50, w, h};
    l.border = Border::Single;
    l.maximize = false;
    l.back = clBlack;
    l.font.color = clYellow;
    return l;
}

// A form with two groups of radio buttons, wired to record the clicks.
struct RadioForm : Form {
    // Members are built in the order they are declared, and the buttons take their group as
    // parent, so the groups must stay ahead of the buttons.
    GroupBox g1, g2;
    RadioButton a, b, c, x, y;
    std::vector<std::string> clicks;
    RadioForm()
        : Form(plainLook("radios")),
          g1(*this, {.at = {8, 8, 120, 90}, .caption = "One ", .tab = 0}),
          g2(*this, {.at = {140, 8, 120, 90}, .caption = "Two ", .tab = 1}),
          a(g1, {.at = {8, 16, 90, 17}, .caption = "A", .tab = 0}, {.checked = true}),
          b(g1, {.at = {8, 36, 90, 17}, .caption = "B", .tab = 1}),
          c(g1, {.at = {8, 56, 90, 17}, .caption = "C", .tab = 2}),
          x(g2, {.at = {8, 16, 90, 17}, .caption = "X", .tab = 0}, {.checked = true}),
          y(g2, {.at = {8, 36, 90, 17}, .caption = "Y", .tab = 1}) {
        // r is captured by value, so each handler keeps its own button and can check that the
        // sender it gets is that one. Capturing the loop variable by reference would leave it
        // dangling after the loop.
        for (RadioButton* r : {&a, &b, &c, &x, &y})
            r->OnClick = [this, r](Component* s) {
                EXPECT_EQ(s, r);
                clicks.push_back(r->Caption());
            };
        Loaded();
        Show();
    }
    // Back to A and X checked, no clicks recorded.
    void reset() {
        // Unchecking by code fires nothing, but checking A and X may call their handlers. The
        // record is therefore cleared last, or those clicks would count in the next case.
        for (RadioButton* r : {&a, &b, &c, &x, &y}) r->SetChecked(false);
        a.SetChecked(true);
        x.SetChecked(true);
        clicks.clear();
    }
    // One digit per button in the order a b c x y: "10010" means A and X are checked.
    std::string states() {
        std::string s;
        for (RadioButton* r : {&a, &b, &c, &x, &y}) s += r->Checked() ? '1' : '0';
        return s;
    }
    // Same digit order as states(), so the two strings can be compared directly. It reads the
    // window style itself, not what the control object believes.
    std::string tabStops() {
        std::string s;
        for (RadioButton* r : {&a, &b, &c, &x, &y})
            s += (GetWindowLongA(r->Handle(), GWL_STYLE) & WS_TABSTOP) ? '1' : '0';
        return s;
    }
};

// The application object is set up once for the whole suite and shared by its tests. The title set
// here is the one the error reports and ShowMessage are later expected to carry.
class FormsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        app().Initialize();
        app().SetTitle("Forms test title");
    }
};

// ------------------------------------------------------------ radio buttons

struct RadioCase {
    const char* what;
    // UserClick goes through the button's window with BM_CLICK, the other two call SetChecked on
    // the object. The rules differ: checking by code fires the handler like a click does,
    // unchecking by code does not.
    enum How { UserClick, CodeCheck, CodeUncheck } how;
    char target;           // a, b, c, x or y
    const char* states;    // checked states of a b c x y afterwards
    const char* clicks;    // captions whose handler fired, in order
};

// Each case starts from "10010". Checking B, for example, takes the mark from A but leaves X in
// the other group, giving "01010", and only B's handler fires, not that of A, which lost its mark.
TEST_F(FormsTest, RadioGroupRules) {
    const RadioCase cases[] = {
        {"user checks B", RadioCase::UserClick, 'b', "01010", "B"},
        {"user clicks the checked A again", RadioCase::UserClick, 'a', "10010", ""},
        {"code checks C", RadioCase::CodeCheck, 'c', "00110", "C"},
        {"code checks the checked A", RadioCase::CodeCheck, 'a', "10010", ""},
        {"code unchecks A: nothing fires", RadioCase::CodeUncheck, 'a', "00010", ""},
        {"the other group is left alone", RadioCase::UserClick, 'y', "10001", "Y"},
    };
    RadioForm f;   // one window for all cases: each Wine window teardown costs time
    for (const auto& k : cases) {
        f.reset();
        // Any letter other than a, b, c or x selects Y, so a mistyped target would not be noticed
        // here.
        RadioButton* t = k.target == 'a' ? &f.a : k.target == 'b' ? &f.b : k.target == 'c' ? &f.c
                       : k.target == 'x' ? &f.x : &f.y;
        switch (k.how) {
        case RadioCase::UserClick:
            SendMessageA(t->Handle(), BM_CLICK, 0, 0);   // the button's own mouse path
            break;
        case RadioCase::CodeCheck:
            t->SetChecked(true);
            break;
        case RadioCase::CodeUncheck:
            t->SetChecked(false);
            break;
        }
        pump();
        // Joined into one string, so a single comparison checks which handlers fired, how often
        // and in what order.
        std::string fired;
        for (auto& c : f.clicks) fired += c;
        EXPECT_EQ(f.states(), k.states) << k.what;
        EXPECT_EQ(fired, k.clicks) << k.what;
        // Only the checked button of a group is a tab stop.
        EXPECT_EQ(f.tabStops(), k.states) << k.what;
    }
}

TEST_F(FormsTest, RadioClickedBySpaceKeyChecksIt) {
    RadioForm f;
    f.b.SetFocus();
    SendMessageA(f.b.Handle(), WM_KEYDOWN, VK_SPACE, 0);
    // The last argument describes the key as Windows does for a release: repeat count 1, with the
    // two top bits saying that the key was down and is now going up.
    SendMessageA(f.b.Handle(), WM_KEYUP, VK_SPACE, 0xC0000001);
    pump();
    EXPECT_EQ(f.states(), "01010");
    // Exactly one click for focus, key down and key up together. The ASSERT also guards the index
    // on the next line.
    ASSERT_EQ(f.clicks.size(), 1u);
    EXPECT_EQ(f.clicks[0], "B");
}

// ------------------------------------------------------------ list boxes

struct ListForm : Form {
    GroupBox g;
    ListBox single, multi;
    ListForm()
        : Form(plainLook("lists")), g(*this, {.at = {4, 4, 280, 180}, .caption = "G "}),
          single(g, {.at = {8, 16, 100, 60}, .tab = 0}, {.items = {" 4 Bit", " 8 Bit", "12 Bit", "16 Bit"}}),
          multi(g, {.at = {120, 16, 100, 60}, .tab = 1}, {.multiSelect = true, .items = {"a", "b", "c"}}) {
        Loaded();
        Show();
    }
};

// With four items the valid indices are 0 to 3. Any other value clears the selection; it is
// neither clamped nor ignored. Setting 4 right after 2 shows this: the result is -1, not 2 and not
// 3.
TEST_F(FormsTest, ListIndexRules) {
    ListForm f;
    struct Case { int set; int expect; };
    const Case cases[] = {{2, 2}, {4, -1}, {3, 3}, {-1, -1}, {0, 0}, {100, -1}, {-7, -1}};
    for (const auto& c : cases) {
        f.single.SetItemIndex(c.set);
        EXPECT_EQ(f.single.ItemIndex(), c.expect) << "set " << c.set;
        // The list window is asked as well, so the object cannot pass by merely remembering the
        // number. LB_GETCURSEL also answers -1 when nothing is selected.
        EXPECT_EQ(SendMessageA(f.single.Handle(), LB_GETCURSEL, 0, 0), c.expect) << "set " << c.set;
    }
    f.single.SetItemIndex(3);
    EXPECT_EQ(f.single.Item(f.single.ItemIndex()), "16 Bit");
    // Reading the selected item with nothing selected is the list error with -1.
    f.single.SetItemIndex(4);
    // Caught by hand because the index and text of the error are checked too, which EXPECT_THROW
    // cannot do. If nothing is thrown, the line after the call reports the failure.
    try {
        f.single.Item(f.single.ItemIndex());
        ADD_FAILURE() << "no list error";
    } catch (const EListError& e) {
        EXPECT_EQ(e.index(), -1);
        EXPECT_STREQ(e.what(), "List index out of bounds (-1)");
    }
    // An index equal to the item count is already out of bounds.
    EXPECT_THROW(f.single.Item(4), EListError);
    // The items come back in the order given and with their leading blanks, which are part of the
    // text.
    EXPECT_EQ(f.single.Items(), (std::vector<std::string>{" 4 Bit", " 8 Bit", "12 Bit", "16 Bit"}));
}

TEST_F(FormsTest, MultiSelectListKeepsSelections) {
    ListForm f;
    EXPECT_EQ(f.multi.SelCount(), 0);
    f.multi.SetSelected(0, true);
    f.multi.SetSelected(2, true);
    // Items 0 and 2 are selected together here. Setting the item index below drops both and leaves
    // only item 1, so the count goes from 2 to 1.
    EXPECT_EQ(f.multi.SelCount(), 2);
    EXPECT_TRUE(f.multi.Selected(0));
    EXPECT_FALSE(f.multi.Selected(1));
    EXPECT_TRUE(f.multi.Selected(2));
    f.multi.SetItemIndex(1);                 // selects that one alone
    EXPECT_EQ(f.multi.SelCount(), 1);
    EXPECT_EQ(f.multi.ItemIndex(), 1);
    f.multi.Clear();
    EXPECT_EQ(f.multi.ItemIndex(), -1);
}

TEST_F(FormsTest, UserSelectionFiresOnClick) {
    ListForm f;
    int clicks = 0;
    f.single.OnClick = [&](Component*) { ++clicks; };
    // A click on the second row, as the mouse would send it.
    int h = static_cast<int>(SendMessageA(f.single.Handle(), LB_GETITEMHEIGHT, 0, 0));
    // One and a half row heights down is the middle of the second row: with rows of 16 the click
    // lands at 24, between 16 and 32. The height is asked from the list because it depends on the
    // font.
    LPARAM at = MAKELPARAM(10, h + h / 2);
    SendMessageA(f.single.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(f.single.Handle(), WM_LBUTTONUP, 0, at);
    pump();
    EXPECT_EQ(f.single.ItemIndex(), 1);
    EXPECT_EQ(clicks, 1);
    f.single.SetItemIndex(2);                // code does not fire it
    pump();
    EXPECT_EQ(clicks, 1);
}

// ------------------------------------------------------------ timers

TEST_F(FormsTest, TimerIntervalRules) {
    TTimer t;
    int ticks = 0;
    // Attaching a handler does not start the timer; only an interval other than 0 does.
    t.OnTimer = [&](Component*) { ++ticks; };
    EXPECT_FALSE(t.Running());
    pump(120);
    EXPECT_EQ(ticks, 0) << "interval 0 is stopped";

    t.SetInterval(20);
    EXPECT_TRUE(t.Running());
    pump(200);
    // 200 ms hold about ten periods of 20 ms. Asking for just two leaves room for a slow machine.
    EXPECT_GE(ticks, 2);

    t.SetInterval(0);
    EXPECT_FALSE(t.Running());
    // A tick that was already queued when the timer stopped may still arrive. This short pump lets
    // it through before the count is taken, so the longer one after it must add nothing.
    pump(30);
    int stopped = ticks;
    pump(150);
    EXPECT_EQ(ticks, stopped) << "no ticks once stopped";
}

// The second call comes about 250 ms into a period of 400. Left running, the timer ticks about 150
// ms after that call; restarted, about 400 ms after it. The limit of 300 lies between the two.
TEST_F(FormsTest, SettingTheSameIntervalDoesNotRestartIt) {
    TTimer t;
    DWORD firstTick = 0;
    t.OnTimer = [&](Component*) {
        // Only the first tick is kept, and 0 stands for none yet; later ticks must not move the
        // time.
        if (!firstTick) firstTick = GetTickCount();
    };
    t.SetInterval(400);
    DWORD start = GetTickCount();
    pump(250);
    t.SetInterval(400);              // must not start the period again
    DWORD reset = GetTickCount();
    while (!firstTick && GetTickCount() - start < 2000) pump(5);
    // Without a tick the unsigned subtraction below would give a meaningless number, so the test
    // ends here.
    ASSERT_NE(firstTick, 0u);
    // A restart would put the tick about 400 ms after the second call.
    EXPECT_LT(firstTick - reset, 300u) << "tick came " << firstTick - start << " ms after the start";
}

// ------------------------------------------------------------ gauges

TEST_F(FormsTest, GaugeRepaintsOnlyWhenThePercentageChanges) {
    // The paint counter is compared before and after each step. UpdateWindow paints at once, but
    // only if something was invalidated, so the counter rises just when SetProgress asked for a
    // repaint.
    Form f(plainLook("gauge"));
    TGauge g(f, {.at = {10, 10, 73, 17}});
    f.Show();
    UpdateWindow(f.Handle());
    EXPECT_EQ(g.MaxValue(), 100);
    EXPECT_EQ(g.MinValue(), 0);
    // The new maximum may itself cause a repaint. It is painted out before the counter is first
    // read, so it is not charged to the first step.
    g.SetMaxValue(1000);
    UpdateWindow(g.Handle());
    unsigned paints = g.PaintCount();
    struct Step { long progress; bool repaint; int percent; };
    // With a range of 0 to 1000, ten units make one percent and fractions are cut off: 19 is 1.9 %
    // and shows as 1. Each step is judged against the one before, so their order matters: 1000
    // after 2000 repaints nothing because both show 100.
    const Step steps[] = {
        {5, false, 0},      // 0.5 %: still 0
        {10, true, 1},
        {19, false, 1},
        {500, true, 50},
        {2000, true, 100},  // clamped to the maximum
        {1000, false, 100},
        {-3, true, 0},      // clamped to the minimum
    };
    for (const auto& s : steps) {
        g.SetProgress(s.progress);
        UpdateWindow(g.Handle());
        EXPECT_EQ(g.PercentDone(), s.percent) << s.progress;
        EXPECT_EQ(g.PaintCount() > paints, s.repaint) << s.progress;
        paints = g.PaintCount();
    }
    // The last step set -3, and the gauge kept the clamped value 0, not the number it was given.
    EXPECT_EQ(g.Progress(), 0);
}

TEST_F(FormsTest, GaugeDrawsBarAndPercentage) {
    Form f(plainLook("gauge pixels"));
    TGauge g(f, {.at = {10, 10, 100, 17}});
    f.Show();
    // Half of the default range 0 to 100, so on a gauge 100 wide x = 3 lies in the finished part
    // and x = 96 in the remaining track.
    g.SetProgress(50);
    UpdateWindow(f.Handle());
    HDC dc = GetDC(g.Handle());
    // Border black, left half of the bar black, right half of the track white.
    EXPECT_EQ(GetPixel(dc, 0, 8), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 3, 2), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 96, 2), RGB(255, 255, 255));
    ReleaseDC(g.Handle(), dc);
}

// ------------------------------------------------------------ flat buttons

TEST_F(FormsTest, FlatButtonClicks) {
    Form f(plainLook("buttons"));
    // A tab position is given on purpose of the check below: the button must not become a tab stop
    // even so.
    TToolbarButton97 b(f, {.at = {10, 10, 60, 17}, .caption = "Go", .tab = 3});
    int clicks = 0;
    b.OnClick = [&](Component* s) {
        EXPECT_EQ(s, &b);
        ++clicks;
    };
    f.Show();
    EXPECT_FALSE(GetWindowLongA(b.Handle(), GWL_STYLE) & WS_TABSTOP) << "flat buttons take no focus";

    // SendMessage returns only when the button has handled the message, so the count can be read
    // without pumping.
    SendMessageA(b.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageA(b.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(clicks, 1);
    EXPECT_NE(GetFocus(), b.Handle());

    // Released outside: no click.
    SendMessageA(b.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    // The button is 60 wide, so x = 200 is well outside it. The press began inside, yet the
    // release out there must not count.
    SendMessageA(b.Handle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(200, 5));
    SendMessageA(b.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(200, 5));
    EXPECT_EQ(clicks, 1);

    SendMessageA(b.Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(clicks, 2);
    b.SetEnabled(false);
    SendMessageA(b.Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(clicks, 2) << "a disabled button does not click";
    EXPECT_EQ(b.Caption(), "Go");
}

// ------------------------------------------------------------ dispatcher and error report

TEST_F(FormsTest, HandlerErrorsAreReportedAndGoNoFurther) {
    // raise runs inside the button's handler, so the exception starts where a real handler's
    // would. The expected texts show the rule for the report: a full stop is added to "bad thing",
    // while the list error, which ends in a bracket, stays as it is.
    struct Case {
        const char* what;
        std::function<void()> raise;
        const char* text;
    };
    const Case cases[] = {
        {"list error", [] { throw EListError(-1); }, "List index out of bounds (-1)"},
        {"input/output error", [] { throw EInOutError(2); }, "File not found."},
        {"media player error", [] { throw EMCIDeviceError("The device is not ready"); }, "The device is not ready."},
        {"standard exception", [] { throw std::runtime_error("bad thing"); }, "bad thing."},
    };
    Form f(plainLook("errors"));
    TToolbarButton97 b(f, {.at = {10, 10, 60, 17}, .caption = "Go"});
    f.Show();
    for (const auto& c : cases) {
        // A new recorder for each case, so that seen holds the reports of this case alone.
        DialogRecorder rec;
        bool after = false;
        // The handler refers to variables of this pass of the loop. It is replaced at the start of
        // the next pass before the button is clicked again.
        b.OnClick = [&](Component*) {
            c.raise();
            after = true;
        };
        SendMessageA(b.Handle(), BM_CLICK, 0, 0);   // through a real window procedure
        EXPECT_FALSE(after) << c.what;
        // One report, and control came back here normally: the error did not travel out through
        // SendMessage.
        ASSERT_EQ(rec.seen.size(), 1u) << c.what;
        EXPECT_EQ(rec.seen[0].text, c.text) << c.what;
        EXPECT_TRUE(rec.seen[0].errorReport);
        EXPECT_EQ(rec.seen[0].type, MsgType::Error);
        EXPECT_EQ(rec.seen[0].buttons, static_cast<unsigned>(mbOK));
        EXPECT_EQ(rec.seen[0].title, "Forms test title");
    }
}

TEST_F(FormsTest, ErrorOfAHandlerCalledByCodeStopsTheCallingHandler) {
    RadioForm f;
    DialogRecorder rec;
    bool outerFinished = false;
    // Replaces the recording handler that the form's constructor attached.
    f.c.OnClick = [](Component*) { throw EInOutError(5); };
    f.x.OnClick = nullptr;
    // The outer handler checks C by code; C's handler fails; the error ends the outer
    // handler too and is reported once, as the platform's would be.
    f.y.OnClick = [&](Component*) {
        f.c.SetChecked(true);
        outerFinished = true;
    };
    SendMessageA(f.y.Handle(), BM_CLICK, 0, 0);
    pump();
    EXPECT_FALSE(outerFinished);
    // Two handlers were running, one inside the other, but the error is reported once, where the
    // outermost call was dispatched.
    ASSERT_EQ(rec.seen.size(), 1u);
    EXPECT_EQ(rec.seen[0].text, "File access denied.");
    // The failing handler does not undo the check that called it.
    EXPECT_TRUE(f.c.Checked());
}

TEST_F(FormsTest, TimerErrorDuringAHandlersModalRunStaysInsideTheTick) {
    // A handler shows a modal form; while it runs, a timer's handler fails. The failure
    // is reported at the tick, the modal run goes on, and the first handler finishes.
    Form owner(plainLook("owner of modal"));
    TToolbarButton97 b(owner, {.at = {10, 10, 60, 17}, .caption = "Go"});
    owner.Show();
    DialogRecorder rec;
    // Both timers are made stopped and are started only inside the button's handler, so neither
    // can tick before the modal form exists.
    TTimer failing(0), closer(0);
    failing.OnTimer = [&](Component*) {
        // Stopped before the throw. Otherwise it would fail again at every 20 ms tick and fill the
        // record with reports.
        failing.SetInterval(0);
        throw EInOutError(103);
    };
    bool outerFinished = false;
    int result = mrNone;
    b.OnClick = [&](Component*) {
        Form dlg(plainLook("modal", 100, 60), &owner);
        // The handler refers to dlg, which lives only as long as the click handler. It stops its
        // own timer first, so no later tick can reach a form that is gone.
        closer.OnTimer = [&](Component*) {
            closer.SetInterval(0);
            dlg.SetModalResult(mrOk);
        };
        failing.SetInterval(20);
        // Far longer than the 20 ms of the failing timer, so the error falls inside the modal run
        // and not after it.
        closer.SetInterval(400);
        result = dlg.ShowModal();
        outerFinished = true;
    };
    // Returns only after the whole modal run, since ShowModal is called within the click handler.
    // The results can be checked right away.
    SendMessageA(b.Handle(), BM_CLICK, 0, 0);
    EXPECT_TRUE(outerFinished);
    EXPECT_EQ(result, mrOk);
    ASSERT_EQ(rec.seen.size(), 1u);
    // Codes 2, 5 and 101 have texts of their own in these tests; 103 has none and is reported by
    // its number.
    EXPECT_EQ(rec.seen[0].text, "I/O error 103.");
}

TEST_F(FormsTest, FailedCreationHandlerIsReportedAndTheFormStays) {
    struct Failing : Form {
        bool reachedEnd = false;
        Failing() : Form(plainLook("failing", 200, 100)) {
            // The creation handler runs inside this constructor. Its error is reported there and
            // does not leave the constructor, so the form object is complete and can still be
            // shown.
            Loaded([this](Component*) {
                throw EInOutError(101);
                reachedEnd = true;   // never: the rest of the handler does not run
                CenterOnScreen();
            });
        }
    };
    // Must exist before the form, because the report is made while the form is being constructed.
    DialogRecorder rec;
    Failing f;
    ASSERT_EQ(rec.seen.size(), 1u);
    EXPECT_EQ(rec.seen[0].text, "Disk full.");
    EXPECT_TRUE(rec.seen[0].errorReport);
    EXPECT_FALSE(f.reachedEnd);
    f.Show();
    EXPECT_TRUE(IsWindowVisible(f.Handle()));
    EXPECT_EQ(f.Left(), 40);       // uncentred: its designed place
    EXPECT_EQ(f.Top(), 50);
}

// ------------------------------------------------------------ forms

TEST_F(FormsTest, ClientAreaIsExactWithAndWithoutMenu) {
    // Four combinations: with and without a menu, windows made at once or at first showing. A menu
    // bar takes its height from the window, so the outer size has to grow for the client area to
    // stay 706 by 514.
    for (bool withMenu : {false, true})
    for (bool later : {false, true}) {
        FormLook look = plainLook("size", 706, 514);
        look.windowsAtFirstShow = later;
        Form f(look);
        MainMenu m;
        MenuItem file("&File"), quit("E&xit");
        file.Add(quit);
        m.Add(file);
        if (withMenu) f.SetMenu(m);
        EXPECT_EQ(f.ClientWidth(), 706) << withMenu << later;
        EXPECT_EQ(f.ClientHeight(), 514) << withMenu << later;
        EXPECT_EQ(GetMenu(f.Handle()) != nullptr, withMenu);
        LONG style = GetWindowLongA(f.Handle(), GWL_STYLE);
        EXPECT_TRUE(style & WS_MINIMIZEBOX);
        EXPECT_FALSE(style & WS_MAXIMIZEBOX);
        EXPECT_FALSE(style & WS_THICKFRAME);
    }
}

TEST_F(FormsTest, CentringUsesTheOuterSize) {
    Form f(plainLook("centre", 333, 211));
    f.CenterOnScreen();
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    // Whole-number division drops an odd pixel: on a screen 1024 wide a window of 339 would stand
    // at 685 / 2 = 342. The test has to round the same way as the form does.
    EXPECT_EQ(f.Left(), (sw - f.Width()) / 2);
    EXPECT_EQ(f.Top(), (sh - f.Height()) / 2);
    EXPECT_GT(f.Width(), 333);     // the frame counts
}

TEST_F(FormsTest, MenuEntryFiresItsHandler) {
    Form f(plainLook("menu"));
    MainMenu m;
    MenuItem file("&File"), save("S&ave Options"), sep("-"), quit("E&xit");
    file.Add(save).Add(sep).Add(quit);
    m.Add(file);
    f.SetMenu(m);
    int saves = 0;
    save.OnClick = [&](Component* s) {
        EXPECT_EQ(s, &save);
        ++saves;
    };
    // Position 0 on the menu bar is the File menu. Its entries keep the order they were added in,
    // with the separator at position 1.
    HMENU sub = GetSubMenu(GetMenu(f.Handle()), 0);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(GetMenuItemCount(sub), 3);
    EXPECT_EQ(GetMenuState(sub, 1, MF_BYPOSITION) & MF_SEPARATOR, static_cast<UINT>(MF_SEPARATOR));
    // The message Windows sends when a menu entry is chosen: the entry's identifier in the low
    // word, 0 in the high word and no control handle.
    SendMessageA(f.Handle(), WM_COMMAND, MAKEWPARAM(GetMenuItemID(sub, 0), 0), 0);
    EXPECT_EQ(saves, 1);
}

TEST_F(FormsTest, ModalRunDisablesOwnerAndDeliversOtherTimers) {
    Form owner(plainLook("owner"));
    owner.Show();
    TTimer ownerTimer(10);
    int ownerTicks = 0;
    bool ownerDisabledDuringRun = false;
    // ShowModal does not return until the run ends, so the state of the owner during the run is
    // observed from this tick, which the modal loop delivers.
    ownerTimer.OnTimer = [&](Component*) {
        ++ownerTicks;
        if (!IsWindowEnabled(owner.Handle())) ownerDisabledDuringRun = true;
    };

    // The closing timer starts with interval 0, so it cannot tick until the test sets an interval
    // just before each run.
    struct Dialog : Form {
        TTimer closer;
        explicit Dialog(Form* o) : Form(plainLook("dialog", 100, 60), o), closer(0) {
            closer.OnTimer = [this](Component*) {
                closer.SetInterval(0);
                Close();             // ends the modal run with mrCancel
            };
            Loaded();
        }
    } dlg(&owner);
    dlg.closer.SetInterval(300);
    int result = dlg.ShowModal();
    EXPECT_EQ(result, mrCancel);
    EXPECT_TRUE(ownerDisabledDuringRun);
    EXPECT_GE(ownerTicks, 3) << "the modal loop delivers the owner's timer";
    // After the run the owner is usable again and the dialog is hidden but not destroyed: its
    // handle still works, and the same object is run a second time below.
    EXPECT_TRUE(IsWindowEnabled(owner.Handle()));
    EXPECT_FALSE(IsWindowVisible(dlg.Handle()));

    // A modal result set by a handler ends the run with that result.
    dlg.closer.OnTimer = [&](Component*) {
        dlg.closer.SetInterval(0);
        dlg.SetModalResult(mrOk);
    };
    dlg.closer.SetInterval(50);
    // The first run ended with mrCancel; the second must give its own result, not the one left
    // over.
    EXPECT_EQ(dlg.ShowModal(), mrOk);
}

TEST_F(FormsTest, MessageDialogTypesAndTitles) {
    DialogRecorder rec;
    // Set after the responder was installed, which works because the responder reads the member at
    // each call.
    rec.answer = mrYes;
    EXPECT_EQ(MessageDlg("Info", MsgType::Information), mrYes);
    MessageDlg("Bad", MsgType::Error, mbOK);
    ShowMessage("All done !!");
    MessageDlg("Sure?", MsgType::Custom, mbYes | mbNo);
    ASSERT_EQ(rec.seen.size(), 4u);
    EXPECT_EQ(rec.seen[0].title, kInformationTitle);
    EXPECT_EQ(rec.seen[0].type, MsgType::Information);
    EXPECT_EQ(rec.seen[1].title, kErrorTitle);
    EXPECT_EQ(rec.seen[2].title, "Forms test title");
    EXPECT_EQ(rec.seen[2].text, "All done !!");        // no "." rule outside the error report
    // ShowMessage takes the application's title and a single OK button, unlike the typed dialogs
    // above, whose titles depend on their type.
    EXPECT_EQ(rec.seen[2].buttons, static_cast<unsigned>(mbOK));
    EXPECT_EQ(rec.seen[3].buttons, static_cast<unsigned>(mbYes | mbNo));
    for (const auto& r : rec.seen) EXPECT_FALSE(r.errorReport);
}

TEST_F(FormsTest, TabOrderFollowsTheTabColumn) {
    // third is created before second, so creation order would give the wrong cycle. The box has
    // tab 1 and second sits inside it, which puts second between first (0) and third (2).
    struct TabForm : Form {
        ListBox first, third;
        GroupBox box;
        ListBox second;
        TabForm()
            : Form(plainLook("tabs")),
              first(*this, {.at = {0, 0, 50, 50}, .tab = 0}),
              third(*this, {.at = {60, 0, 50, 50}, .tab = 2}),
              box(*this, {.at = {120, 0, 100, 100}, .caption = "B ", .tab = 1}),
              second(box, {.at = {8, 16, 50, 50}, .tab = 0}) {
            Loaded();
            Show();
        }
    } f;
    std::vector<HWND> cycle;
    HWND h = GetNextDlgTabItem(f.Handle(), nullptr, FALSE);
    // Three controls and four steps: the last step has to come round to the first control again.
    // The test on h ends the walk if no tab stop is found.
    for (int i = 0; i < 4 && h; ++i) {
        cycle.push_back(h);
        h = GetNextDlgTabItem(f.Handle(), h, FALSE);
    }
    std::vector<HWND> want{f.first.Handle(), f.second.Handle(), f.third.Handle(), f.first.Handle()};
    EXPECT_EQ(cycle, want);
}

// A form whose windows wait for its first showing is the same form once shown: the same
// sizes, items, fonts and tab order as one made at once; nothing of it exists before.
TEST_F(FormsTest, WindowsMadeAtFirstShowMatchWindowsMadeAtOnce) {
    struct LaterForm : Form {
        ListBox first;
        GroupBox box;
        ComboBox second;
        Label label;
        int created = 0;
        explicit LaterForm(bool later)
            : Form([&] { FormLook l = plainLook(later ? "made later" : "made at once"); l.windowsAtFirstShow = later; return l; }()),
              first(*this, {.at = {0, 0, 50, 60}, .tab = 1}, {.items = {"one", "two"}}),
              box(*this, {.at = {120, 0, 120, 100}, .caption = "B ", .tab = 0}),
              second(box, {.at = {8, 16, 90, 21}, .tab = 0}, {.items = {"x", "y", "z"}}),
              label(*this, {.at = {0, 120, 10, 10}, .caption = "A label sized to its longer text",
                            .font = FontSpec{.name = "Courier New", .height = -12, .bold = true}}, {.autoSize = true}) {
            // For the later form no window exists yet, so the font has to be remembered and given
            // to the list when its window is made.
            first.SetFont(FontSpec{.name = "Courier New", .height = -16, .bold = true});
            Loaded([this](Component*) { ++created; });
        }
        std::vector<HWND> tabCycle() {
            std::vector<HWND> cycle;
            HWND h = GetNextDlgTabItem(Handle(), nullptr, FALSE);
            // Two tab stops and three steps, so the cycle ends where it began.
            for (int i = 0; i < 3 && h; ++i) {
                cycle.push_back(h);
                h = GetNextDlgTabItem(Handle(), h, FALSE);
            }
            return cycle;
        }
    };
    LaterForm now(false), later(true);
    // Created, its creation handler run, and not one window of it made.
    EXPECT_EQ(later.created, 1);
    // FindWindowA and HasWindow look without touching the form's contents. They must come before
    // the Caption call below, which makes the windows.
    EXPECT_EQ(FindWindowA(nullptr, "made later"), nullptr);
    for (Control* c : std::initializer_list<Control*>{&later, &later.first, &later.box, &later.second, &later.label})
        EXPECT_FALSE(c->HasWindow());
    EXPECT_EQ(later.label.Caption(), "A label sized to its longer text");  // reading makes them
    EXPECT_TRUE(later.HasWindow() && later.label.HasWindow() && later.second.HasWindow());
    EXPECT_EQ(FindWindowA(nullptr, "made later"), later.Handle());
    EXPECT_EQ(GetParent(later.second.Handle()), later.box.Handle());
    now.Show();
    later.Show();
    // Making and showing the windows must not run the creation handler a second time.
    EXPECT_EQ(later.created, 1);
    EXPECT_EQ(later.label.Width(), now.label.Width());
    EXPECT_EQ(later.label.Height(), now.label.Height());
    EXPECT_GT(later.label.Width(), 150);   // sized to its text, not left at its designed 10
    EXPECT_EQ(later.first.Count(), 2);
    EXPECT_EQ(later.second.Count(), 3);
    EXPECT_EQ(later.second.Height(), now.second.Height());
    // The font handles themselves are equal, so two forms asking for the same font share one. The
    // next check rules out that every control simply has the same font.
    EXPECT_EQ(SendMessageA(later.first.Handle(), WM_GETFONT, 0, 0), SendMessageA(now.first.Handle(), WM_GETFONT, 0, 0));
    EXPECT_NE(SendMessageA(later.first.Handle(), WM_GETFONT, 0, 0), SendMessageA(later.second.Handle(), WM_GETFONT, 0, 0));
    // box has tab 0 and first has tab 1, so the cycle starts with second inside the box although
    // first was created earlier.
    EXPECT_EQ(later.tabCycle(), (std::vector<HWND>{later.second.Handle(), later.first.Handle(), later.second.Handle()}));
}

TEST_F(FormsTest, ClipboardRoundTrip) {
    ClipboardSetText("mailto:someone@example.org");
    EXPECT_EQ(ClipboardText(), "mailto:someone@example.org");
    // Other programs read the UTF-16 form: it holds the characters, not the code page's bytes.
    ClipboardSetText("https://example.org/Ελλάδα/日本");
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE h = GetClipboardData(CF_UNICODETEXT);
    // The memory behind the handle belongs to the clipboard, so the text is copied before the
    // clipboard is closed, and the handle is not freed. A missing format gives "(none)", which
    // makes the failure readable.
    const std::wstring wide = h ? static_cast<const wchar_t*>(GlobalLock(h)) : L"(none)";
    if (h) GlobalUnlock(h);
    CloseClipboard();
    EXPECT_EQ(wide, L"https://example.org/Ελλάδα/日本");
    EXPECT_EQ(ClipboardText(), "https://example.org/Ελλάδα/日本");
}

} // namespace

// Our drawing of names: a text the window font cannot show is drawn in a face that can,
// and an ASCII text looks exactly as the ANSI drawing made it.
namespace {
// An off-screen picture of 240 by 20 pixels in a given font. Each drawing starts on a clean white
// ground and comes back as plain pixel values, so two ways of drawing a text can be compared
// exactly.
struct Canvas {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp;
    HGDIOBJ oldBmp, oldFont;
    // One DWORD per pixel; at 32 bits a row needs no padding, so 240 * 20 values hold the whole
    // picture.
    std::vector<DWORD> px = std::vector<DWORD>(240 * 20);
    explicit Canvas(const FontSpec& f) {
        BITMAPINFO bi{};
        // The negative height puts the top row first in memory.
        bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 240, -20, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        oldBmp = SelectObject(dc, bmp);
        oldFont = SelectObject(dc, fontHandle(f));
    }
    ~Canvas() {
        // The original objects go back in first, because a bitmap must not be deleted while it is
        // selected into a device context. The font comes from fontHandle and is not deleted here.
        SelectObject(dc, oldFont);
        SelectObject(dc, oldBmp);
        DeleteObject(bmp);
        DeleteDC(dc);
    }
    template <typename Draw>
    std::vector<DWORD> pixels(Draw draw) {
        RECT r{0, 0, 240, 20};
        FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        SetBkMode(dc, TRANSPARENT);
        draw(&r);
        // GDI may hold drawing calls back in a batch; they have to be finished before the pixels
        // are read.
        GdiFlush();
        BITMAPINFO bi{};
        bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 240, -20, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        GetDIBits(dc, bmp, 0, 20, px.data(), &bi, DIB_RGB_COLORS);
        // Returns a copy, so an earlier result stays intact when the next call overwrites px.
        return px;
    }
};
} // namespace

std::size_t inked(const std::vector<DWORD>& px) {
    std::size_t n = 0;
    // The top byte of a 32-bit pixel carries no colour and is masked off; whatever is not pure
    // white then counts as ink. The number serves only the failure messages.
    for (DWORD p : px) n += (p & 0xFFFFFF) != 0xFFFFFF;
    return n;
}

TEST(DrawnText, NamesInAnyScriptShowAndAsciiLooksAsBefore) {
    {
        Canvas c(FontSpec{});   // the window font of every control that shows names
        const UINT fmt = DT_SINGLELINE | DT_NOPREFIX;
        // Unassigned characters show as the face's box whatever the face: real names must not.
        for (const char* name : {"日本の歌", "Ελλάδα", "Сплин"}) {
            // One unassigned character for each UTF-16 unit of the name, six for "Ελλάδα", so a
            // name drawn as nothing but boxes would match this picture.
            const std::wstring unassigned(Widen(name).size(), L'\x0378');
            const auto boxes = c.pixels([&](RECT* r) { DrawWideText(c.dc, unassigned, r, fmt); });
            const auto drawn = c.pixels([&](RECT* r) { DrawAnsiText(c.dc, name, r, fmt); });
            EXPECT_TRUE(drawn != boxes) << name << ": " << inked(drawn) << " inked pixels, "
                                        << inked(boxes) << " for the boxes";
        }
        // The ANSI drawing converts with the font's character set (Windows-1252), ours with the code page.
        const std::pair<const char*, const char*> same[] = {
            {"Add to list", "Add to list"},
            {"C:\\Program Files\\Vexa Encoder\\", "C:\\Program Files\\Vexa Encoder\\"},
            {"Caf\xe9 \xd1" "and\xfa", "Café Ñandú"},
        };
        for (const auto& [ansi, utf8] : same) {
            // The reference picture, drawn by Windows from single-byte text. In the last pair é is
            // the one byte E9 here and two bytes in the UTF-8 text, yet both drawings must agree
            // in every pixel.
            const auto before = c.pixels([&](RECT* r) { DrawTextA(c.dc, ansi, -1, r, fmt); });
            EXPECT_TRUE(c.pixels([&](RECT* r) { DrawAnsiText(c.dc, utf8, r, fmt); }) == before)
                << utf8 << ": " << inked(before) << " inked pixels before";
        }
    }
}
