//===- framework/menus/CMenuCommand.h - What a chosen menu item sends ----===//
//
//   CMenuCommand  a command whose identifier is the item's (command and
//                 radio items)
//   CMenuCheck    a check item's new and previous state (kind 2)
//   CMenuRadio    a radio group's new and previous radio identifier: kind 2,
//                 or kind 1 when the checked item was chosen again
//
// Each carries the item (or group) that sent it, not owned. They travel
// synchronously up the receiver's supervisor chain.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_MENUS_CMENUCOMMAND_H
#define FRAMEWORK_MENUS_CMENUCOMMAND_H

#include "framework/runtime/CValueMessage.h"
#include "framework/runtime/CMessage.h"

namespace Tarvo {

class CMenuItem;

class CMenuCommand : public CCommandMessage {
public:
  explicit CMenuCommand(CMenuItem* item);
  CMenuCommand(const CMenuCommand&) = default;
  CMessage* Clone() const override { return new CMenuCommand(*this); }
  CMenuItem* Item() const { return fItem; }

private:
  CMenuItem* fItem;
};

class CMenuCheck : public CValMsg<bool> {
public:
  CMenuCheck(CMenuItem* item, bool value, bool oldValue);
  CMenuCheck(const CMenuCheck&) = default;
  CMessage* Clone() const override { return new CMenuCheck(*this); }
  CMenuItem* Item() const { return fItem; }

private:
  CMenuItem* fItem;
};

class CMenuRadio : public CValMsg<CItemID> {
public:
  CMenuRadio(CMenuItem* group, CItemID value, CItemID oldValue);
  CMenuRadio(const CMenuRadio&) = default;
  CMessage* Clone() const override { return new CMenuRadio(*this); }
  CMenuItem* Item() const { return fItem; }

private:
  CMenuItem* fItem;
};

} // namespace Tarvo

#endif
