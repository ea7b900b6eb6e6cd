//===- framework/controls/CStaticImage.cpp - A framed icon -----------------===//
#include "framework/controls/CStaticImage.h"

#include <algorithm>

#include "framework/drawing/CFrameGraphic.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/layout/YvoViewProperties.h"
#include "framework/views/CBuilders.h"

namespace Tarvo {

namespace {

} // namespace

// Builds and draws a pane with one icon in the middle of its interior. The builder fills in
// missing sizes from the layout before it hands over to the frame pane's builder, and the finished
// pane derives its minimum size from the icon it holds. Drawing asks the icon set for the look
// that fits the pane's present state.
template <> class CPaneBuilder<CStaticImage> : public CPaneBuilderBase {
public:
  explicit CPaneBuilder(const char* className) : CPaneBuilderBase(className) {}
  void Measure(CContext& context, CExpressView& view) override {
    const CRectL size = CFramePane::LayoutInset(view);
    const CRectL thick =
        CFrameGraphic::FrameSize(YvoFrameStyle(view, kFrameEmpty));
    // Each side takes the larger of inset and frame thickness, not their sum. An inset of 2 and a
    // frame of 1 give a margin of 2, so the default interior of 32 measures 36 across.
    const CRectL m(std::max(size.left, thick.left), std::max(size.top, thick.top),
                   std::max(size.right, thick.right), std::max(size.bottom, thick.bottom));
    // A size the layout has already fixed is left alone; width and height are decided separately.
    if (view.MeasuredWidth() == kUndefinedLong)
      view.MeasuredWidth() = YvoInteriorWidth(view, 32) + m.left + m.right;
    if (view.MeasuredHeight() == kUndefinedLong)
      view.MeasuredHeight() = YvoInteriorHeight(view, 32) + m.top + m.bottom;
    // The frame pane's builder places the children inside the same frame
    // and adds the cushions.
    static_cast<CPaneBuilderBase*>(CFramePane::GetBuilder())->Measure(context, view);
  }
  CPane* Build(CView& parent, CExpressView& view) override {
    return new CStaticImage(parent, view);
  }
};

CViewBuilderBase* CStaticImage::GetBuilder() {
  static CPaneBuilder<CStaticImage> builder("CStaticImage");
  return &builder;
}

CStaticImage::CStaticImage(CView& parent, CExpressView& layout)
    : CFramePane(parent, layout), fIcon(YvoIconSet(layout)) {}

CStaticImage::~CStaticImage() = default;

CPointL CStaticImage::GetMinSize() const {
  const CRectL d = GetInteriorDelta();
  return {static_cast<int32_t>(fIcon.Width()) + d.left + d.right,
          static_cast<int32_t>(fIcon.Height()) + d.top + d.bottom};
}

void CStaticImage::SetIcon(const CIconSet& icon, bool redrawNow) {
  fIcon = icon;
  // This asks only for a redraw; GetMinSize reads the new icon the next time it is called.
  RedrawContent(redrawNow);
}

void CStaticImage::DrawInterior(const CRegion& region) {
  // The background is painted first, since the icon need not cover the interior.
  PaintBehind(region);
  CSystemPort* port = GetPort();
  if (port == nullptr)
    return;
  CRectL interior;
  GetInterior(interior, 0);
  const CIcon icon = fIcon.State(IsAble(), IsActive(), false, false);
  const int32_t w = static_cast<int32_t>(icon.Width()), h = static_cast<int32_t>(icon.Height());
  // An icon 32 wide in an interior of 40 starts 4 pixels in. One 48 wide starts at -4 and reaches
  // past both sides equally, as it is never scaled down here.
  const int32_t left = interior.left + (interior.Width() - w) / 2;
  const int32_t top = interior.top + (interior.Height() - h) / 2;
  port->Plot(icon, CRectL(left, top, left + w, top + h));
}

} // namespace Tarvo
