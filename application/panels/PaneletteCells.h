//===- application/panels/PaneletteCells.h - The cells of a panelette ----===//
//
// A panelette shows one cell per node, of its model's kind:
//
//   Text       rows of a label and a value
//   Thumbnail  the node's thumbnail in a square box, with text rows
//   Icon       a small icon and the row values side by side, so that the
//              cells of one panelette form a table
//
// and a plain cell for a model of any other kind. Text and Thumbnail cells
// keep the first 42 rows they are given, Icon cells every row.
//
// The cells answer the panelette's context menu: which copies they offer
// and the texts those copies put on the clipboard. Row and item hit tests
// use the rectangles the rows were last laid out in (every edge
// inclusive). A Column or All copy reads the other cells of the panelette
// through PaneletteCellOwner.
//
// PaneletteMenuItems gives the context menu's items for the cell under the
// click; CopyPaneletteText carries one of them out.
//
// STAND-IN: the panelette pane that lays out, draws and clicks these cells
// and the inspector's panel pane are not built yet, nor the template
// evaluator whose results fill the rows; the cells take their rows as
// evaluated text.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_PANELS_PANELETTECELLS_H
#define APPLICATION_PANELS_PANELETTECELLS_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/drawing/CRect.h"
#include "framework/text/CString.h"

namespace KelvraUI {

class PaneletteCell;

/// One evaluated row of a cell.
struct PaneletteRow {
  Tarvo::CString label;
  Tarvo::CRectL labelRect;
  int32_t labelWidth = 0; ///< 0: not measured yet
  Tarvo::CString labelLink;
  Tarvo::CString value;
  Tarvo::CRectL valueRect;
  int32_t valueWidth = 0; ///< 0: not measured yet
  Tarvo::CPointL wrapSize; ///< of a value set below its label; (0, 0) beside it
  Tarvo::CString valueLink;
  bool oneLine = false; ///< the value fits beside its label
};

/// Measures rows for an available width: each row is a line; a label is
/// measured once (in bold) and cut to width - 25 when it would leave less
/// than 25 pixels (not with width 0); a value (measured once, in bold)
/// that does not fit beside it wraps below it in the plain font within the
/// width, gaining a line for every four. The size: the width and the
/// rows' total height.
using PaneletteTextWidth = std::function<int32_t(const Tarvo::CString&)>;
using PaneletteTextWrap = std::function<Tarvo::CPointL(const Tarvo::CString&, int32_t width)>;
Tarvo::CPointL MeasurePaneletteRows(std::vector<PaneletteRow>& rows, int32_t width,
                                    int32_t lineHeight, const PaneletteTextWidth& boldWidth,
                                    const PaneletteTextWrap& plainWrap);

/// Where a panelette's cells go, from their measured sizes.
struct PaneletteLayout {
  std::vector<Tarvo::CPointL> positions;
  int32_t columns = 1;
  int32_t rows = 0;
  int32_t rowsShown = 0;
  int32_t cellsHeight = 0;
  size_t shownCells = 0; ///< the cells before the first hidden one
};
/// Lays out cells of the sizes in a width: as many columns of the
/// largest cell (by area) as fit, one when it barely fits; a single
/// column of thumbnails with text below is centred; only the rows that
/// fit maxHeight are shown.
PaneletteLayout LayoutPaneletteCells(int32_t width, const std::vector<Tarvo::CPointL>& sizes,
                                     bool textBelow, int32_t thumbnail, int32_t extraWidth,
                                     int32_t maxHeight, int32_t horizontalGap = 2,
                                     int32_t verticalGap = 2);

/// What a cell reads of its panelette.
class PaneletteCellOwner {
public:
  virtual ~PaneletteCellOwner() = default;
  virtual const std::vector<PaneletteCell*>& Cells() const = 0;
};

class PaneletteCell {
public:
  static constexpr size_t kMaxRows = 42;

  explicit PaneletteCell(PaneletteCellOwner* owner);
  virtual ~PaneletteCell() = default;
  PaneletteCell(const PaneletteCell&) = delete;
  PaneletteCell& operator=(const PaneletteCell&) = delete;

