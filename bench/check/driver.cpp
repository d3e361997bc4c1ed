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
    if (!drive::addNumberedWaves(p, folder, count)) return 1;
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
    return drive::printBatchSeconds(p, 60 * 60 * 1000);
}
