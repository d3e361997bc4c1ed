// TMediaPlayer: an invisible player over MCI, closed or open on one file.
#pragma once
#include <string>

class TMediaPlayer {
public:
    TMediaPlayer();
    ~TMediaPlayer();                 // closes an open device
    TMediaPlayer(const TMediaPlayer&) = delete;
    TMediaPlayer& operator=(const TMediaPlayer&) = delete;

    std::string FileName;
    void Open();      // closes first if open; on failure raises forms::EMCIDeviceError with the MCI text
    void Play();      // these three raise "No MCI device open" when closed
    void Pause();
    void Stop();
    void Close();     // nothing when closed
    long Length();    // raises when closed
    long Position();  // never raises
    bool IsOpen() const;

private:
    bool open_ = false;
};
