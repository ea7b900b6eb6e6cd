//===- application/panels/PivotPane.h - The Inspector panel ---------------===//
//
// The Inspector panel of a browser window shows, for the first selected
// item, the inspector panels (placards) that the program and scripts
// register. Three classes make it:
//
//   PivotTabPanel  the descriptor: "Inspector", "inspectorTab", 206 by 96
//   PivotTabPane   the tab pane built from "PivotTabPane.yvo"
//   PivotPane      the scrolling view inside it (layout class "PivotPane",
//                  "Kelvra/PivotTabPane/PivotPane") that holds one
//                  PivotPanelPane per registered panel in the registry's
//                  order and lays the shown ones out in rows
//
// A row holds one panel when the view is not wider than two columns plus a
// scroll bar, else up to three; a wide panel begins a new row. Columns are
// 155 pixels at least, wider when a Thumbnail panelette needs it. The view
// follows the registry's notes; a burst of refresh notes runs one refresh
// 0.25 s after the last. With nothing placed it shows why; with panels but
// no item, "No item selected".
//
// The view owns its panel panes, its refresh timer and its nine images
// (loaded on first use; a missing image answers null and the panes draw a
// plain stand-in). Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_PANELS_PIVOTPANE_H
#define APPLICATION_PANELS_PIVOTPANE_H

#include <array>
#include <cstdint>
#include <list>
#include <memory>

#include "application/browser/PBrowserTabHub.h"
#include "application/panels/PivotPanelPane.h"
#include "core/extensions/ExtensionTypes.h"
#include "framework/controls/CScrollPane.h"

namespace Tarvo {
class CTimer;
class CViewBuilderBase;
} // namespace Tarvo

namespace KelvraUI {

class BrowserWindow;
class PivotPane;

class PivotTabPanel : public PBrowserTabPanel {
public:
  PivotTabPanel(PBrowserTabHub& hub, unsigned long enclosure, unsigned long dock,
                unsigned long tab, bool shown);
  /// The pane of "PivotTabPane.yvo" when it is a PivotTabPane, else an
  /// empty pane.
  Tarvo::CTabPane* MakePane(Tarvo::CTabDock& dock) override;
  /// The window's first selected item goes to its Inspector view.
  void ActivatePanel(BrowserWindow& window) override;
  /// A selection change: a shown Inspector view refreshes.
  void FollowSelection(BrowserWindow& window) override;
};

class PivotTabPane : public PBrowserTabPane {
public:
  PivotTabPane(Tarvo::CView& parent, Tarvo::CExpressView& view, PBrowserTabPanel& panel);
  ~PivotTabPane() override;
  /// "PivotTabPane": attaches the pane to the hub's Inspector panel.
  static Tarvo::CViewBuilderBase* GetPaneBuilder();

  /// The view inside; null when the layout has none.
  PivotPane* GetPivotPane() const;
};

class PivotPane : public Tarvo::CScrollPane, public PivotPanelHost {
public:
  /// Layout flag bits.
  enum : int32_t { kAdjusting = 1, kLayingOut = 2 };
  static constexpr int32_t kMinColumnWidth = 155;
  static constexpr int32_t kImageCount = 9;

  PivotPane(Tarvo::CView& parent, Tarvo::CExpressView& view);
  /// Without a layout, over the frame of the parent.
  PivotPane(Tarvo::CView& parent, const Tarvo::CRectL& frame);
  ~PivotPane() override;
  /// "PivotPane": measures as a scroll pane.
  static Tarvo::CViewBuilderBase* GetPaneBuilder();

  /// The cached image 0 to 8 (loaded on first use); null for any other
  /// index and for an image the program lacks.
  const Draw2DImage* GetImage(int32_t index) const;

  /// While the view is visible: shows the node's panels; an empty node
  /// lays out at once, another with relayoutNow.
  void SetNode(const KelvraCore::KelvraNodeRef& node, bool relayoutNow);
  /// The window's first selected item, then the view adjusted in place.
  void Refresh();
  /// A pane for the panel, or the existing one reset with the new model;
  /// either rebuilds from its model.
  void AddPanel(const PanelModelRef& model);
  /// The widest need of the panes' panelettes, at least 155.
  void UpdateColumnWidth(bool relayoutNow);
  void Layout(bool updateNow);

  // State ------------------------------------------------------------------------------------
  const std::list<PivotPanelPane*>& Panes() const { return fPanes; }
  /// The pane of the panel of that name (the registry's comparison); null
  /// for none.
  PivotPanelPane* FindPane(const Tarvo::CString& name) const;
  int32_t ShownPanelCount() const { return fShownCount; }
  bool IsNarrow() const { return fNarrow; }
  int32_t ColumnWidth() const { return fColumnWidth; }
  /// The refresh timer; null until the first refresh note.
  Tarvo::CTimer* RefreshTimer() const { return fRefreshTimer.get(); }
  int32_t RefreshCount() const { return fRefreshCount; }
  /// The message the view shows and its second line: "No item selected"
  /// while there are panels to show but no item, the NoValidPanels message
  /// when the last layout placed none; else both empty.
  void GetPlacardTexts(Tarvo::CString& text, Tarvo::CString& subText) const;
  /// The browser window holding the view; null in any other window.
  BrowserWindow* GetBrowserWindow() const;

  // PivotPanelHost ---------------------------------------------------------------------------
  Tarvo::CView& HostView() override { return *this; }
  KelvraCore::KelvraNodeRef InspectedNode() const override { return fNode; }
  BrowserDocument* Document() const override;
  void RequestLayout(int32_t flag) override;
  int32_t LayoutState() const override { return fFlags; }
  int32_t MinPanelWidth() const override { return fColumnWidth; }
  const Draw2DImage* PanelImage(int32_t index) const override { return GetImage(index); }

  // Views --------------------------------------------------------------------------------------
  void InitializeView() override;
  void AdjustView(const Tarvo::CRectL& delta) override;
  void SetViewBounds(const Tarvo::CRectL& bounds, const Tarvo::CPointL& viewPoint, double fx,
                     double fy, Tarvo::RoundFn round, bool invalidate) override;
  void Draw(const Tarvo::CRegion& region) override;
  void DoShow() override;
  void DoHide() override;
  /// Registry notes and preference messages; false for anything else.
  bool HandleOther(const Tarvo::CMessage& message) override;

private:
  void Construct();
  /// SetNode's work, visible or not.
  void InspectNode(const KelvraCore::KelvraNodeRef& node, bool relayoutNow);
  void LayoutPanels();
  void UpdateContentBounds(bool updateNow);
  void StartRefreshTimer();
  static void RefreshTimerFired(Tarvo::CTimer& timer, const Tarvo::CSystemTime& now,
                                const Tarvo::CSystemTime& elapsed, void* data);

  KelvraCore::KelvraNodeRef fNode;
  std::list<PivotPanelPane*> fPanes;
  int32_t fFlags = 0;
  int32_t fShownCount = 0;
  std::unique_ptr<Tarvo::CTimer> fRefreshTimer;
  bool fNarrow = false;
  int32_t fColumnWidth = kMinColumnWidth;
  mutable std::array<std::unique_ptr<Draw2DImage>, kImageCount> fImages;
  mutable std::array<bool, kImageCount> fImageTried{};
  int32_t fContentHeight = 0;
  int32_t fRefreshCount = 0;
};

/// The Inspector view of the window; null when it has none.
PivotPane* FindPivotPane(const BrowserWindow& window);

} // namespace KelvraUI

#endif // APPLICATION_PANELS_PIVOTPANE_H
