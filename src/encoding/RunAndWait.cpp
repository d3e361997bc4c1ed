#include "encoding/RunAndWait.h"

#include <windows.h>

#include <cstring>
#include <vector>

#include "encoding/SwitchTables.h"
#include "forms/ResponsiveWait.h"

std::int32_t RunAndWait(const std::string& CommandLine, int ShowCommand, const std::string& ApplicationName) {
    if (!encoding::commandLineFits(CommandLine)) return -1;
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
    if (!CreateProcessA(application, buffer.data(), nullptr, nullptr, FALSE, HIGH_PRIORITY_CLASS | CREATE_NEW_CONSOLE,
                        nullptr, nullptr, &startup, &process))
        return -1;
    CloseHandle(process.hThread);
    forms::WaitResponsive(process.hProcess);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    return static_cast<std::int32_t>(code);
}