  /// Sets the hover index: the first row whose label or value rectangle
  /// holds the point, else -1.
  virtual void HitTestItem(const Tarvo::CPointL& point);
  virtual bool CanCopyValue() const { return false; }
  virtual bool CanCopyRow() const { return false; }
  virtual bool CanCopyColumn() const { return false; }
  virtual bool HasSeveralRows() const { return false; }
  /// The hovered row's value; empty when none is hovered.
  virtual Tarvo::CString GetValueText() const;
  virtual Tarvo::CString GetRowText() const { return {}; }
  virtual Tarvo::CString GetColumnText() const { return {}; }
  virtual Tarvo::CString GetAllItemsText() const { return {}; }

  const std::vector<PaneletteRow>& Rows() const { return fRows; }
  std::vector<PaneletteRow>& Rows() { return fRows; }
  int32_t HoverIndex() const { return fHoverIndex; }
  const Tarvo::CString& Uri() const { return fUri; }
  void SetUri(const Tarvo::CString& uri) { fUri = uri; }

protected:
  PaneletteCellOwner* fOwner;
  std::vector<PaneletteRow> fRows;
  Tarvo::CString fUri;
  int32_t fHoverIndex = -1;
};

class TextPaneletteCell : public PaneletteCell {
public:
  TextPaneletteCell(PaneletteCellOwner* owner, std::vector<PaneletteRow> rows);
  bool CanCopyValue() const override { return true; }
};

class ThumbnailPaneletteCell : public PaneletteCell {
public:
  ThumbnailPaneletteCell(PaneletteCellOwner* owner, std::vector<PaneletteRow> rows);
  bool CanCopyValue() const override { return fHoverIndex != -1; }
  bool CanCopyRow() const override { return !fRows.empty(); }
  bool HasSeveralRows() const override { return fRows.size() > 1; }
  /// Each row's label, at once its value, and a line feed.
  Tarvo::CString GetRowText() const override;
  /// Every cell's row text and a line feed.
  Tarvo::CString GetAllItemsText() const override;
};

class IconPaneletteCell : public PaneletteCell {
public:
  IconPaneletteCell(PaneletteCellOwner* owner, std::vector<PaneletteRow> rows);
  /// The icon's rectangle and the items' rectangles as last drawn.
  void SetItemRects(const Tarvo::CRectL& icon, const std::vector<Tarvo::CRectL>& items);
  /// The first item whose rectangle holds the point, 0 in the icon, else -1.
  void HitTestItem(const Tarvo::CPointL& point) override;
  bool CanCopyValue() const override { return fHoverIndex != -1; }
  bool CanCopyRow() const override { return fHoverIndex != -1; }
  bool CanCopyColumn() const override { return fHoverIndex != -1; }
  bool HasSeveralRows() const override { return fRows.size() > 1; }
  /// Every row's value followed by a tab, the last one too.
  Tarvo::CString GetRowText() const override;
  /// Every cell's value of the hovered row and a line feed (nothing for a
  /// cell without that row).
  Tarvo::CString GetColumnText() const override;
  /// Every cell's row text and a line feed.
  Tarvo::CString GetAllItemsText() const override;

private:
  Tarvo::CRectL fIconRect;
  std::vector<Tarvo::CRectL> fItemRects;
};

/// Where a thumbnail of width x height pixels (swapped for orientations 5
/// to 8) is drawn in the box: centred at its own size when it is smaller
/// than the box inset by a pixel, else scaled to fit it, proportions kept,
/// sizes rounded, never below 1.
Tarvo::CRectL FitPaneletteThumbnail(int32_t width, int32_t height, int32_t orientation,
                                    const Tarvo::CRectL& box);

/// The context menu's commands.
enum class PaneletteCopy { kValue, kRow, kColumn, kAll };
struct PaneletteMenuItem {
  PaneletteCopy command;
  const char* id; ///< "Panelette/Copy" and so on
  Tarvo::CString label;
};
/// The items for the cell under a context click, in order.
std::vector<PaneletteMenuItem> PaneletteMenuItems(const PaneletteCell& cell, bool thumbnailModel,
                                                  size_t cellCount);
/// The text a command copies from the cell.
Tarvo::CString PaneletteCopyText(const PaneletteCell& cell, PaneletteCopy command);
/// Puts the command's text on the clipboard.
void CopyPaneletteText(const PaneletteCell& cell, PaneletteCopy command);

} // namespace KelvraUI

#endif // APPLICATION_PANELS_PANELETTECELLS_H
