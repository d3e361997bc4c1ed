#include "files/DriveSwitch.h"

#include <windows.h>

#include <string>

#include "files/FileRules.h"
#include "forms/Dialogs.h"

namespace files {

void SwitchDrive(forms::TDriveComboBox& drive, forms::TDirectoryListBox& dir,
                 const std::function<void()>& ready) {
    const std::string cwd = forms::currentDirectory();
    const char letter = drive.Drive();
    // Exact comparison: the box keeps "c", the system usually reports "C:\...".
    if (!cwd.empty() && cwd[0] == letter) return;
    const std::string target{letter, ':'};
    if (SetCurrentDirectoryA(target.c_str())) {
        dir.SetDrive(letter);
        if (ready) ready();
        return;
    }
    forms::MessageDlg(NotReadyMessage(letter), forms::MsgType::Error, forms::mbOK);
    // Back to the drive of the directory that was current; that reports a change of
    // its own, which finds that drive ready.
    if (!cwd.empty()) drive.SetDrive(cwd[0]);
}

} // namespace files
