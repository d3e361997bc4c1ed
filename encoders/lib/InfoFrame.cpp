#include "InfoFrame.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "MpegFrames.h"

namespace vexa::enc {
namespace {

constexpr size_t kMarks = 1024;  // frame offsets kept for the seek table

void putBig(std::vector<uint8_t>& b, size_t at, uint64_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i, v >>= 8) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v);
}

} // namespace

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
  if (at.tagCrc() + 2 > frame.size() ||
      (std::memcmp(&frame[at.tag], "Info", 4) != 0 && std::memcmp(&frame[at.tag], "Xing", 4) != 0)) {
    throw std::invalid_argument("no Info tag in the frame");
  }
  return at;
}

InfoFrame::InfoFrame(std::vector<uint8_t> lameTemplate) : frame_(std::move(lameTemplate)) {
  at_ = findInfoLayout(frame_);
  FrameHeader h;
  readFrameHeader(frame_.data(), h);
  frameSamples_ = h.samples;
  delay_ = (frame_[at_.delayPadding()] << 4) | (frame_[at_.delayPadding() + 1] >> 4);
}

void InfoFrame::keep(uint64_t offset) {
  if (frames_ % step_) return;
  if (marks_.size() == kMarks) {
    for (size_t i = 0; i < kMarks / 2; ++i) marks_[i] = marks_[2 * i];
    marks_.resize(kMarks / 2);
    step_ *= 2;
    if (frames_ % step_) return;
  }
  marks_.push_back(offset);
}

void InfoFrame::add(const uint8_t* frames, size_t size) {
  for (size_t at = 0; at < size;) {
    FrameHeader h;
    if (size - at < 4 || !readFrameHeader(frames + at, h) || h.length > size - at) {
      throw std::logic_error("the joined stream is not whole frames");
    }
    keep(bytes_ + at);
    ++frames_;
    at += h.length;
  }
  crc_ = infoCrc16(frames, size, crc_);
  bytes_ += size;
}

std::vector<uint8_t> InfoFrame::finish(uint64_t samples) {
  std::vector<uint8_t> f = frame_;
  const uint64_t total = f.size() + bytes_;
  const uint64_t coded = frames_ * static_cast<uint64_t>(frameSamples_);
  if (frames_ == 0 || coded < samples + static_cast<uint64_t>(delay_) || coded - samples - delay_ > 0xFFF ||
      total > 0xFFFFFFFFu) {
    throw std::logic_error("the joined stream's length does not fit its frames");
  }
  const uint64_t padding = coded - samples - static_cast<uint64_t>(delay_);
  putBig(f, at_.frames(), frames_, 4);
  putBig(f, at_.bytes(), total, 4);
  // Seek table: entry i is where i % of the way through the frames begins, in 256ths of
  // the frames' bytes (as LAME counts it, without the Info frame).
  f[at_.toc()] = 0;
  for (uint64_t i = 1; i < 100; ++i) {
    const uint64_t j = i * frames_ / 100;
    const uint64_t k = std::min<uint64_t>(j / step_, marks_.size() - 1);
    const uint64_t f0 = k * step_, o0 = marks_[k];
    const uint64_t f1 = k + 1 < marks_.size() ? f0 + step_ : frames_;
    const uint64_t o1 = k + 1 < marks_.size() ? marks_[k + 1] : bytes_;
    const uint64_t o = f1 > f0 ? o0 + (o1 - o0) * (j - f0) / (f1 - f0) : o0;
    f[at_.toc() + i] = static_cast<uint8_t>(std::min<uint64_t>(255, 256 * o / bytes_));
  }
  f[at_.delayPadding()] = static_cast<uint8_t>(delay_ >> 4);
  f[at_.delayPadding() + 1] = static_cast<uint8_t>(((delay_ & 0xF) << 4) | (padding >> 8));
  f[at_.delayPadding() + 2] = static_cast<uint8_t>(padding);
  putBig(f, at_.musicLength(), total, 4);
  putBig(f, at_.musicCrc(), crc_, 2);
  putBig(f, at_.tagCrc(), infoCrc16(f.data(), at_.tagCrc()), 2);
  return f;
}

} // namespace vexa::enc
