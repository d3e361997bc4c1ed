/*
 * Turns the bytes of a RIFF or RF64 wave file into interleaved floats. The WavReader constructor
 * walks the chunks from the front, has parseFmt validate the format, and returns with the source
 * standing on the first sample byte. read() carries on from that position without seeking, so
 * nothing else may move the source in between. Header problems throw InputError, while sample data
 * that ends early just ends the stream.
 */
#include "WavReader.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace vexa::enc {
namespace {

// Assembled byte by byte, so neither the host's byte order nor the alignment of `p` matters.
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint64_t le64(const uint8_t* p) { return le32(p) | (static_cast<uint64_t>(le32(p + 4)) << 32); }

const uint16_t kTagPcm = 1, kTagFloat = 3, kTagExtensible = 0xFFFE;
// Tail shared by the sub-format GUIDs of KSDATAFORMAT_SUBTYPE_PCM and _IEEE_FLOAT.
const uint8_t kGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00,
                               0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

std::string hex4(unsigned v) {
  char b[8];
  std::snprintf(b, sizeof b, "0x%04X", v & 0xFFFF);
  return b;
}

// Plain fseek takes a long, which has 32 bits on Windows and could not reach past 2 GB.
int fseek64(std::FILE* f, uint64_t off, int whence) {
#ifdef _WIN32
  return _fseeki64(f, static_cast<long long>(off), whence);
#else
  return fseeko(f, static_cast<off_t>(off), whence);
#endif
}
int64_t ftell64(std::FILE* f) {
#ifdef _WIN32
  return _ftelli64(f);
#else
  return ftello(f);
#endif
}

// `size` is the length the chunk declares; the caller passes at most its first 64 bytes in `p`.
// The deepest field used here ends at byte 40, so both size checks must come before the reads they
// guard.
WavFormat parseFmt(const uint8_t* p, uint32_t size) {
  if (size < 16) throw InputError("truncated header (fmt chunk cut short)");
  WavFormat f;
  uint16_t tag = le16(p);
  f.channels = le16(p + 2);
  const uint32_t rate = le32(p + 4);
  f.blockAlign = le16(p + 12);
  f.bitsPerSample = le16(p + 14);
  if (tag == kTagExtensible) {
    if (size < 40 || le16(p + 16) < 22) throw InputError("truncated WAVE_FORMAT_EXTENSIBLE header");
    // The first two bytes of the sub-format GUID hold an ordinary format tag. Once the tail
    // matches, that tag replaces the extensible one and the checks below treat both header kinds
    // alike.
    const uint8_t* guid = p + 24;
    if (std::memcmp(guid + 2, kGuidTail, sizeof kGuidTail) != 0) {
      throw InputError("unsupported encoding (extensible sub-format is not PCM or float)");
    }
    tag = le16(guid);
  }
  if (f.channels == 0) throw InputError("zero channels");
  if (f.channels > 2) {
    throw InputError(std::to_string(f.channels) + " channels (only mono and stereo are supported)");
  }
  if (rate == 0 || rate > 768000) throw InputError("invalid sample rate " + std::to_string(rate) + " Hz");
  f.sampleRate = static_cast<int>(rate);
  if (tag == kTagPcm) {
    f.encoding = WavFormat::Encoding::Pcm;
    if (f.bitsPerSample != 8 && f.bitsPerSample != 16 && f.bitsPerSample != 24 && f.bitsPerSample != 32) {
      throw InputError("unsupported encoding (" + std::to_string(f.bitsPerSample) + "-bit PCM)");
    }
  } else if (tag == kTagFloat) {
    f.encoding = WavFormat::Encoding::Float;
    if (f.bitsPerSample != 32 && f.bitsPerSample != 64) {
      throw InputError("unsupported encoding (" + std::to_string(f.bitsPerSample) + "-bit float)");
    }
  } else {
    throw InputError("unsupported encoding (format tag " + hex4(tag) + ")");
  }
  // Stereo 24-bit must give 2 * 24 / 8 = 6 bytes. This also guarantees a block of at least one
  // byte, which the constructor and read() divide by.
  if (f.blockAlign != f.channels * f.bitsPerSample / 8) {
    throw InputError("inconsistent block alignment " + std::to_string(f.blockAlign));
  }
  return f;
}

} // namespace

