// What a view receives from a drag.
#include "framework/docking/CDrop.h"

#include "framework/docking/CDrag.h"
#include "framework/runtime/CSystemTime.h"
#include "platform/dnd/PlatDnd.h"

namespace Tarvo {

namespace {

// Pairs the drag's own mouse position with the modifiers passed in; the time is that of the call,
// not of an event.
CMouseState DropStateOf(plat::Drag* drag, uint32_t mods) {
  plat::Point p;
  plat::GetDragMouse(drag, &p);
  CKeyboardMod keys;
  keys.SetMacModifiers(static_cast<uint16_t>(mods));
  return CMouseState(CPointL(p.h, p.v), keys, CSystemTime::Now());
}

uint32_t DropModifiersOf(plat::Drag* drag) {
  uint32_t mods = 0;
  plat::GetDragModifiers(drag, &mods);
  return mods;
}

/// The framework drag of the reference: the current tracker when it is a
/// drag running this very reference.
CDrag* DropOwnDrag(plat::Drag* ref) {
  // The cast gives null when there is no tracker or when it is not a drag. A drop from another
  // program therefore has no framework drag.
  auto* drag = dynamic_cast<CDrag*>(CTracker::gTracker);
  return drag != nullptr && ref != nullptr && drag->DragReference() == ref ? drag : nullptr;
}

} // namespace

CDrop::CDrop(plat::Drag* ref)
    : fDrag(DropOwnDrag(ref)), fState(DropStateOf(ref, DropModifiersOf(ref))), fRef(ref) {}

CDrop::CDrop(plat::Drag* ref, unsigned long macModifiers)
    : fDrag(DropOwnDrag(ref)), fState(DropStateOf(ref, static_cast<uint32_t>(macModifiers))),
      fRef(ref) {}

void CDrop::SetDefaultAction(long action) const {
  const CKeyboardMod& m = fState.Modifiers();
  // The order of the three steps decides, as a later one overrides an earlier one. With all
  // actions allowed and a request of 0, no key gives 1, Option gives 1 and then 2, and Option with
  // Command ends at 3. If only linking is allowed, 0 falls through to 3; if nothing is allowed, it
  // stays 0.
  fAction = action;
  if ((fDrag == nullptr || fDrag->CanMove()) && (fAction == 0 || m.Command()))
    fAction = 1;
  if ((fDrag == nullptr || fDrag->CanCopy()) && (m.Option() || fAction == 0))
    fAction = 2;
  if ((fDrag == nullptr || fDrag->CanLink()) && ((m.Option() && m.Command()) || fAction == 0))
    fAction = 3;
}

bool CDrop::CanMove() const { return fDrag == nullptr || fDrag->CanMove(); }

bool CDrop::HasTypes(const CFlags<unsigned long>& wanted, CFlags<unsigned long>& found) const {
  found = CFlags<unsigned long>();
  if (!wanted.Has(kDropType_Files) || fRef == nullptr)
    return false;
  const uint16_t n = plat::CountDragItems(fRef);
  // Items are numbered from 1. The test for 0 ends the loop when n is 65535 and the 16-bit counter
  // wraps.
  for (uint16_t i = 1; i <= n && i != 0; ++i) {
    uint32_t item = 0;
    if (plat::GetDragItemReferenceNumber(fRef, i, &item) != 0)
      continue;
    uint32_t flags = 0;
    if (plat::GetFlavorFlags(fRef, item, plat::kDragFlavorTypeHFS, &flags) == 0) {
      found.Set(kDropType_Files);
      break;
    }
  }
  return found.Get() != 0;
}

std::vector<std::string> CDrop::FilePaths() const { return plat::GetDragFilePaths(fRef); }

} // namespace Tarvo
