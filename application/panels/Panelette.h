//===- application/panels/Panelette.h - One block of an inspector panel ---===//
//
// A Panelette is the pane of one panelette model inside an inspector panel
// pane: below the title bar its pane draws, one cell per shown node,
// arranged in columns. It is built once for one inspected node
// (RebuildCells) and laid out again whenever the panel's width changes
// (LayoutCells, which reuses the cells' measurements).
//
// The nodes: the model's own node list, or by the target's scope the
// inspected node ("this"), nothing ("these"), or the node list a
// script-defined infoset member of the inspected node holds. Hidden nodes
// show only when the window shows hidden items.
//
// It hears of its nodes' changes through one callback registered on every
// shown node: a cache notice about anything but badges, previews, full
// size images and raw settings asks the panel pane for a refresh. The
// context menu copies a value, a row, a column or all item information
// (PaneletteCells.h) to the clipboard.
//
// Owns its cells; a cell's link views are children of the panelette and go
// with its view tree. Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_PANELS_PANELETTE_H
#define APPLICATION_PANELS_PANELETTE_H

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "application/panels/LinkedText.h"
#include "application/panels/LivenessToken.h"
#include "application/panels/PaneletteCells.h"
#include "application/panels/PanelRegistry.h"
#include "framework/menus/CMenu.h"
#include "framework/views/CPane.h"

namespace KelvraUI {

class PivotPanelPane;

class Panelette : public Tarvo::CPane, public PaneletteCellOwner, public InspectedNodeSource {
public:
  Panelette(PivotPanelPane& pane, const boost::shared_ptr<PaneletteModel>& model);
  ~Panelette() override;

  void RebuildCells();
  /// Measures and places the cells for rect's width; rect's bottom becomes
  /// its top plus the cells' height, and the panelette's frame rect.
  void LayoutCells(Tarvo::CRectL& rect);
  /// The evaluated title, cached until ClearTitle.
  Tarvo::CString GetTitle();
  void ClearTitle() { fTitle = Tarvo::CString(); }
  boost::shared_ptr<KelvraCore::KelvraNode> GetInspectedNode() const override;
  /// 64, 128 or 256 pixels by the panel pane's thumbnail size.
  int32_t GetThumbnailSize() const override;
  /// 16000 less the panelette's top in the inspector view.
  int32_t GetMaxHeight() const;
  /// Tells the panel pane to rebuild its panels soon.
  void RequestRefresh();

  const boost::shared_ptr<PaneletteModel>& Model() const { return fModel; }
  const std::vector<PaneletteCell*>& Cells() const override { return fCells; }
  int32_t CellsHeight() const { return fCellsHeight; }
  int32_t GetExtraWidth() const override { return fExtraWidth; }
  bool GetTextBelow() const override { return fTextBelow; }
  int32_t GetHorizontalGap() const override { return fHorizontalGap; }
  const std::list<boost::shared_ptr<KelvraCore::KelvraNode>>& ShownNodes() const {
    return fShownNodes;
  }
  /// The cell whose frame holds the point (right and bottom exclusive).
  PaneletteCell* FindCellAt(const Tarvo::CPointL& point) const;

  // Views -----------------------------------------------------------------------------------
  void Draw(const Tarvo::CRegion& region) override;
  void MouseEnter(const Tarvo::CMouseState& state) override;
  void MouseMove(const Tarvo::CMouseState& state) override;
  void MouseLeave() override;
  void Click(const Tarvo::CMouseClick& click) override;
  bool MultiClick(const Tarvo::CMouseClick& click, uint32_t count) override;
  void ClickContextual(const Tarvo::CMouseClick& click) override;

  // Messages --------------------------------------------------------------------------------
  bool HandleOther(const Tarvo::CMessage& message) override;
  bool HandleMenu(const Tarvo::CMenuMessage& message) override;
  bool HandleCommand(const Tarvo::CCommandMessage& message) override;

  // Cells' view of the panelette --------------------------------------------------------------
  Draw2DContext* MeasuringContext() override;
  Tarvo::CView* LinkParent() override { return this; }
  BrowserDocument* LinkDocument() const override;
  void OpenNode(const boost::shared_ptr<KelvraCore::KelvraNode>& node) override;

private:
  std::list<boost::shared_ptr<KelvraCore::KelvraNode>> ChooseNodes() const;
  void DeleteCells();

  PivotPanelPane& fPane;
  std::vector<PaneletteCell*> fCells;
  bool fTextBelow;
  int32_t fCellsHeight = 0;
  NodeNoticeLink fNodeCallback;
  std::list<boost::shared_ptr<KelvraCore::KelvraNode>> fShownNodes;
  Tarvo::CRectL fLargestCell;
  int32_t fHorizontalGap = 2;
  int32_t fVerticalGap = 2;
  PaneletteCell* fMenuCell = nullptr;
  PaneletteCell* fHoverCell = nullptr;
  boost::shared_ptr<PaneletteModel> fModel;
  int32_t fExtraWidth = 0;
  Tarvo::CString fTitle;
  std::unique_ptr<Tarvo::CMenu> fContextMenu;
  std::unique_ptr<Draw2DContext> fMeasuring;
};

} // namespace KelvraUI

#endif // APPLICATION_PANELS_PANELETTE_H
