// The script collection "Favorites" over the favourites model.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "application/browser/tests/BrowserTestSupport.h"
#include "application/panels/PlacesModel.h"
#include "scripting/host/Favorites.h"
#include "scripting/model/tests/ModelTestSupport.h"

namespace KelvraScripting {

class FavoritesScripts : public KelvraUI::testing::BrowserTest {
protected:
  void SetUp() override {
    BrowserTest::SetUp();
    if (IsSkipped()) {
      return;
    }
    fEngine = std::make_unique<testing::ScriptEngine>();
    fModel = KelvraUI::PlacesModel::Instance();
    fModel->Load();
    for (const char* name : {"one", "two", "three", "four", "five", "six"}) {
      Folder(name);
    }
    File("file.jpg");
    // The roots as the app object answers them, and the folders' paths.
    ASSERT_EQ(fEngine->Call("function (u, s, f) { userRoot = u; standardRoot = s; changeable = f;"
                            " base = '" + root + "/'; userRoot.clearAll(); return userRoot.length; }",
                            {testing::Hold(new DocRoot(fModel, DocRoot::kUser)),
                             testing::Hold(new DocRoot(fModel, DocRoot::kStandard)),
                             testing::Hold(new DocRoot(fModel))}),
              "0");
  }
  void TearDown() override {
    fEngine.reset();
    if (!IsSkipped()) {
      KelvraUI::PlacesModel::DeleteInstance();
    }
    BrowserTest::TearDown();
  }
  std::string Eval(const std::string& text) { return fEngine->Eval(text); }
  std::string UserUris() {
    std::string out;
    for (const KelvraUI::PlaceEntry& entry : fModel->GetList(KelvraUI::PlacesModel::kUser)) {
      const std::string uri = entry.uri.UTF8String();
      out += (out.empty() ? "" : " ") + uri.substr(uri.find_last_of('/') + 1);
    }
    return out;
  }

  std::unique_ptr<testing::ScriptEngine> fEngine;
  KelvraUI::PlacesModel* fModel = nullptr;
};

TEST_F(FavoritesScripts, TheConformanceTableHolds) {
  testing::ExpectConformance(fEngine->Get(), "../tests/conformance/program/Favorites.js");
}

TEST_F(FavoritesScripts, AddAndInsertPlaceFoldersWhereTheyAreAsked) {
  EXPECT_EQ(Eval("userRoot.add(new Thumbnail(base + 'one')) + ' ' + userRoot.add(new Thumbnail(base + 'two'))"),
            "true true");
  EXPECT_EQ(Eval("userRoot.add(new Thumbnail(base + 'one'))"), "false") << "already a favourite";
  EXPECT_EQ(Eval("userRoot.add(new Thumbnail(base + 'file.jpg')) === undefined"), "true");
  EXPECT_EQ(UserUris(), "one two");
  EXPECT_EQ(Eval("userRoot.insert(new Thumbnail(base + 'three'), 0)"), "true");
  EXPECT_EQ(UserUris(), "three one two");
  EXPECT_EQ(Eval("userRoot.insert(new Thumbnail(base + 'four'), new Thumbnail(base + 'two'))"), "true");
  EXPECT_EQ(UserUris(), "three one four two");
  // Before a favourite that is not in the section: at the end.
  EXPECT_EQ(Eval("userRoot.insert(new Thumbnail(base + 'five'), new Thumbnail(base + 'six'))"), "true");
  EXPECT_EQ(UserUris(), "three one four two five");
  EXPECT_EQ(Eval("try { userRoot[5]; 'no' } catch (e) { e.number }"), "41");
  EXPECT_EQ(Eval("userRoot[0].name + ' ' + userRoot[4].name"), "three five");
  // Removal by uri text and by Thumbnail.
  EXPECT_EQ(Eval("userRoot.remove(userRoot[0].uri) + ' ' + userRoot.remove(new Thumbnail(base + 'five'))"),
            "true true");
  EXPECT_EQ(UserUris(), "one four two");
  EXPECT_EQ(Eval("userRoot.contains(new Thumbnail(base + 'one').uri) + ' ' + userRoot.contains(base + 'six')"),
            "true false");
  EXPECT_EQ(Eval("userRoot.addChild(userRoot[0], new Thumbnail(base + 'six')) + ' ' +"
                 " userRoot.getChildren(userRoot[0].uri).length"),
            "true 1");
}

TEST_F(FavoritesScripts, AWorkspaceAttachesToAStandardFavouriteByItsName) {
  ASSERT_GT(fModel->GetPlaceCount(false), 0);
  EXPECT_EQ(Eval("standardRoot.associateWorkspace(standardRoot[0], 'filmstrip')"), "true");
  const KelvraUI::PlaceEntry entry = fModel->GetList(KelvraUI::PlacesModel::kShown).front();
  EXPECT_TRUE(entry.hasWorkspace);
  EXPECT_FALSE(entry.workspace.IsEmpty());
  EXPECT_EQ(Eval("try { standardRoot.associateWorkspace(standardRoot[0], 'Filmstrip'); 'no' }"
                 " catch (e) { e.number }"),
            "19");
  EXPECT_EQ(Eval("try { standardRoot.associateWorkspace('x', 'filmstrip'); 'no' } catch (e) { e.number }"), "19");
  EXPECT_EQ(Eval("standardRoot.associateWorkspace(new Thumbnail(base + 'one'), 'filmstrip')"), "false");
}

} // namespace KelvraScripting
