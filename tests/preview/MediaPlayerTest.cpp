// The media player on real MCI wave audio under Wine. Playback only advances with a sound
// device: the test command provides a PulseAudio null sink. Positions come in coarse steps
// (about a third of a second under Wine), so checks poll and leave room for one step.
#include "forms/Errors.h"
#include "forms/MediaPlayer.h"
#include "PreviewTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <mmsystem.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace previewtest;
using forms::EMCIDeviceError;
using forms::TMediaPlayer;

namespace {

const unsigned long kStep = 450;   // one position step under Wine, with room

// The text the system gives for opening this file by its extension, asked through MCI's
// string interface, which the player does not use.
std::string systemOpenError(const std::string& path) {
    char ret[128];
    MCIERROR err = mciSendStringA(("open \"" + path + "\" alias probe").c_str(), ret, sizeof ret, nullptr);
    if (err == 0) {
        mciSendStringA("close probe", ret, sizeof ret, nullptr);
        return "(opened)";
    }
    char text[256] = {};
    if (!mciGetErrorStringA(err, text, sizeof text)) return "(no text)";
    return text;
}

std::string raisedBy(const std::function<void()>& op) {
    try {
        op();
    } catch (const EMCIDeviceError& e) {
        return e.what();
    }
    return "(nothing raised)";
}

class MediaPlayerTest : public ::testing::Test {
protected:
    void TearDown() override { player.Close(); }

    void openAndPlay(const std::string& wave) {
        player.FileName = wavePath(wave);
        player.Open();
        player.Play();
    }
    bool reaches(long pos, unsigned long timeoutMs = 3000) {
        return waitFor([&] { return player.Position() >= pos; }, timeoutMs);
    }
    std::string mode() { return mciMode(player.DeviceID()); }
    // The position once a halted device has stopped counting: Wine's wave device counts
    // the buffer it had queued as played, so the position may take one step after a
    // pause or stop on a loaded machine. -1 when it never holds still.
    long settledPosition() {
        long last = player.Position();
        for (int i = 0; i < 4; ++i) {
            pumpFor(kStep);
            const long now = player.Position();
            if (now == last) return now;
            last = now;
        }
        return -1;
    }
    // A play request returns before the device has started: give it a moment.
    bool startsPlaying() { return waitFor([&] { return mode() == "playing"; }, 1000); }

