#include "Console.h"

#include <cstdio>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

namespace vexa::enc {

std::vector<std::string> commandWords(int argc, char** argv) {
#ifdef _WIN32
  (void)argc;
  (void)argv;
  std::string line = GetCommandLineA();
  // The program is started with its path unquoted, and the Windows directory may hold
  // blanks (C:\My Windows\Codec.exe "a.wav" ...): there our own path, not the first
  // blank, ends the program name.
  char self[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, self, MAX_PATH);
  const size_t at = line.find_first_not_of(" \t");
  if (n > 0 && n < MAX_PATH && at != std::string::npos && line[at] != '"' &&
      line.size() >= at + n && _strnicmp(line.c_str() + at, self, n) == 0 &&
      (line.size() == at + n || line[at + n] == ' ' || line[at + n] == '\t')) {
    line = "\"" + std::string(self) + "\"" + line.substr(at + n);
  }
  return splitCommandLine(line);
#else
  return std::vector<std::string>(argv + 1, argv + argc);
#endif
}

#ifdef _WIN32
namespace {
bool isConsole(FILE* f) {
  DWORD mode = 0;
  return GetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f))), &mode) != 0;
}
// The runtime's text mode hands a console one byte at a time, converted with its own locale:
// our bytes go to the console as they are, whole lines at a time (progress lines are flushed),
// and the console decodes them with its code page.
void passBytes(FILE* f) {
  if (!isConsole(f)) return;
  _setmode(_fileno(f), _O_BINARY);
  std::setvbuf(f, nullptr, _IOFBF, 4096);
}
} // namespace

ConsoleCodePage::ConsoleCodePage() : previous_(GetConsoleOutputCP()) {
  if (previous_ == 0) return;
  SetConsoleOutputCP(GetACP());
  passBytes(stdout);
  passBytes(stderr);
}

ConsoleCodePage::~ConsoleCodePage() {
  std::fflush(stdout);
  std::fflush(stderr);
  if (previous_ != 0) SetConsoleOutputCP(previous_);
}
#else
ConsoleCodePage::ConsoleCodePage() = default;
ConsoleCodePage::~ConsoleCodePage() = default;
#endif

std::string applyPriority(Priority p) {
#ifdef _WIN32
  DWORD cls = 0;
  int thread = THREAD_PRIORITY_NORMAL;
  switch (p) {
    case Priority::Unchanged: break;
    case Priority::Lowest: cls = IDLE_PRIORITY_CLASS; thread = THREAD_PRIORITY_LOWEST; break;
    case Priority::Lower: cls = BELOW_NORMAL_PRIORITY_CLASS; break;
    case Priority::Normal: cls = NORMAL_PRIORITY_CLASS; break;
    case Priority::Higher: cls = ABOVE_NORMAL_PRIORITY_CLASS; break;
    case Priority::Highest: cls = HIGH_PRIORITY_CLASS; thread = THREAD_PRIORITY_HIGHEST; break;
  }
  if (cls) {
    SetPriorityClass(GetCurrentProcess(), cls);
    SetThreadPriority(GetCurrentThread(), thread);
  }
  switch (GetPriorityClass(GetCurrentProcess())) {
    case IDLE_PRIORITY_CLASS: return "idle";
    case BELOW_NORMAL_PRIORITY_CLASS: return "below normal";
    case NORMAL_PRIORITY_CLASS: return "normal";
    case ABOVE_NORMAL_PRIORITY_CLASS: return "above normal";
    case HIGH_PRIORITY_CLASS: return "high";
    case REALTIME_PRIORITY_CLASS: return "realtime";
    default: return "unknown";
  }
#else
  (void)p;
  return "unchanged";
#endif
}

} // namespace vexa::enc
