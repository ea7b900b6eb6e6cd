//===- application/panels/PanelViews.cpp ---------------------------------===//
#include "application/panels/PanelViews.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "application/content/Draw2DContext.h"
#include "framework/docking/CDrag.h"
#include "framework/drawing/CIcon.h"
#include "framework/drawing/CToolSet.h"
#include "framework/menus/CMenuItem.h"
#include "framework/runtime/CMouseState.h"
#include "framework/views/CView.h"
#include "platform/theme/PlatIcons.h"

namespace KelvraUI {

using Tarvo::CPointL;
using Tarvo::CRectL;

// Uses a square with the shorter side of rect, at least 1, so that an empty rect still asks for a
// valid size: a 40 by 20 rect gives side 20, a row stride of 80 bytes and a 20 by 20 image at the
// left edge. The pixel count is checked against side squared because the image is built over the
// raw buffer with those dimensions.
bool DrawMaskIcon(Draw2DContext& context, Tarvo::CMaskIcon& icon, const CRectL& rect) {
  if (icon.IconRef() == nullptr)
    return false;
  std::vector<uint32_t> pixels;
  const int32_t side = std::max(1, std::min(rect.Width(), rect.Height()));
  if (!plat::IconRefPixels(static_cast<plat::IconRef>(icon.IconRef()), side, pixels) ||
      pixels.size() != static_cast<size_t>(side) * side)
    return false;
  const Draw2DImage image(1, side, side, side * 4, reinterpret_cast<const uint8_t*>(pixels.data()),
                          true);
  context.DrawImage(image, CRectL(rect.left, rect.top, rect.left + side, rect.top + side), 1.0f);
  return true;
}

void DrawNodeIcon(Draw2DContext& context, const KelvraCore::KelvraNodeRef& node,
                  const CoreArgHandle& handle, const CRectL& rect) {
  if (!node)
    return;
  boost::shared_ptr<Tarvo::CMaskIcon> icon;
  boost::shared_ptr<Velmira::Pixels> bitmap;
  // GetBitmap is asked only when GetIcon yields no icon with a ref, so a node is drawn from one
  // source.
  if (node->GetIcon(&icon, handle) && icon && icon->IconRef() != nullptr)
    DrawMaskIcon(context, *icon, rect);
  else if (node->GetBitmap(&bitmap, handle) && bitmap)
    context.DrawImage(Draw2DImage(bitmap, true), rect, 1.0f);
}

bool DragWithOutline(Tarvo::CView& view, Tarvo::CDrag& drag, const CRectL& rect,
                     const Tarvo::CMouseClick& click) {
  // A row at (10, 10, 110, 30) gives an outer rectangle of (8, 8, 112, 32); taking the row out of
  // it leaves the frame.
  CRectL outer(rect.left - 2, rect.top - 2, rect.right + 2, rect.bottom + 2), inner(rect);
  view.LocalToGlobal(outer);
  view.LocalToGlobal(inner);
  Tarvo::CRegion frame(outer);
  Tarvo::RgnDiff(frame, Tarvo::CRegion(inner));
  drag.SetDragRegion(frame);
  // The click is copied because the caller's must keep its view coordinates, while the drag gets
  // the point in the same global space as the region.
  Tarvo::CMouseClick global(click);
  CPointL where = click.Where();
  view.LocalToGlobal(where);
  global.SetWhere(where);
  return drag.Drag(global, CPointL(0, 0));
}

} // namespace KelvraUI
