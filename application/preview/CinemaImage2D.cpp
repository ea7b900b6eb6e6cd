//===- application/preview/CinemaImage2D.cpp - The software view's picture -===//
#include "application/preview/CinemaImage2D.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "application/content/Draw2DContext.h"
#include "platform/cg/PlatCG.h"
#include "framework/support/CException.h"

namespace KelvraUI {

namespace {
CinemaImage2D::AllocationCheck gAllocationCheck = nullptr;

enum : int32_t { kKindXRGB = 0, kKindARGB = 1 };

/// A block of the size, or false when it cannot be had.
bool Allocate(std::vector<uint8_t>& block, uint64_t bytes) {
  if (bytes > static_cast<uint64_t>(SIZE_MAX) || (gAllocationCheck && !gAllocationCheck(bytes)))
    return false;
  try {
    block.assign(static_cast<size_t>(bytes), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

/// The same in words, for bytes rounded up to whole words.
bool Allocate(std::vector<uint32_t>& block, uint64_t bytes) {
  if (bytes > static_cast<uint64_t>(SIZE_MAX) - 3 || (gAllocationCheck && !gAllocationCheck(bytes)))
    return false;
  try {
    block.assign(static_cast<size_t>((bytes + 3) / 4), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

/// A picture of the block, or null when none can be made.
std::unique_ptr<Draw2DImage> MakePicture(int32_t kind, int32_t width, int32_t height,
                                         int32_t rowBytes, const uint8_t* data) {
  try {
    return std::make_unique<Draw2DImage>(kind, width, height, rowBytes, data, false);
  } catch (const Tarvo::CException&) {
    return nullptr;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

/// A picture over the block itself, which must outlive it; null when
/// none can be made.
std::unique_ptr<Draw2DImage> PictureOver(int32_t kind, int32_t width, int32_t height,
                                         int32_t rowBytes, const uint8_t* data) {
  try {
    return Draw2DImage::Over(kind, width, height, rowBytes, data);
  } catch (const Tarvo::CException&) {
    return nullptr;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

uint32_t Word(const uint8_t* p) {
  uint32_t w;
  std::memcpy(&w, p, 4);
  return w;
}
} // namespace

namespace cinema2d {

int32_t QuarterTurns(float degrees) {
  const int32_t r = (static_cast<int32_t>(degrees) + 360) % 360;
  if (r >= 45 && r <= 134)
    return 1;
  if (r >= 135 && r <= 224)
    return 2;
  if (r >= 225 && r <= 314)
    return 3;
  return 0;
}

uint32_t Sample(uint32_t index, float scale, uint32_t size) {
  const uint32_t window = static_cast<uint32_t>(std::max(0.0, static_cast<double>(size) * scale));
  const uint32_t start = size / 2 - window / 2 - 1; // wraps modulo 2^32
  const uint32_t step = static_cast<uint32_t>(std::max(0.0, static_cast<double>(index) * scale));
  return std::min<uint32_t>(start + step, start + window);
}

uint32_t Combine(uint32_t source, uint32_t mask) {
  const uint32_t alpha = mask >> 24;
  const uint32_t red = (mask >> 16) & 0xFF;
  if (alpha == 0 || red == 0)
    return alpha << 24;
  if (red == 255)
    return (alpha << 24) | (source & 0x00FFFFFF);
  const double f = red / 255.0;
  const auto shade = [f](uint32_t c) { return static_cast<uint32_t>(c * f); };
  return (alpha << 24) | (shade((source >> 16) & 0xFF) << 16) | (shade((source >> 8) & 0xFF) << 8) |
         shade(source & 0xFF);
}

} // namespace cinema2d

CinemaImage2D::CinemaImage2D(CinemaView* view, float sceneWidth, float sceneHeight)
    : CinemaImageBase(view, sceneWidth, sceneHeight) {}

CinemaImage2D::CinemaImage2D(CinemaView* view, int32_t pixelWidth, int32_t pixelHeight)
    : CinemaImageBase(view, pixelWidth, pixelHeight) {}

CinemaImage2D::~CinemaImage2D() { ReleasePixels(); }

CinemaImage2D::AllocationCheck CinemaImage2D::SetAllocationCheck(AllocationCheck check) {
  AllocationCheck previous = gAllocationCheck;
  gAllocationCheck = check;
  return previous;
}

void CinemaImage2D::CopyTexturesFrom(const CinemaImage* other) {
  if (other == nullptr)
    return;
  fTiles = other->GetTiles();
  fPixelSize = other->GetPixelSize();
  fTextureSize = other->GetTextureSize();
}

void CinemaImage2D::ReleaseTextures() { fTiles = CinemaTiles(); }

void CinemaImage2D::DropPicture() {
  fLater = nullptr;
  fPicture.reset();
  std::vector<uint32_t>().swap(fPixels);
  fPixelBytes = 0;
  fRowBytes = 0;
}

void CinemaImage2D::ReleasePixels() {
  DropPicture();
  fMaskPicture.reset();
  std::vector<uint8_t>().swap(fMaskPixels);
  fComposed.reset();
  std::vector<uint8_t>().swap(fComposedPixels);
  fDirty = true;
}

void CinemaImage2D::SetTextureScaleX(float x) {
  CinemaImageBase::SetTextureScaleX(x);
  fDirty = true;
}

void CinemaImage2D::SetTextureScaleY(float y) {
  CinemaImageBase::SetTextureScaleY(y);
  fDirty = true;
}

void CinemaImage2D::SetTextureOrigin(const CinemaVector& origin) {
  CinemaImageBase::SetTextureOrigin(origin);
  fDirty = true;
}

void CinemaImage2D::SetTextureOffset(const CinemaVector& offset) {
  CinemaImageBase::SetTextureOffset(offset);
  fDirty = true;
}

void CinemaImage2D::SetRotation(const CinemaRotation& rotation) {
  CinemaImageBase::SetRotation(rotation);
  fDirty = true;
}

bool CinemaImage2D::SetPixels(const uint8_t* pixels, int32_t width, int32_t height, bool hasAlpha) {
  const int64_t rowBytes = static_cast<int64_t>(width) * 4;
  if (rowBytes > INT32_MAX)
    return false;
  return SetPixelsWithRowBytes(pixels, static_cast<int32_t>(rowBytes), width, height, hasAlpha);
}

bool CinemaImage2D::SetPixelsWithRowBytes(const uint8_t* pixels, int32_t rowBytes, int32_t width,
                                          int32_t height, bool hasAlpha) {
  return SetPixelsFromRect(pixels, rowBytes, height, 0, 0, width, height, hasAlpha);
}

bool CinemaImage2D::SetPixelsFromRect(const uint8_t* pixels, int32_t rowBytes, int32_t rows,
                                      int32_t x, int32_t y, int32_t width, int32_t height,
                                      bool hasAlpha) {
  // The rectangle must lie in the block, computed in 64 bits.
  const bool inside = pixels != nullptr && x >= 0 && y >= 0 && width > 0 && height > 0 &&
                      rowBytes > 0 && rows > 0 &&
                      static_cast<int64_t>(rowBytes) / 4 >= static_cast<int64_t>(x) + width &&
                      static_cast<int64_t>(rows) >= static_cast<int64_t>(y) + height;
  if (!inside) {
    fTiles.count = 0;
    fTiles.widths.clear();
    fTiles.heights.clear();
    return false;
  }
  ResetTilesFor(width, height);
  const bool whole = x == 0 && y == 0;
  const int64_t copyRow = whole ? rowBytes : static_cast<int64_t>(width) * 4;
  uint8_t* block = TakeBlock(copyRow, height);
  if (block == nullptr)
    return false;
  if (whole) {
    std::memcpy(block, pixels, static_cast<size_t>(fPixelBytes));
  } else {
    for (int64_t row = 0; row < height; ++row)
      std::memcpy(block + row * copyRow,
                  pixels + (y + row) * static_cast<int64_t>(rowBytes) + static_cast<int64_t>(x) * 4,
                  static_cast<size_t>(copyRow));
  }
  return FinishPicture(x, y, width, height, hasAlpha);
}

bool CinemaImage2D::SetPixelsLater(int32_t width, int32_t height, PixelSource source) {
  const int64_t rowBytes = static_cast<int64_t>(width) * 4;
  if (width <= 0 || height <= 0 || rowBytes > INT32_MAX || !source)
    return false;
  ResetTilesFor(width, height);
  if (TakeBlock(rowBytes, height) == nullptr || !FinishPicture(0, 0, width, height, false))
    return false;
  fLater = std::move(source);
  return true;
}

bool CinemaImage2D::AdoptPixels(std::vector<uint32_t>& words, int32_t width, int32_t height, bool hasAlpha) {
  const uint64_t count = static_cast<uint64_t>(std::max(width, 0)) * static_cast<uint64_t>(std::max(height, 0));
  if (width <= 0 || height <= 0 || static_cast<int64_t>(width) * 4 > INT32_MAX || words.size() < count)
    return false;
  ResetTilesFor(width, height);
  fLater = nullptr;
  fPicture.reset();
  fPixels.swap(words);
  fPixelBytes = static_cast<uint64_t>(fPixels.size()) * 4;
  fRowBytes = width * 4;
  return FinishPicture(0, 0, width, height, hasAlpha);
}

uint8_t* CinemaImage2D::TakeBlock(int64_t rowBytes, int32_t height) {
  fLater = nullptr;
  const uint64_t bytes = static_cast<uint64_t>(rowBytes) * static_cast<uint64_t>(height);
  // A block of the same size is written again (a movie's frames): no new
  // memory to clear and fault in for every frame.
  if (fPicture != nullptr && fPixelBytes == bytes) {
    fPicture.reset();
  } else {
    DropPicture();
    if (!Allocate(fPixels, bytes))
      return nullptr;
    fPixelBytes = bytes;
  }
  fRowBytes = static_cast<int32_t>(rowBytes);
  return PixelBytes();
}

void CinemaImage2D::ResetTilesFor(int32_t width, int32_t height) {
  if (fTiles.count != 0 && (width != fTextureSize.width || height != fTextureSize.height)) {
    fTiles.count = 0;
    fTiles.widths.clear();
    fTiles.heights.clear();
  }
}

bool CinemaImage2D::FinishPicture(int32_t x, int32_t y, int32_t width, int32_t height, bool hasAlpha) {
  // The picture is drawn from the block itself, which it never outlives.
  fPicture = PictureOver(hasAlpha ? kKindARGB : kKindXRGB, width, height, fRowBytes, PixelBytes());
  if (!fPicture) {
    DropPicture();
    return false;
  }
  fSourceX = x;
  fSourceY = y;
  fSourceWidth = width;
  fSourceHeight = height;
  fHasAlpha = hasAlpha;
  if (fTiles.count == 0) {
    fTiles.widths.push_back(width);
    fTiles.heights.push_back(height);
    fTiles.count = 1;
  }
  fPixelSize = fTextureSize = {width, height};
  fDirty = true;
  return true;
}

bool CinemaImage2D::MakePixels() {
  if (!fLater)
    return true;
  const PixelSource source = std::move(fLater);
  fLater = nullptr;
  if (fPicture != nullptr && source(PixelBytes(), static_cast<size_t>(fRowBytes)))
    return true;
  DropPicture();
  return false;
}

bool CinemaImage2D::SetMask(const uint8_t* pixels, int32_t rowBytes, int32_t width, int32_t height) {
  if (pixels == nullptr || width <= 0 || height <= 0 ||
      static_cast<int64_t>(rowBytes) < static_cast<int64_t>(width) * 4)
    return false;
  fMaskPicture.reset();
  const uint64_t bytes = static_cast<uint64_t>(rowBytes) * static_cast<uint64_t>(height);
  const bool same = width == fMaskSize.width && height == fMaskSize.height &&
                    rowBytes == fMaskRowBytes && fMaskPixels.size() == bytes;
  if (!same && !Allocate(fMaskPixels, bytes)) {
    std::vector<uint8_t>().swap(fMaskPixels);
    fMaskSize = {};
    fMaskRowBytes = 0;
    fDirty = true;
    return false;
  }
  std::memcpy(fMaskPixels.data(), pixels, static_cast<size_t>(bytes));
  fMaskRowBytes = rowBytes;
  fMaskPicture = MakePicture(kKindARGB, width, height, rowBytes, fMaskPixels.data());
  fMaskSize = {width, height};
  fDirty = true;
  return fMaskPicture != nullptr;
}

void CinemaImage2D::Compose() {
  if (!fDirty)
    return;
  fDirty = false;
  fComposed.reset();
  std::vector<uint8_t>().swap(fComposedPixels);
  if (!fMaskPicture || !fPicture || !MakePixels())
    return;
  ++fCompositions;
  const int32_t mw = fMaskSize.width, mh = fMaskSize.height;
  if (!Allocate(fComposedPixels, static_cast<uint64_t>(fMaskRowBytes) * static_cast<uint64_t>(mh)))
    return;
  const float sx = fTextureScale.width, sy = fTextureScale.height;
  const int32_t ox = static_cast<int32_t>(fTextureOrigin.x);
  const int32_t oy = static_cast<int32_t>(fTextureOrigin.y);
  const int32_t turns = cinema2d::QuarterTurns(fTextureRotation.z);
  const uint32_t sw = static_cast<uint32_t>(fSourceWidth), sh = static_cast<uint32_t>(fSourceHeight);
  for (int32_t i = 0; i < mh; ++i) {
    const uint8_t* maskRow = fMaskPixels.data() + static_cast<size_t>(i) * fMaskRowBytes;
    uint8_t* out = fComposedPixels.data() + static_cast<size_t>(i) * fMaskRowBytes;
    for (int32_t j = 0; j < mw; ++j) {
      uint32_t u = 0, v = 0;
      switch (turns) {
      case 1:
        u = cinema2d::Sample(static_cast<uint32_t>(i), sx, sw);
        v = cinema2d::Sample(static_cast<uint32_t>(oy - 1 - j), sy, sh);
        break;
      case 2:
        u = cinema2d::Sample(static_cast<uint32_t>(ox - 1 - j), sx, sw);
        v = cinema2d::Sample(static_cast<uint32_t>(oy - 1 - i), sy, sh);
        break;
      case 3:
        u = cinema2d::Sample(static_cast<uint32_t>(ox - 1 - i), sx, sw);
        v = cinema2d::Sample(static_cast<uint32_t>(j), sy, sh);
        break;
      default:
        u = cinema2d::Sample(static_cast<uint32_t>(j), sx, sw);
        v = cinema2d::Sample(static_cast<uint32_t>(i), sy, sh);
        break;
      }
      // A sample beyond the source takes its last column or row.
      u = std::min(u, sw - 1);
      v = std::min(v, sh - 1);
      const uint32_t source = Word(PixelBytes() + static_cast<size_t>(v) * fRowBytes + u * 4);
      const uint32_t word = cinema2d::Combine(source, Word(maskRow + static_cast<size_t>(j) * 4));
      std::memcpy(out + static_cast<size_t>(j) * 4, &word, 4);
    }
  }
  // The picture keeps a copy of its own.
  fComposed = MakePicture(kKindARGB, mw, mh, fMaskRowBytes, fComposedPixels.data());
  std::vector<uint8_t>().swap(fComposedPixels);
}

void CinemaImage2D::DrawInto(Draw2DContext& context, const Tarvo::CRectL& rect, float alpha) {
  if (fLater && fMaskPicture == nullptr && alpha >= 1.0f && rect.Width() == fSourceWidth &&
      rect.Height() == fSourceHeight) {
    uint8_t* target = nullptr;
    std::size_t rowBytes = 0;
    if (context.DirectPixels(rect, target, rowBytes) && fLater(target, rowBytes)) {
      ++fDirectDraws;
      return;
    }
  }
  if (!MakePixels())
    return;
  Compose();
  if (fComposed)
    context.DrawScaledImage(*fComposed, rect, alpha);
  else if (fPicture)
    context.DrawScaledImage(*fPicture, rect, alpha);
}

uint32_t CinemaImage2D::PixelAt(int32_t x, int32_t y) const {
  // Pixels still to be made are made when first read.
  if (fLater && !const_cast<CinemaImage2D*>(this)->MakePixels())
    return 0;
  if (fComposed)
    return fComposed->GetImage().PixelAt(x, y);
  return fPicture ? fPicture->GetImage().PixelAt(x, y) : 0;
}

} // namespace KelvraUI
