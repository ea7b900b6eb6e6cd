// Fuzz target: arbitrary bytes as a PDF whose cross-reference streams are
// judged before the document is opened. A judged file never inflated past
// its limit, whatever the answer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "formats/handlers/pdf/engine/StreamJudge.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string why;
  uint64_t inflated = 0;
  const bool passed = kobrel::JudgeCrossReferenceStreams(data, size, why, &inflated);
  const uint64_t limit = kobrel::CrossReferenceLimit(size);
  if (passed ? (inflated > limit || !why.empty()) : why.empty())
    std::abort();
  // One step past the limit is where a refusal stops.
  if (!passed && inflated > limit + 16384)
    std::abort();
  return 0;
}
