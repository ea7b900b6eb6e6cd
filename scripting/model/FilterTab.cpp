//===- scripting/model/FilterTab.cpp - The filter panel's menu and orders ===//

#include "scripting/model/FilterTab.h"

#include <algorithm>

#include "application/content/FilterSetStandIn.h"
#include "application/shell/CommandIDs.h"
#include "application/shell/UILanguage.h"
#include "core/metadata/CreationDate.h"
#include "framework/menus/CMenuItem.h"
#include "framework/runtime/FrameworkIDs.h"

namespace KelvraUI {

using Tarvo::CString;

CString* sDocumentKindKey = nullptr;
CString* sFolderLabel = nullptr;

void InitFilterTabStrings() {
  if (sDocumentKindKey && sFolderLabel) {
    return;
  }
  if (!sDocumentKindKey) {
    sDocumentKindKey = new CString("document-kind");
  }
  if (!sFolderLabel) {
    auto label = std::make_unique<CString>("$$$/Kelvra/FilterTab/Folder=Folder");
    label->ConvertZString();
    sFolderLabel = label.release();
  }
}

bool IsUnfixedFilterValue(const FilterValue& value) { return !value.fixed; }

bool FilterValueTextLess(const FilterValue& a, const FilterValue& b) {
  return CollateCompare(a.text, b.text, true) < 0;
}

bool FilterValueDateLater(const FilterValue& a, const FilterValue& b) {
  return KelvraCore::CompareXMPDateTime(a.date, b.date) < 0;
}

void SortFilterValues(int32_t kind, std::vector<FilterValue>& values) {
  if (values.empty()) {
    return;
  }
  if (kind == kDateFilterCategory) {
    std::sort(values.begin(), values.end(), FilterValueDateLater);
    return;
  }
  const auto found = std::find_if(values.begin(), values.end(), IsUnfixedFilterValue);
  std::sort(found, values.end(), FilterValueTextLess);
}

// The menu ------------------------------------------------------------------------------------

namespace {
const Tarvo::CMenuID& FilterTabMenuID() {
  static const Tarvo::CMenuID id("Kelvra/ContextMenu/FilterTab");
  return id;
}
constexpr unsigned long kMenuEnabledByDefault = 0x10;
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
  menu->DisposeAll();
  if (set) {
    new Tarvo::CCommandItem(menu,
                            CString("$$$/Kelvra/Menu/FilterTab/ConsiderFilterCategory=Select Filter Categories"),
                            Tarvo::kCmnd_NULL, Tarvo::CItemFlags(0));
    for (const FilterCategory& category : set->Categories()) {
      const Tarvo::CItemID id =
          MakeCommandID(Tarvo::CItemID("Category"), {{CString("CategoryName"), category.name}});
      new Tarvo::CCommandItem(menu, CString(CString("  "), category.name), id, Tarvo::CItemFlags(0));
    }
    new Tarvo::CSeparatorItem(menu);
  }
  new Tarvo::CCommandItem(menu, CString("$$$/Kelvra/Menu/KeywordsTab/ExpandAll=Expand All"), FilterTabExpandAllID(),
                          Tarvo::CItemFlags(0));
  new Tarvo::CCommandItem(menu, CString("$$$/Kelvra/Menu/KeywordsTab/CollapseAll=Collapse All"),
                          FilterTabCollapseAllID(), Tarvo::CItemFlags(0));
}

FilterTabList::FilterTabList() { InitFilterTabStrings(); }

FilterTabList::~FilterTabList() = default;

Tarvo::CMenu* FilterTabList::GetContextMenu() {
  if (!fMenu) {
    fMenu = std::make_unique<FilterTabContextMenu>();
  }
  FillFilterTabMenu(fMenu.get(), fSet);
  return fMenu.get();
}

} // namespace KelvraUI
