//===- application/content/PlainGridRenderer.cpp - Cells as frame and name --===//
#include <algorithm>

#include "application/content/BrowserCell.h"
#include "application/content/BrowserCellRenderer.h"
#include "application/content/BrowserPane.h"
#include "application/content/ContentStandIns.h"
#include "application/content/Draw2DContext.h"
#include "core/nodes/cache/KelvraNode.h"
#include "framework/drawing/CDrawTools.h"

namespace KelvraUI {

void PlainGridRenderer::DrawCell(BrowserCell& cell, BrowserPane&, int32_t, const Tarvo::CRectL& rect,
                                 Draw2DContext& context) {
  const float level = GetImageBackdropLevel();
  const float frameGrey = level < 0.47f ? level + 0.08f : level - 0.08f;
  const int32_t textHeight = 16;
  const Tarvo::CRectL frame(rect.left + 3, rect.top + 3, rect.right - 3,
                            std::max(rect.top + 3, rect.bottom - 3 - textHeight));
  cell.bounds = rect;
  cell.imageFrame = frame;
  if (cell.IsSelected()) {
    context.SetFillGray(level < 0.47f ? 0.45f : 0.55f, 1);
    context.FillRoundRect(rect, 8);
  }
  context.SetFillGray(frameGrey, 1);
  context.FillRect(frame);
  if (Draw2DLayer* image = cell.GetCachedImage()) {
    context.DrawLayer(image, frame);
    cell.SetDrawn(true);
  }
  TextStyle style;
  if (const Tarvo::CFont* font = Tarvo::CDrawTools::Get()->GetFont(Tarvo::kFont_UISmall))
    style.font = *font;
  style.hAlign = 2;
  style.vAlign = 2;
  style.color = level < 0.47f ? 0xFFDDDDDD : 0xFF222222;
  const Tarvo::CRectL nameRect(rect.left + 2, frame.bottom, rect.right - 2, rect.bottom - 2);
  cell.nameRect = nameRect;
  Tarvo::CString name = cell.GetNode() ? cell.GetNode()->GetName() : Tarvo::CString();
  context.TruncateTextMiddle(name, nameRect, style);
  context.DrawStyledText(name, nameRect, style);
}

} // namespace KelvraUI
