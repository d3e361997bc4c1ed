#include "Console.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace vexa::enc {

std::vector<std::string> commandWords(int argc, char** argv) {
#ifdef _WIN32
  (void)argc;
  (void)argv;
  return splitCommandLine(GetCommandLineA());
#else
  return std::vector<std::string>(argv + 1, argv + argc);
#endif
}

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
