//===- framework/docking/CTabDock.h - A row of tabs and its panel ---------===//
//
// A dock shows a row of tabs, the pane of its selected tab below them and
// a drag bar at its bottom. In its local coordinates (L, T, R, B):
//
//   header      (L, T, R, T+18): the tabs, and the flyout button box
//               (R-22, T, R, T+18) when the selected panel has a menu
//   body        (L, T+18, R, B-7): the selected pane
//   drag bar    (L, B-7, R, B): resizes the docks of the stack
//
// A new dock is 25 pixels tall (header and bar, no panel). A collapsed
// dock keeps only those 25 pixels; its panel keeps its size.
//
// Tabs are laid out from their panels' display titles in the micro bold
// font, 18 pixels wide at least and overlapping by one pixel; when they do
// not fit before the flyout box they overlap more, each still showing 4
// pixels. Shades follow the interface brightness (below 0.47 dark).
//
// A click selects a tab, a double click collapses or expands the dock
// (not the only expanded dock of a fixed enclosure), the flyout button
// opens the selected panel's menu, the bar resizes, and a tab dragged 4
// pixels or more runs a system drag (CTabDrag.h) that other docks of the
// same hub receive: into a dock, or as a new dock above the first one or
// below any. The move itself runs after the drag, as a process event.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_DOCKING_CTABDOCK_H
#define FRAMEWORK_DOCKING_CTABDOCK_H

#include <cstdint>

#include "framework/drawing/CBrush.h"
#include "framework/runtime/CFlags.h"
#include "framework/support/CArray.h"
#include "framework/views/CPane.h"

namespace Tarvo {

class CMenu;
class CTabHub;
class CTabPane;
class CTabPanel;
class CTabStack;
class CTabDrag;

/// Where a dragged tab goes.
enum ETabDrag : int32_t {
  kTabDrag_None = 0,
  /// The tab joins the dock.
  kTabDrag_Into = 1,
  /// A new dock above this one (the first dock only).
  kTabDrag_Above = 2,
  /// A new dock below this one.
  kTabDrag_Below = 3,
};

class CTabDock : public CPane {
public:
  /// Bits of the popup state.
  enum : unsigned long { kPopup_Pressed = 2, kPopup_Hot = 4 };
  /// The dock's chrome: the tab header and the drag bar.
  enum : int32_t { kDock_Header = 18, kDock_Bar = 7, kDock_Chrome = 25, kDock_Flyout = 22 };

  /// Among the stack's children at the position of its dock number.
  CTabDock(CTabStack& stack, const CRectL& frame, CFlags<unsigned long> options,
           unsigned long dockNumber);
  ~CTabDock() override;

  // Virtual operations added, in slot order
  virtual void SetDockIndex(unsigned long i);
  virtual unsigned long TabCount() const { return fTabs.Count(); }
  /// No range check.
  virtual CTabPane* GetTab(unsigned long i) const { return fTabs[i]; }
  virtual CTabPane* SelectedTab() const { return fSelected; }
  virtual void SetSelectedTab(CTabPane* pane);
  /// Insets of the dock around its panel.
  virtual void DockExtra(CRectL& extra) const;
  virtual CRectL PanelBounds(long width, long height) const;
  virtual void GetPanelSize(long& width, long& height) const;
  virtual void SetPanelSize(long width, long height);
  virtual bool GetSizeInfo(CPointL& size, CPointL& minimum, CPointL& maximum) const;
  /// The panel's pane at i (clamped); re-uses the panel's undocked pane.
  virtual CTabPane* InsertTab(unsigned long i, CTabPanel& panel);
  virtual CTabPane* AppendTab(CTabPanel& panel) { return InsertTab(TabCount(), panel); }
  virtual CTabPane* PrependTab(CTabPanel& panel) { return InsertTab(0, panel); }
  /// Whether the removed tab was the selected one; false past the end.
  /// With keep, the pane becomes its panel's undocked pane.
  virtual bool RemoveTab(unsigned long i, bool keep);
  virtual void InvalidateTabGraphics();
  virtual void UpdateTabGraphics();
  virtual bool IsCollapsed() const { return fCollapsed; }
  virtual bool IsExpanding() const { return fExpanding; }
  virtual void Collapse();
  virtual void Expand();
  virtual void SetCollapsed(bool collapsed);
  virtual void ToggleCollapsed() { SetCollapsed(!IsCollapsed()); }
  virtual void GetPopupBox(CRectL& box) const;
  virtual void DrawTab(CTabPane& pane, const CRegion& region, bool front, bool flyout);
  virtual void DrawTabHeader(const CRegion& region);
  virtual void DrawTabBody(const CRegion& region);
  virtual void DrawDragBar(const CRegion& region);
  virtual void GetPopupState(CFlags<unsigned long>& state) const { state = fPopupState; }
  virtual void SetPopupState(CFlags<unsigned long> state, bool redraw);
  virtual void HandlePopupRollover(const CMouseState& state);
  virtual void HandleTabClick(const CMouseClick& click, CTabPane& pane);
  virtual void HandlePopupClick(const CMouseClick& click, CMenu& menu);
  virtual void ClickTabHeader(const CMouseClick& click, unsigned long count);
  virtual void ClickDragBar(const CMouseClick& click, unsigned long count);
  virtual void ClickDock(const CMouseClick& click, unsigned long count);
  bool HandleCommand(const CCommandMessage& msg) override;

