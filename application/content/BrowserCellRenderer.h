//===- application/content/BrowserCellRenderer.h - How cells are drawn -----===//
//
// A renderer draws the content pane's cells and measures their parts; the
// pane has one at a time, chosen by its view mode. This is the interface
// the pane and its cells call.
//
// STAND-IN until the cell renderer base and the grid renderer land: the
// plain grid renderer below fills a cell's picture frame in a grey a
// little off the backdrop, draws the cell's picture (its thumbnail, or its
// preview, fitted into the frame and kept on the cell; asked for when the
// node has none yet), and its name under it, centred and shortened in the
// middle.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_CONTENT_BROWSERCELLRENDERER_H
#define APPLICATION_CONTENT_BROWSERCELLRENDERER_H

#include <cstdint>

#include "framework/drawing/CPoint.h"
#include "framework/drawing/CRect.h"

namespace KelvraUI {

class BrowserCell;
class BrowserPane;
class Draw2DContext;

class BrowserCellRenderer {
public:
  virtual ~BrowserCellRenderer() = default;
  /// Draws the cell at its index into rect.
  virtual void DrawCell(BrowserCell& cell, BrowserPane& pane, int32_t index,
                        const Tarvo::CRectL& rect, Draw2DContext& context) = 0;
  /// Fills the gaps between grid-locked columns and rows.
  virtual void DrawGridLines(BrowserPane&, const Tarvo::CRectL&, Draw2DContext&) {}
  /// Frames the runs of expanded stacks among the cells of range.
  virtual void DrawStackGroups(BrowserPane&, const Tarvo::CRectL& /*range*/, Draw2DContext&) {}
  /// The cell size for a thumbnail size.
  virtual Tarvo::CPointL CalculateCellSize(BrowserPane& pane, int32_t thumbnailSize) = 0;
  /// Where the picture goes inside the frame.
  virtual Tarvo::CRectL GetThumbnailRect(const BrowserCell&, const Tarvo::CRectL& frame) {
    return frame;
  }
};

/// STAND-IN grid renderer (see above).
class PlainGridRenderer : public BrowserCellRenderer {
public:
  /// The thumbnail with 7 pixels around it and a 16-pixel name line.
  Tarvo::CPointL CalculateCellSize(BrowserPane& pane, int32_t thumbnailSize) override;
  void DrawCell(BrowserCell& cell, BrowserPane& pane, int32_t index, const Tarvo::CRectL& rect,
                Draw2DContext& context) override;
};

} // namespace KelvraUI

#endif
