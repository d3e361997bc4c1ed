/*
 * Name, directory and path-length rules worked out on plain strings; the ansi functions do the
 * counting, so a multi-byte letter is never cut.
 */
#include "files/FileRules.h"

#include "forms/AnsiText.h"

namespace files {

namespace {

char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

} // namespace

std::string UpperTail3(const std::string& text) {
    std::string tail = text.substr(ansi::TailStart(text, 3));
    // The bytes of a multi-byte character are 0x80 or above, so upperAscii leaves them whole.
    for (char& c : tail) c = upperAscii(c);
    return tail;
}

bool IsWaveName(const std::string& name) { return UpperTail3(name) == "WAV"; }

std::string DirWithSlash(const std::string& dir) {
    return ansi::CharCount(dir) > 3 ? dir + "\\" : dir;
}

std::string NotReadyMessage(char letter) {
    return std::string("Drive ") + upperAscii(letter) + ": is not ready.";
}

bool PathFits(const std::string& path) { return ansi::Utf16Units(path).size() <= kLongestPath; }

} // namespace files