size_t MemorySource::read(void* dst, size_t n) {
  n = std::min(n, size_ - pos_);
  if (n) std::memcpy(dst, data_ + pos_, n);
  pos_ += n;
  return n;
}

bool MemorySource::skip(uint64_t n) {
  // Comparing with what is left avoids the sum pos_ + n, which could wrap for a huge `n`.
  if (n > size_ - pos_) { pos_ = size_; return false; }
  pos_ += static_cast<size_t>(n);
  return true;
}

FileSource::FileSource(const std::string& path) {
  f_ = std::fopen(path.c_str(), "rb");
  if (!f_) throw InputError(std::string("cannot open (") + std::strerror(errno) + ")");
  // The C runtime's own buffer is 4 KB: a system call every few frames where a file is read
  // a frame at a time (the output check reads encoded files so).
  std::setvbuf(f_, nullptr, _IOFBF, 256 * 1024);
  int64_t end = -1;
  if (fseek64(f_, 0, SEEK_END) == 0) end = ftell64(f_);
  if (end < 0 || fseek64(f_, 0, SEEK_SET) != 0) {
    // The destructor does not run when a constructor throws, so the file is closed here.
    std::fclose(f_);
    f_ = nullptr;
    throw InputError("cannot read (not a regular file)");
  }
  size_ = static_cast<uint64_t>(end);
}

FileSource::~FileSource() {
  if (f_) std::fclose(f_);
}

size_t FileSource::read(void* dst, size_t n) {
  const size_t got = std::fread(dst, 1, n, f_);
  // A short count is the normal end of the file unless the stream's error flag is set.
  if (got < n && std::ferror(f_)) throw InputError("read error");
  pos_ += got;
  return got;
}

bool FileSource::skip(uint64_t n) {
  // Seeking beyond the end of a file can succeed, so the end is checked against the measured size.
  if (n > size_ - pos_) { pos_ = size_; fseek64(f_, 0, SEEK_END); return false; }
  if (fseek64(f_, pos_ + n, SEEK_SET) != 0) throw InputError("read error");
  pos_ += n;
  return true;
}

WavReader::WavReader(ByteSource& src) : src_(src) {
  uint8_t h[12];
  const size_t got = src_.read(h, sizeof h);
  const bool riff = got >= 4 && std::memcmp(h, "RIFF", 4) == 0;
  const bool rf64 = got >= 4 && std::memcmp(h, "RF64", 4) == 0;
  // Must precede the "WAVE" comparison, which reads bytes 8 to 11 of `h`; a shorter read leaves
  // them unset.
  if ((riff || rf64) && got < 12) throw InputError("truncated header");
  if (!(riff || rf64) || std::memcmp(h + 8, "WAVE", 4) != 0) throw InputError("not a WAV file");

  bool haveFmt = false;
  uint64_t ds64Data = 0;
  for (;;) {
    uint8_t c[8];
    const size_t n = src_.read(c, sizeof c);
    if (n < sizeof c) {
      if (n == 0 && haveFmt) throw InputError("no data chunk");
      throw InputError(haveFmt ? "truncated header (no data chunk)" : "truncated header (no fmt chunk)");
    }
    const uint32_t size = le32(c + 4);
    if (std::memcmp(c, "fmt ", 4) == 0) {
      if (haveFmt) throw InputError("two fmt chunks");
      // The cap keeps a damaged size field from causing a huge allocation; the skip below passes
      // over the rest.
      std::vector<uint8_t> body(std::min<uint32_t>(size, 64));
      if (src_.read(body.data(), body.size()) < body.size()) throw InputError("truncated header (fmt chunk cut short)");
      format_ = parseFmt(body.data(), size);
      haveFmt = true;
      // Chunks are padded to an even length: a size of 17 is read whole, then one pad byte is
      // skipped.
      if (!src_.skip(size - body.size() + (size & 1))) throw InputError("truncated header (no data chunk)");
    } else if (std::memcmp(c, "ds64", 4) == 0 && rf64) {
      uint8_t d[28] = {};
      if (size < 16 || src_.read(d, std::min<uint32_t>(size, sizeof d)) < 16) throw InputError("truncated header (ds64 chunk cut short)");
      ds64Data = le64(d + 8);
      if (size > sizeof d && !src_.skip(size - sizeof d + (size & 1))) throw InputError("truncated header");
    } else if (std::memcmp(c, "data", 4) == 0) {
      if (!haveFmt) throw InputError("data chunk before the fmt chunk");
      uint64_t bytes = size;
      // In RF64 this size marks a length too big for 32 bits; the real one came from the ds64
      // chunk.
      if (rf64 && size == 0xFFFFFFFFu) bytes = ds64Data;
      // A recorder that stopped early leaves a size larger than what was written.
      bytes = std::min<uint64_t>(bytes, src_.remaining());
      // An incomplete last frame is dropped: 10 bytes at 4 per frame give 2 frames.
      frames_ = framesLeft_ = bytes / static_cast<uint64_t>(format_.blockAlign);
      return;
    } else {
      // Widened before the pad is added, as 0xFFFFFFFF + 1 would wrap to 0 in 32 bits.
      if (!src_.skip(static_cast<uint64_t>(size) + (size & 1))) {
        throw InputError(haveFmt ? "truncated header (no data chunk)" : "truncated header (no fmt chunk)");
      }
    }
  }
}

