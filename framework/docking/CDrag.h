//===- framework/docking/CDrag.h - The framework's drag source ------------===//
//
// A drag is a mouse tracker that waits until the mouse has moved at least
// the slop from the press (in x or y) and then hands the drag to the
// platform's drag and drop (platform/dnd/PlatDnd.h) with its outline
// region, its data items and the actions it allows, and reports how it
// ended: dropped with an action (1 move, 2 copy, 3 link, 4 other) or not
// accepted anywhere, which calls NullDrop. A slop of 0 in either axis
// starts at the press. Without an outline the drag shows a 33-pixel hollow
// square around the press; a drag image replaces the outline's pixels.
//
// Linux has no standard drop location for the trash: DroppedOnTrash is
// called only when the platform says the drop went there
// (plat::DragDroppedOnTrash), which here only a test session does. The drags that the framework would draw and deliver itself
// are not needed: their operations do nothing.
//
// Options and flags: 0x1 through the platform (always), 0x2 local only
// (no action outside the program), 0x4 may move, 0x8 may copy, 0x10 may
// link, 0x20 no zoom-back animation (Qt has none), 0x40 started.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_DOCKING_CDRAG_H
#define FRAMEWORK_DOCKING_CDRAG_H

#include <cstdint>

#include "framework/drawing/CRegion.h"
#include "framework/runtime/CFlags.h"
#include "framework/views/CTracker.h"

namespace plat {
struct Drag;
struct Point;
namespace cg {
class Image;
}
} // namespace plat

namespace Tarvo {

class CDrag : public CTracker {
public:
  enum : unsigned long {
    kDrag_System = 0x1,
    kDrag_LocalOnly = 0x2,
    kDrag_CanMove = 0x4,
    kDrag_CanCopy = 0x8,
    kDrag_CanLink = 0x10,
    kDrag_NoZoomBack = 0x20,
    kDrag_Started = 0x40,
  };
  enum : long { kDragAction_None = 0, kDragAction_Move = 1, kDragAction_Copy = 2,
                kDragAction_Link = 3, kDragAction_Other = 4 };

  /// The platform's drag is made here; its failure is thrown as a system
  /// error.
  CDrag(CView* source, CFlags<unsigned long> options);
  ~CDrag() override;

  bool TrackBegin() override;
  bool TrackChange(bool moved, bool modifiersChanged) override;

  // Virtual operations added, in slot order
  virtual void SetDragRegion(const CRegion& region) { fRegion = region; }
  virtual void SetCanMove(bool can) { fDragFlags.Set(kDrag_CanMove, can); }
  virtual void SetCanCopy(bool can) { fDragFlags.Set(kDrag_CanCopy, can); }
  virtual void SetCanLink(bool can) { fDragFlags.Set(kDrag_CanLink, can); }
  /// Tracks the click (global) with the slop; whether the drag started.
  virtual bool Drag(const CMouseClick& click, const CPointL& slop);
  virtual bool WasDropped() const { return fDropped; }
  virtual long GetDragAction() const { return fAction; }
  virtual void AddDataItem(unsigned long item, unsigned long flavour, const void* data, long size,
                           unsigned long flavourFlags);
  virtual int32_t HandleDragSendData(unsigned long, unsigned long) { return 0; }
  virtual int32_t HandleDragInput(plat::Point*, short*) { return 0; }
  virtual void ShowDrag() {}
  virtual void HideDrag() {}
  /// The drag has ended without being accepted.
  virtual void NullDrop() {}
  /// After a drop the platform reports on the trash (never on Linux
  /// outside tests).
  virtual void DroppedOnTrash() {}
  /// Hands the drag to the platform and records how it ended.
  virtual void DoSystemDrag();

  /// A picture shown under the pointer in place of the outline; offset is
  /// where its top-left corner lies from the pointer. The pixels are copied.
  void SetDragImage(const plat::cg::Image& image, const CPointL& offset);

  bool CanMove() const { return fDragFlags.Has(kDrag_CanMove); }
  bool CanCopy() const { return fDragFlags.Has(kDrag_CanCopy); }
  bool CanLink() const { return fDragFlags.Has(kDrag_CanLink); }
  bool HasStarted() const { return fDragFlags.Has(kDrag_Started); }
  CFlags<unsigned long> DragFlags() const { return fDragFlags; }
  CView* SourceView() const { return fSource; }
  CView* TargetView() const { return fTarget; }
  const CRegion& DragRegion() const { return fRegion; }
  plat::Drag* DragReference() const { return fDragRef; }

private:
  void Start();

  CView* fSource;
  CView* fTarget = nullptr;
  CFlags<unsigned long> fDragFlags;
  CRegion fRegion;
  CPointL fSlop;
  int32_t fShowCount = 0;
  bool fDropped = false;
  long fAction = 0;
  plat::Drag* fDragRef = nullptr;
};

} // namespace Tarvo

#endif
