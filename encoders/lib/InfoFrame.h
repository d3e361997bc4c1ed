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

class InfoFrame : public JoinHeader {
 public:
  explicit InfoFrame(std::vector<uint8_t> lameTemplate);  // throws std::invalid_argument
  size_t size() const override { return frame_.size(); }
  void add(const uint8_t* frames, size_t size) override;
  // `samples`: the source's length; the encoder's delay comes from the template.
  std::vector<uint8_t> finish(uint64_t samples) override;

 private:
  void keep(uint64_t offset);
  std::vector<uint8_t> frame_;
  InfoLayout at_;
  int delay_ = 0;
  int frameSamples_ = 0;
  uint64_t frames_ = 0;
  uint64_t bytes_ = 0;           // of the frames after the Info frame
  uint16_t crc_ = 0;             // of those bytes
  // Offsets of every step_-th frame (bounded: the step doubles as they fill up).
  std::vector<uint64_t> marks_;
  uint64_t step_ = 1;
};

} // namespace vexa::enc
