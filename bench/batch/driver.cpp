// Benchmark driver: the real program encodes a batch of waves in Low quality. Prints the
// seconds from pressing Encode to the "All done !!" box.
// Usage: bench_batch_driver <folder with w01.wav ...> <count> <output folder> [program]
// (the program of this build tree unless another one is named)
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ProgramDriver.h"

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: bench_batch_driver <wave folder> <count> <output folder> [program]\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "\\";
    const int count = std::atoi(argv[2]);
    const std::string out = std::string(argv[3]) + "\\";
    drive::Program p(argc == 5 ? std::string(argv[4]) : drive::programPath());
    if (!p.main()) {
        std::fprintf(stderr, "the program did not come up\n");
        return 1;
    }
    for (int i = 1; i <= count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "w%02d.wav", i);
        if (!p.addEntry(folder, name)) return 1;
    }
    if (!p.setOutputDir(out)) return 1;
    LARGE_INTEGER f, t0, t1;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t0);
    p.pressEncode();
    const drive::MessageBoxSeen box = drive::answerMessageBox(p.pid(), 2, 30 * 60 * 1000);
    QueryPerformanceCounter(&t1);
    PostMessageA(p.main(), WM_CLOSE, 0, 0);
    p.exitCode();
    if (box.text != "All done !!") {
        std::fprintf(stderr, "the batch ended with \"%s\" (%s)\n", box.text.c_str(), box.title.c_str());
        return 1;
    }
    std::printf("%.3f\n", static_cast<double>(t1.QuadPart - t0.QuadPart) / f.QuadPart);
    return 0;
}
