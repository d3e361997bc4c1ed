// The options file with the real main window: what a KORVEX.INI in the Windows
// directory makes of the window at start-up, what a save writes, and what failures
// show and leave behind. The dialogs are answered and recorded through the seam.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "UnixCommand.h"
#include "app/Main.h"
#include "forms/Application.h"
#include "forms/Dialogs.h"
#include "forms/Form.h"

namespace {

// Runs the real main window against a real options file in the Windows directory. A test puts
// bytes, a directory or a lock at kIni, start() builds a TInstalize that reads it, and stateOf()
// turns the window into a State to compare. Saves go through the button or the menu, and are
// judged by the file's bytes, the absence of kTemp and the recorded messages. The file, the
// message responder and ChannelMode are shared by the whole process, so the fixture clears the
// first two around each test, and an old window goes before its successor is made.
std::string windowsDir() {
    char buffer[MAX_PATH] = {};
    GetWindowsDirectoryA(buffer, MAX_PATH);
    std::string dir = buffer;
    // A root such as "C:\" has 3 characters and already ends in a backslash; "C:\Windows" has 10
    // and needs one.
    if (dir.size() > 3) dir += "\\";
    return dir;
}

const std::string kIni = windowsDir() + "KORVEX.INI";
// A save writes its new contents under this name before they take the place of kIni. If one is
// left behind, a save did not finish or did not tidy up.
const std::string kTemp = kIni + ".new";
const std::string kDefaults = "C:\\\r\nKEEPFILE\r\nNONE\r\nLAYER3\r\nStereo\r\n4\r\n6\r\n";

// Searches by name so that it also finds a link to a device, which has no attributes to ask for.
// removeIni depends on this to notice a leftover link to /dev/full.
bool exists(const std::string& path) {
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(path.c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return false;
    FindClose(h);
    return true;
}

bool isDirectory(const std::string& path) {
    DWORD a = GetFileAttributesA(path.c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, so without the first test a missing path would
    // pass for a directory.
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// False means the file could not be opened, and bytes is then left alone; an empty file gives
// true. The fixture needs this difference to know whether there was a file to restore.
bool readFile(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

// A missing file and an empty one both give "", so tests that care about absence ask exists() as
// well.
std::string readBytes(const std::string& path) {
    std::string bytes;
    readFile(path, bytes);
    return bytes;
}

// Binary mode keeps the line ends exactly as the tables give them. The stream closes on return, so
// the file is complete and free before a window opens it.
void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

using unixside::runUnixOn;
using unixside::wineToUnix;

void removeIni() {
    // DeleteFile refuses a read-only file, so the attributes are reset first.
    SetFileAttributesA(kIni.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (isDirectory(kIni))
        RemoveDirectoryA(kIni.c_str());
    else
        DeleteFileA(kIni.c_str());
    // DeleteFile may fail on a link to /dev/full, and then the Unix rm removes it. Left in place,
    // it would make the saves of later tests fail.
    if (exists(kTemp) && !DeleteFileA(kTemp.c_str())) runUnixOn("/bin/rm -f", kTemp, false);
}

// The window's state in short texts, so a table can say what a file must give.
struct State {
    std::string savedir;
    // Names stand in the order of radios(), with single spaces, so an expected text must keep that
    // order: "Keep Low Layer3 Stereo".
    std::string checked;   // the checked radio buttons
    std::string disabled;  // the disabled radio buttons, and "Joint" when the list is
    std::string mode;      // ChannelMode
    // -1 means nothing is selected. The default file holds 4, which is not an entry of the joint
    // list, so a first start shows -1 here.
    int joint = -1;
    int bits = -1;
    // A start that gets through the file centres the window; one stopped by an error leaves it at
    // its designed place. This tells the two apart even when the other fields agree, as in
    // NumberTooLarge.
    std::string place;  // "centred" or "designed"
};

// A new field of State must be added here and to the printing below, or a difference in it would
// go unnoticed or unexplained.
bool operator==(const State& a, const State& b) {
    return a.savedir == b.savedir && a.checked == b.checked && a.disabled == b.disabled && a.mode == b.mode &&
           a.joint == b.joint && a.bits == b.bits && a.place == b.place;
}

std::ostream& operator<<(std::ostream& os, const State& s) {
    return os << "{savedir \"" << s.savedir << "\", checked \"" << s.checked << "\", disabled \"" << s.disabled
              << "\", mode \"" << s.mode << "\", joint " << s.joint << ", bits " << s.bits << ", " << s.place << "}";
}

// The pointers lead into the given window and are good only as long as it lives.
std::vector<std::pair<const char*, forms::RadioButton*>> radios(TInstalize& w) {
    return {{"Keep", &w.Keep},     {"Delete", &w.Delete}, {"High", &w.High},     {"Low", &w.Low},
            {"Layer1", &w.Layer1}, {"Layer2", &w.Layer2}, {"Layer3", &w.Layer3}, {"Stereo", &w.Stereo},
            {"Joints", &w.Joints}, {"Dual", &w.Dual},     {"Mono", &w.Mono}};
}

void append(std::string& list, const char* name) {
    if (!list.empty()) list += ' ';
    list += name;
}

State stateOf(TInstalize& w) {
    State s;
    s.savedir = w.Savedir.Caption();
    for (auto& [name, radio] : radios(w)) {
        if (radio->Checked()) append(s.checked, name);
        if (!radio->Enabled()) append(s.disabled, name);
    }
    if (!w.Joint.Enabled()) append(s.disabled, "Joint");
    // ChannelMode is a global, not a member of w, so this is the right value only while w is the
    // latest window.
    s.mode = ChannelMode;
    s.joint = w.Joint.ItemIndex();
    s.bits = w.Bits.ItemIndex();
    RECT r;
    GetWindowRect(w.Handle(), &r);
    // On a screen 1024 wide, a window 600 wide must have its left edge at (1024 - 600) / 2 = 212.
    // The division drops a half pixel, and the comparison is exact.
    const int cx = (GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left)) / 2;
    const int cy = (GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top)) / 2;
    if (r.left == cx && r.top == cy)
        s.place = "centred";
    else if (r.left == mainwindow::kDesignedLeft && r.top == mainwindow::kDesignedTop)
        s.place = "designed";
    else
        s.place = "elsewhere";
    return s;
}

// Presses "Save" with the mouse, as a user does.
void pressSave(TInstalize& w) {
    HWND h = w.save.Handle();
    SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageA(h, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
}

// The state of a first start.
State startState() { return {"C:\\", "Keep Low Layer3 Stereo", "Joint", "Stereo", -1, 6, "centred"}; }

// Works on a copy and returns it, so a table row can name just the field in which it differs from
// a first start. The lambdas capture nothing, which lets them convert to a plain function pointer.
State with(State s, void (*change)(State&)) {
    change(s);
    return s;
}

class OptionsWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The application has to be set up before the first form is made.
        forms::app().Initialize(GetModuleHandleA(nullptr));
        forms::app().SetTitle(mainwindow::kAppTitle);
        // Kept before the first SetUp deletes it, so that a settings file already on the machine
        // survives the tests.
        hadIni_ = readFile(kIni, savedIni_);
    }
    static void TearDownTestSuite() {
        // Whatever the last test left is removed first; then the old file returns, or none if
        // there was none.
        removeIni();
        if (hadIni_) writeBytes(kIni, savedIni_);
    }
    void SetUp() override {
        removeIni();
        // Every request is answered with OK at once, so no dialog waits for a person. An error
        // report is labelled as such before its type is looked at.
        forms::SetMessageResponder([this](const forms::MessageRequest& r) {
            const char* kind = r.errorReport                          ? "report: "
                               : r.type == forms::MsgType::Information ? "info: "
                                                                       : "other: ";
            messages.push_back(kind + r.text);
            return static_cast<int>(forms::mrOk);
        });
    }
    void TearDown() override {
        // The responder holds a pointer to this fixture, so it must go before the fixture does.
        forms::SetMessageResponder(nullptr);
        removeIni();
    }

    std::unique_ptr<TInstalize> start() {
        // Cleared before the constructor runs, since the constructor reads the file and may
        // already report an error. Afterwards messages holds what this start has said.
        messages.clear();
        return std::make_unique<TInstalize>();
    }

    std::vector<std::string> messages;
    // Static because GoogleTest makes a new fixture object for each test, while the saved file
    // must last for the whole suite.
    static inline bool hadIni_ = false;
    static inline std::string savedIni_;
};

using Messages = std::vector<std::string>;

// With no file present, the start creates one and shows the same state as reading those defaults
// would.
TEST_F(OptionsWindowTest, FirstStartWritesTheDefaultsSilently) {
    auto w = start();
    EXPECT_EQ(stateOf(*w), startState());
    EXPECT_EQ(messages, Messages{});
    EXPECT_EQ(readBytes(kIni), kDefaults);
    EXPECT_EQ(readBytes(kIni).size(), 43u);
    EXPECT_FALSE(exists(kTemp));
}

struct FileCase {
    const char* name;
    std::string file;
    State state;
    Messages messages;
};

const std::string k5 = "C:\\\r\nKEEPFILE\r\nNONE\r\nLAYER3\r\nStereo\r\n";  // five good lines
// 33 characters whose plain value is 5. The table expects 0, so the last digit does not count.
const std::string k33 = std::string(32, '0') + "5";

const std::vector<FileCase> kFiles = {
    {"Defaults", kDefaults, startState(), {}},
    {"OnlyFiveLines", "D:\\Enc\\\r\nNONE\r\nNONE\r\nLAYER2\r\nMono\r\n",
     {"D:\\Enc\\", "Delete Low Layer2 Mono", "Joint", "Mono", 0, 0, "centred"}, {}},
    {"EmptyFile", "", {"", "Delete Low Layer3 Stereo", "Joint", "", 0, 0, "centred"}, {}},
    {"HighqualInLowerCase", "C:\\\r\nKEEPFILE\r\nhighqual\r\nLAYER3\r\nStereo\r\n4\r\n6\r\n", startState(), {}},
    {"StereoInLowerCase", "C:\\\r\nKEEPFILE\r\nNONE\r\nLAYER3\r\nstereo\r\n4\r\n6\r\n",
     with(startState(), [](State& s) { s.mode = "stereo"; }), {}},
    {"LetterOnLine6", "C:\\Out\r\nKEEPFILE\r\nNONE\r\nLAYER1\r\nMono\r\nx\r\n3\r\n",
     {"C:\\Out", "Keep Low Layer1 Mono", "Joint", "Mono", -1, 6, "designed"},
     {"report: Invalid numeric input."}},
    {"EmptyLine6Then6", k5 + "\r\n6\r\n", with(startState(), [](State& s) { s.bits = 0; }), {}},
    {"LineFeedsOnly", "C:\\\nKEEPFILE\nNONE\nLAYER3\nStereo\n4\n6\n",
     {"C:\\\nKEEPFILE\nNONE\nLAYER3\nStereo\n4\n6\n", "Delete Low Layer3 Stereo", "Joint", "", 0, 0, "centred"},
     {}},
    {"JointStereoWith1", "C:\\\r\nKEEPFILE\r\nNONE\r\nLAYER3\r\nJoint Stereo\r\n1\r\n6\r\n",
     {"C:\\", "Keep Low Layer3 Joints", "", "Joint Stereo", 1, 6, "centred"}, {}},
    {"HighQuality", "C:\\\r\nKEEPFILE\r\nHIGHQUAL\r\nLAYER3\r\nStereo\r\n4\r\n6\r\n",
     {"C:\\", "Keep High Layer3 Stereo", "Layer1 Layer2 Layer3 Joints Dual Joint", "Stereo", -1, 6, "centred"}, {}},
    {"HighQualityDualMono", "C:\\\r\nNONE\r\nHIGHQUAL\r\nLAYER1\r\nDual mono\r\n4\r\n11\r\n",
     {"C:\\", "Delete High Layer1 Dual", "Layer1 Layer2 Layer3 Joints Dual Joint", "Dual mono", -1, 11, "centred"},
     {}},
    {"Hexadecimal", k5 + "$2\r\n$B\r\n", with(startState(), [](State& s) {
         // "$2" is 2 and "$B" is 11. The joint list takes its index even while Stereo keeps it
         // disabled.
         s.joint = 2;
         s.bits = 11;
     }), {}},
    {"HexOutOfTheList", k5 + "$1F\r\n6\r\n", startState(), {}},
    {"PlusSign", k5 + "4\r\n+7\r\n", with(startState(), [](State& s) { s.bits = 7; }), {}},
    {"ThirtyThreeCharacterNumber", k5 + "4\r\n" + k33 + "\r\n", with(startState(), [](State& s) { s.bits = 0; }), {}},
    {"NumberTooLarge", k5 + "4\r\n2147483648\r\n", with(startState(), [](State& s) { s.place = "designed"; }),
     {"report: Invalid numeric input."}},
    {"CtrlZInTheMiddle", "E:\\\r\nKEEPFILE\r\nHIGH\x1aQUAL\r\nLAYER1\r\nMono\r\n4\r\n6\r\n",
     {"E:\\", "Keep Low Layer3 Stereo", "Joint", "", 0, 0, "centred"}, {}},
    {"NoFinalLineEnd", "C:\\\r\nKEEPFILE\r\nNONE\r\nLAYER2\r\nStereo\r\n4\r\n9",
     {"C:\\", "Keep Low Layer2 Stereo", "Joint", "Stereo", -1, 9, "centred"}, {}},
};

TEST_F(OptionsWindowTest, FilesGiveTheWindowTheirState) {
    for (const FileCase& c : kFiles) {
        SCOPED_TRACE(c.name);
        writeBytes(kIni, c.file);
        // The window lives for one round of the loop and is destroyed before the next file is
        // read.
        auto w = start();
        EXPECT_EQ(stateOf(*w), c.state);
        EXPECT_EQ(messages, c.messages);
        EXPECT_EQ(readBytes(kIni), c.file) << "reading never writes";
    }
}

// Settings made on the window as a user makes them.
struct Settings {
    const char* name;
    // Applied to a window from a first start, so bytes shows the defaults except where these steps
    // change them. The order counts, as some buttons enable or disable others.
    void (*apply)(TInstalize& w);
    std::string bytes;  // what a save writes
};

const std::vector<Settings> kSettings = {
    {"Unchanged", [](TInstalize&) {}, kDefaults},
    {"JointTwelveBit320",
     [](TInstalize& w) {
         w.Layer1.SetChecked(true);
         w.Joints.SetChecked(true);
         w.Joint.SetItemIndex(2);
         w.Bits.SetItemIndex(11);
     },
     "C:\\\r\nKEEPFILE\r\nNONE\r\nLAYER1\r\nJoint Stereo\r\n2\r\n11\r\n"},
    {"StereoWritesFourWhateverJointShows",
     [](TInstalize& w) {
         // Stereo leaves the joint list disabled, so the 2 is ignored and 4 is written.
         w.Joint.SetItemIndex(2);
         w.Delete.SetChecked(true);
     },
     "C:\\\r\nNONE\r\nNONE\r\nLAYER3\r\nStereo\r\n4\r\n6\r\n"},
    {"HighMonoOtherDirectory",
     [](TInstalize& w) {
         w.Savedir.SetCaption("D:\\Music out\\");
         w.High.SetChecked(true);
         w.Mono.SetChecked(true);
         w.Bits.SetItemIndex(0);
     },
     "D:\\Music out\\\r\nKEEPFILE\r\nHIGHQUAL\r\nLAYER3\r\nMono\r\n4\r\n0\r\n"},
    {"DualLayer2",
     [](TInstalize& w) {
         w.Layer2.SetChecked(true);
         w.Dual.SetChecked(true);
         w.Bits.SetItemIndex(5);
     },
     "C:\\\r\nKEEPFILE\r\nNONE\r\nLAYER2\r\nDual mono\r\n4\r\n5\r\n"},
    {"JointThenHigh",
     [](TInstalize& w) {
         w.Joints.SetChecked(true);
         w.Joint.SetItemIndex(0);
         // Choosing High after Joints leaves the joint list enabled, so its index 0 is written and
         // not the 4 of a disabled list.
         w.High.SetChecked(true);
     },
     "C:\\\r\nKEEPFILE\r\nHIGHQUAL\r\nLAYER3\r\nJoint Stereo\r\n0\r\n6\r\n"},
    {"NothingSelected",
     [](TInstalize& w) {
         w.Joints.SetChecked(true);
         // An empty selection is written as -1 and read back as -1, which selects nothing again.
         w.Joint.SetItemIndex(-1);
         w.Bits.SetItemIndex(-1);
     },
     "C:\\\r\nKEEPFILE\r\nNONE\r\nLAYER3\r\nJoint Stereo\r\n-1\r\n-1\r\n"},
};

// Save, start again: the same window, from the bytes the table gives.
TEST_F(OptionsWindowTest, SaveThenStartGivesTheSameWindow) {
    for (const Settings& c : kSettings) {
        SCOPED_TRACE(c.name);
        // Each round begins as a first start, so the settings of the round before cannot leak in.
        removeIni();
        auto w = start();
        c.apply(*w);
        // Taken before the save, so the comparison below would also catch a save that altered the
        // window.
        State saved = stateOf(*w);
        // A disabled joint list is saved as "nothing selected".
        if (!w->Joint.Enabled()) saved.joint = -1;
        pressSave(*w);
        // Exactly one message: the start was silent and the save reported success once.
        EXPECT_EQ(messages, Messages{"info: Vexa options and destination directory saved"});
        EXPECT_EQ(readBytes(kIni), c.bytes);
        EXPECT_FALSE(exists(kTemp));
        // The old window goes before the new one starts, so that ChannelMode comes from the file
        // just written.
        w.reset();
        auto again = start();
        EXPECT_EQ(stateOf(*again), saved);
        EXPECT_EQ(messages, Messages{});
    }
}

TEST_F(OptionsWindowTest, MenuItemSavesToo) {
    auto w = start();
    w->Mono.SetChecked(true);
    // The menu command as the menu sends it.
    SendMessageA(w->Handle(), WM_COMMAND, MAKEWPARAM(w->SaveOptions1.Command(), 0), 0);
    EXPECT_EQ(messages, Messages{"info: Vexa options and destination directory saved"});
    EXPECT_EQ(readBytes(kIni), "C:\\\r\nKEEPFILE\r\nNONE\r\nLAYER3\r\nMono\r\n4\r\n6\r\n");
}

// A bad number stops the reading; the file must not stay open, or this run could
// never save again.
TEST_F(OptionsWindowTest, SaveWorksAfterABadNumber) {
    writeBytes(kIni, k5 + "x\r\n6\r\n");
    auto w = start();
    EXPECT_EQ(messages, Messages{"report: Invalid numeric input."});
    messages.clear();
    pressSave(*w);
    EXPECT_EQ(messages, Messages{"info: Vexa options and destination directory saved"});
    // The first five lines were good and equal the defaults. Bits was not reached and kept its 6,
    // and the disabled joint list writes 4, so the bad file is replaced by the default 43 bytes.
    EXPECT_EQ(readBytes(kIni), kDefaults);
}

// Where Wine refuses the file: a directory of that name. Nothing is lost or left.
TEST_F(OptionsWindowTest, UnwritableOptionsFileIsAccessDenied) {
    // A directory can be neither read as a file nor replaced by one, so both the start and the
    // save run into it.
    ASSERT_TRUE(CreateDirectoryA(kIni.c_str(), nullptr));
    auto w = start();
    EXPECT_EQ(messages, Messages{"report: File access denied."});
    State s = stateOf(*w);
    EXPECT_EQ(s.savedir, mainwindow::kDesignedSavedir);
    EXPECT_EQ(s.place, "designed");
    EXPECT_FALSE(exists(kTemp));
    messages.clear();
    pressSave(*w);
    EXPECT_EQ(messages, Messages{"report: File access denied."});
    EXPECT_TRUE(isDirectory(kIni));
    EXPECT_FALSE(exists(kTemp));
}

// A file another program holds open for writing cannot be opened, so the start tries
// to create the defaults; that fails too, and the other program's file is left alone.
TEST_F(OptionsWindowTest, FileLockedByAWriterAtStartIsLeftAlone) {
    const std::string theirs = "D:\\Theirs\\\r\nNONE\r\n";
    writeBytes(kIni, theirs);
    // Sharing read and write is not enough for the start: it must still be refused while this
    // handle is open for writing.
    HANDLE writer = CreateFileA(kIni.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    auto w = start();
    // The lock has to last through the whole constructor, which both tries to read and tries to
    // create.
    CloseHandle(writer);
    EXPECT_EQ(messages, Messages{"report: File access denied."});
    EXPECT_EQ(stateOf(*w).place, "designed");
    EXPECT_EQ(stateOf(*w).savedir, mainwindow::kDesignedSavedir);
    EXPECT_EQ(readBytes(kIni), theirs);
    EXPECT_FALSE(exists(kTemp));
}

// Saves that fail part-way leave the previous file as it was, read as before at the
// next start, and a later save in the same run still works.
TEST_F(OptionsWindowTest, FailedSaveKeepsThePreviousFile) {
    const std::string previous = "D:\\Prev\\\r\nNONE\r\nHIGHQUAL\r\nLAYER3\r\nMono\r\n4\r\n3\r\n";
    writeBytes(kIni, previous);
    auto w = start();
    // The state that the previous file gives, kept as the measure for the restart further down.
    const State before = stateOf(*w);
    // Low and Stereo differ from the HIGHQUAL and Mono in the file, so a save that got through
    // would change its bytes.
    w->Low.SetChecked(true);
    w->Stereo.SetChecked(true);

    // Another program reading the file that lets nobody write or delete it.
    HANDLE holder =
        CreateFileA(kIni.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    messages.clear();
    pressSave(*w);
    // Released before the next part, which must fail for lack of space and not because of this
    // handle.
    CloseHandle(holder);
    EXPECT_EQ(messages, Messages{"report: File access denied."});
    EXPECT_EQ(readBytes(kIni), previous);
    EXPECT_FALSE(exists(kTemp));

    // A full disk while the new contents are written.
    ASSERT_TRUE(runUnixOn("/bin/ln -sf /dev/full", kTemp, true));
    messages.clear();
    pressSave(*w);
    EXPECT_EQ(messages, Messages{"report: I/O error 112."});
    EXPECT_EQ(readBytes(kIni), previous);
    // The link is removed the Unix way, so the later save finds the name free.
    runUnixOn("/bin/rm -f", kTemp, false);

    // The next start reads the old settings (ChannelMode is the program's one value,
    // so the old window goes first).
    w.reset();
    auto again = start();
    EXPECT_EQ(stateOf(*again), before);

    // And a save later in this run still works.
    again->Low.SetChecked(true);
    again->Stereo.SetChecked(true);
    messages.clear();
    pressSave(*again);
    EXPECT_EQ(messages, Messages{"info: Vexa options and destination directory saved"});
    EXPECT_EQ(readBytes(kIni), "D:\\Prev\\\r\nNONE\r\nNONE\r\nLAYER3\r\nStereo\r\n4\r\n3\r\n");
}

} // namespace
