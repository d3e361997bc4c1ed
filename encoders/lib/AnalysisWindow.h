#pragma once

namespace vexa::enc {

// Window of the 32-band polyphase analysis filterbank of MPEG audio (512 taps).
extern const float kAnalysisWindow[512];

} // namespace vexa::enc
