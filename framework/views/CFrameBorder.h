//===- framework/views/CFrameBorder.h - A pane's frame-style border -------===//
//
// The border that surrounds a pane's view rectangle with a frame style
// (CFrameGraphic.h): its border region is the view rectangle grown by the
// style's widths, the view region the rectangle itself, and the frame the
// ring between them. Styles the theme draws leave pixels unpainted, so
// the pane paints what lies behind them first.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_VIEWS_CFRAMEBORDER_H
#define FRAMEWORK_VIEWS_CFRAMEBORDER_H

#include "framework/drawing/CFrameGraphic.h"
#include "framework/views/CPane.h"

namespace Tarvo {

class CFrameBorder : public CBorder {
public:
  explicit CFrameBorder(EFrameStyle style) : fStyle(style) {}
  explicit CFrameBorder(int32_t style) : fStyle(static_cast<EFrameStyle>(style)) {}

  EFrameStyle Style() const { return fStyle; }
  void GetBorderRegion(CRegion& region, const CRectL& view) const override;
  void GetViewRegion(CRegion& region, const CRectL& view) const override { region = view; }
  void GetFrameRegion(CRegion& region, const CRectL& view) const override;
  void Draw(const CRegion& region, const CRectL& view) override;

private:
  EFrameStyle fStyle;
};

} // namespace Tarvo

#endif
