// The real program while an encoder runs: the stand-in encoder is held running until the
// test lets it go, and meanwhile the test acts on the program from outside as another
// program or a person would (covering windows, sent messages, real input, close requests).
#include <gtest/gtest.h>

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FakeEncoder.h"
#include "ProgramDriver.h"

namespace {

using drive::Program;

const char* const kMainCaption = "Korvanth's Vexa Encoder v1.0 Beta 3 (Build 20)";
const char* const kStatusCaption = "Compressing -= Please Wait =-";
// Long enough for any machine; a program that does not answer while an encoder runs
// waits here until the encoder ends, which the test holds off.
const UINT kAnswerWithinMs = 10000;

bool waitUntil(const std::function<bool()>& done, DWORD timeoutMs = 30000) {
    const DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        if (done()) return true;
        if (GetTickCount() - start > timeoutMs) return false;
        Sleep(20);
    }
}

// A message sent to another process's window, with how long the answer took.
struct Answer {
    bool answered = false;
    DWORD_PTR result = 0;
    double ms = 0;
};
Answer sendTimed(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    LARGE_INTEGER f, t0, t1;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t0);
    Answer a;
    a.answered = SendMessageTimeoutW(h, msg, wp, lp, SMTO_NORMAL, kAnswerWithinMs, &a.result) != 0;
    QueryPerformanceCounter(&t1);
    a.ms = 1000.0 * static_cast<double>(t1.QuadPart - t0.QuadPart) / static_cast<double>(f.QuadPart);
    return a;
}

std::string narrow(const wchar_t* w) {
    char a[2048];
    const int n = WideCharToMultiByte(CP_ACP, 0, w, -1, a, sizeof a, nullptr, nullptr);
    return std::string(a, n > 0 ? n - 1 : 0);
}

// The screen's pixels inside r, read back.
std::vector<DWORD> grab(const RECT& r) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    std::vector<DWORD> pixels(static_cast<size_t>(w) * h);
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    SelectObject(mem, old);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    GetDIBits(mem, bmp, 0, h, pixels.data(), &bi, DIB_RGB_COLORS);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    for (DWORD& p : pixels) p &= 0xFFFFFF;
    return pixels;
}

size_t differing(const std::vector<DWORD>& a, const std::vector<DWORD>& b) {
    size_t n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
    return n;
}

RECT outer(HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    return r;
}

// A plain magenta window of this process, on top of everything.
class Cover {
public:
    static constexpr DWORD kPixel = 0xFF00FF;   // as GetDIBits gives RGB(255, 0, 255)
    explicit Cover(const RECT& r) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hbrBackground = CreateSolidBrush(RGB(255, 0, 255));
        wc.lpszClassName = "VexaTestCover";
        RegisterClassA(&wc);
        h_ = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "VexaTestCover", "", WS_POPUP, r.left, r.top,
                             r.right - r.left, r.bottom - r.top, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ShowWindow(h_, SW_SHOWNOACTIVATE);
        UpdateWindow(h_);
    }
    ~Cover() { remove(); }
    void remove() {
        if (h_) DestroyWindow(h_);
        h_ = nullptr;
    }
private:
    HWND h_ = nullptr;
};

// Input as a person makes it: through the system's queue.
void clickAt(POINT p) {
    INPUT in[3]{};
    const int sx = GetSystemMetrics(SM_CXSCREEN) - 1, sy = GetSystemMetrics(SM_CYSCREEN) - 1;
    for (INPUT& i : in) {
        i.type = INPUT_MOUSE;
        i.mi.dx = p.x * 65535 / sx;
        i.mi.dy = p.y * 65535 / sy;
        i.mi.dwFlags = MOUSEEVENTF_ABSOLUTE;
    }
    in[0].mi.dwFlags |= MOUSEEVENTF_MOVE;
    in[1].mi.dwFlags |= MOUSEEVENTF_LEFTDOWN;
    in[2].mi.dwFlags |= MOUSEEVENTF_LEFTUP;
    SendInput(3, in, sizeof(INPUT));
}

void typeKey(WORD vk) {
    INPUT in[2]{};
    for (INPUT& i : in) {
        i.type = INPUT_KEYBOARD;
        i.ki.wVk = vk;
    }
    in[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, in, sizeof(INPUT));
}

