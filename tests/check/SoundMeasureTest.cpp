// The sound measure on signals made here: a delayed copy, a copy with its high end and
// its quiet detail gone follow the wave; silence, noise and another sound do not.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "check/SoundMeasure.h"

namespace {

constexpr int kRate = 11025;
constexpr double kPi = 3.14159265358979323846;

// Two channels: tones whose loudness moves, at other pitches in each channel.
std::vector<float> music(double seconds, double pitch = 1.0) {
    const size_t n = static_cast<size_t>(seconds * kRate);
    std::vector<float> s(2 * n);
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double env = 0.5 + 0.5 * std::sin(2 * kPi * 0.7 * t);
        s[2 * i] = static_cast<float>(0.3 * env * (std::sin(2 * kPi * 440 * pitch * t) + 0.5 * std::sin(2 * kPi * 2200 * pitch * t)));
        s[2 * i + 1] = static_cast<float>(0.3 * (1 - env) * std::sin(2 * kPi * 180 * pitch * t));
    }
    return s;
}

check::SoundResult compare(const std::vector<float>& wave, const std::vector<float>& out) {
    check::BandAnalyzer a(kRate, 2), b(kRate, 2);
    a.add(wave.data(), wave.size() / 2);
    b.add(out.data(), out.size() / 2);
    return check::compareSound(a, b, kRate, 1500);
}

TEST(SoundMeasure, WhatFollowsTheWave) {
    const std::vector<float> wave = music(6);
    std::vector<float> delayed(2 * 700, 0.0f);  // the decoder's and encoder's delay
    delayed.insert(delayed.end(), wave.begin(), wave.end());
    std::vector<float> withHiss = wave;  // detail 40 dB down, as coding noise
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-0.003f, 0.003f);
    for (float& x : withHiss) x += u(rng);
    for (const std::vector<float>* out : {&wave, const_cast<const std::vector<float>*>(&delayed), const_cast<const std::vector<float>*>(&withHiss)}) {
        const check::SoundResult r = compare(wave, *out);
        EXPECT_TRUE(r.follows) << r.worst;
        EXPECT_LT(r.worst, 2.0);
    }
    EXPECT_EQ(compare(wave, delayed).lag, 700u / check::kSubBlock);
}

TEST(SoundMeasure, WhatDoesNot) {
    const std::vector<float> wave = music(6);
    const std::vector<float> silence(wave.size(), 0.0f);
    std::vector<float> noise(wave.size());
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(-0.5f, 0.5f);
    for (float& x : noise) x = u(rng);
    std::vector<float> gap = wave;  // two seconds gone silent in the middle
    std::fill(gap.begin() + 2 * 2 * kRate, gap.begin() + 2 * 4 * kRate, 0.0f);

    check::SoundResult r = compare(wave, silence);
    EXPECT_FALSE(r.follows);
    EXPECT_TRUE(r.silent);
    r = compare(wave, gap);
    EXPECT_FALSE(r.follows);
    EXPECT_TRUE(r.silent);
    EXPECT_NEAR(r.at, 2.0, 0.3);
    r = compare(wave, noise);
    EXPECT_FALSE(r.follows) << r.worst;
    EXPECT_FALSE(r.silent);
    r = compare(wave, music(6, 1.5));
    EXPECT_FALSE(r.follows) << r.worst;
}

TEST(SoundMeasure, AWaveShorterThanABlockIsNotJudged) {
    const std::vector<float> wave = music(0.1);
    EXPECT_TRUE(compare(wave, std::vector<float>(wave.size(), 0.0f)).follows);
}

} // namespace
