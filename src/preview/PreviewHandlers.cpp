// The preview handlers: one shared player, two sides (the browser and the batch list),
// each side's buttons acting only while PlayerOwner names that side, and one timer that
// moves the owning side's gauge along with the playback position.
#include "app/Main.h"
#include "files/FileRules.h"

#include <string>

namespace {

const char* const kSourceSide = "player1";   // the browser: Play, Pause, Stop, Gauge1
const char* const kListSide = "player2";     // the batch list: Play2, Pause2, Stop2, Gauge2

// Opens p on the shared player for one side and starts it. An opening that fails raises
// and ends the handler here, with the owner, the timer and the gauges as they were.
void startPreview(TInstalize& w, const std::string& p, bool sourceSide) {
    w.Player.FileName = p;
    w.Player.Open();
    w.Player.Play();
    PlayerOwner = sourceSide ? kSourceSide : kListSide;
    w.Timer.SetInterval(1);
    // The own gauge's maximum is the length; its progress waits for the first tick.
    // The other side's gauge starts again from 0.
    if (sourceSide) {
        w.Gauge1.SetMaxValue(w.Player.Length());
        w.Gauge2.SetProgress(0);
    } else {
        w.Gauge1.SetProgress(0);
        w.Gauge2.SetMaxValue(w.Player.Length());
    }
}

void stopPreview(TInstalize& w, forms::TGauge& own) {
    w.Player.Stop();
    PlayerOwner.clear();
    w.Timer.SetInterval(0);
    own.SetProgress(0);
}

// One side's share of a tick: the end seen (the gauge full since the last tick) gives the
// player up; otherwise the gauge follows the position. While the device is closed (a batch
// closed it) the position means nothing, so the gauge stays where it is.
void tickSide(TInstalize& w, forms::TGauge& gauge) {
    if (gauge.Progress() == gauge.MaxValue()) {
        w.Timer.SetInterval(0);
        gauge.SetProgress(0);
        PlayerOwner.clear();
    } else if (w.Player.IsOpen()) {
        gauge.SetProgress(w.Player.Position());
    }
}

} // namespace

void TInstalize::PlayClick(Component*) {
    if (PlayerOwner == kSourceSide) {
        Player.Play();
        return;
    }
    // The focused entry's full path when it is selected, else empty (no wave then).
    const std::string p = Files.FileName();
    if (!files::IsWaveName(p)) return;
    startPreview(*this, p, true);
}

void TInstalize::Play2Click(Component*) {
    if (PlayerOwner == kListSide) {
        Player.Play();
        return;
    }
    if (files2.SelCount() == 0) return;
    // The focused entry, selected or not.
    const int k = files2.ItemIndex();
    const std::string p = Compfiles.Item(k);
    if (!files::IsWaveName(p)) return;
    startPreview(*this, p, false);
}

void TInstalize::PauseClick(Component*) {
    if (PlayerOwner == kSourceSide) Player.Pause();
}

void TInstalize::Pause2Click(Component*) {
    if (PlayerOwner == kListSide) Player.Pause();
}

void TInstalize::StopClick(Component*) {
    if (PlayerOwner == kSourceSide) stopPreview(*this, Gauge1);
}

void TInstalize::Stop2Click(Component*) {
    if (PlayerOwner == kListSide) stopPreview(*this, Gauge2);
}

void TInstalize::TimerTimer(Component*) {
    if (PlayerOwner == kSourceSide) tickSide(*this, Gauge1);
    if (PlayerOwner == kListSide) tickSide(*this, Gauge2);
}

// Another choice in either list: the next Play starts the new file instead of resuming
// the old one. Nothing is stopped; a sound under way plays on to its end.
void TInstalize::files2Click(Component*) { PlayerOwner.clear(); }

void TInstalize::FilesChange(Component*) { PlayerOwner.clear(); }
