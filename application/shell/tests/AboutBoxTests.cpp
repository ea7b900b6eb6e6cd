// The about box's texts and their registries, its scrolling and its keys.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "application/shell/AboutBox.h"
#include "application/shell/ApplicationTexts.h"
#include "framework/support/CException.h"

namespace KelvraUI {
namespace {

using Tarvo::CString;

class AboutText : public ::testing::Test {
protected:
  void SetUp() override {
    char pattern[] = "/tmp/kelvra-about-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    fFolder = pattern;
    Write("LegalText.utxt", "\xEF\xBB\xBFLEGAL");
    Write("CreditsText.utxt", "CREDITS");
  }
  void TearDown() override {
    std::filesystem::remove_all(fFolder);
    for (const char* name : {"Plug-in A", "Plug-in B"}) {
      RemoveLegalText(CString(name));
      RemoveCreditsText(CString(name));
    }
  }
  void Write(const char* name, const char* text) { std::ofstream(fFolder + "/" + name) << text; }
  std::string Text(bool legal, bool credits) { return BuildAboutText(legal, credits, fFolder).UTF8String(); }

  std::string fFolder;
};

TEST_F(AboutText, EachButtonShowsTheVersionAndItsPartOnly) {
  const std::string version = GetVersionString(true).UTF8String();
  EXPECT_EQ(Text(true, false), version + "\n\nLEGAL") << "the byte-order mark is dropped";
  EXPECT_EQ(Text(false, true), version + "\n\nCREDITS");
  EXPECT_EQ(Text(true, true), version + "\n\nCREDITS\n\n\n\nLEGAL") << "the first display: credits first";
}

TEST_F(AboutText, RegisteredParagraphsFollowInNameOrder) {
  AddLegalText(CString("Plug-in B"), CString("b's notice"));
  AddLegalText(CString("Plug-in A"), CString("a's notice"));
  AddLegalText(CString("Plug-in A"), CString("replaced?"));
  AddLegalText(CString(""), CString("no name"));
  const std::string version = GetVersionString(true).UTF8String();
  EXPECT_EQ(Text(true, false),
            version + "\n\nLEGAL\n\n\n\nPlug-in A\n\na's notice\n\n\n\nPlug-in B\n\nb's notice")
      << "an existing name keeps its first text";
  AddLegalText(CString("Plug-in A"), CString(""));
  EXPECT_EQ(Text(true, false), version + "\n\nLEGAL\n\n\n\nPlug-in B\n\nb's notice") << "an empty text removes";
  AddCreditsText(CString("Plug-in A"), CString("thanks"));
  EXPECT_EQ(Text(false, true), version + "\n\nCREDITS\n\n\n\nPlug-in A\n\nthanks");
  RemoveCreditsText(CString("Plug-in A"));
  EXPECT_EQ(Text(false, true), version + "\n\nCREDITS");
}

TEST_F(AboutText, AMissingFileThrows) {
  std::filesystem::remove(fFolder + "/LegalText.utxt");
  EXPECT_THROW(Text(true, false), Tarvo::CSystemError);
  EXPECT_NO_THROW(Text(false, true));
}

TEST(AboutScrolling, StandsStillThenScrollsAndRestartsBelowTheTop) {
  AboutScroll scroll;
  scroll.Restart(10);
  EXPECT_EQ(scroll.Period(), 5.0);
  scroll.Tick();
  EXPECT_EQ(scroll.Period(), 0.05) << "20 pixels a second after the first tick";
  EXPECT_EQ(scroll.Position(), 1);
  while (scroll.Counter() >= 0)
    scroll.Tick();
  EXPECT_EQ(scroll.Position(), -100) << "the text starts again 100 pixels below the top";
  EXPECT_EQ(scroll.Counter(), -150);
  for (int i = 0; i < 150 + 161; ++i)
    scroll.Tick();
  EXPECT_EQ(scroll.Position(), -100) << "and again after a whole pass";
  scroll.Restart(10);
  EXPECT_EQ(scroll.Position(), 0);
  EXPECT_EQ(scroll.Period(), 5.0);
}

TEST(AboutKeys, OKAndCancelCloseSpaceTogglesOnceRepeatsDoNothing) {
  EXPECT_EQ(AboutKeyAction(true, false, false), AboutKey::Close);
  EXPECT_EQ(AboutKeyAction(false, true, false), AboutKey::ToggleScrolling);
  EXPECT_EQ(AboutKeyAction(false, true, true), AboutKey::None) << "a held space bar toggles once";
  EXPECT_EQ(AboutKeyAction(true, false, true), AboutKey::None);
  EXPECT_EQ(AboutKeyAction(false, false, false), AboutKey::None);
}

} // namespace
} // namespace KelvraUI
