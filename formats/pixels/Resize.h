//===- formats/pixels/Resize.h - Resizing image buffers --------------------===//
//
// Resizes an image buffer to a target size at one of three qualities:
// 0 bilinear (the linear path: one bilinear resize of the whole image in
// the source's layout), 1 bicubic and 2 bicubic sharper (the kernel path:
// separable resampling by table, one channel at a time over strips or
// bands of about 2 MiB, into a planar result). Any other quality acts as 0.
//
// Every entry answers a new buffer that shares nothing with the source, or
// an empty pointer: for a target of 0 or less, for a target larger than
// the source on either axis without allowUpSampling, or on any failure
// (nothing raises). Stateless: any thread, several at once.
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_PIXELS_RESIZE_H
#define FORMATS_PIXELS_RESIZE_H

#include <cstdint>

#include "formats/pixels/Pixels.h"
#include "framework/runtime/CRect.h"

namespace Velmira {

enum ScaleQuality : int32_t { kBilinear = 0, kBicubic = 1, kBicubicSharper = 2 };

PixelsPtr ResizeWithQuality(const PixelsPtr& source, long width, long height, ScaleQuality quality,
                            bool allowUpSampling);
/// The linear path, for the tile buffer (interpolation 1).
PixelsPtr ResizeThumbImage(const PixelsPtr& source, long width, long height, long interpolation,
                           bool allowUpSampling);
PixelsPtr ResizeThumbImageIPP(const PixelsPtr& source, long width, long height, long interpolation,
                              bool allowUpSampling);
/// The kernel path; interpolation is the resampling-table type (2 or 4).
PixelsPtr ResizeThumbImageVQ(const PixelsPtr& source, long width, long height, long interpolation,
                             bool allowUpSampling);

/// One bilinear resize of 8-bit samples from sourceRect to destRect (both
/// from 0, 0): samplesPerPixel 1 with the channel planes given one by one,
/// or samplesPerPixel = channels with the single chunky row pointer. Every
/// channel count is handled; the interpolation code is accepted for its
/// callers and every code resizes bilinearly.
void IPPResampleImage(long interpolation, const Tarvo::CRectL& sourceRect, int sourceRowBytes,
                      int sourceSamplesPerPixel, unsigned long sourceChannels, unsigned long sourceBits,
                      const uint8_t* const* sourcePlanes, const Tarvo::CRectL& destRect, int destRowBytes,
                      int destSamplesPerPixel, unsigned long destChannels, unsigned long destBits,
                      uint8_t* const* destPlanes);

/// How many resampling tables the kernel path has made on the calling
/// thread (a table already made for the same lengths and kind is reused).
uint64_t ResizeTablesMadeOnThisThread();

/// Whether the kernel path resamples the vertical axis first for W × H →
/// w × h (the axis that shrinks more relative to its length goes first).
bool ResizeVerticalFirst(uint32_t W, uint32_t H, uint32_t w, uint32_t h);

/// Three-sample pixels c0 c1 c2 as 255 c0 c1 c2.
void InterleaveChunky3to4(const uint8_t* source, uint8_t* destination, unsigned long rows, unsigned long width,
                          unsigned long sourceRowBytes, unsigned long destinationRowBytes);

} // namespace Velmira

#endif
