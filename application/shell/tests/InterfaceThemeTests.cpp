//===- application/shell/tests/InterfaceThemeTests.cpp --------------------===//
//
// The accent schemes, the brightness levels and the cached fills and text
// styles made from them, and what a change of the theme does.
//
//===----------------------------------------------------------------------===//
#include "application/shell/BrowserServices.h"
#include "application/shell/InterfaceTheme.h"
#include "application/shell/UILanguage.h"
#include "application/shell/tests/AppFixture.h"
#include "framework/runtime/CMessenger.h"

namespace KelvraUI::testing {
namespace {

using Tarvo::CString;

/// Counts the preference broadcasts it hears.
class Listener : public Tarvo::CMessenger {
public:
  // Every message counts, whatever its type, so a test that expects an exact number must cause no
  // other broadcast.
  int heard = 0;
  bool HandleOther(const Tarvo::CMessage&) override {
    ++heard;
    return true;
  }
};

// The theme keeps what it has read and made, so the fixture forgets it before and after each test.
// A test then either writes the store underneath and forgets the cache, or goes through a setter
// and watches repaints and broadcasts.
class Theme : public AppTest {
protected:
  void SetUp() override {
    AppTest::SetUp();
    ForgetInterfaceTheme();
    // The counter is static and outlives the fixture object, so it still holds the previous test's
    // count here.
    fRepaints = 0;
    PPreferences::AddListener(&fListener);
  }
  void TearDown() override {
    // The listener was registered by address and is a member of this fixture, so it has to be
    // taken out before the fixture is destroyed.
    PPreferences::RemoveListener(&fListener);
    ForgetInterfaceTheme();
    AppTest::TearDown();
  }
  // Writes past the theme's setters, so nothing is repainted or broadcast. Without the forgetting,
  // a getter that has already run would go on answering the old value.
  static void Stored(const char* key, int32_t value) {
    Prefs().SetLong(CString(key), value);
    ForgetInterfaceTheme();
  }

