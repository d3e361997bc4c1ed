// A 16-bit stereo wave of moving tones (or silence) for the check's tests and fuzzer: 440 and
// 2200 Hz on the left, 180 Hz on the right, their loudness swapping at 0.7 Hz.
#pragma once
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>

namespace checktest {

inline void writeToneWave(const std::string& path, double seconds, bool silent = false, int rate = 44100) {
    std::ofstream f(path, std::ios::binary);
    auto put = [&f](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) f.put(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    const uint32_t n = static_cast<uint32_t>(seconds * rate);
    f.write("RIFF", 4);
    put(36 + n * 4, 4);
    f.write("WAVEfmt ", 8);
    put(16, 4);
    put(1, 2);
    put(2, 2);
    put(static_cast<uint32_t>(rate), 4);
    put(static_cast<uint32_t>(rate) * 4, 4);
    put(4, 2);
    put(16, 2);
    f.write("data", 4);
    put(n * 4, 4);
    for (uint32_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double env = 0.5 + 0.5 * std::sin(2 * M_PI * 0.7 * t);
        const double l = silent ? 0 : 0.3 * env * (std::sin(2 * M_PI * 440 * t) + 0.5 * std::sin(2 * M_PI * 2200 * t));
        const double r = silent ? 0 : 0.3 * (1 - env) * std::sin(2 * M_PI * 180 * t);
        put(static_cast<uint16_t>(static_cast<int16_t>(std::lround(l * 32767))), 2);
        put(static_cast<uint16_t>(static_cast<int16_t>(std::lround(r * 32767))), 2);
    }
}

} // namespace checktest
