/*
 * Builds the main window and brings the program to its starting state. The constructor creates the
 * controls from fixed coordinates, assembles the menu, connects events to handlers through wire,
 * publishes the window in Instalize and then hands FormCreate to Loaded. FormCreate fills the
 * shared texts WinDir, ChannelMode and PlayerOwner, sets the list selections and calls
 * LoadOptions. That order matters: handlers and the global pointer are in place before any
 * start-up code runs, and defaults are set before options are loaded.
 */
#include "app/Main.h"

#include "app/WinDir.h"

using namespace forms;

// Empty until FormCreate runs, so code that builds paths from it has to wait for the window to be
// loaded.
std::string WinDir;
std::string ChannelMode;
std::string PlayerOwner;
// Stays null while the controls are being built; the constructor sets it only in its body, after
// every member exists.
TInstalize* Instalize = nullptr;

namespace mainwindow {
const char* const kCaption = "Korvanth's Vexa Encoder v1.0 Beta 3 (Build 20)";
const char* const kAppTitle = "Korvanths's Vexa encoder";
const char* const kDesignedSavedir = "C:\\Program Files\\Vexa Encoder\\";
} // namespace mainwindow

namespace {

// Yellow is the default for text on the window's black background; the controls that need another
// colour name it in their own description. Fields not set here keep the defaults of FontSpec.
FontSpec windowFont() {
    FontSpec f;
    f.name = "MS Sans Serif";
    f.height = -11;
    f.color = clYellow;
    f.charset = DEFAULT_CHARSET;
    return f;
}

FormLook mainLook() {
    FormLook l;
    l.caption = mainwindow::kCaption;
    // The controls have absolute positions, so the size must hold them all: the lowest boxes end
    // at 464 + 41 = 505 of 514, and the right-hand ones at 504 + 193 = 697 of 706. A control that
    // is moved or added has to fit the same space.
    l.at = {mainwindow::kDesignedLeft, mainwindow::kDesignedTop, 706, 514};
    l.border = Border::Single;
    l.sysMenu = true;
    l.minimize = true;
    l.maximize = false;
    l.back = clBlack;
    l.font = windowFont();
    l.windowsAtFirstShow = true;
    return l;
}

// Index 0 is " 4 Bit" and index 3 is "16 Bit". The leading space pads the one-digit entries to the
// width of the others.
const ListOptions kJointItems{.itemHeight = 13, .items = {" 4 Bit", " 8 Bit", "12 Bit", "16 Bit"}};
// The order counts: FormCreate picks the default by position, so an entry inserted before "128
// KBit/S" would shift that default to another bitrate.
const ListOptions kBitsItems{.itemHeight = 13,
                             .items = {" 48 KBit/S", " 56 KBit/S", " 64 KBit/S", " 80 KBit/S", " 94 KBit/S",
                                       "112 KBit/S", "128 KBit/S", "160 KBit/S", "192 KBit/S", "224 KBit/S",
                                       "256 KBit/S", "320 KBit/S"}};
// Pairs of description and mask separated by bars. The first pair has the same mask, *.wav, that
// the Files list is built with, so the two agree at start-up.
const char* const kFilter = "Wave files (*.wav)|*.wav|All files (*.*)|*.*";

} // namespace