    TMediaPlayer player;
};

struct WaveCase { const char* name; long lengthMs; };

TEST_F(MediaPlayerTest, LengthIsTheWavesDurationInMilliseconds) {
    const std::vector<WaveCase> cases = {{"tone3s.wav", 3000}, {"short.wav", 600}, {"stereo2s.wav", 2000}};
    for (const WaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        player.FileName = wavePath(c.name);
        player.Open();
        ASSERT_TRUE(player.IsOpen());
        EXPECT_NEAR(player.Length(), c.lengthMs, 1);
        EXPECT_EQ(player.Position(), 0);
        // The device was chosen for the wave by the extension: wave audio.
        MCI_GETDEVCAPS_PARMS caps{};
        caps.dwItem = MCI_GETDEVCAPS_DEVICE_TYPE;
        ASSERT_EQ(mciSendCommandA(player.DeviceID(), MCI_GETDEVCAPS, MCI_GETDEVCAPS_ITEM | MCI_WAIT,
                                  reinterpret_cast<DWORD_PTR>(&caps)), 0u);
        EXPECT_EQ(caps.dwReturn, static_cast<DWORD_PTR>(MCI_DEVTYPE_WAVEFORM_AUDIO));
    }
    // Each Open closed the one before: one device, whatever the number of opens.
    EXPECT_EQ(openMciDevices(), 1);
}

TEST_F(MediaPlayerTest, PlayReturnsAtOnceAndAdvancesInRealTime) {
    // The process's first playback also loads the sound driver; time a later one.
    openAndPlay("short.wav");
    player.Close();
    player.FileName = wavePath("tone3s.wav");
    player.Open();
    const unsigned long t0 = nowMs();
    player.Play();
    // Waiting for the end would take the whole three seconds.
    EXPECT_LT(nowMs() - t0, 1000ul);
    EXPECT_TRUE(startsPlaying());
    ASSERT_TRUE(reaches(1)) << "the position never moved: is there a sound device?";
    // Half-way through by the clock, about half-way through the wave.
    const long length = player.Length();
    const long toHalf = length / 2 - static_cast<long>(nowMs() - t0);
    if (toHalf > 0) pumpFor(static_cast<unsigned long>(toHalf));
    EXPECT_NEAR(player.Position(), length / 2, length / 4);
    // And the whole wave in about its own length.
    ASSERT_TRUE(reaches(length, static_cast<unsigned long>(length) * 2));
    EXPECT_NEAR(static_cast<long>(nowMs() - t0), length, 700) << "position should follow the clock";
    EXPECT_EQ(player.Position(), length);
}

TEST_F(MediaPlayerTest, PauseHoldsThePositionAndASecondPauseResumes) {
    openAndPlay("tone3s.wav");
    ASSERT_TRUE(reaches(300));
    player.Pause();
    EXPECT_EQ(mode(), "paused");
    const long held = settledPosition();
    ASSERT_GE(held, 300) << "the position never held still";
    pumpFor(2 * kStep);
    EXPECT_EQ(player.Position(), held);
    EXPECT_EQ(mode(), "paused");

    player.Pause();
    EXPECT_EQ(mode(), "playing");
    EXPECT_GE(player.Position(), held);
    EXPECT_TRUE(reaches(held + 1, 2 * kStep + 500));
}

TEST_F(MediaPlayerTest, PlayWhilePausedResumesFromThePausedPosition) {
    openAndPlay("tone3s.wav");
    ASSERT_TRUE(reaches(700));
    player.Pause();
    const long held = player.Position();
    pumpFor(kStep);
    player.Play();
    EXPECT_EQ(mode(), "playing");
    // Not from the start: never below where it was paused, and moving on from there.
    EXPECT_GE(player.Position(), held);
    EXPECT_TRUE(reaches(held + 1, 2 * kStep + 500));
    EXPECT_GE(player.Position(), held);
}

TEST_F(MediaPlayerTest, PlayWhilePlayingLeavesItPlaying) {
    openAndPlay("tone3s.wav");
    ASSERT_TRUE(reaches(700));
    const long before = player.Position();
    player.Play();
    EXPECT_EQ(mode(), "playing");
    EXPECT_GE(player.Position(), before);
    EXPECT_TRUE(reaches(before + 1, 2 * kStep + 500));
}

TEST_F(MediaPlayerTest, PauseDoesNothingOnAStoppedDevice) {
    player.FileName = wavePath("tone3s.wav");
    player.Open();
    player.Pause();
    EXPECT_EQ(mode(), "stopped");
    pumpFor(kStep);
    EXPECT_EQ(player.Position(), 0);
}

TEST_F(MediaPlayerTest, StopHaltsThePlayback) {
    openAndPlay("tone3s.wav");
    ASSERT_TRUE(reaches(300));
    player.Stop();
    EXPECT_EQ(mode(), "stopped");
    const long held = settledPosition();
    ASSERT_GE(held, 300) << "the position never held still";
    pumpFor(2 * kStep);
    EXPECT_EQ(player.Position(), held);
    EXPECT_TRUE(player.IsOpen());
}

TEST_F(MediaPlayerTest, PlayAtTheEndRewindsFirst) {
    openAndPlay("short.wav");
    const long len = player.Length();
    ASSERT_TRUE(waitFor([&] { return player.Position() >= len && mode() == "stopped"; }, 4000))
        << "the short wave never played to its end";
    player.Play();
    EXPECT_LT(player.Position(), len);
    EXPECT_TRUE(startsPlaying());
    // It plays the whole wave again, from the start.
    EXPECT_TRUE(waitFor([&] { return player.Position() >= len && mode() == "stopped"; }, 4000));
}

TEST_F(MediaPlayerTest, ClosedDeviceRaisesNoMciDeviceOpen) {
    const std::vector<std::pair<const char*, std::function<void()>>> ops = {
        {"Play", [&] { player.Play(); }},
        {"Pause", [&] { player.Pause(); }},
        {"Stop", [&] { player.Stop(); }},
        {"Length", [&] { player.Length(); }},
    };
    // Never opened, then opened and closed again.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "never opened" : "closed after an open");
        if (round == 1) {
            player.FileName = wavePath("tone3s.wav");
            player.Open();
            player.Play();
            player.Close();
            EXPECT_EQ(openMciDevices(), 0);
        }
        EXPECT_FALSE(player.IsOpen());
        for (const auto& op : ops) EXPECT_EQ(raisedBy(op.second), "No MCI device open") << op.first;
        EXPECT_NO_THROW(player.Close());
        EXPECT_NO_THROW(player.Position());
    }
}

