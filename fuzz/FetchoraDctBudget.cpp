// Fuzzes the judgement of a JPEG stream's cost from its markers, in memory
// and through the windowed reader a file is judged with; both must agree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fetchora/dct/DCTBudget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DCTCost cost;
  const DCTVerdict inMemory = DCTCheckBudget(data, size, &cost);
  const DCTReadAt read = [data, size](size_t at, uint8_t* into, size_t count) -> size_t {
    if (at >= size)
      return 0;
    const size_t n = count < size - at ? count : size - at;
    std::memcpy(into, data + at, n);
    return n;
  };
  const DCTVerdict windowed = DCTCheckBudget(read, size);
  if (inMemory != DCTVerdict::kNotJpeg && windowed != inMemory)
    std::abort();
  return 0;
}
