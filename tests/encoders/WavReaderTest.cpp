// The WAV reader on the files people really have, and on broken ones.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "WavReader.h"

using namespace vexa::enc;
using Bytes = std::vector<uint8_t>;

namespace {

// Builds WAV files in memory byte by byte, runs them through the reader, and compares samples,
// format, frame counts or error text with tables of cases. The put functions append little-endian
// fields, chunk and fmtBody make the parts, riff joins them, and readAll or errorOf drives the
// reader over the result. Two tests go through FileSource instead, one for a far offset and one
// for a path that cannot be opened.
void put16(Bytes& b, unsigned v) { b.push_back(v & 0xFF); b.push_back((v >> 8) & 0xFF); }
void put32(Bytes& b, uint32_t v) { put16(b, v & 0xFFFF); put16(b, v >> 16); }
void putId(Bytes& b, const char* id) { b.insert(b.end(), id, id + 4); }

// The size field is separate from the body, so a case can state a size the bytes do not bear out.
// Padding follows the real body: 3 bytes get one zero after them, which the size does not count.
Bytes chunk(const char* id, const Bytes& body, uint32_t size) {
  Bytes b;
  putId(b, id);
  put32(b, size);
  b.insert(b.end(), body.begin(), body.end());
  if (body.size() % 2) b.push_back(0);
  return b;
}
Bytes chunk(const char* id, const Bytes& body) { return chunk(id, body, static_cast<uint32_t>(body.size())); }

// With extensible set, tag is ignored: 0xFFFE goes in its place and the real tag is written as
// subTag. The body is 16 bytes plain and 40 extensible.
Bytes fmtBody(unsigned tag, unsigned channels, unsigned rate, unsigned bits, bool extensible = false,
              unsigned subTag = 0) {
  Bytes b;
  // Whole-number division, so 12-bit mono gives a block of 1 byte and 4-bit stereo also 1.
  const unsigned block = channels * bits / 8;
  put16(b, extensible ? 0xFFFE : tag);
  put16(b, channels);
  put32(b, rate);
  put32(b, rate * block);
  put16(b, block);
  put16(b, bits);
  if (extensible) {
    // Counts the bytes still to come: 2 + 4 + 2 + 14 = 22.
    put16(b, 22);
    put16(b, bits);
    put32(b, channels == 2 ? 3 : 4);
    put16(b, subTag);
    const uint8_t tail[14] = {0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    b.insert(b.end(), tail, tail + 14);
  }
  return b;
}

// The size counts "WAVE" and the chunks but not the first 8 bytes, so riff({}) is 12 bytes long
// and says 4.
Bytes riff(const std::vector<Bytes>& chunks, const char* id = "RIFF") {
  Bytes body;
  putId(body, "WAVE");
  for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
  Bytes b;
  putId(b, id);
  put32(b, static_cast<uint32_t>(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  return b;
}

// Reads to the end and returns interleaved samples. Exceptions from the reader pass through, which
// errorOf relies on.
std::vector<float> readAll(const Bytes& file, WavFormat* fmt = nullptr, uint64_t* frames = nullptr) {
  MemorySource src(file.data(), file.size());
  WavReader r(src);
  if (fmt) *fmt = r.format();
  if (frames) *frames = r.frames();
  std::vector<float> out;
  // Room for 7 frames of two channels, so this depends on the reader refusing files with more.
  float buf[7 * 2];
  for (;;) {
    const size_t n = r.read(buf, 7);  // an odd block size crosses every boundary
    if (n == 0) break;
    out.insert(out.end(), buf, buf + n * static_cast<size_t>(r.format().channels));
  }
  return out;
}

// Only InputError is turned into text; another exception fails the test. "(accepted)" contains
// none of the expected messages, so a bad file that is let through fails its case.
std::string errorOf(const Bytes& file) {
  try {
    readAll(file);
  } catch (const InputError& e) {
    return e.what();
  }
  return "(accepted)";
}

Bytes floatBytes(std::initializer_list<float> v) {
  Bytes b;
  for (float f : v) {
    uint32_t u;
    // Copies the bit pattern; put32 then writes it low byte first whatever the host's byte order.
    std::memcpy(&u, &f, 4);
    put32(b, u);
  }
  return b;
}
Bytes doubleBytes(std::initializer_list<double> v) {
  Bytes b;
  for (double d : v) {
    uint64_t u;
    std::memcpy(&u, &d, 8);
    put32(b, static_cast<uint32_t>(u));
    put32(b, static_cast<uint32_t>(u >> 32));
  }
  return b;
}

}  // namespace

TEST(WavReader, DecodesEverySampleEncoding) {
  struct Case {
    const char* name;
    Bytes fmt;
    Bytes data;
    std::vector<float> expect;
    WavFormat::Encoding enc;
  };
  // 8-bit samples are unsigned around 0x80: 0xC0 gives (192 - 128) / 128 = 0.5 and 0x00 gives -1.
  // Wider ones are signed and low byte first. Floats outside the range are clamped, so 1.5 and -3
  // come back as 1 and -1.
  const Case cases[] = {
      {"pcm8 mono", fmtBody(1, 1, 8000, 8), {0x80, 0xC0, 0x00, 0xFF}, {0, 0.5f, -1, 127 / 128.0f}, WavFormat::Encoding::Pcm},
      {"pcm16 stereo", fmtBody(1, 2, 44100, 16), {0x00, 0x40, 0x00, 0xC0, 0xFF, 0x7F, 0x00, 0x80},
       {0.5f, -0.5f, 32767 / 32768.0f, -1}, WavFormat::Encoding::Pcm},
      {"pcm24 mono", fmtBody(1, 1, 48000, 24), {0x00, 0x00, 0x40, 0x00, 0x00, 0xC0, 0x01, 0x00, 0x00},
       {0.5f, -0.5f, 1 / 8388608.0f}, WavFormat::Encoding::Pcm},
      {"pcm32 stereo", fmtBody(1, 2, 32000, 32), {0, 0, 0, 0x40, 0, 0, 0, 0xE0}, {0.5f, -0.25f}, WavFormat::Encoding::Pcm},
      {"float32", fmtBody(3, 2, 22050, 32), floatBytes({0.25f, -0.75f, 1.5f, -3.0f}), {0.25f, -0.75f, 1, -1},
       WavFormat::Encoding::Float},
      {"float64", fmtBody(3, 1, 16000, 64), doubleBytes({0.125, -0.5}), {0.125f, -0.5f}, WavFormat::Encoding::Float},
      {"extensible pcm24", fmtBody(0, 2, 96000, 24, true, 1), {0, 0, 0x20, 0, 0, 0xE0}, {0.25f, -0.25f},
       WavFormat::Encoding::Pcm},
      {"extensible float32", fmtBody(0, 1, 44100, 32, true, 3), floatBytes({-0.5f}), {-0.5f}, WavFormat::Encoding::Float},
  };
  for (const Case& c : cases) {
    WavFormat f;
    uint64_t frames = 0;
    const auto got = readAll(riff({chunk("fmt ", c.fmt), chunk("data", c.data)}), &f, &frames);
    EXPECT_EQ(got, c.expect) << c.name;
    EXPECT_EQ(f.encoding, c.enc) << c.name;
    EXPECT_EQ(frames * static_cast<uint64_t>(f.channels), c.expect.size()) << c.name;
  }
}

TEST(WavReader, FindsTheSamplesInOddLayouts) {
  const Bytes pcm = {0x00, 0x40, 0x00, 0xC0, 0x00, 0x20, 0x00, 0xE0};  // 0.5 -0.5 0.25 -0.25
  const std::vector<float> all = {0.5f, -0.5f, 0.25f, -0.25f};
  const Bytes fmt = fmtBody(1, 2, 44100, 16);
  // 15 bytes, so chunk adds a pad byte that the reader has to step over to find the next id.
  const Bytes list = {'I', 'N', 'F', 'O', 'I', 'N', 'A', 'M', 3, 0, 0, 0, 'a', 'b', 0};  // odd size
  struct Case { const char* name; Bytes file; std::vector<float> expect; };
  Bytes grown = riff({chunk("fmt ", fmt), chunk("data", pcm, 1000000)});
  Bytes cutMidFrame = riff({chunk("fmt ", fmt), chunk("data", pcm)});
  // Leaves 7 of the 8 sample bytes: one whole 4-byte frame and 3 bytes that must not come out as a
  // frame.
  cutMidFrame.resize(cutMidFrame.size() - 1);
  // The 64-bit values are written as low and high halves. The data chunk of this case carries
  // 0xFFFFFFFF as its own size, and the real 8 stands here.
  Bytes rf64Body;
  put32(rf64Body, 0xFFFFFFFF);  // RIFF size
  put32(rf64Body, 0);
  put32(rf64Body, 8);  // data size, low and high
  put32(rf64Body, 0);
  put32(rf64Body, 2);  // sample count
  put32(rf64Body, 0);
  put32(rf64Body, 0);  // table length
  const Case cases[] = {
      {"LIST before fmt", riff({chunk("LIST", list), chunk("fmt ", fmt), chunk("data", pcm)}), all},
      {"odd chunk with pad byte before data", riff({chunk("fmt ", fmt), chunk("odd ", {1, 2, 3}), chunk("data", pcm)}), all},
      {"chunks after data", riff({chunk("fmt ", fmt), chunk("data", pcm), chunk("LIST", list), chunk("id3 ", {9})}), all},
      {"fmt with extra bytes", riff({chunk("fmt ", [&] { Bytes f = fmt; put16(f, 0); return f; }()), chunk("data", pcm)}), all},
      {"data size beyond the end of the file", grown, all},
      {"last frame cut short", cutMidFrame, {0.5f, -0.5f}},
      {"RF64 with ds64", riff({chunk("ds64", rf64Body), chunk("fmt ", fmt), chunk("data", pcm, 0xFFFFFFFF)}, "RF64"), all},
      {"empty data", riff({chunk("fmt ", fmt), chunk("data", {})}), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(readAll(c.file), c.expect) << c.name;
}

TEST(WavReader, NamesTheReasonForBadInput) {
  const Bytes fmt = fmtBody(1, 2, 44100, 16);
  const Bytes data = chunk("data", {0, 0, 0, 0});
  Bytes bigChunk;
  putId(bigChunk, "LIST");
  put32(bigChunk, 0x7FFFFFF0);
  Bytes shortFmt = fmtBody(1, 2, 44100, 16);
  // The chunk's size field says 12 too, so the file is whole and only the fmt body is too short.
  // In the "fmt cut short" case the file itself ends, 10 bytes into the body.
  shortFmt.resize(12);
  Bytes badAlign = fmt;
  // Byte 12 is the low byte of the block alignment, which is 4 for 16-bit stereo.
  badAlign[12] = 3;
  Bytes badGuid = fmtBody(0, 2, 44100, 16, true, 1);
  // The tail begins at byte 26, so this changes its fifth byte from 0x10 to 0x11. The sub-format
  // tag before it still says 1, so the tail alone must cause the refusal.
  badGuid[30] = 0x11;
  struct Case { const char* name; Bytes file; const char* says; };
  const Case cases[] = {
      {"empty file", {}, "not a WAV file"},
      {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!'}, "not a WAV file"},
      {"RIFF of another kind", [] { Bytes b = riff({}); b[8] = 'A'; return b; }(), "not a WAV file"},
      {"header cut after RIFF", {'R', 'I', 'F', 'F', 4, 0}, "truncated header"},
      {"no chunks", riff({}), "truncated header"},
      {"fmt cut short", [&] { Bytes b = riff({chunk("fmt ", fmt)}); b.resize(30); return b; }(), "truncated"},
      {"fmt of 12 bytes", riff({chunk("fmt ", shortFmt), data}), "fmt chunk cut short"},
      {"no data chunk", riff({chunk("fmt ", fmt)}), "no data chunk"},
      {"chunk larger than the file", riff({chunk("fmt ", fmt), bigChunk}), "truncated header"},
      {"data before fmt", riff({data, chunk("fmt ", fmt)}), "data chunk before the fmt chunk"},
      {"zero channels", riff({chunk("fmt ", fmtBody(1, 0, 44100, 16)), data}), "zero channels"},
      {"three channels", riff({chunk("fmt ", fmtBody(1, 3, 44100, 16)), data}), "3 channels"},
      {"six channels", riff({chunk("fmt ", fmtBody(1, 6, 44100, 16)), data}), "6 channels"},
      {"zero sample rate", riff({chunk("fmt ", fmtBody(1, 2, 0, 16)), data}), "invalid sample rate 0"},
      {"ADPCM", riff({chunk("fmt ", fmtBody(2, 2, 44100, 4)), data}), "unsupported encoding (format tag 0x0002)"},
      {"A-law", riff({chunk("fmt ", fmtBody(6, 1, 8000, 8)), data}), "format tag 0x0006"},
      {"12-bit PCM", riff({chunk("fmt ", fmtBody(1, 1, 8000, 12)), data}), "12-bit PCM"},
      {"16-bit float", riff({chunk("fmt ", fmtBody(3, 1, 8000, 16)), data}), "16-bit float"},
      {"extensible of another kind", riff({chunk("fmt ", badGuid), data}), "sub-format"},
      {"inconsistent block alignment", riff({chunk("fmt ", badAlign), data}), "block alignment"},
      {"two fmt chunks", riff({chunk("fmt ", fmt), chunk("fmt ", fmt), data}), "two fmt chunks"},
  };
  for (const Case& c : cases) {
    const std::string e = errorOf(c.file);
    // Looks for a part of the message, so wording around it may change.
    EXPECT_NE(e.find(c.says), std::string::npos) << c.name << ": " << e;
  }
}

// A chunk of 2.5 GB before the samples (a sparse file): offsets beyond 32 bits.
TEST(WavReader, ReadsPastChunksBeyondTwoGigabytes) {
  const std::string path = testing::TempDir() + "vexa_big.wav";
  // Above 2147483647, the largest signed 32-bit value, yet it still fits the unsigned size field.
  // It is even, so no pad byte is needed.
  const uint64_t junk = 2500000000ull;
  // The RIFF size was computed before the later chunks were added, so the reader must go on past
  // it to find the samples.
  Bytes head = riff({chunk("fmt ", fmtBody(1, 1, 8000, 16))});
  putId(head, "JUNK");
  put32(head, static_cast<uint32_t>(junk));
  Bytes tail;
  putId(tail, "data");
  put32(tail, 4);
  put16(tail, 0x4000);
  put16(tail, 0xC000);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(head.data(), 1, head.size(), f);
#ifdef _WIN32
  ASSERT_EQ(_fseeki64(f, static_cast<long long>(head.size() + junk), SEEK_SET), 0);
#else
  // off_t has to hold 2500000044 here, which a 32-bit one cannot.
  ASSERT_EQ(fseeko(f, static_cast<off_t>(head.size() + junk), SEEK_SET), 0);
#endif
  std::fwrite(tail.data(), 1, tail.size(), f);
  std::fclose(f);
  {
    // The inner block ends the source's life before the file is removed, since Windows normally
    // refuses to delete an open file.
    FileSource src(path);
    WavReader r(src);
    float v[4] = {};
    ASSERT_EQ(r.frames(), 2u);
    // Asks for 4 frames where 2 exist: a short count, not an error.
    ASSERT_EQ(r.read(v, 4), 2u);
    EXPECT_EQ(v[0], 0.5f);
    EXPECT_EQ(v[1], -0.5f);
  }
  std::remove(path.c_str());
}

TEST(WavReader, MissingFileIsReported) {
  try {
    FileSource src(testing::TempDir() + "no/such/file.wav");
    // Reached only if the constructor did not throw.
    ADD_FAILURE() << "opened a missing file";
  } catch (const InputError& e) {
    EXPECT_NE(std::string(e.what()).find("cannot open"), std::string::npos) << e.what();
  }
}
