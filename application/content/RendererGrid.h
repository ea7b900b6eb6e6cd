//===- application/content/RendererGrid.h - The thumbnail views' cells -----===//
//
// The grid renderer draws the cells of the thumbnail views: the picture in
// a square frame at the top (its bottom on the frame's bottom), the rating
// row under it, the name under that (on two lines when no extra metadata
// line is shown), the extra metadata lines and the badges in the top-right
// corner. At thumbnail sizes of 48 and less only the picture is drawn, its
// frame centred in the cell. While the pane scrolls, badges and metadata
// lines wait for the redraw after the scroll.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_CONTENT_RENDERERGRID_H
#define APPLICATION_CONTENT_RENDERERGRID_H

#include "application/content/BrowserCellRenderer.h"

namespace KelvraUI {

class RendererGrid : public BrowserCellRenderer {
public:
  /// The largest thumbnail size that shows no text, rating or badges.
  static constexpr int32_t kLargestBareSize = 48;

  explicit RendererGrid(BrowserPane& pane) : BrowserCellRenderer(pane) {}

  void DrawThumbnail(BrowserCell& cell, const Tarvo::CRectL& rect, Draw2DContext& context) override;
  void DrawAnnotations(BrowserCell& cell, int32_t index, const Tarvo::CRectL& frame,
                       const Tarvo::CRectL& rect, Draw2DContext& context,
                       int32_t thumbnailSize) override;
  Tarvo::CPointL CalculateCellSize(BrowserPane& pane, int32_t thumbnailSize) override;
  Tarvo::CRectL GetThumbnailRect(BrowserCell& cell, const Tarvo::CRectL& rect) override;
  Tarvo::CRectL GetImageFrameRect(BrowserCell& cell, const Tarvo::CRectL& rect) override;
  Tarvo::CRectL GetTextRect(BrowserCell& cell, const Tarvo::CRectL& rect) override;
  /// The count badge, and the scrubber of a collapsed stack that can show
  /// one while the pointer is over it or it is scrubbed, played or shows
  /// another member.
  void DrawStackBadge(BrowserCell& cell, int32_t index, const Tarvo::CRectL& frame,
                      const Tarvo::CRectL& rect, Draw2DContext& context,
                      int32_t thumbnailSize) override;
  bool DrawStackPlayback(BrowserCell& cell, int32_t index, const Tarvo::CRectL& cellRect,
                         Draw2DContext& context) override;
  /// The scrubber's track, knob and play button on the count badge's line.
  void DrawStackScrubber(BrowserCell& cell, const Tarvo::CRectL& rect, Draw2DContext& context);
  /// The knob's offset along travel pixels at percent.
  static int32_t ScrubberKnobOffset(int32_t travel, int32_t percent);
  Tarvo::CRectL GetNameRect(BrowserCell& cell, const Tarvo::CRectL& rect) override {
    return GetTextRect(cell, rect);
  }
  /// Under the picture, max(79, 0.8 x size) wide but at most the cell
  /// less 6, centred; the row drawn last for an empty rect.
  Tarvo::CRectL GetRatingRect(BrowserCell& cell, const Tarvo::CRectL& rect) override;
  Tarvo::CRectL CalcInfoRect(BrowserCell& cell, const Tarvo::CRectL& rect) override;
  /// The tooltip area joined with the picture.
  Tarvo::CRectL GetTipRect(BrowserCell& cell, const Tarvo::CPointL& point) override;

  /// The badge squares drawn for a cell, right to left: its badge icons,
  /// then as many of the node's own badges as leave at most four in all.
  static int32_t CountNodeBadgesShown(int32_t icons, int32_t nodeBadges);

private:
  void DrawCellInfo(BrowserCell& cell, Draw2DContext& context, const Tarvo::CRectL& rect,
                    bool highlighted);
  void DrawBadges(BrowserCell& cell, Draw2DContext& context, const Tarvo::CRectL& rect);
  void DrawLabelAndRating(BrowserCell& cell, Draw2DContext& context, const Tarvo::CRectL& rect);
  void DrawNameLine(BrowserCell& cell, Draw2DContext& context, Tarvo::CRectL& text, bool selected);
  void DrawMetadataLines(BrowserCell& cell, Draw2DContext& context, const Tarvo::CRectL& rect,
                         Tarvo::CRectL text, bool selected);
  /// One extra line's text for key in text: the dates drawn as dates,
  /// keywords joined, templates evaluated, any other field read from the
  /// cell's metadata; a drawn text is the line's link.
  void DrawMetadataField(BrowserCell& cell, Draw2DContext& context, const Tarvo::CString& key,
                         const Tarvo::CRectL& text, TextStyle style);
};

} // namespace KelvraUI

#endif
