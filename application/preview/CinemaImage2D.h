//===- application/preview/CinemaImage2D.h - The software view's picture ---===//
//
// The picture item of the software view: it keeps its own copy of the
// pixels it is given (words 0xAARRGGBB), or makes them when they are
// needed (a movie's frames, written straight into the port), can take a mask that cuts it to a
// shape and shades it, and composes the two, with a sample step and a
// quarter-turn rotation from its texture transform (how a loupe
// magnifies), into the picture the view draws. Composition runs at most
// once per change, when the item is drawn.
//
// Sizes are checked in 64 bits against the source block before anything
// is copied; a block that does not hold the rectangle, or memory that
// cannot be had, answers false (the first keeps the old picture, the
// second leaves none).
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_PREVIEW_CINEMAIMAGE2D_H
#define APPLICATION_PREVIEW_CINEMAIMAGE2D_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "application/preview/CinemaImage.h"
#include "framework/runtime/CRect.h"

namespace KelvraUI {

class Draw2DContext;
class Draw2DImage;

class CinemaImage2D : public CinemaImageBase {
public:
  CinemaImage2D(CinemaView* view, float sceneWidth, float sceneHeight);
  CinemaImage2D(CinemaView* view, int32_t pixelWidth, int32_t pixelHeight);
  ~CinemaImage2D() override;

  void CopyTexturesFrom(const CinemaImage* other) override;
  void ReleaseTextures() override;
  void ReleasePixels() override;
  void SetTextureScaleX(float x) override;
  void SetTextureScaleY(float y) override;
  void SetTextureOrigin(const CinemaVector& origin) override;
  void SetTextureOffset(const CinemaVector& offset) override;
  void SetRotation(const CinemaRotation& rotation) override;
  bool SetPixels(const uint8_t* pixels, int32_t width, int32_t height, bool hasAlpha) override;
  bool SetPixelsWithRowBytes(const uint8_t* pixels, int32_t rowBytes, int32_t width, int32_t height,
                             bool hasAlpha) override;
  bool SetPixelsFromRect(const uint8_t* pixels, int32_t rowBytes, int32_t rows, int32_t x, int32_t y,
                         int32_t width, int32_t height, bool hasAlpha) override;
  bool SetMask(const uint8_t* pixels, int32_t rowBytes, int32_t width, int32_t height) override;

  /// Writes the picture's opaque words 0xFFRRGGBB, rows rowBytes apart;
  /// false when it cannot.
  using PixelSource = std::function<bool(uint8_t* pixels, std::size_t rowBytes)>;
  /// An opaque width x height picture whose pixels source makes when they
  /// are needed: straight into the port where the item is drawn whole, at
  /// its own size, unturned and at full opacity (a movie's frame reaches
  /// the screen with no copy), else into the item's own block, once, when
  /// it is drawn otherwise, masked or read. False, leaving no picture,
  /// when the block cannot be had (an empty size or no source keeps the old
  /// picture); a source that fails leaves none either.
  bool SetPixelsLater(int32_t width, int32_t height, PixelSource source);
  /// The picture takes words (width x height, width a row) as its own
  /// block, with no copy; words gets what the item held before. False,
  /// keeping the picture and words, when they do not hold the size.
  bool AdoptPixels(std::vector<uint32_t>& words, int32_t width, int32_t height, bool hasAlpha);
  /// Does nothing.
  virtual void Reserved2D() {}

  /// Draws the composed picture (composing first when dirty), else the
  /// plain one, into the rectangle at the alpha; nothing without either.
  void DrawInto(Draw2DContext& context, const Tarvo::CRectL& rect, float alpha);
  /// Composes now when dirty.
  void Compose();

  // Placement of the last frame, written by the view.
  struct Placement {
    uint32_t pixelWidth = 0, pixelHeight = 0;
    float hw = 0, hh = 0, negHw = 0, negHh = 0;
    float screenX = 0, screenY = 0;
    int32_t offsetX = 0, offsetY = 0;
  };
  Placement& GetPlacement() { return fPlacement; }

  // Tests and the view
  bool HasPicture() const { return fPicture != nullptr; }
  /// Draws every pixel of its rectangle opaque at full opacity: a picture
  /// without alpha and without a mask.
  bool IsOpaque() const { return fPicture != nullptr && !fHasAlpha && fMaskPicture == nullptr; }
  bool HasComposed() const { return fComposed != nullptr; }
  bool IsDirty() const { return fDirty; }
  /// How many times the picture was composed.
  int32_t CompositionCount() const { return fCompositions; }
  /// The picture drawing shows at (x, y) as a straight 0xAARRGGBB word:
  /// the composed one when there is one, else the plain one (opaque
  /// without alpha); 0 outside or without any.
  uint32_t PixelAt(int32_t x, int32_t y) const;
  int32_t PictureRowBytes() const { return fRowBytes; }
  /// Whether the pixels of SetPixelsLater are still to be made in the block.
  bool HasPixelsLater() const { return static_cast<bool>(fLater); }
  /// How many times the picture was written straight into the port.
  int32_t DirectDrawCount() const { return fDirectDraws; }

  /// Allocation seam for tests: answers false to refuse a block of that
  /// many bytes. Null: always allowed.
  using AllocationCheck = bool (*)(uint64_t bytes);
  static AllocationCheck SetAllocationCheck(AllocationCheck check);

private:
  void DropPicture();
  /// Tiles of another size go.
  void ResetTilesFor(int32_t width, int32_t height);
  /// The block for a picture of height rows of rowBytes (kept when it has
  /// that size); null, leaving no picture, when it cannot be had.
  uint8_t* TakeBlock(int64_t rowBytes, int32_t height);
  /// The picture over the block, with its source rectangle.
  bool FinishPicture(int32_t x, int32_t y, int32_t width, int32_t height, bool hasAlpha);
  /// Makes the pixels of SetPixelsLater in the block; false when that
  /// failed (no picture is left).
  bool MakePixels();

  int32_t fSourceX = 0, fSourceY = 0, fSourceWidth = 0, fSourceHeight = 0;
  bool fHasAlpha = false;
  uint8_t* PixelBytes() { return reinterpret_cast<uint8_t*>(fPixels.data()); }

  std::vector<uint32_t> fPixels; // fPicture is drawn from it: declared first, dropped last
  uint64_t fPixelBytes = 0;      // of fPixels in use
  int32_t fRowBytes = 0;
  std::unique_ptr<Draw2DImage> fPicture;
  std::vector<uint8_t> fMaskPixels;
  int32_t fMaskRowBytes = 0;
  std::unique_ptr<Draw2DImage> fMaskPicture;
  std::vector<uint8_t> fComposedPixels;
  std::unique_ptr<Draw2DImage> fComposed;
  PixelSource fLater; // set while the block does not hold the picture yet
  bool fDirty = true;
  int32_t fCompositions = 0;
  int32_t fDirectDraws = 0;
  Placement fPlacement;
};

/// Composition helpers, exposed for tests.
namespace cinema2d {
/// The quarter turns (0..3) of a texture rotation's z angle in degrees.
int32_t QuarterTurns(float degrees);
/// The source index an output index samples, in unsigned 32-bit arithmetic.
uint32_t Sample(uint32_t index, float scale, uint32_t size);
/// A source word shaded and cut by a mask word.
uint32_t Combine(uint32_t source, uint32_t mask);
} // namespace cinema2d

} // namespace KelvraUI

#endif
