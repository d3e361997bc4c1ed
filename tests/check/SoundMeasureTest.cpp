// The sound measure on signals made here: a delayed copy and a copy with quiet hiss follow
// the wave; lost sound in any band the setting keeps, at any level worth judging, for as
// little as 0.1 s, does not; a wave too short or too quiet is not judged on a guess.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "check/SoundMeasure.h"

namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
using Signal = std::vector<float>;

// Two channels: tones whose loudness moves, at other pitches in each channel.
Signal music(double seconds, double gain = 1.0) {
    const size_t n = static_cast<size_t>(seconds * kRate);
    Signal s(2 * n);
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double env = 0.5 + 0.5 * std::sin(2 * kPi * 0.7 * t);
        s[2 * i] = static_cast<float>(gain * 0.3 * env * (std::sin(2 * kPi * 440 * t) + 0.5 * std::sin(2 * kPi * 2200 * t)));
        s[2 * i + 1] = static_cast<float>(gain * 0.3 * (std::sin(2 * kPi * 180 * t) + 0.3 * (1 - env) * std::sin(2 * kPi * 5000 * t)));
    }
    return s;
}

Signal tone(double seconds, double hz, double peak) {
    const size_t n = static_cast<size_t>(seconds * kRate);
    Signal s(2 * n);
    for (size_t i = 0; i < n; ++i) s[2 * i] = s[2 * i + 1] = static_cast<float>(peak * std::sin(2 * kPi * hz * i / kRate));
    return s;
}

// Noise falling 3 dB an octave, scaled to an RMS of `rms`.
Signal pink(double seconds, double rms) {
    const size_t n = static_cast<size_t>(seconds * kRate);
    std::mt19937 rng(11);
    std::normal_distribution<double> g;
    Signal s(2 * n);
    double b[2][3] = {};
    double sum = 0;
    for (size_t i = 0; i < 2 * n; ++i) {
        double* st = b[i % 2];
        const double w = g(rng);
        st[0] = 0.99765 * st[0] + w * 0.0990460;
        st[1] = 0.96300 * st[1] + w * 0.2965164;
        st[2] = 0.57000 * st[2] + w * 1.0526913;
        s[i] = static_cast<float>(st[0] + st[1] + st[2] + w * 0.1848);
        sum += static_cast<double>(s[i]) * s[i];
    }
    const double k = rms / std::sqrt(sum / static_cast<double>(2 * n));
    for (float& x : s) x = static_cast<float>(x * k);
    return s;
}

Signal silenced(Signal s, double from, double seconds) {
    const size_t a = static_cast<size_t>(from * kRate), e = std::min(s.size() / 2, a + static_cast<size_t>(seconds * kRate));
    std::fill(s.begin() + static_cast<long>(2 * a), s.begin() + static_cast<long>(2 * e), 0.0f);
    return s;
}

Signal delayed(const Signal& s, size_t samples) {
    Signal d(2 * samples, 0.0f);
    d.insert(d.end(), s.begin(), s.end());
    return d;
}

check::SoundResult compare(const Signal& wave, const Signal& out, double keptHz = 17000) {
    check::BandAnalyzer a(kRate, 2), b(kRate, 2);
    a.add(wave.data(), wave.size() / 2);
    b.add(out.data(), out.size() / 2);
    return check::compareSound(a, b, keptHz, 8064);
}

TEST(SoundMeasure, WhatFollowsTheWave) {
    const Signal wave = music(3);
    Signal withHiss = wave;  // detail 40 dB down, as coding noise
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-0.003f, 0.003f);
    for (float& x : withHiss) x += u(rng);
    for (const Signal& out : {wave, delayed(wave, 1105), withHiss}) {
        const check::SoundResult r = compare(wave, out);
        EXPECT_TRUE(r.follows) << r.worst;
        EXPECT_TRUE(r.judged);
        EXPECT_LT(r.worst, check::kSoundThreshold * 0.75);  // even 81 samples off the sub-blocks
    }
    EXPECT_NEAR(static_cast<double>(compare(wave, delayed(wave, 1105)).lag), 1105.0 / 512, 1.2);
    // Digital silence encoded as silence is a pass.
    const Signal none(2 * kRate, 0.0f);
    EXPECT_TRUE(compare(none, delayed(none, 1105)).follows);
}

