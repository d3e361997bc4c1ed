#include "encoding/status.h"

#include "app/Main.h"
#include "encoding/SwitchTables.h"

using namespace forms;

namespace statusform {
const char* const kCaption = "Compressing -= Please Wait =-";
}

namespace {

FontSpec white(int characterHeight) {
    FontSpec f;
    f.name = "MS Sans Serif";
    f.height = -characterHeight;
    f.color = clWhite;
    return f;
}

FormLook statusLook() {
    FormLook l;
    l.caption = statusform::kCaption;
    l.at = {0, 0, 293, 173};  // placed at each showing
    l.border = Border::Dialog;
    l.minimize = false;
    l.maximize = false;
    l.back = clBlack;
    l.font = white(11);
    return l;
}

Look label(Rect at, const char* caption, int characterHeight) {
    Look l;
    l.at = at;
    l.caption = caption;
    l.text = clWhite;
    l.font = white(characterHeight);
    return l;
}

// The plain captions take their text's size; the five that show the job keep theirs.
const LabelOptions kAutoSize{.autoSize = true};
const LabelOptions kCentred{.align = LabelOptions::Center};

} // namespace

// Fixed-size labels: a longer path is cut off at the label's edge.
TStatusform::TStatusform(Form* owner)
    : Form(statusLook(), owner),
      Label1(*this, label({8, 16, 97, 20}, "Compressing:", 16), kAutoSize),
      From(*this, label({8, 40, 31, 16}, "From", 13), kAutoSize),
      Input(*this, label({8, 56, 257, 13}, "Input", 11)),
      Label3(*this, label({8, 72, 13, 13}, "To", 11), kAutoSize),
      Output(*this, label({8, 88, 257, 13}, "Output", 11)),
      GroupBox1(*this, label({8, 120, 81, 41}, " Bitrate ", 11)),
      Bit(GroupBox1, label({8, 16, 65, 17}, "Bit", 11), kCentred),
      GroupBox2(*this, label({104, 120, 81, 41}, " Mode ", 11)),
      Moden(GroupBox2, label({8, 16, 65, 17}, "Moden", 11), kCentred),
      GroupBox3(*this, label({200, 120, 81, 41}, " Layer ", 11)),
      Laye(GroupBox3, label({8, 16, 65, 17}, "Laye", 11), kCentred),
      Timer1(0) {
    Timer1.OnTimer = [this](Component* sender) { Timer1Timer(sender); };
    Loaded([this](Component* sender) { FormCreate(sender); });
}

void TStatusform::FormCreate(Component*) {
    Input.SetCaption(EncodeJob.SourcePath);
    Output.SetCaption(EncodeJob.OutputPath);
    Bit.SetCaption(EncodeJob.BitrateCaption);
    Moden.SetCaption(EncodeJob.ModeCaption);
    Laye.SetCaption(EncodeJob.LayerCaption);
    // The first tick comes once the modal run has begun and the dialog is painted.
    Timer1.SetInterval(1);
}

void TStatusform::Timer1Timer(Component*) {
    Timer1.SetInterval(0);  // once per dialog
    // The encoder's path is also named as the program to start, so an unquoted
    // Windows directory with blanks cannot start another program.
    if (Instalize->High.Checked())
        RunAndWait(encoding::highCommandLine(EncodeJob), 1, EncodeJob.EncoderPath, &NotStarted);
    else
        RunAndWait(encoding::lowCommandLine(EncodeJob), 0, EncodeJob.EncoderPath, &NotStarted);
    Close();
}

std::string PrepareEncodeJob(const std::string& Exe, const std::string& Source, const std::string& Output,
                      const std::string& BitrateText, const std::string& ModeText, const std::string& JointSwitch,
                      const std::string& LayerText) {
    encoding::FillEncodeJob(EncodeJob, Instalize->High.Checked(), Exe, Source, Output, BitrateText, ModeText,
                            JointSwitch, LayerText);
    return ShowStatusDialog<TStatusform>();
}
