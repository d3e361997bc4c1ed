// Benchmark driver: the real program encodes a batch with chosen settings. Prints the
// seconds from pressing Encode to the "All done !!" box.
// Usage: bench_check_driver <folder with w01.wav ...> <count> <output folder> <high|low3|low2> <keep|delete>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ProgramDriver.h"

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: bench_check_driver <wave folder> <count> <output folder> <high|low3|low2> <keep|delete>\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "\\", out = std::string(argv[3]) + "\\";
    const int count = std::atoi(argv[2]);
    const std::string quality = argv[4], keep = argv[5];
    drive::Program p;
    if (!p.main()) {
        std::fprintf(stderr, "the program did not come up\n");
        return 1;
    }
    for (int i = 1; i <= count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "w%02d.wav", i);
        if (!p.addEntry(folder, name)) return 1;
    }
    bool ok = p.setOutputDir(out) && p.choose("Stereo") && p.chooseBitrate(6);  // 128 kbit/s
    if (quality == "high") {
        ok = ok && p.choose("High (slow)");
    } else {
        ok = ok && p.choose("Low (quick)") && p.choose(quality == "low2" ? "Layer II" : "Layer III");
    }
    ok = ok && p.choose(keep == "delete" ? "Delete wave" : "Keep the file");
    if (!ok) {
        std::fprintf(stderr, "a setting could not be chosen\n");
        return 1;
    }
    LARGE_INTEGER f, t0, t1;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t0);
    p.pressEncode();
    const drive::MessageBoxSeen box = drive::answerMessageBox(p.pid(), 2, 60 * 60 * 1000);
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
