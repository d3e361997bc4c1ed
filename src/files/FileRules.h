// The rules of the source browser, the batch list and the directory chooser that need
// no window: the wave-name test, the batch list's directory form and the drive message.
// The file controls' own name and path rules (masks, order, joins, drive letters,
// directory lines) are in forms/FileNames.h. Free of <windows.h>, so it builds and is
// tested natively as well.
#pragma once
#include <cstddef>
#include <string>

namespace files {

// The last three characters of `text` (all of it when shorter), a..z in upper case,
// everything else as it is. Characters, not bytes: a character of several bytes counts once.
std::string UpperTail3(const std::string& text);

// A file counts as a wave file when UpperTail3 of its name or path is "WAV".
bool IsWaveName(const std::string& name);

// `dir` with "\" appended when it is longer than three characters (not bytes): C:\ stays C:\,
// C:\WAVES becomes C:\WAVES\ (the batch list and the chooser's OK).
std::string DirWithSlash(const std::string& dir);

// "Drive " + the letter in upper case + ": is not ready."
std::string NotReadyMessage(char letter);

// The longest full path of a source the batch can take: the encoders and the move to the
// Recycle Bin open their files by paths of at most MAX_PATH less its closing zero, counted
// in UTF-16 units as the system counts them.
constexpr std::size_t kLongestPath = 259;
bool PathFits(const std::string& path);

} // namespace files
