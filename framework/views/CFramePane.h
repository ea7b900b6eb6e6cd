//===- framework/views/CFramePane.h - Framed panes and their inserts ------===//
//
// CFramePane draws a frame of one of the frame styles (CFrameGraphic.h)
// around an interior in which its children are laid out. The room between
// the bounds and the interior, the inset, is given per side and is never
// smaller than the frame's own width; the frame line sits in the middle of
// the inset band, an odd spare pixel going outside it.
//
// CFrameInsert is a child placed in that band (a header, a footer, a side
// strip): made from a layout, it widens its frame pane's inset on its side
// so that it fits, and paints its background to blend with the frame pane.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_VIEWS_CFRAMEPANE_H
#define FRAMEWORK_VIEWS_CFRAMEPANE_H

#include "framework/drawing/CBrush.h"
#include "framework/drawing/CFrameGraphic.h"
#include "framework/views/CPane.h"

namespace Tarvo {

class CExpressView;

enum ESide : int32_t { kSide_Left = 0, kSide_Top = 1, kSide_Right = 2, kSide_Bottom = 3 };

class CFramePane : public CPane {
public:
  /// From a layout: the pane properties, "frame_style" and the frame sizes.
  CFramePane(CView& parent, CExpressView& view);
  CFramePane(CView& parent, CExpressView& view, const CRectL& frame, const CRectL& inset,
             uint32_t options, uint32_t binding, CObjID id, EFrameStyle style);
  CFramePane(CView& parent, const CRectL& frame, const CRectL& inset, uint32_t options,
             uint32_t binding, CObjID id, EFrameStyle style);

  /// The builder registered under "CFramePane".
  static CViewBuilderBase* GetBuilder();

  EFrameStyle Style() const { return fStyle; }
  /// Parts 1 to 4: the bands above, left of, below and right of the
  /// interior; any other part: the interior.
  void GetInterior(CRectL& out, uint32_t part) const override;
  /// The style's fill brush when it has one (origin (0, 0)), else the
  /// pane's own eraser.
  const CBrush& GetEraser(CPointL* origin) const override;
  void Draw(const CRegion& region) override;

  virtual CRectL GetInset() const { return fInset; }
  /// Replaces the inset; a visible pane invalidates its content.
  virtual void SetInset(const CRectL& inset);
  /// The interior's distances from the bounds, per side.
  virtual CRectL GetInteriorDelta() const;
  /// Paints the interior; by default what lies behind the pane.
  virtual void DrawInterior(const CRegion& region);

  static void CalcFrameRects(EFrameStyle style, const CRectL& inset, const CRectL& bounds,
                             CRectL& frameOuter, CRectL& frameInner, CRectL& interior);
  /// The layout's frame sizes: "frame_size_left" falling back to
  /// "frame_size_x" and "frame_size", and so on.
  static CRectL LayoutInset(const CExpressView& view);

private:
  EFrameStyle fStyle;
  CRectL fInset;
  mutable CBrush fFillBrush;
};

class CFrameInsert : public CPane {
public:
  /// From a layout; the side follows the layout's alignment ("vertical"
  /// "align_top" or "align_bottom", else "horizontal" "align_left" or
  /// "align_right", else top).
  CFrameInsert(CView& parent, CExpressView& view);
  CFrameInsert(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding, CObjID id,
               ESide side);

  static CViewBuilderBase* GetBuilder();

  /// Raises the frame-pane parent's inset on side to this insert's width
  /// or height; nothing for another parent.
  void SetParentFrameInset(ESide side);
  virtual void GetInsertRegions(CRegion& background, CRegion& childSurrounds) const;
  void Draw(const CRegion& region) override;
  const CBrush& GetEraser(CPointL* origin) const override;

  static ESide LayoutSide(const CExpressView& view);
};

} // namespace Tarvo

#endif
