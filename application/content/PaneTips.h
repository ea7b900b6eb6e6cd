//===- application/content/PaneTips.h - The cells' tooltips ---------------===//
//
// PaneTips is a content pane's tooltip for the cell under the pointer:
// when one may show, the cell it shows for and its rectangle, and the
// text composed from the cell's node. The pane owns one and hands its
// tip overrides to it.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_CONTENT_PANETIPS_H
#define APPLICATION_CONTENT_PANETIPS_H

#include <cstdint>
#include <memory>

#include "application/content/BrowserNodeAdapter.h"
#include "framework/runtime/CRect.h"
#include "framework/text/CString.h"

namespace Tarvo {
class CMouseState;
class CTip;
} // namespace Tarvo

namespace KelvraUI {

class BrowserPane;

class PaneTips {
public:
  explicit PaneTips(BrowserPane& pane);
  ~PaneTips();
  PaneTips(const PaneTips&) = delete;
  PaneTips& operator=(const PaneTips&) = delete;

  /// A tooltip may show: a renderer, neither details nor list view, not
  /// scrolling, the window neither animating nor loading, "ShowToolTips".
  bool TipsAllowed() const;
  /// The cell a tip is shown for; -1 for none (no tip until the mouse
  /// enters another cell). A cell whose node has changed since (the cells
  /// re-sorted or re-placed under a still pointer) is another cell.
  int32_t GetTipCell() const { return fTipCell; }
  void SetTipCell(int32_t index) { fTipCell = index; }
  /// The pane's tooltip for the cell under the pointer: made when the
  /// pointer enters another cell (its rectangle from the renderer) and made
  /// current; removed where tooltips may not show or over no cell.
  void SetTip(const Tarvo::CMouseState& state);
  /// Removes the pane's tooltip: no tip cell, no rectangle.
  void ClearTip();
  Tarvo::CTip* GetPaneTip() const { return fTip.get(); }
  const Tarvo::CRectL& GetTipRect() const { return fTipRect; }
  /// The pointer left the pane.
  void MouseLeave();
  /// The tip cell's text, with "ShowToolTips" on; an empty text ends the
  /// tips of that cell.
  void CalcTipText(Tarvo::CTip& tip, Tarvo::CString& text);
  /// A script's "tipText" for the node, else its name, fields, label,
  /// rating (thumbnails only), own tooltip and, in assortments, its path;
  /// lines joined by newlines. Empty for a node the pane does not show.
  void ComposeCellTooltip(const BrowserNodeRef& node, Tarvo::CString& text);
  /// "Rating: " and a star ("^*") per point, or "Reject" for -1; empty for
  /// no rating.
  static Tarvo::CString TooltipRatingLine(int32_t rating);

private:
  BrowserPane& fPane;
  int32_t fTipCell = -1;
  /// The node the tip cell showed when its tip was made.
  BrowserNodeRef fTipNode;
  Tarvo::CRectL fTipRect;
  std::unique_ptr<Tarvo::CTip> fTip;
};

} // namespace KelvraUI

#endif
