//===- platform/geom/PlatGeom.h - The drawing system's point and rectangle -===//
//
// 16-bit coordinates, vertical first, as the drawing system keeps them.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_GEOM_PLATGEOM_H
#define PLATFORM_GEOM_PLATGEOM_H

#include <cstdint>

namespace plat {

struct Point {
  int16_t v = 0;
  int16_t h = 0;
};

struct Rect {
  int16_t top = 0;
  int16_t left = 0;
  int16_t bottom = 0;
  int16_t right = 0;
};

} // namespace plat

#endif
