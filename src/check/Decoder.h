// libmpg123 fed one frame at a time, giving floats, at the file's rate or at a lower
// synthesis rate (half or quarter). Win32-free.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

struct mpg123_handle_struct;

namespace check {

class Decoder {
public:
    // `downSample`: 0 full rate, 1 half, 2 quarter. Throws std::runtime_error.
    explicit Decoder(int downSample);
    ~Decoder();
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
    // Takes interleaved samples where the decoder made them (no copy: they are the bulk of
    // the check's memory traffic); false stops the decoding.
    using Samples = std::function<bool(const float* samples, size_t count)>;
    // Decodes one whole frame; gives its samples to `take` (the frames before it may come
    // out only now). False on a decoder error, or when `take` said so.
    bool decode(const uint8_t* frame, size_t size, const Samples& take);
    // After the last frame: mpg123 takes a frame only once it sees the next header, so the
    // first frame's header is fed after the stream (a frame that never completes).
    bool finish(const uint8_t* header, const Samples& take);
    int channels() const { return channels_; }

private:
    bool drain(const Samples& take);
    mpg123_handle_struct* mh_ = nullptr;
    int channels_ = 0;
};

} // namespace check
