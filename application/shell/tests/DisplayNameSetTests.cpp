//===- application/shell/tests/DisplayNameSetTests.cpp --------------------===//
//
// Display names that tell same-named files and folders apart in menus.
//
//===----------------------------------------------------------------------===//
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application/shell/DisplayNameSet.h"

namespace KelvraUI {
namespace {

using Tarvo::CString;

std::string S(const CString& s) { return s.UTF8String(); }

struct Item {
  const char* name;
  const char* path;
};

/// The display names of the items, added in order with ids 0, 1, ...
std::vector<std::string> Names(int32_t maximum, const std::vector<Item>& items) {
  DisplayNameSet set(maximum);
  for (size_t i = 0; i < items.size(); ++i)
    set.Add(DisplayNameEntry(CString::FromUTF8(items[i].name), CString::FromUTF8(items[i].path)),
            static_cast<int32_t>(i));
  std::vector<std::string> out;
  for (const Item& item : items)
    out.push_back(S(set.GetDisplayName(CString::FromUTF8(item.name), CString::FromUTF8(item.path))));
  return out;
}

TEST(DisplayNames, TwinsShowTheFoldersThatTellThemApart) {
  struct Case {
    const char* what;
    int32_t maximum;
    std::vector<Item> items;
    std::vector<std::string> expected;
  } cases[] = {
      {"two twins, shortened at 20",
       20,
       {{"img.jpg", "/Users/user/Pictures/2009/img.jpg"}, {"img.jpg", "/Users/user/Desktop/img.jpg"}},
       {"/Users/.../2009/img.jpg", "/Users/.../Desktop/img.jpg"}},
      {"a third twin on another volume",
       20,
       {{"img.jpg", "/Users/user/Pictures/2009/img.jpg"},
        {"img.jpg", "/Users/user/Desktop/img.jpg"},
        {"img.jpg", "/Volumes/Card/DCIM/100/img.jpg"}},
       {"/Users/.../2009/img.jpg", "/Users/.../Desktop/img.jpg", "Card/.../100/img.jpg"}},
      {"a short path on another volume loses only /Volumes/",
       20,
       {{"img.jpg", "/Users/user/Pictures/2009/img.jpg"}, {"img.jpg", "/Volumes/Card/img.jpg"}},
       {"/Users/.../2009/img.jpg", "Card/img.jpg"}},
      {"names differ in case: two plain names",
       20,
       {{"IMG.JPG", "/Users/user/Pictures/2009/IMG.JPG"}, {"img.jpg", "/Users/user/Desktop/img.jpg"}},
       {"IMG.JPG", "img.jpg"}},
      {"a single entry is its name however long its path",
       5,
       {{"img.jpg", "/a/very/long/path/of/many/folders/img.jpg"}},
       {"img.jpg"}},
      {"paths within the maximum show whole",
       40,
       {{"Pictures", "/Users/ann/Pictures"}, {"Pictures", "/Users/bob/Pictures"}},
       {"/Users/ann/Pictures", "/Users/bob/Pictures"}},
      {"one folder beyond the root, too long, ends with /",
       10,
       {{"x", "/averyveryverylongfolder"}, {"x", "/anotherverylongfolder"}},
       {"/averyveryverylongfolder/", "/anotherverylongfolder/"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Names(c.maximum, c.items), c.expected) << c.what;
}

TEST(DisplayNames, OnePathUnderTwoIdsIsOneEntryFoundByEither) {
  DisplayNameSet set(40);
  const DisplayNameEntry entry(CString("Desktop"), CString("/Users/user/Desktop"));
  EXPECT_TRUE(set.Add(entry, 3));
  EXPECT_FALSE(set.Add(entry, 7));
  EXPECT_FALSE(set.Add(entry, 7));
  ASSERT_EQ(set.Entries().size(), 1u);
  EXPECT_EQ(set.Entries()[0]->GetIds(), (std::vector<int32_t>{3, 7}));
  for (int32_t id : {3, 7}) {
    const DisplayNameEntry found = set.FindEntryById(id);
    EXPECT_EQ(S(found.GetPath()), "/Users/user/Desktop");
    EXPECT_EQ(S(found.GetDisplayName()), "Desktop");
  }
  const DisplayNameEntry none = set.FindEntryById(99);
  EXPECT_TRUE(none.GetName().IsEmpty() && none.GetPath().IsEmpty() && none.GetDisplayName().IsEmpty());
  EXPECT_EQ(S(set.GetDisplayName(CString("Desktop"), CString("/elsewhere"))), "/elsewhere")
      << "a path the set does not hold is shown as it stands";
}

TEST(DisplayNames, SegmentsAndLastSegment) {
  DisplayNameSet set(20);
  set.Add(DisplayNameEntry(CString("a"), CString("/x/y/")), 0);
  // A trailing "/" adds no empty segment: "/x/y/" is "", "x", "y".
  EXPECT_EQ(set.Entries()[0]->GetShownSegments(), (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(S(GetLastPathSegment(CString("/Users/user/img.jpg"))), "img.jpg");
  EXPECT_EQ(S(GetLastPathSegment(CString("/Users/user/"))), "user");
  EXPECT_TRUE(GetLastPathSegment(CString("")).IsEmpty());
}

} // namespace
} // namespace KelvraUI