TEST(SoundMeasure, LostSoundFails) {
    const Signal m = music(3);
    struct Case {
        const char* what;
        Signal wave, out;
        bool silent;
        double at, until;  // where it goes wrong, seconds (at -1: anywhere)
    } cases[] = {
        {"a 6 kHz tone at -6 dBFS", tone(3, 6000, 0.5), Signal(tone(3, 6000, 0.5).size(), 0.0f), true, 0, 3},
        {"pink noise at -64 dBFS", pink(3, std::pow(10, -64 / 20.0)), Signal(2 * 3 * kRate, 0.0f), true, 0, 3},
        {"music at -50 dBFS peak", music(3, std::pow(10, -50 / 20.0) / 0.45), Signal(m.size(), 0.0f), true, -1, 0},
        {"0.1 s dropout", m, silenced(m, 1.5, 0.1), true, 1.5, 1.6},
        {"0.2 s mid-file silence", m, silenced(m, 1.2, 0.2), true, 1.2, 1.4},
        {"the last 0.15 s silent", m, silenced(m, 2.85, 1), true, 2.85, 3},
        {"its low tone lost", m, [&] {
             Signal s = m;  // the right channel's 180 Hz tone gone: high-passed
             for (size_t i = 0; i < s.size() / 2; ++i)
                 s[2 * i + 1] -= static_cast<float>(0.3 * std::sin(2 * kPi * 180 * static_cast<double>(i) / kRate));
             return s;
         }(), false, 0, 3},
        {"another sound", m, tone(3, 1000, 0.3), false, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const check::SoundResult r = compare(c.wave, delayed(c.out, 3 * 512));  // as the check aligns it
        EXPECT_TRUE(r.judged);
        EXPECT_FALSE(r.follows) << r.worst;
        EXPECT_GT(r.worst, check::kSoundThreshold);
        EXPECT_EQ(r.silent, c.silent);
        if (c.at >= 0) {
            EXPECT_GE(r.at, c.at - 0.05);  // a window reaching into it
            EXPECT_LT(r.at, c.until);
        }
    }
}

// Above the setting's lowpass the file may lack what the wave has; under it, not.
TEST(SoundMeasure, TheKeptBandEndsAtTheLowpass) {
    Signal wave = music(3);
    const Signal high = tone(3, 15000, 0.3);
    const Signal out = wave;
    for (size_t i = 0; i < wave.size(); ++i) wave[i] += high[i];
    EXPECT_TRUE(compare(wave, out, 11000).follows);
    EXPECT_FALSE(compare(wave, out, 17000).follows);
}

TEST(SoundMeasure, TooShortOrTooQuietIsNotJudged) {
    const Signal shortWave = music(0.03);
    check::SoundResult r = compare(shortWave, shortWave);
    EXPECT_FALSE(r.follows);
    EXPECT_FALSE(r.judged);
    EXPECT_TRUE(r.tooShort);
    const Signal faint = pink(3, std::pow(10, -100 / 20.0));
    r = compare(faint, Signal(faint.size(), 0.0f));
    EXPECT_FALSE(r.follows);
    EXPECT_FALSE(r.judged);
    EXPECT_FALSE(r.tooShort);
}

// The analysis of a sound in two parts, the second after a lead-in of whole sub-blocks, is
// the analysis of one pass.
TEST(SoundMeasure, TwoPartsAnalyseAsOne) {
    const Signal m = music(2);
    check::BandAnalyzer one(kRate, 2), first(kRate, 2), second(kRate, 2);
    const size_t split = 40 * one.subBlock(), lead = 8 * one.subBlock();
    one.add(m.data(), m.size() / 2);
    first.add(m.data(), split);
    second.warm(m.data() + 2 * (split - lead), lead);
    second.add(m.data() + 2 * split, m.size() / 2 - split);
    first.append(second);
    ASSERT_EQ(first.subBlocks(), one.subBlocks());
    for (size_t k = 0; k < one.subBlocks(); ++k)
        for (size_t c = 0; c < one.cells(); ++c) ASSERT_EQ(first.energy(k, c), one.energy(k, c)) << k << " " << c;
}

} // namespace
