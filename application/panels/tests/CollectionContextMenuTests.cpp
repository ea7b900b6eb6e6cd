// The collections list's context menu: its items for empty space, a plain
// and a smart collection, the favourites item both ways, the path each
// command carries, and a rebuild that replaces the items before it.
#include "application/browser/tests/BrowserTestSupport.h"

#include "application/panels/CollectionContextMenu.h"
#include "application/panels/PlacesModel.h"
#include "application/shell/CommandIDs.h"
#include "framework/menus/CMenuItem.h"

namespace KelvraUI::testing {
namespace {

class CollectionMenu : public BrowserTest {
protected:
  void TearDown() override {
    // The second test adds a place to the shared PlacesModel instance. Deleting the instance after
    // each test keeps that favourite from changing the item texts of the next one.
    PlacesModel::DeleteInstance();
    BrowserTest::TearDown();
  }
  // The items' texts, "-" for a separator.
  static std::vector<std::string> Items(const Tarvo::CMenu& menu) {
    std::vector<std::string> items;
    for (unsigned long i = 0; i < menu.ItemCount(); ++i) {
      Tarvo::CMenuItem* item = menu.GetItem(i);
      // The separator test has to come first: a separator is reported as "-" and its text is not
      // read.
      items.push_back(dynamic_cast<Tarvo::CSeparatorItem*>(item) != nullptr ? "-"
                                                                            : S(item->GetText()));
    }
    return items;
  }
  KelvraNodeRef Collection(const std::string& name) {
    return KelvraNode::MakeNode(KelvraCore::MakeFileSystemUri(C(Folder(name))), CString());
  }
};

TEST_F(CollectionMenu, EmptySpaceAPlainAndASmartCollectionGetTheirItems) {
  CollectionContextMenu menu;
  menu.Rebuild(nullptr);
  EXPECT_EQ(Items(menu), (std::vector<std::string>{"New Smart Collection", "New Collection"}));
  CollectionMenuRow plain{Collection("plain"), false};
  menu.Rebuild(&plain);
  // Counting from zero, Rename is item 3 and the favourites item is item 6, the last. The next
  // test relies on both positions.
  EXPECT_EQ(Items(menu), (std::vector<std::string>{"New Smart Collection", "New Collection", "-",
                                                   "Rename", "Delete", "-", "Add to Favorites"}));
  CollectionMenuRow smart{Collection("smart"), true};
  menu.Rebuild(&smart);
  EXPECT_EQ(Items(menu),
            (std::vector<std::string>{"New Smart Collection", "New Collection", "-", "Rename",
                                      "Delete", "-", "Edit", "-", "Add to Favorites"}));
}

TEST_F(CollectionMenu, CommandsCarryTheCollectionsPathAndTheFavouriteItemTogglesItsText) {
  const KelvraNodeRef node = Collection("liked");
  CollectionMenuRow row{node, false};
  CollectionContextMenu menu;
  menu.Rebuild(&row);
  const Tarvo::CMenuItem* add = menu.GetItem(menu.ItemCount() - 1);
  ASSERT_EQ(S(add->GetText()), "Add to Favorites");
  // The ID is copied out because the later Rebuild replaces the items, and the add pointer must
  // not be used after that.
  const Tarvo::CObjID toggle = add->ID();
  CommandIDPairs pairs;
  ASSERT_TRUE(ParseCommandID(add->ID(), CString("Kelvra/ContextMenu/Collection/ToggleAsFavorite"),
                             pairs));
  // One pair means the toggle command carries just the path. Its key is checked next, then its
  // value against the node's own file path.
  ASSERT_EQ(pairs.size(), 1u);
  EXPECT_EQ(S(pairs[0].first), "Kelvra/ContextMenu/Collection/CollectionItemPath");
  EXPECT_EQ(S(pairs[0].second), S(node->GetFilePath()));
  const Tarvo::CMenuItem* rename = menu.GetItem(3);
  EXPECT_TRUE(IsCommandID(rename->ID(), CString("Kelvra/ContextMenu/Collection/Rename")));
  EXPECT_EQ(menu.GetItem(0)->ID(), Tarvo::CItemID("Kelvra/ContextMenu/Collection/NewSmartKey"));

  // Adding the same node the row holds is what makes the next Rebuild choose the other text. The
  // ID stays equal, so whoever handles the command has to look up the current state to know
  // whether to add or remove.
  ASSERT_TRUE(PlacesModel::Instance()->AddPlace(PlacesModel::kShown, node));
  menu.Rebuild(&row);
  const Tarvo::CMenuItem* remove = menu.GetItem(menu.ItemCount() - 1);
  EXPECT_EQ(S(remove->GetText()), "Remove from Favorites");
  EXPECT_EQ(remove->ID(), toggle) << "both send the same toggle command";
  // Two rebuilds in a row leave only the second's items.
  menu.Rebuild(nullptr);
  // The menu held seven items before this call, so a Rebuild that only appended would give nine
  // here instead of two.
  EXPECT_EQ(menu.ItemCount(), 2u);
}

} // namespace
} // namespace KelvraUI::testing
