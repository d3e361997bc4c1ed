// The 32-bit encoders' entry point (linked with -e), built without SSE2: it checks the
// processor before the C runtime starts and runs anything built with SSE2 (its own start-up,
// static constructors, main).
#include <windows.h>

#include "Sse2Check.h"

extern "C" int mainCRTStartup(void);

namespace {

bool hasSse2() { return IsProcessorFeaturePresent(PF_XMMI64_INSTRUCTIONS_AVAILABLE) != FALSE; }

void writeError(const char* text, size_t size) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, static_cast<DWORD>(size), &written, nullptr);
}

} // namespace

extern "C" int vexaEntry(void) {
  if (const int code = vexa::enc::refuseWithoutSse2(VEXA_PROGRAM, hasSse2, writeError)) ExitProcess(static_cast<UINT>(code));
  return mainCRTStartup();
}
