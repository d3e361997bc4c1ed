#include "Decoder.h"

#include <mpg123.h>

#include <mutex>
#include <stdexcept>

namespace check {

Decoder::Decoder(int downSample) {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
    int err = MPG123_OK;
    mh_ = mpg123_new(nullptr, &err);
    if (!mh_) throw std::runtime_error("the decoder cannot start");
    // Every frame whole (no gapless trimming: the length rule takes delay and padding off
    // itself), no messages, no resyncing past damage.
    mpg123_param(mh_, MPG123_FLAGS, MPG123_QUIET | MPG123_NO_RESYNC, 0);
    mpg123_param(mh_, MPG123_DOWN_SAMPLE, downSample, 0);
    mpg123_param(mh_, MPG123_RESYNC_LIMIT, 0, 0);
    mpg123_format_none(mh_);
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i)
        mpg123_format(mh_, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    if (mpg123_open_feed(mh_) != MPG123_OK) {
        mpg123_delete(mh_);
        throw std::runtime_error("the decoder cannot start");
    }
}

Decoder::~Decoder() { mpg123_delete(mh_); }

bool Decoder::drain(const Samples& take) {
    for (;;) {
        off_t num = 0;
        unsigned char* audio = nullptr;
        size_t bytes = 0;
        const int r = mpg123_decode_frame(mh_, &num, &audio, &bytes);
        if (r == MPG123_NEW_FORMAT) {
            long rate = 0;
            int enc = 0;
            mpg123_getformat(mh_, &rate, &channels_, &enc);
            continue;
        }
        if (r == MPG123_NEED_MORE) return true;
        if (r != MPG123_OK) return false;
        // Floats as the synthesis makes them: no rounding to 16 bits, and no pass to convert.
        if (bytes > 0 && !take(reinterpret_cast<const float*>(audio), bytes / sizeof(float))) return false;
    }
}

bool Decoder::decode(const uint8_t* frame, size_t size, const Samples& take) {
    if (mpg123_feed(mh_, frame, size) != MPG123_OK) return false;
    return drain(take);
}

bool Decoder::finish(const uint8_t* header, const Samples& take) {
    if (mpg123_feed(mh_, header, 4) != MPG123_OK) return false;
    return drain(take);
}

} // namespace check
