// An encoded file taken apart: the tags it may carry (ID3v2 in front, APE and ID3v1 at
// the end), its frame headers, their check sums and the Info/Xing frame. Win32-free.
#pragma once
#include <cstddef>
#include <cstdint>

#include "MpegFrames.h"
#include "WavReader.h"

namespace check {

using vexa::enc::Layer;

struct Header {
    vexa::enc::FrameHeader base;  // layer, rate, bitrate, padding, check sum, length, samples
    bool mpeg1 = true;
    int mode = 0;                 // 0 stereo, 1 joint stereo, 2 dual channel, 3 mono
    int modeExtension = 0;
    int channels() const { return mode == 3 ? 1 : 2; }
};

// The header at `p` (4 bytes); false when it is not a valid one of a standard rate.
bool parseHeader(const uint8_t* p, Header& h);
// Whether two headers describe one stream (version, layer, sample rate, channel count).
bool sameStream(const Header& a, const Header& b);
// Where `frames` frames of this stream end, in seconds.
double seconds(uint64_t frames, const Header& h);
// Layer II: how many subbands the frame's allocation table codes.
int layer2Subbands(const Header& h);

// Bytes of ID3v2 tags at the start of `p` (several may follow one another); 0 when none.
// `n` must hold at least 10 bytes for each tag looked at.
uint64_t id3v2Length(const uint8_t* p, size_t n);
// Bytes of the APE and ID3v1 tags at the end of a file of `fileSize` bytes, given its last
// `n` bytes in `tail` (up to 160 of them).
uint64_t trailingTagsLength(const uint8_t* tail, size_t n, uint64_t fileSize);

// Whether the frame's 16-bit check sum, when it has one, is right. `frame` holds the whole
// frame; nothing past it is read.
bool crcRight(const uint8_t* frame, const Header& h);
// The check sum the frame should carry (CRC-16, polynomial 0x8005, starting at 0xFFFF).
// Throws Failure when the bits it covers run past the frame.
uint16_t frameCrc(const uint8_t* frame, const Header& h);

// The Info/Xing frame at the front of a stream, and what it says of the stream's length.
struct InfoTag {
    bool present = false;  // the frame is an Info or Xing frame: it carries no sound
    bool gapless = false;  // it gives the encoder's delay and padding
    int delay = 0;
    int padding = 0;
};
InfoTag readInfoFrame(const uint8_t* frame, const Header& h);

// What the walk found: the first frame's header, the frames that carry sound.
struct StreamFacts {
    Header first;
    InfoTag info;
    uint64_t frames = 0;        // sound frames (the Info frame not counted)
    bool partialLast = false;   // the stream ends inside a frame
};

class FrameSink {
public:
    virtual ~FrameSink() = default;
    // Each sound frame in order, counted from 0, with its place in the file.
    virtual void frame(const uint8_t* data, size_t size, uint64_t index, uint64_t offset) = 0;
};

// Walks the whole file from `src` (at its first byte): tags where they may be, then frames
// back to back to the end of the sound, each valid, of `layer`, agreeing with the first and
// with a right check sum. `tail`: the file's last bytes (up to 160). Throws Failure.
StreamFacts walkStream(vexa::enc::ByteSource& src, uint64_t fileSize, const uint8_t* tail, size_t tailSize,
                       Layer layer, FrameSink& sink);

} // namespace check
