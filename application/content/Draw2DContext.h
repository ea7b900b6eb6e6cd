//===- application/content/Draw2DContext.h - Antialiased drawing of panes --===//
//
// Draw2DContext is the drawing context of one pass of the content pane, its
// renderers, drag images and panels: colours, lines, rectangles, rounded
// rectangles, ellipses, styled boxes with gradients and rules, icons,
// images, layers, text with the program's alignment, truncation and shadow
// rules, and three composite painters (rating glyphs, label badges, the
// message box). It is made on the stack on a view's port (optionally
// clipped to a rectangle) or on an offscreen bitmap that the caller reads
// back before the context goes.
//
// Coordinates are pixels of the target's own top-left-origin space, y
// downwards; a port context draws in the port's drawing coordinates.
// Colours are ARGB words (alpha in bits 24-31) or float channels 0..1.
// Text alignment codes: horizontal 0 and 1 left, 2 and 4 centre, 3 right;
// vertical 0 and 1 top, 2 centre, 3 bottom; truncation 0 none, 1 middle,
// 2 end.
//
// Draw2DImage holds a picture made from pixels, an icon or a bitmap
// context; Draw2DLayer a premultiplied picture with an alpha of its own for
// drag images. Both throw the framework's memory-full error and leave
// nothing half made when their picture cannot be had.
//
// Images are taken as being in the monitor's colour space, which is the
// space the ports show, so they are drawn without conversion.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_CONTENT_DRAW2DCONTEXT_H
#define APPLICATION_CONTENT_DRAW2DCONTEXT_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "application/shell/InterfaceTheme.h"
#include "framework/drawing/CFont.h"
#include "framework/runtime/CPoint.h"
#include "framework/runtime/CRect.h"
#include "framework/text/CString.h"

namespace plat::cg {
struct CGRect;
class Context;
class Image;
class Layer;
} // namespace plat::cg

namespace Tarvo {
class CIcon;
class CListSheet;
class CSystemPort;
} // namespace Tarvo

namespace Velmira {
class Pixels;
}

namespace KelvraUI {

/// How a box is drawn by Draw2DContext::DrawBox: the theme's fill style.
/// (TextStyle, how a text is drawn, is the theme's as well.)
using BoxStyle = FillStyle;

/// Three float channels 0..1, red first.
struct Draw2DColor {
  float red = 0;
  float green = 0;
  float blue = 0;
  /// Opaque, channels x 255 truncated.
  uint32_t ToARGB() const;
  /// Per channel own + (target - own) x amount.
  Draw2DColor Mix(float amount, float r, float g, float b) const;
};

class Draw2DContext;

class Draw2DImage {
public:
  /// Kinds: 0 xRGB and 1 straight ARGB as native 32-bit words, 2 bytes
  /// R, G, B. The memory is copied; copy only tells whether the caller's
  /// memory would otherwise have to outlive the image.
  Draw2DImage(int32_t kind, int32_t width, int32_t height, int32_t bytesPerRow,
              const uint8_t* data, bool copy);
  explicit Draw2DImage(const Tarvo::CIcon& icon);
  explicit Draw2DImage(const char* iconName);
  /// Thumbnail pixels of one, three or four channels, chunky or planar.
  Draw2DImage(const boost::shared_ptr<Velmira::Pixels>& pixels, bool copy);
  /// A picture over the caller's memory (kinds as above), not copied: the
  /// memory must outlive the picture and keep its size. Throws as the
  /// copying constructor does.
  static std::unique_ptr<Draw2DImage> Over(int32_t kind, int32_t width, int32_t height,
                                           int32_t bytesPerRow, const uint8_t* data);
  ~Draw2DImage();
  Draw2DImage(const Draw2DImage&) = delete;
  Draw2DImage& operator=(const Draw2DImage&) = delete;

  int32_t GetWidth() const;
  int32_t GetHeight() const;
  int32_t GetBytesPerRow() const { return fBytesPerRow; }
  const plat::cg::Image& GetImage() const { return *fImage; }

private:
  Draw2DImage() = default;
  void Make(int32_t kind, int32_t width, int32_t height, int32_t bytesPerRow, const uint8_t* data);

  std::unique_ptr<plat::cg::Image> fImage;
  int32_t fBytesPerRow = 0;
};

class Draw2DLayer {
public:
  /// The pixels (kinds as Draw2DImage's) drawn once at alpha; the layer is
  /// drawn at alpha again, so it shows at alpha x alpha.
  Draw2DLayer(int32_t kind, float alpha, int32_t width, int32_t height, int32_t bytesPerRow,
              const uint8_t* pixels, Draw2DContext& context);
  /// The picture drawn once at alpha.
  Draw2DLayer(const Draw2DImage& image, float alpha);
  ~Draw2DLayer();
  Draw2DLayer(const Draw2DLayer&) = delete;
  Draw2DLayer& operator=(const Draw2DLayer&) = delete;

