/*
 * Turns the four header bytes of an MPEG audio frame into its byte length and sample count, then
 * uses that length to hop from header to header through a coded stream. The Layer III helpers need
 * a header already filled by readFrameHeader and tell MPEG-1 from MPEG-2 by its 1152 samples.
 */
#include "MpegFrames.h"

#include <stdexcept>
#include <string>

namespace vexa::enc {

bool readFrameHeader(const uint8_t* p, FrameHeader& h) {
  if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return false;
  const int version = (p[1] >> 3) & 3;  // 3: MPEG-1, 2: MPEG-2
  const int layerBits = (p[1] >> 1) & 3;
  if (version < 2 || layerBits == 0) return false;
  const bool mpeg1 = version == 3;
  static const int kRates[3] = {44100, 48000, 32000};
  const int rateIndex = (p[2] >> 2) & 3;
  if (rateIndex == 3) return false;
  h.sampleRate = kRates[rateIndex] / (mpeg1 ? 1 : 2);
  // The layer bits count down: 3 is Layer I, 1 is Layer III.
  h.layer = static_cast<Layer>(4 - layerBits);
  h.bitrate = bitrateOfIndex(h.layer, h.sampleRate, p[2] >> 4);
  if (h.bitrate == 0) return false;
  h.padding = (p[2] & 2) != 0;
  h.crc = (p[1] & 1) == 0;
  h.mono = (p[3] >> 6) == 3;
  const size_t bits = static_cast<size_t>(h.bitrate) * 1000;
  const size_t rate = static_cast<size_t>(h.sampleRate);
  switch (h.layer) {
    case Layer::I:
      h.samples = 384;
      h.length = (12 * bits / rate + (h.padding ? 1 : 0)) * 4;
      break;
    case Layer::II:
      h.samples = 1152;
      h.length = 144 * bits / rate + (h.padding ? 1 : 0);
      break;
    case Layer::III:
      h.samples = mpeg1 ? 1152 : 576;
      h.length = (mpeg1 ? 144 : 72) * bits / rate + (h.padding ? 1 : 0);
      break;
  }
  return true;
}

size_t sideInfoLength(const FrameHeader& h) {
  const bool mpeg1 = h.samples == 1152;
  return mpeg1 ? (h.mono ? 17 : 32) : (h.mono ? 9 : 17);
}

int mainDataBegin(const uint8_t* frame, const FrameHeader& h) {
  const uint8_t* side = frame + 4 + (h.crc ? 2 : 0);
  // 9 bits in MPEG-1, 8 in MPEG-2.
  return h.samples == 1152 ? (side[0] << 1) | (side[1] >> 7) : side[0];
}

size_t frameOffset(const uint8_t* data, size_t size, size_t index) {
  size_t at = 0;
  for (size_t i = 0; i < index; ++i) {
    if (at + 4 > size) return kNoFrame;
    FrameHeader h;
    if (!readFrameHeader(data + at, h)) {
      throw std::runtime_error("no frame header at byte " + std::to_string(at) + " of a coded stretch");
    }
    at += h.length;
    // A header whose frame body is still incomplete counts as not there yet; ending exactly at
    // size is enough.
    if (at > size) return kNoFrame;
  }
  return at;
}

} // namespace vexa::enc
