#include "OutputCheck.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <thread>
#include <vector>

#include "Decoder.h"
#include "Failure.h"
#include "Job.h"
#include "LengthRule.h"
#include "MpegStream.h"
#include "SoundMeasure.h"
#include "WaveReadBack.h"

namespace check {

std::string timeText(double seconds) { return vexa::enc::formatDuration(seconds); }

namespace {

using vexa::enc::ByteSource;
using vexa::enc::FileSource;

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

// Where the walk found each sound frame; frames lie back to back.
struct FramePlaces : FrameSink {
    std::vector<uint64_t> offset;
    uint64_t end = 0;
    uint8_t header[4] = {};  // the first sound frame's header
    void frame(const uint8_t* data, size_t size, uint64_t index, uint64_t at) override {
        if (index == 0) std::copy(data, data + 4, header);
        offset.push_back(at);
        end = at + size;
    }
    uint64_t count() const { return offset.size(); }
};

// Frames a part decoded apart starts with only to fill the decoder's bit reservoir (at most
// 511 bytes back: seven frames at 8 kbit/s), its overlap and the filters; they are in the
// part before it too.
constexpr uint64_t kLeadIn = 12;
// Below this many frames the file is decoded in one part.
constexpr uint64_t kSplitFrames = 400;

// Sound frames [from, to) of the file decoded, their sound analysed.
struct Part {
    uint64_t from = 0, to = 0;
    BandAnalyzer analysis;
    uint64_t samples = 0;     // at the decoding rate, the lead-in not counted
    bool failed = false;      // then `failure` says where
    std::string failure;
    // `room`: frames of sound the analysis will hold (the first part's takes the others').
    Part(int analysisRate, int channels, uint64_t first, uint64_t end, uint64_t room)
        : from(first), to(end), analysis(analysisRate, channels) {
        analysis.reserve(static_cast<size_t>(room));
    }
};

double frameTime(uint64_t index, const Header& h) {
    return static_cast<double>(index) * h.base.samples / h.base.sampleRate;
}

// Decodes one part. `flush`: the stream was walked to its end, so the last frame is let out
// (after a damaged frame the walk stopped, and the frames before it are all there is).
void decodePart(const std::string& path, const FramePlaces& places, const Header& first, int down, bool flush,
                Part& part) {
    if (part.from == part.to) return;  // a stream of its Info frame alone
    const uint64_t lead = std::min(kLeadIn, part.from), begin = part.from - lead;
    const size_t ch = static_cast<size_t>(part.analysis.channels());
    const uint64_t perFrame = static_cast<uint64_t>(first.base.samples >> down);
    uint64_t warmLeft = lead * perFrame;   // samples of the lead-in still to come out
    FileSource f(path);
    if (!f.skip(places.offset[begin])) throw Failure("is damaged at " + timeText(frameTime(begin, first)));
    auto decoder = std::make_unique<Decoder>(down);
    std::vector<uint8_t> frame;
    std::vector<float> out;
    auto take = [&] {
        if (out.empty()) return true;
        if (decoder->channels() != part.analysis.channels()) return false;
        size_t n = out.size() / ch;
        const float* s = out.data();
        const size_t warm = static_cast<size_t>(std::min<uint64_t>(warmLeft, n));
        part.analysis.warm(s, warm);
        warmLeft -= warm;
        s += warm * ch;
        n -= warm;
        part.samples += n;
        part.analysis.add(s, n);
        return true;
    };
    auto fail = [&](uint64_t index) {
        part.failed = true;
        part.failure = "cannot be decoded at " + timeText(frameTime(index, first));
    };
    for (uint64_t k = begin; k < part.to; ++k) {
        const uint64_t next = k + 1 < places.count() ? places.offset[k + 1] : places.end;
        frame.resize(static_cast<size_t>(next - places.offset[k]));
        if (f.read(frame.data(), frame.size()) < frame.size())
            throw Failure("is damaged at " + timeText(frameTime(k, first)));
        out.clear();
        const bool decoded = decoder->decode(frame.data(), frame.size(), out);
        if (k < part.from && !decoded) {
            // Only the part before this one can judge a lead-in frame: start afresh.
            decoder = std::make_unique<Decoder>(down);
            warmLeft = (part.from - k - 1) * perFrame;
            continue;
        }
        if (!decoded || !take()) return fail(k);
    }
    if (!flush) return;
    out.clear();
    if (!decoder->finish(places.header, out) || !take()) fail(part.to);
}

Verdict check(const std::string& outputPath, const std::string& wavePath, Layer layer, int partsAsked,
              WaveReadBack* ahead) {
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
            void frame(const uint8_t*, size_t, uint64_t, uint64_t) override {}
        } none;
        walkStream(f, fileSize, tail.data(), tail.size(), layer, none);
        throw Failure("is not MPEG audio");
    }
    const int rate = h.base.sampleRate, channels = h.channels();
    const int down = downSampleFor(rate), factor = 1 << down, analysisRate = rate / factor;