// The window description: every group box and control at its place, with its caption,
// colours and place in the tab order.
TInstalize::TInstalize()
    : Form(mainLook()),
      GroupBox1(*this, {.at = {8, 8, 377, 449}, .caption = "File Source : ", .tab = 3, .text = clLime}),
      GroupBox8(*this, {.at = {392, 8, 105, 57}, .caption = "Wave file : ", .tab = 10, .text = clLime}),
      GroupBox6(*this, {.at = {392, 72, 105, 57}, .caption = "Encoding Quality : ", .tab = 8, .text = clLime}),
      GroupBox2(*this, {.at = {392, 136, 105, 73}, .caption = "MPEG Layer : ", .tab = 4, .text = clLime}),
      GroupBox3(*this, {.at = {392, 216, 105, 89}, .caption = "Channel mode : ", .tab = 5, .text = clLime}),
      GroupBox4(*this, {.at = {392, 312, 105, 57}, .caption = "Joint Select : ", .tab = 6, .text = clLime}),
      GroupBox5(*this, {.at = {392, 376, 105, 81}, .caption = "Bitrate : ", .tab = 7, .text = clLime}),
      GroupBox7(*this, {.at = {504, 8, 193, 449}, .caption = "File list : ", .tab = 9, .text = clLime}),
      GroupBox9(*this, {.at = {8, 464, 377, 41}, .caption = "Save Vexa in : ", .tab = 11, .text = clLime}),
      GroupBox10(*this, {.at = {392, 464, 305, 41}, .caption = "What to do ... ", .tab = 12, .text = clLime}),

      Compfiles(*this, {.at = {344, 8, 113, 193}, .tab = 13, .back = clWindow, .visible = false},
                {.itemHeight = 13}),
      Play2(GroupBox7, {.at = {16, 392, 25, 17}, .caption = "|>", .text = clYellow}),
      Pause2(GroupBox7, {.at = {48, 392, 25, 17}, .caption = "| |", .text = clYellow}),
      Stop2(GroupBox7, {.at = {80, 392, 25, 17}, .caption = "X", .text = clYellow}),
      remove(GroupBox7, {.at = {8, 416, 177, 25}, .caption = "Remove from list", .text = clYellow}),
      Gauge2(GroupBox7, {.at = {112, 392, 73, 17}}),
      files2(GroupBox7, {.at = {8, 16, 177, 369}, .tab = 0, .text = clYellow, .back = clBlack},
             {.multiSelect = true, .itemHeight = 13, .drawnText = true}),
      Stereo(GroupBox3, {.at = {8, 16, 89, 17}, .caption = "Stereo", .tab = 0, .text = clYellow}, {.checked = true}),
      Joints(GroupBox3, {.at = {8, 32, 89, 17}, .caption = "Joint Stereo", .tab = 1, .text = clYellow}),
      Dual(GroupBox3, {.at = {8, 48, 81, 17}, .caption = "Dual mono", .tab = 2, .text = clYellow}),
      Mono(GroupBox3, {.at = {8, 64, 81, 17}, .caption = "Mono", .tab = 3, .text = clYellow}),
      Play(GroupBox1, {.at = {200, 392, 25, 17}, .caption = "|>", .text = clYellow}),
      Pause(GroupBox1, {.at = {232, 392, 25, 17}, .caption = "| |", .text = clYellow}),
      Stop(GroupBox1, {.at = {264, 392, 25, 17}, .caption = "X", .text = clYellow}),
      Add(GroupBox1, {.at = {192, 416, 177, 25}, .caption = "Add to list", .text = clYellow}),
      Gauge1(GroupBox1, {.at = {296, 392, 73, 17}}),
      Files(GroupBox1, {.at = {192, 40, 177, 345}, .tab = 0, .text = clYellow, .back = clBlack}, "*.wav", 13),
      Player(),
      Drive(*this, {.at = {16, 24, 177, 19}, .tab = 1, .text = clYellow, .back = clBlack}),
      Dir(*this, {.at = {16, 48, 177, 401}, .tab = 0, .text = clYellow, .back = clBlack}, 16),
      Filter(*this, {.at = {200, 24, 177, 21}, .tab = 2, .text = clYellow, .back = clBlack}, kFilter),
      Layer1(GroupBox2, {.at = {8, 16, 73, 17}, .caption = "Layer I", .tab = 0, .text = clYellow}),
      Layer2(GroupBox2, {.at = {8, 32, 73, 17}, .caption = "Layer II", .tab = 1, .text = clYellow}),
      Layer3(GroupBox2, {.at = {8, 48, 81, 17}, .caption = "Layer III", .tab = 2, .text = clYellow},
             {.checked = true}),
      Joint(GroupBox4, {.at = {8, 16, 89, 33}, .tab = 0, .text = clBlack, .back = clWindow, .enabled = false},
            kJointItems),
      Bits(GroupBox5, {.at = {8, 16, 89, 57}, .tab = 0, .text = clBlack, .back = clWindow}, kBitsItems),
      High(GroupBox6, {.at = {8, 16, 89, 17}, .caption = "High (slow)", .tab = 0, .text = clYellow}),
      Low(GroupBox6, {.at = {8, 32, 81, 17}, .caption = "Low (quick)", .tab = 1, .text = clYellow},
          {.checked = true}),
      Delete(GroupBox8, {.at = {8, 32, 81, 17}, .caption = "Delete wave", .tab = 0, .text = clYellow}),
      Keep(GroupBox8, {.at = {8, 16, 89, 17}, .caption = "Keep the file", .tab = 1, .text = clYellow},
           {.checked = true}),
      choose(GroupBox9, {.at = {264, 16, 49, 17}, .caption = "Choose", .text = clYellow}),
      save(GroupBox9, {.at = {320, 16, 49, 17}, .caption = "Save", .text = clYellow}),
      Savedir(GroupBox9,
              {.at = {8, 16, 249, 17}, .caption = mainwindow::kDesignedSavedir, .tab = 0, .text = clYellow},
              {.sunken = true}),
      Encode(GroupBox10, {.at = {8, 16, 145, 17}, .caption = "Encode the wave file(s)", .text = clYellow}),
      madeit(GroupBox10, {.at = {168, 16, 129, 17}, .caption = "Who made this", .text = clYellow}),

      Files1("&File"), SaveOptions1("S&ave Options"), N1("-"), exit("E&xit"), Help1("&Help"),
      About1("&About"), Timer(0) {
    // The menu items are members of the window, so they live as long as the menu that lists them.
    // N1, whose caption is a single dash, stands between saving the options and leaving.
    Files1.Add(SaveOptions1).Add(N1).Add(exit);
    Help1.Add(About1);
    MainMenu1.Add(Files1).Add(Help1);
    SetMenu(MainMenu1);
    // Comes before Loaded, so that the handlers are already connected when FormCreate changes
    // controls or LoadOptions runs.
    wire();
    // Set before Loaded as well: code reached from FormCreate can then use the global pointer
    // instead of finding null.
    Instalize = this;
    Loaded(on(&TInstalize::FormCreate));
}

