// The check's head start: an encoded file decoded while its encoder still writes it, so that
// once the encoder is done little is left to decode. One thread reads the file as it grows
// and finds its frames; decoders take it a stretch of frames at a time, each stretch once
// its bytes are all there, side by side on as many threads as they are given (an encoder on
// many cores writes faster than one decoder follows).
// Nothing it read is trusted: the check takes a stretch only where the finished file holds
// the same frames at the same places, byte for byte (the encoder writes its Info frame over
// the start at the end, and an old file of the same name may be read first). Win32-free.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace check {

struct Part;

class EarlyDecode {
public:
    // Follows the file at `path` from when it appears, with `decoders` threads decoding.
    EarlyDecode(std::string path, int decoders);
    ~EarlyDecode();  // stops and waits
    EarlyDecode(const EarlyDecode&) = delete;
    EarlyDecode& operator=(const EarlyDecode&) = delete;

    // The writer is done: reads what is left, lets go of the file (before it is moved) and
    // returns; the decoders go on with the stretches there are.
    void letGo();
    // Lets go, and waits until every whole stretch read is decoded.
    void finish();
    // Stops at once: a stretch being decoded is left undone.
    void stop();
    // Frames decoded so far, in stretches done (any thread).
    uint64_t framesFed() const { return fed_; }

    // After stop(): the stretches decoded whole (their last frames let out, as a part's are
    // when the stream is whole), the bytes read, and where each frame found began in them.
    std::vector<std::unique_ptr<Part>> takeParts();
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    const std::vector<uint64_t>& offsets() const { return offsets_; }

private:
    void follow();
    void decode();
    void restart();
    void findFrames();
    uint64_t readyStretches() const;
    std::string path_;
    std::mutex m_;
    std::condition_variable more_;        // a stretch to take, or an end
    std::condition_variable rest_;        // the reader's pause cut short: let go, or stop
    std::vector<uint8_t> bytes_;          // the reader's (a decoder copies its stretch out)
    std::vector<uint64_t> offsets_;       // of the frames found
    uint64_t pos_ = 0;                    // the next frame's place, once the first is found
    uint64_t firstAt_ = 0;                // the first sound frame's
    bool found_ = false;
    bool ended_ = false;                  // no more frames follow: the reader stops
    bool gaveUp_ = false;                 // the stream went wrong: the check decodes the rest
    uint64_t stretch_ = 0;                // frames a stretch holds: whole sub-blocks of analysis
    uint64_t nextStretch_ = 0;            // the first not yet taken
    uint64_t generation_ = 0;             // counts restarts: a stretch of an old file is dropped
    std::vector<std::unique_ptr<Part>> done_;
    std::atomic<uint64_t> fed_{0};
    std::atomic<bool> stop_{false};
    std::atomic<bool> letGo_{false};
    bool readerDone_ = false;
    std::vector<std::thread> threads_;
};

} // namespace check
