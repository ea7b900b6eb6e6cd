//===- core/fs/tests/LabelsAndRatingsFileTests.cpp -------------===//
//
// The per-folder side file of labels and ratings: its text byte for byte,
// reading it back, the cache of one folder and its changes.
//
//===----------------------------------------------------------------------===//
#include <cstdlib>
#include <string>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "FileSystemTestSupport.h"
#include "core/fs/FileSystemExtension.h"
#include "core/fs/FileSystemModel.h"
#include "core/fs/LabelsAndRatingsFile.h"
#include "core/extensions/ExtensionRegistry.h"
#include "core/cache/FileSystemCalls.h"

namespace KelvraCore {
namespace {

using namespace KelvraCore::testing;
using Tarvo::CString;

class LabelsAndRatingsFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    ::setenv("XDG_DATA_HOME", (TestHome() + "/.local/share").c_str(), 1);
    RegisterFileSystemExtension();
    LabelsAndRatingsFile::Shutdown();
  }
  void TearDown() override {
    LabelsAndRatingsFile::Shutdown();
    UnregisterFileSystemExtension();
  }
  static boost::shared_ptr<FileSystemModel> File(const std::string& path) {
    return boost::make_shared<FileSystemModel>(ZFileSpec(C(path)), URL(), 0);
  }
  /// The text stored for a folder, read through a model of its own.
  static std::string Stored(const std::string& folder) {
    CString text;
    File(folder)->GetLabelsAndRatingsXml(text);
    return S(text);
  }
  static LabelsAndRatingsFile& Labels() { return LabelsAndRatingsFile::GetInstance(); }
};

TEST_F(LabelsAndRatingsFileTest, TheTextIsTheNineLinesAndReadsBack) {
  TempFolder temp;
  auto a = File(temp.Touch("a.tif"));
  auto b = File(temp.Touch("b.tif"));
  ASSERT_TRUE(Labels().SetLabel(a, C("Red")));
  ASSERT_TRUE(Labels().SetRating(b, 3));
  ASSERT_TRUE(Labels().Save());
  const std::string expected = "<?xml version='1.0' encoding='UTF-8' standalone='yes' ?>\n"
                               "<kelvradata version='1'>\n"
                               "\t<labels version='1'>\n"
                               "\t\t<item key='a.tif' label='Red'/>\n"
                               "\t</labels>\n"
                               "\t<ratings version='1'>\n"
                               "\t\t<item key='b.tif' rating='3'/>\n"
                               "\t</ratings>\n"
                               "</kelvradata>\n";
  EXPECT_EQ(Stored(temp.Path()), expected);

  // A fresh cache reads the stored text.
  LabelsAndRatingsFile::Shutdown();
  CString label;
  int32_t rating = -1;
  ASSERT_TRUE(LabelsAndRatingsFile::GetInstance().GetLabelAndRating(a, label, rating));
  EXPECT_EQ(S(label), "Red");
  EXPECT_EQ(rating, 0);
  ASSERT_TRUE(LabelsAndRatingsFile::GetInstance().GetLabelAndRating(b, label, rating));
  EXPECT_EQ(S(label), "");
  EXPECT_EQ(rating, 3);
}

TEST_F(LabelsAndRatingsFileTest, EntitiesRoundTripAndRatingZeroRemovesTheEntry) {
  TempFolder temp;
  auto a = File(temp.Touch("a.tif"));
  auto b = File(temp.Touch("B&'<x>.tif"));
  ASSERT_TRUE(Labels().SetLabel(a, C("R&D's \"best\" <1>")));
  ASSERT_TRUE(Labels().SetRating(b, 2));
  Labels().Save();
  EXPECT_NE(Stored(temp.Path()).find("label='R&amp;D&apos;s &quot;best&quot; &lt;1&gt;'"),
            std::string::npos);
  LabelsAndRatingsFile::Shutdown();
  LabelsAndRatingsFile& fresh = LabelsAndRatingsFile::GetInstance();
  CString label;
  int32_t rating = 0;
  fresh.GetLabelAndRating(a, label, rating);
  EXPECT_EQ(S(label), "R&D's \"best\" <1>");
  fresh.GetLabelAndRating(b, label, rating);
  EXPECT_EQ(rating, 2);

  // The same rating again is no change; 0 drops the entry, and a folder
  // without entries stores the empty text.
  ASSERT_TRUE(fresh.SetRating(b, 2));
  EXPECT_FALSE(fresh.IsDirty());
  ASSERT_TRUE(fresh.SetRating(b, 0));
  ASSERT_TRUE(fresh.SetLabel(a, CString()));
  EXPECT_TRUE(fresh.IsDirty());
  fresh.Save();
  EXPECT_EQ(Stored(temp.Path()), "");
}

