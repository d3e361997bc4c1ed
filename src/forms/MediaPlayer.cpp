// Placeholder until the preview player is built: it opens nothing.
#include "forms/MediaPlayer.h"

#include "forms/Errors.h"

namespace {
void needOpen(bool open) {
    if (!open) throw forms::EMCIDeviceError("No MCI device open");
}
} // namespace

TMediaPlayer::TMediaPlayer() = default;
TMediaPlayer::~TMediaPlayer() { Close(); }

void TMediaPlayer::Open() {
    Close();
    throw forms::EMCIDeviceError("The media player is not available yet");
}

void TMediaPlayer::Play() { needOpen(open_); }
void TMediaPlayer::Pause() { needOpen(open_); }
void TMediaPlayer::Stop() { needOpen(open_); }
void TMediaPlayer::Close() { open_ = false; }
long TMediaPlayer::Length() { needOpen(open_); return 0; }
long TMediaPlayer::Position() { return 0; }
bool TMediaPlayer::IsOpen() const { return open_; }
