// Whether an encoded file's sound follows its wave's. Both are split, at the file's own
// rate, into bands from the lowest to the highest frequency: octaves, the top two halved,
// by a tree of half-band filters. Short-time energy is compared per channel and band in
// windows of about 46 ms, sliding by a sub-block (about 12 ms), over the bands the file's
// setting keeps (up to its encoder's lowpass). Each window is judged on its own level: a
// band more than 30 dB under the window's loudest counts as that floor, and the bands'
// differences in dB are weighed by their energy, so what an encoder is meant to drop (masked
// detail, stereo detail in joint stereo) weighs little, while lost sound, even in one band
// or one window, weighs fully. Win32-free.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace check {

// The most bands a channel is split into (at 48 kHz).
constexpr int kMaxBands = 12;
// The window's weighed difference (dB) above which the sound does not follow the wave.
extern const double kSoundThreshold;

// The analysis's sub-block at this rate, in samples (a power of two, 128 to 512).
size_t subBlockFor(int rate);

// Band energies of interleaved samples, per sub-block.
class BandAnalyzer {
public:
    BandAnalyzer(int rate, int channels);
    void add(const float* samples, size_t frames);
    // Room for about this many frames to come, so the sub-blocks are not moved as they grow.
    void reserve(size_t frames);
    // Runs samples through the filters only, as the lead-in of a part of the sound analysed
    // apart: the filters then hold what they would hold there in one pass (exactly so when
    // the lead-in is a whole number of sub-blocks).
    void warm(const float* samples, size_t frames);
    // Appends the sub-blocks of an analysis of the sound that follows; this one must end on
    // a whole sub-block.
    void append(const BandAnalyzer& next);
    int rate() const { return rate_; }
    int channels() const { return channels_; }
    int bands() const { return static_cast<int>(bandTop_.size()); }
    size_t subBlock() const { return subBlock_; }  // samples
    size_t subBlocks() const { return energy_.size() / cells(); }
    size_t cells() const { return static_cast<size_t>(channels_) * bandTop_.size(); }
    // Mean square of sub-block k in cell (channel * bands() + band).
    float energy(size_t k, size_t cell) const { return energy_[k * cells() + cell]; }
    // A band's upper edge in Hz.
    double bandTop(int band) const { return bandTop_[static_cast<size_t>(band)]; }

private:
    static constexpr size_t kHistory = 14;  // input samples a split looks back
    // One node of the tree, for one channel: splits its input buffer into a lower and an
    // upper half at half the rate. A band is a buffer no node splits.
    struct Split {
        size_t in, low, high;   // buffers
        // The half is a band: wanted at the input's rate; else it is split further and
        // wanted decimated.
        bool lowBand = false, highBand = false;
        float history[kHistory] = {};  // the input's last samples
    };
    void run(const float* samples, size_t frames, bool keep);
    void chunk(bool keep);
    int rate_, channels_;
    size_t subBlock_ = 0;
    std::vector<double> bandTop_;
    std::vector<size_t> bandBuffer_;   // per band: its buffer
    std::vector<size_t> bandOf_;       // per buffer that is a band: which
    std::vector<Split> splits_;        // per channel, the tree's nodes in order
    std::vector<float> pending_;       // per channel: room for the root's history, then a sub-block being gathered
    size_t filled_ = 0;
    bool warmed_ = false;              // the last samples were a lead-in
    std::vector<std::vector<float>> work_;  // per buffer: history, then a sub-block's samples
    std::vector<float> even_, odd_;    // a split's input in its two phases
    std::vector<float> sums_;          // the sub-block's energies, per cell
    std::vector<float> energy_;
};

struct SoundResult {
    bool follows = true;
    bool judged = true;      // false: too short or too quiet to judge (then follows is false too)
    bool tooShort = false;
    double worst = 0;        // the worst window's weighed difference, dB
    double at = 0;           // where that window starts in the wave, seconds
    bool silent = false;     // there the file is far quieter than the wave
    size_t lag = 0;          // the output's delay found, in sub-blocks
};

// Compares the two analyses over the bands under `keptHz`. `maxLag`: the largest delay of
// the output against the wave to look for, in samples.
SoundResult compareSound(const BandAnalyzer& wave, const BandAnalyzer& output, double keptHz, size_t maxLag);

} // namespace check
