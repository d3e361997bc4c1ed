// How far up a file's setting keeps the sound: the encoder's lowpass for its layer, rate,
// bitrate and mode, as our encoders and LAME and TwoLAME set it. Win32-free.
#pragma once

#include "MpegStream.h"

namespace check {

// The highest frequency (Hz) the sound measure compares for a stream of this header.
// Layer III: LAME's lowpass for the bitrate (half as high again in mono), at most 20.5 kHz;
// Layer II: the subbands the allocation table codes; Layer I: every subband.
double keptBandHz(const Header& h);

} // namespace check
