#include "OutputCheck.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <vector>

#include "EarlyDecode.h"
#include "Failure.h"
#include "Job.h"
#include "KeptBand.h"
#include "LengthRule.h"
#include "MpegStream.h"
#include "PartDecode.h"
#include "SideBySide.h"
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

// No piece left to decode is cut shorter than this.
constexpr uint64_t kLeastPiece = 200;

// Feeds the part its frames from the whole file. `flush`: the stream was walked to its end,
// so the last frame is let out (after a damaged frame the walk stopped, and the frames
// before it are all there is).
void decodePart(const uint8_t* file, const FramePlaces& places, bool flush, Part& part) {
    if (part.from == part.to) return;  // a stream of its Info frame alone
    while (part.next < part.to) {
        const uint64_t k = part.next;
        const uint64_t next = k + 1 < places.count() ? places.offset[k + 1] : places.end;
        if (!part.feed(file + places.offset[k], static_cast<size_t>(next - places.offset[k]))) return;
    }
    if (flush) part.flush(places.header);
}

// The head start's stretches that the finished file holds: the frames from the lead-in's
// first to the stretch's last at the same places, and the same bytes.
std::vector<std::unique_ptr<Part>> headStart(EarlyDecode* early, const uint8_t* file, const FramePlaces& places) {
    std::vector<std::unique_ptr<Part>> taken;
    if (!early) return taken;
    early->finish();
    const std::vector<uint64_t>& at = early->offsets();
    const std::vector<uint8_t>& read = early->bytes();
    uint64_t same = 0;  // frames found at the same places, from the first
    const uint64_t both = std::min<uint64_t>(at.size(), places.count());
    while (same < both && at[same] == places.offset[same]) ++same;
    if (same == 0 || std::memcmp(file + at[0], read.data() + at[0], 4) != 0) return taken;  // another stream
    for (std::unique_ptr<Part>& part : early->takeParts()) {
        // Its end is where the frame after it starts: found at the same place too.
        if (!part || part->failed || part->next != part->to || part->to >= same) continue;
        const uint64_t begin = places.offset[part->from - std::min(kLeadIn, part->from)];
        const uint64_t end = places.offset[part->to];
        if (end > read.size() || std::memcmp(file + begin, read.data() + begin, static_cast<size_t>(end - begin)) != 0)
            continue;
        taken.push_back(std::move(part));
    }
    return taken;
}

std::vector<uint8_t> readAll(const std::string& path) {
    vexa::enc::FileSource f(path);
    std::vector<uint8_t> bytes(static_cast<size_t>(f.remaining()));
    bytes.resize(f.read(bytes.data(), bytes.size()));
    return bytes;
}

Verdict check(const uint8_t* file, size_t fileSize, const std::string& wavePath, Layer layer, int partsAsked,
              WaveReadBack* ahead, EarlyDecode* early) {
    Verdict v;
    const size_t tailSize = std::min<size_t>(fileSize, 160);
    const uint8_t* tail = file + fileSize - tailSize;

    // The walk first: it finds the frames, so the file can be decoded in parts at once.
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

    // Parts after the first start on whole sub-blocks of the analysis; the first may be
    // the head start's, gone on with.
    const uint64_t perFrame = static_cast<uint64_t>(h.base.samples);
    const uint64_t align = wholeSubBlockFrames(h);
    std::vector<std::unique_ptr<Part>> parts = headStart(early, file, places);
    // What the head start left: the gaps between its stretches and the rest, in pieces for
    // the machine's cores.
    std::vector<FrameRange> done;
    for (const auto& p : parts) {
        v.framesAhead += p->to - p->from;
        done.push_back({p->from, p->to});
    }
    for (const FrameRange& r : framesLeft(done, frames, align, partsAsked, kLeastPiece))
        parts.push_back(std::make_unique<Part>(h, r.first, r.second, (r.second - r.first) * perFrame));
    std::sort(parts.begin(), parts.end(), [](const auto& a, const auto& b) { return a->from < b->from; });
    parts.front()->analysis.reserve(static_cast<size_t>(frames * perFrame));
    const bool flush = walkFailure.empty();
    // The head start's stretches are decoded whole; the others now, side by side.
    std::vector<Part*> toDecode;
    for (const auto& p : parts)
        if (p->next < p->to) toDecode.push_back(p.get());
    sideBySide(toDecode.size(), [&](size_t i) { decodePart(file, places, flush, *toDecode[i]); });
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
                    WaveReadBack* ahead, EarlyDecode* early) {
    return verdictOf([&] {
        const std::vector<uint8_t> file = readAll(outputPath);
        return check(file.data(), file.size(), wavePath, layer, parts, ahead, early);
    });
}

Verdict checkOutputBytes(const uint8_t* data, size_t size, const std::string& wavePath, Layer layer, int parts,
                         WaveReadBack* ahead, EarlyDecode* early) {
    return verdictOf([&] { return check(data, size, wavePath, layer, parts, ahead, early); });
}

} // namespace check
