// The Filter panel in a browser window: its descriptor and pane, the rows of
// its list over the window's filter set, the checks that refilter the
// content, the ignored and open categories and the list's context menu.
#include "application/browser/tests/BrowserTestSupport.h"

#include <string>
#include <vector>

#include "application/browser/PBrowserTabHub.h"
#include "application/browser/StandardPanelKinds.h"
#include "application/filter/FilterSet.h"
#include "application/filter/FilterTab.h"
#include "application/panels/FilterTabPane.h"
#include "application/panels/SidePanels.h"
#include "application/shell/CommandIDs.h"
#include "application/shell/PPreferences.h"
#include "core/extensions/CorePreferences.h"
#include "framework/menus/CMenu.h"

namespace KelvraUI::testing {
namespace {

/// The fake adapter with a filter set, counting the content's rebuilds.
class FilterAdapter : public FakeAdapter {
public:
  FilterSet* GetFilter() override { return &set; }
  void RebuildContent() override { ++rebuilds; }
  bool ClearFilter() override {
    // Nothing to clear means false and no rebuild, so the counter rises only for a call that
    // really changed the set.
    if (!set.ClearAll())
      return false;
    ++rebuilds;
    return true;
  }
  FilterSet set;
  int rebuilds = 0;
};

class FilterPanel : public BrowserTest {
protected:
  void SetUp() override {
    BrowserTest::SetUp();
    InstallSidePanels();
  }
  void TearDown() override {
    ForgetStandardPanelMakers();
    BrowserTest::TearDown();
  }
  /// A window on a folder with the filter adapter, its Filter panel in front.
  FilterTabList* OpenList() {
    document = Open(Folder("shown"));
    BrowserWindow* window = document->GetWindow();
    // Place 1 is freed first, and then the filter adapter takes it, so the window's filter set is
    // the one the tests fill and read.
    window->UnregisterNodeAdapter(1);
    EXPECT_TRUE(window->RegisterNodeAdapter(1, &adapter));
    // The descriptions create the categories, so they have to be set before Count looks one up.
    // Without them FindCategory would find nothing and the helper would fail.
    adapter.set.SetDescriptions(DefaultFilterDescriptions(), false);
    Count("rating", "4", 2);
    Count("rating", "2", 1);
    Count("label", "Red", 3);
    // A value with a count of 0 is put in on purpose: it must not show up among the rows.
    Count("label", "", 0);
    BringTabToFront(document, "filterTab");
    FilterTabList* list = FindFilterTabList(*window);
    // The counts were written straight into the set, so the list is rebuilt to show them. Without
    // a list the result is null, and each test asserts on that first.
    if (list != nullptr)
      list->Rebuild();
    return list;
  }
  void Count(const char* category, const char* value, int32_t count) {
    FilterCategory* c = adapter.set.FindCategory(category);
    ASSERT_NE(c, nullptr) << category;
    // FindOrAddValue gives an index into values, so a repeated call for the same value overwrites
    // its count and adds no second entry.
    c->values[c->FindOrAddValue(CString(value))].count = count;
  }
  /// The rows as "category" and "  value count [x]".
  static std::vector<std::string> Rows(FilterTabList& list) {
    std::vector<std::string> out;
    Tarvo::CListSheetRoot* root = list.GetRoot();
    for (unsigned long i = 0; i < root->GetChildCount(); ++i) {
      auto* row = dynamic_cast<FilterCategoryRow*>(root->GetChildByIndex(i));
      out.push_back(row->GetCategory()->label.UTF8String());
      // A closed category gives just its label, even if it still has child rows.
      if (!row->IsOpen())
        continue;
      for (unsigned long j = 0; j < row->GetChildCount(); ++j) {
        auto* value = dynamic_cast<FilterValueRow*>(row->GetChildByIndex(j));
        // The row supplies just the value's key. Count and check mark are read from the category,
        // so the text shows the set's present state, while which rows appear depends on the last
        // rebuild.
        const FilterValue* v = row->GetCategory()->FindValue(value->GetValue());
        out.push_back("  " + v->DisplayText().UTF8String() + " " + std::to_string(v->count) +
                      (v->checked ? " [x]" : ""));
      }
    }
    return out;
  }

