// Long batch benchmark: runs a batch of tiny waves through the real program (or through the
// bare program that makes the same calls), and samples what the process holds every 50
// files: private bytes, working set, GDI and USER objects, kernel handles. Prints the curve
// and the growth after the first 20 files.
// Each sample is taken while the file's status dialog is up and its encoder runs (see Holder).
// Usage: longbatch_sampler program <wave folder> <count> <output folder> [vexa.exe]
//        longbatch_sampler bare <wave folder> <count> <output folder> <bare_batch.exe> <encoder>
// The waves are w0001.wav ...; the outputs w0001.mp3 ... (Low quality, Layer III).
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ProcessCounts.h"
#include "ProgramDriver.h"

namespace {

std::string numbered(int i, const char* ext) {
    char name[32];
    std::snprintf(name, sizeof name, "w%04d.%s", i, ext);
    return name;
}

bool exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

struct Sample {
    int files;
    probe::Counts c;
};

std::size_t logLines(const std::string& path) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return 0;
    std::size_t lines = 0;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(h, buffer, sizeof buffer, &got, nullptr) && got > 0)
        lines += static_cast<std::size_t>(std::count(buffer, buffer + got, '\n'));
    CloseHandle(h);
    return lines;
}

void touch(const std::string& path) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
}

// Every sample is taken at the same point of a file's work: its status dialog is up and the
// program waits for its encoder, which the stand-in holds (VEXA_FAKE_HOLD) until the sample
// is taken. Encoders pass freely while the hold file exists.
class Holder {
public:
    Holder(HANDLE process, std::string out) : process_(process), out_(std::move(out)) { touch(go()); }
    std::string go() const { return out_ + "go.txt"; }
    std::string log() const { return out_ + "log.txt"; }

    // Holds the encoder of a file from `k` on; returns the file whose encoder is held (0: the
    // process ended or nothing came in two minutes).
    int holdFrom(int k) {
        if (k > 1 && !waitFor([&] { return exists(out_ + numbered(k - 1, "mp3")); })) return 0;
        DeleteFileA(go().c_str());
        for (;;) {
            int started = 0;
            if (!waitFor([&] {
                    started = static_cast<int>(logLines(log()));
                    return started >= k;
                }))
                return 0;
            // Held when its output stays missing: an encoder that had passed the hold writes at once.
            Sleep(100);
            if (!exists(out_ + numbered(started, "mp3")) && static_cast<int>(logLines(log())) == started) return started;
            k = started + 1;
        }
    }
    void release() { touch(go()); }

private:
    template <class F>
    bool waitFor(F done) {
        for (DWORD start = GetTickCount(); GetTickCount() - start < 120000;) {
            if (done()) return true;
            if (WaitForSingleObject(process_, 5) == WAIT_OBJECT_0) return done();
        }
        return false;
    }
    HANDLE process_;
    std::string out_;
};

// Growth after the first sample: the mean of the last three samples against the first.
double growth(const std::vector<Sample>& s, double (*value)(const probe::Counts&)) {
    const std::size_t n = std::min<std::size_t>(3, s.size() - 1);
    double tail = 0;
    for (std::size_t i = s.size() - n; i < s.size(); ++i) tail += value(s[i].c);
    return tail / static_cast<double>(n) - value(s.front().c);
}

