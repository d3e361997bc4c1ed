// Deriving the program's Windows directory text; no window needed.
#pragma once
#include <string>

// The directory as the system reports it, with "\" appended when the text is longer
// than three characters: C:\WINDOWS gives C:\WINDOWS\, a drive root C:\ stays as it is.
std::string windowsDirWithSlash(const std::string& reported);
