/*
 * Asks the supplied check for SSE2 and, when it is missing, builds one message on the stack,
 * cutting the name at 128 characters so the reason fits.
 */
#include "Sse2Check.h"

namespace vexa::enc {

int refuseWithoutSse2(const char* program, FeatureCheck hasSse2, TextWriter write) {
  if (hasSse2()) return 0;
  static const char kReason[] = ": this processor has no SSE2, which this program needs\n";
  char line[256];
  size_t n = 0;
  for (const char* p = program; *p && n < 128; ++p) line[n++] = *p;
  for (const char* p = kReason; *p; ++p) line[n++] = *p;
  write(line, n);
  return 1;
}

} // namespace vexa::enc