POINT centreOf(HWND h) {
    const RECT r = outer(h);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// A Low batch of the named waves whose encoders are held running until release().
class HeldBatch : public ::testing::Test {
protected:
    fake::KeepOptionsFile options;
    fake::InstalledEncoders encoders;
    fake::ScratchDir dir{"responsive"};
    fake::EnvVar log{"VEXA_FAKE_LOG", dir / "log.txt"};
    fake::EnvVar hold{"VEXA_FAKE_HOLD", dir / "go"};
    std::unique_ptr<Program> p;
    std::string iniAtStart;

    // Starts the program with the waves listed and presses Encode; returns when the
    // first encoder runs.
    void start(const std::vector<std::string>& waves, const char* mode = "Stereo", const char* fate = "Keep the file") {
        for (const std::string& w : waves) fake::writeFile(dir / w, "wave " + w);
        p = std::make_unique<Program>();
        ASSERT_NE(p->main(), nullptr) << "the main window did not come up";
        iniAtStart = fake::readFile(fake::winDir() + "KORVEX.INI");
        ASSERT_TRUE(p->choose("Low (quick)"));
        ASSERT_TRUE(p->choose(mode));
        ASSERT_TRUE(p->choose(fate));
        for (const std::string& w : waves) ASSERT_TRUE(p->addEntry(dir.path(), w));
        ASSERT_TRUE(p->setOutputDir(dir.path()));
        ASSERT_TRUE(p->pressEncode());
        ASSERT_TRUE(encodersStarted(1)) << "the first encoder never ran";
        ASSERT_NE(statusDialog(), nullptr);
    }
    size_t encoderRuns() { return fake::readLog(dir / "log.txt").size(); }
    bool encodersStarted(size_t n) {
        return waitUntil([&] { return encoderRuns() >= n; });
    }
    HWND statusDialog() {
        return drive::waitForWindow(p->pid(), [](HWND h) { return drive::text(h) == kStatusCaption; });
    }
    void release() { fake::writeFile(dir / "go", "go"); }
    HWND child(const std::string& caption) {
        return drive::findChild(p->main(), [&](HWND h) { return drive::text(h) == caption; });
    }
    void TearDown() override { release(); }
};

TEST_F(HeldBatch, WhileAnEncoderRunsTheWindowsRepaintAndAnswerOtherPrograms) {
    ASSERT_NO_FATAL_FAILURE(start({"a.wav", "b.wav"}));
    const HWND status = statusDialog();
    const HWND files2 = drive::listIn(p->main(), "File list : ");
    ASSERT_NE(files2, nullptr);

    // Another program reads the caption and the batch list through sent messages.
    wchar_t caption[256] = {};
    const Answer c = sendTimed(p->main(), WM_GETTEXT, 256, reinterpret_cast<LPARAM>(caption));
    const Answer count = sendTimed(files2, LB_GETCOUNT, 0, 0);
    std::vector<std::string> items;
    double slowest = std::max(c.ms, count.ms);
    for (DWORD_PTR i = 0; count.answered && i < count.result; ++i) {
        wchar_t item[256] = {};
        const Answer a = sendTimed(files2, LB_GETTEXT, i, reinterpret_cast<LPARAM>(item));
        ASSERT_TRUE(a.answered);
        slowest = std::max(slowest, a.ms);
        items.push_back(narrow(item));
    }
    std::printf("slowest answer while the encoder ran: %.1f ms\n", slowest);
    RecordProperty("slowest_answer_ms", static_cast<int>(slowest + 0.5));
    ASSERT_TRUE(c.answered) << "the caption was not given while the encoder ran";
    ASSERT_TRUE(count.answered);
    EXPECT_EQ(narrow(caption), kMainCaption);
    EXPECT_EQ(items, (std::vector<std::string>{"a.wav", "b.wav"}));
    // All of it before the encoder ended: it is still held.
    EXPECT_EQ(encoderRuns(), 1u);
    EXPECT_FALSE(fake::exists(dir / "a.mp3"));

    // The system's own judgement: a program whose windows take no messages for five
    // seconds is "not responding". Past that, with nothing sent meanwhile, it is not.
    Sleep(5500);
    EXPECT_FALSE(IsHungAppWindow(p->main())) << "the main window counts as not responding";
    EXPECT_FALSE(IsHungAppWindow(status)) << "the status dialog counts as not responding";
    EXPECT_EQ(encoderRuns(), 1u);

    // A window covers both windows and goes away: both are drawn again as they were.
    RECT both;
    const RECT m = outer(p->main()), s = outer(status);
    UnionRect(&both, &m, &s);
    const std::vector<DWORD> before = grab(both);
    {
        Cover cover(both);
        ASSERT_TRUE(waitUntil([&] {
            const std::vector<DWORD> now = grab(both);
            return now[now.size() / 2] == Cover::kPixel && now.front() == Cover::kPixel;
        })) << "the cover never showed";
    }
    size_t left = before.size();
    EXPECT_TRUE(waitUntil([&] { return (left = differing(grab(both), before)) == 0; }))
        << left << " of " << before.size() << " pixels not drawn again";
    EXPECT_EQ(encoderRuns(), 1u) << "drawn again only once the encoder had ended";

    release();
    const drive::MessageBoxSeen box = drive::answerMessageBox(p->pid());
    EXPECT_EQ(box.text, "All done !!");
    EXPECT_TRUE(fake::exists(dir / "a.mp3"));
    EXPECT_TRUE(fake::exists(dir / "b.mp3"));
    PostMessageA(p->main(), WM_CLOSE, 0, 0);
    EXPECT_EQ(p->exitCode(), 0);
}

bool loaded(DWORD pid, const char* library) {
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
    if (!process) return false;
    HMODULE modules[1024];
    DWORD bytes = 0;
    bool found = false;
    if (EnumProcessModules(process, modules, sizeof modules, &bytes))
        for (DWORD i = 0; i < bytes / sizeof(HMODULE) && !found; ++i) {
            char name[MAX_PATH];
            found = GetModuleBaseNameA(process, modules[i], name, sizeof name) && lstrcmpiA(name, library) == 0;
        }
    CloseHandle(process);
    return found;
}

// The first wave's move to the bin must not wait for the shell to load: a "Delete wave"
// batch has it loaded while its first encoder still runs; "Keep the file" never needs it.
TEST_F(HeldBatch, TheShellIsLoadedBesideTheFirstEncoderOnlyWhenWavesGoToTheBin) {
    for (const char* fate : {"Keep the file", "Delete wave"}) {
        SCOPED_TRACE(fate);
        DeleteFileA((dir / "go").c_str());
        ASSERT_NO_FATAL_FAILURE(start({"a.wav"}, "Stereo", fate));
        const bool deleting = std::string(fate) == "Delete wave";
        if (deleting) {
            EXPECT_TRUE(waitUntil([&] { return loaded(p->pid(), "shell32.dll"); }, 20000));
        } else {
            Sleep(500);   // room for a load that should not happen
            EXPECT_FALSE(loaded(p->pid(), "shell32.dll"));
        }
        EXPECT_EQ(encoderRuns(), 1u) << "the encoder was still held";
        release();
        // The stand-in writes no MPEG audio: the check keeps the wave.
        const drive::MessageBoxSeen box = drive::answerMessageBox(p->pid());
        EXPECT_EQ(box.text.rfind(deleting ? "These waves were kept" : "All done !!", 0), 0u) << box.text;
        EXPECT_TRUE(fake::exists(dir / "a.wav"));
        PostMessageA(p->main(), WM_CLOSE, 0, 0);
        EXPECT_EQ(p->exitCode(), 0);
        DeleteFileA((dir / "log.txt").c_str());
        DeleteFileA((dir / "a.mp3").c_str());
    }
}

// Every way of asking the main window to close during a batch: the batch goes on to its
// end and its final message, then the program ends by itself, with nothing lost; a
// shutdown that was refused and then cancelled leaves the program running.
TEST_F(HeldBatch, ACloseAskedForDuringTheBatchEndsTheProgramOnlyAfterItsFinalMessage) {
    struct Case {
        const char* what;
        UINT msg;
        WPARAM wp;
        LPARAM lp;
        bool posted;
        DWORD_PTR answer;   // of a sent message
        bool cancelled;     // the shutdown refused is then cancelled: the program stays
    };
    const Case cases[] = {
        {"WM_CLOSE sent", WM_CLOSE, 0, 0, false, 0, false},
        {"WM_CLOSE posted", WM_CLOSE, 0, 0, true, 0, false},
        {"the close box (SC_CLOSE)", WM_SYSCOMMAND, SC_CLOSE, 0, false, 0, false},
        {"the session ending", WM_QUERYENDSESSION, 0, 0, false, FALSE, false},
        {"a shutdown refused, then cancelled", WM_QUERYENDSESSION, 0, 0, false, FALSE, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        fake::EnvVar skip("VEXA_FAKE_SKIP", "b.wav");   // b fails: its source must stay
        ASSERT_NO_FATAL_FAILURE(start({"a.wav", "b.wav", "c.wav"}));
        if (k.posted) {
            ASSERT_TRUE(PostMessageA(p->main(), k.msg, k.wp, k.lp));
        } else {
            const Answer a = sendTimed(p->main(), k.msg, k.wp, k.lp);
            ASSERT_TRUE(a.answered) << "no answer while the encoder ran";
            EXPECT_EQ(a.result, k.answer);
            std::printf("%s: answered in %.1f ms\n", k.what, a.ms);
        }
        if (k.cancelled) {
            ASSERT_TRUE(sendTimed(p->main(), WM_ENDSESSION, FALSE, 0).answered);
        }
        EXPECT_TRUE(p->running());
        EXPECT_TRUE(IsWindow(p->main()));
        release();
        EXPECT_TRUE(encodersStarted(3)) << "the batch did not go on";
        const drive::MessageBoxSeen box = drive::answerMessageBox(p->pid());
        EXPECT_EQ(box.title, "Error");
        EXPECT_EQ(box.text, "These files could not be encoded:\n" + dir / "b.wav");
        if (k.cancelled) {
            Sleep(1000);
            EXPECT_TRUE(p->running()) << "the program ended after a cancelled shutdown";
            PostMessageA(p->main(), WM_CLOSE, 0, 0);
        }
        EXPECT_EQ(p->exitCode(), 0) << "the program did not end after the batch";
        EXPECT_EQ(encoderRuns(), 3u);
        EXPECT_TRUE(fake::exists(dir / "a.mp3"));
        EXPECT_TRUE(fake::exists(dir / "c.mp3"));
        EXPECT_TRUE(fake::exists(dir / "b.wav"));
        EXPECT_EQ(fake::readFile(fake::winDir() + "KORVEX.INI"), iniAtStart);
        EXPECT_FALSE(fake::exists(fake::winDir() + "Codec.EXE"));
        p.reset();
        DeleteFileA((dir / "log.txt").c_str());
        DeleteFileA((dir / "go").c_str());
    }
}

TEST_F(HeldBatch, ASecondEncodeCannotStartInsideTheFirst) {
    ASSERT_NO_FATAL_FAILURE(start({"a.wav", "b.wav"}));
    const HWND encode = child("Encode the wave file(s)");
    ASSERT_NE(encode, nullptr);
    // Another program clicks Encode while the batch runs.
    const Answer a = sendTimed(encode, BM_CLICK, 0, 0);
    EXPECT_TRUE(a.answered);
    release();
    const drive::MessageBoxSeen box = drive::answerMessageBox(p->pid());
    EXPECT_EQ(box.text, "All done !!");
    // Nothing more: the main window is idle again, and no encoder ran twice.
    EXPECT_TRUE(waitUntil([&] { return IsWindowEnabled(p->main()) != FALSE; }));
    EXPECT_EQ(drive::waitForWindow(p->pid(), [](HWND h) { return drive::className(h) == "#32770"; }, 50, 1000),
              nullptr)
        << "another message box came";
    EXPECT_EQ(encoderRuns(), 2u);
    PostMessageA(p->main(), WM_CLOSE, 0, 0);
    EXPECT_EQ(p->exitCode(), 0);
}

// A click on the disabled main window is never acted on; a key typed while the encoder
// runs acts once it has ended: here Enter takes the final message's OK.
TEST_F(HeldBatch, InputDuringTheEncodeActsOnlyAfterItAndNeverOnTheDisabledWindow) {
    ASSERT_NO_FATAL_FAILURE(start({"a.wav"}));
    const HWND status = statusDialog();
    // A radio button that the dialog leaves in view and that is not checked.
    HWND radio = nullptr;
    for (const char* caption : {"Mono", "Dual mono", "Joint Stereo", "Layer I", "Layer II", "High (slow)"}) {
        HWND h = child(caption);
        RECT hit, r = outer(h), s = outer(status);
        if (h && !IntersectRect(&hit, &r, &s) && sendTimed(h, BM_GETCHECK, 0, 0).result == BST_UNCHECKED) {
            radio = h;
            break;
        }
    }
    ASSERT_NE(radio, nullptr) << "the status dialog covers every radio button";
    clickAt(centreOf(radio));
    typeKey(VK_RETURN);
    // Give the input every chance to be acted on while the encoder runs.
    const Answer settled = sendTimed(p->main(), WM_NULL, 0, 0);
    ASSERT_TRUE(settled.answered);
    EXPECT_EQ(sendTimed(radio, BM_GETCHECK, 0, 0).result, static_cast<DWORD_PTR>(BST_UNCHECKED));
    EXPECT_TRUE(IsWindowVisible(status));
    EXPECT_EQ(encoderRuns(), 1u);

    release();
    // The final message comes and the Enter typed earlier answers it: the batch then
    // clears its list.
    const HWND files2 = drive::listIn(p->main(), "File list : ");
    EXPECT_TRUE(waitUntil([&] { return sendTimed(files2, LB_GETCOUNT, 0, 0).result == 0; }))
        << "the final message was not answered by the key typed during the encode";
    EXPECT_TRUE(fake::exists(dir / "a.mp3"));
    EXPECT_EQ(sendTimed(radio, BM_GETCHECK, 0, 0).result, static_cast<DWORD_PTR>(BST_UNCHECKED))
        << "the click on the disabled window was acted on";
    PostMessageA(p->main(), WM_CLOSE, 0, 0);
    EXPECT_EQ(p->exitCode(), 0);
}

} // namespace
