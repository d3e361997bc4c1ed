// The rules of the source browser, the batch list and the directory chooser that need
// no window: the wave-name test, the batch list's directory form and the drive message.
// The name and path rules they share with the file controls (masks, order, joins, drive
// letters, directory lines) live in forms/FileNames.h and are used here under the same
// names. Free of <windows.h>, so it builds and is tested natively as well.
#pragma once
#include <string>

#include "forms/FileNames.h"

namespace files {

using forms::DirectoryLines;
using forms::DirLine;
using forms::FileNameLess;
using forms::FilterEntry;
using forms::JoinPath;
using forms::LowerDriveLetter;
using forms::MaskMatches;
using forms::NormalizeDirectory;
using forms::OpenLineIndex;
using forms::ParseFilter;
using forms::SortFileNames;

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

} // namespace files
