//===- application/panels/FilterTabPane.cpp - The Filter panel ------------===//

#include "application/panels/FilterTabPane.h"

#include <algorithm>
#include <string>

#include "application/browser/BrowserWindow.h"
#include "application/content/BrowserNodeAdapter.h"
#include "application/content/Draw2DContext.h"
#include "application/filter/FilterSet.h"
#include "application/filter/FilterTab.h"
#include "application/panels/PanelViews.h"
#include "application/shell/CommandIDs.h"
#include "application/shell/InterfaceTheme.h"
#include "application/shell/PPreferences.h"
#include "application/shell/UsageLogging.h"
#include "framework/docking/CTabDock.h"
#include "framework/drawing/CIcon.h"
#include "framework/layout/CExpressView.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/CTimer.h"
#include "framework/views/CBuilders.h"

namespace KelvraUI {
namespace {

using Tarvo::CPointL;
using Tarvo::CRectL;
using Tarvo::CString;

constexpr int32_t kUnbounded = 2147483647;
// Both the pane and FindFilterTabList look the list up by this id, so it has to match the id the
// list carries in the layout.
constexpr const char kListID[] = "Kelvra/FilterTabPane/FilterTabList";
constexpr const char kClearID[] = "Kelvra/FilterTabPane/ClearFilter";
constexpr const char kIgnoredKey[] = "ignoredFilterCategories";
constexpr const char kDisclosedKey[] = "disclosedFilterCategories";
/// While the content loads the rows follow the counts this often.
constexpr double kRebuildPeriod = 0.25;

// Lets the layout create the list by the name "FilterTabList", which must stay equal to the name
// used there.
class FilterListBuilder : public Tarvo::CPaneBuilder<Tarvo::CPane> {
public:
  FilterListBuilder() : Tarvo::CPaneBuilder<Tarvo::CPane>("FilterTabList") {}
  void SetGlobals(Tarvo::CExpressView&) override {}
  Tarvo::CPane* Build(Tarvo::CView& parent, Tarvo::CExpressView& view) override {
    return new FilterTabList(parent, view);
  }
};

class FilterRoot : public Tarvo::CListSheetRoot {
public:
  explicit FilterRoot(Tarvo::CListSheet& sheet) : Tarvo::CListSheetRoot(sheet) {}
  // Rows are given the category's name, not a pointer to it. Each row looks its category up again
  // when needed, so a set that is replaced between rebuilds leaves no row pointing into the old
  // one.
  void BuildChildren() override {
    auto* list = dynamic_cast<FilterTabList*>(GetSheet());
    if (list == nullptr)
      return;
    for (FilterCategory* category : list->ShownCategories())
      AppendChild(new FilterCategoryRow(this, category->name), false, false);
  }
};

// Reads a list of names from the preferences. The present flag tells a missing key from a stored
// empty list, which matters for the disclosed categories: missing means all are open, empty means
// none is. Without preferences the result is empty and not present.
std::vector<CString> StringArray(const char* key, bool* present = nullptr) {
  std::vector<CString> out;
  PPreferences* prefs = GetPreferences();
  const bool found = prefs != nullptr && prefs->GetStringArray(CString(key), out);
  if (present != nullptr)
    *present = found;
  return out;
}

void SetStringArray(const char* key, const std::vector<CString>& values) {
  if (PPreferences* prefs = GetPreferences())
    prefs->SetStringArray(CString(key), values);
}

bool Holds(const std::vector<CString>& list, const CString& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

FilterTabList* ListOf(Tarvo::CListSheet& sheet) { return dynamic_cast<FilterTabList*>(&sheet); }

// The data pointer is the list that made the timer. The list's destructor stops the timer, so no
// tick is delivered to a list that is gone.
void RebuildTimerProc(Tarvo::CTimer&, const Tarvo::CSystemTime&, const Tarvo::CSystemTime&, void* data) {
  static_cast<FilterTabList*>(data)->RebuildTick();
}

} // namespace

// Descriptor and pane --------------------------------------------------------------------------

FilterTabPanel::FilterTabPanel(PBrowserTabHub& hub, unsigned long enclosure, unsigned long dock,
                               unsigned long tab, bool selected)
    : PBrowserTabPanel(hub, "$$$/Kelvra/BrowserWindow/Filter=Filter", CString("filterTab"),
                       CPointL(206, 96), CPointL(206, 96), CPointL(kUnbounded, kUnbounded), enclosure,
                       dock, tab, selected, 0) {}

// Falls back to the base class's plain pane when the layout yields nothing or a pane of another
// type. The unwanted pane is deleted first; deleting null does nothing.
Tarvo::CTabPane* FilterTabPanel::MakePane(Tarvo::CTabDock& dock) {
  Tarvo::CPane* built = Tarvo::MakeYvoPaneFromResourceName("FilterTabPane.yvo", dock, nullptr);
  if (auto* pane = dynamic_cast<FilterTabPane*>(built))
    return pane;
  delete built;
  return PBrowserTabPanel::MakePane(dock);
}

FilterTabPane::FilterTabPane(Tarvo::CView& parent, Tarvo::CExpressView& view, PBrowserTabPanel& panel)
    : PBrowserTabPane(parent, view, panel) {}

FilterTabPane::~FilterTabPane() = default;

Tarvo::CViewBuilderBase* FilterTabPane::GetPaneBuilder() {
  static TabPaneBuilder<FilterTabPane, &PBrowserTabHub::GetFilterPanel> builder("FilterTabPane");
  return &builder;
}

// Searched for on each call instead of being cached. The result is null when the pane holds no
// such list, so callers test it.
FilterTabList* FilterTabPane::GetFilterTabList() const {
  return dynamic_cast<FilterTabList*>(FindChildPane(Tarvo::CObjID(kListID), true));
}

bool FilterTabPane::HandleMenu(const Tarvo::CMenuMessage& message) {
  const Tarvo::CObjID id = message.ID();
  CommandIDPairs pairs;
  // The category's name travels inside the command id, as the second half of its first pair. An id
  // that parses but carries no pair goes on to the tests below.
  if (ParseCommandID(id, CString("Category"), pairs) && !pairs.empty()) {
    message.SetEnabled(true);
    message.SetChecked(!FilterTabList::IsCategoryIgnored(pairs.front().second));
    return true;
  }
  if (id == Tarvo::CObjID(FilterTabExpandAllID()) || id == Tarvo::CObjID(FilterTabCollapseAllID()) ||
      id == Tarvo::CObjID(kClearID)) {
    message.SetEnabled(true);
    return true;
  }
  return PBrowserTabPane::HandleMenu(message);
}

bool FilterTabPane::HandleCommand(const Tarvo::CCommandMessage& message) {
  const Tarvo::CObjID id = message.ID();
  FilterTabList* list = GetFilterTabList();
  CommandIDPairs pairs;
  if (ParseCommandID(id, CString("Category"), pairs) && !pairs.empty()) {
    LogCommandEvent(message, "FilterTabPane::HandleCommand");
    const CString& name = pairs.front().second;
    // The ignored names live in the preferences, so the toggle takes effect even when this pane
    // has no list; the list, if there is one, only has to be rebuilt from them.
    FilterTabList::SetCategoryIgnored(name, !FilterTabList::IsCategoryIgnored(name));
    if (list != nullptr) {
      list->Rebuild();
      list->RedrawView(false);
    }
    return true;
  }
  if (id == Tarvo::CObjID(FilterTabExpandAllID())) {
    if (list != nullptr)
      list->ExpandAll();
    // Reported as handled even without a list, so the command does not travel on to the base
    // class.
    return true;
  }
  if (id == Tarvo::CObjID(FilterTabCollapseAllID())) {
    if (list != nullptr)
      list->CollapseAll();
    return true;
  }
  if (id == Tarvo::CObjID(kClearID)) {
    LogCommandEvent(message, "FilterTabPane::HandleCommand");
    if (list != nullptr)
      list->ClearFilter();
    return true;
  }
  return PBrowserTabPane::HandleCommand(message);
}

// Rows ----------------------------------------------------------------------------------------

FilterCategoryRow::FilterCategoryRow(Tarvo::CListSheetNode* parent, const CString& name)
    : Tarvo::CListSheetNode(parent), fName(name) {}

// Follows the sheet to its current set and finds the category by name. Null has to be expected by
// each caller: the sheet may have no set, or a newer set may lack this category.
FilterCategory* FilterCategoryRow::GetCategory() const {
  auto* list = dynamic_cast<FilterTabList*>(GetSheet());
  FilterSet* set = list != nullptr ? list->GetFilterSet() : nullptr;
  return set != nullptr ? set->FindCategory(fName.UTF8String().c_str()) : nullptr;
}

void FilterCategoryRow::BuildChildren() {
  FilterCategory* category = GetCategory();
  if (category == nullptr)
    return;
  for (const FilterValue& value : category->values)
    if (value.count > 0 || value.checked)
      AppendChild(new FilterValueRow(this, fName, value.text), false, false);
}

// Two pixels taller than a value row: 17 + 2 = 19.
CPointL FilterCategoryRow::CalculateSlotSize() { return CPointL(120, static_cast<int32_t>(kFilterRowHeight + 2)); }

void FilterCategoryRow::DrawSlot(Tarvo::CListSheet& sheet, const Tarvo::CRegion&, const CRectL& rect, long) {
  Tarvo::CSystemPort* port = sheet.GetPort();
  FilterCategory* category = GetCategory();
  // Nothing is drawn for a category that has left the set since the last rebuild, or for a row
  // with no part in view; the drawing context is made only after these tests.
  if (port == nullptr || category == nullptr || SheetShownPart(sheet, rect).IsEmpty())
    return;
  Draw2DContext context(*port, SheetShownPart(sheet, rect));
  context.DrawBox(rect, GetPanelHeaderFill());
  // Middle of the row, used to centre the 13 by 13 triangle. In a row from 0 to 19 it is 9, so the
  // triangle spans 2 to 15.
  const long cy = (rect.top + rect.bottom) / 2;
  const char* name = IsOpen() ? "DiscloseDownX.png" : "DiscloseRightX.png";
  try {
    Tarvo::CIcon triangle(Tarvo::kIconSetNormalType, name);
    if (!triangle.IsEmpty())
      context.DrawIcon(triangle,
                       CRectL(rect.left + 4, static_cast<int32_t>(cy - 7), rect.left + 17, static_cast<int32_t>(cy + 6)),
                       1.0f);
  } catch (...) {
    // A missing triangle image leaves the row without it.
  }
  // A copy, so that making the header bold does not touch the style used for other rows.
  TextStyle style = GetPanelItemTextStyle(false);
  style.font.SetStyle(Tarvo::CFlags<unsigned long>(Tarvo::kStyle_Bold));
  context.DrawStyledText(category->label, CRectL(rect.left + 21, rect.top + 1, rect.right - 4, rect.bottom - 1),
                         style);
}

// A click anywhere in the row toggles it, not only one on the triangle. The list does the work
// because the new state must also be remembered in the preferences.
void FilterCategoryRow::ClickSlot(Tarvo::CListSheet& sheet, const Tarvo::CMouseClick&, long, long) {
  if (FilterTabList* list = ListOf(sheet))
    list->SetCategoryOpen(*this, !IsOpen());
}

FilterValueRow::FilterValueRow(Tarvo::CListSheetNode* parent, const CString& category, const CString& value)
    : Tarvo::CListSheetNode(parent), fCategory(category), fValue(value) {}

CPointL FilterValueRow::CalculateSlotSize() { return CPointL(120, static_cast<int32_t>(kFilterRowHeight)); }

void FilterValueRow::DrawSlot(Tarvo::CListSheet& sheet, const Tarvo::CRegion&, const CRectL& rect, long) {
  FilterTabList* list = ListOf(sheet);
  Tarvo::CSystemPort* port = sheet.GetPort();
  // The check mark and count are read from the set at every draw instead of being kept in the row.
  // This is why a plain redraw is enough to show a toggled or cleared value.
  FilterSet* set = list != nullptr ? list->GetFilterSet() : nullptr;
  FilterCategory* category = set != nullptr ? set->FindCategory(fCategory.UTF8String().c_str()) : nullptr;
  const FilterValue* value = category != nullptr ? category->FindValue(fValue) : nullptr;
  if (port == nullptr || value == nullptr || SheetShownPart(sheet, rect).IsEmpty())
    return;
  Draw2DContext context(*port, SheetShownPart(sheet, rect));
  // The position among the siblings picks the stripe: rows 0, 2 and 4 get the plain background,
  // rows 1 and 3 the alternate one. Counting starts again under each category.
  const unsigned long index = GetParent() != nullptr ? GetParent()->GetIndexOfChild(this) : 0;
  context.DrawBox(rect, index % 2 != 0 ? GetPanelAlternateFill() : GetPanelBackgroundFill());
  const bool dark = IsUIDark();
  const long x0 = rect.left + kFilterIndent;
  const long cy = (rect.top + rect.bottom) / 2;
  // The check box. For a row at left 0 from 0 to 17, x0 is 15, so the box runs from 17 to 30
  // across and from 2 to 15 down, 13 pixels each way.
  const CRectL box(static_cast<int32_t>(x0 + 2), rect.top + 2, static_cast<int32_t>(x0 + 15), rect.bottom - 2);
  context.SetStrokeGray(dark ? 0.8f : 0.2f, 1.0f);
  context.StrokeRect(box);
  if (value->checked) {
    context.SetStrokeGray(dark ? 0.9f : 0.1f, 1.0f);
    context.SetLineWidth(2.0f);
    // The tick is two strokes meeting at its lowest point. In the row above, cx is 23 and cy is 8,
    // so it goes from (20, 8) to (23, 11) and up to (28, 4), inside the box.
    const long cx = box.left + 6;
    context.StrokeLine(CPointL(cx - 3, cy), CPointL(cx, cy + 3));
    context.StrokeLine(CPointL(cx, cy + 3), CPointL(cx + 5, cy - 4));
    // Puts the line width back after the thicker tick.
    context.SetLineWidth(1.0f);
  }
  const TextStyle& style = GetPanelItemTextStyle(false);
  context.DrawStyledText(value->DisplayText(),
                         CRectL(static_cast<int32_t>(x0 + 21), rect.top + 1,
                                std::max<int32_t>(static_cast<int32_t>(x0 + 21), rect.right - 44), rect.bottom - 1),
                         style);
  // A copy again, because only the count uses the other alignment.
  TextStyle count = style;
  count.hAlign = 3;
  context.DrawStyledText(CString::FromUTF8(std::to_string(value->count)),
                         CRectL(rect.right - 42, rect.top + 1, rect.right - 6, rect.bottom - 1), count);
}

void FilterValueRow::ClickSlot(Tarvo::CListSheet& sheet, const Tarvo::CMouseClick&, long, long) {
  if (FilterTabList* list = ListOf(sheet)) {
    // The row may be rebuilt by what the toggle starts: copies, not members.
    const CString category = fCategory;
    // Both strings have to be copied before the call, since ToggleValue takes references and goes
    // on using the list after the content was told to rebuild.
    const CString value = fValue;
    list->ToggleValue(category, value);
  }
}

// The list ------------------------------------------------------------------------------------

FilterTabList::FilterTabList(Tarvo::CView& parent, Tarvo::CExpressView& view) : Tarvo::CListSheet(parent, view) {
  InitFilterTabStrings();
}

FilterTabList::~FilterTabList() {
  // The timer calls back with a raw pointer to this list, so it is stopped before anything else is
  // torn down.
  if (fTimer)
    fTimer->StopTicking();
  // The window is told to forget this list only if it still refers to it; a list registered later
  // in its place stays registered.
  if (fRegistered != nullptr && fRegistered->GetFilterTabList() == this)
    fRegistered->SetFilterTabList(nullptr);
}

Tarvo::CViewBuilderBase* FilterTabList::GetPaneBuilder() {
  static FilterListBuilder builder;
  return &builder;
}

Tarvo::CListSheetRoot* FilterTabList::MakeRoot() { return new FilterRoot(*this); }

// With a window and an adapter, the adapter's answer counts even when it is null. The set stored
// by SetFilterSet is only the fallback when one of them is missing.
FilterSet* FilterTabList::GetFilterSet() const {
  // The content pane owns the set and may be made anew: the window's
  // adapter is asked each time.
  if (BrowserWindow* window = GetBrowserWindow())
    if (BrowserNodeAdapter* adapter = window->GetNodeAdapter())
      return adapter->GetFilter();
  return fSet;
}

BrowserWindow* FilterTabList::GetBrowserWindow() const { return dynamic_cast<BrowserWindow*>(GetWindow()); }

void FilterTabList::InitializeView() {
  // The base class is set up first, since the steps below end in a rebuild that works on the
  // sheet's root.
  Tarvo::CListSheet::InitializeView();
  if (BrowserWindow* window = GetBrowserWindow()) {
    fRegistered = window;
    window->SetFilterTabList(this);
    BrowserNodeAdapter* adapter = window->GetNodeAdapter();
    SetFilterSet(adapter != nullptr ? adapter->GetFilter() : nullptr);
  }
  // The first rows are built at once. SetFilterSet may already have started the timer, but Rebuild
  // clears the dirty flag, so that tick does no work unless something changes in between.
  Rebuild();
}

void FilterTabList::SetFilterSet(FilterSet* set) {
  // The same set counts as changed when its change count differs from the one noted at the last
  // rebuild. With 7 noted, the same set at 7 does nothing and at 8 schedules a rebuild. Installing
  // null over null is no change.
  const bool changed = set != fSet || (set != nullptr && set->GetChangeCount() != fShownChanges);
  fSet = set;
  if (changed)
    ScheduleRebuild();
}

void FilterTabList::InitialIterationStarted() { ScheduleRebuild(); }

// Once loading is complete the rows should not wait for the usual quarter second, so the period is
// set to zero for the next tick. RebuildTick puts the normal period back.
void FilterTabList::PreloaderCompleted() {
  fDirty = true;
  if (!fTimer)
    fTimer = std::make_unique<Tarvo::CTimer>(Tarvo::CSystemTime(0.0), &RebuildTimerProc, this, GetWindow());
  fTimer->SetPeriod(Tarvo::CSystemTime(0.0));
  if (!fTimer->IsTicking())
    fTimer->StartTicking();
}

// Gathers bursts of changes into one rebuild. A timer that is already ticking is left alone, so
// calls at 0, 0.05 and 0.2 seconds lead to a single rebuild at about 0.25, and steady changes
// cannot keep pushing it back.
void FilterTabList::ScheduleRebuild() {
  fDirty = true;
  if (!fTimer)
    fTimer = std::make_unique<Tarvo::CTimer>(Tarvo::CSystemTime(kRebuildPeriod), &RebuildTimerProc, this,
                                             GetWindow());
  if (!fTimer->IsTicking())
    fTimer->StartTicking();
}

// Makes the repeating timer act once per request. It is stopped before the rebuild, so that a
// change reported during the rebuild finds it idle and can start it again. The dirty flag skips
// the work if a direct Rebuild came first.
void FilterTabList::RebuildTick() {
  if (fTimer) {
    fTimer->StopTicking();
    fTimer->SetPeriod(Tarvo::CSystemTime(kRebuildPeriod));
  }
  if (fDirty)
    Rebuild();
}

bool FilterTabList::IsCategoryDisclosed(const CString& name) const {
  bool present = false;
  const std::vector<CString> open = StringArray(kDisclosedKey, &present);
  // A missing preference means that every category is open, while a stored list opens only the
  // names in it; an empty one closes them all.
  return !present || Holds(open, name);
}

bool FilterTabList::IsCategoryIgnored(const CString& name) { return Holds(StringArray(kIgnoredKey), name); }

void FilterTabList::SetCategoryIgnored(const CString& name, bool ignored) {
  std::vector<CString> list = StringArray(kIgnoredKey);
  // The name is removed before it may be added, so it is stored at most once. Ignoring "a" in the
  // list "a", "b" gives "b", "a"; the order has no effect, as the list is only searched.
  list.erase(std::remove(list.begin(), list.end(), name), list.end());
  if (ignored)
    list.push_back(name);
  SetStringArray(kIgnoredKey, list);
}

// The pointers refer to categories inside the set, so they are for immediate use and must not be
// kept across a change of the set.
std::vector<FilterCategory*> FilterTabList::ShownCategories() const {
  std::vector<FilterCategory*> out;
  FilterSet* set = GetFilterSet();
  if (set == nullptr)
    return out;
  const std::vector<CString> ignored = StringArray(kIgnoredKey);
  for (FilterCategory& category : set->Categories()) {
    if (Holds(ignored, category.name))
      continue;
    if (std::any_of(category.values.begin(), category.values.end(),
                    [](const FilterValue& v) { return v.count > 0 || v.checked; }))
      out.push_back(&category);
  }
  return out;
}

// Brings the rows in line with the set and the preferences: sorts the values, makes the rows anew
// through the BuildChildren methods, restores which ones are open, then lays out and redraws the
// sheet once.
void FilterTabList::Rebuild() {
  fDirty = false;
  FilterSet* set = GetFilterSet();
  if (set != nullptr) {
    set->SortValues();
    // Read after the sort, so that a change counted by the sorting itself is not taken for news by
    // the next SetFilterSet.
    fShownChanges = set->GetChangeCount();
  }
  Tarvo::CListSheetRoot* root = GetRoot();
  if (root == nullptr)
    return;
  RefreshNodeChildren(*root, false);
  // A root opened without children stays closed: the first rows open it.
  if (!root->IsOpen())
    root->SetOpen(true);
  // Open states come from the preference, not from the previous rows, so they survive a rebuild.
  for (unsigned long i = 0; i < root->GetChildCount(); ++i)
    if (auto* row = dynamic_cast<FilterCategoryRow*>(root->GetChildByIndex(i)))
      row->SetOpen(IsCategoryDisclosed(row->GetName()));
  UpdateSheet(false);
  RedrawView(false);
}

// Updates the set first, then has the content filter again, and only then the status text, which
// depends on the new result. The rows are redrawn at once for the check mark, but rebuilt later by
// the timer. An unknown category or value returns false with nothing changed.
bool FilterTabList::ToggleValue(const CString& category, const CString& text) {
  FilterSet* set = GetFilterSet();
  FilterCategory* found = set != nullptr ? set->FindCategory(category.UTF8String().c_str()) : nullptr;
  FilterValue* value = found != nullptr ? found->FindValue(text) : nullptr;
  if (value == nullptr)
    return false;
  set->SetChecked(category, text, !value->checked);
  set->SetState(2);
  LogUsageEvent("FilterValue", "FilterTabList::ToggleValue");
  RedrawView(false);
  if (BrowserWindow* window = GetBrowserWindow())
    if (BrowserNodeAdapter* adapter = window->GetNodeAdapter()) {
      adapter->RebuildContent();
      // "6 items, 4 hidden".
      window->UpdateStatusText(false);
    }
  ScheduleRebuild();
  return true;
}

bool FilterTabList::ClearFilter() {
  BrowserWindow* window = GetBrowserWindow();
  BrowserNodeAdapter* adapter = window != nullptr ? window->GetNodeAdapter() : nullptr;
  // When the adapter reports that it cleared nothing, the status text and rows are left as they
  // are.
  if (adapter == nullptr || !adapter->ClearFilter())
    return false;
  window->UpdateStatusText(false);
  RedrawView(false);
  return true;
}

void FilterTabList::SetCategoryOpen(FilterCategoryRow& row, bool open) {
  bool present = false;
  std::vector<CString> disclosed = StringArray(kDisclosedKey, &present);
  // Storing a list ends the "missing means all open" state, so the shown categories are written
  // out first. With A, B and C shown and no preference yet, closing B stores A and C; without this
  // step the stored list would be empty and the next rebuild would close all three.
  if (!present)
    for (FilterCategory* category : ShownCategories())
      disclosed.push_back(category->name);
  disclosed.erase(std::remove(disclosed.begin(), disclosed.end(), row.GetName()), disclosed.end());
  if (open)
    disclosed.push_back(row.GetName());
  SetStringArray(kDisclosedKey, disclosed);
  SetNodeOpen(row, open, false);
  RedrawView(false);
}

// Replaces the stored list with the categories shown now, then opens their rows. Storing the names
// keeps the rows open at the next rebuild, which reads the preference.
void FilterTabList::ExpandAll() {
  std::vector<CString> disclosed;
  for (FilterCategory* category : ShownCategories())
    disclosed.push_back(category->name);
  SetStringArray(kDisclosedKey, disclosed);
  if (GetRoot() != nullptr)
    SetChildrenOpen(*GetRoot(), true, false);
  RedrawView(false);
}

void FilterTabList::CollapseAll() {
  // An empty list is stored on purpose instead of removing the key, because a missing key would
  // open every category at the next rebuild.
  SetStringArray(kDisclosedKey, {});
  if (GetRoot() != nullptr)
    SetChildrenOpen(*GetRoot(), false, false);
  RedrawView(false);
}

Tarvo::CMenu* FilterTabList::GetContextMenu() {
  if (!fMenu)
    fMenu = std::make_unique<FilterTabContextMenu>();
  // Filled again on each call, so the items match the current set. The list keeps ownership and
  // callers only borrow the menu.
  FillFilterTabMenu(fMenu.get(), GetFilterSet());
  return fMenu.get();
}

Tarvo::CMenu* FilterTabList::GetSheetSlotContextMenu(Tarvo::CListSheetSlot&, bool*) { return GetContextMenu(); }

Tarvo::CMenu* FilterTabList::GetNothingContextMenu() { return GetContextMenu(); }

FilterTabList* FindFilterTabList(const BrowserWindow& window) {
  return dynamic_cast<FilterTabList*>(window.FindChildPane(Tarvo::CObjID(kListID), true));
}

// The getters are called for their side effect of constructing the static builders, which must
// exist before "FilterTabPane.yvo" is first turned into a pane.
void InstallFilterPanel() {
  FilterTabPane::GetPaneBuilder();
  FilterTabList::GetPaneBuilder();
  InstallDefaultFilterCriteria();
}

} // namespace KelvraUI
