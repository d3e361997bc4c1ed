// The system libraries the layer loads at their first use: a library or function that is
// missing is an error of the layer naming it, which the dispatcher reports like any other.
#include "forms/Forms.h"
#include "forms/SystemLibraries.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace forms;

namespace {

struct Missing {
    const char* library;
    const char* function;
    std::vector<std::string> named;   // the report names these
};

const Missing kMissing[] = {
    {"NOSUCHLIB.DLL", "Anything", {"NOSUCHLIB.DLL"}},
    {"SHELL32.DLL", "NoSuchShellFunction", {"SHELL32.DLL", "NoSuchShellFunction"}},
};

TEST(SystemLibraries, AMissingLibraryOrFunctionIsReportedByName) {
    std::vector<MessageRequest> seen;
    const MessageResponder previous = SetMessageResponder([&](const MessageRequest& r) {
        seen.push_back(r);
        return static_cast<int>(mrOk);
    });
    for (const Missing& m : kMissing) {
        seen.clear();
        bool ranOn = false;
        dispatch([&](Component*) {
            SystemFunction(m.library, m.function);
            ranOn = true;
        }, nullptr);
        EXPECT_FALSE(ranOn) << m.library;
        ASSERT_EQ(seen.size(), 1u) << m.library;
        EXPECT_EQ(seen[0].type, MsgType::Error);
        for (const std::string& name : m.named) EXPECT_NE(seen[0].text.find(name), std::string::npos) << seen[0].text;
    }
    SetMessageResponder(previous);
}

// What the first use of each loads, as its callers use it.
TEST(SystemLibraries, LoadedAtFirstUse) {
    EXPECT_NE(SystemFunction("SHELL32.DLL", "DragQueryFileW"), nullptr);
    char text[128] = {};
    EXPECT_TRUE(forms::mciGetErrorStringA(MCIERR_INVALID_DEVICE_ID, text, sizeof text));
    EXPECT_STRNE(text, "");
    EXPECT_EQ(SystemLibrary("WINMM.DLL"), GetModuleHandleA("winmm.dll"));
    // Accepting drops only marks the window, as the shell does.
    HWND h = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    forms::DragAcceptFiles(h, TRUE);
    EXPECT_TRUE(GetWindowLongA(h, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    forms::DragAcceptFiles(h, FALSE);
    EXPECT_FALSE(GetWindowLongA(h, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    DestroyWindow(h);
}

} // namespace
