#include "app/WinDir.h"

std::string windowsDirWithSlash(const std::string& reported) {
    if (reported.size() > 3) return reported + "\\";
    return reported;
}
