// The preview handlers on the real main window, real wave files and real MCI playback
// under Wine (with the PulseAudio null sink the test command starts). Buttons and lists
// are driven with the mouse messages a user's clicks send; the timer ticks through the
// message loop as in the program.
#include "forms/Errors.h"
#include "app/Main.h"
#include "files/dirchoose.h"
#include "PreviewTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <mmsystem.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace previewtest;

namespace {

const unsigned long kStep = 450;   // one position step of Wine's wave device, with room

// ---------------------------------------------------------------- user actions

void clickAt(HWND h, int x, int y, WPARAM keys = 0) {
    const LPARAM p = MAKELPARAM(x, y);
    SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON | keys, p);
    SendMessageA(h, WM_LBUTTONUP, keys, p);
}

void click(forms::Control& c) { clickAt(c.Handle(), c.Width() / 2, c.Height() / 2); }

// A click on entry `index` of a list; keys may add MK_CONTROL.
void clickItem(forms::ListBox& list, int index, WPARAM keys = 0) {
    RECT r{};
    SendMessageA(list.Handle(), LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    clickAt(list.Handle(), r.left + 20, (r.top + r.bottom) / 2, keys);
}

// The user's choice of a line in a drop-down list: the selection, then the notification.
void chooseLine(forms::ComboBox& box, const std::string& line) {
    HWND h = box.Handle();
    const LRESULT i = SendMessageA(h, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                   reinterpret_cast<LPARAM>(line.c_str()));
    ASSERT_GE(i, 0) << "no line " << line;
    SendMessageA(h, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
    SendMessageA(GetParent(h), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), CBN_SELCHANGE), reinterpret_cast<LPARAM>(h));
}

int lineOf(const forms::ListBox& list, const std::string& text) {
    const std::vector<std::string> items = list.Items();
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] == text) return static_cast<int>(i);
    return -1;
}

// ---------------------------------------------------------------- the folder of files

// A folder of this run with waves made by sox, a text file posing as a wave, and a note.
struct Folder {
    std::string dir;
    Folder() {
        dir = scratchDir() + "\\browse";
        CreateDirectoryA(dir.c_str(), nullptr);
        copy("tone3s.wav", "a_tone.wav");
        copy("short.wav", "b_short.wav");
        copy("stereo2s.wav", "c_stereo.wav");
        writeScratchFile("browse\\x.wav", "Just some text.\r\n");
        writeScratchFile("browse\\notes.txt", "Not a wave.\r\n");
    }
    void copy(const char* from, const char* to) const {
        CopyFileA(wavePath(from).c_str(), (dir + "\\" + to).c_str(), FALSE);
    }
    std::string path(const std::string& name) const { return dir + "\\" + name; }
};

// ---------------------------------------------------------------- the two sides

struct Side {
    const char* name;
    const char* owner;
    forms::TToolbarButton97 TInstalize::*play;
    forms::TToolbarButton97 TInstalize::*pause;
    forms::TToolbarButton97 TInstalize::*stop;
    forms::TGauge TInstalize::*gauge;
    forms::TGauge TInstalize::*otherGauge;
};
const Side kSource{"source side", "player1", &TInstalize::Play, &TInstalize::Pause, &TInstalize::Stop,
                   &TInstalize::Gauge1, &TInstalize::Gauge2};
const Side kList{"list side", "player2", &TInstalize::Play2, &TInstalize::Pause2, &TInstalize::Stop2,
                 &TInstalize::Gauge2, &TInstalize::Gauge1};

// ---------------------------------------------------------------- fixture

