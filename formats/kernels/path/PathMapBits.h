// PathMapBits.h - addressing and setting the bits of a path map (internal to the path kernels).
#pragma once

#include "formats/kernels/path/BNPath.h"

#include <stdint.h>

namespace BNPathBits {

/// The row bytes of a QuickDraw map: the low 15 bits.
inline int32_t RowBytes(const BNPixMap& pm) { return pm.rowBytes & 0x7FFF; }

/// The absolute row and column of the map's local (0, 0).
inline VPoint MapTopLeft(const BNPathMap& map) {
  return {map.originV + map.pixMap.bounds.top, map.originH + map.pixMap.bounds.left};
}

/// The map's bounds in absolute pixels.
inline VRect AbsoluteBounds(const BNPathMap& map) {
  const Rect& b = map.pixMap.bounds;
  return VRect{b.top, b.left, b.bottom, b.right} + VPoint{map.originV, map.originH};
}

inline bool IsEmpty(const VRect& r) { return r.right <= r.left || r.bottom <= r.top; }

/// The first byte of local row y.
inline uint8_t* Row(const BNPathMap& map, int32_t y) {
  return map.pixMap.baseAddr + int64_t(y) * RowBytes(map.pixMap);
}

inline void SetBit(uint8_t* row, int32_t x) { row[x >> 3] |= uint8_t(0x80u >> (x & 7)); }

inline bool TestBit(const uint8_t* row, int32_t x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }

/// ORs count bits of a row from local column x on, 32 at a time where the
/// columns cover whole words (read as big-endian bit strings).
inline void SetBits(uint8_t* row, int32_t x, int32_t count) {
  int32_t end = x + count;
  while (x < end && (x & 31) != 0) {
    if ((x & 7) == 0 && end - x >= 8) {
      row[x >> 3] = 0xFF;
      x += 8;
    } else {
      SetBit(row, x++);
    }
  }
  for (; end - x >= 32; x += 32) {
    uint8_t* w = row + (x >> 3);
    w[0] = w[1] = w[2] = w[3] = 0xFF;
  }
  for (; end - x >= 8; x += 8) row[x >> 3] = 0xFF;
  while (x < end) SetBit(row, x++);
}

}  // namespace BNPathBits
