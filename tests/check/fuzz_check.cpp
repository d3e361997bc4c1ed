// libFuzzer: the whole check (walk, decoding, length, sound) of arbitrary bytes against a
// small wave of moving tones, for the layer the bytes' first header names. It must give
// a verdict, with its reason whenever it does not pass, and never crash or read out of bounds.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "check/MpegStream.h"
#include "check/OutputCheck.h"
#include "ToneWave.h"

namespace {

std::string wavePath;
// The wave read once for each layer, as a batch reads it ahead: a file of another rate or
// channel count has it read again.
std::unique_ptr<check::WaveReadBack> ahead[3];

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    wavePath = "/tmp/vexa-check-fuzz-" + std::to_string(getpid()) + ".wav";
    checktest::writeToneWave(wavePath, 0.3);
    for (int l = 0; l < 3; ++l) ahead[l] = check::readWaveAhead(wavePath, static_cast<vexa::enc::Layer>(l + 1), false, false);
    std::atexit([] { std::remove(wavePath.c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    check::Header h;
    const vexa::enc::Layer layer = size >= 4 && check::parseHeader(data, h) ? h.base.layer : vexa::enc::Layer::III;
    const check::Verdict v =
        check::checkOutputBytes(data, size, wavePath, layer, 2, ahead[static_cast<int>(layer) - 1].get());
    if (v.passed != v.reason.empty()) __builtin_trap();
    return 0;
}