class Preview : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        forms::app().Initialize(GetModuleHandleA(nullptr));
        if (!choosedir) choosedir = new Tchoosedir();
    }

    void SetUp() override {
        forms::SetMessageResponder([this](const forms::MessageRequest& r) {
            shown.push_back(r);
            return static_cast<int>(forms::mrOk);
        });
        ASSERT_TRUE(SetCurrentDirectoryA(folder.dir.c_str()));
        form = std::make_unique<TInstalize>();
        // Watch every tick: the gauge after it, and whether the tick gave the player up.
        forms::Notify inner = form->Timer.OnTimer;
        form->Timer.OnTimer = [this, inner](forms::Component* s) {
            const std::string before = PlayerOwner;
            inner(s);
            ++ticks;
            if (!before.empty() && PlayerOwner.empty()) ++endsSeen;
            afterTick.push_back({PlayerOwner, form->Gauge1.Progress(), form->Gauge2.Progress()});
        };
        form->Show();
        pumpFor(50);
        // The batch list: the folder's files, the way "Add to list" writes them.
        for (const char* n : {"a_tone.wav", "b_short.wav", "c_stereo.wav", "x.wav"}) {
            form->files2.Add(n);
            form->Compfiles.Add(folder.path(n));
        }
    }

    void TearDown() override {
        form.reset();
        forms::SetMessageResponder(nullptr);
        SetCurrentDirectoryA("C:\\");
    }

    TInstalize& w() { return *form; }
    forms::TGauge& gauge(const Side& s) { return w().*s.gauge; }
    forms::TGauge& otherGauge(const Side& s) { return w().*s.otherGauge; }
    void press(forms::TToolbarButton97 TInstalize::*b) { click(w().*b); }

    // Makes `name` the side's file: the focused and only selected entry of its list.
    void choose(const Side& s, const std::string& name) {
        forms::ListBox& list = (&s == &kSource) ? static_cast<forms::ListBox&>(w().Files) : w().files2;
        const int i = lineOf(list, name);
        ASSERT_GE(i, 0) << name << " is not in the list";
        clickItem(list, i);
        ASSERT_TRUE(list.Selected(i));
    }

    std::string mode() { return mciMode(w().Player.DeviceID()); }
    // A play request returns before the device has started: give it a moment.
    bool playing() {
        return waitFor([&] { return w().Player.IsOpen() && mode() == "playing"; }, 1000);
    }

    std::vector<std::string> texts() const {
        std::vector<std::string> t;
        for (const auto& r : shown) t.push_back(r.text);
        return t;
    }

    Folder folder;
    std::unique_ptr<TInstalize> form;
    std::vector<forms::MessageRequest> shown;
    unsigned long ticks = 0;
    unsigned long endsSeen = 0;
    struct TickState { std::string owner; long g1, g2; };
    std::vector<TickState> afterTick;   // owner and gauges after each tick
};

// The state a test can see from outside: owner, timer, gauges.
struct Snapshot {
    std::string owner;
    unsigned interval;
    long g1, g1max, g2, g2max;
    bool operator==(const Snapshot& o) const {
        return owner == o.owner && interval == o.interval && g1 == o.g1 && g1max == o.g1max && g2 == o.g2 &&
               g2max == o.g2max;
    }
};
std::ostream& operator<<(std::ostream& os, const Snapshot& s) {
    return os << "{owner '" << s.owner << "', timer " << s.interval << ", Gauge1 " << s.g1 << "/" << s.g1max
              << ", Gauge2 " << s.g2 << "/" << s.g2max << "}";
}
Snapshot snap(TInstalize& f) {
    return {PlayerOwner, f.Timer.Interval(), f.Gauge1.Progress(), f.Gauge1.MaxValue(), f.Gauge2.Progress(),
            f.Gauge2.MaxValue()};
}

// ---------------------------------------------------------------- tests

TEST_F(Preview, StartsIdleWithBothGaugesAtZeroOfAHundred) {
    EXPECT_EQ(snap(w()), (Snapshot{"", 0, 0, 100, 0, 100}));
    EXPECT_FALSE(w().Player.IsOpen());
}

