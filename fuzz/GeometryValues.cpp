// GeometryValues.cpp - fuzzes the script-UI geometry values made from text:
// Bounds, Dimension, Margins and Point from array and object literals. Every
// input either builds a value of the right length or throws the toolkit's
// error; nothing else may happen.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "scriptruntime/nbcore/String.h"
#include "wendlin/geometry/GeometryValues.h"
#include "wendlin/support/RuntimeError.h"

namespace {

template <typename T>
void Build(const NbCore::Variant& text, uint32_t expected) {
  try {
    T* value = new T(text);
    uint32_t n = 0;
    if (value->getLength(n) != 0 || n != expected) {
      std::abort();
    }
    for (uint32_t i = 0; i < n; ++i) {
      NbCore::Variant entry;
      if (value->getByIndex(i, entry) != 0) {
        std::abort();
      }
    }
    value->release();
  } catch (const Wendlin::RuntimeError&) {
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) {
    return 0;
  }
  const NbCore::Variant text(NbCore::Encoder::get("UTF-8")->decode(
      std::string_view(reinterpret_cast<const char*>(data), size)));
  Build<Wendlin::Bounds>(text, 4);
  Build<Wendlin::Margins>(text, 4);
  Build<Wendlin::Dimension>(text, 2);
  Build<Wendlin::Point>(text, 2);
  return 0;
}
