/*
 * Tags in a WAV file are turned into one ID3v2 tag, ready to be written, and a short list of
 * fields for display. The chunk walk collects the raw tag bytes first; INFO items then become
 * properties that are merged under those of the ID3v2 tag, and TagLib renders the result. Damage
 * in the tags does not stop the work: it adds a warning or ends the walk, and what was gathered so
 * far is still used. A file without usable tags gives an empty result, perhaps with warnings.
 */
#include "SourceTags.h"

#include <cstring>
#include <memory>

#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/tpropertymap.h>

namespace vexa::enc {
namespace {

// Far beyond any real title list; a tag chunk this large is damage, not metadata.
constexpr uint64_t kMaxInfoChunk = 1u << 20;
// Room for cover pictures in an ID3v2 tag.
constexpr uint64_t kMaxId3Chunk = 16u << 20;
// Limit for a single INFO item, applied after the limit on the whole list.
constexpr uint32_t kMaxInfoText = 64u << 10;

uint32_t le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint64_t le64(const uint8_t* p) { return le32(p) | (static_cast<uint64_t>(le32(p + 4)) << 32); }

// Bytes outside printable ASCII become '?', so an id from a damaged file can go into a warning as
// it is.
std::string chunkName(const uint8_t* id) {
  std::string s;
  for (int i = 0; i < 4; ++i) s += id[i] >= 0x20 && id[i] < 0x7F ? static_cast<char>(id[i]) : '?';
  return s;
}

struct TagChunks {
  std::vector<uint8_t> info;  // the items after "INFO"
  std::vector<uint8_t> id3;
};

// Walks the chunk headers (skipping the samples) and keeps the tag chunks' contents.
void findTagChunks(ByteSource& src, TagChunks& out, std::vector<std::string>& warnings) {
  uint8_t h[12];
  if (src.read(h, 12) != 12) return;
  const bool rf64 = std::memcmp(h, "RF64", 4) == 0;
  if ((!rf64 && std::memcmp(h, "RIFF", 4) != 0) || std::memcmp(h + 8, "WAVE", 4) != 0) return;
  uint64_t rf64Data = 0;
  uint8_t c[8];
  // RIFF pads a chunk of odd size with one byte that its size leaves out, hence the `size & 1` in
  // each skip; without it the next header would be read one byte early.
  while (src.remaining() >= 8 && src.read(c, 8) == 8) {
    uint64_t size = le32(c + 4);
    // The ds64 chunk holds 64-bit sizes, with that of the data chunk at byte 8. It has to come
    // before the data chunk, whose 32-bit size field is then 0xFFFFFFFF. Of a 28-byte ds64, 16
    // bytes are read here and 12 skipped.
    if (rf64 && std::memcmp(c, "ds64", 4) == 0 && size >= 16) {
      uint8_t d[16];
      if (src.read(d, 16) != 16) return;
      rf64Data = le64(d + 8);
      if (!src.skip(size - 16 + (size & 1))) return;
      continue;
    }
    if (rf64 && std::memcmp(c, "data", 4) == 0 && size == 0xFFFFFFFFu) size = rf64Data;
    const bool isList = std::memcmp(c, "LIST", 4) == 0;
    const bool isId3 = std::memcmp(c, "id3 ", 4) == 0 || std::memcmp(c, "ID3 ", 4) == 0;
    if (!isList && !isId3) {
      if (!src.skip(size + (size & 1))) return;  // a data size past the end: a recording cut short
      continue;
    }
    const std::string name = "\"" + chunkName(c) + "\" chunk";
    // Checked before the body is allocated, so a false size can't ask for memory the file doesn't
    // back.
    if (size > src.remaining()) {
      warnings.push_back("the " + name + " runs past the end of the file; skipped");
      return;
    }
    const uint64_t limit = isList ? kMaxInfoChunk : kMaxId3Chunk;
    if (size > limit) {
      warnings.push_back("the " + name + " of " + std::to_string(size) + " bytes is too large for tags; skipped");
      if (!src.skip(size + (size & 1))) return;
      continue;
    }
    std::vector<uint8_t> body(static_cast<size_t>(size));
    if (src.read(body.data(), body.size()) != body.size()) return;
    // The result doesn't matter: if the pad byte is absent at the end of the file, the loop
    // condition ends the walk.
    src.skip(size & 1);
    if (isId3) {
      // The first id3 chunk with content wins, while the items of several INFO lists are joined in
      // file order.
      if (out.id3.empty()) out.id3 = std::move(body);
    } else if (body.size() >= 4 && std::memcmp(body.data(), "INFO", 4) == 0) {
      out.info.insert(out.info.end(), body.begin() + 4, body.end());
    }
  }
}

// n is the number of continuation bytes the lead byte calls for, -1 for a byte that can't lead. C3
// A9 passes with n = 1; a Latin-1 E9 at the end of a text asks for two more bytes, runs out and
// fails, which is how infoText tells the two encodings apart.
bool validUtf8(const std::string& s) {
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    const int n = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    if (n < 0 || i + static_cast<size_t>(n) >= s.size()) return false;
    for (int k = 1; k <= n; ++k) {
      if ((static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0xC0) != 0x80) return false;
    }
    i += static_cast<size_t>(n) + 1;
  }
  return true;
}

// INFO text is UTF-8 from today's tools and a Latin code page from older ones.
TagLib::String infoText(const uint8_t* p, uint32_t size) {
  std::string s(reinterpret_cast<const char*>(p), size);
  // The text ends at its first NUL, or at the item's end if it has none; padding spaces are then
  // trimmed.
  s = s.substr(0, s.find('\0'));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return validUtf8(s) ? TagLib::String(s, TagLib::String::UTF8) : TagLib::String(s, TagLib::String::Latin1);
}

// The INFO items as tag properties; damaged or oversized items are reported and skipped.
TagLib::PropertyMap infoProperties(const std::vector<uint8_t>& info, std::vector<std::string>& warnings) {
  static const struct { const char* id; const char* key; } kItems[] = {
      {"INAM", "TITLE"}, {"IART", "ARTIST"}, {"IPRD", "ALBUM"}, {"ICRD", "DATE"},
      {"IGNR", "GENRE"}, {"ICMT", "COMMENT"}, {"ITRK", "TRACKNUMBER"}, {"IPRT", "TRACKNUMBER"},
  };
  TagLib::PropertyMap props;
  size_t pos = 0;
  while (pos + 8 <= info.size()) {
    const uint8_t* item = info.data() + pos;
    const uint32_t size = le32(item + 4);
    const std::string id = chunkName(item);
    // The loop condition guarantees pos + 8 <= info.size(), so this subtraction can't wrap.
    if (size > info.size() - pos - 8) {
      warnings.push_back("the INFO item \"" + id + "\" runs past the end of its list; it and the rest are skipped");
      break;
    }
    // Advanced before the length check so that `continue` moves on to the next item. An item of 5
    // bytes takes 8 + 5 + 1 = 14.
    pos += 8 + static_cast<size_t>(size) + (size & 1);
    if (size > kMaxInfoText) {
      warnings.push_back("the INFO item \"" + id + "\" of " + std::to_string(size) + " bytes is too long; skipped");
      continue;
    }
    for (const auto& k : kItems) {
      // The first item with text wins for a key. ITRK and IPRT share one, so their order in the
      // file decides; an empty item leaves the key open for a later one.
      if (id == k.id && !props.contains(k.key)) {
        const TagLib::String text = infoText(item + 8, size);
        if (!text.isEmpty()) props.insert(k.key, TagLib::StringList(text));
      }
    }
  }
  return props;
}

void listFields(const TagLib::PropertyMap& props, SourceTags& out) {
  static const struct { const char* key; const char* name; } kShown[] = {
      {"TITLE", "title"}, {"ARTIST", "artist"}, {"ALBUM", "album"}, {"DATE", "year"},
      {"GENRE", "genre"}, {"COMMENT", "comment"}, {"TRACKNUMBER", "track"},
  };
  // Fields come out in the table's order, as UTF-8, with just the first value of a property that
  // has several.
  for (const auto& k : kShown) {
    const auto it = props.find(k.key);
    if (it != props.end() && !it->second.isEmpty()) out.fields.emplace_back(k.name, it->second.front().to8Bit(true));
  }
}

} // namespace

