#include "SoundMeasure.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <type_traits>

#include "SideBySide.h"

namespace check {

const double kSoundThreshold = 6.0;

namespace {

constexpr double kPi = 3.14159265358979323846;
// Four floats the compiler keeps in one vector register.
typedef float Lanes __attribute__((vector_size(16)));
inline Lanes load(const float* p) {
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void store(float* p, Lanes v) { std::memcpy(p, &v, sizeof v); }
// The even and the odd samples of a and b side by side.
inline Lanes evens(Lanes a, Lanes b) { return __builtin_shufflevector(a, b, 0, 2, 4, 6); }
inline Lanes odds(Lanes a, Lanes b) { return __builtin_shufflevector(a, b, 1, 3, 5, 7); }
// Parts n pairs of samples: the first of each into a, the second into b (a stereo signal's
// channels, or a signal's even and odd samples).
void part(const float* x, size_t n, float* a, float* b) {
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const Lanes p = load(x + 2 * i), q = load(x + 2 * i + 4);
        store(a + i, evens(p, q));
        store(b + i, odds(p, q));
    }
    for (; i < n; ++i) {
        a[i] = x[2 * i];
        b[i] = x[2 * i + 1];
    }
}
// 10 log10(p + 1e-30) of n mean squares, four at a time: the exponent from the bits, the
// mantissa's logarithm from its series about 1 (taken in [0.71, 1.41)), within a few 1e-5 dB,
// float's own rounding. A window's dB are the measure's bulk: the C library's log10 took
// most of its time.
void toDb(const float* p, float* db, size_t n) {
    typedef int32_t Ints __attribute__((vector_size(16)));
    const float kDbPerOctave = 3.01029995663981f;  // 10 log10(2)
    const float kTwoOverLn2 = 2.88539008177793f;
    auto four = [&](Lanes x) {
        x += 1e-30f;
        Ints bits;
        std::memcpy(&bits, &x, sizeof bits);
        // Exponent and mantissa of x, with the mantissa moved to [0.71, 1.41).
        Ints e = ((bits >> 23) & 255) - 127;
        Ints m = (bits & 0x7FFFFF) | 0x3F800000;
        const Ints big = m > 0x3FB504F3;  // sqrt(2)
        m -= big & 0x00800000;
        e -= big;  // -1 where true
        Lanes f;
        std::memcpy(&f, &m, sizeof f);
        const Lanes t = (f - 1.0f) / (f + 1.0f), t2 = t * t;
        const Lanes series = t * (1.0f + t2 * (1.0f / 3 + t2 * (1.0f / 5 + t2 * (1.0f / 7 + t2 * (1.0f / 9)))));
        return kDbPerOctave * (__builtin_convertvector(e, Lanes) + kTwoOverLn2 * series);
    };
    size_t i = 0;
    for (; i + 4 <= n; i += 4) store(db + i, four(load(p + i)));
    if (i < n) {
        float in[4] = {1, 1, 1, 1}, out[4];
        std::copy(p + i, p + n, in);
        store(out, four(load(in)));
        std::copy(out, out + (n - i), db + i);
    }
}

constexpr double kLowestSplit = 120;  // Hz: the octaves go down to the first edge under this
constexpr size_t kWindowSubs = 4;     // sub-blocks to a window
constexpr double kRange = 30;         // dB under the window's loudest band that count as the floor
// A window whose loudest band is under this (mean square against full scale, -80 dB) is
// too quiet to judge: what lies there an encoder may drop as inaudible.
constexpr double kQuiet = 1e-8;

// The half-band filter's taps at odd distances 1, 3, 5, 7 from its centre (0.5): a
// Blackman-windowed sinc, scaled to a gain of 1 at 0 Hz.
constexpr int kTaps = 4;

struct HalfBand {
    float h[kTaps];
    HalfBand() {
        const double half = 2 * kTaps;  // the window reaches zero one tap past the last
        double t[kTaps], sum = 0;
        for (int k = 0; k < kTaps; ++k) {
            const double j = 2 * k + 1;
            const double sinc = std::sin(kPi * j / 2) / (kPi * j);
            const double w = 0.42 + 0.5 * std::cos(kPi * j / half) + 0.08 * std::cos(2 * kPi * j / half);
            t[k] = sinc * w;
            sum += 2 * t[k];
        }
        for (int k = 0; k < kTaps; ++k) h[k] = static_cast<float>(t[k] * 0.5 / sum);
    }
};
const HalfBand kHalfBand;

} // namespace

namespace {

// The tree, as buffers and nodes: buffer 0 is a channel's sub-block; each buffer's length
// in a sub-block is the sub-block over its decimation.
struct Plan {
    std::vector<size_t> decimation;              // per buffer
    std::vector<size_t> in, low, high;           // per node
    std::vector<size_t> bandBuffer;              // per band
    std::vector<double> bandTop;                 // per band, Hz
    size_t add(size_t dec) {
        decimation.push_back(dec);
        return decimation.size() - 1;
    }
    void node(size_t from, size_t& l, size_t& h) {
        const size_t dec = decimation[from] * 2;
        l = add(dec);
        h = add(dec);
        in.push_back(from);
        low.push_back(l);
        high.push_back(h);
    }
    void band(size_t buffer, double top) {
        bandBuffer.push_back(buffer);
        bandTop.push_back(top);
    }
};

Plan makePlan(int rate) {
    Plan p;
    size_t chain = p.add(1);
    double top = rate / 2.0;
    for (int octave = 0; top >= kLowestSplit; ++octave) {
        size_t l, h;
        p.node(chain, l, h);
        if (octave < 2) {
            // The top two octaves in halves. The upper half comes out mirrored: its lower
            // half holds the octave's upper quarter.
            size_t hl, hh;
            p.node(h, hl, hh);
            p.band(hl, top);
            p.band(hh, top * 0.75);
        } else {
            p.band(h, top);
        }
        chain = l;
        top /= 2;
    }
    p.band(chain, top);
    return p;
}

} // namespace

size_t subBlockFor(int rate) {
    const Plan plan = makePlan(rate);
    return 2 * *std::max_element(plan.decimation.begin(), plan.decimation.end());
}

BandAnalyzer::BandAnalyzer(int rate, int channels) : rate_(rate), channels_(channels) {
    const Plan plan = makePlan(rate);
    subBlock_ = subBlockFor(rate);
    bandTop_ = plan.bandTop;
    auto isBand = [&](size_t b) {
        return std::find(plan.bandBuffer.begin(), plan.bandBuffer.end(), b) != plan.bandBuffer.end();
    };
    for (int c = 0; c < channels; ++c)
        for (size_t n = 0; n < plan.in.size(); ++n) {
            Split s;
            s.in = plan.in[n];
            s.low = plan.low[n];
            s.high = plan.high[n];
            s.lowBand = isBand(s.low);
            s.highBand = isBand(s.high);
            splits_.push_back(s);
        }
    work_.resize(plan.decimation.size());
    for (size_t b = 1; b < work_.size(); ++b) work_[b].assign(kHistory + subBlock_ / plan.decimation[b], 0.0f);  // 0: in pending_
    bandBuffer_ = plan.bandBuffer;
    bandOf_.assign(work_.size(), 0);
    for (size_t band = 0; band < bandBuffer_.size(); ++band) bandOf_[bandBuffer_[band]] = band;
    even_.assign((kHistory + subBlock_) / 2, 0.0f);
    odd_.assign((kHistory + subBlock_) / 2, 0.0f);
    pending_.assign(static_cast<size_t>(channels) * (kHistory + subBlock_), 0.0f);
    sums_.assign(cells(), 0.0f);
}

void BandAnalyzer::add(const float* samples, size_t frames) {
    if (frames == 0) return;
    if (warmed_) {
        filled_ = 0;  // a lead-in's partial sub-block: the part starts a sub-block of its own
        warmed_ = false;
    }
    run(samples, frames, true);
}

void BandAnalyzer::warm(const float* samples, size_t frames) {
    if (frames == 0) return;
    run(samples, frames, false);
    warmed_ = true;
}

void BandAnalyzer::reserve(size_t frames) { energy_.reserve((frames / subBlock_ + 1) * cells()); }

void BandAnalyzer::append(const BandAnalyzer& next) {
    energy_.insert(energy_.end(), next.energy_.begin(), next.energy_.end());
}

void BandAnalyzer::run(const float* samples, size_t frames, bool keep) {
    const size_t ch = static_cast<size_t>(channels_);
    size_t done = 0;
    while (done < frames) {
        const size_t take = std::min(frames - done, subBlock_ - filled_);
        const float* x = samples + done * ch;
        const size_t stride = kHistory + subBlock_, at = kHistory + filled_;
        if (ch == 1) {
            std::copy(x, x + take, &pending_[at]);
        } else if (ch == 2) {
            part(x, take, &pending_[at], &pending_[stride + at]);
        } else {
            for (size_t c = 0; c < ch; ++c) {
                float* p = &pending_[c * stride + at];
                for (size_t i = 0; i < take; ++i) p[i] = x[i * ch + c];
            }
        }
        done += take;
        filled_ += take;
        if (filled_ == subBlock_) {
            chunk(keep);
            filled_ = 0;
        }
    }
}

void BandAnalyzer::chunk(bool keep) {
    static_assert(kHistory == 4 * kTaps - 2, "a split looks back as far as its taps reach");
    const size_t ch = static_cast<size_t>(channels_), nodes = splits_.size() / ch;
    const float* h = kHalfBand.h;
    const Lanes taps[kTaps] = {Lanes{} + h[0], Lanes{} + h[1], Lanes{} + h[2], Lanes{} + h[3]};
    for (size_t c = 0; c < ch; ++c) {
        for (size_t n = 0; n < nodes; ++n) {
            Split& s = splits_[c * nodes + n];
            // The tree's root reads the channel's sub-block where it was gathered.
            float* in = s.in == 0 ? &pending_[c * (kHistory + subBlock_)] : work_[s.in].data();
            const size_t len = s.in == 0 ? subBlock_ : work_[s.in].size() - kHistory;
            std::copy(s.history, s.history + kHistory, in);
            float* lo = &work_[s.low][kHistory];
            float* hi = &work_[s.high][kHistory];
            const float* x = in;
            if (!s.lowBand && !s.highBand && len % 8 == 0) {
                // Neither half is a band: only every other sample of each, for the splits
                // below. Those centred on the even samples take their side taps from the odd
                // ones, so the input is parted into its two phases and each output costs one
                // filter, not two.
                float* e = even_.data();
                float* o = odd_.data();
                part(x, (kHistory + len) / 2, e, o);
                for (size_t m = 0; m < len / 2; m += 4) {
                    const Lanes mid = 0.5f * load(e + m + 4);
                    const Lanes side = h[0] * (load(o + m + 3) + load(o + m + 4)) +
                                       h[1] * (load(o + m + 2) + load(o + m + 5)) +
                                       h[2] * (load(o + m + 1) + load(o + m + 6)) + h[3] * (load(o + m) + load(o + m + 7));
                    store(lo + m, mid + side);
                    store(hi + m, mid - side);
                }
            } else {
                // Both halves at the input's rate: a band's energy is summed over all of them
                // (a critically sampled band's energy over a short window depends on where its
                // samples fall), a half split further keeps every other sample.
                Lanes loSum = {0, 0, 0, 0}, hiSum = {0, 0, 0, 0};
                // One loop for each kind of node, the taps in registers.
                auto halves = [&](auto lowBand, auto highBand) {
                    const Lanes h0 = taps[0], h1 = taps[1], h2 = taps[2], h3 = taps[3];
                    for (size_t i = 0; i < len; i += 4) {  // len is a multiple of 4
                        const float* centre = x + i + kHistory / 2;
                        const Lanes mid = 0.5f * load(centre);
                        const Lanes side = h0 * (load(centre - 1) + load(centre + 1)) +
                                           h1 * (load(centre - 3) + load(centre + 3)) +
                                           h2 * (load(centre - 5) + load(centre + 5)) +
                                           h3 * (load(centre - 7) + load(centre + 7));
                        const Lanes l = mid + side, u = mid - side;
                        if (lowBand) {
                            loSum += l * l;
                        } else {
                            lo[i / 2] = l[1];
                            lo[i / 2 + 1] = l[3];
                        }
                        if (highBand) {
                            hiSum += u * u;
                        } else {
                            hi[i / 2] = u[1];
                            hi[i / 2 + 1] = u[3];
                        }
                    }
                };
                using Yes = std::true_type;
                using No = std::false_type;
                if (s.lowBand && s.highBand) halves(Yes(), Yes());
                else if (s.lowBand) halves(Yes(), No());
                else if (s.highBand) halves(No(), Yes());
                else halves(No(), No());
                float* cell = &sums_[c * bandBuffer_.size()];
                if (s.lowBand) cell[bandOf_[s.low]] = ((loSum[0] + loSum[1]) + (loSum[2] + loSum[3])) / static_cast<float>(len);
                if (s.highBand) cell[bandOf_[s.high]] = ((hiSum[0] + hiSum[1]) + (hiSum[2] + hiSum[3])) / static_cast<float>(len);
            }
            std::copy(in + len, in + len + kHistory, s.history);
        }
    }
    if (keep) energy_.insert(energy_.end(), sums_.begin(), sums_.end());
}

namespace {

// Window energies, linear and in dB, over the compared cells: the wave's and the output's
// at every sub-block where a whole window begins; and each channel's total over them in dB.
struct Windows {
    std::vector<float> power, db;  // per start and compared cell
    std::vector<float> total, totalDb;  // per start and channel
    size_t cells = 0, starts = 0, channels = 0;
    Windows(const BandAnalyzer& a, const std::vector<size_t>& compared)
        : cells(compared.size()), channels(static_cast<size_t>(a.channels())) {
        const size_t subs = a.subBlocks();
        if (subs < kWindowSubs) return;
        starts = subs - kWindowSubs + 1;
        power.resize(starts * cells);
        db.resize(starts * cells);
        for (size_t c = 0; c < cells; ++c) {
            double sum = 0;
            for (size_t k = 0; k < subs; ++k) {
                sum += a.energy(k, compared[c]);
                if (k >= kWindowSubs) sum -= a.energy(k - kWindowSubs, compared[c]);
                if (k + 1 < kWindowSubs) continue;
                const size_t s = k + 1 - kWindowSubs;
                const double p = std::max(sum, 0.0) / kWindowSubs;
                power[s * cells + c] = static_cast<float>(p);
            }
        }
        toDb(power.data(), db.data(), power.size());
        total.resize(starts * channels);
        totalDb.resize(starts * channels);
        const size_t bands = static_cast<size_t>(a.bands());
        for (size_t s = 0; s < starts; ++s)
            for (size_t ch = 0; ch < channels; ++ch) {
                double t = 0;
                for (size_t c = 0; c < cells; ++c)
                    if (compared[c] / bands == ch) t += power[s * cells + c];
                total[s * channels + ch] = static_cast<float>(t);
            }
        toDb(total.data(), totalDb.data(), total.size());
    }
};

// How far the channels' loudness in two windows differs, in dB, each channel weighed by its
// energy and floored 30 dB under the loudest: what the search for the output's delay goes
// by, as it does not hang on where within a band the sound lies.
double loudnessMismatch(const Windows& w, const Windows& o, size_t ws, size_t os) {
    double top = -300, topPower = 1e-30;
    for (size_t ch = 0; ch < w.channels; ++ch)
        for (const Windows* x : {&w, &o}) {
            const size_t at = (x == &w ? ws : os) * x->channels + ch;
            if (x->totalDb[at] > top) {
                top = x->totalDb[at];
                topPower = x->total[at] + 1e-30;
            }
        }
    const double floor = top - kRange, floorPower = topPower * 1e-3;  // 30 dB under
    double sum = 0, weight = 0;
    for (size_t ch = 0; ch < w.channels; ++ch) {
        const size_t wi = ws * w.channels + ch, oi = os * o.channels + ch;
        const double a = std::max(static_cast<double>(w.totalDb[wi]), floor);
        const double b = std::max(static_cast<double>(o.totalDb[oi]), floor);
        // The louder of the two against the loudest, as power: 10^((max(a, b) - top) / 10).
        const double g = std::max({static_cast<double>(w.total[wi]), static_cast<double>(o.total[oi]), floorPower}) / topPower;
        sum += g * std::fabs(a - b);
        weight += g;
    }
    return sum / weight;
}

struct WindowScore {
    bool judged = false;
    double diff = 0;      // weighed difference, dB
    double loudness = 0;  // the output's energy against the wave's, dB
};

WindowScore score(const Windows& w, const Windows& o, size_t ws, size_t os) {
    WindowScore r;
    const size_t n = w.cells;
    const float *wp = &w.power[ws * n], *op = &o.power[os * n], *wd = &w.db[ws * n], *od = &o.db[os * n];
    double top = 0, wTotal = 0, oTotal = 0;
    for (size_t c = 0; c < n; ++c) {
        top = std::max(top, static_cast<double>(std::max(wp[c], op[c])));
        wTotal += wp[c];
        oTotal += op[c];
    }
    if (top < kQuiet) return r;
    r.judged = true;
    const double floor = 10 * std::log10(top) - kRange;
    double sum = 0, weight = 0;
    for (size_t c = 0; c < n; ++c) {
        const double d = std::max(static_cast<double>(od[c]), floor) - std::max(static_cast<double>(wd[c]), floor);
        const double g = std::max(wp[c], op[c]);
        sum += g * std::min(std::fabs(d), kRange);
        weight += g;
    }
    r.diff = sum / weight;
    r.loudness = 10 * std::log10((oTotal + 1e-30) / (wTotal + 1e-30));
    return r;
}

} // namespace

SoundResult compareSound(const BandAnalyzer& wave, const BandAnalyzer& output, double keptHz, size_t maxLag) {
    SoundResult r;
    if (wave.cells() != output.cells() || wave.rate() != output.rate()) {
        r.follows = false;
        return r;
    }
    // The bands the setting keeps, in every channel (the lowest always).
    std::vector<size_t> compared;
    for (int c = 0; c < wave.channels(); ++c)
        for (int b = 0; b < wave.bands(); ++b)
            if (wave.bandTop(b) <= keptHz * 1.05 || b == wave.bands() - 1)
                compared.push_back(static_cast<size_t>(c * wave.bands() + b));
    // The two sides' windows at once: each is a pass over every sub-block.
    std::unique_ptr<Windows> sides[2];
    sideBySide(2, [&](size_t i) { sides[i] = std::make_unique<Windows>(i == 0 ? output : wave, compared); });
    const Windows &w = *sides[1], &o = *sides[0];
    if (w.starts == 0) {
        r.follows = false;
        r.judged = false;
        r.tooShort = true;
        return r;
    }
    // The output's delay: the one that fits best over the whole file, from windows side by side.
    const size_t lags = std::min(maxLag / wave.subBlock() + 1, o.starts);
    std::vector<double> means(lags);
    auto fit = [&](size_t first, size_t step) {  // every step-th delay from first
        for (size_t lag = first; lag < lags; lag += step) {
            double total = 0;
            size_t count = 0;
            for (size_t s = 0; s < w.starts && s + lag < o.starts; s += kWindowSubs) {
                total += loudnessMismatch(w, o, s, s + lag);
                ++count;
            }
            means[lag] = count ? total / static_cast<double>(count) : 0;
        }
    };
    sideBySide(2, [&](size_t i) { fit(i, 2); });
    double best = 1e300;
    for (size_t lag = 0; lag < lags; ++lag)
        if (means[lag] < best) {
            best = means[lag];
            r.lag = lag;
        }
    // Every window, sliding by a sub-block; the first one over the threshold is where it goes
    // wrong. Windows the output does not reach are the length rule's.
    bool anyJudged = false, waveSound = false;
    r.worst = 0;
    for (size_t s = 0; s < w.starts && s + r.lag < o.starts; ++s) {
        const WindowScore sc = score(w, o, s, s + r.lag);
        for (size_t c = 0; c < w.cells && !waveSound; ++c) waveSound = w.power[s * w.cells + c] > 0;
        if (!sc.judged) continue;
        anyJudged = true;
        if (sc.diff > kSoundThreshold && r.follows) {
            // Named by the worst of the windows that overlap this one's start: the one
            // wholly inside what went wrong.
            r.follows = false;
            WindowScore worst = sc;
            size_t where = s;
            for (size_t t = s + 1; t < s + kWindowSubs && t < w.starts && t + r.lag < o.starts; ++t) {
                const WindowScore next = score(w, o, t, t + r.lag);
                if (next.judged && next.diff > worst.diff) {
                    worst = next;
                    where = t;
                }
            }
            r.at = static_cast<double>(where * wave.subBlock()) / wave.rate();
            r.silent = worst.loudness < -kRange / 2;
        }
        r.worst = std::max(r.worst, sc.diff);
    }
    if (!anyJudged && waveSound) {
        // Sound too quiet to tell from what an encoder may drop: not judged on a guess.
        r.follows = false;
        r.judged = false;
    }
    return r;
}

} // namespace check
