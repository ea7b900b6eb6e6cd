//===- application/content/RendererList.h - The list view's rows ----------===//
//
// The list renderer draws the content pane in list view: one striped row
// per item, the small thumbnail and the name in the first column and one
// column per item property after it, at the positions of the list-view
// header's columns. The first column stays put while the others scroll
// with the header; columns that scrolled under it are not drawn.
//
// The renderer makes itself the header's renderer while it lives; it does
// not own the header. What it measures is kept on the cell and describes
// the row drawn last. Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_CONTENT_RENDERERLIST_H
#define APPLICATION_CONTENT_RENDERERLIST_H

#include "application/content/BrowserCellRenderer.h"
#include "core/nodes/SortCriterion.h"
#include "framework/drawing/CFont.h"

namespace KelvraUI {

class ListViewHeader;
struct FillStyle;
using KelvraCore::SortCriterion;

class RendererList : public BrowserCellRenderer {
public:
  /// The row width when the header reports none.
  static constexpr int32_t kDefaultRowWidth = 5000;

  explicit RendererList(BrowserPane& pane);
  ~RendererList() override;

  // Header ---------------------------------------------------------------------------
  /// The pane's header; null when it has none.
  ListViewHeader* GetHeader() const;
  /// Rows are laid out from the sheet's left edge; the first column stays.
  bool FollowsHeaderScroll() const { return true; }

  // BrowserCellRenderer ---------------------------------------------------------------
  void DrawCell(BrowserCell& cell, BrowserPane& pane, int32_t index, const Tarvo::CRectL& rect,
                Draw2DContext& context) override;
  void DrawThumbnail(BrowserCell& cell, const Tarvo::CRectL& rect, Draw2DContext& context) override;
  void DrawCellBackground(BrowserCell& cell, int32_t index, const Tarvo::CRectL& frame,
                          const Tarvo::CRectL& rect, Draw2DContext& context) override;
  void DrawAnnotations(BrowserCell& cell, int32_t index, const Tarvo::CRectL& frame,
                       const Tarvo::CRectL& rect, Draw2DContext& context,
                       int32_t thumbnailSize) override;
  void DrawStackGroupFrame(Draw2DContext& context, const Tarvo::CRectL& rect,
                           bool emphasised) override;
  void DrawStackPile(BrowserCell& cell, Tarvo::CRectL& rect, Draw2DContext& context) override;
  Tarvo::CRectL GetTextRect(BrowserCell& cell, const Tarvo::CRectL& rect) override;
  Tarvo::CRectL GetNameRect(BrowserCell& cell, const Tarvo::CRectL& rect) override;
  bool HitTestRating(BrowserCell& cell, const Tarvo::CPointL& point, Tarvo::CRectL& rect) override;
  bool UseLightLabelText(BrowserCell& cell) override;
  Tarvo::CPointL GetRatingSize() override;
  Tarvo::CRectL GetThumbnailRect(BrowserCell& cell, const Tarvo::CRectL& rect) override;
  Tarvo::CRectL GetImageFrameRect(BrowserCell& cell, const Tarvo::CRectL& rect) override;
  Tarvo::CPointL CalculateCellSize(BrowserPane& pane, int32_t thumbnailSize) override;
  void DrawStackCountBadge(BrowserCell& cell, Draw2DContext& context,
                           const Tarvo::CRectL& rect) override;
  float GetBadgeFillGrey() override;
  float GetBadgeTextGrey() override;

  // Columns ---------------------------------------------------------------------------
  /// The text of a property column for the cell; empty when there is none.
  Tarvo::CString GetColumnText(BrowserCell& cell, const Tarvo::CString& key,
                               const SortCriterion& criterion);
  /// Thumbnail, padding and the part of a stack badge wider than the thumbnail.
  int32_t ImageColumnWidth(BrowserCell& cell);
  /// The cell's label text in the row font.
  int32_t MeasureLabelWidth(BrowserCell& cell, Draw2DContext& context);
  /// The row fill of a stripe: 1 odd rows, 2 even rows, else the backdrop.
  static const FillStyle& GetRowFill(int32_t stripe);
  /// "Label: text" loses its label, colon and space when text follows.
  static Tarvo::CString StripFieldLabel(const Tarvo::CString& text);

  bool HasTallRows() const { return fTallRows; }
  bool HasCentredText() const { return fCentredText; }
  const Tarvo::CRectL& GetNameColumn() const { return fNameColumn; }

private:
  void LayoutNameColumn(BrowserCell& cell, const Tarvo::CRectL& rect);
  void DrawRow(BrowserCell& cell, Draw2DContext& context, const Tarvo::CRectL& row, bool highlighted);
  void DrawNameColumn(BrowserCell& cell, Draw2DContext& context, const Tarvo::CRectL& row);
  /// The node's date of kind (0 created, 1 modified) in rect: one line
  /// shortened in the middle, or lines of lh while rows are tall enough.
  void DrawDateColumn(BrowserCell& cell, Draw2DContext& context, int32_t kind, Tarvo::CRectL rect,
                      int32_t lh, const TextStyle& style, float grey);
  void DrawLabelColumn(BrowserCell& cell, Draw2DContext& context, const Tarvo::CRectL& row,
                       int32_t x, int32_t width);
  void DrawRatingColumn(BrowserCell& cell, Draw2DContext& context, const Tarvo::CRectL& row,
                        int32_t x, int32_t width);
  void FitRowFont(const Tarvo::CRectL& row, Draw2DContext& context);
  Tarvo::CPointL StackBadgeSize(BrowserCell& cell, Draw2DContext& context);

  Tarvo::CRectL fNameColumn;
  bool fTallRows = false;
  bool fCentredText = false;
  Tarvo::CFont fRowFont;
  int32_t fRowFontHeight = 13;
};

} // namespace KelvraUI

#endif
