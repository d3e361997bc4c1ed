// Where KORVEX.INI lives. In the Windows folder wherever the person may write there; where
// they may not, in their own application-data folder, which from then on stays the one
// read and saved, so that two files never disagree.
#pragma once
#include <string>

#include "forms/FileAccess.h"

namespace options {

struct OptionsPlace {
    std::string file;       // the file read at start-up and written by a save
    std::string folder;     // a folder to make before writing `file`; empty when none
    std::string carryFrom;  // settings to copy into `file` before it is first read; often empty
};

// Where a write to `path` (a path in the Windows folder or Program Files, with its drive)
// lands under the system's file virtualization: %LOCALAPPDATA%\VirtualStore\<path
// without its drive>.
std::string virtualStoreOf(const std::string& path, const std::string& localAppData);

// The options file for this start (or this save). `winDir` ends in "\". With `forStart`,
// a first move to the person's own file carries over an existing file of the Windows
// folder, else the copy that virtualization kept of it.
OptionsPlace chooseOptionsPlace(const std::string& winDir, const forms::UserFolders& folders,
                                forms::FileAccess& access, bool forStart);

} // namespace options
