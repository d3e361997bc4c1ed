// The unit `status`: the encode job, the status dialog shown while an encoder
// runs, and the process runner.
#pragma once
#include <memory>
#include <string>

#include "encoding/EncodeJob.h"
#include "encoding/RunAndWait.h"
#include "forms/Forms.h"

// "Compressing -= Please Wait =-": shows the job, and its one-shot timer runs the
// encoder and closes the dialog.
class TStatusform : public forms::Form {
public:
    explicit TStatusform(forms::Form* owner = nullptr);

    forms::Label Label1, From, Input, Label3, Output;
    forms::GroupBox GroupBox1;
    forms::Label Bit;
    forms::GroupBox GroupBox2;
    forms::Label Moden;
    forms::GroupBox GroupBox3;
    forms::Label Laye;
    forms::TTimer Timer1;

    std::string NotStarted;  // after the modal run: why the encoder could not be started, or empty

    void FormCreate(forms::Component* Sender);
    void Timer1Timer(forms::Component* Sender);
};

// Creates a fresh dialog of the class, centres it and runs it modally; returns when
// its modal run has ended, with why its encoder could not be started (empty when it ran).
// The dialog is freed afterwards: nothing refers to it.
template <class FormClass>
std::string ShowStatusDialog() {
    auto dialog = std::make_unique<FormClass>(forms::app().MainForm());
    dialog->CenterOnScreen();
    dialog->ShowModal();
    return dialog->NotStarted;
}

// Fills EncodeJob for one file from the settings (the quality read from the main
// window's `High`) and runs its job; returns when the encoder has ended, with why it could
// not be started (empty when it ran).
std::string PrepareEncodeJob(const std::string& Exe, const std::string& Source, const std::string& Output,
                      const std::string& BitrateText, const std::string& ModeText, const std::string& JointSwitch,
                      const std::string& LayerText);

namespace statusform {
extern const char* const kCaption;
}
