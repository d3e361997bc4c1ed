// Runs the output check on one file and prints its verdict and the sound measure's worst
// window: for the tests and for setting the threshold from measurements.
// Usage: check_tool <encoded file> <wave> <1|2|3>
#include <cstdio>
#include <cstdlib>

#include "check/OutputCheck.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: check_tool <encoded file> <wave> <layer 1-3>\n");
        return 2;
    }
    const auto layer = static_cast<vexa::enc::Layer>(std::atoi(argv[3]));
    const check::Verdict v = check::checkOutput(argv[1], argv[2], layer);
    std::printf("%s\t%.2f\t%s\n", v.passed ? "pass" : "fail", v.soundWorst, v.reason.c_str());
    return v.passed ? 0 : 1;
}