TEST_F(Preview, PlayPauseResumeAndStopOnEitherSide) {
    for (const Side* s : {&kSource, &kList}) {
        SCOPED_TRACE(s->name);
        otherGauge(*s).SetProgress(40);   // left over from an earlier preview on the other side
        choose(*s, "a_tone.wav");
        press(s->play);
        ASSERT_TRUE(shown.empty()) << shown.front().text;
        EXPECT_EQ(PlayerOwner, s->owner);
        EXPECT_EQ(w().Player.FileName, folder.path("a_tone.wav"));
        EXPECT_TRUE(playing());
        EXPECT_EQ(w().Timer.Interval(), 1u);
        EXPECT_TRUE(w().Timer.Running());
        EXPECT_EQ(gauge(*s).MaxValue(), w().Player.Length());
        EXPECT_EQ(otherGauge(*s).Progress(), 0);

        // The gauge follows the playback.
        ASSERT_TRUE(waitFor([&] { return gauge(*s).Progress() >= 500; }, 3000)) << "the gauge never moved";
        EXPECT_LE(gauge(*s).Progress(), w().Player.Position());
        EXPECT_EQ(otherGauge(*s).Progress(), 0);

        // Pause on the other side does nothing; pause on this side holds sound and gauge.
        press(s == &kSource ? kList.pause : kSource.pause);
        EXPECT_EQ(mode(), "playing");
        press(s->pause);
        EXPECT_EQ(mode(), "paused");
        pumpFor(100);
        const long held = gauge(*s).Progress();
        pumpFor(2 * kStep);
        EXPECT_EQ(gauge(*s).Progress(), held);
        EXPECT_EQ(PlayerOwner, s->owner);

        // Pause again resumes; pause and Play resume too, from where it stood.
        press(s->pause);
        EXPECT_EQ(mode(), "playing");
        EXPECT_TRUE(waitFor([&] { return gauge(*s).Progress() > held; }, 2 * kStep + 500));
        press(s->pause);
        EXPECT_EQ(mode(), "paused");
        pumpFor(100);
        const long held2 = gauge(*s).Progress();
        press(s->play);
        EXPECT_EQ(mode(), "playing");
        EXPECT_EQ(PlayerOwner, s->owner);
        EXPECT_GE(w().Player.Position(), held2);
        EXPECT_TRUE(waitFor([&] { return gauge(*s).Progress() > held2; }, 2 * kStep + 500));

        // Stop on the other side does nothing; on this side it ends the preview.
        press(s == &kSource ? kList.stop : kSource.stop);
        EXPECT_EQ(mode(), "playing");
        EXPECT_EQ(PlayerOwner, s->owner);
        press(s->stop);
        EXPECT_EQ(mode(), "stopped");
        EXPECT_EQ(PlayerOwner, "");
        EXPECT_EQ(w().Timer.Interval(), 0u);
        EXPECT_FALSE(w().Timer.Running());
        EXPECT_EQ(gauge(*s).Progress(), 0);
        EXPECT_TRUE(w().Player.IsOpen());   // the device stays open on its file
        EXPECT_TRUE(shown.empty());
    }
}

TEST_F(Preview, PlayOnTheOtherSideTakesThePlayerOver) {
    choose(kList, "c_stereo.wav");
    press(kList.play);
    ASSERT_TRUE(waitFor([&] { return w().Gauge2.Progress() > 0; }, 3000));

    // Nothing eligible on the source side: the list side plays on and keeps the player.
    press(kSource.play);
    EXPECT_EQ(PlayerOwner, "player2");
    EXPECT_TRUE(playing());
    EXPECT_EQ(w().Player.FileName, folder.path("c_stereo.wav"));

    choose(kSource, "a_tone.wav");
    press(kSource.play);
    EXPECT_EQ(PlayerOwner, "player1");
    EXPECT_EQ(w().Player.FileName, folder.path("a_tone.wav"));
    EXPECT_TRUE(playing());
    EXPECT_EQ(openMciDevices(), 1);   // the list side's device was closed, so its sound stopped
    EXPECT_EQ(w().Gauge2.Progress(), 0);
    EXPECT_EQ(w().Gauge1.MaxValue(), 3000);
    EXPECT_TRUE(waitFor([&] { return w().Gauge1.Progress() > 0; }, 3000));
    EXPECT_EQ(w().Gauge2.Progress(), 0);
    EXPECT_TRUE(shown.empty());
}