    // The wave read ahead serves when the file came out as expected; else it is read now,
    // beside the walk and the decoding.
    const Shape shape{rate, channels};
    std::unique_ptr<WaveReadBack> own;
    WaveReadBack* wave = ahead;
    if (wave) {
        wave->finish();
        if (wave->path() != wavePath || !(wave->shape() == shape)) wave = nullptr;
    }
    if (!wave) {
        own = std::make_unique<WaveReadBack>(wavePath, [shape](const vexa::enc::WavFormat&) { return shape; });
        wave = own.get();
    }

    // The walk first: it finds the frames, so the file can be decoded in two parts at once.
    FramePlaces places;
    StreamFacts facts;
    std::string walkFailure;
    {
        FileSource f(outputPath);
        try {
            facts = walkStream(f, fileSize, tail.data(), tail.size(), layer, places);
        } catch (const Failure& e) {
            if (places.count() == 0) throw;
            walkFailure = e.what();  // unless a frame before the damage does not decode
        }
    }
    const uint64_t frames = places.count();
    // The second part starts on a whole sub-block of the analysis.
    const uint64_t perFrame = static_cast<uint64_t>(h.base.samples / factor);
    uint64_t align = 1;
    while ((align * perFrame) % kSubBlock != 0) ++align;
    const uint64_t split = partsAsked > 1 && frames >= kSplitFrames ? frames / 2 / align * align : frames;
    std::vector<std::unique_ptr<Part>> parts;
    parts.push_back(std::make_unique<Part>(analysisRate, channels, 0, split, frames * perFrame));
    if (split < frames)
        parts.push_back(std::make_unique<Part>(analysisRate, channels, split, frames, (frames - split) * perFrame));
    const bool flush = walkFailure.empty();
    std::exception_ptr partError;
    std::thread second;
    if (parts.size() == 2)
        second = std::thread([&] {
            try {
                decodePart(outputPath, places, h, down, flush, *parts[1]);
            } catch (...) {
                partError = std::current_exception();
            }
        });
    {
        struct JoinPart {
            std::thread& t;
            ~JoinPart() {
                if (t.joinable()) t.join();
            }
        } joinSecond{second};
        decodePart(outputPath, places, h, down, flush, *parts[0]);
    }
    if (partError) std::rethrow_exception(partError);
    // The earliest fault is the one named.
    for (const auto& p : parts)
        if (p->failed) throw Failure(p->failure);
    if (!walkFailure.empty()) throw Failure(walkFailure);
    Part& sound = *parts.front();
    for (size_t i = 1; i < parts.size(); ++i) {
        sound.analysis.append(parts[i]->analysis);
        sound.samples += parts[i]->samples;
    }
    wave->finish();
    if (wave->error()) {
        try {
            std::rethrow_exception(wave->error());
        } catch (const std::exception& e) {
            throw Failure("could not be compared: the wave cannot be read back (" + std::string(e.what()) + ")");
        }
    }

    LengthFacts lf;
    lf.sourceFrames = wave->frames();
    lf.sourceRate = wave->rate();
    lf.outputRate = rate;
    lf.decoded = sound.samples * static_cast<uint64_t>(factor);
    lf.frameSamples = h.base.samples;
    lf.gapless = facts.info.gapless;
    lf.delay = facts.info.delay;
    lf.padding = facts.info.padding;
    const std::string length = lengthProblem(lf);
    if (!length.empty()) throw Failure(length);
    if (facts.partialLast) throw Failure("is damaged at its end");

    // The decoder's own delay (529 samples) and the encoder's come before the sound.
    const size_t maxLag = static_cast<size_t>((6 * h.base.samples + 1152) / factor);
    const SoundResult s = compareSound(wave->analysis(), sound.analysis, analysisRate, maxLag);
    v.soundWorst = s.worst;
    v.passed = s.follows;
    if (!s.follows)
        v.reason = (s.silent ? "is silent where the wave is not, at " : "does not sound like the wave, at ") + timeText(s.at);
    return v;
}

} // namespace

std::unique_ptr<WaveReadBack> readWaveAhead(const std::string& wavePath, Layer layer, bool mono, bool high) {
    return std::make_unique<WaveReadBack>(wavePath, [layer, mono, high](const vexa::enc::WavFormat& f) {
        Shape s;
        s.rate = layer == Layer::III ? vexa::enc::layer3OutputRate(f.sampleRate) : vexa::enc::layer12OutputRate(f.sampleRate);
        s.channels = mono || (high && f.channels == 1) ? 1 : 2;
        return s;
    });
}

Verdict checkOutput(const std::string& outputPath, const std::string& wavePath, Layer layer, int parts,
                    WaveReadBack* ahead) {
    Verdict v;
    try {
        return check(outputPath, wavePath, layer, parts, ahead);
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
