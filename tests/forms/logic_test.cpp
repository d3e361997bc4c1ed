// What the forms layer computes without a window: centring, gauge arithmetic, the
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
