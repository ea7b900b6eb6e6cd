//===- application/panels/StContextualMenuFactory.cpp - Context menus -----===//
#include "application/panels/StContextualMenuFactory.h"

namespace KelvraUI {

// Adds a context-menu command through the base factory after merging 0x15 into the caller's flags,
// so a caller can add flag bits but cannot leave those out.
bool StContextualMenuFactory::AddCommand(const Tarvo::CString& name, Tarvo::CItemID id,
                                         bool separatorBefore, bool include,
                                         Tarvo::CItemFlags flags) {
  return StMenuFactory::AddCommand(name, id, separatorBefore, include,
                                   Tarvo::CItemFlags(flags.Get() | 0x15ul));
}

} // namespace KelvraUI
