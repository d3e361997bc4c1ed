/*
 * Works out the upper limit of the compared band from the stream header alone, by a bitrate table
 * for Layer III and by counting coded subbands for Layer II, and never returns more than half the
 * sample rate.
 */
#include "KeptBand.h"

#include <algorithm>
#include <cstdlib>

namespace check {

namespace {

// LAME's lowpass (Hz) for constant bitrates, by the nearest of these total bitrates.
struct Lowpass {
    int kbits, hz;
};
constexpr Lowpass kLayer3Lowpass[] = {{8, 2000},    {16, 3700},   {24, 3900},   {32, 5500},   {40, 7000},   {48, 7500},
                                      {56, 10000},  {64, 11000},  {80, 13500},  {96, 15100},  {112, 15600}, {128, 17000},
                                      {160, 17500}, {192, 18600}, {224, 19400}, {256, 19700}, {320, 20500}};

double layer3Lowpass(int kbits, bool mono) {
    // Nearest entry; halfway between two, the higher.
    const Lowpass* best = &kLayer3Lowpass[0];
    // The table must stay in ascending order, since `<=` lets the later entry win a tie: 144 is 16
    // away from both 128 and 160 and takes 17500 Hz.
    for (const Lowpass& l : kLayer3Lowpass)
        if (std::abs(l.kbits - kbits) <= std::abs(best->kbits - kbits)) best = &l;
    const double hz = best->hz * (mono ? 1.5 : 1.0);
    // Mono at 128 would give 17000 * 1.5 = 25500 Hz and is cut to 20500.
    return std::min(hz, 20500.0);
}

} // namespace

double keptBandHz(const Header& h) {
    const double nyquist = h.base.sampleRate / 2.0;
    switch (h.base.layer) {
        case Layer::III:
            return std::min(layer3Lowpass(h.base.bitrate, h.mode == 3), nyquist);
        case Layer::II:
            // The 32 subbands share the spectrum equally: 27 of them at 48000 Hz reach 24000 * 27
            // / 32 = 20250 Hz.
            return nyquist * layer2Subbands(h) / 32;
        case Layer::I:
            break;
    }
    return nyquist;
}

} // namespace check
