// Tags read from a wave's LIST/INFO and "id3 " chunks and rendered as the output's ID3v2 tag.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/tpropertymap.h>

#include "SourceTags.h"

using namespace vexa::enc;
using Bytes = std::vector<uint8_t>;
using Fields = std::map<std::string, std::string>;

namespace {

// Builds small wave files in memory, has their tags read, and parses the resulting ID3v2 tag with
// TagLib to compare it with the expected fields. Helpers nest from the inside out: text becomes an
// item chunk, items become a LIST, and lists or id3 chunks are placed before or after the samples.
// The tests cover metadata that is carried over, sources that yield no tag, and damaged or
// oversized chunks that must produce a warning while usable metadata elsewhere is kept.
void put32(Bytes& b, uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i))); }

// The size field is separate from the body so a test can declare a false length. Padding follows
// the real body length and is not counted in the size: a 5-byte body is stored as 5 bytes plus one
// zero.
Bytes chunk(const char* id, const Bytes& body, uint32_t size) {
  Bytes b(id, id + 4);
  put32(b, size);
  b.insert(b.end(), body.begin(), body.end());
  if (body.size() % 2) b.push_back(0);
  return b;
}
Bytes chunk(const char* id, const Bytes& body) { return chunk(id, body, static_cast<uint32_t>(body.size())); }
// The terminating zero counts towards the item's size, so "Song" makes a 5-byte body.
Bytes text(const std::string& s) { Bytes b(s.begin(), s.end()); b.push_back(0); return b; }

Bytes info(const std::vector<Bytes>& items) {
  Bytes b = {'I', 'N', 'F', 'O'};
  for (const Bytes& i : items) b.insert(b.end(), i.begin(), i.end());
  return chunk("LIST", b);
}

