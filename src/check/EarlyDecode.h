// The check's head start: an encoded file decoded while its encoder still writes it, on a
// thread of its own, so that once the encoder is done only the rest is left to decode.
// Nothing it read is trusted: the check takes its decoding only as far as the finished file
// holds the same frames at the same places, byte for byte (the encoder writes its Info frame
// over the start at the end, and an old file of the same name may be read first).
// Win32-free.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace check {

struct Part;

class EarlyDecode {
public:
    // Follows the file at `path` from when it appears.
    explicit EarlyDecode(std::string path);
    ~EarlyDecode();  // stops and waits
    EarlyDecode(const EarlyDecode&) = delete;
    EarlyDecode& operator=(const EarlyDecode&) = delete;

    // The writer is done (or gone): stops following and lets go of the file.
    void stop();
    // Frames decoded so far (any thread).
    uint64_t framesFed() const { return fed_; }

    // After stop(): what was decoded (none: nullptr), the bytes read, and where each of the
    // decoded frames began in them.
    Part* part() { return part_.get(); }
    std::unique_ptr<Part> takePart();
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    const std::vector<uint64_t>& offsets() const { return offsets_; }

private:
    void run();
    void restart();
    bool decodeWhatIsThere();
    std::string path_;
    std::vector<uint8_t> bytes_;
    std::vector<uint64_t> offsets_;  // of the frames fed
    uint64_t pos_ = 0;               // the next frame's place; 0: the first not found yet
    bool found_ = false;
    bool gaveUp_ = false;            // the stream went wrong: the check decodes the rest
    std::unique_ptr<Part> part_;
    std::atomic<uint64_t> fed_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace check
