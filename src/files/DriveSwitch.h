// The drive change shared by the source browser and the directory chooser: the drive
// box's letter against the current directory, the drive test, and on failure the
// "not ready" message and the return to the current directory's drive.
#pragma once
#include <functional>

#include "forms/FileControls.h"

namespace files {

// Runs the steps of a drive box's change report. `ready` runs after the drive has been
// made current and the directory list moved to it (the chooser moves its highlight there).
void SwitchDrive(forms::TDriveComboBox& drive, forms::TDirectoryListBox& dir,
                 const std::function<void()>& ready = nullptr);

} // namespace files
