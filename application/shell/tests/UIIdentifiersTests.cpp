// The interface's identifier vocabulary, made before main: every name has
// a value of its own, blocks reserve their values, and a name keeps the
// value of the kind it was first made as.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "application/shell/UIIdentifiers.h"
#include "framework/runtime/CObjID.h"
#include "framework/runtime/CViewBuilder.h"

namespace KelvraUI {
namespace {

// Checks that the names in the shell's identifier tables have distinct numbers, and that
// registered view builders are of the family their table stands for. Vocabulary flattens the
// areas' three lists into one vector with each name's value and block size, which the first test
// sorts to look for overlaps. The second test makes names of its own and follows how the item
// counter moves, so its test/ui/ names must be new when they are made. Each test runs
// LinkShellStatics before it looks anything up.
struct Named {
  std::string name;
  uint32_t value;
  unsigned long block;
};

// The caller must zero counts, because the tallies are only added to: slot 0 is objects, 1 items,
// 2 menus.
std::vector<Named> Vocabulary(size_t counts[3]) {
  LinkShellStatics();
  size_t n = 0;
  const UINameArea* areas = UINameAreas(n);
  std::vector<Named> all;
  auto add = [&](const UINameEntry* e, size_t count, size_t& tally) {
    for (size_t i = 0; i < count; ++i)
      all.push_back({e[i].name, Tarvo::CObjID::NameToIDValue(e[i].name), e[i].block});
    tally += count;
  };
  for (size_t a = 0; a < n; ++a) {
    add(areas[a].objects, areas[a].objectCount, counts[0]);
    add(areas[a].items, areas[a].itemCount, counts[1]);
    add(areas[a].menus, areas[a].menuCount, counts[2]);
  }
  return all;
}

TEST(UIIdentifiers, EveryNameExistsBeforeMainWithAValueOfItsOwn) {
  size_t counts[3] = {0, 0, 0};
  std::vector<Named> all = Vocabulary(counts);
  // These totals are exact, so adding or removing a table entry means changing them here.
  EXPECT_EQ(counts[0], 494u) << "object names";
  EXPECT_EQ(counts[1], 299u) << "item names";
  EXPECT_EQ(counts[2], 81u) << "menu names";
  std::set<std::string> names;
  for (const Named& n : all) {
    EXPECT_NE(n.value, 0u) << n.name;
    EXPECT_TRUE(names.insert(n.name).second) << "listed twice: " << n.name;
  }
  // No value is shared, and no name lands inside another's block.
  std::sort(all.begin(), all.end(), [](const Named& a, const Named& b) { return a.value < b.value; });
  // Once sorted, comparing neighbours is enough: after a value of 100 with a block of 10, the next
  // must be at least 110.
  for (size_t i = 1; i < all.size(); ++i)
    EXPECT_GE(all[i].value, all[i - 1].value + all[i - 1].block) << all[i - 1].name << " / " << all[i].name;

  // Both bounds are inclusive, and the three ranges do not overlap.
  const std::map<std::string, std::pair<uint32_t, uint32_t>> kinds = {
      {"Kelvra/BrowserWindow/CompactButton", {65536, UINT32_MAX}},
      {"Kelvra/BrowserWindow/UltraCompactButton", {65536, UINT32_MAX}},
      {"Kelvra/ContextMenu/Keyword", {16000, 32766}},
      {"Kelvra/KeywordsMenu/Base", {32768, 65535}}};
  for (const auto& [name, range] : kinds) {
    const uint32_t v = Tarvo::CObjID::NameToIDValue(name.c_str());
    EXPECT_GE(v, range.first) << name;
    EXPECT_LE(v, range.second) << name;
  }
  EXPECT_NE(Tarvo::CObjID::NameToIDValue("Kelvra/BrowserWindow/CompactButton"),
            Tarvo::CObjID::NameToIDValue("Kelvra/BrowserWindow/UltraCompactButton"));
}

TEST(UIIdentifiers, NamesMeanOneNumberAcrossFilesAndKinds) {
  LinkShellStatics();
  const uint32_t dropped = Tarvo::CObjID::NameToIDValue("Kelvra/ListViewHeader/HeaderCellDropped");
  ASSERT_NE(dropped, 0u);
  EXPECT_EQ(Tarvo::CObjID("Kelvra/ListViewHeader/HeaderCellDropped").Value(), dropped) << "a second file's copy";

  // A block of 10 moves the item counter by 10.
  const Tarvo::CItemID block("test/ui/Block", 10, 0);
  // Must directly follow the block, since another new item name in between would move the counter
  // and break the sum.
  const Tarvo::CItemID next("test/ui/AfterBlock");
  EXPECT_EQ(next.Value(), block.Value() + 10);
  // The name already has its base value, so the block size of 1 changes nothing and the offset 3
  // is added.
  EXPECT_EQ(Tarvo::CItemID("test/ui/Block", 1, 3).Value(), block.Value() + 3) << "an entry of the block";

  // First made as an item, then as an object: the item's value.
  const Tarvo::CItemID asItem("test/ui/Both");
  // The order matters: the item has to come first for the object to take over a value from the
  // item range, 32768 to 65535.
  const Tarvo::CObjID asObject("test/ui/Both");
  EXPECT_EQ(asObject.Value(), asItem.Value());
  EXPECT_GE(asObject.Value(), 32768u);
  EXPECT_LT(asObject.Value(), 65536u);

  // An empty name is 0 and reserves nothing.
  const Tarvo::CItemID before("test/ui/BeforeEmpty");
  // Had the empty name reserved its block of 5, the next name would be at before + 6 instead of
  // before + 1.
  EXPECT_EQ(Tarvo::CItemID("", 5, 0).Value(), 0u);
  EXPECT_EQ(Tarvo::CItemID("test/ui/AfterEmpty").Value(), before.Value() + 1);

  // The context menus' items keep their own values inside their blocks.
  EXPECT_NE(Tarvo::CObjID::NameToIDValue("Kelvra/ContextMenu/Keyword/Search"),
            Tarvo::CObjID::NameToIDValue("Kelvra/ContextMenu/Keyword/CollapseNode"));
}

TEST(UIIdentifiers, RegisteredInterfaceBuildersAreOfTheirFamily) {
  LinkShellStatics();
  // Shared by both loops, so a name listed in both tables fails as well.
  std::set<std::string> seen;
  for (const char* name : kWindowBuilderClasses) {
    // Must stop on null, because building a std::string from a null pointer is undefined.
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(seen.insert(name).second) << name;
    // A name without a registered builder is passed over; only those found are checked for their
    // family.
    if (const Tarvo::CViewBuilderBase* b = Tarvo::CViewBuilderBase::GetBuilder(name))
      EXPECT_EQ(b->Family(), Tarvo::CViewBuilderBase::kWindowBuilder) << name;
  }
  for (const char* name : kPaneBuilderClasses) {
    ASSERT_NE(name, nullptr) << "the table holds 79 pane classes";
    EXPECT_TRUE(seen.insert(name).second) << name;
    if (const Tarvo::CViewBuilderBase* b = Tarvo::CViewBuilderBase::GetBuilder(name))
      EXPECT_EQ(b->Family(), Tarvo::CViewBuilderBase::kPaneBuilder) << name;
  }
  // With 79 pane classes this leaves 16 window classes.
  EXPECT_EQ(seen.size(), 95u);
}

} // namespace
} // namespace KelvraUI
