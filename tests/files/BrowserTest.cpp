// The source browser, the batch list and the directory chooser on the real main window
// and real files, driven with the messages a user's actions send. Run with
// with-drives.sh, which adds a drive that is not ready and a second real drive.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TempTree.h"
#include "app/Main.h"
#include "files/dirchoose.h"

using testing_files::TempTree;
using Names = std::vector<std::string>;

namespace {

// ---------------------------------------------------------------- helpers

std::string cwd() { return forms::currentDirectory(); }

void pump() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
        if (!forms::app().handleMessage(m)) break;
}

// The drives the wrapper script added, or 0.
char envLetter(const char* name) {
    const char* v = std::getenv(name);
    return (v && *v) ? v[0] : 0;
}

// What the user's choice of a line in a drop-down list sends: the new selection, then
// the notification to the parent.
void chooseLine(forms::ComboBox& box, const std::string& line) {
    HWND h = box.Handle();
    const LRESULT i = SendMessageA(h, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                   reinterpret_cast<LPARAM>(line.c_str()));
    ASSERT_GE(i, 0) << "no line " << line;
    SendMessageA(h, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
    SendMessageA(GetParent(h), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(h), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(h));
}

LPARAM itemPoint(HWND list, int index) {
    RECT r{};
    SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    return MAKELPARAM(r.left + 20, (r.top + r.bottom) / 2);
}

// A mouse click on an entry of a list box; `keys` may add MK_CONTROL or MK_SHIFT.
void clickItem(forms::ListBox& list, int index, WPARAM keys = 0) {
    const LPARAM p = itemPoint(list.Handle(), index);
    SendMessageA(list.Handle(), WM_LBUTTONDOWN, MK_LBUTTON | keys, p);
    SendMessageA(list.Handle(), WM_LBUTTONUP, keys, p);
}

void doubleClickItem(forms::ListBox& list, int index) {
    const LPARAM p = itemPoint(list.Handle(), index);
    clickItem(list, index);
    SendMessageA(list.Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, p);
    SendMessageA(list.Handle(), WM_LBUTTONUP, 0, p);
}

// A key typed while the window has the focus, through the message loop (and so through
// the window's keyboard navigation).
void typeKey(forms::Control& c, WPARAM key) {
    c.SetFocus();
    PostMessageA(c.Handle(), WM_KEYDOWN, key, 1);
    PostMessageA(c.Handle(), WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
    pump();
}

void selectOnly(forms::ListBox& list, const std::vector<int>& indices) {
    SendMessageA(list.Handle(), LB_SETSEL, FALSE, -1);
    for (int i : indices) SendMessageA(list.Handle(), LB_SETSEL, TRUE, i);
}

int lineOf(forms::ListBox& list, const std::string& text) {
    const Names items = list.Items();
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i] == text) return static_cast<int>(i);
    return -1;
}

// The message boxes shown, answered with OK.
struct Messages {
    std::vector<forms::MessageRequest> shown;
    Messages() {
        forms::SetMessageResponder([this](const forms::MessageRequest& r) {
            shown.push_back(r);
            return static_cast<int>(forms::mrOk);
        });
    }
    ~Messages() { forms::SetMessageResponder(nullptr); }
};

// Records the change reports of the browser controls, in order, and still runs the
// window's own handlers.
void logEvents(TInstalize& f, std::vector<std::string>& log) {
    auto wrap = [&log](forms::Notify& slot, const char* name) {
        forms::Notify inner = slot;
        slot = [&log, inner, name](forms::Component* s) {
            log.push_back(name);
            inner(s);
        };
    };
    wrap(f.Files.OnChange, "FilesChange");
    wrap(f.Drive.OnChange, "DriveChange");
    wrap(f.Dir.OnChange, "DirChange");
}

// ---------------------------------------------------------------- fixture

