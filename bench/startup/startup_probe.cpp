// Starts a program, measures the time from process start until its first window has
// been painted and its thread answers messages, and its peak working set; then closes it.
// Usage: startup_probe RUNS NAME=PROGRAM [NAME=PROGRAM ...]
// The programs run alternately, so all see the same machine load, each round starting with
// the next one; medians are printed.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Seek {
    DWORD pid;
    HWND found;
};

BOOL CALLBACK findVisible(HWND h, LPARAM p) {
    auto* s = reinterpret_cast<Seek*>(p);
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    if (pid == s->pid && IsWindowVisible(h) && !GetWindow(h, GW_OWNER)) {
        s->found = h;
        return FALSE;
    }
    return TRUE;
}

struct Sample {
    double ms;
    double peakMiB;
};

bool once(const std::string& program, Sample& out) {
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::string cmd = "\"" + program + "\"";
    LARGE_INTEGER freq, t0, t1;
    QueryPerformanceFrequency(&freq);
    QueryPerformanceCounter(&t0);
    if (!CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        std::fprintf(stderr, "cannot start %s\n", program.c_str());
        return false;
    }
    HWND window = nullptr;
    for (;;) {
        // Only the windows of the program's own thread: a walk over every window on the
        // desktop costs several wineserver calls a window, every millisecond, and the
        // starting program waits behind them for its own calls.
        Seek s{pi.dwProcessId, nullptr};
        EnumThreadWindows(pi.dwThreadId, findVisible, reinterpret_cast<LPARAM>(&s));
        // The window shows before its first paint; the thread answers a sent message
        // only once it is back in its loop, after the first UpdateWindow.
        DWORD_PTR r;
        if (s.found && SendMessageTimeoutA(s.found, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &r)) {
            window = s.found;
            break;
        }
        QueryPerformanceCounter(&t1);
        if ((t1.QuadPart - t0.QuadPart) / freq.QuadPart > 30) break;
        Sleep(1);
    }
    QueryPerformanceCounter(&t1);
    out.ms = 1000.0 * static_cast<double>(t1.QuadPart - t0.QuadPart) / static_cast<double>(freq.QuadPart);
    Sleep(300);   // let start-up work after the first paint settle
    PROCESS_MEMORY_COUNTERS pmc{};
    pmc.cb = sizeof pmc;
    GetProcessMemoryInfo(pi.hProcess, &pmc, sizeof pmc);
    out.peakMiB = static_cast<double>(pmc.PeakWorkingSetSize) / (1024.0 * 1024.0);
    if (window) PostMessageA(window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(pi.hProcess, 15000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return window != nullptr;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: startup_probe RUNS NAME=PROGRAM ...\n");
        return 2;
    }
    int runs = std::atoi(argv[1]);
    std::vector<std::string> names, programs;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        size_t eq = a.find('=');
        names.push_back(a.substr(0, eq));
        programs.push_back(a.substr(eq + 1));
    }
    std::vector<std::vector<double>> times(programs.size()), peaks(programs.size());
    Sample warm;
    for (auto& p : programs) once(p, warm);   // warm the file cache, not counted
    // Each round starts with another program, so every one takes every place in the order
    // equally often: a start right after another program's end pays for Wine tidying it up.
    for (int r = 0; r < runs; ++r) {
        for (size_t k = 0; k < programs.size(); ++k) {
            const size_t i = (k + static_cast<size_t>(r)) % programs.size();
            Sleep(300);   // the previous program's end settles
            Sample s;
            if (!once(programs[i], s)) return 1;
            times[i].push_back(s.ms);
            peaks[i].push_back(s.peakMiB);
        }
    }
    std::printf("%-12s %14s %14s\n", "program", "first paint ms", "peak WS MiB");
    for (size_t i = 0; i < programs.size(); ++i)
        std::printf("%-12s %14.1f %14.1f\n", names[i].c_str(), median(times[i]), median(peaks[i]));
    for (size_t i = 0; i < programs.size(); ++i) {
        std::vector<double> sorted = times[i];
        std::sort(sorted.begin(), sorted.end());
        std::printf("%-12s every run (ms, sorted):", names[i].c_str());
        for (double t : sorted) std::printf(" %.0f", t);
        std::printf("\n");
    }
    for (size_t i = 1; i < programs.size(); ++i) {
        std::printf("ratio %s/%s: time %.2f, peak working set %.2f\n", names[i].c_str(), names[0].c_str(),
                    median(times[i]) / median(times[0]), median(peaks[i]) / median(peaks[0]));
    }
    // On a busy machine the load swings the times several-fold from run to run; the best
    // run of each comes nearest to what the program itself costs.
    for (size_t i = 1; i < programs.size(); ++i) {
        std::printf("best of the runs %s/%s: %.2f (%.0f / %.0f ms)\n", names[i].c_str(), names[0].c_str(),
                    *std::min_element(times[i].begin(), times[i].end()) /
                        *std::min_element(times[0].begin(), times[0].end()),
                    *std::min_element(times[i].begin(), times[i].end()),
                    *std::min_element(times[0].begin(), times[0].end()));
    }
    // Within each round the programs ran one after the other under the same load: the
    // median of the rounds' own ratios is the steadiest figure on a busy machine.
    for (size_t i = 1; i < programs.size(); ++i) {
        std::vector<double> r;
        for (size_t k = 0; k < times[i].size(); ++k) r.push_back(times[i][k] / times[0][k]);
        std::printf("median of the rounds' ratios %s/%s: %.2f\n", names[i].c_str(), names[0].c_str(), median(r));
    }
    return 0;
}
