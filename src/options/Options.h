// The options file KORVEX.INI: seven lines in the Windows directory holding the
// output directory and the encoder settings. What the lines mean and the order in
// which they are applied to the main window live here, free of any window code; the
// window is reached through OptionsWindow.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "forms/TextFile.h"

namespace options {

inline constexpr const char* kFileName = "KORVEX.INI";

// The options as written to the file. The output directory is held, and written, in
// UTF-8; the other lines are ASCII.
struct Options {
    std::string saveDir = "C:\\";
    bool keep = true;
    bool high = false;
    int layer = 3;  // 1, 2 or 3
    std::string channelMode = "Stereo";
    std::int32_t joint = 4;  // item index of the joint list, 4 when it is disabled
    std::int32_t bits = 6;   // item index of the bitrate list
};

// The seven lines of the file for these options, in order.
std::vector<std::string> optionLines(const Options& o);

// The radio buttons the options touch.
enum class Radio { Keep, Delete, High, Low, Layer1, Layer2, Layer3, Stereo, Joints, Dual, Mono };

// The main window as the options step and the save see it. The output directory's
// caption passes in UTF-8 both ways. Checking a radio
// follows the layer's rule: checking an unchecked one unchecks the others of its
// group and then runs its click handler.
class OptionsWindow {
public:
    virtual ~OptionsWindow() = default;
    virtual std::string savedirCaption() = 0;
    virtual void setSavedirCaption(const std::string& caption) = 0;
    virtual bool checked(Radio r) = 0;
    virtual void setChecked(Radio r, bool on) = 0;
    virtual std::string caption(Radio r) = 0;
    virtual std::string channelMode() = 0;
    virtual void setChannelMode(const std::string& mode) = 0;
    virtual bool jointEnabled() = 0;
    virtual void setJointEnabled(bool on) = 0;
    virtual int jointIndex() = 0;
    virtual void setJointIndex(int index) = 0;
    virtual int bitsIndex() = 0;
    virtual void setBitsIndex(int index) = 0;
};

// Turns a line 1 that is not valid UTF-8 into UTF-8: an earlier version wrote it in the
// system's ANSI code page.
using OldLineDecoder = std::function<std::string(const std::string&)>;

// Reads the seven lines and applies each to the window as soon as it is read; a line 1
// that is not valid UTF-8 goes through `oldLine` (by default read as Windows-1252). A
// read that fails raises and leaves the rest unapplied.
void applyOptions(forms::TextReader& reader, OptionsWindow& window, const OldLineDecoder& oldLine = {});

// The options the window shows, as a save writes them.
Options collectOptions(OptionsWindow& window);

} // namespace options