  BrowserDocument* document = nullptr;
  // A fixture member lives until after TearDown, so the tests can leave it registered with the
  // window when their body ends.
  FilterAdapter adapter;
};

TEST_F(FilterPanel, TheWindowsFilterPanelBuildsItsPaneAndRegistersItsList) {
  FilterTabList* list = OpenList();
  ASSERT_NE(list, nullptr);
  PBrowserTabHub* hub = GetOrCreateTabHub(document);
  auto* panel = dynamic_cast<FilterTabPanel*>(hub->GetFilterPanel());
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(S(panel->GetName()), "filterTab");
  EXPECT_EQ(S(panel->Title()), "Filter");
  {
    // Its sizes before a window places it.
    BrowserDocument fresh(process->Services(), NodeList(), 0);
    PBrowserTabPanel* unplaced = GetOrCreateTabHub(&fresh)->GetFilterPanel();
    ASSERT_NE(dynamic_cast<FilterTabPanel*>(unplaced), nullptr);
    EXPECT_EQ(unplaced->Size(), Tarvo::CPointL(206, 96));
    EXPECT_EQ(unplaced->MinimumSize(), Tarvo::CPointL(206, 96));
    // The largest 32-bit value in both directions means that the panel sets no upper limit of its
    // own.
    EXPECT_EQ(unplaced->MaximumSize(), Tarvo::CPointL(2147483647, 2147483647));
  }
  EXPECT_NE(dynamic_cast<FilterTabPane*>(panel->Pane()), nullptr) << "built from FilterTabPane.yvo";
  EXPECT_EQ(document->GetWindow()->GetFilterTabList(), list);
  EXPECT_EQ(list->GetFilterSet(), &adapter.set);
  EXPECT_FALSE(KelvraCore::GetFilterCriteria().empty()) << "the panel installs the default descriptions";
}

TEST_F(FilterPanel, RowsShowTheCountedValuesAndAClickFiltersTheContentAtOnce) {
  FilterTabList* list = OpenList();
  ASSERT_NE(list, nullptr);
  // The order does not follow the order of counting: Labels come before Ratings though they were
  // counted later, and 2 stars come before 4 stars though 4 was entered first.
  EXPECT_EQ(Rows(*list), (std::vector<std::string>{"Labels", "  Red 3", "Ratings", "  2 stars 1", "  4 stars 2"}))
      << "categories and values without items are left out";
  EXPECT_TRUE(list->GetRoot()->IsOpen()) << "the rows are drawn though the list was built without any";
  ASSERT_TRUE(list->ToggleValue(CString("rating"), CString("4")));
  EXPECT_EQ(adapter.rebuilds, 1);
  EXPECT_EQ(adapter.set.GetState(), 2);
  EXPECT_TRUE(adapter.set.FindCategory("rating")->FindValue(CString("4"))->checked);
  // No rating value "9" exists, so the call returns false and the content is not rebuilt. The
  // counter stays at 1.
  EXPECT_FALSE(list->ToggleValue(CString("rating"), CString("9")));
  EXPECT_EQ(adapter.rebuilds, 1);
  list->Rebuild();
  // Index 4 is the fifth row, the second rating value, which now has its check mark.
  EXPECT_EQ(Rows(*list)[4], "  4 stars 2 [x]");
  // The pane's Clear Filter button.
  auto* pane = dynamic_cast<FilterTabPane*>(GetOrCreateTabHub(document)->GetFilterPanel()->Pane());
  ASSERT_NE(pane, nullptr);
  EXPECT_TRUE(pane->HandleCommand(Tarvo::CCommandMessage(pane, Tarvo::CObjID("Kelvra/FilterTabPane/ClearFilter"))));
  EXPECT_TRUE(adapter.set.HasNoActiveFilter());
  // One rebuild came from checking the value and one from clearing. A third would mean that
  // clearing refreshed the content twice.
  EXPECT_EQ(adapter.rebuilds, 2);
}

TEST_F(FilterPanel, CategoriesCanBeIgnoredAndClosedAndAreRemembered) {
  FilterTabList* list = OpenList();
  ASSERT_NE(list, nullptr);
  auto* pane = dynamic_cast<FilterTabPane*>(GetOrCreateTabHub(document)->GetFilterPanel()->Pane());
  ASSERT_NE(pane, nullptr);
  // The category's name travels inside the command ID as a pair. The same ID is sent twice below:
  // the first hides the category, the second brings it back.
  const Tarvo::CItemID labels = MakeCommandID(Tarvo::CItemID("Category"), {{CString("CategoryName"), CString("label")}});
  EXPECT_TRUE(pane->HandleCommand(Tarvo::CCommandMessage(pane, labels)));
  EXPECT_TRUE(FilterTabList::IsCategoryIgnored(CString("label")));
  EXPECT_EQ(Rows(*list), (std::vector<std::string>{"Ratings", "  2 stars 1", "  4 stars 2"}));
  EXPECT_TRUE(pane->HandleCommand(Tarvo::CCommandMessage(pane, labels)));
  // The ignored state is asked through a static function and not through this list, so it is
  // switched back here before the rest of the test counts on Labels.
  EXPECT_FALSE(FilterTabList::IsCategoryIgnored(CString("label")));

  EXPECT_TRUE(pane->HandleCommand(Tarvo::CCommandMessage(pane, FilterTabCollapseAllID())));
  EXPECT_EQ(Rows(*list), (std::vector<std::string>{"Labels", "Ratings"}));
  list->Rebuild();
  EXPECT_EQ(Rows(*list), (std::vector<std::string>{"Labels", "Ratings"})) << "closed rows stay closed";
  auto* ratings = dynamic_cast<FilterCategoryRow*>(list->GetRoot()->GetChildByIndex(1));
  ASSERT_NE(ratings, nullptr);
  // Only Ratings is opened, so the rebuild after it must keep a separate state for each category:
  // Labels stays closed while Ratings shows its two values.
  list->SetCategoryOpen(*ratings, true);
  list->Rebuild();
  EXPECT_EQ(Rows(*list), (std::vector<std::string>{"Labels", "Ratings", "  2 stars 1", "  4 stars 2"}));
  EXPECT_TRUE(pane->HandleCommand(Tarvo::CCommandMessage(pane, FilterTabExpandAllID())));
  // Two categories and three values with items make five rows, so both categories are open again.
  EXPECT_EQ(Rows(*list).size(), 5u);
}

std::vector<std::string> ItemTexts(Tarvo::CMenu* menu) { return MenuItemTexts(menu); }

TEST_F(FilterPanel, TheListKeepsOneMenuAndRefillsItOnEveryRequest) {
  // Without a window's set: only the two fixed items.
  FilterTabList* list = OpenList();
  ASSERT_NE(list, nullptr);
  // The filter set comes from the window's adapter. With the adapter gone, the menu has no
  // categories to list and keeps only its two fixed items.
  document->GetWindow()->UnregisterNodeAdapter(1);
  Tarvo::CMenu* menu = list->GetContextMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->ID(), Tarvo::CMenuID("Kelvra/ContextMenu/FilterTab"));
  EXPECT_EQ(ItemTexts(menu), (std::vector<std::string>{"Expand All", "Collapse All"}));
  EXPECT_EQ(menu->GetItem(0)->ID(), FilterTabExpandAllID());
  EXPECT_EQ(menu->GetItem(1)->ID(), FilterTabCollapseAllID());

