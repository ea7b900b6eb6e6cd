//===- framework/runtime/CPointL.h - A point of two 32-bit coordinates ----===//
//
// STAND-IN until the drawing code exists (which keeps its geometry with
// it): the point that scroll messages carry, horizontal then vertical.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_RUNTIME_CPOINTL_H
#define FRAMEWORK_RUNTIME_CPOINTL_H

#include <cstdint>

namespace Tarvo {

struct CPointL {
  int32_t h = 0;
  int32_t v = 0;

  constexpr CPointL() = default;
  constexpr CPointL(int32_t horizontal, int32_t vertical) : h(horizontal), v(vertical) {}
  friend constexpr bool operator==(const CPointL&, const CPointL&) = default;
};

} // namespace Tarvo

#endif
