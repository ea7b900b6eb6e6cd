//===- platform/cg/PlatCG.h - Antialiased 2D drawing, y down ---------------===//
//
// Core-Graphics-style drawing on a painter: a context with a graphics-state
// stack (fill and stroke colours, line width, global alpha, antialiasing,
// transformation, clip, shadow), one current path, rectangles, axial
// shadings, images, layers and one-line text boxes. Unlike the original
// interface, y grows downwards here: a context's origin is its target's
// top-left pixel corner, so no flip is needed to draw images or text
// upright, and shadow offsets count y downwards.
//
// Targets:
//   - a 32-bit port: drawn straight into the port's memory (its pixels are
//     native words 0xAARRGGBB), in the port's drawing coordinates and
//     within its clip; other depths draw into a transparent image of the
//     port's bounds that is blended into the port when the context ends.
//   - a bitmap the caller owns: 0 xRGB and 1 premultiplied ARGB as native
//     32-bit words, 2 three bytes R, G, B.
//
// Colours are floats 0..1. Images and layers live apart from any context.
// Text goes through the same font engine as port text (grey antialiasing).
// Needs a QGuiApplication for text; main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef PLATFORM_CG_PLATCG_H
#define PLATFORM_CG_PLATCG_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/port/PlatPort.h"

namespace plat::cg {

struct CGPoint {
  float x = 0;
  float y = 0;
};
struct CGRect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
};

/// Pixel layouts of bitmaps and images, 8 bits per component.
enum BitmapKind : int32_t {
  kBitmapXRGB = 0,  ///< 4 bytes, no alpha (native word 0xFFRRGGBB)
  kBitmapARGB = 1,  ///< 4 bytes, alpha first (native word); premultiplied in
                    ///< bitmaps, straight in images
  kBitmapRGB = 2,   ///< 3 bytes R, G, B
};
/// Bytes of one pixel of the kind; 0 for an unknown kind.
int32_t BytesPerPixel(int32_t kind);

/// A font by family name, size in pixels and style bits (1 bold, 2 italic,
/// 4 underline).
struct Font {
  std::string family;
  int32_t size = 13;
  int16_t style = 0;

  bool operator==(const Font&) const = default;
};

/// An immutable picture. Its pixels are copied when made, so the caller's
/// memory may go at once (Over keeps the caller's memory instead).
class Image {
public:
  /// Null when the kind is unknown, a size is not positive or rows are too
  /// short for the width.
  static std::unique_ptr<Image> Make(int32_t kind, int32_t width, int32_t height,
                                     int32_t bytesPerRow, const uint8_t* data, bool interpolate);
  /// The same over the caller's memory, not copied: the memory must
  /// outlive the image, and what it holds when the image is drawn shows.
  static std::unique_ptr<Image> Over(int32_t kind, int32_t width, int32_t height,
                                     int32_t bytesPerRow, const uint8_t* data, bool interpolate);
  ~Image();
  int32_t Width() const;
  int32_t Height() const;
  /// The pixel at (x, y) as a straight 0xAARRGGBB word; 0 outside.
  uint32_t PixelAt(int32_t x, int32_t y) const;

  struct Impl;
  const Impl& impl() const { return *fImpl; }

private:
  explicit Image(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> fImpl;
};

/// A transparent premultiplied ARGB surface of a fixed size, drawn into
/// once and composited with its alpha. A layer that a drawing left opaque
/// everywhere keeps its pixels without alpha, which composite the same and
/// faster.
class Layer {
public:
  /// Null when a size is not positive or memory runs out.
  static std::unique_ptr<Layer> Make(int32_t width, int32_t height);
  ~Layer();
  int32_t Width() const;
  int32_t Height() const;
  /// Draws the image over the layer's whole area at the given alpha.
  void DrawImage(const Image& image, float alpha);
  uint32_t PixelAt(int32_t x, int32_t y) const;

  struct Impl;
  const Impl& impl() const { return *fImpl; }

private:
  explicit Layer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> fImpl;
};

/// The shading function of an axial shading: fills out with red, green,
/// blue and alpha (0..1) at t in [0, 1].
using ShadingFunction = void (*)(void* info, float t, float out[4]);

class Context {
public:
  /// On a port, within its clip (and within clip when given, in drawing
  /// coordinates). Null for a vacant port.
  static std::unique_ptr<Context> ForPort(CGrafPtr port, const Rect* clip = nullptr);
  /// On memory the caller owns and keeps alive while the context lives.
  /// Null for an unknown kind, a size that is not positive or short rows.
  static std::unique_ptr<Context> ForBitmap(uint8_t* data, int32_t width, int32_t height,
                                            int32_t bytesPerRow, int32_t kind);
  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  // Graphics state ------------------------------------------------------------
  void SaveGState();
  /// Does nothing when no state is saved.
  void RestoreGState();
  void SetRGBFillColor(float r, float g, float b, float a);
  void SetRGBStrokeColor(float r, float g, float b, float a);
  void SetLineWidth(float width);
  void SetAlpha(float alpha);
  void SetShouldAntialias(bool on);
  void TranslateCTM(float dx, float dy);
  void ScaleCTM(float sx, float sy);
  void RotateCTM(float radians);
  void ClipToRect(const CGRect& r);
  /// Clips to the current path (filled by the non-zero rule) and empties it.
  void Clip();
  /// Text drawn from now on casts a shadow: a copy in black at a third of
  /// the text's alpha, offset by (dx, dy) pixels. A blur below one pixel
  /// leaves the copy as it is; the shadow of other shapes is not drawn.
  void SetShadow(float dx, float dy, float blur);
  /// Saved states kept; for checking that drawing balanced them.
  int32_t StateDepth() const;