  EXPECT_TRUE(document->GetWindow()->RegisterNodeAdapter(1, &adapter));
  // Two descriptions replace the default ones, which keeps the expected menu short. Neither
  // category has counted values now, yet both are listed, unlike in the rows.
  std::vector<KelvraCore::FilterDescription> two(2);
  two[0].name = CString("keywords");
  two[0].displayName = CString("Keywords");
  two[1].name = CString("rating");
  two[1].displayName = CString("Rating");
  adapter.set.SetDescriptions(two, false);
  // The same menu object comes back on every request with its items replaced, so item pointers
  // from an earlier request must not be kept.
  EXPECT_EQ(list->GetContextMenu(), menu);
  const std::vector<std::string> expected = {"Select Filter Categories", "  Keywords", "  Rating", "-",
                                             "Expand All", "Collapse All"};
  EXPECT_EQ(ItemTexts(menu), expected);
  EXPECT_EQ(list->GetContextMenu(), menu);
  EXPECT_EQ(ItemTexts(menu), expected) << "rebuilt, not doubled";
  // The first item is a heading and has the null command, so the categories start at index 1 and
  // Rating is item 2.
  EXPECT_EQ(menu->GetItem(0)->ID(), Tarvo::kCmnd_NULL);
  CommandIDPairs pairs;
  ASSERT_TRUE(ParseCommandID(menu->GetItem(2)->ID(), CString("Category"), pairs));
  ASSERT_EQ(pairs.size(), 1u);
  EXPECT_EQ(pairs[0].first.UTF8String(), "CategoryName");
  EXPECT_EQ(pairs[0].second.UTF8String(), "rating");
}

} // namespace
} // namespace KelvraUI::testing
