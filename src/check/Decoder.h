// libmpg123 fed one frame at a time, giving floats, at the file's rate or at a lower
// synthesis rate (half or quarter). Win32-free.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct mpg123_handle_struct;

namespace check {

class Decoder {
public:
    // `downSample`: 0 full rate, 1 half, 2 quarter. Throws std::runtime_error.
    explicit Decoder(int downSample);
    ~Decoder();
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
    // Decodes one whole frame; appends its interleaved samples to `out` (the frames before
    // it may come out only now). False on a decoder error.
    bool decode(const uint8_t* frame, size_t size, std::vector<float>& out);
    // After the last frame: mpg123 takes a frame only once it sees the next header, so the
    // first frame's header is fed after the stream (a frame that never completes). False on
    // a decoder error.
    bool finish(const uint8_t* header, std::vector<float>& out);
    int channels() const { return channels_; }

private:
    bool drain(std::vector<float>& out);
    mpg123_handle_struct* mh_ = nullptr;
    int channels_ = 0;
};

} // namespace check
