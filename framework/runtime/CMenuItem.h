//===- framework/runtime/CMenuItem.h - What menu messages ask of an item --===//
//
// STAND-IN until the menus exist: the four state changes a menu message
// makes on the item it carries (each applies to the item at index in
// menu), and the selection of an item through a system command. The menu
// code replaces this with the real item class.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_RUNTIME_CMENUITEM_H
#define FRAMEWORK_RUNTIME_CMENUITEM_H

#include "framework/runtime/CObjID.h"

namespace plat {
class Event;
struct HICommand;
} // namespace plat

namespace Tarvo {

class CMenu;
class CString;

class CMenuItem {
public:
  virtual ~CMenuItem() = default;

  virtual void SetEnabled(bool enabled, CMenu* menu, unsigned long index) = 0;
  virtual void SetChecked(bool checked, CMenu* menu, unsigned long index) = 0;
  virtual void SetText(const CString& text, CMenu* menu, unsigned long index) = 0;
  virtual void SetRadio(CItemID id, CMenu* menu, unsigned long index) = 0;

  /// The item's command identifier.
  virtual CItemID CommandID() const { return CItemID(); }
  /// The item was chosen: answers whether it handled the selection. False
  /// here.
  virtual bool DispatchItemSelect(const plat::Event*, const plat::HICommand&) { return false; }
};

} // namespace Tarvo

#endif
