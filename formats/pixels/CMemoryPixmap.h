//===- formats/pixels/CMemoryPixmap.h - A planar pixmap in memory ----------===//
//
// STAND-IN until the windowing code's memory pixmap lands (what the
// framework's PNG decoder delivers): the least the pixel streams read of
// it. 1 to 4 planes of one byte a sample (gray, gray and alpha, RGB, RGB
// and alpha; alpha last), each rowBytes × height, one after the other from
// Base(). Owns its bytes. It lives in a namespace of its own so
// that it never links in place of the windowing code's class of that name.
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_PIXELS_CMEMORYPIXMAP_H
#define FORMATS_PIXELS_CMEMORYPIXMAP_H

#include <cstdint>
#include <vector>

namespace Tarvo {
namespace PixelStreamStandIns {

class CMemoryPixmap {
public:
  /// Cleared planes.
  CMemoryPixmap(uint32_t planes, uint32_t width, uint32_t height, uint32_t rowBytes)
      : fPlanes(planes), fWidth(width), fHeight(height), fRowBytes(rowBytes),
        fBytes(uint64_t(planes) * rowBytes * height) {}

  uint32_t GetPlanes() const { return fPlanes; }
  uint32_t GetHeight() const { return fHeight; }
  uint32_t GetWidth() const { return fWidth; }
  uint32_t GetRowBytes() const { return fRowBytes; }
  uint8_t* Base() { return fBytes.data(); }
  const uint8_t* Base() const { return fBytes.data(); }

private:
  uint32_t fPlanes, fWidth, fHeight, fRowBytes;
  std::vector<uint8_t> fBytes;
};

} // namespace PixelStreamStandIns
} // namespace Tarvo

#endif
