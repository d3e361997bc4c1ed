/*
 * Puts LAME and TwoLAME behind the StreamEncoder interface, so that runEncode can drive either
 * through encode, finish and finalHeader. Each encoder object owns one library handle from
 * constructor to destructor and appends its bytes to the caller's vector, leaving what was already
 * there. encodeLayer3 ties the Layer III parts together: it plans the stretches, makes an Info
 * frame apart from the audio when there are several workers, and hands runEncode a factory that
 * builds an encoder per stretch. TwoLAME has shared tables, so its encoders are built with a
 * one-time warm-up.
 */
#include "Backends.h"

#include "InfoFrame.h"

#include <lame/lame.h>
#define LIBTWOLAME_STATIC
#include <twolame.h>


namespace vexa::enc {
namespace {

class LameEncoder : public StreamEncoder {
 public:
  LameEncoder(const Layer3Settings& s, const StretchStart& at) : channels_(s.channels) {
    g_ = lame_init();
    if (!g_) throw InputError("cannot start the Layer III encoder");
    lame_set_num_channels(g_, s.channels);
    lame_set_in_samplerate(g_, s.sampleRate);
    // Equal input and output rates keep LAME from choosing a lower output rate by itself at low
    // bitrates, which would change the length of the stream in frames.
    lame_set_out_samplerate(g_, s.sampleRate);
    lame_set_brate(g_, s.bitrate);
    lame_set_VBR(g_, vbr_off);
    MPEG_mode m = JOINT_STEREO;
    switch (s.mode) {
      case ChannelMode::Stereo: m = STEREO; break;
      case ChannelMode::JointStereo: m = JOINT_STEREO; break;
      case ChannelMode::DualChannel: m = DUAL_CHANNEL; break;
      case ChannelMode::Mono: m = MONO; break;
    }
    lame_set_mode(g_, m);
    lame_set_quality(g_, s.quality);
    // The Info frame gives decoders the exact length; a joined stream gets one of its own.
    lame_set_bWriteVbrTag(g_, at.whole ? 1 : 0);
    // Checks and applies the settings made above, so they have to come first. The destructor does
    // not run when a constructor throws, hence the handle is closed by hand here and in the next
    // check.
    if (lame_init_params(g_) < 0) {
      lame_close(g_);
      throw InputError("the Layer III encoder refused " + std::to_string(s.bitrate) + " kbit/s at " +
                       std::to_string(s.sampleRate) + " Hz");
    }
    // A stretch is set up on parameters already initialised, with its first frame and the point
    // its output is kept from. A whole stream skips this call.
    if (!at.whole && lame_set_stretch(g_, static_cast<unsigned long>(at.firstFrame), static_cast<int>(at.keptFrom)) < 0) {
      lame_close(g_);
      throw InputError("the Layer III encoder cannot code a stretch");
    }
  }
  ~LameEncoder() override { lame_close(g_); }
  int channels() const override { return channels_; }
  void encode(const float* pcm, size_t frames, std::vector<uint8_t>& out) override {
    const size_t at = out.size();
    // LAME's documented worst case for one call: 1.25 bytes per sample plus 7200. For 1152 frames
    // that is 1440 + 7200 = 8640 bytes of room after the existing content.
    out.resize(at + frames * 5 / 4 + 7200);
    // Two channels come interleaved in one buffer. For mono the same pointer serves as left and
    // right, since that call takes separate channel buffers.
    const int n = channels_ == 2
        ? lame_encode_buffer_interleaved_ieee_float(g_, pcm, static_cast<int>(frames), out.data() + at,
                                                    static_cast<int>(out.size() - at))
        : lame_encode_buffer_ieee_float(g_, pcm, pcm, static_cast<int>(frames), out.data() + at,
                                        static_cast<int>(out.size() - at));
    if (n < 0) throw InputError("Layer III encoding failed (" + std::to_string(n) + ")");
    // Cuts the spare room off again. n may be 0 while LAME is still gathering samples, and then
    // the vector is back at its old length.
    out.resize(at + static_cast<size_t>(n));
  }
  void finish(std::vector<uint8_t>& out) override {
    const size_t at = out.size();
    out.resize(at + 7200);
    const int n = lame_encode_flush(g_, out.data() + at, 7200);
    // A negative result from the flush counts as no bytes, so unlike encode this does not throw.
    out.resize(at + static_cast<size_t>(n > 0 ? n : 0));
  }
  // Call it after finish, when LAME knows the totals of the stream. LAME returns 0 when it has no
  // such frame and the needed size when the buffer is too small; both give an empty vector.
  std::vector<uint8_t> finalHeader() override {
    std::vector<uint8_t> tag(2880);
    const size_t n = lame_get_lametag_frame(g_, tag.data(), tag.size());
    tag.resize(n <= tag.size() ? n : 0);
    return tag;
  }

