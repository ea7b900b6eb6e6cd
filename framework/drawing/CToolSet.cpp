//===- framework/drawing/CToolSet.cpp - The registry of tool sets ----------===//
#include "framework/drawing/CToolSet.h"

#include <algorithm>

namespace Tarvo {

namespace {
CToolSet* gHead = nullptr;
} // namespace

CToolSet::CToolSet() : fNext(gHead) { gHead = this; }

CToolSet::~CToolSet() {
  // The buttons forget the set before it goes.
  const std::vector<CToolSetMember*> buttons = fButtons;
  for (CToolSetMember* b : buttons)
    b->VoidSet(this);
  for (CToolSet** p = &gHead; *p != nullptr; p = &(*p)->fNext)
    if (*p == this) {
      *p = fNext;
      break;
    }
}

void CToolSet::AddButton(CToolSetMember* button) {
  if (button != nullptr && std::find(fButtons.begin(), fButtons.end(), button) == fButtons.end())
    fButtons.push_back(button);
}

void CToolSet::RemoveButton(CToolSetMember* button) {
  fButtons.erase(std::remove(fButtons.begin(), fButtons.end(), button), fButtons.end());
}

void CToolSet::ResolveButton(CObjID, CToolGroup*& group, CTool*& tool) const {
  group = nullptr;
  tool = nullptr;
}

void CToolSet::NotifySelection(bool redrawNow) {
  const std::vector<CToolSetMember*> buttons = fButtons;
  for (CToolSetMember* b : buttons)
    b->UpdateSelection(CurrentGroup(), CurrentTool(), redrawNow);
}

CToolSet* CToolSet::FindSet(CObjID id) {
  for (CToolSet* set = gHead; set != nullptr; set = set->fNext)
    if (set->GetID() == id)
      return set;
  return nullptr;
}

} // namespace Tarvo
