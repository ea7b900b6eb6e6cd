//===- application/panels/FilterTabPane.h - The Filter panel --------------===//
//
// The Filter panel of a browser window: its descriptor (FilterTabPanel,
// "filterTab"), its pane built from "FilterTabPane.yvo" (FilterTabPane) and
// the outline list inside it (FilterTabList).
//
// The list shows the window's filter set (FilterSet.h, owned by the content
// pane): one row per category that has values among the items shown, each
// disclosing its values with a check box and the number of items that hold
// the value. A click on a value's row checks or unchecks it and the content
// pane rebuilds at once, showing only the items that pass. Categories named
// in the preference "ignoredFilterCategories" are left out; the open ones
// are remembered in "disclosedFilterCategories" (all open while it is
// missing).
//
// The list registers itself with its window as the window's Filter list
// (FilterListLink.h), so the window and its content pane install the set
// and report the end of loading; it rebuilds its rows when the set changed,
// at most every quarter second while the content still loads.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_PANELS_FILTERTABPANE_H
#define APPLICATION_PANELS_FILTERTABPANE_H

#include <cstdint>
#include <memory>
#include <vector>

#include "application/browser/FilterListLink.h"
#include "application/browser/PBrowserTabHub.h"
#include "framework/controls/CListSheet.h"

namespace Tarvo {
class CMenu;
class CTimer;
class CViewBuilderBase;
} // namespace Tarvo

namespace KelvraUI {

class BrowserWindow;
class FilterCategory;
class FilterSet;
class FilterTabContextMenu;
class FilterTabList;

/// Row geometry, in pixels.
inline constexpr long kFilterRowHeight = 17;
inline constexpr long kFilterIndent = 15;

class FilterTabPanel : public PBrowserTabPanel {
public:
  /// The hub, the place (enclosure, dock, tab) and whether it is selected.
  FilterTabPanel(PBrowserTabHub& hub, unsigned long enclosure, unsigned long dock,
                 unsigned long tab, bool selected);
  Tarvo::CTabPane* MakePane(Tarvo::CTabDock& dock) override;
};

class FilterTabPane : public PBrowserTabPane {
public:
  FilterTabPane(Tarvo::CView& parent, Tarvo::CExpressView& view, PBrowserTabPanel& panel);
  ~FilterTabPane() override;
  static Tarvo::CViewBuilderBase* GetPaneBuilder();

  /// Enables the category toggles (ticked while not ignored), Expand All,
  /// Collapse All and the Clear Filter button.
  bool HandleMenu(const Tarvo::CMenuMessage& message) override;
  /// A category toggle changes "ignoredFilterCategories"; Expand All and
  /// Collapse All open and close every row; Clear Filter unchecks all.
  bool HandleCommand(const Tarvo::CCommandMessage& message) override;
  FilterTabList* GetFilterTabList() const;
};

/// One category's row; its children are the category's values.
class FilterCategoryRow : public Tarvo::CListSheetNode {
public:
  FilterCategoryRow(Tarvo::CListSheetNode* parent, const Tarvo::CString& name);
  void DrawSlot(Tarvo::CListSheet& sheet, const Tarvo::CRegion& region, const Tarvo::CRectL& rect,
                long depth) override;
  void ClickSlot(Tarvo::CListSheet& sheet, const Tarvo::CMouseClick& click, long x,
                 long y) override;
  Tarvo::CPointL CalculateSlotSize() override;
  void BuildChildren() override;
  const Tarvo::CString& GetName() const { return fName; }
  /// The category in the list's set; null when it is gone.
  FilterCategory* GetCategory() const;

private:
  Tarvo::CString fName;
};

/// One value's row.
class FilterValueRow : public Tarvo::CListSheetNode {
public:
  FilterValueRow(Tarvo::CListSheetNode* parent, const Tarvo::CString& category,
                 const Tarvo::CString& value);
  void DrawSlot(Tarvo::CListSheet& sheet, const Tarvo::CRegion& region, const Tarvo::CRectL& rect,
                long depth) override;
  void ClickSlot(Tarvo::CListSheet& sheet, const Tarvo::CMouseClick& click, long x,
                 long y) override;
  Tarvo::CPointL CalculateSlotSize() override;
  const Tarvo::CString& GetCategoryName() const { return fCategory; }
  const Tarvo::CString& GetValue() const { return fValue; }

private:
  Tarvo::CString fCategory;
  Tarvo::CString fValue;
};

class FilterTabList : public Tarvo::CListSheet, public FilterListLink {
public:
  FilterTabList(Tarvo::CView& parent, Tarvo::CExpressView& view);
  ~FilterTabList() override;
  static Tarvo::CViewBuilderBase* GetPaneBuilder();

  // Filter set -------------------------------------------------------------------------
  void SetFilterSet(FilterSet* set) override;
  void InitialIterationStarted() override;
  void PreloaderCompleted() override;
  /// The set of the window's content pane (the one last installed without
  /// a window).
  FilterSet* GetFilterSet() const;

  /// Builds the rows again from the set now.
  void Rebuild();
  /// Checks or unchecks a value and has the window's content filter at
  /// once; false when the set has no such value.
  bool ToggleValue(const Tarvo::CString& category, const Tarvo::CString& value);
  /// Unchecks every value and has the content show every item again.
  bool ClearFilter();
  /// Opens or closes a category's row and remembers it.
  void SetCategoryOpen(FilterCategoryRow& row, bool open);
  void ExpandAll();
  void CollapseAll();

  /// The categories shown, in order (the set's order, ignored ones left
  /// out, those without values left out).
  std::vector<FilterCategory*> ShownCategories() const;
  /// Whether a category is left out by the user.
  static bool IsCategoryIgnored(const Tarvo::CString& name);
  static void SetCategoryIgnored(const Tarvo::CString& name, bool ignored);

  /// The list's one menu, made on first use and refilled on every call.
  Tarvo::CMenu* GetContextMenu();
  Tarvo::CMenu* GetSheetSlotContextMenu(Tarvo::CListSheetSlot& slot, bool* selectFirst) override;
  Tarvo::CMenu* GetNothingContextMenu() override;

  BrowserWindow* GetBrowserWindow() const;
  void InitializeView() override;
  Tarvo::CListSheetRoot* MakeRoot() override;

  /// The deferred rebuild's tick.
  void RebuildTick();

private:
  void ScheduleRebuild();
  bool IsCategoryDisclosed(const Tarvo::CString& name) const;

  FilterSet* fSet = nullptr;
  uint32_t fShownChanges = 0;
  bool fDirty = false;
  BrowserWindow* fRegistered = nullptr;
  std::unique_ptr<FilterTabContextMenu> fMenu;
  std::unique_ptr<Tarvo::CTimer> fTimer;
};

/// The window's Filter list; null when its pane is not built.
FilterTabList* FindFilterTabList(const BrowserWindow& window);

/// Makes the builders of the pane and the list.
void InstallFilterPanel();

} // namespace KelvraUI

#endif
