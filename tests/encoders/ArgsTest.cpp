// Command-line splitting and the two programs' switch parsing.
#include <gtest/gtest.h>

#include "Args.h"

using namespace vexa::enc;
using Words = std::vector<std::string>;

// The program name is dropped, quoted or bare, so a line with nothing after it gives no words.
// Redirections such as >> come through as ordinary words here, and parseHighArgs is what discards
// them.
TEST(SplitCommandLine, FollowsTheRuntimeRules) {
  struct Case { const char* line; Words words; };
  const Case cases[] = {
      {R"(C:\WINDOWS\Bladeenc.exe -QUIT -128 -PRIO=HIGHEST "C:\Wave\song.wav" >> C:\hmm.txt)",
       {"-QUIT", "-128", "-PRIO=HIGHEST", R"(C:\Wave\song.wav)", ">>", R"(C:\hmm.txt)"}},
      {R"(C:\WINDOWS\Codec.exe "C:\My Waves\a b.wav" "C:\Out\a b.mp2" -M1 -B64 -N16 -L2)",
       {R"(C:\My Waves\a b.wav)", R"(C:\Out\a b.mp2)", "-M1", "-B64", "-N16", "-L2"}},
      {R"("C:\Program Files\x.exe"  a   b)", {"a", "b"}},
      {"prog", {}},
      {"prog    ", {}},
      {R"(prog a\\b "c\\" d)", {R"(a\\b)", R"(c\)", "d"}},
      {R"(prog "a\"b" c)", {R"(a"b)", "c"}},
      {R"(prog "a""b")", {R"(a"b)"}},
      {R"(prog ""  x)", {"", "x"}},
      {"prog\ta\tb", {"a", "b"}},
      {R"(prog "unterminated quote)", {"unterminated quote"}},
  };
  for (const Case& c : cases) EXPECT_EQ(splitCommandLine(c.line), c.words) << c.line;
}

// A redirection is skipped together with its target, whether the target is the next word or joined
// on as in >>C:\hmm.txt, so in "> out.txt b.wav" the source is b.wav. Without switches the result
// is 128, not mono, priority unchanged. -M0 to -M3 are accepted without effect: even -M3 leaves
// mono false.
TEST(HighArgs, TakesTheHighQualityLines) {
  struct Case { Words words; std::string source; int bitrate; bool mono; Priority prio; };
  const Case cases[] = {
      {{"-QUIT", "-128", "-PRIO=HIGHEST", R"(C:\Wave\song.wav)", ">>", R"(C:\hmm.txt)"},
       R"(C:\Wave\song.wav)", 128, false, Priority::Highest},
      {{"-QUIT", "-48", "-MONO", "-PRIO=HIGHEST", "x.wav", ">>", "C:\\hmm.txt"}, "x.wav", 48, true, Priority::Highest},
      {{"-quit", "-320", "-mono", "-prio=lowest", "y.wav"}, "y.wav", 320, true, Priority::Lowest},
      {{"-94", "z.wav", ">>C:\\hmm.txt"}, "z.wav", 94, false, Priority::Unchanged},
      {{"a.wav"}, "a.wav", 128, false, Priority::Unchanged},
      {{">", "out.txt", "b.wav"}, "b.wav", 128, false, Priority::Unchanged},
      // The quick codec's mode switch left on the line by an earlier Low batch.
      {{"-QUIT", "-128", "-M1", "-PRIO=HIGHEST", "j.wav", ">>", "C:\\hmm.txt"}, "j.wav", 128, false, Priority::Highest},
      {{"-QUIT", "-64", "-m2", "d.wav"}, "d.wav", 64, false, Priority::Unchanged},
      {{"-M0", "-M3", "-96", "s.wav"}, "s.wav", 96, false, Priority::Unchanged},
  };
  for (const Case& c : cases) {
    const HighArgs a = parseHighArgs(c.words);
    EXPECT_EQ(a.source, c.source);
    EXPECT_EQ(a.bitrate, c.bitrate) << c.source;
    EXPECT_EQ(a.mono, c.mono) << c.source;
    EXPECT_EQ(a.priority, c.prio) << c.source;
  }
}

