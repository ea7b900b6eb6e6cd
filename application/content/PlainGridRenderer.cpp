//===- application/content/PlainGridRenderer.cpp - Cells as frame and name --===//
#include <algorithm>

#include "application/content/BrowserCell.h"
#include "application/content/BrowserCellRenderer.h"
#include "application/content/BrowserPane.h"
#include "application/content/ContentStandIns.h"
#include "application/content/Draw2DContext.h"
#include "core/nodes/Infoset.h"
#include "core/nodes/cache/KelvraNode.h"
#include "formats/pixels/Pixels.h"
#include "framework/runtime/CException.h"
#include "platform/cg/PlatCG.h"
#include "framework/drawing/CDrawTools.h"

namespace KelvraUI {

// Sizes and paints a grid cell as a grey frame with a fitted picture and the name below it.
// CalculateCellSize and DrawCell share the 16 units kept for the name, which drop to 0 in
// thumbnails-only mode, so the two must change together. For thumbnails of 100 the cell is 114 by
// 130, and DrawCell's insets of 3 and the 16 for the name leave a frame of 108 by 108. DrawCell
// also stores the rectangles it used on the cell and loads the picture when none is cached.
Tarvo::CPointL PlainGridRenderer::CalculateCellSize(BrowserPane& pane, int32_t thumbnailSize) {
  const int32_t text = pane.IsThumbnailsOnlyActive() ? 0 : 16;
  return Tarvo::CPointL(thumbnailSize + 14, thumbnailSize + 14 + text);
}

void PlainGridRenderer::DrawCell(BrowserCell& cell, BrowserPane& pane, int32_t, const Tarvo::CRectL& rect,
                                 Draw2DContext& context) {
  const float level = GetImageBackdropLevel();
  // The frame is set off from the backdrop in whichever direction has room: a level of 0.2 gives
  // 0.28, and 0.8 gives 0.72.
  const float frameGrey = level < 0.47f ? level + 0.08f : level - 0.08f;
  const int32_t textHeight = pane.IsThumbnailsOnlyActive() ? 0 : 16;
  // The maximum keeps a very low cell from getting a frame whose bottom lies above its top; its
  // height becomes 0 instead.
  const Tarvo::CRectL frame(rect.left + 3, rect.top + 3, rect.right - 3,
                            std::max(rect.top + 3, rect.bottom - 3 - textHeight));
  cell.bounds = rect;
  cell.imageFrame = frame;
  // Painted before the frame, which covers the middle and leaves the selection showing around it.
  if (cell.IsSelected()) {
    context.SetFillGray(level < 0.47f ? 0.45f : 0.55f, 1);
    context.FillRoundRect(rect, 8);
  }
  context.SetFillGray(frameGrey, 1);
  context.FillRect(frame);
  if (cell.GetCachedImage() == nullptr && cell.GetNode()) {
    boost::shared_ptr<Velmira::Pixels> pixels;
    bool draft = false, fromThumbnail = true;
    if (cell.GetImagePixels(true, pixels, draft, fromThumbnail) && pixels) {
      // Pixels known only by a path have no memory to draw from, so they are loaded first. The
      // load can yield null, which is why the pointer is tested again below.
      if (pixels->Base() == nullptr && !pixels->path.IsEmpty()) {
        int32_t error = 0;
        pixels = pixels->CreateInMemoryPixels(false, &error);
      }
      if (pixels && pixels->Base() != nullptr && pixels->error == 0) {
        try {
          const Draw2DImage picture(pixels, true);
          cell.SetCachedImage(std::make_unique<Draw2DLayer>(picture, 1.0f), picture.GetWidth(),
                              picture.GetHeight(), fromThumbnail, draft);
        } catch (const Tarvo::CException&) {
          // No picture this time: the frame stays empty.
        }
      }
    } else {
      // Nothing to draw yet: the thumbnail is requested and the frame stays empty in this pass.
      cell.GetNode()->RequestInfoset(KelvraCore::kThumbnailInfoset, 2, 4);
    }
  }
  // Asked for again, so a picture cached just above is drawn in the same pass.
  if (Draw2DLayer* image = cell.GetCachedImage()) {
    // Fitted into the frame, its proportions kept.
    const int32_t w = image->GetLayer().Width(), h = image->GetLayer().Height();
    // The smaller ratio wins. A 216 by 108 picture in a 108 by 108 frame gets 0.5, becomes 108 by
    // 54 and sits 27 below the frame's top. Ratios above 1 enlarge small pictures, and the maximum
    // with 1 avoids dividing by zero.
    const double scale = std::min(static_cast<double>(frame.Width()) / std::max(w, 1),
                                  static_cast<double>(frame.Height()) / std::max(h, 1));
    const auto fw = static_cast<int32_t>(w * scale), fh = static_cast<int32_t>(h * scale);
    const int32_t left = frame.left + (frame.Width() - fw) / 2;
    const int32_t top = frame.top + (frame.Height() - fh) / 2;
    cell.image = Tarvo::CRectL(left, top, left + fw, top + fh);
    context.DrawLayer(image, cell.image);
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
  // Shortens the local copy only; the node's name is untouched.
  context.TruncateTextMiddle(name, nameRect, style);
  context.DrawStyledText(name, nameRect, style);
}

} // namespace KelvraUI
