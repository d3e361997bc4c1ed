// libFuzzer: the whole check (walk, decoding, length, sound) of arbitrary bytes against a
// small wave of music-like tones, for the layer the bytes' first header names. It must give
// a verdict, never crash or read out of bounds, and pass nothing it could not compare.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "check/MpegStream.h"
#include "check/OutputCheck.h"

namespace {

std::string wavePath;

void put(std::FILE* f, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) std::fputc(static_cast<int>((v >> (8 * i)) & 0xFF), f);
}

// 0.3 s of 44.1 kHz 16-bit stereo.
void writeWave(const std::string& path) {
    const uint32_t rate = 44100, n = rate * 3 / 10;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) __builtin_trap();
    std::fwrite("RIFF", 1, 4, f);
    put(f, 36 + n * 4, 4);
    std::fwrite("WAVEfmt ", 1, 8, f);
    put(f, 16, 4);
    put(f, 1, 2);
    put(f, 2, 2);
    put(f, rate, 4);
    put(f, rate * 4, 4);
    put(f, 4, 2);
    put(f, 16, 2);
    std::fwrite("data", 1, 4, f);
    put(f, n * 4, 4);
    for (uint32_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        put(f, static_cast<uint16_t>(static_cast<int16_t>(9000 * std::sin(2 * M_PI * 440 * t))), 2);
        put(f, static_cast<uint16_t>(static_cast<int16_t>(7000 * std::sin(2 * M_PI * 3100 * t))), 2);
    }
    std::fclose(f);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    wavePath = "/tmp/vexa-check-fuzz-" + std::to_string(getpid()) + ".wav";
    writeWave(wavePath);
    std::atexit([] { std::remove(wavePath.c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    check::Header h;
    const vexa::enc::Layer layer = size >= 4 && check::parseHeader(data, h) ? h.base.layer : vexa::enc::Layer::III;
    const check::Verdict v = check::checkOutputBytes(data, size, wavePath, layer);
    if (v.passed != v.reason.empty()) __builtin_trap();
    return 0;
}
