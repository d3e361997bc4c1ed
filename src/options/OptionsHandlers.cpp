// The options file behind the main window: LoadOptions, the options step of
// FormCreate, and Button14Click behind "Save" and "S&ave Options".
#include "app/Main.h"
#include "forms/Dialogs.h"
#include "forms/FileAccessWin32.h"
#include "forms/TextFileWin32.h"
#include "forms/WideText.h"
#include "options/Options.h"
#include "options/OptionsPlace.h"

namespace {

using options::Radio;

// The main window's controls as the options see them.
class MainWindowOptions : public options::OptionsWindow {
public:
    explicit MainWindowOptions(TInstalize& w) : w_(w) {}

    std::string savedirCaption() override { return forms::Utf8FromAnsi(w_.Savedir.Caption()); }
    void setSavedirCaption(const std::string& caption) override { w_.Savedir.SetCaption(forms::AnsiFromUtf8(caption)); }
    bool checked(Radio r) override { return radio(r).Checked(); }
    // The layer's rule: checking an unchecked radio unchecks its group and runs its handler.
    void setChecked(Radio r, bool on) override { radio(r).SetChecked(on); }
    std::string caption(Radio r) override { return radio(r).Caption(); }
    std::string channelMode() override { return ChannelMode; }
    void setChannelMode(const std::string& mode) override { ChannelMode = mode; }
    bool jointEnabled() override { return w_.Joint.Enabled(); }
    void setJointEnabled(bool on) override { w_.Joint.SetEnabled(on); }
    int jointIndex() override { return w_.Joint.ItemIndex(); }
    void setJointIndex(int index) override { w_.Joint.SetItemIndex(index); }
    int bitsIndex() override { return w_.Bits.ItemIndex(); }
    void setBitsIndex(int index) override { w_.Bits.SetItemIndex(index); }

private:
    forms::RadioButton& radio(Radio r) {
        switch (r) {
        case Radio::Keep: return w_.Keep;
        case Radio::Delete: return w_.Delete;
        case Radio::High: return w_.High;
        case Radio::Low: return w_.Low;
        case Radio::Layer1: return w_.Layer1;
        case Radio::Layer2: return w_.Layer2;
        case Radio::Layer3: return w_.Layer3;
        case Radio::Stereo: return w_.Stereo;
        case Radio::Joints: return w_.Joints;
        case Radio::Dual: return w_.Dual;
        case Radio::Mono: return w_.Mono;
        }
        return w_.Stereo;
    }

    TInstalize& w_;
};

// The options file of this start or save, its folder made; at start the settings of an
// earlier file are carried into a new own file.
std::string optionsPath(bool forStart) {
    forms::SystemFileAccess access;
    const options::OptionsPlace place =
        options::chooseOptionsPlace(WinDir, forms::SystemUserFolders(), access, forStart);
    if (!place.folder.empty()) access.makeFolder(place.folder);
    if (!place.carryFrom.empty()) access.copyOver(place.carryFrom, place.file);
    return place.file;
}

// Never writes over the old file in place: a failure part-way leaves it as it was.
void writeOptions(const std::string& path, const options::Options& o) {
    forms::SafeTextFile file(path);
    for (const std::string& line : options::optionLines(o)) file.WriteLine(line);
    file.Commit();
}

} // namespace

void TInstalize::LoadOptions() {
    // The file object closes the file on every path, so a failed read never keeps
    // it from being saved later in this run.
    const std::string path = optionsPath(true);
    forms::TextFile file(path);
    if (!file.Reset()) {
        writeOptions(path, options::Options{});
        Savedir.SetCaption("C:\\");
        return;
    }
    MainWindowOptions window(*this);
    options::applyOptions(file.Reader(), window, forms::Utf8FromSystemAnsi);
    file.Close();
}

void TInstalize::Button14Click(Component*) {
    MainWindowOptions window(*this);
    writeOptions(optionsPath(false), options::collectOptions(window));
    forms::MessageDlg("Vexa options and destination directory saved", forms::MsgType::Information, forms::mbOK);
}
