#pragma once
// The Info frame at the front of a constant-bitrate Layer III stream, which gapless players
// read for the exact length: written for a stream joined from stretches. LAME's own frame for
// the same settings is the template (its fields about the encoder and its settings stay);
// what describes the stream is counted from the frames as they are written.
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "ParallelEncode.h"

namespace vexa::enc {

// CRC-16 as the Info frame uses it (polynomial 0x8005, reflected, starting at 0).
uint16_t infoCrc16(const uint8_t* data, size_t size, uint16_t crc = 0);

// Offsets inside an Info frame (from the frame's start) of the fields that describe the stream.
struct InfoLayout {
  size_t tag = 0;  // "Info"; then flags, frames, bytes (big-endian), the 100-byte seek table
  size_t frames() const { return tag + 8; }
  size_t bytes() const { return tag + 12; }
  size_t toc() const { return tag + 16; }
  size_t delayPadding() const { return tag + 141; }  // 12 bits each
  size_t musicLength() const { return tag + 148; }
  size_t musicCrc() const { return tag + 152; }
  size_t tagCrc() const { return tag + 154; }          // of every byte before it
};
// Where the fields are in `frame`; throws std::invalid_argument when it is no Info frame.
InfoLayout findInfoLayout(const std::vector<uint8_t>& frame);

// What an Info frame tells about the frames after it, counted as they are written.
struct FrameCount {
  uint64_t frames = 0;
  uint64_t bytes = 0;               // of the frames after the Info frame
  uint16_t crc = 0;                 // of those bytes
  std::vector<uint64_t> marks;      // offsets of every step-th frame (bounded: the step
  uint64_t step = 1;                // doubles as they fill up)
};

// `lameTemplate` with the fields that describe the stream written for `count` and the
// source's length (`samples`; the encoder's delay comes from the template). Throws
// std::logic_error when the frames cannot hold that length. A stream of 4 GiB or more
// gets what a one-pass LAME encode writes: the byte count and music length, 32-bit
// fields, hold the length modulo 2^32.
std::vector<uint8_t> describeFrames(std::vector<uint8_t> lameTemplate, const FrameCount& count, uint64_t samples);

class InfoFrame : public JoinHeader {
 public:
  explicit InfoFrame(std::vector<uint8_t> lameTemplate);  // throws std::invalid_argument
  size_t size() const override { return frame_.size(); }
  void add(const uint8_t* frames, size_t size) override;
  std::vector<uint8_t> finish(uint64_t samples) override { return describeFrames(frame_, count_, samples); }

 private:
  void keep(uint64_t offset);
  std::vector<uint8_t> frame_;
  FrameCount count_;
};

} // namespace vexa::enc
