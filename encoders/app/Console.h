#pragma once
// The bits of the two programs that touch the operating system: the raw command line,
// the process priority, the console.
#include <string>
#include <vector>

#include "Args.h"

namespace vexa::enc {

// The words after the program name, split by the Windows rules from the raw command line
// (natively: argv as given).
std::vector<std::string> commandWords(int argc, char** argv);

// While it lives, the console shows our output in the program's own code page (UTF-8
// where the system honours the manifest), so names in any script print as they are; the
// console's previous code page comes back afterwards.
class ConsoleCodePage {
public:
  ConsoleCodePage();
  ~ConsoleCodePage();
  ConsoleCodePage(const ConsoleCodePage&) = delete;
  ConsoleCodePage& operator=(const ConsoleCodePage&) = delete;

private:
  [[maybe_unused]] unsigned previous_ = 0;  // unused natively
};

// Applies the priority; returns a short description of the priority now in effect.
std::string applyPriority(Priority p);

} // namespace vexa::enc