TEST_F(Preview, APreviewPlayedToItsEndGivesThePlayerUpAndPlaysAgainFromTheStart) {
    for (const Side* s : {&kSource, &kList}) {
        SCOPED_TRACE(s->name);
        // Two seconds, not the short wave: Wine's wave device reports as played what it has
        // queued, up to two buffers of a third of a second each, so a wave shorter than that
        // can read as finished the moment it starts.
        choose(*s, "c_stereo.wav");
        press(s->play);
        const long length = w().Player.Length();
        ASSERT_EQ(gauge(*s).MaxValue(), length);
        // The gauge reaches its maximum, stands there for one tick, then drops to 0.
        const unsigned long ends = endsSeen;
        afterTick.clear();
        ASSERT_TRUE(waitFor([&] { return endsSeen > ends; }, 8000)) << "the end was never seen";
        ASSERT_GE(afterTick.size(), 2u);
        const TickState& full = afterTick[afterTick.size() - 2];
        const TickState& end = afterTick.back();
        EXPECT_EQ(full.owner, s->owner);
        EXPECT_EQ(s == &kSource ? full.g1 : full.g2, length) << "the tick before the end left the gauge short";
        EXPECT_EQ(end.owner, "");
        EXPECT_EQ(s == &kSource ? end.g1 : end.g2, 0);
        EXPECT_EQ(snap(w()).owner, "");
        EXPECT_EQ(gauge(*s).Progress(), 0);
        EXPECT_EQ(w().Timer.Interval(), 0u);
        EXPECT_FALSE(w().Timer.Running());
        // The device stays open at its end. It may go on draining its queued buffers for a
        // while, long on a loaded machine: the wait is for the stop, not a measure of it.
        EXPECT_TRUE(waitFor([&] { return mode() == "stopped"; }, 8000));
        EXPECT_EQ(w().Player.Position(), length);

        // A tick more changes nothing: the timer is stopped.
        const unsigned long t = ticks;
        pumpFor(100);
        EXPECT_EQ(ticks, t);

        // Play again: the file opens afresh and plays from its start.
        press(s->play);
        EXPECT_EQ(PlayerOwner, s->owner);
        EXPECT_TRUE(playing());
        EXPECT_LT(w().Player.Position(), length);
        EXPECT_TRUE(waitFor([&] { return endsSeen > ends + 1; }, 8000));
    }
    EXPECT_TRUE(shown.empty());
}

TEST_F(Preview, PlayWithNothingEligibleDoesNothing) {
    struct Case {
        const char* what;
        std::function<void(Preview&)> prepare;
        const Side* side;
    };
    const std::vector<Case> cases = {
        {"source: no entry selected", [](Preview&) {}, &kSource},
        {"source: the focused entry not selected (control-click took it out)",
         [](Preview& t) {
             t.choose(kSource, "a_tone.wav");
             clickItem(t.w().Files, lineOf(t.w().Files, "a_tone.wav"), MK_CONTROL);
         },
         &kSource},
        {"source: a selected note under all files",
         [](Preview& t) {
             chooseLine(t.w().Filter, "All files (*.*)");
             t.choose(kSource, "notes.txt");
         },
         &kSource},
        {"list: nothing selected in files2", [](Preview&) {}, &kList},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        form.reset();
        SetUp();
        c.prepare(*this);
        const Snapshot before = snap(w());
        press(c.side->play);
        EXPECT_EQ(snap(w()), before);
        EXPECT_FALSE(w().Player.IsOpen());
        EXPECT_EQ(openMciDevices(), 0);
        EXPECT_TRUE(shown.empty());
    }
}

TEST_F(Preview, NothingEligibleOnOneSideLeavesTheOtherSidePlaying) {
    for (const Side* s : {&kSource, &kList}) {
        SCOPED_TRACE(s->name);
        form.reset();
        SetUp();
        const Side& other = (s == &kSource) ? kList : kSource;
        choose(other, "a_tone.wav");
        press(other.play);
        ASSERT_TRUE(waitFor([&] { return gauge(other).Progress() > 0; }, 3000));
        // The side pressed has nothing selected in its list.
        press(s->play);
        EXPECT_EQ(PlayerOwner, other.owner);
        EXPECT_TRUE(playing());
        EXPECT_GT(gauge(other).Progress(), 0);
    }
}

TEST_F(Preview, ListSidePlaysTheFocusedEntryEvenWhenItIsNotSelected) {
    clickItem(w().files2, 0);                      // a_tone.wav selected
    clickItem(w().files2, 2, MK_CONTROL);          // c_stereo.wav added: focus on it
    clickItem(w().files2, 2, MK_CONTROL);          // and taken out again: focus stays
    ASSERT_EQ(w().files2.ItemIndex(), 2);
    ASSERT_FALSE(w().files2.Selected(2));
    ASSERT_EQ(w().files2.SelCount(), 1);
    press(kList.play);
    EXPECT_EQ(w().Player.FileName, folder.path("c_stereo.wav"));
    EXPECT_EQ(PlayerOwner, "player2");
    EXPECT_TRUE(playing());
}

