// The wave read back for the check: through the encoders' own reader, channel adapter and
// resampler, at the rate and channel count of the file it is compared with, and analysed as
// that file's sound is. Runs on a thread of its own, so that it can start while
// the encoder still writes the file: the wave does not change meanwhile.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <thread>

#include "SoundMeasure.h"
#include "WavReader.h"

namespace check {

// What the file to compare has: its sample rate and channels; and the silence put before
// the wave so that the delay the file's encoder is known for comes to whole sub-blocks of
// the analysis (the delay is then found exactly, not to the nearest sub-block).
struct Shape {
    int rate = 0;
    int channels = 0;
    size_t lead = 0;  // samples
    bool operator==(const Shape& o) const { return rate == o.rate && channels == o.channels && lead == o.lead; }
};

class WaveReadBack {
public:
    // `shapeFor` tells from the wave's own format the shape to read it back at (called on
    // the thread, once the header is read).
    WaveReadBack(std::string path, std::function<Shape(const vexa::enc::WavFormat&)> shapeFor);
    ~WaveReadBack();  // stops the reading and waits for it
    WaveReadBack(const WaveReadBack&) = delete;
    WaveReadBack& operator=(const WaveReadBack&) = delete;

    // Waits for the reading to end.
    void finish();

    // After finish():
    const std::string& path() const { return path_; }
    Shape shape() const { return shape_; }
    const BandAnalyzer& analysis() const { return analysis_; }
    uint64_t frames() const { return frames_; }  // the wave's, at its own rate
    int rate() const { return rate_; }           // the wave's own
    std::exception_ptr error() const { return error_; }

private:
    void run(const std::function<Shape(const vexa::enc::WavFormat&)>& shapeFor);
    std::string path_;
    Shape shape_;
    BandAnalyzer analysis_{8000, 1};  // made anew once the shape is known
    uint64_t frames_ = 0;
    int rate_ = 0;
    std::exception_ptr error_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace check