  // Paths -------------------------------------------------------------------
  void BeginPath();
  void MoveToPoint(float x, float y);
  void AddLineToPoint(float x, float y);
  /// A line towards the tangent point of (x1, y1)-(x2, y2) and a circular
  /// arc of the radius tangent to both lines.
  void AddArcToPoint(float x1, float y1, float x2, float y2, float radius);
  /// A circular arc around (x, y) from start to end (radians, clockwise on
  /// screen when clockwise), joined to the path by a line.
  void AddArc(float x, float y, float radius, float start, float end, bool clockwise);
  void AddRect(const CGRect& r);
  /// A cubic Bezier segment from the current point through the control
  /// points (c1x, c1y) and (c2x, c2y) to (x, y).
  void AddCurveToPoint(float c1x, float c1y, float c2x, float c2y, float x, float y);
  void ClosePath();
  bool IsPathEmpty() const;
  /// The current path's elements in user space, for checking what was
  /// built: kind 0 move, 1 line, 2 curve (then two more points follow,
  /// kind 3 each: the second control point and the end).
  struct PathElement {
    int32_t kind;
    float x;
    float y;
  };
  std::vector<PathElement> PathElements() const;
  /// Fill or stroke the current path, then empty it.
  void FillPath();
  void StrokePath();
  /// FillPath then StrokePath of the same path, which is traced once.
  void FillStrokePath();

  // Shapes ------------------------------------------------------------------
  void FillRect(const CGRect& r);
  void StrokeRect(const CGRect& r);
  /// Makes the pixels under r transparent (black for targets without alpha).
  void ClearRect(const CGRect& r);
  /// Fills the clip with colours sampled from fn along the line from start
  /// to end; nothing beyond either end.
  void DrawAxialShading(CGPoint start, CGPoint end, ShadingFunction fn, void* info);
  void DrawImage(const CGRect& r, const Image& image);
  /// DrawImage, resampled by a faster bilinear scaler where the picture is
  /// opaque or premultiplied, interpolated, and r lands on whole pixels of
  /// a 32-bit target moved only, not clipped by a path: the same picture
  /// within a few levels a channel (the two scalers weigh the four source
  /// pixels with different precision).
  void DrawScaledImage(const CGRect& r, const Image& image);
  void DrawLayerInRect(const CGRect& r, const Layer& layer);
  /// Where opaque native words 0xFFRRGGBB for r may be written straight
  /// into the target's memory, rows rowBytes apart, with the same result as
  /// drawing them there: the target is 32-bit memory drawn in place, r is
  /// moved by whole pixels only, lies within the target and the clip, at
  /// full opacity. False otherwise (draw them instead).
  bool DirectPixels(const CGRect& r, uint8_t*& pixels, std::size_t& rowBytes);

  // Text --------------------------------------------------------------------
  enum : int32_t { kAlignStart = 0, kAlignCenter = 1, kAlignEnd = 2 };
  enum : int32_t { kTruncateNone = 0, kTruncateMiddle = 1, kTruncateEnd = 2 };
  /// One line of text in the fill colour, placed in r by the horizontal and
  /// vertical alignments and shortened with an ellipsis as asked when it is
  /// wider than r; clipped to r.
  void DrawTextBox(const std::string& utf8, const CGRect& r, const Font& font, int32_t hAlign,
                   int32_t vAlign, int32_t truncation);

  struct Impl;

private:
  explicit Context(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> fImpl;
};

/// The advances of text lines laid out to draw them since the program
/// started; a line drawn again in the same font is not laid out again.
int64_t TextAdvancesMeasured();

/// Width and height of the text in the font: one line when wrapWidth < 0,
/// else wrapped at wrapWidth (inside a word that is wider); rounded up. False (0, 0) without a font
/// engine.
bool TextDimensions(const Font& font, const std::string& utf8, int32_t wrapWidth, int32_t* width,
                    int32_t* height);

/// Whether the font engine has a family of that name (any letter case).
bool HasFontFamily(const std::string& family);
/// Ascent, descent and leading of the font in pixels; false (all 0)
/// without a font engine.
bool FontMetrics(const Font& font, float* ascent, float* descent, float* leading);

} // namespace plat::cg

#endif
