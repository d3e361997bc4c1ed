#include "OutputCheck.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <thread>
#include <vector>

#include "Decoder.h"
#include "Failure.h"
#include "Job.h"
#include "KeptBand.h"
#include "LengthRule.h"
#include "MpegStream.h"
#include "SoundMeasure.h"
#include "WaveReadBack.h"

namespace check {

std::string timeText(double seconds) { return vexa::enc::formatDuration(seconds); }

namespace {

using vexa::enc::MemorySource;

// The delay our encoders' files come with, decoded frame by frame: LAME's 576 samples and
// the decoder's 529 in Layer III; the filter banks' 481 in Layers I and II.
size_t knownDelay(Layer layer) { return layer == Layer::III ? 1105 : 481; }

// The wave read back for a file of this rate, channels and layer: with the part of the known
// delay that is not whole sub-blocks before it, so the file's sound starts whole sub-blocks
// after the wave's and the search for the delay finds it exactly.
Shape shapeFor(int rate, int channels, Layer layer) {
    return Shape{rate, channels, knownDelay(layer) % subBlockFor(rate)};
}

// Where the walk found each sound frame; frames lie back to back.
struct FramePlaces : FrameSink {
    std::vector<uint64_t> offset;
    uint64_t end = 0;
    uint8_t header[4] = {};  // the first sound frame's header
    Header first;
    void frame(const uint8_t* data, size_t size, uint64_t index, uint64_t at) override {
        if (index == 0) {
            std::copy(data, data + 4, header);
            parseHeader(data, first);
        }
        offset.push_back(at);
        end = at + size;
    }
    uint64_t count() const { return offset.size(); }
};

// Frames a part decoded apart starts with only to fill the decoder's bit reservoir (at most
// 511 bytes back: 22 frames of the smallest, 24 bytes at 8 kbit/s and 24 kHz), its overlap
// and the filters; they are in the part before it too.
constexpr uint64_t kLeadIn = 24;
// Below this many frames the file is decoded in one part.
constexpr uint64_t kSplitFrames = 400;

// Sound frames [from, to) of the file decoded, their sound analysed.
struct Part {
    uint64_t from = 0, to = 0;
    BandAnalyzer analysis;
    uint64_t samples = 0;     // the lead-in not counted
    bool failed = false;      // then `failure` says where
    std::string failure;
    // `room`: frames of sound the analysis will hold (the first part's takes the others').
    Part(int rate, int channels, uint64_t first, uint64_t end, uint64_t room)
        : from(first), to(end), analysis(rate, channels) {
        analysis.reserve(static_cast<size_t>(room));
    }
};

// Decodes one part. `flush`: the stream was walked to its end, so the last frame is let out
// (after a damaged frame the walk stopped, and the frames before it are all there is).
void decodePart(const uint8_t* file, const FramePlaces& places, bool flush, Part& part) {
    if (part.from == part.to) return;  // a stream of its Info frame alone
    const Header& first = places.first;
    const uint64_t lead = std::min(kLeadIn, part.from), begin = part.from - lead;
    const size_t ch = static_cast<size_t>(part.analysis.channels());
    const uint64_t perFrame = static_cast<uint64_t>(first.base.samples);
    // Of the lead-in's samples the analysis's filters are given the last few whole
    // sub-blocks, more than they remember: they then hold what one pass would.
    const uint64_t warmSamples = std::min<uint64_t>(8 * part.analysis.subBlock(), lead * perFrame);
    uint64_t leadLeft = lead * perFrame;   // samples of the lead-in still to come out
    auto decoder = std::make_unique<Decoder>(0);
    std::vector<float> out;
    auto take = [&] {
        if (out.empty()) return true;
        if (decoder->channels() != part.analysis.channels()) return false;
        size_t n = out.size() / ch;
        const float* s = out.data();
        const size_t skip = static_cast<size_t>(std::min<uint64_t>(leadLeft > warmSamples ? leadLeft - warmSamples : 0, n));
        leadLeft -= skip;
        s += skip * ch;
        n -= skip;
        const size_t warm = static_cast<size_t>(std::min<uint64_t>(leadLeft, n));
        part.analysis.warm(s, warm);
        leadLeft -= warm;
        s += warm * ch;
        n -= warm;
        part.samples += n;
        part.analysis.add(s, n);
        return true;
    };
    auto fail = [&](uint64_t index) {
        part.failed = true;
        part.failure = "cannot be decoded at " + timeText(seconds(index, first));
    };
    for (uint64_t k = begin; k < part.to; ++k) {
        const uint64_t next = k + 1 < places.count() ? places.offset[k + 1] : places.end;
        out.clear();
        const bool decoded = decoder->decode(file + places.offset[k], static_cast<size_t>(next - places.offset[k]), out);
        if (k < part.from && !decoded) {
            // Only the part before this one can judge a lead-in frame: start afresh.
            decoder = std::make_unique<Decoder>(0);
            leadLeft = (part.from - k - 1) * perFrame;
            continue;
        }
        if (!decoded || !take()) return fail(k);
    }
    if (!flush) return;
    out.clear();
    if (!decoder->finish(places.header, out) || !take()) fail(part.to);
}

std::vector<uint8_t> readAll(const std::string& path) {
    vexa::enc::FileSource f(path);
    std::vector<uint8_t> bytes(static_cast<size_t>(f.remaining()));
    bytes.resize(f.read(bytes.data(), bytes.size()));
    return bytes;
}

Verdict check(const uint8_t* file, size_t fileSize, const std::string& wavePath, Layer layer, int partsAsked,
              WaveReadBack* ahead) {
    Verdict v;
    const size_t tailSize = std::min<size_t>(fileSize, 160);
    const uint8_t* tail = file + fileSize - tailSize;

    // The walk first: it finds the frames, so the file can be decoded in two parts at once.
    FramePlaces places;
    StreamFacts facts;
    std::string walkFailure;
    {
        MemorySource src(file, fileSize);
        try {
            facts = walkStream(src, fileSize, tail, tailSize, layer, places);
        } catch (const Failure& e) {
            if (places.count() == 0) throw;
            walkFailure = e.what();  // unless a frame before the damage does not decode
        }
    }
    const uint64_t frames = places.count();
    if (frames == 0) throw Failure("holds no sound");  // its Info frame alone
    const Header& h = places.first;
    const int rate = h.base.sampleRate, channels = h.channels();

    // The wave read ahead serves when the file came out as expected; else it is read now,
    // beside the decoding.
    const Shape shape = shapeFor(rate, channels, h.base.layer);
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

    // The second part starts on a whole sub-block of the analysis.
    const uint64_t perFrame = static_cast<uint64_t>(h.base.samples);
    const uint64_t subBlock = BandAnalyzer(rate, channels).subBlock();
    uint64_t align = 1;
    while ((align * perFrame) % subBlock != 0) ++align;
    const uint64_t split = partsAsked > 1 && frames >= kSplitFrames ? frames / 2 / align * align : frames;
    std::vector<std::unique_ptr<Part>> parts;
    parts.push_back(std::make_unique<Part>(rate, channels, 0, split, frames * perFrame));
    if (split < frames)
        parts.push_back(std::make_unique<Part>(rate, channels, split, frames, (frames - split) * perFrame));
    const bool flush = walkFailure.empty();
    std::exception_ptr partError;
    std::thread second;
    if (parts.size() == 2)
        second = std::thread([&] {
            try {
                decodePart(file, places, flush, *parts[1]);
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
        decodePart(file, places, flush, *parts[0]);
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
    lf.decoded = sound.samples;
    lf.frameSamples = h.base.samples;
    lf.gapless = facts.info.gapless;
    lf.delay = facts.info.delay;
    lf.padding = facts.info.padding;
    const std::string length = lengthProblem(lf);
    if (!length.empty()) throw Failure(length);
    if (facts.partialLast) throw Failure("is damaged at its end");

    // The decoder's own delay (529 samples) and the encoder's come before the sound.
    const size_t maxLag = static_cast<size_t>(6 * h.base.samples + 1152);
    const SoundResult s = compareSound(wave->analysis(), sound.analysis, keptBandHz(h), maxLag);
    v.soundWorst = s.worst;
    v.passed = s.follows;
    if (!s.judged)
        v.reason = s.tooShort ? "could not be judged: too short" : "could not be judged: too quiet";
    else if (!s.follows)
        v.reason = (s.silent ? "is silent where the wave is not, at " : "does not sound like the wave, at ") +
                   timeText(std::max(0.0, s.at - static_cast<double>(shape.lead) / rate));
    return v;
}

template <class Run>
Verdict verdictOf(Run run) {
    Verdict v;
    try {
        return run();
    } catch (const Failure& f) {
        v.reason = f.what();
    } catch (const vexa::enc::InputError& e) {
        v.reason = std::string("cannot be read (") + e.what() + ")";
    } catch (const std::exception& e) {
        v.reason = std::string("could not be checked (") + e.what() + ")";
    }
    return v;
}

} // namespace

std::unique_ptr<WaveReadBack> readWaveAhead(const std::string& wavePath, Layer layer, bool mono, bool high) {
    return std::make_unique<WaveReadBack>(wavePath, [layer, mono, high](const vexa::enc::WavFormat& f) {
        const int rate = layer == Layer::III ? vexa::enc::layer3OutputRate(f.sampleRate)
                                             : vexa::enc::layer12OutputRate(f.sampleRate);
        return shapeFor(rate, mono || (high && f.channels == 1) ? 1 : 2, layer);
    });
}

Verdict checkOutput(const std::string& outputPath, const std::string& wavePath, Layer layer, int parts,
                    WaveReadBack* ahead) {
    return verdictOf([&] {
        const std::vector<uint8_t> file = readAll(outputPath);
        return check(file.data(), file.size(), wavePath, layer, parts, ahead);
    });
}

Verdict checkOutputBytes(const uint8_t* data, size_t size, const std::string& wavePath, Layer layer, int parts,
                         WaveReadBack* ahead) {
    return verdictOf([&] { return check(data, size, wavePath, layer, parts, ahead); });
}

} // namespace check
