// The program's main block.
#include "about/about.h"
#include "app/Main.h"
#include "files/dirchoose.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    forms::Application& app = forms::app();
    app.Initialize(instance);
    app.SetTitle(mainwindow::kAppTitle);
    int code = 0;
    try {
        TInstalize mainWindow;                 // becomes the application's main window
        // Declared after mainWindow and therefore destroyed before it, when the block ends
        // normally or through an exception.
        Tchoosedir chooserInstance;            // hidden start-up instances
        choosedir = &chooserInstance;
        TAboutBox aboutInstance;
        AboutBox = &aboutInstance;
        code = app.Run();
        // Both pointers are cleared while their windows still exist, so nothing that runs during
        // destruction can reach a dead window through them.
        AboutBox = nullptr;
        choosedir = nullptr;
    } catch (const std::exception& e) {
        app.ShowException(e.what());
        return 1;
    }
    return code;
}
