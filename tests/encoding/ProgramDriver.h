// Drives the real program from outside as a person would: finds its windows, puts
// entries into the batch list through the list boxes' own messages, clicks buttons,
// reads and answers its message boxes, waits for its exit code. Used by the program
// tests and the batch benchmark.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace drive {

std::string programPath();
std::string text(HWND h);       // another process's window text, read without a message
std::string className(HWND h);
HWND findChild(HWND parent, const std::function<bool(HWND)>& want);
// The list box inside the group box captioned `group` ("File list : ").
HWND listIn(HWND main, const char* group);
// A visible top-level window of the process that satisfies `want`, polled every `pollMs`
// for up to `timeoutMs`; nullptr when none came.
HWND waitForWindow(DWORD pid, const std::function<bool(HWND)>& want, int pollMs = 50, DWORD timeoutMs = 60000);

struct MessageBoxSeen {
    std::string title, text;
};
// Waits for the program's message box, reads it and presses `button` (IDOK, IDYES, IDNO);
// any other than OK, it waits until the box has closed.
MessageBoxSeen answerMessageBox(DWORD pid, int pollMs = 50, DWORD timeoutMs = 60000, int button = IDOK);

// The items of another process's list box, read with the UTF-16 messages.
std::vector<std::string> items(HWND list);

// Polls `read` until it gives `want`, for up to 20 s; returns what it gave last.
template <typename T, typename F>
T waitFor(const T& want, F read) {
    T got = read();
    for (int i = 0; i < 400 && got != want; ++i) {
        Sleep(50);
        got = read();
    }
    return got;
}

class Program {
public:
    // Starts the program (by default the one of this build tree) and waits for its main window;
    // `folder`, when given, is its current directory.
    explicit Program(const std::string& path = programPath(), const std::string& folder = std::string());
    ~Program();  // ends it if it still runs
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    HWND main() const { return main_; }
    DWORD pid() const { return pi_.dwProcessId; }
    // These return false when the control is not found.
    bool addEntry(const std::string& folder, const std::string& name);  // files2 and Compfiles
    bool setOutputDir(const std::string& dir);                          // Savedir's caption
    std::string outputDir() const;                                      // Savedir's caption
    bool choose(const std::string& caption);                            // clicks a radio button
    bool chooseBitrate(int index);
    bool pressEncode();                                                 // posted: the batch is modal
    // The browser: the directory list (outside any group), the file list, and files2.
    HWND directoryList() const;
    HWND fileList() const;
    HWND batchList() const;
    // Selects the directory list's line that shows `text` and presses Enter on it.
    bool openDirectoryLine(const std::string& text);
    // Selects every name of the file list, as a shift-click over them would.
    bool selectAllFiles();
    // Clicks the flat button with this caption (posted).
    bool press(const std::string& caption);
    bool running() const;
    // Waits for the end: the exit code, or -1 when it did not end in 20 s.
    long exitCode();

private:
    PROCESS_INFORMATION pi_{};
    bool started_ = false;
    HWND main_ = nullptr;
};

// The benchmarks' batch: puts w01.wav ... w<count>.wav of `folder` into the list (false when
// one is refused).
bool addNumberedWaves(Program& p, const std::string& folder, int count);
// Presses Encode, waits up to `timeoutMs` for the end box, closes the program and prints the
// seconds from the press to the box. 0, or 1 (said on stderr) when the batch did not end in
// "All done !!".
int printBatchSeconds(Program& p, DWORD timeoutMs);

} // namespace drive
