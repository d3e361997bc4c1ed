// The output file that appears only when complete, the encode loop, and the plans.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "Job.h"
#include "ParallelEncode.h"

using namespace vexa::enc;

namespace {

// Drives the output file, the encode loop, the planning functions and the progress text with
// inputs small enough to work out every result by hand. An encode test builds WAV bytes with
// wav16, reads them through MemorySource and WavReader, and runs them into a Recorder, whose
// output is short enough to compare as a string. The OutputFile sits in an inner scope with its
// commit, so the target is read back after the object is gone. The Recorder lives outside that
// scope, because the test still inspects what it was fed.
bool exists(const std::string& p) {
  std::FILE* f = std::fopen(p.c_str(), "rb");
  if (f) std::fclose(f);
  return f != nullptr;
}

std::string contents(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  // The empty braces make the end iterator. A file that cannot be opened reads as an empty string,
  // so a missing target shows up as a mismatch, not as an exception.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Records what it is fed; writes one byte per frame.
class Recorder : public StreamEncoder {
 public:
  explicit Recorder(int ch) : ch_(ch) {}
  int channels() const override { return ch_; }
  void encode(const float* pcm, size_t frames, std::vector<uint8_t>& out) override {
    // A frame is one sample per channel, so two stereo frames add four floats to fed but only two
    // bytes to the output.
    fed.insert(fed.end(), pcm, pcm + frames * static_cast<size_t>(ch_));
    out.insert(out.end(), frames, 'x');
  }
  void finish(std::vector<uint8_t>& out) override { out.push_back('!'); }
  std::vector<uint8_t> finalHeader() override { return {'H'}; }
  std::vector<float> fed;

 private:
  int ch_;
};

// Lends the test's recorder to an encode, which owns the encoders it is given.
class Lent : public StreamEncoder {
 public:
  explicit Lent(StreamEncoder& e) : e_(e) {}
  int channels() const override { return e_.channels(); }
  void encode(const float* pcm, size_t frames, std::vector<uint8_t>& out) override { e_.encode(pcm, frames, out); }
  void finish(std::vector<uint8_t>& out) override { e_.finish(out); }
  std::vector<uint8_t> finalHeader() override { return e_.finalHeader(); }

 private:
  StreamEncoder& e_;
};

// The whole encode in one pass, as the programs run it on one core.
void runOnePass(SampleStream& src, Recorder& enc, OutputFile& out, const ProgressReport& report) {
  // The factory ignores the stretch start and wraps the same Recorder at each call, so it fits
  // only a plan that codes the source as a single stretch. The encode may destroy the Lent
  // wrapper; the Recorder stays with the caller. Committing is left to the caller too.
  runEncode(src, enc.channels(), [&](const StretchStart&) { return std::make_unique<Lent>(enc); }, StretchPlan{}, out,
            report);
}

std::vector<uint8_t> wav16(int channels, const std::vector<int16_t>& samples) {
  // The RIFF size stays zero, so the encode tests need a reader that does not take its length from
  // it. The 16 is the length of the fmt chunk and the 1 after it is the PCM format tag.
  std::vector<uint8_t> b = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0};
  // Appends the low n bytes of v, least significant first, as WAV requires: put(8000, 4) gives 40
  // 1F 00 00 in hex.
  auto put = [&](uint32_t v, int n) { for (int i = 0; i < n; ++i) b.push_back((v >> (8 * i)) & 0xFF); };
  put(static_cast<uint32_t>(channels), 2);
  put(8000, 4);
  put(8000u * 2 * channels, 4);
  put(2u * channels, 2);
  put(16, 2);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  put(static_cast<uint32_t>(samples.size() * 2), 4);
  // The cast to uint16_t keeps the two's complement bits: -8192 becomes E000 and is stored as 00
  // E0.
  for (int16_t s : samples) put(static_cast<uint16_t>(s), 2);
  return b;
}

}  // namespace

