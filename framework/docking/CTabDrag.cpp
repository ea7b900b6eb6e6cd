// Dragging a tab, and the move carried out after the drag.
#include "framework/docking/CTabDrag.h"

#include "framework/docking/CTabEnclosure.h"
#include "framework/docking/CTabHub.h"
#include "framework/docking/CTabPane.h"
#include "framework/docking/CTabStack.h"
#include "framework/runtime/CProcess.h"
#include "platform/dnd/PlatDnd.h"

namespace Tarvo {

namespace {

constexpr unsigned long kTabDragOptions =
    CDrag::kDrag_LocalOnly | CDrag::kDrag_CanMove | CDrag::kDrag_NoZoomBack;

CRegion TabDragShifted(const CRegion& r, int32_t dx, int32_t dy) {
  CRegion s(r);
  s.Offset(dx, dy);
  return s;
}

/// The one-pixel border of r: r less the points whose four neighbours all
/// lie in r.
CRegion TabDragOutline(const CRegion& r) {
  // A point survives all four intersections only if its neighbours on each side lie in r. For a 4
  // by 4 square that leaves the inner 2 by 2, so the outline has 12 points.
  CRegion inner(r, TabDragShifted(r, -1, 0), CRegion::IntersectF);
  inner = CRegion(inner, TabDragShifted(r, 1, 0), CRegion::IntersectF);
  inner = CRegion(inner, TabDragShifted(r, 0, -1), CRegion::IntersectF);
  inner = CRegion(inner, TabDragShifted(r, 0, 1), CRegion::IntersectF);
  return CRegion(r, inner, CRegion::DifferenceF);
}

// May be null for a pane without a dock; the constructor then sets no drag region.
CView* TabDragSource(CTabPane& pane) { return pane.Dock(); }

} // namespace

// The drag -----------------------------------------------------------------------------------

CTabDrag::CTabDrag(CTabPane& pane, const CPointL& offset)
    : CDrag(TabDragSource(pane), CFlags<unsigned long>(kTabDragOptions)), fPane(&pane),
      fOffset(offset) {
  CTabDock* dock = pane.Dock();
  if (dock != nullptr) {
    // The tab's region includes the dock's body, so this outline runs around both; the part below
    // the header is cut away further down.
    CRegion tab = TabDragOutline(pane.TabRegion());
    CRectL d = dock->Bounds();
    d.bottom -= CTabDock::kDock_Bar;
    // A one-pixel ring just outside the dock, without its drag bar.
    CRegion frame(CRegion(d.left - 1, d.top - 1, d.right + 1, d.bottom + 1), CRegion(d),
                  CRegion::DifferenceF);
    // Keeps only the tab's own outline in the header; the ring already stands for the body.
    tab = CRegion(tab, CRegion(d.left - 1, d.top + CTabDock::kDock_Header, d.right + 1, d.bottom + 1),
                  CRegion::DifferenceF);
    CRegion outline(frame, tab, CRegion::UnionF);
    // The outline was built in the dock's coordinates and the drag region is set in global ones.
    dock->LocalToGlobal(outline);
    SetDragRegion(outline);
  }
  // The data is the pane's address, not the pane. It means something only within this process,
  // which the sender-only flag fits.
  const CTabPane* address = &pane;
  AddDataItem(1, plat::kDragFlavorTypeTabPane, &address, sizeof(address),
              plat::flavorSenderOnly | plat::flavorNotSaved);
}

CTabDrag::~CTabDrag() = default;

// Asks for a tear-off where the hub allows it. Taking off the grab offset keeps the pointer at the
// same spot: grabbed at (30, 8) and released at (500, 400), the new place is (470, 392).
void CTabDrag::NullDrop() {
  CTabHub* hub = fPane->Hub();
  if (hub == nullptr || !hub->CanTearOff())
    return;
  CTabEvent::Post(*fPane, CurrentState().Where() - fOffset);
}

// The event ----------------------------------------------------------------------------------

CTabEvent::CTabEvent(CTabPane& pane, const CPointL& where)
    : CProcessEvent(kTabEventPriority), fPane(&pane), fTarget(nullptr), fWhere(where),
      fKind(kTabDrag_None), fSource(pane.Dock()), fPaneMessenger(&pane), fTargetMessenger(nullptr),
      fSourceMessenger(fSource) {}

// Remembers the source dock at posting time, so that Execute can tell whether the pane has changed
// docks since.
CTabEvent::CTabEvent(CTabPane& pane, CTabDock& target, ETabDrag kind)
    : CProcessEvent(kTabEventPriority), fPane(&pane), fTarget(&target), fKind(kind),
      fSource(pane.Dock()), fPaneMessenger(&pane), fTargetMessenger(&target),
      fSourceMessenger(fSource) {}

CTabEvent::~CTabEvent() = default;

namespace {
// Takes over the event: it goes to the process, or is deleted when there is none.
void TabEventQueue(CTabEvent* event) {
  if (CProcess* process = CProcess::Get())
    process->PostProcessEvent(event);
  else
    delete event;
}
} // namespace

void CTabEvent::Post(CTabPane& pane, const CPointL& where) { TabEventQueue(new CTabEvent(pane, where)); }

void CTabEvent::Post(CTabPane& pane, CTabDock& target, ETabDrag kind) {
  TabEventQueue(new CTabEvent(pane, target, kind));
}

// Lists the objects this event depends on. Entries can be null: a tear-off has no target, and a
// pane may have no dock.
int CTabEvent::HeldMessengers(CMessenger* held[kMaxHeld]) const {
  held[0] = fPaneMessenger;
  held[1] = fTargetMessenger;
  held[2] = fSourceMessenger;
  return 3;
}

void CTabEvent::VoidMessenger(CMessenger* m) {
  if (m == nullptr)
    return;
  // Losing any one of the three cancels the whole move, as Execute does nothing without a pane.
  // The comparison uses the stored messenger pointers, so the object going away need not be
  // converted.
  if (m == fPaneMessenger || m == fTargetMessenger || m == fSourceMessenger) {
    fPane = nullptr;
    fTarget = nullptr;
    fSource = nullptr;
  }
}

void CTabEvent::Execute() {
  if (fPane == nullptr)
    return;
  // Clears the pane on every way out, so running the event again has no effect.
  struct Done {
    CTabPane*& pane;
    ~Done() { pane = nullptr; }
  } done{fPane};
  // Time has passed since posting, so the pane must still be in the same dock with a panel, stack
  // and enclosure. The first two tests together also prove that fSource is not null.
  if (fPane->Dock() == nullptr || fPane->Dock() != fSource || fPane->Panel() == nullptr ||
      fSource->Stack() == nullptr || fSource->Stack()->Enclosure() == nullptr)
    return;
  // No target means the tab was dropped outside any dock.
  if (fTarget == nullptr) {
    TearOff();
    return;
  }
  if (fTarget->Stack() == nullptr || fTarget->Stack()->Enclosure() == nullptr)
    return;
  if (fTarget->Stack()->Enclosure() == fSource->Stack()->Enclosure())
    MoveWithin();
  else
    MoveBetween();
}

void CTabEvent::TearOff() {
  // Copied to locals before anything is removed, because VoidMessenger can clear the fields during
  // the work.
  CTabPane* pane = fPane;
  CTabPanel* panel = pane->Panel();
  CTabDock* source = fSource;
  CTabStack* stack = source->Stack();
  CTabEnclosure* enclosure = stack->Enclosure();
  CTabHub* hub = pane->Hub();
  // A tab alone in its enclosure needs no new one; the existing stack is moved instead.
  if (pane->IsOnlyTabInEnclosure()) {
    enclosure->StackMove(fWhere);
    return;
  }
  // The dock would be left empty, so it goes along with its last tab.
  if (pane->IsOnlyTabInDock()) {
    stack->RemoveDock(source->DockIndex());
    stack->ArrangeDocks();
    enclosure->SnapToStack();
  } else if (source->RemoveTab(pane->TabIndex(), false)) {
    stack->ArrangeDocks();
    enclosure->SnapToStack();
  }
  if (hub == nullptr)
    return;
  const unsigned long e = hub->FindFreeEnclosure();
  // The panel becomes the first tab of the first dock in the free enclosure. This is set before
  // the enclosure is opened.
  panel->SetLocation(e, 0, 0);
  panel->SetSelected(true);
  hub->OpenEnclosureAt(e, fWhere);
}

// Moves a tab inside one enclosure. A drop that would change nothing only selects the tab again.
void CTabEvent::MoveWithin() {
  CTabPane* pane = fPane;
  CTabPanel* panel = pane->Panel();
  CTabDock* source = fSource;
  CTabDock* target = fTarget;
  CTabStack* stack = source->Stack();
  CTabEnclosure* enclosure = stack->Enclosure();
  const auto index = static_cast<unsigned long>(enclosure->EnclosureIndex());
  const auto selectAgain = [&] {
    pane->Select();
    enclosure->UpdateStack();
  };
  const auto detach = [&] { source->RemoveTab(pane->TabIndex(), true); };
  const auto join = [&] {
    // Deselected before it is added, then made the target's selected tab through SetSelectedTab.
    panel->SetSelected(false);
    CTabPane* joined = target->AppendTab(*panel);
    target->SetSelectedTab(joined);
    stack->ArrangeDocks();
    enclosure->SnapToStack();
    target->Expand();
  };
  const bool nextTo = fKind == kTabDrag_Above || fKind == kTabDrag_Below;
  if (pane->IsOnlyTabInEnclosure()) {
    selectAgain();
  } else if (pane->IsOnlyTabInDock()) {
    if (fKind == kTabDrag_Into) {
      if (target == source) {
        selectAgain();
        return;
      }
      detach();
      stack->RemoveDock(source->DockIndex()); // the target is renumbered
      // Read after the removal, so the index is the new one: with source 0 and target 2, the
      // target is now 1. Using the tab count as position puts the tab at the end.
      panel->SetLocation(index, target->DockIndex(), target->TabCount());
      join();
    } else if (nextTo) {
      const unsigned long s = source->DockIndex();
      unsigned long c = target->DockIndex() + (fKind == kTabDrag_Below ? 1 : 0);
      // The slot is counted with the source dock still in place, and removing it moves later slots
      // up. Source 0 dropped below dock 2 gives 3, then 2.
      if (s < c)
        --c;
      // The dock would land where it already is: source 1 dropped below dock 0 gives slot 1.
      if (c == s) {
        selectAgain();
        return;
      }
      detach();
      // Must come before the insertion, because c has been corrected for a stack without the
      // source dock.
      stack->RemoveDock(s);
      panel->SetLocation(index, c, 0);
      panel->SetSelected(true);
      stack->InsertDock(c);
      stack->ArrangeDocks();
      enclosure->SnapToStack();
    }
  } else if (nextTo) {
    // The source keeps its other tabs and its dock, so no index shifts: Above dock 1 means slot 1
    // and Below means slot 2.
    detach();
    panel->SetLocation(index, target->DockIndex() + (fKind == kTabDrag_Below ? 1 : 0), 0);
    panel->SetSelected(true);
    stack->InsertDock(panel->Dock());
    stack->ArrangeDocks();
    enclosure->SnapToStack();
  } else if (fKind == kTabDrag_Into) {
    if (target == source) {
      selectAgain();
      return;
    }
    detach();
    panel->SetLocation(index, target->DockIndex(), target->TabCount());
    join();
  }
}

// Takes the tab out of its old enclosure first, then adds its panel to the other one. The panel
// carries the tab across; the target makes its own pane for it.
void CTabEvent::MoveBetween() {
  CTabPane* pane = fPane;
  CTabPanel* panel = pane->Panel();
  CTabDock* source = fSource;
  CTabDock* target = fTarget;
  CTabStack* sourceStack = source->Stack();
  CTabEnclosure* from = sourceStack->Enclosure();
  CTabStack* targetStack = target->Stack();
  CTabEnclosure* to = targetStack->Enclosure();
  const bool sameWindow = from->GetStackWindow() == to->GetStackWindow();
  // Checked before any removal, since the tab would otherwise be taken out with no place to go.
  if (fKind != kTabDrag_Into && fKind != kTabDrag_Above && fKind != kTabDrag_Below)
    return;
  // The old enclosure loses its last tab and is told so through StackEmpty, rather than having a
  // dock removed.
  if (pane->IsOnlyTabInEnclosure()) {
    if (sameWindow) {
      source->RemoveTab(pane->TabIndex(), true);
      sourceStack->ArrangeDocks();
      from->SnapToStack();
    }
    from->StackEmpty();
  } else if (pane->IsOnlyTabInDock()) {
    if (sameWindow)
      source->RemoveTab(pane->TabIndex(), true);
    // The index is read while the dock is still in the stack; after that the rest is arranged and
    // snapped.
    sourceStack->RemoveDock(source->DockIndex());
    sourceStack->ArrangeDocks();
    from->SnapToStack();
  } else if (source->RemoveTab(pane->TabIndex(), sameWindow)) {
    sourceStack->ArrangeDocks();
    from->SnapToStack();
  }
  const auto index = static_cast<unsigned long>(to->EnclosureIndex());
  if (fKind == kTabDrag_Into) {
    // The new place is written to the panel before AppendTab or InsertDock, and the tab count puts
    // it after the existing tabs.
    panel->SetLocation(index, target->DockIndex(), target->TabCount());
    panel->SetSelected(false);
    CTabPane* joined = target->AppendTab(*panel);
    target->SetSelectedTab(joined);
    targetStack->ArrangeDocks();
    to->SnapToStack();
    target->Expand();
  } else {
    panel->SetLocation(index, target->DockIndex() + (fKind == kTabDrag_Below ? 1 : 0), 0);
    panel->SetSelected(true);
    // Uses the slot just stored in the panel. The source dock was in another stack, so no
    // correction is needed as in MoveWithin.
    targetStack->InsertDock(panel->Dock());
    targetStack->ArrangeDocks();
    to->SnapToStack();
  }
}

} // namespace Tarvo