double privateMiB(const probe::Counts& c) { return c.privateMiB; }
double workingSetMiB(const probe::Counts& c) { return c.workingSetMiB; }
double gdi(const probe::Counts& c) { return static_cast<double>(c.gdi); }
double user(const probe::Counts& c) { return static_cast<double>(c.user); }
double handles(const probe::Counts& c) { return static_cast<double>(c.handles); }

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (!((mode == "program" && (argc == 5 || argc == 6)) || (mode == "bare" && argc == 7))) {
        std::fprintf(stderr, "usage: longbatch_sampler program <waves> <count> <out> [vexa.exe]\n"
                             "       longbatch_sampler bare <waves> <count> <out> <bare_batch.exe> <encoder>\n");
        return 2;
    }
    const std::string waves = std::string(argv[2]) + "\\";
    const int count = std::atoi(argv[3]);
    const std::string out = std::string(argv[4]) + "\\";

    // The stand-in encoder's record of each start and its hold file, beside the outputs.
    SetEnvironmentVariableA("VEXA_FAKE_LOG", (out + "log.txt").c_str());
    SetEnvironmentVariableA("VEXA_FAKE_HOLD", (out + "go.txt").c_str());
    touch(out + "go.txt");
    std::unique_ptr<drive::Program> program;
    PROCESS_INFORMATION bare{};
    HANDLE process = nullptr;
    DWORD pid = 0;
    if (mode == "program") {
        program = std::make_unique<drive::Program>(argc == 6 ? std::string(argv[5]) : drive::programPath());
        if (!program->main()) {
            std::fprintf(stderr, "the program did not come up\n");
            return 1;
        }
        for (int i = 1; i <= count; ++i)
            if (!program->addEntry(waves, numbered(i, "wav"))) return 1;
        if (!program->setOutputDir(out)) return 1;
        pid = program->pid();
    } else {
        STARTUPINFOA si{};
        si.cb = sizeof si;
        std::string line = "\"" + std::string(argv[5]) + "\" \"" + argv[2] + "\" " + argv[3] + " \"" + argv[4] +
                           "\" \"" + argv[6] + "\"";
        if (!CreateProcessA(argv[5], &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &bare)) {
            std::fprintf(stderr, "cannot start %s\n", argv[5]);
            return 1;
        }
        pid = bare.dwProcessId;
    }
    process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ | SYNCHRONIZE, FALSE, pid);
    if (!process) {
        std::fprintf(stderr, "cannot open process %lu\n", pid);
        return 1;
    }

    LARGE_INTEGER f, t0, t1;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t0);
    if (program) program->pressEncode();

    Holder holder(process, out);
    std::vector<int> points{20};
    for (int k = 50; k <= count; k += 50) points.push_back(k);
    std::vector<Sample> samples;
    bool first = true;
    std::printf("%6s %12s %12s %6s %6s %8s\n", "file", "private MiB", "working MiB", "GDI", "USER", "handles");
    for (int k : points) {
        const int held = holder.holdFrom(k);
        if (held == 0) {
            std::fprintf(stderr, "the encoder of file %d did not come\n", k);
            return 1;
        }
        Sample s{held, probe::countsOf(process, pid)};
        holder.release();
        if (!s.c.ok) {
            std::fprintf(stderr, "cannot read the process's counters\n");
            return 1;
        }
        if (first) {
            std::printf("# private: %s; GDI: %s; USER: %s; handles: %s\n", s.c.privateHow.c_str(), s.c.gdiHow.c_str(),
                        s.c.userHow.c_str(), s.c.handlesHow.c_str());
            first = false;
        }
        std::printf("%6d %12.2f %12.2f %6ld %6ld %8ld\n", held, s.c.privateMiB, s.c.workingSetMiB, s.c.gdi, s.c.user,
                    s.c.handles);
        std::fflush(stdout);
        samples.push_back(s);
    }
    if (program) {
        const drive::MessageBoxSeen box = drive::answerMessageBox(pid, 20, 120000);
        if (box.text != "All done !!") {
            std::fprintf(stderr, "the batch ended with \"%s\" (%s)\n", box.text.c_str(), box.title.c_str());
            return 1;
        }
        PostMessageA(program->main(), WM_CLOSE, 0, 0);
        program->exitCode();
    } else {
        WaitForSingleObject(bare.hProcess, 60000);
        CloseHandle(bare.hThread);
        CloseHandle(bare.hProcess);
    }
    QueryPerformanceCounter(&t1);
    CloseHandle(process);

    const double seconds = static_cast<double>(t1.QuadPart - t0.QuadPart) / static_cast<double>(f.QuadPart);
    std::printf("%d files in %.1f s\n", count, seconds);
    // Flat: within 1 MiB or 1 % for memory, within 1 % for objects.
    struct Row {
        const char* name;
        double (*value)(const probe::Counts&);
        bool memory;
    };
    const Row rows[] = {{"private bytes", privateMiB, true},  {"working set", workingSetMiB, true},
                        {"GDI objects", gdi, false},         {"USER objects", user, false},
                        {"kernel handles", handles, false}};
    bool flat = true;
    std::printf("growth after file %d (mean of the last three samples):\n", samples.front().files);
    for (const Row& r : rows) {
        const double g = growth(samples, r.value);
        const double base = r.value(samples.front().c);
        const double allowed = r.memory ? std::max(1.0, base / 100) : base / 100;
        const bool ok = g <= allowed;
        flat = flat && ok;
        std::printf("  %-15s %+9.2f%s (allowed %.2f)%s\n", r.name, g, r.memory ? " MiB" : "", allowed,
                    ok ? "" : "  GROWS");
    }
    std::printf("%s\n", flat ? "flat" : "not flat");
    return 0;
}
