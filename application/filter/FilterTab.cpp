//===- application/filter/FilterTab.cpp - The filter list's context menu -===//

#include "application/filter/FilterTab.h"

#include <memory>

#include "application/shell/CommandIDs.h"
#include "framework/menus/CMenuItem.h"
#include "framework/runtime/FrameworkIDs.h"

namespace KelvraUI {

using Tarvo::CString;

// The menu ------------------------------------------------------------------------------------

namespace {
// The id is a function-local static, built at the first call and shared afterwards, so the menu's
// constructor can use it however early it runs.
const Tarvo::CMenuID& FilterTabMenuID() {
  static const Tarvo::CMenuID id("Kelvra/ContextMenu/FilterTab");
  return id;
}
constexpr unsigned long kMenuEnabledByDefault = 0x10;
// Both fixed ids pass this same range with the same base text and differ in the last number alone:
// 0 for Expand All, 1 for Collapse All.
constexpr unsigned long kFilterTabRange = 11;
} // namespace

FilterTabContextMenu::FilterTabContextMenu()
    : Tarvo::CMenu(FilterTabMenuID(), Tarvo::CItemFlags(kMenuEnabledByDefault)) {}

FilterTabContextMenu::~FilterTabContextMenu() {
  // The items go first, even when one of them throws on the way.
  try {
    DetachAndDisposeAll();
  } catch (...) {
  }
}

Tarvo::CItemID FilterTabExpandAllID() { return Tarvo::CItemID("Kelvra/FilterTab/Base", kFilterTabRange, 0); }
Tarvo::CItemID FilterTabCollapseAllID() { return Tarvo::CItemID("Kelvra/FilterTab/Base", kFilterTabRange, 1); }

void FillFilterTabMenu(Tarvo::CGroupItem* menu, FilterSet* set) {
  if (!menu) {
    return;
  }
  // The old items go first, so filling a menu again does not append a second list. With a null set
  // just the two fixed items follow.
  menu->DisposeAll();
  if (set) {
    // The heading carries the null command, so choosing it names no category.
    new Tarvo::CCommandItem(menu,
                            CString("$$$/Kelvra/Menu/FilterTab/ConsiderFilterCategory=Select Filter Categories"),
                            Tarvo::kCmnd_NULL, Tarvo::CItemFlags(0));
    // The id is built from the category's key name, which is not the localised text; the label is
    // only shown, set in by two spaces under the heading.
    for (const FilterCategory& category : set->Categories()) {
      const Tarvo::CItemID id =
          MakeCommandID(Tarvo::CItemID("Category"), {{CString("CategoryName"), category.name}});
      new Tarvo::CCommandItem(menu, CString(CString("  "), category.label), id, Tarvo::CItemFlags(0));
    }
    new Tarvo::CSeparatorItem(menu);
  }
  new Tarvo::CCommandItem(menu, CString("$$$/Kelvra/Menu/KeywordsTab/ExpandAll=Expand All"), FilterTabExpandAllID(),
                          Tarvo::CItemFlags(0));
  new Tarvo::CCommandItem(menu, CString("$$$/Kelvra/Menu/KeywordsTab/CollapseAll=Collapse All"),
                          FilterTabCollapseAllID(), Tarvo::CItemFlags(0));
}

} // namespace KelvraUI
