#include "files/FileRules.h"

namespace files {

namespace {

char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

} // namespace

std::string UpperTail3(const std::string& text) {
    std::string tail = text.size() > 3 ? text.substr(text.size() - 3) : text;
    for (char& c : tail) c = upperAscii(c);
    return tail;
}

bool IsWaveName(const std::string& name) { return UpperTail3(name) == "WAV"; }

std::string DirWithSlash(const std::string& dir) {
    return dir.size() > 3 ? dir + "\\" : dir;
}

std::string NotReadyMessage(char letter) {
    return std::string("Drive ") + upperAscii(letter) + ": is not ready.";
}

} // namespace files
