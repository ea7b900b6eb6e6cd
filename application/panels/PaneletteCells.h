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
// Each cell measures itself for the width its panelette offers, is placed
// at a point, draws into the panelette's drawing context and opens its node
// when its image or icon is clicked (a link is first resolved; the pending
// resolution goes with the cell). Labels and values that carry a link are
// shown by LinkedText views, children of the panelette made on the first
// layout.
//
// A Thumbnail cell keeps its thumbnail scaled into a pixmap, rendered
// again only when the fitted size changes and only while its rectangle
// lies in the cell's frame; drawing only blits it.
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

#include <memory>

#include <boost/shared_ptr.hpp>

#include "framework/drawing/CFont.h"
#include "framework/runtime/CRect.h"
#include "framework/text/CString.h"

namespace KelvraCore {
class KelvraNode;
} // namespace KelvraCore
namespace Tarvo {
class CMaskIcon;
class CMemoryPixmap;
class CView;
} // namespace Tarvo
namespace Velmira {
class Pixels;
} // namespace Velmira

namespace KelvraUI {

class BrowserDocument;
class Draw2DContext;
class Draw2DImage;
class LinkedText;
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
  /// A link may run as script only when the template's own text wrote it.
  bool labelLinkFromTemplate = false;
  bool valueLinkFromTemplate = false;
  LinkedText* labelLinkView = nullptr; ///< owned by the panelette's view tree
  LinkedText* valueLinkView = nullptr;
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
  virtual int32_t GetThumbnailSize() const { return 128; }
  virtual int32_t GetExtraWidth() const { return 0; }
  virtual bool GetTextBelow() const { return false; }
  virtual int32_t GetHorizontalGap() const { return 2; }
  /// A context to measure text in; null: cells measure nothing.
  virtual Draw2DContext* MeasuringContext() { return nullptr; }
  /// The view link views go into and the document they take the window
  /// to; without either there are no link views.
  virtual Tarvo::CView* LinkParent() { return nullptr; }
  virtual BrowserDocument* LinkDocument() const { return nullptr; }
  /// Opens a clicked cell's node in the inspector's window.
  virtual void OpenNode(const boost::shared_ptr<KelvraCore::KelvraNode>&) {}
};

class PaneletteCell {
public:
  static constexpr size_t kMaxRows = 42;

  explicit PaneletteCell(PaneletteCellOwner* owner);
  virtual ~PaneletteCell();
  PaneletteCell(const PaneletteCell&) = delete;
  PaneletteCell& operator=(const PaneletteCell&) = delete;

  /// Fills the cell's frame with half-transparent grey.
  virtual void Draw(Draw2DContext& context);
  /// Sets the size for the available width: (width, 25) when wide, else
  /// (25, 25).
  virtual void Measure(int32_t width, bool wide);
  virtual void SetPosition(const Tarvo::CPointL& point);
  virtual void MouseEnter(const Tarvo::CPointL&) {}
  virtual void MouseMove(const Tarvo::CPointL&) {}
  virtual void MouseLeave() {}
  /// Inside the hit rectangle (right and bottom exclusive): opens the
  /// cell's node, a link once its target is known.
  virtual void Click(const Tarvo::CPointL& point);
  virtual bool MultiClick(const Tarvo::CPointL&, int32_t) { return false; }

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
  Tarvo::CPointL Size() const { return fSize; }
  const Tarvo::CRectL& Frame() const { return fFrame; }
  const Tarvo::CRectL& HitRect() const { return fHitRect; }
  bool IsVisible() const { return fVisible; }
  void SetVisible(bool visible) { fVisible = visible; }
  int32_t LineHeight() const { return fLineHeight; }
  /// Whether a link resolution waits for its target.
  bool IsLinkPending() const { return fLinkWaiter != nullptr; }

protected:
  /// Measures the rows for the width (see MeasurePaneletteRows).
  Tarvo::CPointL MeasureRows(int32_t width);
  /// Lays the rows out in the rectangle and places their link views.
  void LayoutRows(const Tarvo::CRectL& rect);
  /// Draws the labels and values that have no link view; labels are cut
  /// to labelLimit when it is above 0.
  void DrawRows(Draw2DContext& context, int32_t labelLimit);
  void PlaceLinkView(LinkedText*& view, const Tarvo::CRectL& rect, const Tarvo::CString& link,
                     const Tarvo::CString& text, bool fromTemplate);

