//===- scripting/model/FilterTab.h - The filter panel's menu and orders --===//
//
// What the filter panel is built on: the context menu of its list
// (FilterTabContextMenu, filled by FillFilterTabMenu with a heading and one
// toggle per category of the list's set, a separator, then Expand All and
// Collapse All), the two shared strings (sDocumentKindKey, the key of the
// document-kind property, and sFolderLabel, the localised "Folder" that a
// folder shows as its kind), built once by InitFilterTabStrings and kept
// until the process ends, and the orders of a category's values: dates
// latest first, other values after the leading predefined ones by the
// user-interface collation with case counted and digits as numbers ("2"
// before "10", empty texts first).
//
// STAND-IN: the filter panel itself is not built. FilterValue is the
// record the orders read, SortFilterValues stands for the category's sort
// and FilterTabList for the panel's list, holding the one context menu it
// hands out; the categories are the content pane's filter set (their name
// is their label).
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTING_MODEL_FILTERTAB_H
#define SCRIPTING_MODEL_FILTERTAB_H

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/menus/CMenu.h"
#include "framework/text/CString.h"
#include "platform/xmp/XMPTypes.h"

namespace KelvraUI {

class FilterSet;

extern Tarvo::CString* sDocumentKindKey;
extern Tarvo::CString* sFolderLabel;
/// Builds whichever of the two strings is missing.
void InitFilterTabStrings();

/// One value of a category.
struct FilterValue {
  Tarvo::CString text;
  /// A predefined value of the category, added before the found ones.
  bool fixed = false;
  XMP_DateTime date;
};

bool IsUnfixedFilterValue(const FilterValue& value);
/// a before b in the collation of the interface language (case counted).
bool FilterValueTextLess(const FilterValue& a, const FilterValue& b);
/// a's date later than b's (time zones not compared).
bool FilterValueDateLater(const FilterValue& a, const FilterValue& b);

/// Category kind of the date categories.
constexpr int32_t kDateFilterCategory = 1;
/// Sorts a category's values as the panel does after a refresh.
void SortFilterValues(int32_t kind, std::vector<FilterValue>& values);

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

class FilterTabList {
public:
  FilterTabList();
  ~FilterTabList();
  FilterTabList(const FilterTabList&) = delete;
  FilterTabList& operator=(const FilterTabList&) = delete;

  void SetFilterSet(FilterSet* set) { fSet = set; }
  /// The list's one menu, made on first use and refilled on every call.
  Tarvo::CMenu* GetContextMenu();

private:
  FilterSet* fSet = nullptr;
  std::unique_ptr<FilterTabContextMenu> fMenu;
};

} // namespace KelvraUI

#endif
