//===- framework/drawing/CFrameGraphic.h - Drawn faces and frame styles ---===//
//
// CGraphic is the base of every drawn face (frames here, button faces in
// CButtonGraphic.h): something that draws itself into a port, drawn with
// the port's DrawGraphic, which brackets Draw with the port's device.
//
// A frame style fixes the width of the ring on each side of a rectangle
// and how it is drawn: the theme's group boxes, focus ring and placard,
// one-pixel rings in the draw tools' brushes, and one-pixel dividers on
// chosen sides. The same widths let layouts compute a pane's interior
// from its outer rectangle and back (FrameInset / FrameOutset).
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_DRAWING_CFRAMEGRAPHIC_H
#define FRAMEWORK_DRAWING_CFRAMEGRAPHIC_H

#include <cstdint>

#include "framework/runtime/CRect.h"

namespace Tarvo {

class CBrush;
class CSystemPort;

enum EFrameStyle : int32_t {
  kFrameEmpty = 0,
  kFramePrimaryGroup = 1,
  kFrameSecondaryGroup = 2,
  kFrameSolidDark = 3,
  kFrameSolidGray = 4,
  kFrameSolidLight = 5,
  kFrameActiveBorder = 6,
  kFrameDimBorder = 7,
  kFrameOut3D = 8,
  kFrameIn3D = 9,
  kFrameScrollerWell = 10,
  kFrameEtched = 11,
  kFrameTargetRing = 12,
  kFramePlacard = 13,
  kDividerLeft = 50,
  kDividerTop = 51,
  kDividerRight = 52,
  kDividerBottom = 53,
  kDividerLeftRight = 54,
  kDividerTopBottom = 55,
  kDividerLeftUIB = 60,
  kDividerTopUIB = 61,
  kDividerRightUIB = 62,
  kDividerBottomUIB = 63,
};

class CGraphic {
public:
  virtual ~CGraphic() = default;
  virtual void Draw(CSystemPort& port) const = 0;
};

class CFrameGraphic : public CGraphic {
public:
  CFrameGraphic(const CRectL& rect, EFrameStyle style) : fRect(rect), fStyle(style) {}
  explicit CFrameGraphic(EFrameStyle style) : fStyle(style) {}

  void Draw(CSystemPort& port) const override { DrawFrame(port, fRect, fStyle); }
  /// True for the four styles the theme draws, which may leave pixels of
  /// the ring unpainted.
  virtual bool TransparentFrame() const;

  const CRectL& Rect() const { return fRect; }
  EFrameStyle Style() const { return fStyle; }
  CRectL GetInterior() const { return InnerFrame(fRect, fStyle); }

  /// The ring's widths (left, top, right, bottom); 0 for unknown styles.
  static CRectL FrameSize(EFrameStyle style);
  static void FrameSize(EFrameStyle style, CRectL& size) { size = FrameSize(style); }
  static void FrameInset(CRectL& r, EFrameStyle style);
  static void FrameOutset(CRectL& r, EFrameStyle style);
  static CRectL InnerFrame(const CRectL& r, EFrameStyle style);
  static CRectL OuterFrame(const CRectL& r, EFrameStyle style);
  /// The brush that fills the inside of a frame of the style, when it has
  /// one; false and brush unchanged otherwise.
  static bool FrameFillBrush(EFrameStyle style, CBrush& brush);
  /// The grey level of the UIB dividers for an interface brightness.
  static uint8_t DividerGrey(double brightness);
  static void DrawFrame(CSystemPort& port, const CRectL& rect, EFrameStyle style);

private:
  CRectL fRect;
  EFrameStyle fStyle;
};

} // namespace Tarvo

#endif