size_t WavReader::read(float* dst, size_t maxFrames) {
  const size_t want = static_cast<size_t>(std::min<uint64_t>(maxFrames, framesLeft_));
  if (want == 0) return 0;
  const size_t frameBytes = static_cast<size_t>(format_.blockAlign);
  buf_.resize(want * frameBytes);
  const size_t got = src_.read(buf_.data(), buf_.size()) / frameBytes;
  // A short read ends the stream for good: later calls find no frames left and return 0.
  framesLeft_ = got < want ? 0 : framesLeft_ - got;
  const size_t count = got * static_cast<size_t>(format_.channels);
  const uint8_t* p = buf_.data();
  // The 0x100 flag keeps 32-bit float apart from 32-bit PCM, which have the same width.
  switch (format_.bitsPerSample | (format_.encoding == WavFormat::Encoding::Float ? 0x100 : 0)) {
    case 8:
      // 8-bit samples are unsigned around 128: 0 becomes -1, 128 becomes 0 and 255 becomes
      // 127/128.
      for (size_t i = 0; i < count; ++i) dst[i] = (static_cast<int>(p[i]) - 128) * (1.0f / 128);
      break;
    case 16:
      for (size_t i = 0; i < count; ++i) dst[i] = static_cast<int16_t>(le16(p + 2 * i)) * (1.0f / 32768);
      break;
    case 24:
      for (size_t i = 0; i < count; ++i) {
        const uint8_t* s = p + 3 * i;
        // The three bytes go to the top of the word so their sign bit becomes its sign bit;
        // dividing by 256 scales back exactly. FF FF FF becomes -256, then -1.
        const int32_t v = static_cast<int32_t>((static_cast<uint32_t>(s[0]) << 8) | (static_cast<uint32_t>(s[1]) << 16) |
                                               (static_cast<uint32_t>(s[2]) << 24)) / 256;
        dst[i] = v * (1.0f / 8388608);
      }
      break;
    case 32:
      // The largest sample, 2147483647, rounds to exactly 1.0 as a float, still within range.
      for (size_t i = 0; i < count; ++i) dst[i] = static_cast<float>(static_cast<int32_t>(le32(p + 4 * i)) * (1.0 / 2147483648.0));
      break;
    case 0x100 | 32:
      for (size_t i = 0; i < count; ++i) {
        float v;
        const uint32_t bits = le32(p + 4 * i);
        std::memcpy(&v, &bits, sizeof v);
        dst[i] = v;
      }
      break;
    case 0x100 | 64:
      for (size_t i = 0; i < count; ++i) {
        double v;
        const uint64_t bits = le64(p + 8 * i);
        std::memcpy(&v, &bits, sizeof v);
        dst[i] = static_cast<float>(v);
      }
      break;
    default:
      break;
  }
  // Float input may exceed full scale or hold NaN; the encoders want [-1, 1].
  if (format_.encoding == WavFormat::Encoding::Float) {
    for (size_t i = 0; i < count; ++i) {
      float v = dst[i];
      // NaN is the one value unequal to itself. Left in, it would come out of the clamp below as
      // -1, a full-scale click.
      if (!(v == v)) v = 0;
      dst[i] = std::min(1.0f, std::max(-1.0f, v));
    }
  }
  return got;
}

} // namespace vexa::enc