  PaneletteCellOwner* fOwner;
  std::vector<PaneletteRow> fRows;
  Tarvo::CString fUri;
  Tarvo::CPointL fPosition;
  Tarvo::CPointL fSize;
  Tarvo::CRectL fFrame;
  Tarvo::CRectL fHitRect;
  Tarvo::CFont fPlainFont;
  Tarvo::CFont fBoldFont;
  int32_t fLineHeight = 0;
  int32_t fHoverIndex = -1;
  bool fVisible = true;

private:
  class LinkWaiter;
  friend class LinkWaiter;
  std::unique_ptr<LinkWaiter> fLinkWaiter;
};

class TextPaneletteCell : public PaneletteCell {
public:
  TextPaneletteCell(PaneletteCellOwner* owner, std::vector<PaneletteRow> rows);
  bool CanCopyValue() const override { return true; }
  void Draw(Draw2DContext& context) override;
  void Measure(int32_t width, bool wide) override;
  void SetPosition(const Tarvo::CPointL& point) override;
};

class ThumbnailPaneletteCell : public PaneletteCell {
public:
  ThumbnailPaneletteCell(PaneletteCellOwner* owner, std::vector<PaneletteRow> rows,
                         boost::shared_ptr<Velmira::Pixels> thumbnail = {},
                         int32_t orientation = 1,
                         boost::shared_ptr<Tarvo::CMaskIcon> icon = {});
  ~ThumbnailPaneletteCell() override;
  void Draw(Draw2DContext& context) override;
  void Measure(int32_t width, bool wide) override;
  void SetPosition(const Tarvo::CPointL& point) override;
  const Tarvo::CRectL& Box() const { return fBox; }
  const Tarvo::CRectL& ImageRect() const { return fImageRect; }
  /// The size of the scaled thumbnail held; (0, 0) for none.
  Tarvo::CPointL PixmapSize() const;
  bool CanCopyValue() const override { return fHoverIndex != -1; }
  bool CanCopyRow() const override { return !fRows.empty(); }
  bool HasSeveralRows() const override { return fRows.size() > 1; }
  /// Each row's label, at once its value, and a line feed.
  Tarvo::CString GetRowText() const override;
  /// Every cell's row text and a line feed.
  Tarvo::CString GetAllItemsText() const override;

private:
  /// Fits the thumbnail into the box and renders it when it shows.
  void FitImage();

  boost::shared_ptr<Velmira::Pixels> fThumbnail;
  int32_t fOrientation;
  std::unique_ptr<Tarvo::CMemoryPixmap> fPixmap;
  std::unique_ptr<Draw2DImage> fImage;
  Tarvo::CRectL fBox;
  Tarvo::CRectL fImageRect;
  boost::shared_ptr<Tarvo::CMaskIcon> fIcon;
  int32_t fMeasuredWidth = 0; ///< of the box and its slack, once placed
};

class IconPaneletteCell : public PaneletteCell {
public:
  IconPaneletteCell(PaneletteCellOwner* owner, std::vector<PaneletteRow> rows,
                    boost::shared_ptr<Tarvo::CMaskIcon> icon = {},
                    boost::shared_ptr<Velmira::Pixels> bitmap = {});
  void Draw(Draw2DContext& context) override;
  void Measure(int32_t width, bool wide) override;
  void SetPosition(const Tarvo::CPointL& point) override;
  void MouseEnter(const Tarvo::CPointL& point) override;
  void MouseMove(const Tarvo::CPointL& point) override;
  /// Forgets the hovered item and clears the view tips.
  void MouseLeave() override;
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
  boost::shared_ptr<Tarvo::CMaskIcon> fIcon;
  boost::shared_ptr<Velmira::Pixels> fBitmap;
  Tarvo::CRectL fIconRect;
  std::vector<Tarvo::CRectL> fItemRects;
  int32_t fHoverItem = -1; ///< item under the pointer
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
