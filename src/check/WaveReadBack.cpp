/*
 * Starts a thread on construction that pulls the wave through the reader, channel adapter and rate
 * adapter, block by block, into the analysis. The thread writes plain unlocked fields, so finish()
 * must join it before they are read. An exception is stored in error_ for the caller, since one
 * leaving the thread's function would end the program.
 */
#include "WaveReadBack.h"

#include <vector>

#include "ChannelAdapter.h"
#include "Resampler.h"

namespace check {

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
        const int channels = shape_.channels;
        analysis_ = BandAnalyzer(shape_.rate, channels);
        if (rate_ > 0) analysis_.reserve(static_cast<size_t>(static_cast<double>(frames_) * shape_.rate / rate_));
        vexa::enc::ChannelAdapter adapted(wav, channels);
        vexa::enc::RateAdapter resampled(adapted, shape_.rate);
        vexa::enc::SampleStream& s = resampled.stream();
        std::vector<float> in(8192 * static_cast<size_t>(channels));
        const std::vector<float> lead(shape_.lead * static_cast<size_t>(channels), 0.0f);
        analysis_.add(lead.data(), shape_.lead);
        for (;;) {
            const size_t n = s.read(in.data(), 8192);
            // A stop is seen only between blocks and ends the loop as the wave's end does: the
            // analysis is cut short and error_ stays empty.
            if (n == 0 || stop_) break;
            analysis_.add(in.data(), n);
        }
    } catch (...) {
        error_ = std::current_exception();
    }
}

} // namespace check