// Only two or three digits are tried as a bitrate here: -16 and -999 are out of range, but -1280
// is an unknown switch. A lone dash counts as a file name, so with a.wav it makes a second source.
TEST(HighArgs, RefusesWhatItDoesNotKnow) {
  struct Case { Words words; const char* says; };
  const Case cases[] = {
      {{"-QUIT", "-FAST", "a.wav"}, "unknown switch \"-FAST\""},
      {{"-QUIT", "-128"}, "no source file"},
      {{"a.wav", "b.wav"}, "more than one source"},
      {{"-16", "a.wav"}, "out of range"},
      {{"-999", "a.wav"}, "out of range"},
      {{"-1280", "a.wav"}, "unknown switch"},
      {{"-PRIO=URGENT", "a.wav"}, "unknown priority"},
      {{"-", "a.wav"}, "more than one source"},
      {{""}, "empty source"},
      {{"-M4", "a.wav"}, "unknown switch \"-M4\""},
      {{"-M", "a.wav"}, "unknown switch"},
      {{"-M10", "a.wav"}, "unknown switch"},
  };
  for (const Case& c : cases) {
    try {
      parseHighArgs(c.words);
      // Reached only when the parser returns normally. An exception of another type passes the
      // handler below, and the test framework reports it as a failure.
      ADD_FAILURE() << "accepted: " << c.says;
    } catch (const UsageError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

// Switches and file names may be mixed, the first name being the source. The layer comes from -L
// alone and is III without it, whatever the output's extension.
TEST(LowArgs, TakesTheLowQualityLines) {
  struct Case { Words words; ChannelMode mode; int rate; int total; int bound; Layer layer; };
  const Case cases[] = {
      {{"a.wav", "a.mp2", "-M1", "-B64", "-N16", "-L2"}, ChannelMode::JointStereo, 64, 128, 16, Layer::II},
      {{"a.wav", "a.mp3", "-M3", "-B128"}, ChannelMode::Mono, 128, 128, 16, Layer::III},
      {{"a.wav", "a.mpg", "-M0", "-B47", "-L1"}, ChannelMode::Stereo, 47, 94, 16, Layer::I},
      {{"a.wav", "a.mpg", "-M2", "-B160", "-L1"}, ChannelMode::DualChannel, 160, 320, 16, Layer::I},
      {{"a.wav", "a.mpg", "-m1", "-b24", "-n4", "-l1"}, ChannelMode::JointStereo, 24, 48, 4, Layer::I},
      {{"-N8", "a.wav", "-M1", "a.mp3", "-L3", "-B112"}, ChannelMode::JointStereo, 112, 224, 8, Layer::III},
      {{"a.wav", "b"}, ChannelMode::Stereo, 64, 128, 16, Layer::III},
      // High's mono switch left on the line: mono, like -M3.
      {{"a.wav", "a.mp3", "-MONO", "-B96"}, ChannelMode::Mono, 96, 96, 16, Layer::III},
      {{"a.wav", "a.mp2", "-mono", "-B64", "-L2"}, ChannelMode::Mono, 64, 64, 16, Layer::II},
  };
  for (const Case& c : cases) {
    const LowArgs a = parseLowArgs(c.words);
    EXPECT_EQ(a.source, "a.wav");
    EXPECT_EQ(a.mode, c.mode) << c.words[2];
    EXPECT_EQ(a.rateSwitch, c.rate) << c.words[2];
    // The -B value is doubled unless the mode is mono: -B47 in stereo totals 94, while -B96 with
    // -MONO stays 96.
    EXPECT_EQ(a.totalBitrate(), c.total) << c.words[2];
    EXPECT_EQ(a.jointBound, c.bound) << c.words[2];
    EXPECT_EQ(a.layer, c.layer) << c.words[2];
  }
}

// Values must match exactly, so -M01 and -N04 are refused although -M1 and -N4 are taken. A number
// outside the limits, such as -B4, is reported apart from one that cannot be read, such as -Bx.
TEST(LowArgs, RefusesWhatItDoesNotKnow) {
  struct Case { Words words; const char* says; };
  const Case cases[] = {
      {{"a.wav", "b.mp3", "-M4"}, "unknown switch \"-M4\""},
      {{"a.wav", "b.mp3", "-M01"}, "unknown switch"},
      {{"a.wav", "b.mp3", "-N6"}, "unknown switch"},
      {{"a.wav", "b.mp3", "-N04"}, "unknown switch"},
      {{"a.wav", "b.mp3", "-L4"}, "unknown switch"},
      {{"a.wav", "b.mp3", "-B"}, "unknown switch"},
      {{"a.wav", "b.mp3", "-B4"}, "out of range"},
      {{"a.wav", "b.mp3", "-B999"}, "out of range"},
      {{"a.wav", "b.mp3", "-Bx"}, "unknown switch"},
      {{"a.wav", "b.mp3", "-QUIT"}, "unknown switch"},
      {{"a.wav", "b.mp3", "-MONOX"}, "unknown switch"},
      {{"a.wav"}, "no output file"},
      {{"-M1"}, "no source and output"},
      {{"a.wav", "b.mp3", "c"}, "unexpected argument"},
  };
  for (const Case& c : cases) {
    try {
      parseLowArgs(c.words);
      ADD_FAILURE() << "accepted: " << c.says;
    } catch (const UsageError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

// No dot is looked for: a.wave loses "ave" and becomes a.wmp3, and a name of three characters or
// fewer is replaced whole. A multi-byte UTF-8 character counts as one, and a byte that is not
// valid UTF-8 also counts as one.
TEST(HighOutputPath, ReplacesTheLastThreeCharacters) {
  const std::pair<const char*, const char*> cases[] = {
      {R"(C:\Wave\song.wav)", R"(C:\Wave\song.mp3)"},
      {R"(C:\Wave\song.WAV)", R"(C:\Wave\song.mp3)"},
      {"a.wave", "a.wmp3"},
      {"abc", "mp3"},
      {"x", "mp3"},
      {R"(Z:\Сплин\日本の歌.wav)", R"(Z:\Сплин\日本の歌.mp3)"},
      {"x.wa🎵", "x.mp3"},   // characters, not bytes
      {"Caf\xe9.w\xe4v", "Caf\xe9.mp3"},
  };
  for (const auto& c : cases) EXPECT_EQ(highOutputPath(c.first), c.second);
}