class Browser : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        forms::app().Initialize(GetModuleHandleA(nullptr));
        if (!choosedir) choosedir = new Tchoosedir();
    }

    // A main window started in `dir`, shown, with the start-up reports run.
    void start(const std::string& dir) {
        ASSERT_TRUE(SetCurrentDirectoryA(dir.c_str())) << dir;
        form = std::make_unique<TInstalize>();
        logEvents(*form, log);
        form->Show();
        pump();
    }

    void TearDown() override {
        form.reset();
        SetCurrentDirectoryA("C:\\");
    }

    std::unique_ptr<TInstalize> form;
    std::vector<std::string> log;
    Messages messages;
};

// A folder of wave files and others, as the browser's tables use them.
struct WaveFolder {
    TempTree t{"C:", "vexa-browser"};
    WaveFolder() {
        t.file("SONG.WAV");
        t.file("Take.Wav");
        t.file("notes.txt");
        t.file("takewav");
        t.file("hidden.wav", FILE_ATTRIBUTE_HIDDEN);
        t.dir("WAVES");
        t.file("WAVES\\song.wav");
        t.dir("OUT");
    }
};

// ---------------------------------------------------------------- start-up

TEST_F(Browser, StartUpReportsFilesThenDriveOnceAndOpensTheCurrentDirectory) {
    WaveFolder w;
    start(w.t.path());
    EXPECT_EQ(log, (Names{"FilesChange", "DriveChange"}));
    EXPECT_EQ(form->Drive.Drive(), 'c');
    EXPECT_EQ(form->Dir.Directory(), w.t.path());
    EXPECT_EQ(form->Files.Directory(), w.t.path());
    EXPECT_EQ(form->Files.Items(), (Names{"SONG.WAV", "Take.Wav"}));
    EXPECT_EQ(form->Filter.Item(form->Filter.ItemIndex()), "Wave files (*.wav)");
    EXPECT_EQ(form->Filter.Mask(), "*.wav");
    EXPECT_EQ(form->files2.Count(), 0);
    EXPECT_EQ(form->Compfiles.Count(), 0);
    EXPECT_TRUE(messages.shown.empty());
}

// ---------------------------------------------------------------- Add and Remove

TEST_F(Browser, AddToList) {
    WaveFolder w;
    const std::string dir = w.t.path();
    struct Case {
        const char* what;
        const char* filter;            // the line chosen in the filter box
        std::vector<std::string> select;
        Names names;                   // files2 afterwards
        std::vector<std::string> paths;   // Compfiles afterwards, relative to the folder
    };
    const Case cases[] = {
        {"nothing selected", "Wave files (*.wav)", {}, {}, {}},
        {"every entry", "Wave files (*.wav)", {"SONG.WAV", "Take.Wav"},
         {"SONG.WAV", "Take.Wav"}, {"SONG.WAV", "Take.Wav"}},
        {"all files: only names ending in wav", "All files (*.*)",
         {"SONG.WAV", "Take.Wav", "notes.txt", "takewav"},
         {"SONG.WAV", "Take.Wav", "takewav"}, {"SONG.WAV", "Take.Wav", "takewav"}},
    };
    for (const Case& c : cases) {
        start(dir);
        chooseLine(form->Filter, c.filter);
        std::vector<int> idx;
        for (const auto& n : c.select) idx.push_back(lineOf(form->Files, n));
        selectOnly(form->Files, idx);
        log.clear();
        form->Add.Click();
        EXPECT_EQ(form->files2.Items(), c.names) << c.what;
        Names want;
        for (const auto& p : c.paths) want.push_back(dir + "\\" + p);
        EXPECT_EQ(form->Compfiles.Items(), want) << c.what;
        // The file list was read again: nothing selected, and its change reported.
        EXPECT_EQ(form->Files.SelCount(), 0) << c.what;
        EXPECT_EQ(log, Names{"FilesChange"}) << c.what;
        form.reset();
    }
}

