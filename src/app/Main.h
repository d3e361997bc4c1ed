// The main window TInstalize: one member per control, group box, menu item and timer,
// one method per handler. The handlers live with their subsystems:
//   app/Main.cpp                 FormCreate, exitClick
//   encoding/SettingsHandlers.cpp  StereoClick JointsClick DualClick MonoClick HighClick LowClick
//   options/OptionsHandlers.cpp  LoadOptions, Button14Click
//   encoding/EncodeHandlers.cpp  EncodeClick
//   files/BrowserHandlers.cpp    DriveChange DirChange FilterChange AddClick RemoveClick FormDropFiles
//   files/ChooseHandlers.cpp     ChooseClick
//   preview/PreviewHandlers.cpp  PlayClick PauseClick StopClick Play2Click Pause2Click Stop2Click
//                                TimerTimer files2Click FilesChange
//   about/AboutHandlers.cpp      madeitClick
#pragma once
#include "forms/FileControls.h"
#include "forms/Forms.h"
#include "forms/MediaPlayer.h"

#include <string>
#include <vector>

// Program-wide values.
extern std::string WinDir;       // the Windows directory, "\" rule applied; set once at start-up
extern std::string ChannelMode;  // caption of the chosen channel-mode radio button
extern std::string PlayerOwner;  // "player1", "player2" or empty

using forms::Component;

class TInstalize : public forms::Form {
public:
    TInstalize();
    ~TInstalize() override;

    // Group boxes first: they are the parents of the controls below.
    forms::GroupBox GroupBox1, GroupBox8, GroupBox6, GroupBox2, GroupBox3, GroupBox4, GroupBox5,
        GroupBox7, GroupBox9, GroupBox10;

    // The controls, in the order of the window description.
    forms::ListBox Compfiles;
    forms::TToolbarButton97 Play2, Pause2, Stop2, remove;
    forms::TGauge Gauge2;
    forms::ListBox files2;
    forms::RadioButton Stereo, Joints, Dual, Mono;
    forms::TToolbarButton97 Play, Pause, Stop, Add;
    forms::TGauge Gauge1;
    forms::TFileListBox Files;
    TMediaPlayer Player;
    forms::TDriveComboBox Drive;
    forms::TDirectoryListBox Dir;
    forms::TFilterComboBox Filter;
    forms::RadioButton Layer1, Layer2, Layer3;
    forms::ListBox Joint, Bits;
    forms::RadioButton High, Low, Delete, Keep;
    forms::TToolbarButton97 choose, save;
    forms::StaticText Savedir;
    forms::TToolbarButton97 Encode, madeit;

    // Non-visual components.
    forms::MainMenu MainMenu1;
    forms::MenuItem Files1, SaveOptions1, N1, exit, Help1, About1;
    forms::TTimer Timer;

    // Start-up and shut-down.
    void FormCreate(Component* Sender);
    void exitClick(Component* Sender);
    // Settings.
    void StereoClick(Component* Sender);
    void JointsClick(Component* Sender);
    void DualClick(Component* Sender);
    void MonoClick(Component* Sender);
    void HighClick(Component* Sender);
    void LowClick(Component* Sender);
    // Options.
    void LoadOptions();
    void Button14Click(Component* Sender);
    // Encoding.
    void EncodeClick(Component* Sender);
    // Browser and batch list.
    void DriveChange(Component* Sender);
    void DirChange(Component* Sender);
    void FilterChange(Component* Sender);
    void AddClick(Component* Sender);
    void RemoveClick(Component* Sender);
    void FormDropFiles(Component* Sender, const std::vector<std::string>& Paths);
    void ChooseClick(Component* Sender);
    // Preview.
    void PlayClick(Component* Sender);
    void PauseClick(Component* Sender);
    void StopClick(Component* Sender);
    void Play2Click(Component* Sender);
    void Pause2Click(Component* Sender);
    void Stop2Click(Component* Sender);
    void TimerTimer(Component* Sender);
    void files2Click(Component* Sender);
    void FilesChange(Component* Sender);
    // About.
    void madeitClick(Component* Sender);

private:
    void wire();
    forms::Notify on(void (TInstalize::*method)(Component*));
};

// The main window, set when it is created and kept for the program's life.
extern TInstalize* Instalize;

// Texts of the window that other parts read back.
namespace mainwindow {
extern const char* const kCaption;
extern const char* const kAppTitle;
extern const char* const kDesignedSavedir;
constexpr int kDesignedLeft = 203;
constexpr int kDesignedTop = 111;
} // namespace mainwindow
