#include "encoding/RunAndWait.h"

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "encoding/SwitchTables.h"
#include "forms/CodePages.h"
#include "forms/ResponsiveWait.h"

namespace {

// A pause that keeps the window painting, as the wait for the encoder does.
void pause(int ms) {
    HANDLE timer = CreateWaitableTimerA(nullptr, TRUE, nullptr);
    LARGE_INTEGER due;
    due.QuadPart = -10000LL * ms;
    if (timer && SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE)) forms::WaitResponsive(timer);
    else Sleep(static_cast<DWORD>(ms));
    if (timer) CloseHandle(timer);
}

// The system's text for an error, without its closing full stop and line break; the
// program stands where the text names it ("%1 is not a valid Win32 application").
std::string errorText(DWORD error, const std::string& program) {
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring wide = n && text ? std::wstring(text, n) : std::wstring();
    if (text) LocalFree(text);
    while (!wide.empty() && (wide.back() == L'\r' || wide.back() == L'\n' || wide.back() == L' ' || wide.back() == L'.'))
        wide.pop_back();
    if (wide.empty()) return "error " + std::to_string(error);
    std::string said = forms::Narrow(wide);
    for (std::size_t at = said.find("%1"); at != std::string::npos; at = said.find("%1", at + program.size()))
        said.replace(at, 2, program);
    return said;
}

} // namespace

std::int32_t RunAndWait(const std::string& CommandLine, int ShowCommand, const std::string& ApplicationName,
                        std::string* NotStarted) {
    if (!encoding::commandLineFits(CommandLine)) {
        if (NotStarted)
            *NotStarted = "its command line is longer than " + std::to_string(encoding::kCommandLineLimit) + " characters";
        return -1;
    }
    // CreateProcessA may write into its command line: hand it a copy. Sized in bytes, which
    // in UTF-8 can be several per character.
    std::vector<char> buffer(CommandLine.c_str(), CommandLine.c_str() + CommandLine.size() + 1);

    STARTUPINFOA startup;
    std::memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(ShowCommand);

    PROCESS_INFORMATION process;
    std::memset(&process, 0, sizeof process);
    const char* application = ApplicationName.empty() ? nullptr : ApplicationName.c_str();
    // A hidden console is made with no window at all: a new console started hidden is shown
    // anyway where a terminal program hosts consoles. A shown one gets a console of its own.
    const DWORD consoleFlag = ShowCommand == SW_HIDE ? CREATE_NO_WINDOW : CREATE_NEW_CONSOLE;
    // A start can fail for a moment (the program held open by a scanner or by the copy that
    // is putting it in place): try twice more before the entry fails. Any other refusal
    // stays so, and waiting for it would only hold up the batch.
    for (int attempt = 0;; ++attempt) {
        if (CreateProcessA(application, buffer.data(), nullptr, nullptr, FALSE,
                           HIGH_PRIORITY_CLASS | consoleFlag, nullptr, nullptr, &startup, &process))
            break;
        const DWORD error = GetLastError();
        if (attempt == 2 || !encoding::startMayBeRetried(error)) {
            if (NotStarted)
                *NotStarted = errorText(error, application ? ApplicationName : CommandLine.substr(0, CommandLine.find(' ')));
            return -1;
        }
        pause(attempt == 0 ? 200 : 600);
        std::memcpy(buffer.data(), CommandLine.c_str(), CommandLine.size() + 1);
    }
    CloseHandle(process.hThread);
    forms::WaitResponsive(process.hProcess);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    return static_cast<std::int32_t>(code);
}
