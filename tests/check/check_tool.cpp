// Runs the output check and prints its verdict and the sound measure's worst window: for
// the tests and for setting the threshold from measurements.
// Usage: check_tool [--ahead] <encoded file> <wave> <1|2|3>
//        (--ahead: the wave read back first, as a batch reads it while its encoder runs,
//        and the time of the check alone printed after the verdict)
//        check_tool --list <file>   lines "<id><TAB><encoded file><TAB><wave><TAB><layer>"
// Prints "<id><TAB>pass|fail<TAB><worst dB><TAB><reason>" a line (the id "-" alone).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "check/OutputCheck.h"

namespace {

bool run(const std::string& id, const std::string& out, const std::string& wave, int layer) {
    const check::Verdict v = check::checkOutput(out, wave, static_cast<vexa::enc::Layer>(layer));
    std::printf("%s\t%s\t%.2f\t%s\n", id.c_str(), v.passed ? "pass" : "fail", v.soundWorst, v.reason.c_str());
    std::fflush(stdout);
    return v.passed;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--list") {
        std::ifstream list(argv[2]);
        std::string line;
        while (std::getline(list, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            std::istringstream f(line);
            std::string id, out, wave, layer;
            if (std::getline(f, id, '\t') && std::getline(f, out, '\t') && std::getline(f, wave, '\t') &&
                std::getline(f, layer))
                run(id, out, wave, std::atoi(layer.c_str()));
        }
        return 0;
    }
    if (argc == 5 && std::string(argv[1]) == "--ahead") {
        const auto layer = static_cast<vexa::enc::Layer>(std::atoi(argv[4]));
        auto ahead = check::readWaveAhead(argv[3], layer, false, false);
        ahead->finish();
        const auto start = std::chrono::steady_clock::now();
        const check::Verdict v = check::checkOutput(argv[2], argv[3], layer, 2, ahead.get());
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        std::printf("-\t%s\t%.2f\t%s\t%.3f s\n", v.passed ? "pass" : "fail", v.soundWorst, v.reason.c_str(), took.count());
        return v.passed ? 0 : 1;
    }
    if (argc != 4) {
        std::fprintf(stderr, "usage: check_tool <encoded file> <wave> <layer 1-3> | --list <file>\n");
        return 2;
    }
    return run("-", argv[1], argv[2], std::atoi(argv[3])) ? 0 : 1;
}
