//===- framework/views/CFrameBorder.cpp - A pane's frame-style border -----===//
#include "framework/views/CFrameBorder.h"

#include "framework/drawing/CSystemPort.h"

namespace Tarvo {

// Works out the outer edge from the view rectangle and the style on each call, so the border
// region, the frame ring and the drawn graphic agree.
void CFrameBorder::GetBorderRegion(CRegion& region, const CRectL& view) const {
  region = CFrameGraphic::OuterFrame(view, fStyle);
}

void CFrameBorder::GetFrameRegion(CRegion& region, const CRectL& view) const {
  region.SetFrame(CFrameGraphic::OuterFrame(view, fStyle), view);
}

void CFrameBorder::Draw(const CRegion& region, const CRectL& view) {
  CPane* pane = Owner();
  CSystemPort* port = pane != nullptr ? pane->GetPort() : nullptr;
  if (port == nullptr)
    return;
  const CFrameGraphic graphic(CFrameGraphic::OuterFrame(view, fStyle), fStyle);
  // The backdrop has to go down before the graphic, or it would cover the frame.
  if (graphic.TransparentFrame())
    pane->PaintBehind(region);
  port->DrawGraphic(graphic);
}

} // namespace Tarvo
