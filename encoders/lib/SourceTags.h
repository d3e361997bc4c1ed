#pragma once
// The titles a wave file carries (a LIST/INFO chunk, an ID3v2 tag in an "id3 " chunk), turned
// into the ID3v2 tag that goes in front of the encoded stream. Damaged or oversized metadata
// is skipped with a warning; it never stops an encode.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "WavReader.h"

namespace vexa::enc {

struct SourceTags {
  std::vector<uint8_t> id3v2;  // empty when the source has no usable tags
  std::vector<std::pair<std::string, std::string>> fields;  // name and UTF-8 text, for the console
  std::vector<std::string> warnings;
};

// Reads `src` from its start; never throws for what the file holds.
SourceTags readSourceTags(ByteSource& src);

// Opens the file itself; a file it cannot open gives a warning, not an error.
SourceTags readSourceTags(const std::string& path);

// What the console shows: "title \"Song\", artist \"Band\"" (empty when there are none).
std::string describeTags(const SourceTags& tags);

} // namespace vexa::enc
