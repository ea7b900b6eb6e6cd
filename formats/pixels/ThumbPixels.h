//===- formats/pixels/ThumbPixels.h - The tile buffer decoders fill --------===//
//
// ThumbPixels receives an image piece by piece from a decoder (plug-ins
// through the image suite, the document and PostScript renderers): first
// its size, channel count and colour mode, then rectangular tiles of single
// channels (8-bit or float samples at any row and column step), of alpha,
// its ICC profile and its XMP packet. It keeps one 8-bit plane per channel
// and one for alpha. An image of more than 3072 × 3072 pixels is kept only
// at thumbnail size: each tile is scaled down as it arrives, so the full
// image never exists in memory.
//
// Tiles are clipped to the image on all four sides (the source pointer
// advanced to match); tiles of channels the image does not have, and tiles
// that arrive before the image is described, are ignored. New planes are
// cleared, so areas no tile covers are black (and transparent). Sizes are
// computed in 64 bits; planes above kMaxPixelsBytes raise the memory-full
// error and leave the buffer as it was.
//
// When the decoder is done the caller mattes transparent areas
// (WhiteMatteTransparency) and attaches planes to a planar Pixels of
// destRect's size, rowBytes, channels and colorSpace (shared, not copied).
//
// One decoder fills one buffer from one thread; the buffer has no lock.
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_PIXELS_THUMBPIXELS_H
#define FORMATS_PIXELS_THUMBPIXELS_H

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <string>

#include "formats/pixels/Pixels.h"
#include "framework/runtime/CRect.h"
#include "platform/xmp/TXMPMeta.h"

namespace Velmira {

/// A plane of a tile buffer, 0 to channels − 1.
using ChannelIndex = int32_t;

class ThumbPixels {
public:
  enum EScalePixels : int32_t {
    kScaleLargeImages = 0, ///< any value but 1 scales
    kNeverScale = 1,
  };
  enum EMatte : int16_t { kMatteNone = 1, kMatteBlack = 2, kMatteGray = 3, kMatteWhite = 4 };

  /// Images above this many pixels are scaled to the target as they arrive.
  static constexpr int64_t kScaleAbovePixels = 9437184; // 3072 × 3072

  // Construction
  /// An image whose size is known: planes made at once.
  ThumbPixels(int32_t target, const Tarvo::CRectL& sourceRect, uint32_t channels, int32_t colorSpace,
              EScalePixels scaleMode);
  /// An image described later by SetPixelInfo; target × target until then.
  ThumbPixels(int32_t target, EScalePixels scaleMode);

  /// Describes the image and makes (cleared) planes, with the current
  /// destRect width as the target. Drops an earlier alpha plane.
  void SetPixelInfo(int32_t width, int32_t height, uint32_t channels, int32_t colorSpace);

  // Tiles: rect in sourceRect coordinates; data points at the tile's
  // top-left sample; steps are bytes (signed). The flag does not matter.
  void SetChannelTile(ChannelIndex channel, const Tarvo::CRectL& rect, const uint8_t* data, int32_t rowStep,
                      int32_t columnStep, bool flag);
  /// Float samples 0.0 to 1.0, clamped and rounded to bytes.
  void SetChannelTileFloat(ChannelIndex channel, const Tarvo::CRectL& rect, const float* data, int32_t rowStep,
                           int32_t columnStep, bool flag);
  /// With bitsPerChannel 16, the high byte of each little-endian sample.
  void SetAlphaTile(const Tarvo::CRectL& rect, const uint8_t* data, int32_t rowStep, int32_t columnStep);
  /// A copy of the profile; a later call replaces it.
  void SetProfileData(const void* data, uint32_t size);
  /// Sets hasXMP, then parses the packet into xmp (a parse error passes on).
  void SetXMPBuffer(const char* data, uint32_t size);

  /// Composites the colour planes over white (CMYK: black; Lab's a and b:
  /// gray) by the alpha plane, first removing the matte they carry. Does
  /// nothing without an alpha plane.
  void WhiteMatteTransparency();

  // Steps, public for the decoders that drive them directly.
  void CalcScaling(int32_t target, const Tarvo::CRectL& sourceRect);
  /// destRect = sourceRect fitted into target × target; answers the factor.
  float ScaleRectToDest(const Tarvo::CRectL& sourceRect, Tarvo::CRectL& destRect, int32_t target) const;
  /// New cleared planes for destRect.
  void PrepareBuffer(const Tarvo::CRectL& destRect);

  /// Bytes of one plane (rowBytes × destRect height).
  uint64_t PlaneBytes() const;
  /// Plane k's first byte; null when it does not exist.
  uint8_t* Plane(ChannelIndex k) const;

  // Fields, in the record's order.
  Tarvo::CRectL destRect;
  Tarvo::CRectL sourceRect;
  uint32_t channels = 0;
  int32_t rowBytes = 0;
  int32_t colorSpace = kColorSpaceNone;
  EScalePixels scaleMode = kScaleLargeImages;
  double scale = 1.0;
  boost::shared_ptr<Tarvo::CMemoryBlock> planes;
  boost::shared_ptr<Tarvo::CMemoryBlock> alphaPlane;
  boost::shared_ptr<Tarvo::CMemoryBlock> profileData;
  int16_t bitsPerChannel = 8;
  TXMPMeta<std::string> xmp;
  bool hasXMP = false;
  int16_t matte = kMatteNone;

private:
  /// The tile's part inside the image, with data advanced to it; false
  /// when nothing is left or there is no image yet.
  bool ClipToSource(Tarvo::CRectL& rect, const uint8_t*& data, int32_t rowStep, int32_t columnStep) const;
  void DoSetChannelTile(ChannelIndex channel, const Tarvo::CRectL& rect, const uint8_t* data, int32_t rowStep,
                        int32_t columnStep);
  void SetScaledChannelTile(ChannelIndex channel, const Tarvo::CRectL& rect, const uint8_t* data, int32_t rowStep,
                            int32_t columnStep);
  /// rect (source coordinates) × scale, truncated toward zero, in destRect
  /// coordinates; a side that comes out empty is widened to 1.
  Tarvo::CRectL ScaledRect(const Tarvo::CRectL& rect) const;
};

} // namespace Velmira

#endif
