//===- framework/pixmaps/CPixels.h - Descriptor of a rectangle of pixels ---===//
//
// CPixels describes a rectangle of a pixmap as plain memory: one pointer per
// plane to the rectangle's top-left pixel, the bit offset of that pixel in
// its byte, the geometry, and the distance between rows. It is what every
// pixel kernel takes. It points into the pixmap's memory and does not own
// it; it is invalid once the pixmap is resized, emptied or destroyed.
//
// The plane-pointer array comes from the small-object heap in groups of
// four pointers. Its fields are public: kernels read them directly.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_PIXMAPS_CPIXELS_H
#define FRAMEWORK_PIXMAPS_CPIXELS_H

#include <cstdint>

namespace Tarvo {

class CPixels {
public:
  CPixels() = default;
  CPixels(const CPixels& other);
  CPixels& operator=(const CPixels& other);
  ~CPixels();

  void SetRowBytes(int32_t n) {
    rowBytes = n;
    rowBits = static_cast<int64_t>(n) * 8;
  }
  void SetColumnBits(int32_t n) {
    columnBits = n;
    columnBytes = n / 8;
  }
  /// Sizes the plane array for count planes (below 0 counts as 0) and sets
  /// every pointer to null.
  void SetPlanes(int32_t first, int32_t count);
  /// Releases the array and zeroes every field.
  void SetEmpty();

  uint8_t* Plane(int32_t i) const { return planes[i]; }
  uint8_t* Row(int32_t i, int32_t row) const {
    return planes[i] + static_cast<int64_t>(row) * rowBytes;
  }

  uint8_t** planes = nullptr;
  int32_t bitOffset = 0;
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t firstPlane = 0;
  int32_t planeCount = 0;
  int64_t rowBits = 0;
  int32_t rowBytes = 0;
  int32_t columnBits = 0;
  int32_t columnBytes = 0;

private:
  static unsigned long ArrayBytes(int32_t count);
};

} // namespace Tarvo

#endif
