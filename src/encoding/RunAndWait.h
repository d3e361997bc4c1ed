// Starts one encoder process and waits for its end.
#pragma once
#include <cstdint>
#include <string>

// Runs `CommandLine` (at most kCommandLineLimit characters) in the high priority class
// with a console of its own, shown (`ShowCommand` 1), or with a console that has no window
// at all (0), the caller's environment and current directory, and waits with no time-out
// (windows keep painting and answering other programs meanwhile: forms::WaitResponsive).
// Returns the process's exit code, or -1 when it could not be started.
//
// `ApplicationName`, when not empty, is the program that must run: without it the
// system takes the first word of the command line, and an unquoted path with blanks
// ("C:\Program Files\...") could start another program. The command-line text is
// handed over unchanged either way. A longer command line is never cut short and
// never run (-1): a cut one would name other files.
//
// A start refused for a moment (encoding::startMayBeRetried) is tried twice more; any other
// refusal returns at once. When the process was not started, `NotStarted` (when given) is
// set to why, in the system's words.
std::int32_t RunAndWait(const std::string& CommandLine, int ShowCommand,
                        const std::string& ApplicationName = std::string(), std::string* NotStarted = nullptr);
