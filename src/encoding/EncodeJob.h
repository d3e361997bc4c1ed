// The current file's encode job: ten program-wide texts of the unit `status`.
// Filled by PrepareEncodeJob, shown by the status dialog and turned into the
// encoder's command line by its timer. Win32-free.
#pragma once
#include <string>

struct TEncodeJob {
    std::string EncoderPath;    // the encoder program, never quoted
    std::string SourcePath;     // High: quoted; Low: plain
    std::string OutputPath;     // High: quoted; Low: plain
    std::string ModeSwitch;     // "", " -MONO", " -M0" .. " -M3"
    std::string SwitchA;        // " -PRIO=HIGHEST " or the bitrate switch
    std::string SwitchB;        // " -QUIT" or the joint-bits switch
    std::string SwitchC;        // the rate (High) or the layer (Low)
    std::string BitrateCaption; // label Bit
    std::string ModeCaption;    // label Moden
    std::string LayerCaption;   // label Laye
};

// Empty at program start; every field keeps its value until a job sets it again.
extern TEncodeJob EncodeJob;