TInstalize::~TInstalize() {
    // Clears the pointer only if it still names this window, so destroying one instance cannot
    // wipe out a pointer to another.
    if (Instalize == this) Instalize = nullptr;
}

// Binds a handler method to this window and returns it in the form the events take. The closure
// keeps the bare `this` pointer, so it must not be called after the window is gone.
Notify TInstalize::on(void (TInstalize::*method)(Component*)) {
    return [this, method](Component* sender) { (this->*method)(sender); };
}

// The wiring of events to handlers, all in one place.
void TInstalize::wire() {
    Drive.OnChange = on(&TInstalize::DriveChange);
    Dir.OnChange = on(&TInstalize::DirChange);
    Filter.OnChange = on(&TInstalize::FilterChange);
    Add.OnClick = on(&TInstalize::AddClick);
    remove.OnClick = on(&TInstalize::RemoveClick);
    // A drop brings a list of paths besides the sender, which the signature accepted by `on` has
    // no room for; hence a closure of its own.
    OnDropFiles = [this](Component* sender, const std::vector<std::string>& paths) {
        FormDropFiles(sender, paths);
    };
    Files.OnChange = on(&TInstalize::FilesChange);
    files2.OnClick = on(&TInstalize::files2Click);
    Play.OnClick = on(&TInstalize::PlayClick);
    Pause.OnClick = on(&TInstalize::PauseClick);
    Stop.OnClick = on(&TInstalize::StopClick);
    Play2.OnClick = on(&TInstalize::Play2Click);
    Pause2.OnClick = on(&TInstalize::Pause2Click);
    Stop2.OnClick = on(&TInstalize::Stop2Click);
    Timer.OnTimer = on(&TInstalize::TimerTimer);
    High.OnClick = on(&TInstalize::HighClick);
    Low.OnClick = on(&TInstalize::LowClick);
    Stereo.OnClick = on(&TInstalize::StereoClick);
    Joints.OnClick = on(&TInstalize::JointsClick);
    Dual.OnClick = on(&TInstalize::DualClick);
    Mono.OnClick = on(&TInstalize::MonoClick);
    choose.OnClick = on(&TInstalize::ChooseClick);
    save.OnClick = on(&TInstalize::Button14Click);
    // The menu item and the Save button share one handler, so both ways of saving stay the same.
    // The handler cannot count on the sender being a button.
    SaveOptions1.OnClick = on(&TInstalize::Button14Click);
    Encode.OnClick = on(&TInstalize::EncodeClick);
    madeit.OnClick = on(&TInstalize::madeitClick);
    // Shared with the "Who made this" button in the same way.
    About1.OnClick = on(&TInstalize::madeitClick);
    exit.OnClick = on(&TInstalize::exitClick);
}

void TInstalize::FormCreate(Component*) {
    // The system's text up to its terminating zero; a failed call leaves it empty.
    char buffer[256] = {};
    // The size given is one less than the array, which leaves the last byte free for the
    // terminator set below.
    GetWindowsDirectoryA(buffer, 255);
    buffer[255] = '\0';
    WinDir = buffer;
    // Has to agree with the Stereo button, which the window description creates checked. Setting
    // the text here does not touch the buttons, so a change of default must be made in both
    // places.
    ChannelMode = "Stereo";
    Joint.SetItemIndex(4);      // one past the last item: nothing selected
    Bits.SetItemIndex(6);       // "128 KBit/S"
    WinDir = windowsDirWithSlash(WinDir);
    // Runs after the defaults above; called earlier, any selection it made in these lists would be
    // overwritten by them.
    LoadOptions();
    // Empty means that neither of the two previews holds the player yet.
    PlayerOwner.clear();
    CenterOnScreen();
}

void TInstalize::exitClick(Component*) {
    Close();
}
