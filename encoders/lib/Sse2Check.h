#pragma once
// The 32-bit encoders do their floating point with SSE2: on a processor without it they would
// stop at the first such instruction. They check first, before any other code of theirs runs
// (the check's unit is built without SSE2, and the programs start there: see the platform's
// entry point). Plain C: no heap, no runtime, which has not started yet.
#include <cstddef>

namespace vexa::enc {

using FeatureCheck = bool (*)();
using TextWriter = void (*)(const char* text, size_t size);

// 0 when `hasSse2` says the processor has it; otherwise writes one line naming `program`
// through `write` and returns the exit code.
int refuseWithoutSse2(const char* program, FeatureCheck hasSse2, TextWriter write);

} // namespace vexa::enc
