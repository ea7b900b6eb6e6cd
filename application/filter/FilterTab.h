//===- application/filter/FilterTab.h - The filter list's context menu ----===//
//
// The context menu of the Filter panel's list (FilterTabContextMenu, filled
// by FillFilterTabMenu with a heading and one toggle per category of the
// list's set, a separator, then Expand All and Collapse All) and the ids of
// its two fixed items. The same filler fills the panel's own menu.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_FILTER_FILTERTAB_H
#define APPLICATION_FILTER_FILTERTAB_H

#include "application/filter/FilterSet.h"
#include "framework/menus/CMenu.h"

namespace KelvraUI {

/// The menu of a contextual click in the filter list: enabled by default,
/// no title; it owns its items.
class FilterTabContextMenu : public Tarvo::CMenu {
public:
  FilterTabContextMenu();
  ~FilterTabContextMenu() override;
};

/// The ids of Expand All and Collapse All.
Tarvo::CItemID FilterTabExpandAllID();
Tarvo::CItemID FilterTabCollapseAllID();
/// Disposes the menu's items, then appends the heading, one toggle per
/// category and a separator (only with a set), Expand All and Collapse All.
void FillFilterTabMenu(Tarvo::CGroupItem* menu, FilterSet* set);

} // namespace KelvraUI

#endif
