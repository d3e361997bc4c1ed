// Test helper: runs a table of command lines the way the program runs its encoders
// (CreateProcessA with the line as given, high priority class, wait, exit code), one
// Wine start for the whole table. Each process's output goes to <dir>\<id>.out.
//   runcases.exe <cases file> <results file> <output dir>
// cases: one "<id><TAB><command line>[<TAB><application>]" a line; with an application, it is
// named to CreateProcessA as well, as the program names its encoder (the command line then
// reaches the process exactly as written, even with an unquoted path holding blanks);
// results: "<id><TAB><exit code><TAB><wall ms><TAB><cpu ms><TAB><peak KiB>" (CPU: the process's
// user + kernel time; peak: its largest working set, sampled while it runs).
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: runcases <cases> <results> <output dir>\n");
    return 2;
  }
  std::ifstream cases(argv[1]);
  std::ofstream results(argv[2]);
  if (!cases || !results) {
    std::fprintf(stderr, "runcases: cannot open the cases or results file\n");
    return 2;
  }
  std::string line;
  while (std::getline(cases, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    const std::string id = line.substr(0, tab);
    std::string command = line.substr(tab + 1);
    std::string application;
    const size_t tab2 = command.find('\t');
    if (tab2 != std::string::npos) {
      application = command.substr(tab2 + 1);
      command.resize(tab2);
    }
    const std::string outPath = std::string(argv[3]) + "\\" + id + ".out";
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    HANDLE out = CreateFileA(outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
    si.wShowWindow = SW_HIDE;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = out;
    si.hStdError = out;
    PROCESS_INFORMATION pi = {};
    const DWORD t0 = GetTickCount();
    long code = -1;
    unsigned long long cpuMs = 0;
    size_t peak = 0;
    if (CreateProcessA(application.empty() ? nullptr : application.c_str(), &command[0], nullptr, nullptr, TRUE, HIGH_PRIORITY_CLASS, nullptr, nullptr, &si, &pi)) {
      // The peak is asked for while the process runs: once it is gone there is nothing to ask.
      do {
        PROCESS_MEMORY_COUNTERS mem = {};
        mem.cb = sizeof mem;
        if (GetProcessMemoryInfo(pi.hProcess, &mem, sizeof mem) && mem.PeakWorkingSetSize > peak) {
          peak = mem.PeakWorkingSetSize;
        }
      } while (WaitForSingleObject(pi.hProcess, 20) == WAIT_TIMEOUT);
      DWORD c = 0;
      GetExitCodeProcess(pi.hProcess, &c);
      code = static_cast<long>(c);
      FILETIME created, exited, kernel, user;
      if (GetProcessTimes(pi.hProcess, &created, &exited, &kernel, &user)) {
        auto ticks = [](const FILETIME& f) { return (static_cast<unsigned long long>(f.dwHighDateTime) << 32) | f.dwLowDateTime; };
        cpuMs = (ticks(kernel) + ticks(user)) / 10000;  // 100 ns units
      }
      CloseHandle(pi.hThread);
      CloseHandle(pi.hProcess);
    } else if (out != INVALID_HANDLE_VALUE) {
      // Its console file says why, so that a failed start is told from a run that ended badly.
      char why[64];
      const int n = std::snprintf(why, sizeof why, "(not started: CreateProcess error %lu)", GetLastError());
      DWORD written = 0;
      WriteFile(out, why, static_cast<DWORD>(n), &written, nullptr);
    }
    const DWORD ms = GetTickCount() - t0;
    if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
    results << id << '\t' << code << '\t' << ms << '\t' << cpuMs << '\t' << peak / 1024 << '\n';
    results.flush();
  }
  return 0;
}
