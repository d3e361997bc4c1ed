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

// Applies the priority; returns a short description of the priority now in effect.
std::string applyPriority(Priority p);

} // namespace vexa::enc
