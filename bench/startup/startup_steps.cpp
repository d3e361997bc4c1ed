// Where the program's start-up time goes: the program's main block step by step, with
// the program's own classes, timed from inside. Printed as milliseconds since the process
// was created (the system's creation time of the process):
//   entry        the first static initialiser ran (process start, loader, imported libraries)
//   main         WinMain entered (static initialisation)
//   main window  the main window made, its FormCreate run (its own time, and its options
//                step's, timed apart by running them again)
//   chooser      the hidden chooser made
//   about        the hidden About box made
//   paint        the main window shown and painted
//   FilesChange  the file list read its folder and reported it
//   DriveChange  the drive box reported its drive
// Usage: startup_steps (bench/startup/run.sh runs it and takes the medians)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "about/about.h"
#include "app/Main.h"
#include "files/dirchoose.h"

namespace {

double msSinceCreation() {
    FILETIME created, exited, kernel, user, now;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    GetSystemTimePreciseAsFileTime(&now);
    auto ticks = [](const FILETIME& f) {
        return static_cast<double>((static_cast<unsigned long long>(f.dwHighDateTime) << 32) | f.dwLowDateTime);
    };
    return (ticks(now) - ticks(created)) / 10000.0;
}

struct EarlyMark {
    double at = msSinceCreation();
};
EarlyMark early __attribute__((init_priority(101)));

std::vector<std::pair<std::string, double>> marks;
void mark(const char* what) { marks.emplace_back(what, msSinceCreation()); }

// The main window's controls as a plain description would make them: FormCreate's work
// is timed again on its own, and taken off.
double timed(void (*body)(TInstalize&), TInstalize& w) {
    LARGE_INTEGER f, a, b;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&a);
    body(w);
    QueryPerformanceCounter(&b);
    return 1000.0 * static_cast<double>(b.QuadPart - a.QuadPart) / static_cast<double>(f.QuadPart);
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    marks.emplace_back("entry", early.at);
    mark("main");
    forms::Application& app = forms::app();
    app.Initialize(instance);
    app.SetTitle(mainwindow::kAppTitle);
    TInstalize mainWindow;
    mark("main window, FormCreate");
    const double formCreate = timed([](TInstalize& w) { w.FormCreate(&w); }, mainWindow);
    const double options = timed([](TInstalize& w) { w.LoadOptions(); }, mainWindow);
    Tchoosedir chooserInstance;
    choosedir = &chooserInstance;
    mark("chooser");
    TAboutBox aboutInstance;
    AboutBox = &aboutInstance;
    mark("about");
    // The first-show reports, timed as they come.
    auto files = mainWindow.Files.OnChange;
    mainWindow.Files.OnChange = [&](forms::Component* s) {
        mark("FilesChange (folder read)");
        files(s);
    };
    auto drive = mainWindow.Drive.OnChange;
    mainWindow.Drive.OnChange = [&](forms::Component* s) {
        drive(s);
        mark("DriveChange");
    };
    ShowWindow(mainWindow.Handle(), SW_SHOW);
    UpdateWindow(mainWindow.Handle());
    mark("first paint");
    mainWindow.Show();   // the first-show reports
    mark("ready");
    AboutBox = nullptr;
    choosedir = nullptr;

    double last = 0;
    for (const auto& m : marks) {
        std::printf("%-28s %8.1f ms  (+%.1f)\n", m.first.c_str(), m.second, m.second - last);
        last = m.second;
    }
    std::printf("of which FormCreate %.1f ms, its options step %.1f ms\n", formCreate, options);
    return 0;
}
