// The encoders on a processor without SSE2: one line on the console and a failing exit code,
// before anything else; with SSE2 not a word. The processor's answer is stubbed.
#include <gtest/gtest.h>

#include <string>

#include "Sse2Check.h"

using namespace vexa::enc;

namespace {

std::string said;  // what the check wrote
void record(const char* text, size_t size) { said.append(text, size); }
bool without() { return false; }
bool with() { return true; }

} // namespace

TEST(Sse2Check, RefusesAProcessorWithoutSse2InOneLine) {
  said.clear();
  EXPECT_EQ(refuseWithoutSse2("Bladeenc", with, record), 0);
  EXPECT_EQ(said, "");
  EXPECT_NE(refuseWithoutSse2("Codec", without, record), 0);
  EXPECT_EQ(said, "Codec: this processor has no SSE2, which this program needs\n");
  said.clear();
  const std::string longName(300, 'x');  // cut, never past the line's room
  EXPECT_NE(refuseWithoutSse2(longName.c_str(), without, record), 0);
  EXPECT_EQ(said, std::string(128, 'x') + ": this processor has no SSE2, which this program needs\n");
}
