//===- framework/windows/CDrop.cpp - What a view receives from a drag ------===//
#include "framework/windows/CDrop.h"

#include "framework/runtime/CSystemTime.h"
#include "platform/dnd/PlatDnd.h"

namespace Tarvo {

namespace {
CMouseState StateOf(plat::Drag* drag, uint32_t mods) {
  plat::Point p;
  plat::GetDragMouse(drag, &p);
  CKeyboardMod keys;
  keys.SetMacModifiers(static_cast<uint16_t>(mods));
  return CMouseState(CPointL(p.h, p.v), keys, CSystemTime::Now());
}

uint32_t ModifiersOf(plat::Drag* drag) {
  uint32_t mods = 0;
  plat::GetDragModifiers(drag, &mods);
  return mods;
}
} // namespace

CDrop::CDrop(plat::Drag* drag) : fState(StateOf(drag, ModifiersOf(drag))), fDrag(drag) {}

CDrop::CDrop(plat::Drag* drag, unsigned long macModifiers)
    : fState(StateOf(drag, static_cast<uint32_t>(macModifiers))), fDrag(drag) {}

void CDrop::SetDefaultAction(long action) const {
  const CKeyboardMod& m = fState.Modifiers();
  fAction = action;
  if (fAction == 0 || m.Command())
    fAction = 1;
  if (m.Option() || fAction == 0)
    fAction = 2;
  if ((m.Option() && m.Command()) || fAction == 0)
    fAction = 3;
}

std::vector<std::string> CDrop::FilePaths() const { return plat::GetDragFilePaths(fDrag); }

} // namespace Tarvo
