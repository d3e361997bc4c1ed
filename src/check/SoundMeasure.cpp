#include "SoundMeasure.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace check {

const double kSoundThreshold = 5.0;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Four floats the compiler keeps in one vector register.
typedef float Lanes __attribute__((vector_size(16)));
constexpr double kBandEdges[kBands + 1] = {120, 300, 750, 1500, 3000};
constexpr size_t kBlockSubs = 16;
constexpr size_t kWindowBlocks = 5;
constexpr double kRange = 30;     // dB under the block's loudest band that count as the floor
constexpr double kQuiet = -70;    // dB full scale: the floor of a quiet block

} // namespace

BandAnalyzer::BandAnalyzer(int rate, int channels) : channels_(channels) {
    for (int b = 0; b < kBands; ++b) {
        const double lo = kBandEdges[b], hi = kBandEdges[b + 1];
        const double f0 = std::sqrt(lo * hi), q = f0 / (hi - lo);
        const double w0 = 2 * kPi * f0 / rate, alpha = std::sin(w0) / (2 * q), a0 = 1 + alpha;
        b0_[b] = static_cast<float>(alpha / a0);
        a1_[b] = static_cast<float>(-2 * std::cos(w0) / a0);
        a2_[b] = static_cast<float>((1 - alpha) / a0);
    }
    state_.assign(cells() * 4, 0.0f);
    sum_.assign(cells(), 0.0);
}

namespace {

// The four bands of one channel side by side in one vector, and for two channels two such
// chains in flight: the filters' feedback runs through every sample, so independent chains
// are what keeps the processor busy.
struct Chain {
    Lanes z0, z1, z2, z3, sum;
};

inline void step(Chain& c, float sample, Lanes b0, Lanes a1, Lanes a2) {
    const Lanes x = {sample, sample, sample, sample};
    // Two cascaded band-pass sections, transposed direct form II (b1 = 0, b2 = -b0).
    const Lanes y = b0 * x + c.z0;
    c.z0 = c.z1 - a1 * y;
    c.z1 = -(b0 * x) - a2 * y;
    const Lanes y2 = b0 * y + c.z2;
    c.z2 = c.z3 - a1 * y2;
    c.z3 = -(b0 * y) - a2 * y2;
    c.sum += y2 * y2;
}

} // namespace

void BandAnalyzer::add(const float* samples, size_t frames) { run<true>(samples, frames); }

void BandAnalyzer::warm(const float* samples, size_t frames) { run<false>(samples, frames); }

void BandAnalyzer::reserve(size_t frames) { energy_.reserve((frames / kSubBlock + 1) * cells()); }

void BandAnalyzer::append(const BandAnalyzer& next) {
    energy_.insert(energy_.end(), next.energy_.begin(), next.energy_.end());
}

template <bool kSum>
void BandAnalyzer::run(const float* samples, size_t frames) {
    const size_t n = cells(), ch = static_cast<size_t>(channels_);
    Lanes b0, a1, a2;
    for (int b = 0; b < kBands; ++b) {
        b0[b] = b0_[b];
        a1[b] = a1_[b];
        a2[b] = a2_[b];
    }
    auto load = [&](size_t c) {
        Chain k;
        for (int b = 0; b < kBands; ++b) {
            const float* z = &state_[(c * kBands + static_cast<size_t>(b)) * 4];
            k.z0[b] = z[0];
            k.z1[b] = z[1];
            k.z2[b] = z[2];
            k.z3[b] = z[3];
            k.sum[b] = 0;
        }
        return k;
    };
    auto store = [&](size_t c, const Chain& k) {
        for (int b = 0; b < kBands; ++b) {
            float* z = &state_[(c * kBands + static_cast<size_t>(b)) * 4];
            z[0] = k.z0[b];
            z[1] = k.z1[b];
            z[2] = k.z2[b];
            z[3] = k.z3[b];
            if (kSum) sum_[c * kBands + static_cast<size_t>(b)] += k.sum[b];
        }
    };
    size_t done = 0;
    while (done < frames) {
        // Up to the end of the sub-block being filled.
        const size_t take = kSum ? std::min(frames - done, kSubBlock - filled_) : frames - done;
        const float* x = samples + done * ch;
        size_t c = 0;
        for (; c + 2 <= ch; c += 2) {
            Chain l = load(c), r = load(c + 1);
            for (size_t i = 0; i < take; ++i) {
                step(l, x[i * ch + c], b0, a1, a2);
                step(r, x[i * ch + c + 1], b0, a1, a2);
            }
            store(c, l);
            store(c + 1, r);
        }
        for (; c < ch; ++c) {
            Chain k = load(c);
            for (size_t i = 0; i < take; ++i) step(k, x[i * ch + c], b0, a1, a2);
            store(c, k);
        }
        done += take;
        if (!kSum) continue;
        filled_ += take;
        if (filled_ == kSubBlock) {
            for (size_t cell = 0; cell < n; ++cell) energy_.push_back(sum_[cell] / kSubBlock);
            std::fill(sum_.begin(), sum_.end(), 0.0);
            filled_ = 0;
        }
    }
}

