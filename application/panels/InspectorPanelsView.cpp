//===- application/panels/InspectorPanelsView.cpp -------------------------===//
#include "application/panels/InspectorPanelsView.h"

#include <algorithm>

#include "application/content/Draw2DContext.h"
#include "core/nodes/cache/KelvraNode.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/runtime/CProcessEvent.h"

namespace KelvraUI {

using Tarvo::CRectL;
using Tarvo::CString;

namespace {

/// What the view posts itself to rebuild after refresh notes.
Tarvo::CObjID RebuildID() { return Tarvo::CObjID("Kelvra/InspectorPanels/Rebuild"); }

} // namespace

// Registering makes the registry's notes arrive in HandleOther. No pane is made here: panes come
// with the first ShowNode or a PanelAdded note, and a note that arrives before any ShowNode call
// rebuilds with a null fNode.
InspectorPanelsView::InspectorPanelsView(Tarvo::CView& parent, const CRectL& frame,
                                         BrowserDocument* document)
    : Tarvo::CPane(parent, frame, 0, 0, Tarvo::CObjID()), fDocument(document) {
  PivotViewPanelRegistry::Instance()->AddListener(this);
  Show();
}

// The view leaves the registry before its panes go, so no note can look up a pane that is being
// deleted. fPanes holds raw pointers that the view owns.
InspectorPanelsView::~InspectorPanelsView() {
  PivotViewPanelRegistry::Instance()->RemoveListener(this);
  for (PivotPanelPane* pane : fPanes)
    delete pane;
}

PivotPanelPane* InspectorPanelsView::FindPane(const CString& panelName) const {
  // A pane without a model matches no name.
  for (PivotPanelPane* pane : fPanes)
    if (pane->Model() && InspectorNamesEqual(pane->Model()->name, panelName))
      return pane;
  return nullptr;
}

// Does not look for an existing pane of that name, so callers ask FindPane first.
PivotPanelPane* InspectorPanelsView::MakePane(const PanelModelRef& panel) {
  const std::string id = "/InspectorView/Panel/" + panel->name.UTF8String();
  auto pane = std::make_unique<PivotPanelPane>(*this, panel, Tarvo::CObjID(id.c_str()));
  // The new pane goes before the first one whose order number is equal or higher: with 10, 20, 30
  // in the list, a new 20 lands between 10 and the old 20.
  auto at = std::find_if(fPanes.begin(), fPanes.end(), [&](const PivotPanelPane* p) {
    return p->Model() && p->Model()->orderID >= panel->orderID;
  });
  return *fPanes.insert(at, pane.release());
}

void InspectorPanelsView::DeletePane(PivotPanelPane* pane) {
  fPanes.remove(pane);
  delete pane;
}

void InspectorPanelsView::ShowNode(const KelvraCore::KelvraNodeRef& node) {
  // While this is set, RequestLayout only records its flag, so panes that ask for a layout during
  // the rebuild cause no Arrange of a half-built list.
  fShowing = true;
  fNode = node;
  ++fRebuilds;
  // Every model is marked inactive before the registry is asked. Arrange hides a pane whose model
  // is still inactive at the end, so a pane that does not apply to this node stays in the list,
  // hidden, and can be used again.
  for (PivotPanelPane* pane : fPanes) {
    if (pane->Model())
      pane->Model()->active = false;
    pane->SetNode(node);
  }
  const std::list<PanelModelRef> panels = PivotViewPanelRegistry::Instance()->PanelsForNode(node);
  for (const PanelModelRef& panel : panels) {
    PivotPanelPane* pane = FindPane(panel->name);
    if (pane == nullptr) {
      pane = MakePane(panel);
    } else {
      pane->ClearPanelettes();
      pane->SetModel(panel);
    }
  }
  // Runs as a second pass, once every panel has its pane and every pane its current model.
  for (const PanelModelRef& panel : panels)
    if (PivotPanelPane* pane = FindPane(panel->name))
      pane->RebuildPanelettes();
  fShowing = false;
  fLayoutState |= 1;
  Arrange();
}

void InspectorPanelsView::RequestLayout(int32_t flag) {
  // Flag 1 sets bit 2 and any other flag sets bit 1. The bits add up until Arrange clears them.
  fLayoutState |= flag == 1 ? 2 : 1;
  if (!fShowing)
    Arrange();
}

void InspectorPanelsView::Arrange() {
  const int32_t width = View().Width();
  int32_t top = 0;
  for (PivotPanelPane* pane : fPanes) {
    const bool shown = pane->Model() && pane->Model()->active && pane->Model()->displayInInspectorView;
    shown ? pane->Show() : pane->Hide();
    if (!shown)
      continue;
    // The pane starts one pixel high, lays out its contents, and its real extent is then read back
    // to place the next one: a bottom of 120 puts the next top at 122. Hidden panes take no room.
    pane->SetEnclosureView(CRectL(0, top, width, top + 1));
    pane->LayoutPanelettes();
    pane->SetFrame(CRectL(0, top, width, top));
    CRectL frame;
    pane->GetEnclosureView(frame);
    top = frame.bottom + 2;
  }
  // Cleared only after the loop, so panes can still read the flags through LayoutState while they
  // are laid out.
  fLayoutState = 0;
  InvalidateView();
}

void InspectorPanelsView::RunPendingRefresh() {
  if (!fRefreshQueued)
    return;
  // Cleared before the rebuild, so a refresh note sent during ShowNode queues another one. After a
  // direct call, the message still in the queue finds nothing to do.
  fRefreshQueued = false;
  ShowNode(fNode);
}

void InspectorPanelsView::Draw(const Tarvo::CRegion& region) {
  Tarvo::CSystemPort* port = GetPort();
  if (port == nullptr)
    return;
  Draw2DContext context(*port);
  context.SetFillGray(0.93f, 1.0f);
  context.FillRect(region.GetBounds());
}

bool InspectorPanelsView::HandleOther(const Tarvo::CMessage& message) {
  // Tested before the cast because the posted message is itself a PivotPanelNote and would
  // otherwise reach the unconditional ShowNode at the end.
  if (message.ID() == RebuildID()) {
    RunPendingRefresh();
    return true;
  }
  const auto* note = dynamic_cast<const PivotPanelNote*>(&message);
  if (note == nullptr)
    return Tarvo::CPane::HandleOther(message);
  const Tarvo::CObjID kind = note->ID();
  if (kind == PivotPanelNote::RefreshPanels()) {
    // Five refresh notes in a row post one message; the other four find the flag set.
    if (!fRefreshQueued) {
      fRefreshQueued = true;
      Tarvo::CMessageEvent::Post(PivotPanelNote(RebuildID(), PanelModelRef()), this,
                                 Tarvo::CMessageEvent::kRouteTarget, -50);
    }
    return true;
  }
  if (kind == PivotPanelNote::PanelRemoved()) {
    if (note->Panel())
      if (PivotPanelPane* pane = FindPane(note->Panel()->name))
        DeletePane(pane);
    // A removal only closes the gap in the column; the remaining panes are not rebuilt.
    Arrange();
    return true;
  }
  if (kind == PivotPanelNote::PanelReplaced()) {
    if (note->Panel())
      if (PivotPanelPane* pane = FindPane(note->Panel()->name))
        pane->SetModel(note->Panel());
  }
  if (kind == PivotPanelNote::PanelAdded() && note->Panel() && FindPane(note->Panel()->name) == nullptr)
    MakePane(note->Panel());
  // Reached after a replaced or added panel, and for any other kind of note.
  ShowNode(fNode);
  return true;
}

} // namespace KelvraUI