  // Static so that the local browser fake in a test body can count into it; a local class has no
  // fixture object to reach a plain member through.
  static inline int fRepaints = 0;
  Listener fListener;
};

TEST_F(Theme, AccentNamesLevelsAndDarkness) {
  // No forgetting is needed here because SetUp left the cache empty. The lower-case name is
  // accepted.
  Prefs().SetString(CString("AccentColor"), CString("sapphire"));
  EXPECT_EQ(GetAccentColor(), kAccentSapphire);
  EXPECT_EQ(GetAccentColorValue(), 0xff3974d8u);
  Prefs().SetString(CString("AccentColor"), CString("Tangerine"));
  // Sapphire was cached by the reads above and would hide the new name, which matches no accent
  // and so falls back to the default.
  ForgetInterfaceTheme();
  EXPECT_EQ(GetAccentColor(), kAccentDefault);

  // 300 is 256 + 44, so its level is 44/255. The rows 119 and 120 stand on either side of the
  // border between dark and light.
  const struct {
    const char* key;
    int32_t stored;
    float level;
    bool dark;
  } cases[] = {
      {"ImageBackdrop", 300, 44 / 255.0f, true}, // only the low byte counts
      {"UIBrightness", 120, 120 / 255.0f, false},
      {"UIBrightness", 119, 119 / 255.0f, true},
  };
  for (const auto& c : cases) {
    Stored(c.key, c.stored);
    const bool backdrop = std::string(c.key) == "ImageBackdrop";
    EXPECT_FLOAT_EQ(backdrop ? GetImageBackdropLevel() : GetUIBrightnessLevel(), c.level) << c.stored;
    EXPECT_EQ(backdrop ? IsImageBackdropDark() : IsUIDark(), c.dark) << c.stored;
  }
  ForgetInterfaceTheme();
  // With the key gone the level comes from the default, 214.
  Prefs().RemoveValue(CString("UIBrightness"), true);
  EXPECT_FLOAT_EQ(GetUIBrightnessLevel(), 214 / 255.0f);
}

TEST_F(Theme, ObsidianOutlinesTheSelectedCellByTheBackdropAndCrystalDoesNot) {
  // Written before Stored, whose forgetting makes the accent and the backdrop both be read anew.
  Prefs().SetString(CString("AccentColor"), CString("Obsidian"));
  Stored("ImageBackdrop", 119);
  EXPECT_EQ(GetCellSelectionFill(0).borderColor, 0xffffffffu);
  EXPECT_EQ(GetCellSelectionFill(0).borderWidth, 1u);
  EXPECT_EQ(GetCellSelectionFill(1).borderColor, 0xffa0a0a0u);
  // One step up, from 119 to 120, turns the backdrop light and the outline from white to black.
  Stored("ImageBackdrop", 120);
  EXPECT_EQ(GetCellSelectionFill(0).borderColor, 0xff000000u);

  // The backdrop is still 120, so the grey is 0.4 x 120 + 127.5 = 175.5, which ends as 175, or
  // 0xaf.
  SetAccentColor(kAccentCrystal);
  const FillStyle& crystal = GetCellSelectionFill(0);
  EXPECT_EQ(crystal.borderWidth, 0u);
  EXPECT_EQ(crystal.topColor, 0xffafafafu) << "grey(0.4 x 120/255 + 0.5)";
  EXPECT_EQ(crystal.radius, 8u);

  // Emerald has a coloured outline, and its fill is darker than the backdrop: 120 - 51 = 69, or
  // 0x45.
  SetAccentColor(kAccentEmerald);
  EXPECT_EQ(GetCellSelectionFill(0).borderWidth, 2u);
  EXPECT_EQ(GetCellSelectionFill(0).borderColor, 0xff0edc70u);
  EXPECT_EQ(GetCellSelectionFill(0).topColor, 0xff454545u) << "grey(120/255 - 0.2) is 69";
}

TEST_F(Theme, FillsAndTextsFollowTheInterfaceBrightness) {
  // 60 is 0x3c, so the panel background has exactly the stored grey, and the alternate fill is 12
  // lighter: 72, or 0x48.
  Stored("UIBrightness", 60); // dark
  EXPECT_EQ(GetPanelBackgroundFill().topColor, 0xff3c3c3cu);
  EXPECT_EQ(GetPanelAlternateFill().topColor, 0xff484848u);
  EXPECT_EQ(GetPanelHeaderFill().flags, static_cast<uint32_t>(FillStyle::kEtchedTop));
  EXPECT_EQ(GetPanelItemTextStyle(false).color, 0xffddddddu);
  EXPECT_EQ(GetPanelItemTextStyle(true).color, 0xff000000u);
  EXPECT_EQ(GetHiliteFill().topColor, 0xffcc9600u);
  // The outline has half of each channel of the highlight colour: 0xcc becomes 0x66 and 0x96
  // becomes 0x4b.
  EXPECT_EQ(GetRoundedHiliteFill(true).borderColor, 0xff664b00u);
  float r = 0, g = 0, b = 0;
  GetPanelTextColor(0, r, g, b);
  EXPECT_FLOAT_EQ(r, 1.0f);

  Stored("UIBrightness", 214); // light
  // The selection fill below must show this accent's own value, the one the first test reads. The
  // selected text turns from black to light grey with it.
  SetAccentColor(kAccentSapphire);
  EXPECT_EQ(GetPanelBackgroundFill().flags, static_cast<uint32_t>(FillStyle::kTopRule));
  EXPECT_EQ(GetPanelBackgroundFill().borderColor, 0x2f808080u);
  EXPECT_EQ(GetPanelSelectionFill(true).flags, 0x11u);
  EXPECT_EQ(GetPanelSelectionFill(true).topColor, 0xff3974d8u);
  EXPECT_EQ(GetPanelItemTextStyle(true).color, 0xffddddddu);
  EXPECT_EQ(GetPlacardFill().borderColor, 0xcca0a0a0u);
  EXPECT_EQ(GetPlacardTextStyle().hAlign, 2);
}

TEST_F(Theme, AChangeRepaintsOnceAndTheSameValueOnlyWrites) {
  struct Repainting : FakeBrowser {
    void RepaintBrowserWindows() override { ++fRepaints; }
  } browser;
  // The browser fake is declared first and so destroyed last; the application that holds its
  // address must not outlive it.
  PApplication app(kAppDomain, {}, Faked({}, &browser));
  Stored("UIBrightness", 200);
  // This read also fills the cache, which the later comparison needs to show that the fill was
  // made anew.
  const uint32_t before = GetPanelBackgroundFill().topColor;
  Prefs().SetUIBrightness(200, true);
  EXPECT_EQ(fRepaints, 0);
  EXPECT_EQ(fListener.heard, 0);
  // Without the flag the change takes effect, repaints and broadcasts, but the store keeps 200.
  Prefs().SetUIBrightness(100, false);
  EXPECT_EQ(fRepaints, 1);
  EXPECT_EQ(fListener.heard, 1);
  EXPECT_NE(GetPanelBackgroundFill().topColor, before) << "the cached fill is made again";
  int32_t stored = 0;
  ASSERT_TRUE(Prefs().GetLong(CString("UIBrightness"), stored));
  EXPECT_EQ(stored, 200) << "not written without the flag";
  Prefs().SetUIBrightness(100, true);
  EXPECT_EQ(fRepaints, 1);
  ASSERT_TRUE(Prefs().GetLong(CString("UIBrightness"), stored));
  EXPECT_EQ(stored, 100) << "the same value is still written";

  // The second call finds Ruby already set, so the count goes from 1 to 2 and not to 3.
  SetAccentColor(kAccentRuby);
  SetAccentColor(kAccentRuby);
  EXPECT_EQ(fRepaints, 2);
  CString name;
  ASSERT_TRUE(Prefs().GetString(CString("AccentColor"), name));
  EXPECT_EQ(name, CString("Ruby"));
  // A number that stands for no accent leaves the current one in place.
  SetAccentColor(12);
  EXPECT_EQ(GetAccentColor(), kAccentRuby);
}

TEST_F(Theme, TextGrowsForEastAsianInterfacesUnlessASizeIsStored) {
  Tarvo::CFont font;
  font.SetSize(10);
  Prefs().SetString(CString("Language"), CString("ja_JP"));
  // The language is cached apart from the theme and has its own call to forget it.
  ForgetUILanguage();
  ApplyTextSize(font);
  EXPECT_EQ(font.GetSize(), 13);
  // ApplyTextSize changes the font in place, so each case starts again from 10.
  font.SetSize(10);
  // The stored 2 takes the place of the growth by 3 and gives 12. It is seen without any cache
  // being forgotten.
  Prefs().SetLong(CString("TextSize"), 2);
  ApplyTextSize(font);
  EXPECT_EQ(font.GetSize(), 12);
  Prefs().RemoveValue(CString("TextSize"), true);
  Prefs().RemoveValue(CString("Language"), true);
  ForgetUILanguage();
  font.SetSize(10);
  ApplyTextSize(font);
  EXPECT_EQ(font.GetSize(), 10);
}

} // namespace
} // namespace KelvraUI::testing