Decimator::Decimator(int rate, int channels, int factor) : channels_(channels), factor_(factor) {
    // Windowed sinc (Blackman) at 4.5 kHz, unity gain at 0 Hz.
    const double fc = 4500.0 / rate, mid = (kTaps - 1) / 2.0;
    double total = 0;
    double t[kTaps];
    for (size_t k = 0; k < kTaps; ++k) {
        const double x = static_cast<double>(k) - mid;
        const double sinc = 2 * fc * (x == 0 ? 1.0 : std::sin(2 * kPi * fc * x) / (2 * kPi * fc * x));
        const double w = 0.42 - 0.5 * std::cos(2 * kPi * static_cast<double>(k) / (kTaps - 1)) +
                         0.08 * std::cos(4 * kPi * static_cast<double>(k) / (kTaps - 1));
        t[k] = sinc * w;
        total += t[k];
    }
    for (size_t k = 0; k < kTaps; ++k) taps_[k] = static_cast<float>(t[k] / total);
    history_.assign(static_cast<size_t>(channels) * kTaps, 0.0f);
}

void Decimator::run(const float* in, size_t frames, std::vector<float>& out) {
    const size_t ch = static_cast<size_t>(channels_);
    if (factor_ == 1) {
        out.insert(out.end(), in, in + frames * ch);
        return;
    }
    const size_t factor = static_cast<size_t>(factor_);
    Lanes taps[kTaps / 4];
    std::memcpy(taps, taps_, sizeof taps);
    // Each channel: its history, then this block's samples, in one run.
    line_.resize(kTaps + frames);
    const size_t first = out.size();
    size_t kept = 0;
    for (size_t i = phase_; i < frames; i += factor) ++kept;
    out.resize(first + kept * ch);
    for (size_t c = 0; c < ch; ++c) {
        float* h = &history_[c * kTaps];
        std::copy(h, h + kTaps, line_.begin());
        for (size_t i = 0; i < frames; ++i) line_[kTaps + i] = in[i * ch + c];
        size_t k = 0;
        for (size_t i = phase_; i < frames; i += factor, ++k) {
            // The newest sample is line_[kTaps + i]; lane j sums taps j, j + 4, ...
            const float* x = &line_[i + 1];
            Lanes acc = {0, 0, 0, 0};
            for (size_t t = 0; t < kTaps / 4; ++t) {
                Lanes v;
                std::memcpy(&v, x + 4 * t, sizeof v);
                acc += taps[t] * v;
            }
            out[first + k * ch + c] = (acc[0] + acc[1]) + (acc[2] + acc[3]);
        }
        std::copy(line_.begin() + static_cast<std::ptrdiff_t>(frames), line_.begin() + static_cast<std::ptrdiff_t>(frames + kTaps), h);
    }
    phase_ = (phase_ + kept * factor) - frames;
}