TEST_F(Preview, AfterTheListsChangeStopDoesNothingAndTheSoundPlaysOn) {
    struct Case {
        const char* what;
        std::function<void(Preview&)> change;
    };
    const std::vector<Case> cases = {
        {"Add to list", [](Preview& t) { click(t.w().Add); }},
        {"a click in files2", [](Preview& t) { clickItem(t.w().files2, 1); }},
    };
    for (const Case& c : cases) {
        for (const Side* s : {&kSource, &kList}) {
            SCOPED_TRACE(std::string(c.what) + ", " + s->name);
            form.reset();
            SetUp();
            choose(*s, "a_tone.wav");
            press(s->play);
            ASSERT_TRUE(waitFor([&] { return gauge(*s).Progress() > 0; }, 3000));
            c.change(*this);
            EXPECT_EQ(PlayerOwner, "");
            EXPECT_EQ(w().Timer.Interval(), 1u);   // detached: the timer ticks on, to no effect
            const long stuck = gauge(*s).Progress();
            for (const Side* any : {&kSource, &kList}) {
                press(any->stop);
                press(any->pause);
            }
            EXPECT_EQ(mode(), "playing");
            const long pos = w().Player.Position();
            EXPECT_TRUE(waitFor([&] { return w().Player.Position() > pos; }, 2 * kStep + 500));
            EXPECT_EQ(gauge(*s).Progress(), stuck);
            EXPECT_TRUE(shown.empty());
        }
    }
}

TEST_F(Preview, ControlClickingTheFocusedEntryKeepsThePreviewSoPlayResumesIt) {
    choose(kSource, "a_tone.wav");
    press(kSource.play);
    ASSERT_TRUE(waitFor([&] { return w().Gauge1.Progress() >= 300; }, 3000));
    press(kSource.pause);
    pumpFor(100);
    const long held = w().Player.Position();
    const unsigned device = w().Player.DeviceID();
    clickItem(w().Files, lineOf(w().Files, "a_tone.wav"), MK_CONTROL);   // focus stays; selection goes
    ASSERT_EQ(w().Files.FileName(), "");
    EXPECT_EQ(PlayerOwner, "player1");
    press(kSource.play);
    EXPECT_EQ(w().Player.DeviceID(), device);
    EXPECT_EQ(mode(), "playing");
    EXPECT_GE(w().Player.Position(), held);
    EXPECT_TRUE(waitFor([&] { return w().Gauge1.Progress() > held; }, 2 * kStep + 500));
    EXPECT_TRUE(shown.empty());
}

TEST_F(Preview, ANewChoiceThenPlayStartsTheNewFile) {
    choose(kSource, "a_tone.wav");
    press(kSource.play);
    ASSERT_TRUE(waitFor([&] { return w().Player.Position() >= 600; }, 3000));
    choose(kSource, "c_stereo.wav");
    press(kSource.play);
    EXPECT_EQ(w().Player.FileName, folder.path("c_stereo.wav"));
    EXPECT_EQ(w().Gauge1.MaxValue(), 2000);
    EXPECT_LT(w().Player.Position(), 600);
    EXPECT_EQ(openMciDevices(), 1);
}

TEST_F(Preview, AFailedOpeningShowsTheMciErrorAndLeavesTheOtherSideOrphaned) {
    // The system's text for this file, asked through MCI's string interface.
    char ret[64];
    const MCIERROR err =
        mciSendStringA(("open \"" + folder.path("x.wav") + "\" alias probe").c_str(), ret, sizeof ret, nullptr);
    ASSERT_NE(err, 0u) << "a text file opened as a wave";
    char text[256] = {};
    ASSERT_TRUE(mciGetErrorStringA(err, text, sizeof text));

    for (const Side* s : {&kSource, &kList}) {
        SCOPED_TRACE(s->name);
        form.reset();
        shown.clear();
        SetUp();
        const Side& other = (s == &kSource) ? kList : kSource;
        // x.wav chosen on this side first; then the other side's choice and Play, which
        // leave this side's list as it was.
        choose(*s, "x.wav");
        choose(other, "a_tone.wav");
        press(other.play);
        ASSERT_TRUE(waitFor([&] { return gauge(other).Progress() > 0; }, 3000));
        const Snapshot before = snap(w());
        press(s->play);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(shown[0].errorReport);
        EXPECT_EQ(shown[0].text, forms::reportText(text));
        EXPECT_FALSE(w().Player.IsOpen());
        EXPECT_EQ(openMciDevices(), 0);     // the other side's sound has stopped
        // Owner, timer and gauges as they were; the ticks keep the orphaned gauge still.
        pumpFor(2 * kStep);
        Snapshot after = snap(w());
        EXPECT_EQ(after, before);
        EXPECT_GE(gauge(other).Progress(), 0);
        EXPECT_LE(gauge(other).Progress(), gauge(other).MaxValue());
    }
}

