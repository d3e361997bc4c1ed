// libFuzzer: the whole check (walk, decoding, length, sound) of arbitrary bytes against a
// small wave of moving tones, for the layer the bytes' first header names. It must give
// a verdict, with its reason whenever it does not pass, and never crash or read out of bounds.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "check/MpegStream.h"
#include "check/OutputCheck.h"
#include "ToneWave.h"

namespace {

std::string wavePath;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    wavePath = "/tmp/vexa-check-fuzz-" + std::to_string(getpid()) + ".wav";
    checktest::writeToneWave(wavePath, 0.3);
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
