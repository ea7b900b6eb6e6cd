//===- application/panels/MenuFactoryStandIn.cpp - Filling one menu group --===//
#include "application/panels/MenuFactoryStandIn.h"

#include <vector>

#include "framework/menus/CMenu.h"

namespace KelvraUI {

namespace {

// Fills a menu while weaving in script-defined items held in one process-wide list. Registration
// only appends to that list; each factory then scans it whenever a command or submenu is added,
// picking the entries for its own menu and anchor. Entries placed at the end are left until the
// factory is destroyed, so its lifetime has to cover all additions to the menu.
struct ScriptItem {
  Tarvo::CMenuID menu;
  Tarvo::CItemID anchor;
  ScriptItemPlace place;
  Tarvo::CString text;
  Tarvo::CItemID id;
};

std::vector<ScriptItem>& ScriptItems() {
  static std::vector<ScriptItem> items;
  return items;
}

void AppendItem(Tarvo::CMenu& menu, Tarvo::CMenuItem* item) { menu.Append(item); }

} // namespace

void RegisterScriptMenuItem(Tarvo::CMenuID menu, Tarvo::CItemID anchor, ScriptItemPlace place,
                            const Tarvo::CString& text, Tarvo::CItemID id) {
  ScriptItems().push_back({menu, anchor, place, text, id});
}

void ClearScriptMenuItems() { ScriptItems().clear(); }

StMenuFactory::StMenuFactory(Tarvo::CMenu& menu) : fMenu(menu) {}

StMenuFactory::~StMenuFactory() {
  InsertScriptItems(Tarvo::CItemID(), ScriptItemPlace::kAtEnd, Tarvo::CItemFlags());
}

// Matches are appended in registration order, and the registry keeps them for the next showing.
// For kAtEnd the anchor isn't compared, which is why the destructor can pass an empty id.
int StMenuFactory::InsertScriptItems(Tarvo::CItemID anchor, ScriptItemPlace place,
                                     Tarvo::CItemFlags flags) {
  int inserted = 0;
  for (const ScriptItem& item : ScriptItems()) {
    if (item.menu != fMenu.MenuID() || item.place != place ||
        (place != ScriptItemPlace::kAtEnd && item.anchor != anchor))
      continue;
    AppendItem(fMenu, new Tarvo::CCommandItem(item.text, item.id, flags));
    ++inserted;
  }
  return inserted;
}

// Script items around id are added even when include is false, so they can appear without their
// anchor, and the result is then still true.
bool StMenuFactory::AddCommand(const Tarvo::CString& name, Tarvo::CItemID id, bool separatorBefore,
                               bool include, Tarvo::CItemFlags flags) {
  const int before = InsertScriptItems(id, ScriptItemPlace::kBefore, flags);
  if (include) {
    // In a menu of three items, a requested separator is added if before is 0, but left out if
    // before is 1.
    if (separatorBefore && fMenu.ItemCount() > 0 && before == 0)
      AppendItem(fMenu, new Tarvo::CSeparatorItem());
    AppendItem(fMenu, new Tarvo::CCommandItem(name, id, flags));
  }
  const int after = InsertScriptItems(id, ScriptItemPlace::kAfter, flags);
  return include || before > 0 || after > 0;
}

// Unlike AddCommand, the submenu entry has no include switch, and script items beside it get
// default flags.
bool StMenuFactory::AddSubMenu(const Tarvo::CString& name, Tarvo::CItemID id, Tarvo::CMenuID,
                               Tarvo::CMenu* submenu, bool separatorBefore) {
  const int before = InsertScriptItems(id, ScriptItemPlace::kBefore, Tarvo::CItemFlags());
  if (separatorBefore && fMenu.ItemCount() > 0 && before == 0)
    AppendItem(fMenu, new Tarvo::CSeparatorItem());
  AppendItem(fMenu, new Tarvo::CSubMenuItem(name, submenu, id, Tarvo::CItemFlags()));
  InsertScriptItems(id, ScriptItemPlace::kAfter, Tarvo::CItemFlags());
  return true;
}

} // namespace KelvraUI
