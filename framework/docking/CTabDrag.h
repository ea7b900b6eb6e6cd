//===- framework/docking/CTabDrag.h - Dragging a tab and moving it --------===//
//
// A tab drag is a local-only system drag of one tab pane that may move. It
// shows the dock's one-pixel frame and the tab's outline above it, and
// carries one item with the flavour 'TabP' (sender only, not saved) whose
// data is the pane's address. The docks take the pane from the drag
// object of the same hub, never from that data.
//
// The move itself runs after the drag has ended, as a process event of
// priority 50 (CTabEvent): into a dock, as a new dock above or below one,
// or torn off into a new enclosure when the hub allows it and the tab was
// dropped nowhere. An event whose pane or docks are destroyed before it
// runs is dropped from the queue.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_DOCKING_CTABDRAG_H
#define FRAMEWORK_DOCKING_CTABDRAG_H

#include "framework/docking/CDrag.h"
#include "framework/docking/CTabDock.h"
#include "framework/runtime/CProcessEvent.h"

namespace Tarvo {

class CTabPane;

class CTabDrag : public CDrag {
public:
  /// offset: the press relative to the dock's local top-left.
  CTabDrag(CTabPane& pane, const CPointL& offset);
  ~CTabDrag() override;

  /// Tears the tab off at the mouse when the hub allows it.
  void NullDrop() override;

  CTabPane* Pane() const { return fPane; }
  CPointL Offset() const { return fOffset; }

private:
  CTabPane* fPane;
  CPointL fOffset;
};

class CTabEvent : public CProcessEvent {
public:
  enum : signed char { kTabEventPriority = 50 };

  /// A tear-off to the global point.
  CTabEvent(CTabPane& pane, const CPointL& where);
  /// A move into or next to the dock.
  CTabEvent(CTabPane& pane, CTabDock& target, ETabDrag kind);
  ~CTabEvent() override;

  /// Queue the event; the process owns it from then on.
  static void Post(CTabPane& pane, const CPointL& where);
  static void Post(CTabPane& pane, CTabDock& target, ETabDrag kind);

  bool IsValid() const override { return fPane != nullptr; }
  /// A destroyed pane or dock of the move voids the event.
  void VoidMessenger(CMessenger* m) override;
  /// The pane, the target and the source as messengers.
  int HeldMessengers(CMessenger* held[kMaxHeld]) const override;
  /// Carries the move out once; nothing when the pane is gone.
  void Execute() override;

  CTabPane* Pane() const { return fPane; }
  CTabDock* Target() const { return fTarget; }
  CPointL Where() const { return fWhere; }
  ETabDrag Kind() const { return fKind; }

private:
  void TearOff();
  void MoveWithin();
  void MoveBetween();

  CTabPane* fPane;
  CTabDock* fTarget;
  CPointL fWhere;
  ETabDrag fKind;
  CTabDock* fSource;
  // The same objects as messengers, taken while they are alive.
  CMessenger* fPaneMessenger;
  CMessenger* fTargetMessenger;
  CMessenger* fSourceMessenger;
};

} // namespace Tarvo

#endif
