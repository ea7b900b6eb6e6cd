//===- framework/drawing/CToolSet.cpp - The registry of tool sets ----------===//
#include "framework/drawing/CToolSet.h"

namespace Tarvo {

namespace {
CToolSet* gHead = nullptr;
} // namespace

CToolSet::CToolSet() : fNext(gHead) { gHead = this; }

CToolSet::~CToolSet() {
  for (CToolSet** p = &gHead; *p != nullptr; p = &(*p)->fNext)
    if (*p == this) {
      *p = fNext;
      break;
    }
}

CToolSet* CToolSet::FindSet(CObjID id) {
  for (CToolSet* set = gHead; set != nullptr; set = set->fNext)
    if (set->GetID() == id)
      return set;
  return nullptr;
}

} // namespace Tarvo