TEST_F(LabelsAndRatingsFileTest, ReadingTakesItemsWhereverTheyStand) {
  LabelsAndRatingsFile table;
  table.ReadText(C("<x><item key='both' label='Red' rating='4'/>"
                   "<deep><item key='r' rating='0'/></deep>"
                   "<item key='Case' rating='1'/><item key='case' rating='2'/>"
                   "<item key='' label='None'/><item key='broken' rating='5'/><oops></x>"));
  // Only the label of an item with both; keys differ by case; a rating of
  // 0 read from the text is kept; the entries before the error stay.
  EXPECT_EQ(S(table.MakeText()).find("key='both' rating"), std::string::npos);
  const std::string text = S(table.MakeText());
  for (const char* piece : {"key='both' label='Red'", "key='r' rating='0'", "key='Case' rating='1'",
                            "key='case' rating='2'", "key='broken' rating='5'"})
    EXPECT_NE(text.find(piece), std::string::npos) << piece;
  EXPECT_EQ(text.find("None"), std::string::npos);

  // Only ratings: no labels section.
  table.ReadText(C("<item key='a' rating='1'/>"));
  EXPECT_EQ(S(table.MakeText()).find("<labels"), std::string::npos);

  // An external entity is never read.
  table.ReadText(C("<?xml version='1.0'?><!DOCTYPE x [<!ENTITY e SYSTEM '/etc/passwd'>]>"
                   "<x><item key='a' label='&e;'/></x>"));
  EXPECT_EQ(S(table.MakeText()).find("root"), std::string::npos);
}

TEST_F(LabelsAndRatingsFileTest, RenamingAndSwitchingFolders) {
  TempFolder one;
  TempFolder two;
  auto a = File(one.Touch("a.tif"));
  auto plain = File(one.Touch("plain.tif"));
  ASSERT_TRUE(Labels().SetRating(a, 4));
  // A file without entries has nothing to move; one with only a rating
  // moves only that.
  EXPECT_FALSE(Labels().RenameItem(*plain, C("other.tif")));
  ASSERT_TRUE(Labels().RenameItem(*a, C("z.tif")));
  // Selecting another folder writes the changed one first.
  auto b = File(two.Touch("b.tif"));
  ASSERT_TRUE(Labels().SetLabel(b, C("Blue")));
  const std::string first = Stored(one.Path());
  EXPECT_NE(first.find("<item key='z.tif' rating='4'/>"), std::string::npos) << first;
  EXPECT_EQ(first.find("a.tif"), std::string::npos);
  EXPECT_EQ(first.find("<labels"), std::string::npos);
  EXPECT_EQ(Stored(two.Path()), "") << "not written before a save";
  // The core's shutdown saves what is left.
  UnregisterFileSystemExtension();
  EXPECT_NE(Stored(two.Path()).find("<item key='b.tif' label='Blue'/>"), std::string::npos);
  RegisterFileSystemExtension();
}

TEST_F(LabelsAndRatingsFileTest, AFolderWhoseTableCannotBeSelectedTakesNothing) {
  TempFolder one;
  TempFolder two;
  auto a = File(one.Touch("a.tif"));
  auto b = File(two.Touch("b.tif"));
  ASSERT_TRUE(Labels().SetLabel(a, C("Red")));
  // Without the file-system handler no folder's table can be read, so
  // the first folder's stays selected; b's entries must not land in it.
  ExtensionHandlerRef handler = FindExtensionHandlerByName(C("fileSystem"));
  ASSERT_TRUE(handler);
  UnregisterExtensionHandler(handler);
  EXPECT_FALSE(Labels().SetLabel(b, C("Blue")));
  EXPECT_FALSE(Labels().SetRating(b, 5));
  EXPECT_FALSE(Labels().RenameItem(*b, C("c.tif")));
  CString label;
  int32_t rating = -1;
  EXPECT_TRUE(Labels().GetLabelAndRating(b, label, rating));
  EXPECT_EQ(S(label), "");
  EXPECT_EQ(rating, 0);
  // The core's shutdown saves the table that stayed selected.
  UnregisterFileSystemExtension();
  RegisterFileSystemExtension();
  const std::string first = Stored(one.Path());
  EXPECT_NE(first.find("<item key='a.tif' label='Red'/>"), std::string::npos) << first;
  EXPECT_EQ(first.find("b.tif"), std::string::npos) << first;
  EXPECT_EQ(Stored(two.Path()), "");
}

TEST_F(LabelsAndRatingsFileTest, LegacyImportsReachTheFilesFolder) {
  TempFolder temp;
  const std::string path = temp.Touch("old.tif");
  SetImportedRating(C("file://" + path), 2);
  SetImportedLabel(C("file://" + path), C("Green"));
  ASSERT_TRUE(Labels().Save());
  const std::string text = Stored(temp.Path());
  EXPECT_NE(text.find("<item key='old.tif' label='Green'/>"), std::string::npos) << text;
  EXPECT_NE(text.find("<item key='old.tif' rating='2'/>"), std::string::npos) << text;
}

} // namespace
} // namespace KelvraCore
