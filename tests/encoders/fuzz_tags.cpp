// libFuzzer: the tag reader on arbitrary bytes, both as a whole file and as the contents of
// the INFO list and the id3 chunk of a wave, so the fuzzer reaches the tag parsers at once.
// It must never throw, and what it renders must be one whole ID3v2 tag.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "SourceTags.h"

namespace {

void put32(std::vector<uint8_t>& b, uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i))); }

void addChunk(std::vector<uint8_t>& b, const char* id, const uint8_t* p, size_t n) {
  b.insert(b.end(), id, id + 4);
  put32(b, static_cast<uint32_t>(n));
  b.insert(b.end(), p, p + n);
  if (n % 2) b.push_back(0);
}

void check(const std::vector<uint8_t>& file) {
  vexa::enc::MemorySource src(file.data(), file.size());
  const vexa::enc::SourceTags t = vexa::enc::readSourceTags(src);
  if (t.id3v2.empty()) return;
  const uint8_t* h = t.id3v2.data();
  if (t.id3v2.size() < 10 || std::memcmp(h, "ID3", 3) != 0) __builtin_trap();
  const size_t body = (static_cast<size_t>(h[6]) << 21) | (static_cast<size_t>(h[7]) << 14) |
                      (static_cast<size_t>(h[8]) << 7) | h[9];
  if (body + 10 != t.id3v2.size()) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  check(std::vector<uint8_t>(data, data + size));
  const size_t half = size / 2;
  std::vector<uint8_t> info = {'I', 'N', 'F', 'O'};
  info.insert(info.end(), data, data + half);
  std::vector<uint8_t> body = {'W', 'A', 'V', 'E'};
  addChunk(body, "LIST", info.data(), info.size());
  addChunk(body, "id3 ", data + half, size - half);
  std::vector<uint8_t> file = {'R', 'I', 'F', 'F'};
  put32(file, static_cast<uint32_t>(body.size()));
  file.insert(file.end(), body.begin(), body.end());
  check(file);
  return 0;
}