  float GetAlpha() const { return fAlpha; }
  const plat::cg::Layer& GetLayer() const { return *fLayer; }

private:
  std::unique_ptr<plat::cg::Layer> fLayer;
  float fAlpha = 1;
};

class Draw2DContext {
public:
  /// Bitmap kinds: 0 xRGB, 1 premultiplied ARGB (native words), 2 RGB.
  enum : int32_t { kBitmapXRGB = 0, kBitmapARGB = 1, kBitmapRGB = 2 };

  /// On the port, within its clip.
  explicit Draw2DContext(Tarvo::CSystemPort& port);
  /// On the port, within the rectangle instead of the port's clip.
  Draw2DContext(Tarvo::CSystemPort& port, const Tarvo::CRectL& clip);
  /// On a list sheet's port, within the sheet's view rectangle; nothing
  /// without a port.
  explicit Draw2DContext(Tarvo::CListSheet& sheet);
  /// Offscreen, zero-filled. When the bitmap cannot be had the context
  /// holds nothing and drawing has no effect.
  Draw2DContext(int32_t kind, int32_t width, int32_t height);
  virtual ~Draw2DContext();
  Draw2DContext(const Draw2DContext&) = delete;
  Draw2DContext& operator=(const Draw2DContext&) = delete;

  // Text (virtual so that a derived context can replace them) -------------------
  /// Line height of the font, plus 2 when its style has the shadow bit.
  virtual int32_t GetTextHeight(const Tarvo::CFont& font);
  /// What GetTextHeight answers, without a context: measured once per font
  /// on each thread.
  static int32_t MeasureTextHeight(const Tarvo::CFont& font);
  /// 0 for empty text, else the one-line width plus 2 with pad.
  virtual int32_t GetTextWidth(const Tarvo::CString& text, const Tarvo::CFont& font, bool pad);
  virtual int32_t GetStyledTextWidth(const Tarvo::CString& text, const TextStyle& style);
  /// Size of the text wrapped at maxWidth, each side limited to its
  /// maximum, plus 2 with pad; (0, 0) for empty text.
  virtual void MeasureText(const Tarvo::CString& text, int32_t maxWidth, int32_t maxHeight,
                           const Tarvo::CFont& font, Tarvo::CPointL& size, bool pad);
  virtual void DrawStyledText(const Tarvo::CString& text, const Tarvo::CRectL& rect,
                              const TextStyle& style);
  /// One line in the colour; with shadow the context's shadow is set and
  /// stays for the rest of the state.
  virtual void DrawText(const Tarvo::CString& text, const Tarvo::CRectL& rect,
                        const Tarvo::CFont& font, int32_t hAlign, int32_t vAlign, float red,
                        float green, float blue, float alpha, bool shadow, int32_t truncation);
  virtual void DrawBlackText(const Tarvo::CString& text, const Tarvo::CRectL& rect,
                             const Tarvo::CFont& font, int32_t hAlign, int32_t vAlign);

  // State --------------------------------------------------------------------
  void SetStrokeColor(float red, float green, float blue, float alpha);
  void SetStrokeGray(float gray, float alpha);
  void SetFillColor(float red, float green, float blue, float alpha);
  void SetFillGray(float gray, float alpha);
  void SetLineWidth(float width);
  void SaveState();
  void RestoreState();
  void Translate(float dx, float dy);
  void Scale(float sx, float sy);
  void Rotate(float degrees);
  void ClearBitmap();
  /// The offscreen buffer; null for port contexts.
  uint8_t* GetBitmapData() { return fBuffer.empty() ? nullptr : fBuffer.data(); }
  int32_t GetBitmapWidth() const { return fWidth; }
  int32_t GetBitmapHeight() const { return fHeight; }
  int32_t GetBytesPerRow() const { return fBytesPerRow; }
  bool IsValid() const { return fContext != nullptr; }

  // Shapes -------------------------------------------------------------------
  /// Not antialiased, through pixel centres.
  void StrokeLine(const Tarvo::CPointL& from, const Tarvo::CPointL& to);
  void FillRect(const Tarvo::CRectL& rect);
  void StrokeRect(const Tarvo::CRectL& rect);
  void AddRoundRectPath(const Tarvo::CRectL& rect, int32_t radius);
  void FillRoundRect(const Tarvo::CRectL& rect, int32_t radius);
  void StrokeRoundRect(const Tarvo::CRectL& rect, int32_t radius);
  void AddEllipsePath(const Tarvo::CPointL& centre, float radiusX, float radiusY);
  void StrokeEllipse(const Tarvo::CRectL& rect);
  /// colors[0] at the top to colors[1] at the bottom when flags is not 0
  /// and they differ, else solid colors[0]; gloss on top with 0x10.
  void FillGradientRoundRect(const Tarvo::CRectL& rect, int32_t radius, const uint32_t colors[2],
                             uint32_t flags);
  void DrawBox(const Tarvo::CRectL& rect, const BoxStyle& style);