  // Of the pane's operations
  void GetInterior(CRectL& rect, uint32_t options) const override;
  const CBrush& GetEraser(CPointL* origin) const override;
  const CFont& LabelFont() const override;
  const CFont& BoldLabelFont() const override;
  const CFont& ControlFont() const override;
  const CFont& PushButtonFont() const override;
  void DrawView(const CRegion& region) override;
  void Draw(const CRegion& region) override;
  void MouseEnter(const CMouseState& state) override;
  void MouseMove(const CMouseState& state) override;
  void MouseMoveContextual(const CMouseState& state) override;
  void MouseLeave() override;
  void SetCursor(const CMouseState& state) override;
  void Click(const CMouseClick& click) override;
  bool MultiClick(const CMouseClick& click, uint32_t count) override;
  CView* DragTarget(const CDrop* drop) override;
  void DragEnter(const CDrop* drop) override;
  void DragMove(const CDrop* drop) override;
  void DragLeave(const CDrop* drop) override;
  void DragDrop(const CDrop* drop) override;

  bool IsOnlyDock() const;
  bool IsOnlyExpandedDock() const;
  /// Whether the bar at the bottom of this dock can be dragged.
  bool CanDragBar() const;

  CTabHub* Hub() const { return fHub; }
  CTabStack* Stack() const { return fStack; }
  unsigned long DockIndex() const { return fDockNumber; }
  double Proportion() const { return fProportion; }
  void SetProportion(double p) { fProportion = p; }
  CTabPane* PressedTab() const { return fPressed; }
  CTabPane* DragOverPane() const { return fDragOver; }
  ETabDrag DropKind() const { return fDropKind; }
  /// The drop kind of a tab dragged over the local point.
  ETabDrag DropKindAt(const CPointL& local) const;
  /// The highlight drawn for the drop kind; empty without one.
  CRegion DropHighlight() const;
  /// The pane leaves the list (it is being torn down).
  void ForgetTab(CTabPane* pane);

  /// Gray(b): the opaque gray of int(b * 255), truncated to 8 bits.
  static uint32_t GrayOf(double brightness);

protected:
  void DestructPane() override;

private:
  void RenumberTabs(unsigned long from);
  void ResetClicks();
  /// The drag of the drop when it is a tab drag of this dock's hub.
  CTabDrag* OwnTabDrag(const CDrop* drop) const;

  CTabHub* fHub = nullptr;
  CTabStack* fStack = nullptr;
  unsigned long fDockNumber = 0;
  double fProportion = 1.0;
  bool fCollapsed = false;
  bool fExpanding = false;
  CList<CTabPane> fTabs{0, 4};
  CTabPane* fSelected = nullptr;
  CTabPane* fPressed = nullptr;
  CTabPane* fLastClicked = nullptr;
  CRectL fStripCache;
  CTabPane* fDragOver = nullptr;
  ETabDrag fDropKind = kTabDrag_None;
  CFlags<unsigned long> fPopupState;
  mutable CBrush fEraser;
  bool fTorn = false;
};

} // namespace Tarvo

#endif
