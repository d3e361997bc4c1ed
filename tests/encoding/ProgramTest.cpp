// The real program as a process, driven from outside as a person would: list entries
// put in through the list boxes' own messages, the Encode button pressed, the real
// message boxes read and answered, the exit code checked.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>

#include "FakeEncoder.h"

namespace {

const char* const kMainCaption = "Korvanth's Vexa Encoder v1.0 Beta 3 (Build 20)";

std::string programPath() {
    // tests/encoding/<this>.exe -> src/vexa.exe of the same build tree
    return fake::encoderPath().substr(0, fake::encoderPath().find_last_of('\\')) + "\\..\\..\\src\\vexa.exe";
}

std::wstring widen(const std::string& s) {
    std::wstring w(s.size() + 1, L'\0');
    const int n = MultiByteToWideChar(CP_ACP, 0, s.c_str(), -1, &w[0], static_cast<int>(w.size()));
    w.resize(n > 0 ? n - 1 : 0);
    return w;
}

std::string text(HWND h) {  // another process's window: read without a message
    wchar_t w[2048];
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
    struct Ctx {
        const std::function<bool(HWND)>* want;
        HWND found;
    } ctx{&want, nullptr};
    EnumChildWindows(parent, [](HWND h, LPARAM p) -> BOOL {
        auto* c = reinterpret_cast<Ctx*>(p);
        if ((*c->want)(h)) {
            c->found = h;
            return FALSE;
        }
        return TRUE;
    }, reinterpret_cast<LPARAM>(&ctx));
    return ctx.found;
}

// A top-level window of the process that satisfies `want`, waited for.
HWND waitForWindow(DWORD pid, const std::function<bool(HWND)>& want) {
    for (int i = 0; i < 1200; ++i) {  // up to 60 s: a real encoder may be at work
        struct Ctx {
            DWORD pid;
            const std::function<bool(HWND)>* want;
            HWND found;
        } ctx{pid, &want, nullptr};
        EnumWindows([](HWND h, LPARAM p) -> BOOL {
            auto* c = reinterpret_cast<Ctx*>(p);
            DWORD owner = 0;
            GetWindowThreadProcessId(h, &owner);
            if (owner == c->pid && IsWindowVisible(h) && (*c->want)(h)) {
                c->found = h;
                return FALSE;
            }
            return TRUE;
        }, reinterpret_cast<LPARAM>(&ctx));
        if (ctx.found) return ctx.found;
        Sleep(50);
    }
    return nullptr;
}

struct MessageBoxSeen {
    std::string title, text;
};

// Waits for the program's message box, reads it and presses OK.
MessageBoxSeen answerMessageBox(DWORD pid) {
    HWND box = waitForWindow(pid, [](HWND h) { return className(h) == "#32770"; });
    if (!box) return {"(none)", ""};
    MessageBoxSeen seen{text(box), ""};
    if (HWND t = GetDlgItem(box, 0xFFFF)) seen.text = text(t);  // the box's text
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    return seen;
}

class Program {
public:
    Program() {
        STARTUPINFOA si{};
        si.cb = sizeof si;
        std::string line = "\"" + programPath() + "\"";
        started_ = CreateProcessA(programPath().c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                                  &pi_) != 0;
        if (started_) main_ = waitForWindow(pi_.dwProcessId, [](HWND h) { return text(h) == kMainCaption; });
    }
    ~Program() {
        if (!started_) return;
        if (WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(pi_.hProcess, 99);
        CloseHandle(pi_.hThread);
        CloseHandle(pi_.hProcess);
    }
    HWND main() const { return main_; }
    DWORD pid() const { return pi_.dwProcessId; }
    // The batch list: files2 lies in the group "File list : ", Compfiles is the hidden list.
    void addEntry(const std::string& folder, const std::string& name) {
        HWND group = findChild(main_, [](HWND h) { return text(h) == "File list : "; });
        HWND files2 = findChild(group, [](HWND h) { return className(h) == "ListBox"; });
        HWND compfiles = findChild(main_, [](HWND h) {
            return className(h) == "ListBox" && !(GetWindowLongA(h, GWL_STYLE) & WS_VISIBLE);
        });
        ASSERT_NE(files2, nullptr);
        ASSERT_NE(compfiles, nullptr);
        SendMessageW(files2, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(widen(name).c_str()));
        SendMessageW(compfiles, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(widen(folder + name).c_str()));
    }
    void setOutputDir(const std::string& dir) {
        HWND group = findChild(main_, [](HWND h) { return text(h) == "Save Vexa in : "; });
        HWND savedir = findChild(group, [](HWND h) { return className(h) == "Static"; });
        ASSERT_NE(savedir, nullptr);
        SendMessageW(savedir, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(widen(dir).c_str()));
    }
    // Clicks a radio button by its caption (as a person would, through the button).
    void choose(const std::string& caption) {
        HWND radio = findChild(main_, [&](HWND h) { return className(h) == "Button" && text(h) == caption; });
        ASSERT_NE(radio, nullptr) << caption;
        SendMessageW(radio, BM_CLICK, 0, 0);
    }
    void chooseBitrate(int index) {
        HWND group = findChild(main_, [](HWND h) { return text(h) == "Bitrate : "; });
        HWND bits = findChild(group, [](HWND h) { return className(h) == "ListBox"; });
        ASSERT_NE(bits, nullptr);
        SendMessageW(bits, LB_SETCURSEL, index, 0);
    }
    void pressEncode() {
        HWND encode = findChild(main_, [](HWND h) { return text(h) == "Encode the wave file(s)"; });
        ASSERT_NE(encode, nullptr);
        PostMessageA(encode, BM_CLICK, 0, 0);  // posted: the click runs a modal batch
    }
    // Waits for the end; the exit code, or -1 when it did not end in 20 s.
    long exitCode() {
        if (WaitForSingleObject(pi_.hProcess, 20000) != WAIT_OBJECT_0) return -1;
        DWORD code = 0;
        GetExitCodeProcess(pi_.hProcess, &code);
        return static_cast<long>(code);
    }

private:
    PROCESS_INFORMATION pi_{};
    bool started_ = false;
    HWND main_ = nullptr;
};

// The program reads and may create its options file: keep the prefix's as it was.
class KeepOptionsFile {
public:
    KeepOptionsFile() : path_(fake::winDir() + "KORVEX.INI"), had_(fake::exists(path_)) {
        if (had_) saved_ = fake::readFile(path_);
    }
    ~KeepOptionsFile() {
        if (had_)
            fake::writeFile(path_, saved_);
        else
            DeleteFileA(path_.c_str());
    }

private:
    std::string path_, saved_;
    bool had_;
};

} // namespace

TEST(Program, NoMp3DatShowsTheErrorThenEndsWithCodeOne) {
    KeepOptionsFile options;
    fake::InstalledEncoders encoders(false);
    fake::ScratchDir dir("program-nodat");
    fake::writeFile(dir / "a.wav", "wave");
    Program p;
    ASSERT_NE(p.main(), nullptr) << "the main window did not come up";
    p.addEntry(dir.path(), "a.wav");
    p.pressEncode();
    const MessageBoxSeen box = answerMessageBox(p.pid());
    EXPECT_EQ(box.title, "Error");
    EXPECT_EQ(box.text, "Could not find file MP3.DAT.. Please reinstall.");
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_FALSE(fake::exists(fake::winDir() + "Codec.EXE"));
    EXPECT_TRUE(fake::exists(dir / "a.wav"));
}

TEST(Program, LowBatchEndsWithAllDoneAndExitsWithZero) {
    KeepOptionsFile options;
    fake::InstalledEncoders encoders;
    fake::ScratchDir dir("program-batch");
    fake::EnvVar log("VEXA_FAKE_LOG", dir / "log.txt");
    fake::writeFile(dir / "a.wav", "wave a");
    fake::writeFile(dir / "b.wav", "wave b");
    Program p;
    ASSERT_NE(p.main(), nullptr);
    p.addEntry(dir.path(), "a.wav");
    p.addEntry(dir.path(), "b.wav");
    p.setOutputDir(dir.path());
    p.pressEncode();
    const MessageBoxSeen box = answerMessageBox(p.pid());
    EXPECT_EQ(box.title, "Information");
    EXPECT_EQ(box.text, "All done !!");
    EXPECT_EQ(fake::readLog(dir / "log.txt").size(), 2u);
    EXPECT_EQ(fake::readFile(dir / "a.mp3"), "encoded " + dir / "a.wav\n");
    EXPECT_EQ(fake::readFile(dir / "b.mp3"), "encoded " + dir / "b.wav\n");
    PostMessageA(p.main(), WM_CLOSE, 0, 0);
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_FALSE(fake::exists(fake::winDir() + "Codec.EXE"));
}

// The whole road with the real encoders: run by real_batch.sh, which makes the waves,
// installs the encoders and decodes every output on the Linux side afterwards.
TEST(Program, RealEncodersEveryQualityAndLayer) {
    char folder[MAX_PATH];
    const DWORD n = GetEnvironmentVariableA("VEXA_REAL_DIR", folder, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) GTEST_SKIP() << "run by real_batch.sh";
    const std::string dir = std::string(folder) + "\\";
    struct Case {
        const char* name;
        const char* quality;
        const char* layer;
        const char* mode;
        int bits;
    } cases[] = {
        {"high-stereo-128", "High (slow)", "Layer III", "Stereo", 6},
        {"high-mono-64", "High (slow)", "Layer III", "Mono", 2},
        {"low-l1-stereo-192", "Low (quick)", "Layer I", "Stereo", 8},
        {"low-l2-joint-128", "Low (quick)", "Layer II", "Joint Stereo", 6},
        {"low-l2-dual-192", "Low (quick)", "Layer II", "Dual mono", 8},
        {"low-l3-mono-128", "Low (quick)", "Layer III", "Mono", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = dir + c.name + "\\";
        ASSERT_TRUE(CreateDirectoryA(out.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
        Program p;
        ASSERT_NE(p.main(), nullptr);
        p.choose("Low (quick)");  // the layer and mode radios are enabled in Low only
        p.choose(c.layer);
        p.choose(c.mode);
        p.choose(c.quality);
        p.chooseBitrate(c.bits);
        p.addEntry(dir, "tone440.wav");
        p.addEntry(dir, "tone880.wav");
        p.setOutputDir(out);
        p.pressEncode();
        const MessageBoxSeen box = answerMessageBox(p.pid());
        EXPECT_EQ(box.text, "All done !!");
        PostMessageA(p.main(), WM_CLOSE, 0, 0);
        EXPECT_EQ(p.exitCode(), 0);
    }
}
