// What the forms layer computes without a window: centring, scaling by DPI, gauge arithmetic, the
// default error report's "." rule and the list error's text.
#include "forms/Errors.h"
#include "forms/Geometry.h"

#include <gtest/gtest.h>

namespace {

struct CentreCase { int screen, window, origin; };

TEST(Centring, TruncatesTowardZero) {
    const CentreCase cases[] = {
        {1280, 706, 287},   // (1280-706)/2 = 287
        {1024, 553, 235},   // odd difference rounds down when positive: 471/2
        {800, 871, -35},    // -71 gives -35, not -36
        {640, 643, -1},     // -3 gives -1
        {640, 641, 0},      // -1 gives 0
        {706, 706, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(forms::centredOrigin(c.screen, c.window), c.origin) << c.screen << " - " << c.window;
}

struct DpiCase { int value, dpi, scaled; };

// A window description's lengths at another DPI: value * dpi / 96 to the nearest pixel,
// halves away from zero (MulDiv), so positions, sizes and negative font heights agree.
TEST(DpiScaling, RoundsToTheNearestPixelWithHalvesAwayFromZero) {
    const DpiCase cases[] = {
        {706, 96, 706}, {-11, 96, -11}, {0, 144, 0},   // 96 DPI changes nothing
        {8, 120, 10},       // exact: 10
        {17, 120, 21},      // 21.25
        {13, 120, 16},      // 16.25
        {-11, 120, -14},    // -13.75
        {1, 144, 2},        // 1.5: half away from zero
        {-11, 144, -17},    // -16.5: half away from zero, not -16
        {17, 144, 26},      // 25.5
        {449, 144, 674},    // 673.5
        {-49, 144, -74},    // -73.5
        {377, 192, 754},    // exact double
        {-11, 192, -22},
        {5, 168, 9},        // 8.75 (175 %)
        {3, 72, 2},         // 2.25 below 96 too
    };
    for (const auto& c : cases)
        EXPECT_EQ(forms::scaledForDpi(c.value, c.dpi), c.scaled) << c.value << " at " << c.dpi;
}

struct GaugeCase { long long min, max, progress, clamped; int percent; };

TEST(Gauge, PercentAndClamping) {
    const GaugeCase cases[] = {
        {0, 100, 0, 0, 0},
        {0, 100, 57, 57, 57},
        {0, 100, 150, 100, 100},     // above the maximum: clamped
        {0, 100, -5, 0, 0},          // below the minimum: clamped
        {0, 3, 1, 1, 33},            // whole percent, truncated
        {0, 3, 2, 2, 66},
        {10, 20, 15, 15, 50},        // a range not starting at zero
        {0, 4000000000LL, 3999999999LL, 3999999999LL, 99},  // no overflow on long lengths
        {5, 5, 5, 5, 100},           // an empty range is full
    };
    for (const auto& c : cases) {
        long long p = forms::clampProgress(c.min, c.max, c.progress);
        EXPECT_EQ(p, c.clamped) << c.min << ".." << c.max << " @" << c.progress;
        EXPECT_EQ(forms::gaugePercent(c.min, c.max, p), c.percent) << c.min << ".." << c.max << " @" << c.progress;
    }
}

TEST(ErrorReport, DotRule) {
    const std::pair<const char*, const char*> cases[] = {
        {"File not found", "File not found."},
        {"Done.", "Done."},                    // already ends in "."
        {"Stop!", "Stop!"},                    // "!" sorts before "."
        {"a - b -", "a - b -"},                // "-" sorts before "."
        {"C:\\DIR\\", "C:\\DIR\\."},           // "\" sorts after "."
        {"ends in slash/", "ends in slash/."}, // "/" is the first character after "."
        {"x ", "x "},                          // a blank sorts before "."
        {"List index out of bounds (-1)", "List index out of bounds (-1)"},  // ")" sorts before "."
        {"caf\xe9", "caf\xe9."},              // characters above 127 sort after "."
    };
    for (const auto& c : cases) EXPECT_EQ(forms::reportText(c.first), c.second) << c.first;
}

TEST(ListError, CarriesIndexInText) {
    for (int index : {-1, 4, 12}) {
        forms::EListError e(index);
        EXPECT_EQ(e.index(), index);
        EXPECT_EQ(std::string(e.what()), "List index out of bounds (" + std::to_string(index) + ")");
    }
}

} // namespace
