//===- framework/pixmaps/PixelKernels.h - Copy, fill, invert, dim, display -===//
//
// Whole-pixmap operations walk any iterable pixmap (basic or virtual) with
// a CPixScanner and apply a plane kernel to each piece; they choose the
// kernel by the (destination) pixel bits, 8, 16 or 32, and do nothing for
// other depths. Rectangles are in pixmap coordinates; a plane range is a
// first plane and a count, clamped as MakePixels clamps them (-1: all
// remaining planes).
//
// Plane kernels work on descriptors: for plane i, row r starts at
// planes[i] + r x row bytes; they handle the descriptor's width over its
// height in every plane. They do not fail; callers keep to their limits
// (a copy's destination has no more planes than its source; display
// preparation takes equal rectangles inside both pixmaps).
//
// Chunky 32-bit display pixels are native words 0xAARRGGBB, as the drawing
// ports keep them (opaque where there is no alpha). 8-bit gray display
// pixels are indices where 0 is white and 255 black.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_PIXMAPS_PIXELKERNELS_H
#define FRAMEWORK_PIXMAPS_PIXELKERNELS_H

#include <cstdint>
#include <vector>

#include "framework/pixmaps/CPixmap.h"

namespace Tarvo {

// Whole-pixmap operations -----------------------------------------------------

/// Copies the source rectangle of the source planes into the destination
/// rectangle; nothing unless both rectangles meet their pixmaps and their
/// clipped sizes are equal.
void CopyPixels(CPixmap& dst, const CPixmap& src, const CRectL& dstRect, const CRectL& srcRect,
                int32_t dstFirst, int32_t dstCount, int32_t srcFirst, int32_t srcCount);
/// Fills plane i of the range with element i of values (read as entries of
/// the pixel size).
void FillPlanes(CPixmap& pixmap, const CRectL& rect, const void* values, int32_t first,
                int32_t count);
/// Fills the planes of the range with value (T: uint8_t, uint16_t,
/// uint32_t or uint64_t; 64-bit pixels are left as they are).
template <class T>
void FillPixels(CPixmap& pixmap, const CRectL& rect, T value, int32_t first, int32_t count) {
  std::vector<T> values(static_cast<std::size_t>(pixmap.GetPlanes() > 0 ? pixmap.GetPlanes() : 1),
                        value);
  FillPlanes(pixmap, rect, values.data(), first, count);
}
template <class T> void FillPixels(CPixmap& pixmap, T value) {
  FillPixels<T>(pixmap, pixmap.Bounds(), value, 0, -1);
}
void InvertPixels(CPixmap& pixmap, const CRectL& rect, int32_t first, int32_t count);

// Plane kernels ---------------------------------------------------------------

void CopyPix_8(CPixels& dst, const CPixels& src);
void CopyPix_16(CPixels& dst, const CPixels& src);
void CopyPix_32(CPixels& dst, const CPixels& src);
void InvertPix_8(CPixels& pixels);
void InvertPix_16(CPixels& pixels);
void InvertPix_32(CPixels& pixels);
/// Each byte p becomes table[level x 256 + p]; level at most 255.
void DimPix_8(CPixels& pixels, const uint8_t* table, uint32_t level);
/// The descriptor covers outer; inner lies inside it. Every pixel of outer
/// outside inner becomes the plane's value.
void EdgeFill_8(CPixels& pixels, const CRectL& outer, const CRectL& inner, const uint8_t* values);
void EdgeFill_16(CPixels& pixels, const CRectL& outer, const CRectL& inner, const uint16_t* values);
void EdgeFill_32(CPixels& pixels, const CRectL& outer, const CRectL& inner, const uint32_t* values);
/// Every pixel of outer outside inner takes the nearest inner pixel.
void EdgeRepeat_8(CPixels& pixels, const CRectL& outer, const CRectL& inner);
void EdgeRepeat_16(CPixels& pixels, const CRectL& outer, const CRectL& inner);
void EdgeRepeat_32(CPixels& pixels, const CRectL& outer, const CRectL& inner);
/// The same result as the edge-repeat kernels.
void EdgeMirror_8(CPixels& pixels, const CRectL& outer, const CRectL& inner);
void EdgeMirror_16(CPixels& pixels, const CRectL& outer, const CRectL& inner);
void EdgeMirror_32(CPixels& pixels, const CRectL& outer, const CRectL& inner);

// Display preparation (8-bit planar sources) ----------------------------------

/// index = 255 - gray.
void PrepareDisplayGray(const CMemoryPixmap& src, CDisplayPixmap& gray, const CRectL& srcRect,
                        const CRectL& dstRect);
/// Red, green and blue = gray; mask index = alpha.
void PrepareDisplayGrayAlpha(const CMemoryPixmap& src, CDisplayPixmap& rgb, CDisplayPixmap& mask,
                             const CRectL& srcRect, const CRectL& dstRect);
void PrepareDisplayRGB(const CMemoryPixmap& src, CDisplayPixmap& rgb, const CRectL& srcRect,
                       const CRectL& dstRect);
/// Red, green, blue from the planes; mask index = alpha.
void PrepareDisplayRGBAlpha(const CMemoryPixmap& src, CDisplayPixmap& rgb, CDisplayPixmap& mask,
                            const CRectL& srcRect, const CRectL& dstRect);
/// Alpha from the fourth plane; colours premultiplied by alpha through the
/// blend table.
void PrepareDisplayRGBAlpha(const CMemoryPixmap& src, CDisplayPixmap& rgb, const CRectL& srcRect,
                            const CRectL& dstRect);

} // namespace Tarvo

#endif