TEST_F(MediaPlayerTest, FailedOpenRaisesTheSystemTextAndClosesTheDevice) {
    const std::string text = writeScratchFile("x.wav", "This is a text file, not a wave.\r\n");
    // The same wave's bytes under an extension no device is registered for.
    std::string wave;
    {
        FILE* f = std::fopen(wavePath("short.wav").c_str(), "rb");
        ASSERT_NE(f, nullptr);
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) wave.append(buf, n);
        std::fclose(f);
    }
    const std::string odd = writeScratchFile("short.vexaodd", wave);
    const std::string missing = scratchDir() + "\\missing.wav";

    for (const std::string& bad : {text, odd, missing}) {
        SCOPED_TRACE(bad);
        const std::string expected = systemOpenError(bad);
        ASSERT_NE(expected, "(opened)");
        ASSERT_NE(expected, "(no text)");

        openAndPlay("tone3s.wav");
        ASSERT_TRUE(reaches(1));
        player.FileName = bad;
        EXPECT_EQ(raisedBy([&] { player.Open(); }), expected);
        EXPECT_FALSE(player.IsOpen());
        // The earlier preview's device is gone, so its sound has stopped.
        EXPECT_EQ(openMciDevices(), 0);
        EXPECT_EQ(raisedBy([&] { player.Play(); }), "No MCI device open");
    }
}

TEST_F(MediaPlayerTest, DestroyingThePlayerClosesItsDevice) {
    {
        TMediaPlayer other;
        other.FileName = wavePath("tone3s.wav");
        other.Open();
        other.Play();
        ASSERT_EQ(openMciDevices(), 1);
    }
    EXPECT_EQ(openMciDevices(), 0);
}

// Windows' wave device takes paths of at most 127 bytes. Names that are 8.3 names already have
// no other short form, as every name has none on a volume with 8.3 names off: such a path
// plays through a short link in the temp folder, which goes when the preview closes. (Wine's
// device would take the long path itself; the choice of path is tested natively, this shows
// the link made, played and removed for real.)
TEST_F(MediaPlayerTest, ALongPathWithoutAShortFormPlaysThroughALinkThatGoesWithThePreview) {
    std::string dir = scratchDir();
    for (int i = 0; i < 12; ++i) {
        dir += "\\deep" + std::to_string(100 + i);
        CreateDirectoryA(dir.c_str(), nullptr);
    }
    const std::string wave = dir + "\\take.wav";
    ASSERT_TRUE(CopyFileA(wavePath("short.wav").c_str(), wave.c_str(), FALSE));
    char shortForm[MAX_PATH];
    ASSERT_GE(GetShortPathNameA(wave.c_str(), shortForm, MAX_PATH), 128u) << "the path has a short form";
    player.FileName = wave;
    player.Open();
    const std::string via = player.DevicePath();
    EXPECT_LT(via.size(), 128u) << via;
    EXPECT_NE(GetFileAttributesA(via.c_str()), INVALID_FILE_ATTRIBUTES) << via;
    EXPECT_NEAR(player.Length(), 600, 50);
    player.Play();
    EXPECT_TRUE(reaches(1));
    player.Close();
    EXPECT_EQ(GetFileAttributesA(via.c_str()), INVALID_FILE_ATTRIBUTES) << "the link outlived the preview";
    EXPECT_NE(GetFileAttributesA(wave.c_str()), INVALID_FILE_ATTRIBUTES) << "the wave itself went";
}

TEST(MciErrorText, UnknownCodeHasTheFallbackText) {
    EXPECT_EQ(forms::mciErrorText(0xFFFF), "Unknown error code");
    EXPECT_NE(forms::mciErrorText(MCIERR_FILE_NOT_FOUND), "Unknown error code");
}

} // namespace
