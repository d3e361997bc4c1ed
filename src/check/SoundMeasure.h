// Whether an encoded file's sound follows its wave's. Both are brought to one low
// analysis rate and split into four bands between 120 Hz and 3 kHz, which every setting
// keeps (the narrowest lowpass, Layer II at 64 kbit/s, is at 5.5 kHz). Short-time energy
// is compared per channel and band in blocks of about 0.2 s, in dB, with everything more
// than 30 dB under the block's loudest band of the wave (and under -70 dB full scale)
// counted as that floor: what an encoder is meant to drop (masked detail, the high end,
// stereo detail in joint stereo) stays under it. Win32-free.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace check {

constexpr int kBands = 4;
constexpr size_t kSubBlock = 128;  // analysis samples; blocks are 16 of them
// The worst second's mean difference (dB) above which the sound does not follow the wave.
extern const double kSoundThreshold;

// Band energies of interleaved samples at the analysis rate, per sub-block.
class BandAnalyzer {
public:
    BandAnalyzer(int rate, int channels);
    void add(const float* samples, size_t frames);
    // Room for about this many frames to come, so the sub-blocks are not moved as they grow.
    void reserve(size_t frames);
    // Runs samples through the filters only, as the lead-in of a part of the sound analysed
    // apart: the filters then hold what they would hold there in one pass.
    void warm(const float* samples, size_t frames);
    // Appends the sub-blocks of an analysis of the sound that follows; this one must end on
    // a whole sub-block.
    void append(const BandAnalyzer& next);
    int channels() const { return channels_; }
    size_t subBlocks() const { return energy_.size() / cells(); }
    size_t cells() const { return static_cast<size_t>(channels_) * kBands; }
    // Mean square of sub-block k, channel c, band b.
    double energy(size_t k, size_t cell) const { return energy_[k * cells() + cell]; }

private:
    template <bool kSum>
    void run(const float* samples, size_t frames);
    int channels_;
    float b0_[kBands], a1_[kBands], a2_[kBands];  // band-pass per band: b1 is 0, b2 is -b0
    std::vector<float> state_;    // per channel, band and cascaded stage: two values
    std::vector<double> sum_;     // the sub-block being filled
    size_t filled_ = 0;
    std::vector<double> energy_;
};

// Brings samples at `rate` down to rate / factor for the analysis: a 32-tap windowed-sinc
// lowpass at 4.5 kHz, computed only for the samples kept. Factor 1 passes them on.
class Decimator {
public:
    Decimator(int rate, int channels, int factor);
    // Appends the decimated frames of `frames` input frames to `out`.
    void run(const float* in, size_t frames, std::vector<float>& out);

private:
    static constexpr size_t kTaps = 32;
    int channels_, factor_;
    float taps_[kTaps];
    std::vector<float> history_;  // per channel: the last input samples, oldest first
    std::vector<float> line_;     // one channel: its history, then the block's samples
    size_t phase_ = 0;            // input samples until the next one kept
};

struct SoundResult {
    bool follows = true;
    double worst = 0;        // the worst window's mean difference, dB
    double at = 0;           // where that window starts in the wave, seconds
    bool silent = false;     // there the file is far quieter than the wave
    size_t lag = 0;          // the output's delay found, in sub-blocks
};

// Compares the two analyses. `maxLag`: the largest delay of the output against the wave to
// look for, in analysis samples. A wave shorter than one block is not judged.
SoundResult compareSound(const BandAnalyzer& wave, const BandAnalyzer& output, int analysisRate, size_t maxLag);

} // namespace check
