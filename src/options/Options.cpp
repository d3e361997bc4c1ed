/*
 * Converts the encoder settings between the lines of the options file, an Options value and the
 * main window's controls. A load goes from the reader straight to the window, line by line, while
 * a save collects an Options first and then turns it into lines. Both directions rely on the same
 * words and the same line order.
 */
#include "options/Options.h"

#include "forms/AnsiText.h"

namespace options {

namespace {
const char* const kKeep = "KEEPFILE";
const char* const kHigh = "HIGHQUAL";
const char* const kNone = "NONE";
const char* const kLayerWords[] = {"LAYER1", "LAYER2", "LAYER3"};
const Radio kLayerRadios[] = {Radio::Layer1, Radio::Layer2, Radio::Layer3};
const Radio kModeRadios[] = {Radio::Stereo, Radio::Joints, Radio::Dual, Radio::Mono};
constexpr int kJointNone = 4;  // one past the joint list's last item: nothing selected
} // namespace

std::vector<std::string> optionLines(const Options& o) {
    return {o.saveDir,
            o.keep ? kKeep : kNone,
            o.high ? kHigh : kNone,
            kLayerWords[(o.layer >= 1 && o.layer <= 3 ? o.layer : 3) - 1],
            o.channelMode,
            forms::formatInteger(o.joint),
            forms::formatInteger(o.bits)};
}

void applyOptions(forms::TextReader& reader, OptionsWindow& w, const OldLineDecoder& oldLine) {
    // Line 1 is UTF-8; an earlier version wrote it in the ANSI code page, which is seldom valid UTF-8.
    const std::string line1 = reader.readLine();
    if (ansi::IsUtf8(line1)) w.setSavedirCaption(line1);
    else w.setSavedirCaption(oldLine ? oldLine(line1) : ansi::Utf8OrCp1252(line1));

    // Only the exact word keeps the files; any other text selects Delete.
    if (reader.readLine() == kKeep) {
        w.setChecked(Radio::Keep, true);
        w.setChecked(Radio::Delete, false);
    } else {
        w.setChecked(Radio::Delete, true);
        w.setChecked(Radio::Keep, false);
    }

    if (reader.readLine() == kHigh) {
        w.setChecked(Radio::Low, false);
        w.setChecked(Radio::High, true);
    } else {
        w.setChecked(Radio::High, false);
        w.setChecked(Radio::Low, true);
    }

    const std::string layer = reader.readLine();
    // An unknown word matches nothing and leaves the layer radios as they were.
    for (int i = 0; i < 3; ++i)
        if (layer == kLayerWords[i]) w.setChecked(kLayerRadios[i], true);

    const std::string mode = reader.readLine();
    // Stored even when no radio's caption matches it.
    w.setChannelMode(mode);
    for (Radio r : kModeRadios) {
        if (w.caption(r) != mode) continue;
        w.setChecked(r, true);
        if (r == Radio::Joints) w.setJointEnabled(true);
    }

    // Set after the radios, since checking one may run its click handler; the file's indexes are
    // thus put in last.
    w.setJointIndex(reader.readInteger());
    w.setBitsIndex(reader.readInteger());
}

Options collectOptions(OptionsWindow& w) {
    Options o;
    o.saveDir = w.savedirCaption();
    o.keep = w.checked(Radio::Keep);
    o.high = w.checked(Radio::High);
    // The layer group always keeps one choice; Layer3 is the designed one.
    o.layer = 3;
    for (int i = 0; i < 3; ++i)
        if (w.checked(kLayerRadios[i])) {
            o.layer = i + 1;
            break;
        }
    o.channelMode = w.channelMode();
    // A disabled list is saved as 4, whatever item it still holds.
    o.joint = w.jointEnabled() ? w.jointIndex() : kJointNone;
    o.bits = w.bitsIndex();
    return o;
}

} // namespace options
