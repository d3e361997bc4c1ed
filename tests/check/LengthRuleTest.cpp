// The length rule: exact with the Info frame's delay and padding, within 2 samples when
// resampled, and between the wave's length and three frames more without them.
#include <gtest/gtest.h>

#include "check/LengthRule.h"

namespace {

// Builds the facts of made-up streams with 1152 samples to a frame and compares the text
// lengthProblem gives for them, which is empty when the length is accepted. Delay and padding are
// taken off the decoded count in the gapless cases: 46080 - 576 - 1404 leaves 44100, exactly the
// wave's length.
check::LengthFacts facts(uint64_t source, int sourceRate, int outputRate, uint64_t decoded, bool gapless,
                         int delay = 0, int padding = 0) {
    check::LengthFacts f;
    f.sourceFrames = source;
    f.sourceRate = sourceRate;
    f.outputRate = outputRate;
    f.decoded = decoded;
    f.frameSamples = 1152;
    f.gapless = gapless;
    f.delay = delay;
    f.padding = padding;
    return f;
}

// The source length is first converted to the output rate: 96000 frames at 96000 Hz make 48000 at
// 48000 Hz, so 48002 passes and 48003 is reported. Without the Info frame a wave of 11520 samples
// may decode to as many as 14976, and 14977 is too long. Small differences are worded in samples,
// larger ones in seconds: 3457 samples at 44100 Hz read as 0.1 s.
TEST(LengthRule, Table) {
    struct Case {
        const char* name;
        check::LengthFacts f;
        const char* problem;
    } cases[] = {
        {"Info, exact", facts(44100, 44100, 44100, 46080, true, 576, 1404), ""},
        {"Info, one sample short", facts(44100, 44100, 44100, 46080, true, 576, 1405), "ends 1 sample before the wave"},
        {"Info, one sample long", facts(44100, 44100, 44100, 46080, true, 576, 1403), "runs 1 sample past the end of the wave"},
        {"Info, a third gone", facts(441000, 44100, 44100, 295 * 1152, true, 576, 1404),
         "ends 2.3 s before the wave"},
        {"Info, resampled 2 samples off", facts(96000, 96000, 48000, 48000 + 2 + 2880, true, 576, 2304), ""},
        {"Info, resampled 3 samples off", facts(96000, 96000, 48000, 48000 + 3 + 2880, true, 576, 2304),
         "runs 3 samples past the end of the wave"},
        {"Info, 11025 to 16000", facts(11025, 11025, 16000, 16001 + 1152, true, 576, 576), ""},
        {"no Info, as long as the wave", facts(1152 * 10, 44100, 44100, 1152 * 10, false), ""},
        {"no Info, three frames more", facts(1152 * 10, 44100, 44100, 1152 * 13, false), ""},
        {"no Info, one sample short", facts(1152 * 10 + 1, 44100, 44100, 1152 * 10, false), "ends 1 sample before the wave"},
        {"no Info, three frames and one more", facts(1152 * 10, 44100, 44100, 1152 * 13 + 1, false),
         "runs 0.1 s past the end of the wave"},
        {"no Info, cut by a third", facts(44100 * 30, 44100, 44100, 44100 * 20, false), "ends 10.0 s before the wave"},
        {"nothing decoded", facts(44100, 44100, 44100, 0, false), "holds no sound"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(check::lengthProblem(c.f), c.problem);
    }
}

} // namespace
