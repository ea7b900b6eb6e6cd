//===- framework/views/CFrameBorder.h - The focus-ring border -------------===//
//
// STAND-IN for the frame border and its frame styles (the framed panes'
// drawing code replaces this file): only the target ring that a pane with a
// focus ring is given. Its border region is the view rectangle grown
// outward by the ring's thickness, the view region stays the rectangle,
// and the frame is the ring between them, drawn as the theme's focus frame.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_VIEWS_CFRAMEBORDER_H
#define FRAMEWORK_VIEWS_CFRAMEBORDER_H

#include "framework/views/CPane.h"

namespace Tarvo {

enum : int32_t { kFrameTargetRing = 12 };

class CFrameBorder : public CBorder {
public:
  /// Thickness of the target ring.
  static constexpr int32_t kRingThickness = 3;

  explicit CFrameBorder(int32_t style) : fStyle(style) {}

  int32_t Style() const { return fStyle; }
  void GetBorderRegion(CRegion& region, const CRectL& view) const override;
  void GetViewRegion(CRegion& region, const CRectL& view) const override { region = view; }
  void GetFrameRegion(CRegion& region, const CRectL& view) const override;
  void Draw(const CRegion& region, const CRectL& view) override;

private:
  int32_t fStyle;
};

} // namespace Tarvo

#endif