TEST(OutputFile, AppearsOnlyWhenCommitted) {
  const std::string target = testing::TempDir() + "vexa_out.bin";
  std::remove(target.c_str());
  {
    OutputFile out(target);
    const uint8_t bytes[] = {1, 2, 3};
    out.write(bytes, 3);
    EXPECT_FALSE(exists(target));
    EXPECT_TRUE(exists(out.tempPath()));
    // Replaces only the first byte of the three already written, so the committed file holds 9, 2,
    // 3 and keeps its length.
    out.overwriteStart({9});
    out.commit();
    EXPECT_FALSE(exists(out.tempPath()));
  }
  EXPECT_EQ(contents(target), std::string("\x09\x02\x03"));
  // An abandoned second run leaves the first result alone and no temporary file.
  std::string temp;
  {
    OutputFile out(target);
    temp = out.tempPath();
    const uint8_t bytes[] = {7, 7};
    // There is no commit before the scope ends, so the destructor has to discard the temporary
    // file. Its path was copied out beforehand because the object is gone when it is checked.
    out.write(bytes, 2);
  }
  EXPECT_FALSE(exists(temp));
  EXPECT_EQ(contents(target), std::string("\x09\x02\x03"));
  // A committed second run replaces it.
  {
    OutputFile out(target);
    const uint8_t bytes[] = {5};
    out.write(bytes, 1);
    out.commit();
  }
  EXPECT_EQ(contents(target), std::string("\x05"));
  std::remove(target.c_str());
}

// A tag goes in front; the encoder's closing header lands on the stream's first bytes, not on the tag.
TEST(OutputFile, HeaderGoesOverTheStreamAfterTheTag) {
  const std::string target = testing::TempDir() + "vexa_tagged.bin";
  const auto file = wav16(1, {1, 2, 3});
  MemorySource src(file.data(), file.size());
  WavReader reader(src);
  Recorder enc(1);
  {
    OutputFile out(target);
    out.writeTag({'I', 'D', '3', 0});
    runOnePass(reader, enc, out, nullptr);
    out.commit();
  }
  // The length of 8 is explicit because the tag contains a zero byte, at which a plain C string
  // would end. Three frames give xxx and the flush adds !, then H replaces the first x.
  EXPECT_EQ(contents(target), std::string("ID3\0Hxx!", 8));
  std::remove(target.c_str());
}

TEST(OutputFile, MissingFolderIsReported) {
  EXPECT_THROW(OutputFile(testing::TempDir() + "no/such/dir/out.mp3"), OutputError);
}

TEST(RunEncode, AdaptsChannelsToTheEncoder) {
  // Full scale is 32768, so 16384 is fed as 0.5. Mono to stereo repeats each sample; stereo to
  // mono averages the pair, so 16384 and 0 give (0.5 + 0) / 2 = 0.25.
  struct Case { int srcCh; std::vector<int16_t> src; int encCh; std::vector<float> fed; };
  const Case cases[] = {
      {1, {16384, -8192}, 2, {0.5f, 0.5f, -0.25f, -0.25f}},
      {2, {16384, 0, -8192, -8192}, 1, {0.25f, -0.25f}},
      {2, {16384, 0}, 2, {0.5f, 0}},
      {1, {-16384}, 1, {-0.5f}},
  };
  const std::string target = testing::TempDir() + "vexa_run.bin";
  for (const Case& c : cases) {
    const auto file = wav16(c.srcCh, c.src);
    MemorySource src(file.data(), file.size());
    WavReader reader(src);
    Recorder enc(c.encCh);
    int reports = 0;
    Progress last;
    {
      OutputFile out(target);
      runOnePass(reader, enc, out, [&](const Progress& p) { ++reports; last = p; });
      out.commit();
    }
    EXPECT_EQ(enc.fed, c.fed);
    EXPECT_GE(reports, 1);
    // Progress counts source frames, not samples: the four samples of the second case are two
    // stereo frames.
    EXPECT_EQ(last.framesDone, c.src.size() / static_cast<size_t>(c.srcCh));
    // Frames, the flushed tail, and the header written over the start.
    std::string expect(c.src.size() / static_cast<size_t>(c.srcCh), 'x');
    expect += '!';
    expect[0] = 'H';
    EXPECT_EQ(contents(target), expect);
  }
  std::remove(target.c_str());
}

