/*
 * Counts the frames of a joined stream as they pass, with a running CRC and a bounded list of
 * offsets, and writes the totals into a copy of LAME's Info frame. The constructor rejects a bad
 * template before any frame is counted. add() must be given the stretches in stream order, each
 * cut at frame boundaries; finish() then hands the count to describeFrames.
 */
#include "InfoFrame.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "MpegFrames.h"

namespace vexa::enc {
namespace {

constexpr size_t kMarks = 1024;  // frame offsets kept for the seek table

// Fills from the last byte back; bits that do not fit in `bytes` bytes are dropped, which gives
// the modulo for long streams.
void putBig(std::vector<uint8_t>& b, size_t at, uint64_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i, v >>= 8) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v);
}

} // namespace

// Passing the previous result as `crc` continues the sum, so a stream can be checked piece by
// piece. 0xA001 is 0x8005 with its bits reversed.
uint16_t infoCrc16(const uint8_t* data, size_t size, uint16_t crc) {
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
  }
  return crc;
}

InfoLayout findInfoLayout(const std::vector<uint8_t>& frame) {
  FrameHeader h;
  if (frame.size() < 4 || !readFrameHeader(frame.data(), h) || h.layer != Layer::III || h.length != frame.size()) {
    throw std::invalid_argument("not a whole Layer III frame");
  }
  InfoLayout at;
  at.tag = 4 + sideInfoLength(h);  // LAME puts the tag there even with a checked header
  // The size is tested first, so neither the comparisons nor later access to the fields can leave
  // the frame.
  if (at.tagCrc() + 2 > frame.size() ||
      (std::memcmp(&frame[at.tag], "Info", 4) != 0 && std::memcmp(&frame[at.tag], "Xing", 4) != 0)) {
    throw std::invalid_argument("no Info tag in the frame");
  }
  return at;
}

InfoFrame::InfoFrame(std::vector<uint8_t> lameTemplate) : frame_(std::move(lameTemplate)) {
  findInfoLayout(frame_);
}

void InfoFrame::keep(uint64_t offset) {
  FrameCount& c = count_;
  if (c.frames % c.step) return;
  if (c.marks.size() == kMarks) {
    // Keeps marks[k] the offset of frame k * step. At frame 1024 with step 1, the marks of frames
    // 0, 2, ... 1022 stay, step becomes 2, and frame 1024 is added as mark 512.
    for (size_t i = 0; i < kMarks / 2; ++i) c.marks[i] = c.marks[2 * i];
    c.marks.resize(kMarks / 2);
    c.step *= 2;
    if (c.frames % c.step) return;
  }
  c.marks.push_back(offset);
}

void InfoFrame::add(const uint8_t* frames, size_t size) {
  for (size_t at = 0; at < size;) {
    FrameHeader h;
    if (size - at < 4 || !readFrameHeader(frames + at, h) || h.length > size - at) {
      throw std::logic_error("the joined stream is not whole frames");
    }
    // count_.bytes grows only after the loop, so here it is still the offset at which this piece
    // starts.
    keep(count_.bytes + at);
    ++count_.frames;
    at += h.length;
  }
  count_.crc = infoCrc16(frames, size, count_.crc);
  count_.bytes += size;
}

std::vector<uint8_t> describeFrames(std::vector<uint8_t> f, const FrameCount& c, uint64_t samples) {
  const InfoLayout at = findInfoLayout(f);
  FrameHeader h;
  readFrameHeader(f.data(), h);
  const uint64_t delay = static_cast<uint64_t>((f[at.delayPadding()] << 4) | (f[at.delayPadding() + 1] >> 4));
  const uint64_t coded = c.frames * static_cast<uint64_t>(h.samples);
  // The padding has 12 bits, hence the limit. Testing for too few coded samples first keeps the
  // subtraction from wrapping. For 44100 samples, delay 576 and 39 frames of 1152, the padding is
  // 44928 - 44100 - 576 = 252.
  if (c.frames == 0 || c.marks.empty() || coded < samples + delay || coded - samples - delay > 0xFFF) {
    throw std::logic_error("the joined stream's length does not fit its frames");
  }
  const uint64_t padding = coded - samples - delay;
  const uint64_t total = f.size() + c.bytes;
  putBig(f, at.frames(), c.frames, 4);
  putBig(f, at.bytes(), total, 4);  // modulo 2^32, as LAME writes it
  // Seek table: entry i is where i % of the way through the frames begins, in 256ths of
  // the frames' bytes (as LAME counts it, without the Info frame).
  f[at.toc()] = 0;
  for (uint64_t i = 1; i < 100; ++i) {
    // Frame j lies between two marks and its offset is interpolated. With 1999 frames and step 2,
    // i = 25 gives j = 499, halfway between the marks of frames 498 and 500. After the last mark,
    // the stream's end serves as the upper point.
    const uint64_t j = i * c.frames / 100;
    const uint64_t k = std::min<uint64_t>(j / c.step, c.marks.size() - 1);
    const uint64_t f0 = k * c.step, o0 = c.marks[k];
    const uint64_t f1 = k + 1 < c.marks.size() ? f0 + c.step : c.frames;
    const uint64_t o1 = k + 1 < c.marks.size() ? c.marks[k + 1] : c.bytes;
    const uint64_t o = f1 > f0 ? o0 + (o1 - o0) * (j - f0) / (f1 - f0) : o0;
    f[at.toc() + i] = static_cast<uint8_t>(std::min<uint64_t>(255, 256 * o / c.bytes));
  }
  f[at.delayPadding()] = static_cast<uint8_t>(delay >> 4);
  // The middle byte is shared: delay 576 (0x240) and padding 252 (0x0FC) are stored as 24 00 FC.
  f[at.delayPadding() + 1] = static_cast<uint8_t>(((delay & 0xF) << 4) | (padding >> 8));
  f[at.delayPadding() + 2] = static_cast<uint8_t>(padding);
  putBig(f, at.musicLength(), total, 4);  // modulo 2^32, as LAME writes it
  putBig(f, at.musicCrc(), c.crc, 2);
  // Has to come last, as it covers the fields written above.
  putBig(f, at.tagCrc(), infoCrc16(f.data(), at.tagCrc()), 2);
  return f;
}

} // namespace vexa::enc
