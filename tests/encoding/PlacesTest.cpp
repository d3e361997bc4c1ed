// Where a Low batch's codec copy goes, and what a batch checks before its first job, on a
// file system in memory: a person who may or may not write the Windows folder.
#include <gtest/gtest.h>

#include "StubFileAccess.h"
#include "encoding/BatchPreflight.h"
#include "encoding/CodecPlace.h"

namespace {

// Folders end in a backslash, since file names are added to them directly.
const std::string kWin = "C:\\Windows\\";
const std::string kLocal = "C:\\Users\\ann\\AppData\\Local\\";
const forms::UserFolders kFolders{kLocal, "C:\\Users\\ann\\AppData\\Roaming\\"};

} // namespace

// Each case builds the stub file system from its flags, calls placeCodec once and checks the
// returned path and the recorded copies. The Windows folder is preferred, the local one is the way
// out, and without a readable MP3.DAT neither helps.
TEST(CodecPlace, WhereTheCopyGoes) {
    struct Case {
        const char* name;
        bool winWritable, shipped, readable, local;
        bool ok;
        std::string run;  // and the one copy made
    } cases[] = {
        {"Windows folder writable", true, true, true, true, true, kWin + "Codec.exe"},
        {"refused: the person's own folder", false, true, true, true, true, kLocal + "Vexa Encoder\\Codec.exe"},
        {"refused, no MP3.DAT", false, false, false, true, false, ""},
        {"refused, MP3.DAT unreadable", false, true, false, true, false, ""},
        {"writable, no MP3.DAT", true, false, false, true, false, ""},
        {"refused, no local folder known", false, true, true, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StubFileAccess fs;
        // The local folder may be written in every case, so a failure comes from the source file
        // or the unknown folder, not from a refusal there.
        fs.writable.insert(kLocal);
        if (c.winWritable) fs.writable.insert(kWin);
        if (c.shipped) fs.files.insert(kWin + "MP3.DAT");
        if (!c.readable) fs.unreadable.insert(kWin + "MP3.DAT");
        // The roaming folder stays set even when the local one is empty, so that case also shows
        // it is not taken as a substitute.
        const forms::UserFolders folders{c.local ? kLocal : "", kFolders.appData};
        const encoding::CodecCopy got = encoding::placeCodec(kWin, folders, fs);
        EXPECT_EQ(got.ok, c.ok);
        EXPECT_EQ(got.run, c.run);
        if (c.ok) {
            // Copied as "Codec.EXE" and run as "Codec.exe": one file on Windows.
            const std::string copied = c.run.substr(0, c.run.size() - 3) + "EXE";
            // The whole list is compared, so a second recorded copy would fail too. Replacing the
            // last 3 letters turns C:\Windows\Codec.exe into C:\Windows\Codec.EXE.
            EXPECT_EQ(fs.copies, std::vector<std::string>{kWin + "MP3.DAT > " + copied});
        } else {
            EXPECT_TRUE(fs.copies.empty());
        }
    }
}

// An empty message means no problem was found. Low passes without the encoder and with the wave's
// folder refused; the last case breaks all three conditions and expects only the output folder's
// message.
TEST(BatchPreflight, SaysWhatCannotBeWrittenOrIsMissing) {
    const std::string waves = "D:\\Waves\\";
    struct Case {
        const char* name;
        bool high, outWritable, wavesWritable, encoder;
        std::string message;
    } cases[] = {
        {"Low, all well", false, true, true, false, ""},
        {"High, all well", true, true, true, true, ""},
        {"output folder refused", false, false, true, true,
         "The output folder C:\\ cannot be written. Choose another folder."},
        {"Low never writes beside the wave", false, true, false, false, ""},
        {"High writes beside the wave first", true, true, false, true,
         "The folder D:\\Waves\\ of song.wav cannot be written, and High quality writes there first. "
         "Choose Low quality, or move the wave."},
        {"High without its encoder", true, true, true, false,
         "The encoder C:\\Windows\\Bladeenc.exe is missing. Please reinstall."},
        {"the output folder is named first", true, false, false, false,
         "The output folder C:\\ cannot be written. Choose another folder."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StubFileAccess fs;
        if (c.outWritable) fs.writable.insert("C:\\");
        if (c.wavesWritable) fs.writable.insert(waves);
        fs.writable.insert("E:\\");
        if (c.encoder) fs.files.insert(kWin + "Bladeenc.exe");
        encoding::PreflightBatch b;
        b.high = c.high;
        b.outputDir = "C:\\";
        // A second folder that may be written, listed first: the refused one is still found.
        b.sources = {"E:\\tune.wav", waves + "song.wav"};
        // Names run parallel to sources: the message takes song.wav from the second entry here and
        // its folder from the second source.
        b.names = {"tune.wav", "song.wav"};
        b.encoder = kWin + "Bladeenc.exe";
        EXPECT_EQ(encoding::preflightProblem(b, fs), c.message);
    }
}
