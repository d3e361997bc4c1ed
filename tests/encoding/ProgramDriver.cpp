/*
 * Works the real program from outside: Program starts it, waits for its main window and drives its
 * controls with window messages, answerMessageBox reads and answers its boxes, and
 * printBatchSeconds times a whole batch. Controls are found by class, caption, visibility or
 * enclosing group, so the captions here must match the program's to the last space. A run goes
 * from start through filling lists and options to pressing the button, answering the box, closing
 * and reading the exit code.
 */
#include "ProgramDriver.h"

#include <cstdio>

namespace drive {

namespace {

const char* const kMainCaption = "Korvanth's Vexa Encoder v1.0 Beta 3 (Build 20)";

std::wstring widen(const std::string& s) {
    std::wstring w(s.size() + 1, L'\0');
    const int n = MultiByteToWideChar(CP_ACP, 0, s.c_str(), -1, &w[0], static_cast<int>(w.size()));
    // The -1 above makes the call write and count the terminator: "abc" gives 4 and is cut to 3. A
    // failed conversion gives an empty string.
    w.resize(n > 0 ? n - 1 : 0);
    return w;
}

// Carries a search through the LPARAM of a plain callback. The predicate is only borrowed, which
// is enough because the enumeration ends before findChild returns.
struct ChildSearch {
    const std::function<bool(HWND)>* want;
    HWND found;
};

BOOL CALLBACK childVisit(HWND h, LPARAM p) {
    auto* c = reinterpret_cast<ChildSearch*>(p);
    if ((*c->want)(h)) {
        c->found = h;
        return FALSE;
    }
    return TRUE;
}

struct TopSearch {
    DWORD pid;
    const std::function<bool(HWND)>* want;
    HWND found;
};

BOOL CALLBACK topVisit(HWND h, LPARAM p) {
    auto* c = reinterpret_cast<TopSearch*>(p);
    DWORD owner = 0;
    GetWindowThreadProcessId(h, &owner);
    // The predicate runs last, so it is asked only about visible windows of the right process.
    if (owner == c->pid && IsWindowVisible(h) && (*c->want)(h)) {
        c->found = h;
        return FALSE;
    }
    return TRUE;
}

} // namespace

std::string programPath() {
    // tests/encoding/<this>.exe or bench/batch/<this>.exe -> src/vexa.exe of the same build tree
    char buf[MAX_PATH];
    const std::string self(buf, GetModuleFileNameA(nullptr, buf, MAX_PATH));
    // From C:\b\tests\encoding\t.exe this makes C:\b\tests\encoding\..\..\src\vexa.exe, which is
    // C:\b\src\vexa.exe.
    return self.substr(0, self.find_last_of('\\')) + "\\..\\..\\src\\vexa.exe";
}

std::string text(HWND h) {
    wchar_t w[2048];
    // Longer text is cut at 2,047 characters, as the terminator takes the last place.
    const int n = GetWindowTextW(h, w, 2048);
    char a[4096];
    const int m = WideCharToMultiByte(CP_ACP, 0, w, n, a, sizeof a, nullptr, nullptr);
    return std::string(a, m);
}

std::string className(HWND h) {
    char c[64];
    return std::string(c, GetClassNameA(h, c, sizeof c));
}

HWND findChild(HWND parent, const std::function<bool(HWND)>& want) {
    ChildSearch ctx{&want, nullptr};
    // Children of children are visited too, and the first match ends the search.
    EnumChildWindows(parent, childVisit, reinterpret_cast<LPARAM>(&ctx));
    return ctx.found;
}

// Looks for the group by its caption first, because several list boxes share one class and only
// the group tells them apart.
HWND listIn(HWND main, const char* group) {
    HWND g = findChild(main, [&](HWND h) { return text(h) == group; });
    return g ? findChild(g, [](HWND h) { return className(h) == "ListBox"; }) : nullptr;
}

namespace {

// What `look` finds, asked every `pollMs` for up to `timeoutMs`; nullptr when nothing came.
HWND pollFor(const std::function<HWND()>& look, int pollMs, DWORD timeoutMs) {
    const DWORD end = GetTickCount() + timeoutMs;
    // Asks once before looking at the clock, so even a timeout of 0 gets one try.
    do {
        if (HWND h = look()) return h;
        Sleep(pollMs);
    } while (static_cast<LONG>(end - GetTickCount()) > 0);
    return nullptr;
}

// A visible top-level dialog of the process. Asks for dialog-class windows alone: looking
// at every top-level window costs several wineserver calls each, and the benchmarks poll
// this every 2 ms while the batch they time runs beside them.
HWND waitForDialog(DWORD pid, int pollMs, DWORD timeoutMs) {
    const auto dialogClass = reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(32770));
    return pollFor([&]() -> HWND {
        // The window found last is where the next search starts, so each dialog is looked at in
        // turn.
        for (HWND h = nullptr; (h = FindWindowExW(nullptr, h, dialogClass, nullptr)) != nullptr;) {
            DWORD owner = 0;
            GetWindowThreadProcessId(h, &owner);
            if (owner == pid && IsWindowVisible(h)) return h;
        }
        return nullptr;
    }, pollMs, timeoutMs);
}

} // namespace

