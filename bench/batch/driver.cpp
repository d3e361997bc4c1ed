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
    if (!drive::addNumberedWaves(p, folder, count)) return 1;
    if (!p.setOutputDir(out)) return 1;
    return drive::printBatchSeconds(p, 30 * 60 * 1000);
}
