// What a batch makes for every file, made and freed 1,000 times: the status dialog with its
// labels, group boxes and timer, shown modally until its timer has run the encoder and
// closed it, and the checks of the output file. Nothing may stay behind: no object the forms
// layer counts, no GDI object, window or kernel handle of the process. (A batch of 10,000
// files that left two icons per file would end in failures at the system's 10,000 a process.)
#include <gtest/gtest.h>

#include <windows.h>

#include "FakeEncoder.h"
#include "ProcessCounts.h"
#include "app/Main.h"
#include "encoding/FileChecks.h"
#include "encoding/status.h"
#include "forms/HeldObjects.h"

namespace {

struct Figures {
    int held[forms::kHeldKinds] = {};
    probe::Counts process;
};

Figures now() {
    Figures f;
    for (int k = 0; k < forms::kHeldKinds; ++k) f.held[k] = forms::heldObjects(static_cast<forms::Held>(k));
    f.process = probe::ownCounts();
    return f;
}

TEST(PerFileObjects, AThousandFilesGiveBackEverything) {
    ASSERT_NE(Instalize, nullptr);
    fake::ScratchDir dir{"perfile"};
    fake::writeFile(dir / "w.wav", "wave");
    // The encoder cannot be started: its dialog still runs its timer, tries and closes.
    EncodeJob.EncoderPath = dir / "no encoder.exe";
    EncodeJob.SourcePath = dir / "w.wav";
    EncodeJob.OutputPath = dir / "w.mp3";
    EncodeJob.BitrateCaption = "128 KBit/S";
    EncodeJob.ModeCaption = "Stereo";
    EncodeJob.LayerCaption = "Layer III";
    int dialogs = 0;
    auto oneFile = [&] {
        const encoding::FileState before = encoding::snapshot(EncodeJob.OutputPath);
        ShowStatusDialog<TStatusform>();
        const encoding::FileState after = encoding::snapshot(EncodeJob.OutputPath);
        EXPECT_FALSE(encoding::writtenSince(before, after));
        ++dialogs;
    };
    for (int i = 0; i < 20; ++i) oneFile();   // the layer's caches fill on first use
    const Figures start = now();
    ASSERT_TRUE(start.process.ok);
    ASSERT_GT(start.held[static_cast<int>(forms::Held::Window)], 0);
    ASSERT_GT(start.held[static_cast<int>(forms::Held::Icon)], 0) << "the dialogs show the program's icon";
    ASSERT_GT(start.process.gdi, 0) << start.process.gdiHow;
    ASSERT_GT(start.process.user, 0) << start.process.userHow;
    ASSERT_GT(start.process.handles, 0) << start.process.handlesHow;

    for (int i = 0; i < 1000; ++i) oneFile();
    const Figures end = now();
    EXPECT_EQ(dialogs, 1020);
    for (int k = 0; k < forms::kHeldKinds; ++k)
        EXPECT_EQ(end.held[k], start.held[k]) << forms::heldName(static_cast<forms::Held>(k));
    EXPECT_EQ(end.process.gdi, start.process.gdi) << "GDI objects (" << start.process.gdiHow << ")";
    EXPECT_EQ(end.process.user, start.process.user) << "USER objects (" << start.process.userHow << ")";
    EXPECT_EQ(end.process.handles, start.process.handles) << "kernel handles (" << start.process.handlesHow << ")";
}

} // namespace
