//===- application/panels/InspectorPanelsView.h - Panes of the inspector --===//
//
// STAND-IN: the content pane's inspector view is not built yet. This view
// does the least of its job that the panel panes need: it listens to the
// panel registry, shows the node it is given with one PivotPanelPane per
// registered panel that applies to it (ordered by order number, shown
// while the panel is active and chosen for the inspector), stacks the
// shown panes in one column across its width, and rebuilds them once
// after a burst of "kNoteRefreshPanels" notes (a message posted at low
// priority stands in for the view's refresh timer). It has no image set:
// the panes draw plain stand-ins of the header images.
//
// Owns its panes. Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_PANELS_INSPECTORPANELSVIEW_H
#define APPLICATION_PANELS_INSPECTORPANELSVIEW_H

#include <list>

#include "application/panels/PivotPanelPane.h"

namespace KelvraUI {

class InspectorPanelsView : public Tarvo::CPane, public PivotPanelHost {
public:
  /// A view over the frame of the parent; document null outside a browser
  /// window.
  InspectorPanelsView(Tarvo::CView& parent, const Tarvo::CRectL& frame, BrowserDocument* document);
  ~InspectorPanelsView() override;

  /// Shows the node's panels.
  void ShowNode(const boost::shared_ptr<KelvraCore::KelvraNode>& node);
  /// The panes in order, shown or not.
  const std::list<PivotPanelPane*>& Panes() const { return fPanes; }
  PivotPanelPane* FindPane(const Tarvo::CString& panelName) const;
  /// Rebuilds now when a refresh is queued (what the queued message does).
  void RunPendingRefresh();
  bool IsRefreshQueued() const { return fRefreshQueued; }
  int32_t Rebuilds() const { return fRebuilds; }

  // PivotPanelHost ------------------------------------------------------------------------------
  Tarvo::CView& HostView() override { return *this; }
  boost::shared_ptr<KelvraCore::KelvraNode> InspectedNode() const override { return fNode; }
  BrowserDocument* Document() const override { return fDocument; }
  void RequestLayout(int32_t flag) override;
  int32_t LayoutState() const override { return fLayoutState; }
  int32_t MinPanelWidth() const override { return 200; }

  void Draw(const Tarvo::CRegion& region) override;
  bool HandleOther(const Tarvo::CMessage& message) override;

private:
  PivotPanelPane* MakePane(const PanelModelRef& panel);
  void DeletePane(PivotPanelPane* pane);
  void Arrange();

  BrowserDocument* fDocument;
  boost::shared_ptr<KelvraCore::KelvraNode> fNode;
  std::list<PivotPanelPane*> fPanes;
  int32_t fLayoutState = 0;
  bool fShowing = false;
  bool fRefreshQueued = false;
  int32_t fRebuilds = 0;
};

} // namespace KelvraUI

#endif // APPLICATION_PANELS_INSPECTORPANELSVIEW_H
