// The media player: an invisible wrapper round one MCI device, closed or open on one file.
// Defaults it keeps: the device is chosen by the file's extension, it is not shared,
// play returns at once and the device plays on by itself, a device standing at its end
// is rewound before it plays, and length and position are in milliseconds.
#pragma once
#include <string>

#include "forms/PlayPath.h"

namespace forms {

class TMediaPlayer {
public:
    TMediaPlayer();
    ~TMediaPlayer();                  // closes an open device, which stops its sound
    TMediaPlayer(const TMediaPlayer&) = delete;
    TMediaPlayer& operator=(const TMediaPlayer&) = delete;

    std::string FileName;

    // Closes first if open, then opens FileName (a path of 128 bytes or more by its short
    // form, or through a short link in the temp folder: PlayPath.h). On failure raises
    // EMCIDeviceError with the system's MCI text ("Unknown error code" when it has none), or
    // why no link could be made; the device is then closed.
    void Open();
    // Each raises EMCIDeviceError "No MCI device open" when closed.
    void Play();    // from the current position; resumes a paused device; a refusal is not reported
    void Pause();   // pauses a playing device, resumes a paused one, else nothing
    void Stop();
    void Close();   // nothing when closed
    long Length();  // raises when closed
    long Position();// never raises; 0 when closed or when the device cannot tell
    bool IsOpen() const { return deviceId_ != 0; }
    unsigned DeviceID() const { return deviceId_; }   // the MCI device id; 0 when closed
    // The path the device was given: FileName, its short form, or a link made for it.
    const std::string& DevicePath() const { return element_.path(); }

private:
    unsigned deviceId_ = 0;           // MCIDEVICEID; 0 is "no device"
    PlayPath element_;                // what the open device plays; a link it made goes with it
};

// The text the player raises for an MCI error code: the system's own description,
// or "Unknown error code" when the system has none.
std::string mciErrorText(unsigned long code);

} // namespace forms

using forms::TMediaPlayer;
