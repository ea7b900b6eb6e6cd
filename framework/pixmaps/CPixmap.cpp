//===- framework/pixmaps/CPixmap.cpp - Planar raster images ----------------===//
#include "framework/pixmaps/CPixmap.h"

#include <algorithm>
#include <cstdint>

#include "framework/pixmaps/PixelKernels.h"
#include "framework/support/CException.h"

namespace Tarvo {

// Computes the layout of planar images and hands out descriptors that point into their buffers.
// Row bytes are fixed when the size is set, and buffer sizes and plane offsets derive from them.
// The memory-owning classes update the geometry first, then fit their block to the new byte count.
// Descriptors hold raw addresses from Base(), so they have to be made again after a resize.
void CPixmap::Clear() {
  switch (GetPixBits()) {
  case 8: FillPixels<uint8_t>(*this, 0); break;
  case 16: FillPixels<uint16_t>(*this, 0); break;
  case 32: FillPixels<uint32_t>(*this, 0); break;
  case 64: FillPixels<uint64_t>(*this, 0); break;
  default: break;
  }
}

int32_t CBasicPixmap::RowBytesFor(int32_t pixBits, int32_t width, int32_t alignment) {
  const int64_t a = std::max<int32_t>(alignment, 1);
  const int64_t bytes = (static_cast<int64_t>(std::max(width, 0)) * std::max(pixBits, 0) + 7) / 8;
  // Rounds up to the alignment: 10 pixels of 24 bits take 30 bytes, and alignment 4 gives 4 * ((4
  // + 29) / 4) = 32.
  const int64_t row = a * ((a + bytes - 1) / a);
  if (row > INT32_MAX)
    throw CSystemError(kMemFullErr);
  return static_cast<int32_t>(row);
}

CBasicPixmap::CBasicPixmap(int32_t pixBits, int32_t width, int32_t height, int32_t planes,
                           int32_t alignment)
    : fPixBits(pixBits), fWidth(width), fHeight(height), fPlanes(planes),
      fAlignment(std::max(alignment, 1)), fRowBytes(RowBytesFor(pixBits, width, alignment)) {}

void CBasicPixmap::SetDimensions(int32_t width, int32_t height) {
  if (width == fWidth && height == fHeight)
    return;
  // Computed into a local because it can throw; the old geometry then stays intact.
  const int32_t rowBytes = RowBytesFor(fPixBits, width, fAlignment);
  fWidth = width;
  fHeight = height;
  fRowBytes = rowBytes;
}

uint64_t CBasicPixmap::PixelBytes() const {
  // Negative sizes count as 0 here, since the cast to unsigned would turn them into huge values.
  return static_cast<uint64_t>(fRowBytes) * static_cast<uint64_t>(std::max(fHeight, 0)) *
         static_cast<uint64_t>(std::max(fPlanes, 0));
}

void CBasicPixmap::Pixels(CPixels& pixels) const {
  pixels.bitOffset = 0;
  pixels.left = fOriginX;
  pixels.top = fOriginY;
  pixels.width = fWidth;
  pixels.height = fHeight;
  pixels.SetRowBytes(fRowBytes);
  pixels.SetColumnBits(fPixBits);
  pixels.SetPlanes(0, fPlanes);
  uint8_t* base = Base();
  // Not taken from GetPlaneBytes(), which reports 0 for a single plane.
  const int64_t planeBytes = static_cast<int64_t>(fRowBytes) * fHeight;
  for (int32_t i = 0; i < fPlanes; ++i)
    pixels.planes[i] = base == nullptr ? nullptr : base + i * planeBytes;
}

void CBasicPixmap::MakePixels(CPixels& pixels, int32_t x, int32_t y, int32_t w, int32_t h,
                              int32_t firstPlane, int32_t planeCount) const {
  if (fPlanes <= 0) {
    pixels.SetEmpty();
    return;
  }
  const int32_t first = std::clamp(firstPlane, 0, fPlanes - 1);
  int32_t n = fPlanes - first;
  // A negative count means all planes from first on. With 4 planes and first 1, a count of 2 gives
  // 2, 5 gives 3, and 0 empties the descriptor.
  if (planeCount >= 0 && n >= planeCount)
    n = planeCount;
  if (n <= 0) {
    pixels.SetEmpty();
    return;
  }
  // With 1-bit pixels, x = 10 gives bit 10: the plane pointers move on by 1 byte and bitOffset is
  // 2.
  const int64_t bit = static_cast<int64_t>(x) * fPixBits;
  pixels.bitOffset = static_cast<int32_t>(((bit % 8) + 8) % 8);
  if (h <= 0)
    h = fHeight - y;
  if (w <= 0)
    w = fWidth - x;
  pixels.left = x + fOriginX;
  pixels.top = y + fOriginY;
  pixels.width = w;
  pixels.height = h;
  pixels.SetRowBytes(fRowBytes);
  pixels.SetColumnBits(fPixBits);
  pixels.SetPlanes(first, n);
  uint8_t* base = Base();
  const int64_t planeBytes = static_cast<int64_t>(fRowBytes) * fHeight;
  const int64_t offset = static_cast<int64_t>(y) * fRowBytes + bit / 8;
  for (int32_t i = 0; i < n; ++i)
    pixels.planes[i] = base == nullptr ? nullptr : base + offset + (first + i) * planeBytes;
}

void CBasicPixmap::MakeSubPixels(CPixels& pixels, const CRectL& rect, int32_t firstPlane,
                                 int32_t planeCount) const {
  CRectL r = rect & Bounds();
  // An empty intersection must stop here, because MakePixels reads a width or height of 0 as "to
  // the edge".
  if (r.IsEmpty()) {
    pixels.SetEmpty();
    return;
  }
  MakePixels(pixels, r.left - fOriginX, r.top - fOriginY, r.Width(), r.Height(), firstPlane,
             planeCount);
}

// Memory pixmaps --------------------------------------------------------------

CMemoryPixmap::CMemoryPixmap(int32_t pixBits, int32_t width, int32_t height, int32_t planes,
                             int32_t alignment, uint32_t granularity)
    : CBasicPixmap(pixBits, width, height, planes, alignment), fGranularity(granularity) {
  AllocatePixels(PixelBytes());
}

CMemoryPixmap::CMemoryPixmap(const CMemoryPixmap& other)
    : CBasicPixmap(other), fMemory(other.fMemory), fGranularity(other.fGranularity) {}

uint8_t* CMemoryPixmap::Base() const {
  return static_cast<uint8_t*>(const_cast<void*>(fMemory.Data()));
}

void CMemoryPixmap::SetDimensions(int32_t width, int32_t height) {
  if (width == fWidth && height == fHeight)
    return;
  CBasicPixmap::SetDimensions(width, height);
  AllocatePixels(PixelBytes());
}

void CMemoryPixmap::SetEmpty() {
  // This resizes to 0 x 0 through the virtual SetDimensions. With granularity 0 that already frees
  // the block; otherwise AllocatePixels keeps it, hence the explicit release below.
  CPixmap::SetEmpty();
  if (fGranularity >= 1)
    FreePixels();
}

void CMemoryPixmap::AllocatePixels(uint64_t bytes) {
  if (fGranularity == 0) {
    if (bytes == 0)
      fMemory.BaseFree();
    else if (bytes != fMemory.Size())
      fMemory.BaseAlloc(bytes, false);
    return;
  }
  // The block may stay larger than PixelBytes(), so HeldBytes() is no measure of the image size.
  if (fMemory.Size() >= bytes)
    return;
  if (fGranularity > 1) {
    const uint64_t g = fGranularity;
    // Keeps the rounding sum below from wrapping around to a block that is too small.
    if (bytes > UINT64_MAX - g)
      throw CSystemError(kMemFullErr);
    // With granularity 4096, a request for 5000 bytes becomes 9095 / 4096 * 4096 = 8192.
    bytes = (bytes + g - 1) / g * g;
  }
  fMemory.BaseAlloc(bytes, false);
}

void CMemoryPixmap::FreePixels() { fMemory.BaseFree(); }

// Display pixmaps -------------------------------------------------------------

CDisplayPixmap::CDisplayPixmap(int32_t pixBits, int32_t width, int32_t height)
    : CBasicPixmap(pixBits, width, height, 1, 4) {}

uint8_t* CDisplayPixmap::Base() const {
  return static_cast<uint8_t*>(const_cast<void*>(fMemory.Data()));
}

void CDisplayPixmap::SetDimensions(int32_t width, int32_t height) {
  if (width == fWidth && height == fHeight)
    return;
  CBasicPixmap::SetDimensions(width, height);
  // Memory only while attached: a detached pixmap gets its memory when a
  // port takes it.
  if (fPort != nullptr) {
    // Unlike a memory pixmap, this allocates anew on each change to a non-empty size, even if the
    // byte count is unchanged.
    if (PixelBytes() == 0)
      fMemory.BaseFree();
    else
      fMemory.BaseAlloc(PixelBytes(), false);
  }
}

} // namespace Tarvo
