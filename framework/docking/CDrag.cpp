// The framework's drag source over the platform's drag and drop.
#include "framework/docking/CDrag.h"

#include <cstdlib>

#include "framework/runtime/CSystemTime.h"
#include "framework/support/CException.h"
#include "platform/dnd/PlatDnd.h"

namespace Tarvo {

namespace {

// The options a caller may pass. The constructor masks with these and adds kDrag_System, so
// kDrag_Started cannot come in from outside: 0x4C becomes 0x0C and then 0x0D.
constexpr unsigned long kDragCopiedOptions = CDrag::kDrag_LocalOnly | CDrag::kDrag_CanMove |
                                             CDrag::kDrag_CanCopy | CDrag::kDrag_CanLink |
                                             CDrag::kDrag_NoZoomBack;

/// The callbacks answer for the drag they were installed on only; nothing
/// thrown inside reaches the platform.
plat::OSStatus DragSendDataCallback(uint32_t flavour, void* refCon, uint32_t item, plat::DragRef drag) {
  auto* d = static_cast<CDrag*>(refCon);
  if (d == nullptr || d->DragReference() != drag)
    return 0;
  try {
    return d->HandleDragSendData(flavour, item);
  } catch (...) {
    return 0;
  }
}

plat::OSStatus DragInputCallback(plat::Point* mouse, int16_t* modifiers, void* refCon,
                           plat::DragRef drag) {
  auto* d = static_cast<CDrag*>(refCon);
  if (d == nullptr || d->DragReference() != drag)
    return 0;
  try {
    return d->HandleDragInput(mouse, modifiers);
  } catch (...) {
    return 0;
  }
}

// Limits a coordinate to the platform's 16 bits. 40000 becomes 32767, where a plain cast would
// wrap to -25536.
int16_t DragShort(int32_t v) {
  return static_cast<int16_t>(v < -32768 ? -32768 : (v > 32767 ? 32767 : v));
}

} // namespace

CDrag::CDrag(CView* source, CFlags<unsigned long> options)
    : CTracker(0, source != nullptr ? source->GetContext() : nullptr), fSource(source),
      fDragFlags(kDrag_System | (options.Get() & kDragCopiedOptions)) {
  plat::DragRef ref = nullptr;
  // A null reference counts as a failure even with status 0, so fDragRef is set in every drag that
  // gets constructed.
  if (const plat::OSStatus status = plat::NewDrag(&ref); status != 0 || ref == nullptr)
    throw CSystemError(status != 0 ? status : -108);
  fDragRef = ref;
  // Both callbacks get this object as their context, so it must stay at its address while the
  // platform's drag exists. The destructor disposes of that drag.
  plat::SetDragSendProc(ref, DragSendDataCallback, this);
  plat::SetDragInputProc(ref, DragInputCallback, this);
  if (fDragFlags.Has(kDrag_LocalOnly))
    plat::SetDragAllowableActions(ref, plat::kDragActionNothing, false);
}

CDrag::~CDrag() {
  if (fDragRef != nullptr)
    plat::DisposeDrag(fDragRef);
}

void CDrag::AddDataItem(unsigned long item, unsigned long flavour, const void* data, long size,
                        unsigned long flavourFlags) {
  if (fDragRef != nullptr)
    plat::AddDragItemFlavor(fDragRef, static_cast<uint32_t>(item), static_cast<uint32_t>(flavour),
                            data, size, static_cast<uint32_t>(flavourFlags));
}

// plat::Point takes the vertical value first, hence y before x here and in DoSystemDrag.
void CDrag::SetDragImage(const plat::cg::Image& image, const CPointL& offset) {
  if (fDragRef != nullptr)
    plat::SetDragImage(fDragRef, image, plat::Point{DragShort(offset.y), DragShort(offset.x)});
}

// Clears what an earlier run left before tracking. The result says only that the drag began;
// WasDropped and GetDragAction tell how it ended.
bool CDrag::Drag(const CMouseClick& click, const CPointL& slop) {
  fShowCount = 0;
  fSlop = slop;
  fDragFlags.Clear(kDrag_Started);
  fDropped = false;
  fAction = kDragAction_None;
  Track(click);
  return HasStarted();
}

// The started flag is set first, so TrackChange does not start a second drag. MouseUp follows once
// the platform's drag is over.
void CDrag::Start() {
  fDragFlags.Set(kDrag_Started);
  DoSystemDrag();
  MouseUp();
}

bool CDrag::TrackBegin() {
  const bool atOnce = fSlop.x <= 0 || fSlop.y <= 0;
  if (fRegion.IsEmpty()) {
    const CPointL s = StartClick().Where();
    // The default outline is a ring 2 pixels wide. For a press at 100 the outer square spans 84 to
    // 117 and the inner one 86 to 115.
    CRegion inner(s.x - 14, s.y - 14, s.x + 15, s.y + 15);
    fRegion = CRegion(CRegion(s.x - 16, s.y - 16, s.x + 17, s.y + 17), inner, CRegion::DifferenceF);
  }
  fTarget = nullptr;
  if (atOnce)
    Start();
  return true;
}

bool CDrag::TrackChange(bool, bool) {
  if (HasStarted())
    return true;
  const CPointL now = CurrentState().Where(), start = StartClick().Where();
  // Waits only while both axes are below the slop. With a slop of 4 by 4, a move of (3, 3) waits
  // and one of (4, 0) starts. The 64-bit differences cannot overflow.
  if (std::llabs(int64_t(now.x) - start.x) < fSlop.x && std::llabs(int64_t(now.y) - start.y) < fSlop.y)
    return true;
  Start();
  return true;
}

void CDrag::DoSystemDrag() {
  // The capture is given up before the platform begins to follow the mouse itself.
  ReleaseMouseCapture();
  if (fDragRef == nullptr)
    return;
  const CPointL s = StartClick().Where();
  const plat::OSStatus status =
      plat::TrackDrag(fDragRef, plat::Point{DragShort(s.y), DragShort(s.x)},
                      StartClick().Modifiers().GetMacModifiers(), fRegion.OSRgn());
  plat::Point mouse;
  plat::GetDragMouse(fDragRef, &mouse);
  uint32_t mods = 0;
  plat::GetDragModifiers(fDragRef, &mods);
  CKeyboardMod keys;
  keys.SetMacModifiers(static_cast<uint16_t>(mods));
  // Takes the mouse and keys from the end of the drag. Both states are made equal, so no movement
  // is left between them.
  fCurrent = CMouseState(CPointL(mouse.h, mouse.v), keys, CSystemTime::Now());
  fPrevious = fCurrent;
  // Status 0 is a drop and a cancel calls NullDrop. Any other status keeps the values that Drag
  // reset and calls neither hook.
  if (status == 0) {
    fDropped = true;
    switch (plat::GetDragDropAction(fDragRef)) {
    case 1: fAction = kDragAction_Move; break;
    case 2: fAction = kDragAction_Copy; break;
    case 3: fAction = kDragAction_Link; break;
    default: fAction = kDragAction_Other; break;
    }
    if (plat::DragDroppedOnTrash(fDragRef))
      DroppedOnTrash();
  } else if (status == plat::userCanceledErr) {
    fDropped = false;
    fAction = kDragAction_None;
    NullDrop();
  }
}

} // namespace Tarvo
