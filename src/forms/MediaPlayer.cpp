#include "forms/MediaPlayer.h"

#include "forms/CodePages.h"
#include "forms/Errors.h"
#include "forms/SystemLibraries.h"  // the mci functions: winmm is loaded at the first use

#include <windows.h>
#include <mmsystem.h>

namespace forms {

namespace {

const char* const kNotOpen = "No MCI device open";

[[noreturn]] void raiseNotOpen() { throw EMCIDeviceError(kNotOpen); }

// One status item of an open device; false when the device cannot tell.
bool status(MCIDEVICEID id, DWORD item, DWORD_PTR& value) {
    MCI_STATUS_PARMS p{};
    p.dwItem = item;
    if (mciSendCommandA(id, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&p)) != 0)
        return false;
    value = p.dwReturn;
    return true;
}

DWORD_PTR mode(MCIDEVICEID id) {
    DWORD_PTR m = 0;
    return status(id, MCI_STATUS_MODE, m) ? m : 0;
}

std::string shortPath(const std::string& path) {
    const std::wstring wide = Widen(path);
    const DWORD size = GetShortPathNameW(wide.c_str(), nullptr, 0);
    if (size == 0) return {};
    std::wstring shortened(size, L'\0');
    const DWORD n = GetShortPathNameW(wide.c_str(), &shortened[0], size);
    if (n == 0 || n >= size) return {};
    shortened.resize(n);
    return Narrow(shortened);
}

std::string tempFolder() {
    wchar_t temp[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
    if (n == 0 || n > MAX_PATH) return {};
    const std::string path = Narrow(std::wstring(temp, n));
    const std::string shortened = shortPath(path);
    return shortened.empty() ? path : shortened;
}

const PlayPathSystem& playSystem() {
    static const PlayPathSystem s{
        shortPath, tempFolder,
        [](const std::string& link, const std::string& target) {
            if (CreateHardLinkW(Widen(link).c_str(), Widen(target).c_str(), nullptr)) return 0;
            return static_cast<int>(GetLastError());
        },
        [](const std::string& path) { DeleteFileW(Widen(path).c_str()); },
        [] { return static_cast<unsigned>(GetTickCount() ^ (GetCurrentProcessId() << 12)); }};
    return s;
}

} // namespace

std::string mciErrorText(unsigned long code) {
    char text[256] = {};
    if (mciGetErrorStringA(static_cast<MCIERROR>(code), text, sizeof text) && text[0] != '\0')
        return text;
    return "Unknown error code";
}

TMediaPlayer::TMediaPlayer() = default;

TMediaPlayer::~TMediaPlayer() { Close(); }

void TMediaPlayer::Open() {
    Close();
    // No device type and no sharing flag: the system picks the device by the
    // file's extension and gives it to us alone.
    MCI_OPEN_PARMSA p{};
    PlayPath element(FileName, playSystem());
    p.lpstrElementName = element.path().c_str();
    MCIERROR err = mciSendCommandA(0, MCI_OPEN, MCI_OPEN_ELEMENT | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&p));
    if (err != 0) {
        // A failed open leaves no device behind (nor a link); Close() above already stopped any sound.
        throw EMCIDeviceError(mciErrorText(err));
    }
    element_ = std::move(element);
    deviceId_ = p.wDeviceID;
    // Milliseconds, so length and position read the same on every device that has them;
    // a device without that unit keeps its own.
    MCI_SET_PARMS s{};
    s.dwTimeFormat = MCI_FORMAT_MILLISECONDS;
    mciSendCommandA(deviceId_, MCI_SET, MCI_SET_TIME_FORMAT | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&s));
}

void TMediaPlayer::Play() {
    if (!IsOpen()) raiseNotOpen();
    const MCIDEVICEID id = deviceId_;
    const DWORD_PTR m = mode(id);
    if (m == MCI_MODE_PLAY) return;               // already playing: leave it be
    if (m == MCI_MODE_PAUSE) {
        MCI_GENERIC_PARMS g{};
        if (mciSendCommandA(id, MCI_RESUME, 0, reinterpret_cast<DWORD_PTR>(&g)) == 0) return;
        // Devices without resume continue with a plain play from where they stand.
    } else {
        // A device at its end would play nothing: rewind it first.
        DWORD_PTR len = 0, pos = 0;
        if (status(id, MCI_STATUS_LENGTH, len) && status(id, MCI_STATUS_POSITION, pos) && pos >= len) {
            MCI_SEEK_PARMS sk{};
            mciSendCommandA(id, MCI_SEEK, MCI_SEEK_TO_START | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&sk));
        }
    }
    // No MCI_WAIT: the request returns at once and the device plays on by itself.
    // A refusal is deliberately not reported.
    MCI_PLAY_PARMS pp{};
    mciSendCommandA(id, MCI_PLAY, 0, reinterpret_cast<DWORD_PTR>(&pp));
}

void TMediaPlayer::Pause() {
    if (!IsOpen()) raiseNotOpen();
    const DWORD_PTR m = mode(deviceId_);
    UINT cmd;
    if (m == MCI_MODE_PLAY) cmd = MCI_PAUSE;
    else if (m == MCI_MODE_PAUSE) cmd = MCI_RESUME;
    else return;
    MCI_GENERIC_PARMS g{};
    MCIERROR err = mciSendCommandA(deviceId_, cmd, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&g));
    if (err != 0 && cmd == MCI_RESUME) {
        // Devices without resume: a play from the paused position does the same.
        MCI_PLAY_PARMS pp{};
        err = mciSendCommandA(deviceId_, MCI_PLAY, 0, reinterpret_cast<DWORD_PTR>(&pp));
    }
    if (err != 0) throw EMCIDeviceError(mciErrorText(err));
}

void TMediaPlayer::Stop() {
    if (!IsOpen()) raiseNotOpen();
    MCI_GENERIC_PARMS g{};
    MCIERROR err = mciSendCommandA(deviceId_, MCI_STOP, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&g));
    if (err != 0) throw EMCIDeviceError(mciErrorText(err));
}

void TMediaPlayer::Close() {
    if (!IsOpen()) return;
    const MCIDEVICEID id = deviceId_;
    deviceId_ = 0;                    // closed from here on, whatever the device answers
    MCI_GENERIC_PARMS g{};
    mciSendCommandA(id, MCI_CLOSE, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&g));
    element_ = PlayPath();            // the device has let go of its file: a link made for it goes
}

long TMediaPlayer::Length() {
    if (!IsOpen()) raiseNotOpen();
    DWORD_PTR len = 0;
    MCI_STATUS_PARMS p{};
    p.dwItem = MCI_STATUS_LENGTH;
    MCIERROR err = mciSendCommandA(deviceId_, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&p));
    if (err != 0) throw EMCIDeviceError(mciErrorText(err));
    len = p.dwReturn;
    return static_cast<long>(len);
}

long TMediaPlayer::Position() {
    DWORD_PTR pos = 0;
    if (!IsOpen() || !status(deviceId_, MCI_STATUS_POSITION, pos)) return 0;
    return static_cast<long>(pos);
}

} // namespace forms
