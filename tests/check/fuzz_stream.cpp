// libFuzzer: the walk of an encoded file on arbitrary bytes, for each layer asked. It reads
// nothing past the bytes it is given (AddressSanitizer), fails only with a Failure, and what
// it reports holds together: sound frames back to back inside the file.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "check/Failure.h"
#include "check/MpegStream.h"

namespace {

struct Frames : check::FrameSink {
    uint64_t next = 0, count = 0, fileSize = 0;
    void frame(const uint8_t* data, size_t size, uint64_t index, uint64_t at) override {
        check::Header h;
        if (index != count || size < 4 || at + size > fileSize || (count > 0 && at != next)) __builtin_trap();
        if (!check::parseHeader(data, h) || h.base.length != size) __builtin_trap();
        next = at + size;
        ++count;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const size_t tail = size < 160 ? size : 160;
    for (vexa::enc::Layer layer : {vexa::enc::Layer::I, vexa::enc::Layer::II, vexa::enc::Layer::III}) {
        vexa::enc::MemorySource src(data, size);
        Frames frames;
        frames.fileSize = size;
        try {
            const check::StreamFacts f = check::walkStream(src, size, data + size - tail, tail, layer, frames);
            if (f.frames != frames.count) __builtin_trap();
        } catch (const check::Failure&) {
        }
    }
    return 0;
}
