//===- fuzz/ScriptLiterals.cpp --------------------------------------------===//
//
// Feeds any bytes, as UTF-16 units, to the reader of object and array
// literals that resources and scripts hand over as text. A failure must say
// where it lies inside the text; a failed array parse leaves the array as
// it was.
//
//===----------------------------------------------------------------------===//
#include "scriptruntime/nbcore/LiveObject.h"
#include "scriptruntime/nbcore/String.h"
#include "scriptruntime/nbcore/Variant.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace NbCore;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16))
    return 0;
  std::u16string units(size / 2, u'\0');
  if (!units.empty())
    std::memcpy(units.data(), data, units.size() * 2);
  const String text(units);

  LiveObject* object = new LiveObject(String(), true);
  int32_t line = -1, offset = -1;
  if (object->parse(text, 0, &line, &offset) != 0 && (line < 0 || offset < 0 || size_t(offset) > units.size()))
    std::abort();
  object->release();

  Array array;
  (void)array.parse(String("[1]"), 0);
  line = offset = -1;
  if (array.parse(text, 0, &line, &offset) != 0) {
    if (line < 0 || offset < 0 || size_t(offset) > units.size() || array.length() != 1)
      std::abort();
  }
  return 0;
}