// A short mono 16-bit wave with the given chunks before and after the samples.
Bytes wave(const std::vector<Bytes>& before, const std::vector<Bytes>& after = {}) {
  Bytes body = {'W', 'A', 'V', 'E'};
  auto add = [&](const Bytes& c) { body.insert(body.end(), c.begin(), c.end()); };
  for (const Bytes& c : before) add(c);
  add(chunk("fmt ", {1, 0, 1, 0, 0x44, 0xAC, 0, 0, 0x88, 0x58, 1, 0, 2, 0, 16, 0}));
  add(chunk("data", Bytes(200, 0)));
  for (const Bytes& c : after) add(c);
  Bytes b = {'R', 'I', 'F', 'F'};
  // The RIFF size covers everything after this field, including the WAVE mark, but not the 8 bytes
  // before it.
  put32(b, static_cast<uint32_t>(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

Bytes id3(const Fields& props, bool withPicture = false) {
  TagLib::ID3v2::Tag tag;
  TagLib::PropertyMap m;
  // The encoding must be named, because TagLib otherwise takes a std::string as Latin-1 and would
  // garble the Japanese title.
  for (const auto& p : props) m.insert(p.first, TagLib::StringList(TagLib::String(p.second, TagLib::String::UTF8)));
  tag.setProperties(m);
  if (withPicture) {
    auto* pic = new TagLib::ID3v2::AttachedPictureFrame;
    pic->setMimeType("image/png");
    pic->setPicture(TagLib::ByteVector(3000, 'p'));
    // The tag takes ownership of the frame, so it must not be deleted here.
    tag.addFrame(pic);
  }
  const TagLib::ByteVector v = tag.render();
  return Bytes(v.begin(), v.end());
}

// An RF64 wave: the data size lives in the ds64 chunk; a LIST/INFO chunk follows the samples.
Bytes rf64WithInfoAfterData() {
  Bytes body = {'W', 'A', 'V', 'E'};
  Bytes ds64;
  // These are the 64-bit RIFF size, data size and sample count: 200 bytes of 16-bit mono make 100
  // samples. The RIFF size stays 0, so finding the title must not depend on it.
  for (uint64_t v : {uint64_t{0}, uint64_t{200}, uint64_t{100}}) {
    for (int i = 0; i < 8; ++i) ds64.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  put32(ds64, 0);
  auto add = [&](const Bytes& c) { body.insert(body.end(), c.begin(), c.end()); };
  add(chunk("ds64", ds64));
  add(chunk("fmt ", {1, 0, 1, 0, 0x44, 0xAC, 0, 0, 0x88, 0x58, 1, 0, 2, 0, 16, 0}));
  // The all-ones size says that the real one is in ds64. Only by using the 200 given there can a
  // reader step over the samples to the LIST chunk that follows.
  add(chunk("data", Bytes(200, 0), 0xFFFFFFFFu));
  add(info({chunk("INAM", text("Long take"))}));
  Bytes b = {'R', 'F', '6', '4'};
  put32(b, 0xFFFFFFFFu);
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

struct Parsed {
  Fields fields;
  int pictures = 0;
  int version = 0;
};

// The output's tag as a player would read it.
Parsed parse(const Bytes& tag) {
  // Without a tag the result keeps its empty fields and zero counts, which lets a case expect "no
  // tag" by giving an empty field map.
  Parsed p;
  // The file object reads through this stream without owning it, so the stream is declared first
  // and outlives it.
  TagLib::ByteVectorStream s(TagLib::ByteVector(reinterpret_cast<const char*>(tag.data()), static_cast<unsigned>(tag.size())));
  // The last argument turns off reading of audio properties, since the bytes hold a tag and no
  // MPEG frames.
  TagLib::MPEG::File f(&s, TagLib::ID3v2::FrameFactory::instance(), false);
  if (!f.hasID3v2Tag()) return p;
  p.version = static_cast<int>(f.ID3v2Tag()->header()->majorVersion());
  // Just the first value of each property is kept, converted to UTF-8 to match the expected
  // strings.
  for (const auto& kv : f.ID3v2Tag()->properties()) p.fields[kv.first.to8Bit(true)] = kv.second.front().to8Bit(true);
  p.pictures = static_cast<int>(f.ID3v2Tag()->frameListMap()["APIC"].size());
  return p;
}

SourceTags read(const Bytes& file) {
  MemorySource src(file.data(), file.size());
  return readSourceTags(src);
}

// Matching a part of the message leaves the rest of its wording free to change.
bool warned(const SourceTags& t, const std::string& part) {
  for (const auto& w : t.warnings) if (w.find(part) != std::string::npos) return true;
  return false;
}

} // namespace

TEST(SourceTags, CarriesInfoAndId3ChunksIntoAnId3v2Tag) {
  const std::string cyrillic = "\xD0\x9F\xD0\xB5\xD1\x81\xD0\xBD\xD1\x8F";          // "Песня"
  const std::string japanese = "\xE6\x97\xA5\xE6\x9C\xAC\xE3\x81\xAE\xE6\xAD\x8C";  // "日本の歌"
  struct Case { const char* name; Bytes file; Fields want; int pictures; };
  // Text that is valid UTF-8 must come through unchanged, while the lone byte E9 is not valid
  // UTF-8 and must be read as Latin-1, giving C3 A9. When both kinds of chunk are present, the id3
  // title replaces the INFO title, but the INFO album still fills the gap.
  const Case cases[] = {
      {"info", wave({info({chunk("INAM", text("Song")), chunk("IART", text("Band")), chunk("IPRD", text("Album")),
                           chunk("ICRD", text("1999")), chunk("IGNR", text("Rock")), chunk("ICMT", text("Live")),
                           chunk("ITRK", text("7"))})}),
       {{"TITLE", "Song"}, {"ARTIST", "Band"}, {"ALBUM", "Album"}, {"DATE", "1999"}, {"GENRE", "Rock"},
        {"COMMENT", "Live"}, {"TRACKNUMBER", "7"}}, 0},
      {"info after the samples, IPRT track", wave({}, {info({chunk("INAM", text("Late")), chunk("IPRT", text("3"))})}),
       {{"TITLE", "Late"}, {"TRACKNUMBER", "3"}}, 0},
      {"id3 chunk with a picture", wave({}, {chunk("id3 ", id3({{"TITLE", "From ID3"}, {"ARTIST", "X"}}, true))}),
       {{"TITLE", "From ID3"}, {"ARTIST", "X"}}, 1},
      {"ID3 chunk, both: id3 wins, INFO fills in",
       wave({info({chunk("INAM", text("Info title")), chunk("IPRD", text("Info album"))})},
            {chunk("ID3 ", id3({{"TITLE", "Id3 title"}}))}),
       {{"TITLE", "Id3 title"}, {"ALBUM", "Info album"}}, 0},
      {"Cyrillic and Japanese", wave({info({chunk("INAM", text(cyrillic)), chunk("IART", text(japanese))})}),
       {{"TITLE", cyrillic}, {"ARTIST", japanese}}, 0},
      {"Japanese in id3", wave({chunk("id3 ", id3({{"TITLE", japanese}}))}), {{"TITLE", japanese}}, 0},
      {"Latin-1 INFO", wave({info({chunk("INAM", text("Caf\xE9"))})}), {{"TITLE", "Caf\xC3\xA9"}}, 0},
      {"RF64, INFO after the samples", rf64WithInfoAfterData(), {{"TITLE", "Long take"}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SourceTags t = read(c.file);
    // The streamed message is evaluated only on failure, when the list has at least one warning,
    // so front() is valid.
    EXPECT_TRUE(t.warnings.empty()) << t.warnings.front();
    const Parsed p = parse(t.id3v2);
    // The output must be ID3v2.3 even for id3 chunks, which the helper renders in TagLib's default
    // version, 2.4.
    EXPECT_EQ(p.version, 3);
    // Comparing whole maps also catches fields that should not be there.
    EXPECT_EQ(p.fields, c.want);
    EXPECT_EQ(p.pictures, c.pictures);
    EXPECT_FALSE(describeTags(t).empty());
  }
}

TEST(SourceTags, NoTagWhenTheSourceHasNone) {
  // Lacking tags is not an error: even bytes that are no wave at all must give an empty tag and no
  // warning.
  const Bytes cases[] = {
      wave({}),
      wave({chunk("LIST", {'a', 'd', 't', 'l'})}),   // a list of cue labels, not titles
      wave({info({chunk("INAM", text(""))})}),      // empty items
      Bytes{'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v', 'e'},
  };
  for (const Bytes& file : cases) {
    const SourceTags t = read(file);
    EXPECT_TRUE(t.id3v2.empty());
    EXPECT_TRUE(t.warnings.empty());
    EXPECT_EQ(describeTags(t), "");
  }
}

TEST(SourceTags, SkipsBadOrOversizedMetadataWithAWarning) {
  Bytes damagedItem = {'I', 'N', 'F', 'O'};
  const Bytes good = chunk("INAM", text("Kept"));
  damagedItem.insert(damagedItem.end(), good.begin(), good.end());
  // The item holds 5 bytes but declares 5000, while the enclosing LIST gets its true size, so the
  // damage is confined to the item.
  const Bytes bad = chunk("IART", text("Lost"), 5000);  // claims more than the list holds
  damagedItem.insert(damagedItem.end(), bad.begin(), bad.end());
  struct Case { const char* name; Bytes file; const char* warning; Fields want; };
  // The loss depends on where the fault lies. An item that is too long is skipped alone and the
  // title after it survives, but a list that is too large is dropped whole, including its short
  // title "Big", and the id3 chunk is still read.
  const Case cases[] = {
      {"item past the end of its list", wave({chunk("LIST", damagedItem)}), "\"IART\" runs past", {{"TITLE", "Kept"}}},
      {"oversized item", wave({info({chunk("ICMT", Bytes(100000, 'c')), chunk("INAM", text("Kept"))})}),
       "\"ICMT\" of 100000 bytes is too long", {{"TITLE", "Kept"}}},
      {"oversized list", wave({info({chunk("INAM", text("Big")), chunk("ICMT", Bytes(2000000, 'c'))}),
                              chunk("id3 ", id3({{"ARTIST", "Kept"}}))}),
       "too large for tags", {{"ARTIST", "Kept"}}},
      {"id3 chunk of rubbish", wave({info({chunk("INAM", text("Kept"))}), chunk("id3 ", {'x', 'y', 'z'})}),
       "no readable ID3v2 tag", {{"TITLE", "Kept"}}},
      {"chunk cut off by the end of the file", wave({}, {chunk("id3 ", id3({{"TITLE", "T"}}), 100000)}),
       "runs past the end of the file", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SourceTags t = read(c.file);
    // front() on an empty list is undefined, so the failure message handles a missing warning
    // separately.
    EXPECT_TRUE(warned(t, c.warning)) << (t.warnings.empty() ? "no warning" : t.warnings.front());
    EXPECT_EQ(parse(t.id3v2).fields, c.want);
  }
}
