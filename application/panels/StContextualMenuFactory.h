//===- application/panels/StContextualMenuFactory.h - Context menus -------===//
//
// The menu factory of every context menu of the side panels and other
// panes: contextual, and every command item it adds carries the item
// flags 0x15 (no update, enabled, enabled by default) besides its own.
// Made on the stack for one filling of a menu.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_PANELS_STCONTEXTUALMENUFACTORY_H
#define APPLICATION_PANELS_STCONTEXTUALMENUFACTORY_H

#include "application/panels/MenuFactoryStandIn.h"

namespace KelvraUI {

class StContextualMenuFactory : public StMenuFactory {
public:
  explicit StContextualMenuFactory(Tarvo::CMenu& menu) : StMenuFactory(menu) { fContextual = true; }

  bool AddCommand(const Tarvo::CString& name, Tarvo::CItemID id, bool separatorBefore, bool include,
                  Tarvo::CItemFlags flags) override;
};

} // namespace KelvraUI

#endif
