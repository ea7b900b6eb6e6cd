//===- framework/pixmaps/CPixels.cpp - Descriptor of a rectangle of pixels -===//
#include "framework/pixmaps/CPixels.h"

#include <cstring>

#include "framework/support/Memory.h"

namespace Tarvo {

// Keeps the array of plane pointers inside a pixel descriptor. Capacity is rounded up to groups of
// four and not stored, so releasing the array recomputes its size from planeCount, which must
// therefore keep matching the array held. Copying duplicates the pointers, not the pixels behind
// them.
unsigned long CPixels::ArrayBytes(int32_t count) {
  return count <= 0 ? 0 : static_cast<unsigned long>((count + 3) / 4) * 4 * sizeof(uint8_t*);
}

CPixels::CPixels(const CPixels& other) { *this = other; }

CPixels& CPixels::operator=(const CPixels& other) {
  // Without this test SetPlanes would null the pointers before they were copied onto themselves.
  if (this == &other)
    return *this;
  SetPlanes(other.firstPlane, other.planeCount);
  if (planeCount > 0)
    std::memcpy(planes, other.planes, sizeof(uint8_t*) * planeCount);
  bitOffset = other.bitOffset;
  left = other.left;
  top = other.top;
  width = other.width;
  height = other.height;
  rowBits = other.rowBits;
  rowBytes = other.rowBytes;
  columnBits = other.columnBits;
  columnBytes = other.columnBytes;
  return *this;
}

CPixels::~CPixels() {
  if (planes != nullptr)
    ObjFree(planes, ArrayBytes(planeCount));
}

void CPixels::SetPlanes(int32_t first, int32_t count) {
  if (count < 0)
    count = 0;
  if (count != planeCount) {
    unsigned long oldBytes = ArrayBytes(planeCount), newBytes = ArrayBytes(count);
    // Going from 5 to 8 planes keeps the array, as both round to eight pointers; 4 to 5 replaces
    // it. The new array is obtained before the old one is released.
    if (oldBytes != newBytes) {
      void* p = newBytes == 0 ? nullptr : ObjAlloc(newBytes);
      if (planes != nullptr)
        ObjFree(planes, oldBytes);
      planes = static_cast<uint8_t**>(p);
    }
    planeCount = count;
  }
  firstPlane = first;
  for (int32_t i = 0; i < count; ++i)
    planes[i] = nullptr;
}

void CPixels::SetEmpty() {
  if (planes != nullptr)
    ObjFree(planes, ArrayBytes(planeCount));
  planes = nullptr;
  bitOffset = left = top = width = height = firstPlane = planeCount = 0;
  rowBits = 0;
  rowBytes = columnBits = columnBytes = 0;
}

} // namespace Tarvo
