// Work run aside (a drop's tree read): it runs on another thread while the form, busy the
// while, answers what other threads and programs send it; its errors come back to the window
// thread, where the one dispatcher reports them.
#include "forms/Forms.h"
#include "forms/WorkAside.h"

#include <gtest/gtest.h>

#include <string>

using namespace forms;

namespace {

FormLook look(const char* caption) {
    FormLook l;
    l.caption = caption;
    l.at = {60, 60, 200, 100};
    l.border = Border::Single;
    return l;
}

class Aside : public ::testing::Test {
protected:
    static void SetUpTestSuite() { app().Initialize(); }
    Form form{look("aside")};
};

} // namespace

TEST_F(Aside, TheWorkRunsOnAnotherThreadWhileTheFormAnswers) {
    form.Show();
    DWORD workThread = 0;
    bool busy = false, cancelled = true;
    std::wstring caption;
    const bool done = RunAside(form, [&](const std::atomic<bool>& cancel) {
        workThread = GetCurrentThreadId();
        busy = form.Busy();
        cancelled = cancel;
        // Answered only if the window thread keeps taking sent messages meanwhile.
        wchar_t text[64] = {};
        SendMessageW(form.Handle(), WM_GETTEXT, 64, reinterpret_cast<LPARAM>(text));
        caption = text;
    });
    EXPECT_TRUE(done);
    EXPECT_NE(workThread, GetCurrentThreadId());
    EXPECT_TRUE(busy) << "drops and closes are held while the work runs";
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(caption, L"aside");
    EXPECT_FALSE(form.Busy());
}

TEST_F(Aside, AnErrorOfTheWorkIsRaisedOnTheWindowThread) {
    try {
        RunAside(form, [](const std::atomic<bool>&) { throw EInOutError(5); });
        ADD_FAILURE() << "nothing raised";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.code(), 5);
    }
    EXPECT_FALSE(form.Busy());
}