TEST_F(Preview, AClosedDeviceReportsNoMciDeviceOpenUntilAClickInFiles2) {
    for (const Side* s : {&kSource, &kList}) {
        SCOPED_TRACE(s->name);
        form.reset();
        shown.clear();
        SetUp();
        choose(*s, "a_tone.wav");
        press(s->play);
        ASSERT_TRUE(waitFor([&] { return gauge(*s).Progress() >= 300; }, 3000));
        // What a batch does first; a batch that stopped at its error leaves it so.
        w().Player.Close();
        const Snapshot orphaned = snap(w());
        pumpFor(2 * kStep);
        EXPECT_EQ(snap(w()), orphaned) << "ticks on a closed device must leave the gauge alone";

        for (auto b : {s->play, s->pause, s->stop}) press(b);
        EXPECT_EQ(texts(), (std::vector<std::string>(3, "No MCI device open.")));
        for (const auto& r : shown) EXPECT_TRUE(r.errorReport);
        EXPECT_EQ(snap(w()), orphaned);

        shown.clear();
        clickItem(w().files2, 1);
        EXPECT_EQ(PlayerOwner, "");
        for (const Side* any : {&kSource, &kList}) {
            press(any->pause);
            press(any->stop);
        }
        EXPECT_TRUE(shown.empty());
        EXPECT_FALSE(w().Player.IsOpen());
    }
}

TEST_F(Preview, ASuccessfulPlayOnTheOtherSideEndsTheOrphanedState) {
    choose(kList, "c_stereo.wav");   // chosen first; the source side's choice leaves it
    choose(kSource, "a_tone.wav");
    press(kSource.play);
    ASSERT_TRUE(waitFor([&] { return w().Gauge1.Progress() > 0; }, 3000));
    w().Player.Close();
    const long stuck = w().Gauge1.Progress();
    pumpFor(kStep);
    EXPECT_EQ(w().Gauge1.Progress(), stuck);
    press(kList.play);
    EXPECT_EQ(PlayerOwner, "player2");
    EXPECT_EQ(w().Player.FileName, folder.path("c_stereo.wav"));
    EXPECT_TRUE(playing());
    EXPECT_EQ(w().Gauge1.Progress(), 0);
    EXPECT_EQ(w().Gauge2.MaxValue(), 2000);
    EXPECT_TRUE(shown.empty());
}

TEST_F(Preview, TheGaugeRepaintsOnlyWhenItsPercentageChanges) {
    choose(kSource, "a_tone.wav");
    press(kSource.play);
    pumpFor(50);
    const unsigned paints0 = w().Gauge1.PaintCount();
    afterTick.clear();
    int percent = w().Gauge1.PercentDone();
    ASSERT_TRUE(waitFor([&] { return w().Gauge1.Progress() >= 2000; }, 4000));
    const unsigned paints = w().Gauge1.PaintCount() - paints0;
    // How often a tick changed the percentage shown.
    unsigned changes = 0;
    for (const TickState& t : afterTick) {
        const int p = static_cast<int>(t.g1 * 100 / w().Gauge1.MaxValue());
        if (p != percent) ++changes;
        percent = p;
    }
    EXPECT_GT(afterTick.size(), 20u) << "the timer at 1 should tick many times a second";
    EXPECT_GE(changes, 2u);
    EXPECT_GE(paints, 1u);
    // At most one paint per change (changes between two paints share one).
    EXPECT_LE(paints, changes) << afterTick.size() << " ticks";
}

TEST_F(Preview, DestroyingTheWindowStopsAPreviewThatPlays) {
    choose(kList, "a_tone.wav");
    press(kList.play);
    ASSERT_TRUE(playing());
    click(w().Stop);                 // not the owner: nothing
    ASSERT_TRUE(playing());
    // After the loop has ended the program destroys its window, and the player with it.
    form.reset();
    EXPECT_EQ(openMciDevices(), 0);
}

} // namespace
