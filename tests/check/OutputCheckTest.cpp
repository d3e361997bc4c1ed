// The whole check on files from Debian's own encoders (lame, twolame): what they write
// passes, with Info frame or without, with check sums in both layers; a file cut short,
// silence and the wave itself do not.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "check/EarlyDecode.h"
#include "check/MpegStream.h"
#include "check/OutputCheck.h"
#include "check/PartDecode.h"
#include "check/SoundMeasure.h"
#include "ToneWave.h"

namespace {

namespace fs = std::filesystem;
using vexa::enc::Layer;

// A folder for each test: ctest runs them side by side, and they share file names.
fs::path work() {
    const fs::path d = fs::path(VEXA_CHECK_WORK) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(d);
    return d;
}

// 16-bit stereo: moving tones, or silence.
fs::path wave(const std::string& name, double seconds, bool silent = false, int rate = 44100) {
    const fs::path p = work() / name;
    checktest::writeToneWave(p.string(), seconds, silent, rate);
    return p;
}

fs::path encode(const std::string& command, const fs::path& in, const std::string& out) {
    const fs::path o = work() / out;
    const std::string line = command + " '" + in.string() + "' '" + o.string() + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(line.c_str()), 0) << line;
    return o;
}

std::vector<char> bytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(f), {});
}
fs::path write(const std::string& name, const std::vector<char>& b) {
    const fs::path p = work() / name;
    std::ofstream(p, std::ios::binary).write(b.data(), static_cast<std::streamsize>(b.size()));
    return p;
}

// A file that keeps all of its wave (the last two) measures as the wave from its first window
// on: the two line up to the sample, not to the nearest sub-block.
TEST(OutputCheck, OtherEncodersOutputsPass) {
    const fs::path w = wave("tones.wav", 8);
    const double half = check::kSoundThreshold / 2;
    struct Case {
        const char* command;
        const char* out;
        Layer layer;
        double under;  // dB the worst window stays under
    } cases[] = {
        {"lame --quiet -b 128", "info.mp3", Layer::III, half},
        {"lame --quiet -b 128 -t", "noinfo.mp3", Layer::III, half},
        {"lame --quiet -b 48 -m m -p", "crc.mp3", Layer::III, half},
        {"twolame --quiet -b 192", "plain.mp2", Layer::II, half},
        {"twolame --quiet -b 128 -m j -p", "crc.mp2", Layer::II, half},
        {"twolame --quiet -b 64 -m m -p", "crcmono.mp2", Layer::II, half},
        {"lame --quiet -b 320", "near.mp3", Layer::III, 0.5},
        {"twolame --quiet -b 384", "near.mp2", Layer::II, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const check::Verdict v = check::checkOutput(encode(c.command, w, c.out).string(), w.string(), c.layer);
        EXPECT_TRUE(v.passed) << v.reason;
        EXPECT_GE(v.soundWorst, 0.0);
        EXPECT_LT(v.soundWorst, c.under);
    }
}

// A long file is decoded in parts at once (one per core), each after the first with a
// lead-in of frames before it: the parts give what one pass gives, down to the sound measure, where the bit reservoir
// reaches far back (8 kbit/s) and where frames carry no reservoir at all (Layer II).
TEST(OutputCheck, AnyNumberOfPartsMeasuresAsOnePass) {
    const fs::path w = wave("long.wav", 30);
    struct Case {
        const char* command;
        const char* out;
        Layer layer;
    } cases[] = {
        {"lame --quiet -b 128", "long.mp3", Layer::III},
        {"lame --quiet -b 8 --resample 16 -m m", "long16.mp3", Layer::III},
        {"lame --quiet -b 32 --resample 48 -t", "long48.mp3", Layer::III},
        {"twolame --quiet -b 192", "long.mp2", Layer::II},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const fs::path out = encode(c.command, w, c.out);
        const check::Verdict one = check::checkOutput(out.string(), w.string(), c.layer, 1);
        EXPECT_TRUE(one.passed) << one.reason;
        EXPECT_GT(one.soundWorst, 0.0);
        for (int parts : {2, 3, 8}) {
            const check::Verdict v = check::checkOutput(out.string(), w.string(), c.layer, parts);
            EXPECT_TRUE(v.passed) << parts << ": " << v.reason;
            EXPECT_NEAR(v.soundWorst, one.soundWorst, 1e-6) << parts;
        }
    }
}

// What the head start leaves is decoded once: with the stretches done, in whatever order the
// decoders finished them, it covers every frame exactly once, its pieces start on whole
// sub-blocks (but where a gap starts), and none is cut shorter than asked but a gap.
TEST(OutputCheck, WhatTheHeadStartLeavesCoversEveryFrameOnce) {
    using check::FrameRange;
    struct Case {
        std::vector<FrameRange> done;
        uint64_t frames;
        int pieces;
        size_t pieceCount;
    };
    const Case cases[] = {
        {{}, 2297, 1, 1},
        {{}, 2297, 4, 4},
        {{{1000, 2000}, {0, 1000}}, 2297, 2, 1},            // finished last first: the tail alone
        {{{2000, 3000}, {0, 1000}}, 5000, 2, 3},            // a gap, and the tail in two
        {{{3000, 4000}, {1000, 2000}, {0, 1000}}, 4000, 8, 4},  // a gap only, cut no shorter than asked
        {{{0, 1000}}, 1000, 3, 0},                           // nothing left
        {{}, 150, 4, 1},                                      // too short to cut
    };
    const uint64_t align = 3, least = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.done) + " of " + std::to_string(c.frames));
        const std::vector<FrameRange> left = check::framesLeft(c.done, c.frames, align, c.pieces, least);
        EXPECT_EQ(left.size(), c.pieceCount);
        std::vector<int> times(static_cast<size_t>(c.frames), 0);
        for (const auto& list : {c.done, left})
            for (const FrameRange& r : list)
                for (uint64_t k = r.first; k < r.second && k < c.frames; ++k) ++times[static_cast<size_t>(k)];
        EXPECT_EQ(std::count(times.begin(), times.end(), 1), static_cast<long>(c.frames));
        for (const FrameRange& r : left) {
            const bool gapStart = r.first == 0 || std::any_of(c.done.begin(), c.done.end(),
                                                              [&](const FrameRange& d) { return d.second == r.first; });
            EXPECT_TRUE(gapStart || r.first % align == 0) << r.first;
            const bool gapEnd = r.second == c.frames || std::any_of(c.done.begin(), c.done.end(),
                                                                    [&](const FrameRange& d) { return d.first == r.second; });
            EXPECT_TRUE(gapEnd || r.second - r.first >= least) << r.first;
        }
    }
}

