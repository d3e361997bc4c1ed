// Fuzzes the text-file reader with arbitrary file contents. The first byte picks
// which reads are made (text or integer lines, in the order of its bits, as many as
// the second byte says); the rest is the file. Every read must end with a value or
// the numeric-input error; lines never hold a CR or a Ctrl+Z. Then the file's text
// lines, written back by the writer, must read back unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "forms/Errors.h"
#include "forms/TextFile.h"

namespace {
void check(bool ok) {
    if (!ok) std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const unsigned pattern = data[0];
    const unsigned reads = data[1] % 24;
    std::string bytes(reinterpret_cast<const char*>(data + 2), size - 2);

    std::vector<std::string> lines;
    {
        forms::MemorySource source(bytes, 1 + pattern % 64);
        forms::TextReader reader(source);
        for (unsigned i = 0; i < reads; ++i) {
            if (pattern & (1u << (i % 8))) {
                try {
                    (void)reader.readInteger();
                } catch (const forms::EInOutError& e) {
                    check(e.code() == 106);
                    break;
                }
            } else {
                std::string line = reader.readLine();
                check(line.find('\r') == std::string::npos && line.find('\x1a') == std::string::npos);
                lines.push_back(std::move(line));
            }
        }
    }

    forms::StringSink sink;
    forms::TextWriter writer(sink);
    for (const std::string& line : lines) writer.writeLine(line);
    writer.flush();
    forms::MemorySource again(sink.bytes);
    forms::TextReader reader(again);
    for (const std::string& line : lines) check(reader.readLine() == line);
    check(reader.atEnd());
    return 0;
}
