#include "app/WinDir.h"

#include "files/FileRules.h"

// The same rule as a directory taken for the batch list: counted in characters.
std::string windowsDirWithSlash(const std::string& reported) { return files::DirWithSlash(reported); }