SourceTags readSourceTags(ByteSource& src) {
  SourceTags out;
  TagChunks chunks;
  findTagChunks(src, chunks, out.warnings);
  if (chunks.info.empty() && chunks.id3.empty()) return out;

  // The id3 chunk's tag is kept whole (pictures too); INFO fills what it lacks.
  TagLib::ID3v2::Tag own;
  // Points at the local tag, or at one owned by id3File, so id3File must live until rendering is
  // done. `stream` is declared before id3File and so outlives it, as the file reads through it.
  TagLib::ID3v2::Tag* tag = &own;
  TagLib::ByteVectorStream stream(TagLib::ByteVector(reinterpret_cast<const char*>(chunks.id3.data()),
                                                     static_cast<unsigned>(chunks.id3.size())));
  std::unique_ptr<TagLib::MPEG::File> id3File;
  if (!chunks.id3.empty()) {
    // The last argument turns off reading audio properties: the chunk holds a tag and no MPEG
    // frames.
    id3File = std::make_unique<TagLib::MPEG::File>(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
    if (id3File->isValid() && id3File->hasID3v2Tag() && !id3File->ID3v2Tag()->frameList().isEmpty()) {
      tag = id3File->ID3v2Tag();
    } else {
      out.warnings.push_back("the \"id3 \" chunk holds no readable ID3v2 tag; skipped");
    }
  }
  TagLib::PropertyMap props = tag->properties();
  const TagLib::PropertyMap info = infoProperties(chunks.info, out.warnings);
  for (const auto& item : info) {
    // A key the ID3v2 tag already has keeps its value, even if INFO says otherwise.
    if (!props.contains(item.first)) props.insert(item.first, item.second);
  }
  // The map must start from the tag's own properties, because setProperties drops text frames the
  // map lacks. Pictures aren't in the map and stay.
  tag->setProperties(props);
  if (tag->frameList().isEmpty()) return out;
  listFields(props, out);
  const TagLib::ByteVector bytes = tag->render(TagLib::ID3v2::v3);  // v2.3: what Windows players read
  out.id3v2.assign(bytes.begin(), bytes.end());
  return out;
}

// An InputError on opening or reading becomes a warning, so the caller can go on without tags;
// other exceptions pass through.
SourceTags readSourceTags(const std::string& path) {
  try {
    FileSource src(path);
    return readSourceTags(src);
  } catch (const InputError& e) {
    SourceTags none;
    none.warnings.push_back(std::string("tags not read: ") + e.what());
    return none;
  }
}

// Gives text such as: title "A", artist "B"; empty when there are no fields.
std::string describeTags(const SourceTags& tags) {
  std::string s;
  for (const auto& f : tags.fields) s += (s.empty() ? "" : ", ") + f.first + " \"" + f.second + "\"";
  return s;
}

} // namespace vexa::enc