HWND waitForWindow(DWORD pid, const std::function<bool(HWND)>& want, int pollMs, DWORD timeoutMs) {
    return pollFor([&] {
        TopSearch ctx{pid, &want, nullptr};
        EnumWindows(topVisit, reinterpret_cast<LPARAM>(&ctx));
        return ctx.found;
    }, pollMs, timeoutMs);
}

MessageBoxSeen answerMessageBox(DWORD pid, int pollMs, DWORD timeoutMs, int button) {
    HWND box = waitForDialog(pid, pollMs, timeoutMs);
    if (!box) return {"(none)", ""};
    MessageBoxSeen seen{text(box), ""};
    // The box's text control; a quick poll may see the box before it is filled.
    for (int i = 0; i < 200 && seen.text.empty(); ++i) {
        if (HWND t = GetDlgItem(box, 0xFFFF)) seen.text = text(t);
        if (seen.text.empty()) Sleep(10);
    }
    // The same message a click on the button sends: its id in the low word, and 0 (BN_CLICKED) in
    // the high word.
    PostMessageA(box, WM_COMMAND, static_cast<WPARAM>(button), 0);
    // A question is followed by other boxes: it is gone before the next one is looked for.
    if (button != IDOK)
        for (int i = 0; i < 1000 && IsWindow(box) && IsWindowVisible(box); ++i) Sleep(10);
    return seen;
}

std::vector<std::string> items(HWND list) {
    std::vector<std::string> out;
    const LRESULT n = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        // LB_GETTEXTLEN leaves out the terminator that LB_GETTEXT writes: "w01.wav" needs 8
        // characters.
        std::wstring w(static_cast<std::size_t>(SendMessageW(list, LB_GETTEXTLEN, i, 0)) + 1, L'\0');
        const LRESULT got = SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(&w[0]));
        // LB_ERR is negative and becomes an empty item, so positions in the result still match
        // those in the list.
        w.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        char a[4096];
        const int m = WideCharToMultiByte(CP_ACP, 0, w.c_str(), static_cast<int>(w.size()), a, sizeof a, nullptr,
                                          nullptr);
        out.emplace_back(a, static_cast<std::size_t>(m > 0 ? m : 0));
    }
    return out;
}

Program::Program(const std::string& path, const std::string& folder) {
    STARTUPINFOA si{};
    si.cb = sizeof si;
    // The quotes keep a path with spaces together as one argument. The line is a named string
    // because CreateProcessA takes a writable buffer.
    std::string line = "\"" + path + "\"";
    started_ = CreateProcessA(path.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr,
                              folder.empty() ? nullptr : folder.c_str(), &si, &pi_) != 0;
    // If the window does not come in time, main_ is null while started_ stays true.
    if (started_) main_ = waitForWindow(pi_.dwProcessId, [](HWND h) { return text(h) == kMainCaption; });
}