TEST_F(Browser, AddFromRootAndSubfolderAndTwice) {
    // A wave file at the root of C: and one in a folder.
    const std::string rootFile = "C:\\vexa-root-" + std::to_string(GetCurrentProcessId()) + ".wav";
    testing_files::makeFile(rootFile);
    TempTree t("C:", "vexa-sub");
    t.file("song.wav");
    struct Case { std::string dir; std::string name; std::string path; };
    const Case cases[] = {
        {"C:\\", rootFile.substr(3), rootFile},
        {t.path(), "song.wav", t.path() + "\\song.wav"},
    };
    for (const Case& c : cases) {
        start(c.dir);
        EXPECT_EQ(form->Dir.Directory(), c.dir);
        const int i = lineOf(form->Files, c.name);
        ASSERT_GE(i, 0) << c.name;
        for (int round = 0; round < 2; ++round) {
            selectOnly(form->Files, {i});
            form->Add.Click();
        }
        EXPECT_EQ(form->files2.Items(), (Names{c.name, c.name}));
        EXPECT_EQ(form->Compfiles.Items(), (Names{c.path, c.path}));
        form.reset();
    }
    DeleteFileA(rootFile.c_str());
}

TEST_F(Browser, RemoveFromList) {
    TempTree t("C:", "vexa-remove");
    for (const char* n : {"e0.wav", "e1.wav", "e2.wav", "e3.wav", "e4.wav"}) t.file(n);
    struct Case { const char* what; std::vector<int> select; Names left; };
    const Case cases[] = {
        {"nothing selected", {}, {"e0.wav", "e1.wav", "e2.wav", "e3.wav", "e4.wav"}},
        {"every entry", {0, 1, 2, 3, 4}, {}},
        {"entries 1 and 3", {1, 3}, {"e0.wav", "e2.wav", "e4.wav"}},
    };
    for (const Case& c : cases) {
        start(t.path());
        selectOnly(form->Files, {0, 1, 2, 3, 4});
        form->Add.Click();
        ASSERT_EQ(form->files2.Count(), 5);
        selectOnly(form->files2, c.select);
        form->remove.Click();
        EXPECT_EQ(form->files2.Items(), c.left) << c.what;
        Names paths;
        for (const auto& n : c.left) paths.push_back(t.path() + "\\" + n);
        EXPECT_EQ(form->Compfiles.Items(), paths) << c.what;
        EXPECT_EQ(form->files2.SelCount(), 0) << c.what;
        form.reset();
    }
}

TEST_F(Browser, RemoveFromAnEmptyListDoesNothing) {
    WaveFolder w;
    start(w.t.path());
    form->remove.Click();
    EXPECT_EQ(form->files2.Count(), 0);
    EXPECT_EQ(form->Compfiles.Count(), 0);
}

// ---------------------------------------------------------------- the file list

TEST_F(Browser, FilterSwitchAndChangedFolder) {
    WaveFolder w;
    start(w.t.path());
    log.clear();
    chooseLine(form->Filter, "All files (*.*)");
    EXPECT_EQ(form->Files.Mask(), "*.*");
    EXPECT_EQ(form->Files.Items(), (Names{"notes.txt", "SONG.WAV", "Take.Wav", "takewav"}));
    chooseLine(form->Filter, "Wave files (*.wav)");
    EXPECT_EQ(form->Files.Items(), (Names{"SONG.WAV", "Take.Wav"}));
    EXPECT_EQ(log, (Names{"FilesChange", "FilesChange"}));

    // Files change between two readings.
    DeleteFileA((w.t.path() + "\\SONG.WAV").c_str());
    w.t.file("new.wav");
    EXPECT_EQ(form->Files.Items(), (Names{"SONG.WAV", "Take.Wav"}));   // not read yet
    form->Add.Click();                                                // reads again
    EXPECT_EQ(form->Files.Items(), (Names{"new.wav", "Take.Wav"}));
}

TEST_F(Browser, FileNameFollowsTheFocusedEntryAndMovesReport) {
    WaveFolder w;
    start(w.t.path());
    log.clear();
    clickItem(form->Files, 1);
    EXPECT_EQ(form->Files.FileName(), w.t.path() + "\\Take.Wav");
    EXPECT_EQ(log, Names{"FilesChange"});
    clickItem(form->Files, 1);                       // the same entry: no move
    EXPECT_EQ(log, Names{"FilesChange"});
    clickItem(form->Files, 1, MK_CONTROL);           // unselects the focused entry
    EXPECT_EQ(form->Files.FileName(), "");
    typeKey(form->Files, VK_UP);                     // the keyboard moves the focus
    EXPECT_EQ(log, (Names{"FilesChange", "FilesChange"}));
    EXPECT_EQ(form->Files.FileName(), w.t.path() + "\\SONG.WAV");
    // Extended selection: shift-click selects the range.
    clickItem(form->Files, 1, MK_SHIFT);
    EXPECT_EQ(form->Files.SelCount(), 2);
}

