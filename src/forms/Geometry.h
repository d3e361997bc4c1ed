// Window arithmetic that needs no window, so it is tested natively too.
#pragma once

namespace forms {

// Origin that centres an extent inside another. C++ division truncates toward zero,
// which is the rule wanted: a difference of -71 gives -35, not -36.
constexpr int centredOrigin(int screenExtent, int windowExtent) {
    return (screenExtent - windowExtent) / 2;
}

// Whole percentage of a gauge, 0..100. Progress outside [minValue, maxValue] is clamped
// by the caller; an empty range counts as complete, like a full bar.
constexpr int gaugePercent(long long minValue, long long maxValue, long long progress) {
    if (maxValue <= minValue) return 100;
    if (progress <= minValue) return 0;
    if (progress >= maxValue) return 100;
    return static_cast<int>((progress - minValue) * 100 / (maxValue - minValue));
}

// Progress kept inside the gauge's range.
constexpr long long clampProgress(long long minValue, long long maxValue, long long progress) {
    if (progress < minValue) return minValue;
    if (progress > maxValue) return maxValue;
    return progress;
}

// The pixels per inch that every window description is drawn for.
constexpr int kDesignDpi = 96;

// A length of a window description (a place, a size, a font height) at another DPI:
// value * dpi / 96, rounded to the nearest pixel with halves away from zero, as the
// system's MulDiv rounds. A font height of -11 is -17 at 144 DPI, not -16.
constexpr int scaledForDpi(int value, int dpi) {
    const long long product = static_cast<long long>(value) * dpi;
    const long long half = kDesignDpi / 2;
    return static_cast<int>(product < 0 ? (product - half) / kDesignDpi : (product + half) / kDesignDpi);
}

} // namespace forms