 private:
  lame_global_flags* g_ = nullptr;
  int channels_;
};

// TwoLAME builds its model's FFT window on first use without a guard: build it once,
// before encoders run side by side on several threads.
void primeTwolame() {
  // The language runs a local static's initialiser once and makes other threads wait for it, which
  // is the guard the window lacks. A failed twolame_init is not tried again.
  static const bool primed = [] {
    twolame_options* o = twolame_init();
    if (!o) return false;
    twolame_set_verbosity(o, 0);
    twolame_set_num_channels(o, 1);
    twolame_set_mode(o, TWOLAME_MONO);
    twolame_set_in_samplerate(o, 44100);
    twolame_set_out_samplerate(o, 44100);
    twolame_set_bitrate(o, 96);
    if (twolame_init_params(o) == 0) {
      float silence[1152] = {};
      unsigned char frame[4096];
      // One full Layer II frame of silence, 1152 samples, is enough to make the model run. The
      // coded bytes are dropped.
      twolame_encode_buffer_float32_interleaved(o, silence, 1152, frame, sizeof frame);
    }
    twolame_close(&o);
    return true;
  }();
  (void)primed;
}

class TwolameEncoder : public StreamEncoder {
 public:
  // The channel count follows from the mode, 1 for mono and 2 for the rest, and encode expects
  // that many interleaved samples per frame.
  explicit TwolameEncoder(const Layer2Settings& s) : channels_(s.mode == ChannelMode::Mono ? 1 : 2) {
    o_ = twolame_init();
    if (!o_) throw InputError("cannot start the Layer II encoder");
    twolame_set_verbosity(o_, 0);
    twolame_set_num_channels(o_, channels_);
    twolame_set_in_samplerate(o_, s.sampleRate);
    twolame_set_out_samplerate(o_, s.sampleRate);
    twolame_set_version(o_, isMpeg1Rate(s.sampleRate) ? TWOLAME_MPEG1 : TWOLAME_MPEG2);
    TWOLAME_MPEG_mode m = TWOLAME_STEREO;
    switch (s.mode) {
      case ChannelMode::Stereo: m = TWOLAME_STEREO; break;
      case ChannelMode::JointStereo: m = TWOLAME_JOINT_STEREO; break;
      case ChannelMode::DualChannel: m = TWOLAME_DUAL_CHANNEL; break;
      case ChannelMode::Mono: m = TWOLAME_MONO; break;
    }
    twolame_set_mode(o_, m);
    twolame_set_bitrate(o_, s.bitrate);
    // No padding: every frame has the same length, so a stream coded in stretches and
    // joined has the padding of a one-pass encode.
    twolame_set_padding(o_, TWOLAME_PAD_NO);
    if (twolame_init_params(o_) != 0) {
      twolame_close(&o_);
      throw InputError("the Layer II encoder refused " + std::to_string(s.bitrate) + " kbit/s at " +
                       std::to_string(s.sampleRate) + " Hz");
    }
    // Done in the constructor, so no object of this class can reach encode before the window is
    // built.
    primeTwolame();
  }
  ~TwolameEncoder() override { twolame_close(&o_); }
  int channels() const override { return channels_; }
  void encode(const float* pcm, size_t frames, std::vector<uint8_t>& out) override {
    // twolame takes a non-const buffer but does not change it.
    float* in = const_cast<float*>(pcm);
    const size_t at = out.size();
    // Ample for Layer II: its densest case, 384 kbit/s at 32 kHz, makes 1.5 bytes per sample
    // frame, against the 2 reserved here plus a fixed margin.
    out.resize(at + frames * 2 + 16384);
    const int n = twolame_encode_buffer_float32_interleaved(o_, in, static_cast<int>(frames), out.data() + at,
                                                            static_cast<int>(out.size() - at));
    if (n < 0) throw InputError("Layer II encoding failed (" + std::to_string(n) + ")");
    out.resize(at + static_cast<size_t>(n));
  }
  void finish(std::vector<uint8_t>& out) override {
    const size_t at = out.size();
    out.resize(at + 16384);
    const int n = twolame_encode_flush(o_, out.data() + at, 16384);
    out.resize(at + static_cast<size_t>(n > 0 ? n : 0));
  }

 private:
  twolame_options* o_ = nullptr;
  int channels_;
};

} // namespace

std::unique_ptr<StreamEncoder> makeLameEncoder(const Layer3Settings& s, const StretchStart& at) {
  return std::make_unique<LameEncoder>(s, at);
}

// Codes a single frame of silence and throws the audio away, just to have LAME build the Info
// frame for these settings. The order encode, finish, finalHeader matters, and an empty result
// means LAME wrote none.
std::vector<uint8_t> lameInfoTemplate(const Layer3Settings& s) {
  LameEncoder enc(s, StretchStart{});
  const std::vector<float> silence(1152 * static_cast<size_t>(s.channels), 0.0f);
  std::vector<uint8_t> ignored;
  enc.encode(silence.data(), 1152, ignored);
  enc.finish(ignored);
  return enc.finalHeader();
}

void encodeLayer3(SampleStream& src, const Layer3Settings& s, int workers, OutputFile& out,
                  const ProgressReport& report) {
  StretchPlan plan = layer3Plan(s.sampleRate, workers);
  // plan.header below is a plain pointer into this object, so it has to live until runEncode
  // returns.
  std::unique_ptr<InfoFrame> info;
  if (workers > 1) {
    // None where LAME writes none: a frame too small to hold it (low rates at 16-24 kHz).
    std::vector<uint8_t> lameFrame = lameInfoTemplate(s);
    if (!lameFrame.empty()) info = std::make_unique<InfoFrame>(std::move(lameFrame));
    plan.header = info.get();
  }
  // Each call of the factory makes a new encoder with its own LAME handle, so stretches share no
  // encoder state.
  runEncode(src, s.channels, [&](const StretchStart& at) { return makeLameEncoder(s, at); }, plan, out, report);
}
std::unique_ptr<StreamEncoder> makeTwolameEncoder(const Layer2Settings& s) { return std::make_unique<TwolameEncoder>(s); }

} // namespace vexa::enc