  // Pictures -------------------------------------------------------------------
  void DrawImage(const Draw2DImage& image, const Tarvo::CRectL& rect, float alpha);
  /// DrawImage through the faster scaler of the 2D drawing layer where it
  /// applies: the same picture within a few levels a channel.
  void DrawScaledImage(const Draw2DImage& image, const Tarvo::CRectL& rect, float alpha);
  /// Where opaque words for rect may be written straight into the target,
  /// rows rowBytes apart, instead of drawing them; false when they must be
  /// drawn (turned or scaled, clipped, translucent, or not drawn in place).
  bool DirectPixels(const Tarvo::CRectL& rect, uint8_t*& pixels, std::size_t& rowBytes);
  void DrawIcon(const Tarvo::CIcon& icon, const Tarvo::CRectL& rect, float alpha);
  /// DrawIcon of an icon kept unchanged for the program's life: its
  /// picture is made on the first draw and kept.
  void DrawKeptIcon(const Tarvo::CIcon& icon, const Tarvo::CRectL& rect, float alpha);
  void DrawIconCentered(const Tarvo::CIcon& icon, int32_t x, int32_t y, float alpha);
  /// False for no layer.
  bool DrawLayer(const Draw2DLayer* layer, const Tarvo::CRectL& rect);
  /// A copy of the offscreen bitmap; null for a port context.
  std::unique_ptr<Draw2DImage> MakeImage() const;
  /// A copy of the offscreen bitmap as chunky four-channel pixels, alpha
  /// first; empty for a port context.
  boost::shared_ptr<Velmira::Pixels> MakePixels() const;

  // Composite painters -----------------------------------------------------------
  /// Leaves a text that fits; else keeps as many characters from both ends
  /// around the ellipsis as fit one line; empty when not even the ellipsis
  /// fits.
  void TruncateTextMiddle(Tarvo::CString& text, const Tarvo::CRectL& rect, const TextStyle& style);
  void DrawRejectLabel(const Tarvo::CRectL& rect, bool highlighted);
  void DrawRatingGlyphs(int32_t rating, const Tarvo::CRectL& rect, int32_t variant,
                        bool dotsWhenActive, bool clearWhenActive, bool active, bool alwaysClear,
                        bool centred, bool alwaysDots);
  /// The rating of a write that waits for its file: its stars faded,
  /// dots in the other places, centred.
  void DrawPendingRatingGlyphs(int32_t rating, const Tarvo::CRectL& rect, int32_t variant);
  static int32_t GetRatingGlyphsWidth(int32_t count, int32_t variant);
  static int32_t GetRatingWidth(int32_t variant) { return GetRatingGlyphsWidth(5, variant); }
  void DrawLabelBadge(const Tarvo::CString& labelText, const Tarvo::CRectL& rect,
                      const Tarvo::CFont& font, bool drawText, bool darkText);
  void DrawLabelBadge(const Tarvo::CString& labelText, const Tarvo::CRectL& rect, bool drawText,
                      bool darkText);
  void DrawMessageBox(const Tarvo::CString& text, const Tarvo::CString& subText,
                      const Tarvo::CRectL& rect, bool wrapSubText);
  void DrawMessageBox(const Tarvo::CString& text, const Tarvo::CRectL& rect) {
    DrawMessageBox(text, Tarvo::CString(), rect, true);
  }

  plat::cg::Context* GetCGContext() const { return fContext.get(); }

private:
  void DrawImageBy(void (plat::cg::Context::*draw)(const plat::cg::CGRect&, const plat::cg::Image&),
                   const Draw2DImage& image, const Tarvo::CRectL& rect, float alpha);

  std::unique_ptr<plat::cg::Context> fContext;
  int32_t fKind = -1;
  std::vector<uint8_t> fBuffer;
  int32_t fWidth = 0;
  int32_t fHeight = 0;
  int32_t fBytesPerRow = 0;
  Tarvo::CSystemPort* fPort = nullptr;
};

/// Font changes that keep theme fonts' look: a theme font becomes a family
/// font of its name, size and style first.
void AdjustThemeFontSize(Tarvo::CFont& font, int32_t delta);
void SetThemeFontBold(Tarvo::CFont& font, bool on);
void SetThemeFontItalic(Tarvo::CFont& font, bool on);

} // namespace KelvraUI

#endif