Program::~Program() {
    if (!started_) return;
    // A wait of 0 only asks whether the process has ended. One still running is stopped here, so
    // that it does not outlive its Program object.
    if (WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(pi_.hProcess, 99);
    CloseHandle(pi_.hThread);
    CloseHandle(pi_.hProcess);
}

// files2 lies in the group "File list : "; Compfiles is the hidden list.
bool Program::addEntry(const std::string& folder, const std::string& name) {
    HWND files2 = listIn(main_, "File list : ");
    HWND compfiles = findChild(main_, [](HWND h) {
        // Tests the list's own style bit; IsWindowVisible would also say no for a list whose
        // parent is hidden.
        return className(h) == "ListBox" && !(GetWindowLongA(h, GWL_STYLE) & WS_VISIBLE);
    });
    // Both lists are looked up before either is changed, since an entry in only one would put
    // names and full paths out of step.
    if (!files2 || !compfiles) return false;
    // SendMessageW returns after the list has handled the text, so the temporary string lives long
    // enough.
    SendMessageW(files2, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(widen(name).c_str()));
    SendMessageW(compfiles, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(widen(folder + name).c_str()));
    return true;
}

bool Program::setOutputDir(const std::string& dir) {
    HWND group = findChild(main_, [](HWND h) { return text(h) == "Save Vexa in : "; });
    HWND savedir = group ? findChild(group, [](HWND h) { return className(h) == "Static"; }) : nullptr;
    if (!savedir) return false;
    // SetWindowText cannot change a control in another process; WM_SETTEXT can, and the system
    // carries the text across.
    SendMessageW(savedir, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(widen(dir).c_str()));
    return true;
}

std::string Program::outputDir() const {
    HWND group = findChild(main_, [](HWND h) { return text(h) == "Save Vexa in : "; });
    HWND savedir = group ? findChild(group, [](HWND h) { return className(h) == "Static"; }) : nullptr;
    return savedir ? text(savedir) : std::string("(no Savedir)");
}

bool Program::choose(const std::string& caption) {
    HWND radio = findChild(main_, [&](HWND h) { return className(h) == "Button" && text(h) == caption; });
    if (!radio) return false;
    // Sent, not posted, so the click has been handled when choose returns.
    SendMessageW(radio, BM_CLICK, 0, 0);
    return true;
}

bool Program::chooseBitrate(int index) {
    HWND bits = listIn(main_, "Bitrate : ");
    if (!bits) return false;
    // LB_SETCURSEL sends the parent no LBN_SELCHANGE, so the program learns of the choice when it
    // reads the list.
    SendMessageW(bits, LB_SETCURSEL, index, 0);
    return true;
}

bool Program::pressEncode() { return press("Encode the wave file(s)"); }

HWND Program::directoryList() const {
    // Only direct children are walked, which passes over the list boxes inside groups; the style
    // test passes over the hidden one.
    for (HWND h = GetWindow(main_, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
        if (className(h) == "ListBox" && (GetWindowLongA(h, GWL_STYLE) & WS_VISIBLE)) return h;
    return nullptr;
}

HWND Program::fileList() const { return listIn(main_, "File Source : "); }
HWND Program::batchList() const { return listIn(main_, "File list : "); }

bool Program::openDirectoryLine(const std::string& text) {
    HWND dir = directoryList();
    if (!dir) return false;
    const std::vector<std::string> lines = items(dir);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] != text) continue;
        SendMessageW(dir, LB_SETCURSEL, i, 0);
        // Selecting a line does not open it, so a Return key follows. In the key-up value, bits 30
        // and 31 say that the key was down and is being released, and the 1 is the repeat count.
        PostMessageW(dir, WM_KEYDOWN, VK_RETURN, 1);
        PostMessageW(dir, WM_KEYUP, VK_RETURN, 0xC0000001);
        return true;
    }
    return false;
}

bool Program::selectAllFiles() {
    HWND files = fileList();
    if (!files) return false;
    // An index of -1 means every line. A list box that allows only one selection answers LB_ERR.
    return SendMessageW(files, LB_SETSEL, TRUE, -1) != LB_ERR;
}

bool Program::press(const std::string& caption) {
    HWND button = findChild(main_, [&](HWND h) { return text(h) == caption; });
    if (!button) return false;
    // Posted, because a sent click returns only when its handler is done. A handler that shows a
    // modal box would then block the very caller that has to answer it.
    PostMessageA(button, BM_CLICK, 0, 0);
    return true;
}

bool Program::running() const { return WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT; }

long Program::exitCode() {
    // Waits up to 20 seconds for the end; -1 means that the program was still running or the wait
    // failed.
    if (WaitForSingleObject(pi_.hProcess, 20000) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(pi_.hProcess, &code);
    return static_cast<long>(code);
}

bool addNumberedWaves(Program& p, const std::string& folder, int count) {
    for (int i = 1; i <= count; ++i) {
        char name[32];
        // Two digits keep the names in number order up to 99: 7 gives w07.wav, 100 gives w100.wav.
        std::snprintf(name, sizeof name, "w%02d.wav", i);
        if (!p.addEntry(folder, name)) return false;
    }
    return true;
}

int printBatchSeconds(Program& p, DWORD timeoutMs) {
    LARGE_INTEGER f, t0, t1;
    QueryPerformanceFrequency(&f);
    // The time runs from just before the click until the box has been read and answered, so it
    // includes the delay of polling every 2 ms.
    QueryPerformanceCounter(&t0);
    p.pressEncode();
    const MessageBoxSeen box = answerMessageBox(p.pid(), 2, timeoutMs);
    QueryPerformanceCounter(&t1);
    // Closing comes before the result is judged, so a batch that failed also ends the program.
    PostMessageA(p.main(), WM_CLOSE, 0, 0);
    p.exitCode();
    if (box.text != "All done !!") {
        std::fprintf(stderr, "the batch ended with \"%s\" (%s)\n", box.text.c_str(), box.title.c_str());
        return 1;
    }
    // Standard output gets the bare number of seconds, while a failure is told on stderr and by
    // the return value 1.
    std::printf("%.3f\n", static_cast<double>(t1.QuadPart - t0.QuadPart) / f.QuadPart);
    return 0;
}

} // namespace drive