// A folder that vanishes before the file list reads it again: the error reaches the
// default error report, the lists keep what they showed, and the window carries on.
TEST_F(Browser, VanishedFolderIsReportedAndTheListsStay) {
    WaveFolder w;
    TempTree gone("C:", "vexa-gone");
    gone.file("a.wav");
    start(gone.path());
    selectOnly(form->Files, {0});
    // The current directory moves away first (as the chooser may move it): a current
    // directory cannot be removed.
    ASSERT_TRUE(SetCurrentDirectoryA(w.t.path().c_str()));
    testing_files::removeTree(gone.path());
    ASSERT_EQ(GetFileAttributesA(gone.path().c_str()), INVALID_FILE_ATTRIBUTES);
    form->Add.Click();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(messages.shown[0].errorReport);
    EXPECT_FALSE(messages.shown[0].text.empty());
    // The entry was added before the reading failed; the file list still shows it.
    EXPECT_EQ(form->files2.Items(), Names{"a.wav"});
    EXPECT_EQ(form->Files.Items(), Names{"a.wav"});
    EXPECT_EQ(form->Files.Directory(), gone.path());
    // The browser still works.
    form->Dir.SetDirectory(w.t.path());
    EXPECT_EQ(form->Files.Items(), (Names{"SONG.WAV", "Take.Wav"}));
}

// ---------------------------------------------------------------- the directory list

TEST_F(Browser, DirectoryListOpensOnDoubleClickOnly) {
    WaveFolder w;
    start(w.t.path());
    const int waves = lineOf(form->Dir, "WAVES");
    ASSERT_GT(waves, 0);
    log.clear();
    clickItem(form->Dir, waves);                     // only the highlight moves
    EXPECT_EQ(form->Dir.ItemIndex(), waves);
    EXPECT_EQ(form->Dir.Directory(), w.t.path());
    EXPECT_TRUE(log.empty());
    doubleClickItem(form->Dir, waves);
    EXPECT_EQ(form->Dir.Directory(), w.t.path() + "\\WAVES");
    EXPECT_EQ(cwd(), w.t.path() + "\\WAVES");
    EXPECT_EQ(form->Files.Directory(), w.t.path() + "\\WAVES");
    EXPECT_EQ(form->Files.Items(), Names{"song.wav"});
    EXPECT_EQ(log, (Names{"DirChange", "FilesChange"}));
    // The lines: the root, the folders down to the open one, its subfolders (none).
    const Names lines = form->Dir.Items();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front(), "C:\\");
    EXPECT_EQ(lines.back(), "WAVES");
    // The root line: Directory ends in "\" only there.
    typeKey(form->Dir, VK_HOME);
    typeKey(form->Dir, VK_RETURN);
    EXPECT_EQ(form->Dir.Directory(), "C:\\");
    EXPECT_EQ(form->Files.Directory(), "C:\\");
}

// ---------------------------------------------------------------- drives

TEST_F(Browser, DriveThatIsNotReady) {
    const char bad = envLetter("VEXA_TEST_NOTREADY");
    if (!bad) GTEST_SKIP() << "run through with-drives.sh";
    WaveFolder w;
    start(w.t.path());
    const Names filesBefore = form->Files.Items();
    const std::string dirBefore = form->Dir.Directory();
    log.clear();
    chooseLine(form->Drive, std::string(1, bad) + ":");
    ASSERT_EQ(messages.shown.size(), 1u);
    const std::string upper(1, static_cast<char>(bad - 'a' + 'A'));
    EXPECT_EQ(messages.shown[0].text, "Drive " + upper + ": is not ready.");
    EXPECT_EQ(messages.shown[0].type, forms::MsgType::Error);
    EXPECT_EQ(messages.shown[0].buttons, static_cast<unsigned>(forms::mbOK));
    EXPECT_EQ(form->Drive.Drive(), 'c');
    EXPECT_EQ(form->Dir.Directory(), dirBefore);
    EXPECT_EQ(form->Files.Items(), filesBefore);
    // The choice, the return to c, and the choice's own report.
    EXPECT_EQ(log, (Names{"DriveChange", "DriveChange", "DriveChange"}));
}

