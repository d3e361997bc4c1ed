#include "OutputCheck.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <thread>
#include <vector>

#include "ChannelAdapter.h"
#include "Decoder.h"
#include "Failure.h"
#include "Job.h"
#include "LengthRule.h"
#include "MpegStream.h"
#include "Resampler.h"
#include "SoundMeasure.h"
#include "WavReader.h"

namespace check {

std::string timeText(double seconds) { return vexa::enc::formatDuration(seconds); }

namespace {

using vexa::enc::ByteSource;
using vexa::enc::FileSource;

// mpg123's synthesis at half or quarter rate keeps the analysis rate between 11 and 16 kHz.
int downSampleFor(int rate) { return rate >= 32000 ? (rate == 32000 ? 1 : 2) : (rate == 16000 ? 0 : 1); }

// The file's first header, found the way the walk finds it; false when there is none.
bool firstHeader(const std::string& path, Header& h) {
    FileSource src(path);
    uint8_t head[10];
    for (;;) {
        const size_t got = src.read(head, sizeof head);
        if (got == sizeof head && id3v2Length(head, sizeof head) > 0) {
            if (!src.skip(id3v2Length(head, sizeof head) - 10)) return false;
            continue;
        }
        return got >= 4 && parseHeader(head, h);
    }
}

// The wave read back through the encoders' own reader, channel adapter and resampler.
struct WaveSide {
    BandAnalyzer analysis;
    uint64_t frames = 0;
    int rate = 0;
    std::exception_ptr error;
    std::atomic<bool> stop{false};
    WaveSide(int analysisRate, int channels) : analysis(analysisRate, channels) {}

    void run(const std::string& path, int outRate, int channels, int factor) {
        try {
            FileSource file(path);
            vexa::enc::WavReader wav(file);
            frames = wav.frames();
            rate = wav.sampleRate();
            vexa::enc::ChannelAdapter adapted(wav, channels);
            vexa::enc::RateAdapter resampled(adapted, outRate);
            vexa::enc::SampleStream& s = resampled.stream();
            Decimator down(outRate, channels, factor);
            std::vector<float> in(8192 * static_cast<size_t>(channels)), out;
            for (;;) {
                const size_t n = s.read(in.data(), 8192);
                if (n == 0 || stop) break;
                out.clear();
                down.run(in.data(), n, out);
                analysis.add(out.data(), out.size() / static_cast<size_t>(channels));
            }
        } catch (...) {
            error = std::current_exception();
        }
    }
};

// The encoded file decoded frame by frame as the walk hands the frames on.
class DecodeSink : public FrameSink {
public:
    DecodeSink(int downSample, int analysisRate, int channels, const Header& first)
        : analysis(analysisRate, channels), decoder_(downSample), first_(first) {}
    void frame(const uint8_t* data, size_t size, uint64_t index) override {
        if (index == 0) std::copy(data, data + 4, header_);
        buf_.clear();
        if (!decoder_.decode(data, size, buf_))
            throw Failure("cannot be decoded at " +
                          timeText(static_cast<double>(index) * first_.base.samples / first_.base.sampleRate));
        take(index);
    }
    void finish(uint64_t frames) {
        if (frames == 0) return;
        buf_.clear();
        if (!decoder_.finish(header_, buf_))
            throw Failure("cannot be decoded at " +
                          timeText(static_cast<double>(frames) * first_.base.samples / first_.base.sampleRate));
        take(frames);
    }
    void take(uint64_t index) {
        if (buf_.empty()) return;
        const size_t ch = static_cast<size_t>(analysis.channels());
        if (decoder_.channels() != analysis.channels())
            throw Failure("cannot be decoded at " +
                          timeText(static_cast<double>(index) * first_.base.samples / first_.base.sampleRate));
        samples += buf_.size() / ch;
        analysis.add(buf_.data(), buf_.size() / ch);
    }
    BandAnalyzer analysis;
    uint64_t samples = 0;  // at the decoding rate

private:
    Decoder decoder_;
    Header first_;
    std::vector<float> buf_;
    uint8_t header_[4] = {};
};

Verdict check(const std::string& outputPath, const std::string& wavePath, Layer layer) {
    Verdict v;
    uint64_t fileSize = 0;
    std::vector<uint8_t> tail;
    {
        FileSource f(outputPath);
        fileSize = f.remaining();
        const uint64_t keep = std::min<uint64_t>(fileSize, 160);
        f.skip(fileSize - keep);
        tail.resize(keep);
        f.read(tail.data(), keep);
    }
    Header h;
    if (!firstHeader(outputPath, h)) {
        // No stream to compare: the walk says what is wrong.
        FileSource f(outputPath);
        struct None : FrameSink {
            void frame(const uint8_t*, size_t, uint64_t) override {}
        } none;
        walkStream(f, fileSize, tail.data(), tail.size(), layer, none);
        throw Failure("is not MPEG audio");
    }
    const int rate = h.base.sampleRate, channels = h.channels();
    const int down = downSampleFor(rate), factor = 1 << down, analysisRate = rate / factor;

    WaveSide wave(analysisRate, channels);
    std::thread waveThread([&] { wave.run(wavePath, rate, channels, factor); });
    // A failed walk stops the reading of the wave.
    struct Join {
        std::thread& t;
        std::atomic<bool>& stop;
        ~Join() {
            stop = true;
            if (t.joinable()) t.join();
        }
    } join{waveThread, wave.stop};

    std::unique_ptr<DecodeSink> sink;
    StreamFacts facts;
    {
        FileSource f(outputPath);
        sink = std::make_unique<DecodeSink>(down, analysisRate, channels, h);
        facts = walkStream(f, fileSize, tail.data(), tail.size(), layer, *sink);
        sink->finish(facts.frames);
    }
    waveThread.join();
    if (wave.error) {
        try {
            std::rethrow_exception(wave.error);
        } catch (const std::exception& e) {
            throw Failure("could not be compared: the wave cannot be read back (" + std::string(e.what()) + ")");
        }
    }

    LengthFacts lf;
    lf.sourceFrames = wave.frames;
    lf.sourceRate = wave.rate;
    lf.outputRate = rate;
    lf.decoded = sink->samples * static_cast<uint64_t>(factor);
    lf.frameSamples = h.base.samples;
    lf.gapless = facts.info.gapless;
    lf.delay = facts.info.delay;
    lf.padding = facts.info.padding;
    const std::string length = lengthProblem(lf);
    if (!length.empty()) throw Failure(length);
    if (facts.partialLast) throw Failure("is damaged at its end");

    // The decoder's own delay (529 samples) and the encoder's come before the sound.
    const size_t maxLag = static_cast<size_t>((6 * h.base.samples + 1152) / factor);
    const SoundResult s = compareSound(wave.analysis, sink->analysis, analysisRate, maxLag);
    v.soundWorst = s.worst;
    v.passed = s.follows;
    if (!s.follows)
        v.reason = (s.silent ? "is silent where the wave is not, at " : "does not sound like the wave, at ") + timeText(s.at);
    return v;
}

} // namespace

Verdict checkOutput(const std::string& outputPath, const std::string& wavePath, Layer layer) {
    Verdict v;
    try {
        return check(outputPath, wavePath, layer);
    } catch (const Failure& f) {
        v.reason = f.what();
    } catch (const vexa::enc::InputError& e) {
        v.reason = std::string("cannot be read (") + e.what() + ")";
    } catch (const std::exception& e) {
        v.reason = std::string("could not be checked (") + e.what() + ")";
    }
    return v;
}

} // namespace check
