#include "WaveReadBack.h"

#include <vector>

#include "ChannelAdapter.h"
#include "Resampler.h"

namespace check {

int downSampleFor(int rate) { return rate >= 32000 ? (rate == 32000 ? 1 : 2) : (rate == 16000 ? 0 : 1); }

WaveReadBack::WaveReadBack(std::string path, std::function<Shape(const vexa::enc::WavFormat&)> shapeFor)
    : path_(std::move(path)) {
    thread_ = std::thread([this, shapeFor = std::move(shapeFor)] { run(shapeFor); });
}

WaveReadBack::~WaveReadBack() {
    stop_ = true;
    finish();
}

void WaveReadBack::finish() {
    if (thread_.joinable()) thread_.join();
}

void WaveReadBack::run(const std::function<Shape(const vexa::enc::WavFormat&)>& shapeFor) {
    try {
        vexa::enc::FileSource file(path_);
        vexa::enc::WavReader wav(file);
        frames_ = wav.frames();
        rate_ = wav.sampleRate();
        shape_ = shapeFor(wav.format());
        const int channels = shape_.channels, factor = 1 << downSampleFor(shape_.rate);
        analysis_ = BandAnalyzer(shape_.rate / factor, channels);
        if (rate_ > 0)
            analysis_.reserve(static_cast<size_t>(static_cast<double>(frames_) * shape_.rate / rate_) /
                              static_cast<size_t>(factor));
        vexa::enc::ChannelAdapter adapted(wav, channels);
        vexa::enc::RateAdapter resampled(adapted, shape_.rate);
        vexa::enc::SampleStream& s = resampled.stream();
        Decimator down(shape_.rate, channels, factor);
        std::vector<float> in(8192 * static_cast<size_t>(channels)), out;
        for (;;) {
            const size_t n = s.read(in.data(), 8192);
            if (n == 0 || stop_) break;
            out.clear();
            down.run(in.data(), n, out);
            analysis_.add(out.data(), out.size() / static_cast<size_t>(channels));
        }
    } catch (...) {
        error_ = std::current_exception();
    }
}

} // namespace check
