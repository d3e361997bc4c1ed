#pragma once
// Reading MPEG audio frame headers: enough to cut a coded stream into its frames and to see
// where a Layer III frame's main data begins.
#include <cstddef>
#include <cstdint>

#include "RateTables.h"

namespace vexa::enc {

struct FrameHeader {
  Layer layer = Layer::III;
  int sampleRate = 0;
  int bitrate = 0;        // kbit/s
  bool padding = false;
  bool crc = false;       // a 16-bit check follows the header
  bool mono = false;
  size_t length = 0;      // bytes, header included
  int samples = 0;        // per channel
};

// The header at `p` (4 bytes); false when they are not one of a standard rate and bitrate.
bool readFrameHeader(const uint8_t* p, FrameHeader& h);

// Bytes of Layer III side information after the header (and its check).
size_t sideInfoLength(const FrameHeader& h);

// Layer III: how many bytes before its header the frame's main data begins (0: it borrows
// nothing from the frames before it). `frame` holds the whole frame.
int mainDataBegin(const uint8_t* frame, const FrameHeader& h);

constexpr size_t kNoFrame = static_cast<size_t>(-1);

// Where frame `index` begins in `size` bytes of whole frames back to back from `data`:
// the end of the frames before it; kNoFrame when those are not all there yet. Throws
// std::runtime_error where a frame header should be and is not.
size_t frameOffset(const uint8_t* data, size_t size, size_t index);

} // namespace vexa::enc