// Writes `b` at `path` a piece at a time, as an encoder does: its first `blank` bytes zero
// until the end, when they are written over (as LAME's Info frame is).
void writeGrowing(const fs::path& path, const std::vector<char>& b, size_t blank) {
    std::ofstream f(path, std::ios::binary);
    const std::vector<char> zeros(blank, 0);
    f.write(zeros.data(), static_cast<std::streamsize>(blank));
    for (size_t at = blank; at < b.size(); at += 16384) {
        f.write(b.data() + at, static_cast<std::streamsize>(std::min<size_t>(16384, b.size() - at)));
        f.flush();
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    f.seekp(0);
    f.write(b.data(), static_cast<std::streamsize>(blank));
}

// The writer done: the head start decodes its whole stretches (`frames`), and stops.
void settle(check::EarlyDecode& early, uint64_t frames) {
    early.finish();
    EXPECT_EQ(early.framesFed(), frames);
}

// The file decoded while it was written serves as far as the finished file holds it byte for
// byte, a stretch at a time; a head start on another file, or on bytes changed afterwards, is
// not taken there, and the verdict is the one of the finished file alone.
TEST(OutputCheck, TheHeadStartServesOnlyTheBytesTheFileHolds) {
    const fs::path w = wave("take.wav", 60);
    const fs::path good = encode("lame --quiet -b 128", w, "good.mp3");
    const std::vector<char> b = bytes(good);
    check::Header info;
    ASSERT_TRUE(check::parseHeader(reinterpret_cast<const uint8_t*>(b.data()), info));
    const check::Verdict plain = check::checkOutput(good.string(), w.string(), Layer::III, 2);
    ASSERT_TRUE(plain.passed) << plain.reason;

    // As written by an encoder, Info frame last: every whole stretch taken (two of 1000
    // frames of its 2297), the same verdict.
    const fs::path out = work() / "written.mp3";
    {
        check::EarlyDecode early(out.string(), 2);
        writeGrowing(out, b, info.base.length);
        settle(early, 2000);
        const check::Verdict v = check::checkOutput(out.string(), w.string(), Layer::III, 2, nullptr, &early);
        EXPECT_TRUE(v.passed) << v.reason;
        EXPECT_EQ(v.framesAhead, 2000u);
        EXPECT_NEAR(v.soundWorst, plain.soundWorst, 1e-6);
    }
    // Sound changed after it was followed (the frames from `frame` on are silence's, the same
    // sizes at the same places), and another file first at the name.
    const std::vector<char> quiet = bytes(encode("lame --quiet -b 128", wave("silence.wav", 60, true), "silence.mp3"));
    auto spliced = [&](int frame) {
        size_t at = 0;
        for (int k = 0; k < frame + 1; ++k) {  // the Info frame, then `frame` sound frames
            check::Header h, g;
            EXPECT_TRUE(check::parseHeader(reinterpret_cast<const uint8_t*>(b.data() + at), h));
            EXPECT_TRUE(check::parseHeader(reinterpret_cast<const uint8_t*>(quiet.data() + at), g));
            EXPECT_EQ(h.base.length, g.base.length);
            at += h.base.length;
        }
        std::vector<char> r(b.begin(), b.begin() + static_cast<long>(at));
        r.insert(r.end(), quiet.begin() + static_cast<long>(at), quiet.end());
        return r;
    };
    struct Case {
        const char* name;
        std::vector<char> followed, finished;
        uint64_t ahead;  // frames the check takes
    } cases[] = {
        {"changed-late.mp3", b, spliced(1500), 1000},   // the first stretch holds
        {"changed-early.mp3", b, spliced(384), 0},
        {"replaced.mp3", quiet, b, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path p = work() / c.name;
        check::EarlyDecode early(p.string(), 2);
        writeGrowing(p, c.followed, info.base.length);
        settle(early, 2000);
        write(c.name, c.finished);
        const check::Verdict alone = check::checkOutput(p.string(), w.string(), Layer::III, 2);
        const check::Verdict v = check::checkOutput(p.string(), w.string(), Layer::III, 2, nullptr, &early);
        EXPECT_EQ(v.framesAhead, c.ahead);
        EXPECT_EQ(v.passed, alone.passed);
        EXPECT_EQ(v.reason, alone.reason);
        EXPECT_NEAR(v.soundWorst, alone.soundWorst, 1e-6);
    }
}

// A wave of five samples, in a stream of one frame that the decoder gives only once told the
// stream goes no further: as long as the wave, but too short to judge its sound, so kept.
TEST(OutputCheck, AFiveSampleWaveIsNotJudged) {
    const fs::path w = wave("five.wav", 5.0 / 44100);
    const check::Verdict v =
        check::checkOutput(encode("twolame --quiet -b 192", w, "five.mp2").string(), w.string(), Layer::II);
    EXPECT_FALSE(v.passed);
    EXPECT_EQ(v.reason, "could not be judged: too short");
}

// The wave read ahead is what the file is compared with when the file has the rate and
// channels it was read at; a file of another shape has the wave read again. Shown with the
// wave replaced by silence after the reading ahead: only a reading used fails to see it.
TEST(OutputCheck, TheWaveReadAheadServesOnlyAFileOfItsShape) {
    struct Case {
        const char* command;
        const char* out;
        Layer layer;
        bool mono;
        bool used;
    } cases[] = {
        {"lame --quiet -b 128", "ahead.mp3", Layer::III, false, true},
        {"lame --quiet -b 64 -m m", "aheadmono.mp3", Layer::III, true, true},
        {"twolame --quiet -b 192", "ahead.mp2", Layer::II, false, true},
        {"lame --quiet -b 64 -m m", "aheadmono2.mp3", Layer::III, false, false},   // read as two channels
        {"lame --quiet -b 64 --resample 22.05", "ahead22.mp3", Layer::III, false, false},  // at 44.1 kHz
    };
    const fs::path silent = wave("ahead-silent.wav", 6, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const fs::path w = wave("ahead.wav", 6);
        const fs::path out = encode(c.command, w, c.out);
        const check::Verdict fresh = check::checkOutput(out.string(), w.string(), c.layer);
        ASSERT_TRUE(fresh.passed) << fresh.reason;
        auto ahead = check::readWaveAhead(w.string(), c.layer, c.mono, false);
        ahead->finish();
        fs::copy_file(silent, w, fs::copy_options::overwrite_existing);
        const check::Verdict v = check::checkOutput(out.string(), w.string(), c.layer, 2, ahead.get());
        EXPECT_EQ(v.passed, c.used) << v.reason;
        if (c.used) EXPECT_NEAR(v.soundWorst, fresh.soundWorst, 1e-9);
    }
}

TEST(OutputCheck, FaultsAreNamed) {
    // Long enough to be decoded in two parts: the damage lies in the second.
    const fs::path w = wave("tones.wav", 20);
    const fs::path good = encode("lame --quiet -b 128", w, "good.mp3");
    std::vector<char> b = bytes(good);
    std::vector<char> cut(b.begin(), b.begin() + static_cast<long>(b.size() * 2 / 3));
    check::Header info;
    ASSERT_TRUE(check::parseHeader(reinterpret_cast<const uint8_t*>(b.data()), info));
    std::vector<char> infoOnly(b.begin(), b.begin() + static_cast<long>(info.base.length));
    std::vector<char> zeroed = b;
    std::fill(zeroed.begin() + static_cast<long>(b.size() / 2), zeroed.begin() + static_cast<long>(b.size() / 2 + 2000), 0);
    const fs::path silence = encode("lame --quiet -b 128", wave("silence.wav", 20, true), "silence.mp3");
    struct Case {
        fs::path out;
        const char* reason;  // how it begins
    } cases[] = {
        {write("cut.mp3", cut), "ends 6."},
        {write("zeroed.mp3", zeroed), "is damaged at 0:10"},
        {write("info-only.mp3", infoOnly), "holds no sound"},
        {silence, "is silent where the wave is not"},
        {w, "is not MPEG audio"},
        {write("empty.mp3", {}), "is empty"},
        {encode("twolame --quiet -b 192", w, "layer2.mp2"), "is Layer II, not Layer III"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out.string());
        const check::Verdict v = check::checkOutput(c.out.string(), w.string(), Layer::III);
        EXPECT_FALSE(v.passed);
        EXPECT_EQ(v.reason.rfind(c.reason, 0), 0u) << v.reason;
    }
}

} // namespace
