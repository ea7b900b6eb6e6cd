//===- application/content/RendererDetails.h - The details view's cells ---===//
//
// The details renderer draws one wide cell per item: the thumbnail on the
// left and, to its right, the name, the rating row and labelled metadata
// lines (dates, size, kind, camera data, author, copyright, headline,
// description, keywords and the user's extra lines), with a 16-pixel icon
// in front of the lock, raw-settings, crop, linked-files and badge lines.
// Lines flow down a column and continue 240 pixels to the right when the
// cell is not tall enough.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_CONTENT_RENDERERDETAILS_H
#define APPLICATION_CONTENT_RENDERERDETAILS_H

#include <memory>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "application/content/BrowserCellRenderer.h"

namespace Velmira {
struct Pixels;
} // namespace Velmira

namespace KelvraUI {

/// One line of a details cell, built afresh for every drawing.
struct DetailsLine {
  enum : int32_t { kBadge = 0, kText = 1, kLock = 2, kRawSettings = 3, kCrop = 4, kLinked = 5 };
  Tarvo::CString text;
  Tarvo::CString linkText;
  /// The link comes from a display template's own text (it may run as script).
  bool linkFromTemplate = false;
  int32_t kind = kText;
  boost::shared_ptr<Velmira::Pixels> pixels;
};

class RendererDetails : public BrowserCellRenderer {
public:
  /// How far a continued column of lines starts right of the one before.
  static constexpr int32_t kColumnStep = 240;

  explicit RendererDetails(BrowserPane& pane) : BrowserCellRenderer(pane) {}

  void DrawThumbnail(BrowserCell& cell, const Tarvo::CRectL& rect, Draw2DContext& context) override;
  void DrawAnnotations(BrowserCell& cell, int32_t index, const Tarvo::CRectL& frame,
                       const Tarvo::CRectL& rect, Draw2DContext& context,
                       int32_t thumbnailSize) override;
  Tarvo::CRectL GetTextRect(BrowserCell& cell, const Tarvo::CRectL& rect) override;
  Tarvo::CRectL GetNameRect(BrowserCell& cell, const Tarvo::CRectL& rect) override {
    return GetTextRect(cell, rect);
  }
  Tarvo::CRectL GetRatingRect(BrowserCell& cell, const Tarvo::CRectL& rect) override;

  /// The name, the icon lines, the badges and the metadata lines of a cell.
  std::vector<DetailsLine> BuildDetailsLines(BrowserCell& cell);
  /// The rectangles the lines of a cell are drawn in, in order (the name
  /// first), as the last drawing laid them out.
  const std::vector<Tarvo::CRectL>& GetLineRects() const { return fLineRects; }
  int32_t GetLineHeight() const { return fLineHeight; }

  /// The line after line in a cell with rectangle r: one step down, or
  /// the top of the next column when it would pass the bottom.
  static Tarvo::CRectL NextLine(const Tarvo::CRectL& line, int32_t step, int32_t lineHeight,
                                const Tarvo::CRectL& r);

private:
  void DrawDetails(BrowserCell& cell, Draw2DContext& context, const Tarvo::CRectL& r);
  Tarvo::CString DetailsFieldText(BrowserCell& cell, const Tarvo::CString& key);
  Tarvo::CRectL TextArea(const Tarvo::CRectL& r) const;

  int32_t fLineHeight = 0;
  std::vector<Tarvo::CRectL> fLineRects;
};

} // namespace KelvraUI

#endif