namespace {

// Block energies in dB, for the block starts (in sub-blocks) at multiples of `step` that
// begin a whole block: each worked out once, as the search for the delay asks for them many
// times.
struct Blocks {
    std::vector<double> dbs;  // per start and cell
    size_t cells, subs, step;
    Blocks(const BandAnalyzer& a, size_t everyStep) : cells(a.cells()), subs(a.subBlocks()), step(everyStep) {
        if (subs < kBlockSubs) return;
        const size_t starts = (subs - kBlockSubs) / step + 1;
        dbs.resize(starts * cells);
        for (size_t i = 0; i < starts; ++i)
            for (size_t c = 0; c < cells; ++c) {
                double e = 0;
                for (size_t k = i * step; k < i * step + kBlockSubs; ++k) e += a.energy(k, c);
                dbs[i * cells + c] = 10 * std::log10(e / kBlockSubs + 1e-20);
            }
    }
    const double* db(size_t startSub) const { return &dbs[startSub / step * cells]; }
};

struct BlockScore {
    double diff;   // mean difference over the cells
    double loudness;  // the output's loudest band against the wave's, dB
};

BlockScore scoreBlock(const Blocks& w, const Blocks& o, size_t wStart, size_t oStart) {
    const size_t n = w.cells;
    double ref = -1e9;
    const double *sdb = w.db(wStart), *odb = o.db(oStart);
    for (size_t c = 0; c < n; ++c) ref = std::max(ref, sdb[c]);
    const double floor = std::max(ref - kRange, kQuiet);
    BlockScore s{0, 0};
    double loudest = floor;
    for (size_t c = 0; c < n; ++c) {
        const double d = std::max(odb[c], floor) - std::max(sdb[c], floor);
        s.diff += std::min(std::fabs(d), kRange);
        loudest = std::max(loudest, odb[c]);
    }
    s.diff /= static_cast<double>(n);
    s.loudness = std::min(loudest, ref + kRange) - std::max(ref, floor);
    return s;
}

} // namespace

SoundResult compareSound(const BandAnalyzer& wave, const BandAnalyzer& output, int analysisRate, size_t maxLag) {
    SoundResult r;
    if (wave.cells() != output.cells()) return r;
    // The wave's blocks start on whole blocks, the output's at every sub-block (its delay).
    const Blocks w(wave, kBlockSubs), o(output, 1);
    if (w.subs < kBlockSubs) return r;
    const size_t lags = maxLag / kSubBlock + 1;
    // The output's delay: the one that fits best over the whole file.
    double best = 1e300;
    for (size_t lag = 0; lag < lags; ++lag) {
        double total = 0;
        size_t count = 0;
        for (size_t s = 0; s + kBlockSubs <= w.subs && s + lag + kBlockSubs <= o.subs; s += kBlockSubs) {
            total += scoreBlock(w, o, s, s + lag).diff;
            ++count;
        }
        if (count == 0) break;
        const double mean = total / static_cast<double>(count);
        if (mean < best) {
            best = mean;
            r.lag = lag;
        }
    }
    if (best == 1e300) {
        // The output is shorter than one block where the wave is not: the length rule tells.
        return r;
    }
    std::vector<BlockScore> blocks;
    for (size_t s = 0; s + kBlockSubs <= w.subs && s + r.lag + kBlockSubs <= o.subs; s += kBlockSubs)
        blocks.push_back(scoreBlock(w, o, s, s + r.lag));
    // Windows of about a second; the first one over the threshold is where it goes wrong.
    const size_t window = std::min(kWindowBlocks, blocks.size());
    r.worst = -1;
    for (size_t i = 0; i + window <= blocks.size(); ++i) {
        double diff = 0;
        for (size_t j = i; j < i + window; ++j) diff += blocks[j].diff;
        diff /= static_cast<double>(window);
        if (diff > kSoundThreshold && r.follows) {
            // Named by its first bad block, and silent when the bad blocks are.
            r.follows = false;
            double loudness = 0;
            size_t bad = 0;
            for (size_t j = i; j < i + window; ++j) {
                if (blocks[j].diff <= kSoundThreshold) continue;
                if (bad++ == 0) r.at = static_cast<double>(j * kBlockSubs * kSubBlock) / analysisRate;
                loudness += blocks[j].loudness;
            }
            r.silent = bad > 0 && loudness / static_cast<double>(bad) < -kRange / 2;
        }
        r.worst = std::max(r.worst, diff);
    }
    return r;
}

} // namespace check
