//===- framework/tests/NavigatorTests.cpp - File dialogs ------------------===//
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "framework/files/CNavigator.h"
#include "platform/nav/PlatNav.h"

namespace Tarvo {
namespace {

constexpr uint32_t Code(const char (&s)[5]) {
  return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) |
         (uint32_t(uint8_t(s[2])) << 8) | uint32_t(uint8_t(s[3]));
}

class NavigatorTest : public ::testing::Test {
protected:
  void SetUp() override {
    char tmpl[] = "/tmp/h69navXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    const std::string jfif("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00"
                           "\xFF\xD9",
                           24);
    Write("a.JPG", jfif);
    Write("noext", jfif);
    Write("notes.txt", "hello\n");
    std::system(("mkdir " + dir + "/sub").c_str());
  }
  void TearDown() override { std::system(("rm -rf " + dir).c_str()); }
  void Write(const char* name, const std::string& bytes) {
    std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
  }
  bool Shows(CNavigator& nav, const char* name) {
    return nav.NavFilter(plat::nav::DescribeItem(dir + "/" + name));
  }
  std::string dir;
};

TEST_F(NavigatorTest, OpenShowsOnlyFilesOfItsTypes) {
  COpenFile none(nullptr, CFlags<unsigned long>(0), Code("OSig"));
  EXPECT_TRUE(Shows(none, "sub"));
  EXPECT_FALSE(Shows(none, "a.JPG"));
  EXPECT_FALSE(Shows(none, "notes.txt"));

  COpenFile jpeg(nullptr, CFlags<unsigned long>(0), Code("OSig"));
  jpeg.AddType(CFileType(CString("JPEG"), Code("JPEG"), CFileType::kAnyCreator, Code("JPG ")));
  EXPECT_TRUE(Shows(jpeg, "sub"));
  EXPECT_TRUE(Shows(jpeg, "a.JPG"));
  EXPECT_TRUE(Shows(jpeg, "noext")); // by its content's MIME suffixes
  EXPECT_FALSE(Shows(jpeg, "notes.txt"));

  // A show-file routine decides last.
  jpeg.SetShowFileProc([](const CFile&, void*) { return false; }, nullptr);
  EXPECT_FALSE(Shows(jpeg, "a.JPG"));
}

TEST_F(NavigatorTest, TextsAndTypeList) {
  CSaveFile save(nullptr, CFlags<unsigned long>(2), Code("SSig"));
  save.SetTitle(CString("Save As"));
  ASSERT_TRUE(save.Title().has_value());
  save.SetTitle(CString(""));
  EXPECT_FALSE(save.Title().has_value());
  CFileType two(CString("Two"), Code("JPEG"), 0, 0);
  two.AddType(Code("TIFF"));
  save.AddType(two);
  save.AddType(CFileType(CString("One"), Code("PNGf"), 0, 0));
  const std::vector<uint8_t> list = save.MakeTypeList();
  ASSERT_EQ(list.size(), 8u + 4 * 3);
  EXPECT_EQ(list[0], '*');
  EXPECT_EQ(list[7], 3);
  EXPECT_EQ(list[8], 'J');
  EXPECT_EQ(list[16], 'P');
}

TEST_F(NavigatorTest, ChooseFolderShowsFilesAndAsksAboutFolders) {
  CChooseFolder choose(nullptr, CFlags<unsigned long>(8), Code("CSig"));
  EXPECT_TRUE(Shows(choose, "notes.txt"));
  EXPECT_TRUE(Shows(choose, "sub"));
  choose.SetShowFolderProc([](const CDirectory&, void*) { return false; }, nullptr);
  EXPECT_FALSE(Shows(choose, "sub"));
  EXPECT_TRUE(Shows(choose, "notes.txt"));
}

} // namespace
} // namespace Tarvo