TEST_F(Browser, SecondDriveOpensItsRootAndTheFilesFollow) {
    const char second = envLetter("VEXA_TEST_SECOND");
    if (!second) GTEST_SKIP() << "run through with-drives.sh";
    WaveFolder w;
    start(w.t.path());
    const std::string root = std::string(1, static_cast<char>(second - 'a' + 'A')) + ":\\";
    testing_files::makeFile(root + "on-second.wav");
    log.clear();
    chooseLine(form->Drive, std::string(1, second) + ":");
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(form->Drive.Drive(), second);
    EXPECT_EQ(form->Dir.Directory(), root);
    EXPECT_EQ(form->Files.Directory(), root);
    EXPECT_EQ(form->Files.Items(), Names{"on-second.wav"});
    EXPECT_EQ(log, (Names{"DriveChange", "DirChange", "FilesChange", "DriveChange"}));
    // Back to c: by the list, as a user would.
    chooseLine(form->Drive, "c:");
    EXPECT_EQ(form->Drive.Drive(), 'c');
    EXPECT_EQ(form->Dir.Drive(), 'c');
    DeleteFileA((root + "on-second.wav").c_str());
}

// ---------------------------------------------------------------- the chooser

// Runs `script` on the chooser that ChooseClick shows, from inside its modal run. If
// the script leaves it open, it is closed by its close box.
struct ChooserScript {
    static std::function<void(Tchoosedir&)>& pending() {
        static std::function<void(Tchoosedir&)> f;
        return f;
    }
    static void CALLBACK tick(HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        HWND h = FindWindowA(nullptr, "Choose Directory");
        while (h && !IsWindowVisible(h)) h = FindWindowExA(nullptr, h, nullptr, "Choose Directory");
        auto* c = h ? dynamic_cast<Tchoosedir*>(forms::Control::fromHandle(h)) : nullptr;
        if (!c) {
            ADD_FAILURE() << "no chooser shown";
            return;
        }
        // Owned by the hidden start-up instance, whose window is made when first needed.
        EXPECT_EQ(GetWindow(h, GW_OWNER), choosedir->Handle());
        EXPECT_FALSE(IsWindowVisible(choosedir->Handle()));
        auto script = std::move(pending());
        pending() = nullptr;
        script(*c);
        if (IsWindowVisible(h)) SendMessageA(h, WM_SYSCOMMAND, SC_CLOSE, 0);
    }
    static void run(TInstalize& f, std::function<void(Tchoosedir&)> script) {
        pending() = std::move(script);
        SetTimer(nullptr, 0, 30, tick);
        f.choose.Click();
    }
};

