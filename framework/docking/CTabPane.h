//===- framework/docking/CTabPane.h - The pane of one docked panel --------===//
//
// A tab pane shows the contents of one panel (CTabHub.h) in a dock: it is
// a child view of its dock, placed below the dock's tab header, and knows
// its tab number, its tab's header rectangle and its tab region (the tab
// rectangle and the dock's body), both laid out by the dock. A pane whose
// identifier was not given gets kID_TabPane + its tab number and follows
// its tab number when renumbered.
//
// Every resize of a visible pane is remembered in its panel except while
// its stack suspends the recording.
//
// The builder "CTabPane" defines the layout constants
// kTab_DefaultPanelWidth (206) and kTab_DefaultPanelHeight (96); a tab
// pane's description may give "panel_min_x", "panel_min_y",
// "panel_max_x" and "panel_max_y" (each defaults to the frame's size).
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_DOCKING_CTABPANE_H
#define FRAMEWORK_DOCKING_CTABPANE_H

#include "framework/runtime/CFlags.h"
#include "framework/views/CPane.h"

namespace Tarvo {

class CExpressView;
class CTabDock;
class CTabHub;
class CTabPanel;

class CTabPane : public CPane {
public:
  /// A child of the dock framed by the dock's panel bounds for the panel's
  /// size; invisible and a target always.
  CTabPane(CTabPanel& panel, CTabDock& dock, CFlags<unsigned long> options);
  /// From a description; the panel is the description's client pointer.
  CTabPane(CView& parent, CExpressView& view);
  CTabPane(CView& parent, CExpressView& view, CTabPanel& panel);
  ~CTabPane() override;

  static CViewBuilderBase* GetBuilder();

  void InitializeView() override {}
  void AdjustView(const CRectL& delta) override;

  // Virtual operations added, in slot order
  virtual void SetDock(CTabDock* dock);
  virtual void SetTabIndex(unsigned long index);
  /// Makes this the dock's selected tab, arranges the stack and expands
  /// the dock.
  virtual void Select();
  /// The panel remembers the pane's size (its height only while the dock
  /// is expanded).
  virtual void RecordPanelSize();

  bool IsOnlyTabInDock() const;
  bool IsOnlyTabInEnclosure() const;

  CTabHub* Hub() const { return fHub; }
  CTabPanel* Panel() const { return fPanel; }
  CTabDock* Dock() const { return fDock; }
  unsigned long TabIndex() const { return fTab; }
  const CRectL& TabRect() const { return fTabRect; }
  const CRegion& TabRegion() const { return fTabRegion; }
  void ForgetPanel() { fPanel = nullptr; }
  /// Written by the dock's tab layout.
  void SetTabGraphics(const CRectL& rect, const CRegion& region) {
    fTabRect = rect;
    fTabRegion = region;
  }

  /// The frame of a description-built pane: the dock's panel bounds for
  /// the description's size, else the description's own frame.
  static CRectL YvoDockFrame(CView& parent, CExpressView& view);

protected:
  void DestructPane() override;

private:
  void InitFromView(CView& parent, CExpressView& view, CTabPanel* panel);

  CTabHub* fHub = nullptr;
  CTabPanel* fPanel = nullptr;
  CTabDock* fDock = nullptr;
  unsigned long fTab = 0;
  CRectL fTabRect;
  CRegion fTabRegion;
  bool fTorn = false;
};

} // namespace Tarvo

#endif
