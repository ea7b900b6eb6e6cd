//===- application/panels/MenuFactoryStandIn.h - Filling one menu group ----===//
//
// STAND-IN for the browser window's menu factory (StMenuFactory, owned by
// the browser window in application/browser/) and the scripting host's
// registry of script-defined menu items; both go when their owners land.
//
// A factory fills one menu for one showing, on the stack: each AddCommand
// inserts the script-defined items registered before the item's id, the
// item itself (when included) and those registered after it; the
// factory's destruction appends the items registered at the end of the
// group. A separator goes before an item only when asked for, when the
// menu already has items and when no script-defined item went before it.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_PANELS_MENUFACTORYSTANDIN_H
#define APPLICATION_PANELS_MENUFACTORYSTANDIN_H

#include "framework/menus/CMenuItem.h"
#include "framework/runtime/CObjID.h"
#include "framework/text/CString.h"

namespace Tarvo {
class CMenu;
} // namespace Tarvo

namespace KelvraUI {

/// Where a script-defined item goes around an anchor item id.
enum class ScriptItemPlace { kBefore, kAfter, kAtEnd };

/// Registers a script-defined item for the menu with that id; kAtEnd
/// ignores the anchor.
void RegisterScriptMenuItem(Tarvo::CMenuID menu, Tarvo::CItemID anchor, ScriptItemPlace place,
                            const Tarvo::CString& text, Tarvo::CItemID id);
void ClearScriptMenuItems();

class StMenuFactory {
public:
  explicit StMenuFactory(Tarvo::CMenu& menu);
  virtual ~StMenuFactory();
  StMenuFactory(const StMenuFactory&) = delete;
  StMenuFactory& operator=(const StMenuFactory&) = delete;

  /// True when the item or a script-defined item was added.
  virtual bool AddCommand(const Tarvo::CString& name, Tarvo::CItemID id, bool separatorBefore,
                          bool include, Tarvo::CItemFlags flags);
  bool AddSubMenu(const Tarvo::CString& name, Tarvo::CItemID id, Tarvo::CMenuID submenuID,
                  Tarvo::CMenu* submenu, bool separatorBefore);

  bool IsContextual() const { return fContextual; }

protected:
  bool fContextual = false;

private:
  /// The script-defined items at anchor; how many were inserted.
  int InsertScriptItems(Tarvo::CItemID anchor, ScriptItemPlace place, Tarvo::CItemFlags flags);

  Tarvo::CMenu& fMenu;
};

} // namespace KelvraUI

#endif