TEST_F(Browser, Chooser) {
    WaveFolder w;
    const std::string dir = w.t.path();
    const std::string kept = "D:\\KEPT\\";
    using Script = std::function<void(Tchoosedir&)>;
    struct Case {
        const char* what;
        std::string startIn;
        Script script;
        std::string savedir;   // afterwards
    };
    const std::vector<Case> cases = {
        {"cancel after moving", dir,
         [](Tchoosedir& c) {
             doubleClickItem(c.Dir, lineOf(c.Dir, "WAVES"));
             c.Cancel.Click();
         },
         kept},
        {"close box", dir, [](Tchoosedir& c) {
             doubleClickItem(c.Dir, lineOf(c.Dir, "OUT"));
             SendMessageA(c.Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
         },
         kept},
        {"OK at the root", "C:\\", [](Tchoosedir& c) { c.OK.Click(); }, "C:\\"},
        {"OK in a folder", dir + "\\OUT", [](Tchoosedir& c) { c.OK.Click(); }, dir + "\\OUT\\"},
        {"OK right after opening: the open directory, highlight on the root line", dir,
         [dir](Tchoosedir& c) {
             EXPECT_EQ(c.Dir.ItemIndex(), 0);
             EXPECT_EQ(c.Dir.Directory(), dir);
             c.OK.Click();
         },
         dir + "\\"},
        {"a single click then OK takes the open directory", dir,
         [](Tchoosedir& c) {
             clickItem(c.Dir, lineOf(c.Dir, "OUT"));
             c.OK.Click();
         },
         dir + "\\"},
        {"Enter opens and does not confirm", dir,
         [dir](Tchoosedir& c) {
             clickItem(c.Dir, lineOf(c.Dir, "WAVES"));
             typeKey(c.Dir, VK_RETURN);
             EXPECT_TRUE(IsWindowVisible(c.Handle()));
             EXPECT_EQ(c.Dir.Directory(), dir + "\\WAVES");
             c.OK.Click();
         },
         dir + "\\WAVES\\"},
        {"cancel after an earlier OK", dir, [](Tchoosedir& c) { c.Cancel.Click(); }, kept},
    };
    for (const Case& c : cases) {
        start(c.startIn);
        form->Savedir.SetCaption(kept);
        ChooserScript::run(*form, c.script);
        EXPECT_EQ(form->Savedir.Caption(), c.savedir) << c.what;
        EXPECT_EQ(DirChosen, c.savedir != kept) << c.what;
        EXPECT_TRUE(IsWindowEnabled(form->Handle())) << c.what;
        form.reset();
    }
    EXPECT_TRUE(messages.shown.empty());
}

int windowsTitled(const char* title) {
    int n = 0;
    for (HWND h = FindWindowA(nullptr, title); h; h = FindWindowExA(nullptr, h, nullptr, title)) ++n;
    return n;
}

TEST_F(Browser, ChooserWindowAndLifetime) {
    WaveFolder w;
    start(w.t.path());
    const int before = windowsTitled("Choose Directory");   // the hidden start-up one only
    ChooserScript::run(*form, [&](Tchoosedir& c) {
        HWND h = c.Handle();
        RECT client{}, outer{};
        GetClientRect(h, &client);
        GetWindowRect(h, &outer);
        EXPECT_EQ(client.right, 156);
        EXPECT_EQ(client.bottom, 338);
        EXPECT_TRUE(GetWindowLongA(h, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
        const LONG style = GetWindowLongA(h, GWL_STYLE);
        EXPECT_TRUE(style & WS_SYSMENU);
        EXPECT_FALSE(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
        EXPECT_EQ(c.BackColor(), forms::clBlack);
        // Centred by its outer size, truncating toward zero.
        const int ow = outer.right - outer.left, oh = outer.bottom - outer.top;
        EXPECT_EQ(outer.left, (GetSystemMetrics(SM_CXSCREEN) - ow) / 2);
        EXPECT_EQ(outer.top, (GetSystemMetrics(SM_CYSCREEN) - oh) / 2);
        EXPECT_FALSE(IsWindowEnabled(form->Handle()));   // modal
        struct Place { forms::Control* c; int l, t, w, h; const char* caption; };
        const Place places[] = {
            {&c.OK, 5, 312, 65, 17, "OK"},   {&c.Cancel, 88, 312, 65, 17, "Cancel"},
            {&c.Drive, 5, 4, 145, -1, nullptr}, {&c.Dir, 5, 28, 145, 269, nullptr},
        };
        for (const Place& p : places) {
            EXPECT_EQ(p.c->Left(), p.l);
            EXPECT_EQ(p.c->Top(), p.t);
            EXPECT_EQ(p.c->Width(), p.w);
            if (p.h >= 0) {
                EXPECT_EQ(p.c->Height(), p.h);
            }
            if (p.caption) {
                EXPECT_EQ(p.c->Caption(), p.caption);
            }
        }
        EXPECT_EQ(c.OK.TextColor(), forms::clYellow);
        EXPECT_EQ(c.Drive.Drive(), 'c');
        EXPECT_EQ(c.Dir.Directory(), w.t.path());
        EXPECT_EQ(windowsTitled("Choose Directory"), before + 1);
        c.Cancel.Click();
    });
    // Freed after its showing; the start-up instance is never shown.
    EXPECT_EQ(windowsTitled("Choose Directory"), before);
    EXPECT_FALSE(IsWindowVisible(choosedir->Handle()));
    EXPECT_EQ(ChosenDir, "");
    EXPECT_FALSE(DirChosen);
}

TEST_F(Browser, ChooserStaysOpenWhenAFolderHasVanished) {
    WaveFolder w;
    start(w.t.path());
    ChooserScript::run(*form, [&](Tchoosedir& c) {
        RemoveDirectoryA((w.t.path() + "\\OUT").c_str());
        doubleClickItem(c.Dir, lineOf(c.Dir, "OUT"));
        EXPECT_EQ(messages.shown.size(), 1u);
        EXPECT_TRUE(IsWindowVisible(c.Handle()));
        EXPECT_EQ(c.Dir.Directory(), w.t.path());
        c.OK.Click();
    });
    EXPECT_EQ(form->Savedir.Caption(), w.t.path() + "\\");
}

TEST_F(Browser, ChooserDriveThatIsNotReady) {
    const char bad = envLetter("VEXA_TEST_NOTREADY");
    if (!bad) GTEST_SKIP() << "run through with-drives.sh";
    WaveFolder w;
    start(w.t.path());
    ChooserScript::run(*form, [&](Tchoosedir& c) {
        doubleClickItem(c.Dir, lineOf(c.Dir, "OUT"));
        chooseLine(c.Drive, std::string(1, bad) + ":");
        EXPECT_EQ(c.Drive.Drive(), 'c');
        EXPECT_EQ(c.Dir.Directory(), w.t.path() + "\\OUT");
        EXPECT_EQ(c.Dir.ItemIndex(), 0);
        c.Cancel.Click();
    });
    ASSERT_EQ(messages.shown.size(), 1u);
    const std::string upper(1, static_cast<char>(bad - 'a' + 'A'));
    EXPECT_EQ(messages.shown[0].text, "Drive " + upper + ": is not ready.");
    // The chooser left the current directory where its list put it.
    EXPECT_EQ(cwd(), w.t.path() + "\\OUT");
}

// The chooser was last left on another drive; a failed change in the browser returns the
// drive box to that drive, and the directory list opens the directory the chooser was
// left in.
TEST_F(Browser, FailedDriveChangeAfterTheChooserWasLeftOnAnotherDrive) {
    const char bad = envLetter("VEXA_TEST_NOTREADY");
    const char second = envLetter("VEXA_TEST_SECOND");
    if (!bad || !second) GTEST_SKIP() << "run through with-drives.sh";
    WaveFolder w;
    const std::string root = std::string(1, static_cast<char>(second - 'a' + 'A')) + ":\\";
    CreateDirectoryA((root + "X").c_str(), nullptr);
    start(w.t.path());
    ChooserScript::run(*form, [&](Tchoosedir& c) {
        chooseLine(c.Drive, std::string(1, second) + ":");
        EXPECT_EQ(c.Dir.Directory(), root);
        doubleClickItem(c.Dir, lineOf(c.Dir, "X"));
        EXPECT_EQ(c.Dir.Directory(), root + "X");
        c.Cancel.Click();
    });
    EXPECT_EQ(cwd(), root + "X");
    EXPECT_EQ(form->Drive.Drive(), 'c');
    EXPECT_EQ(form->Dir.Directory(), w.t.path());
    chooseLine(form->Drive, std::string(1, bad) + ":");
    EXPECT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(form->Drive.Drive(), second);
    EXPECT_EQ(form->Dir.Directory(), root + "X");
    EXPECT_EQ(form->Files.Directory(), root + "X");
    RemoveDirectoryA((root + "X").c_str());
}

} // namespace