TEST(Plans, MapRequestsToWhatIsCoded) {
  WavFormat stereo44{WavFormat::Encoding::Pcm, 2, 44100, 16, 4};
  WavFormat mono11{WavFormat::Encoding::Pcm, 1, 11025, 16, 2};
  WavFormat stereo24{WavFormat::Encoding::Float, 2, 24000, 32, 8};
  // With -M0 or -M1 the expected rates fit a -B value given per channel: -B47 makes 94 for two
  // channels and is coded at 96, and -B56 makes 112, which becomes 128 in Layer I. With -M3 the
  // value stands for the one channel. At 24000 Hz, Layer III stops at 160, so -B160 in stereo does
  // not become 320.
  const struct { std::vector<std::string> words; WavFormat fmt; Layer layer; int outRate; int bitrate; } cases[] = {
      {{"a", "b", "-M0", "-B47"}, stereo44, Layer::III, 44100, 96},
      {{"a", "b", "-M3", "-B128"}, mono11, Layer::III, 16000, 128},
      {{"a", "b", "-M0", "-B160"}, stereo24, Layer::III, 24000, 160},
      {{"a", "b", "-M1", "-B56", "-L1"}, stereo44, Layer::I, 44100, 128},
      {{"a", "b", "-M0", "-B24", "-L2"}, stereo44, Layer::II, 44100, 64},
      {{"a", "b", "-M3", "-B160", "-L2"}, stereo24, Layer::II, 24000, 160},
  };
  for (const auto& c : cases) {
    const LowPlan p = planLow(parseLowArgs(c.words), c.fmt);
    EXPECT_EQ(p.layer, c.layer);
    // The fourth word is the -B option in each case, so every row needs at least four words for
    // this message.
    EXPECT_EQ(p.outputRate, c.outRate) << c.words[3];
    EXPECT_EQ(p.bitrate, c.bitrate) << c.words[3];
  }
  // Layers I and II resample a rate they do not have; Layer III keeps the nearest rate.
  const struct { int in; int layer1and2; int layer3; } rates[] = {
      {96000, 48000, 48000}, {88200, 48000, 48000}, {8000, 16000, 16000}, {11025, 16000, 16000},
      {12000, 16000, 16000}, {64000, 48000, 48000}, {30000, 24000, 32000}, {44100, 44100, 44100},
  };
  for (const auto& r : rates) {
    const WavFormat f{WavFormat::Encoding::Pcm, 2, r.in, 16, 4};
    EXPECT_EQ(planLow(parseLowArgs({"a", "b", "-L1"}), f).outputRate, r.layer1and2) << r.in;
    EXPECT_EQ(planLow(parseLowArgs({"a", "b", "-L2"}), f).outputRate, r.layer1and2) << r.in;
    // Without an -L word the plan is for Layer III, and the high plan on the next line has to
    // choose the same rate.
    EXPECT_EQ(planLow(parseLowArgs({"a", "b"}), f).outputRate, r.layer3) << r.in;
    EXPECT_EQ(planHigh(parseHighArgs({"a"}), f).outputRate, r.layer3) << r.in;
  }
  // Here the number is the total for all channels: -94 on a stereo file becomes 96, not 192. The
  // -320 case is capped at 160 because its 11025 Hz source is coded at 16000 Hz.
  const struct { std::vector<std::string> words; WavFormat fmt; ChannelMode mode; int outRate; int bitrate; } high[] = {
      {{"-94", "a.wav"}, stereo44, ChannelMode::Stereo, 44100, 96},
      {{"-QUIT", "-128", "-M1", "a.wav"}, stereo44, ChannelMode::Stereo, 44100, 128},
      {{"-128", "-MONO", "a.wav"}, stereo44, ChannelMode::Mono, 44100, 128},
      {{"-320", "a.wav"}, mono11, ChannelMode::Mono, 16000, 160},
      {{"-48", "a.wav"}, stereo24, ChannelMode::Stereo, 24000, 48},
  };
  for (const auto& c : high) {
    const HighPlan p = planHigh(parseHighArgs(c.words), c.fmt);
    EXPECT_EQ(p.mode, c.mode) << c.words[0];
    EXPECT_EQ(p.outputRate, c.outRate) << c.words[0];
    EXPECT_EQ(p.bitrate, c.bitrate) << c.words[0];
  }
}

TEST(Progress, LineShowsPercentElapsedAndSpeed) {
  Progress p;
  // Three of six seconds are done, which gives 50.0%. Three seconds of audio in 1.5 seconds of
  // work is 2.0 times real time.
  p.framesDone = 44100 * 3;
  p.framesTotal = 44100 * 6;
  p.sampleRate = 44100;
  p.elapsed = 1.5;
  const std::string line = progressLine(p);
  EXPECT_NE(line.find("50.0%"), std::string::npos) << line;
  EXPECT_NE(line.find("0:01.5 elapsed"), std::string::npos) << line;
  EXPECT_NE(line.find("2.0x real time"), std::string::npos) << line;
  // 61.25 is exact in binary, so this is a true tie between 1:01.2 and 1:01.3 and fixes that
  // halves round up.
  EXPECT_EQ(formatDuration(61.25), "1:01.3");
}
