//===- platform/tests/PlatHelpTests.cpp -----------------------------------===//
//
// Which help page file a product's page finds in a locale, and the names
// that never leave the help folder.
//
//===----------------------------------------------------------------------===//
#include "platform/app/PlatHelp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>


using plat::help::HelpPageFile;

namespace {

// Each test starts from a help folder rebuilt on disk: three locales with uneven sets of pages
// under Kelvra_4.0, and secret.html at the top, outside the product's folder.
class HelpPages : public ::testing::Test {
protected:
  void SetUp() override {
    // KELVRA_TEST_ROOT has to be set before the fixture runs; whatever its Help folder holds is
    // erased next.
    folder = std::filesystem::path(std::getenv("KELVRA_TEST_ROOT")) / "Help";
    std::filesystem::remove_all(folder);
    for (const char* file : {"Kelvra_4.0/en_US/HV_HOME.html", "Kelvra_4.0/en_US/HV_RESOURCES.html",
                             "Kelvra_4.0/de/HV_HOME.html", "Kelvra_4.0/fr_FR/HV_HOME.html", "secret.html"}) {
      // An ofstream makes no directories, so the parents come first.
      std::filesystem::create_directories((folder / file).parent_path());
      std::ofstream(folder / file) << "<html></html>";
    }
  }
  std::string Page(const char* locale, const char* page, const char* key = "Kelvra_4.0") {
    const std::string file = HelpPageFile(folder.string(), key, locale, page);
    // An empty answer is passed on as it is, so tests can tell "no page" from a path.
    return file.empty() ? "" : std::filesystem::relative(file, folder).string();
  }
  std::filesystem::path folder;
};

TEST_F(HelpPages, TheLocaleThenItsLanguageThenEnglish) {
  EXPECT_EQ(Page("fr_FR", "HV_HOME"), "Kelvra_4.0/fr_FR/HV_HOME.html");
  EXPECT_EQ(Page("de_DE", "HV_HOME"), "Kelvra_4.0/de/HV_HOME.html");
  EXPECT_EQ(Page("de_AT.UTF-8", "HV_HOME"), "Kelvra_4.0/de/HV_HOME.html");
  // The fallback goes page by page: de has HV_HOME but lacks HV_RESOURCES, so only this page comes
  // from en_US.
  EXPECT_EQ(Page("de_DE", "HV_RESOURCES"), "Kelvra_4.0/en_US/HV_RESOURCES.html");
  EXPECT_EQ(Page("ja_JP", "HV_HOME"), "Kelvra_4.0/en_US/HV_HOME.html");
  EXPECT_EQ(Page("", "HV_HOME"), "Kelvra_4.0/en_US/HV_HOME.html");
  EXPECT_EQ(Page("en_US", "HV_NONE"), "");
  EXPECT_EQ(Page("en_US", "HV_HOME", "Other_1.0"), "");
}

TEST_F(HelpPages, NamesStayInsideTheHelpFolder) {
  // From Kelvra_4.0/en_US, ../../secret leads to the secret.html that SetUp wrote, so an empty
  // answer there means a refused name, not a missing file.
  const struct {
    const char* locale;
    const char* page;
    const char* key;
  } cases[] = {{"en_US", "", "Kelvra_4.0"},          {"en_US", "../../secret", "Kelvra_4.0"},
               {"en_US", "HV_HOME", ".."},           {"en_US", "HV_HOME", ""},
               {"en_US", "en_US/HV_HOME", "Kelvra_4.0"}, {"../..", "secret", "Kelvra_4.0"}};
  for (const auto& c : cases)
    EXPECT_EQ(Page(c.locale, c.page, c.key), "") << c.locale << " " << c.page << " " << c.key;
  // An unsafe locale falls back to English, never out of the folder.
  EXPECT_EQ(Page("../../Kelvra_4.0/de", "HV_HOME"), "Kelvra_4.0/en_US/HV_HOME.html");
}

// The calls depend on their order: the first expects a client not yet readied in this process, the
// last two need the successful start before them. A malformed name gives -50, a well-formed one
// without a page -43.
TEST(HelpClient, AskedForAPageBeforeItIsReadiedOrForABadName) {
  EXPECT_EQ(plat::help::DisplayTovikHelpClientPage("HV_HOME"), -50);
  EXPECT_EQ(plat::help::InitializeTovikHelpClient("", "en_US", 0), -50);
  EXPECT_EQ(plat::help::InitializeTovikHelpClient("Kelvra_4.0", "en_US", 0), 0);
  EXPECT_EQ(plat::help::DisplayTovikHelpClientPage("../HV_HOME"), -50);
  // The test program's resources have no help pages.
  EXPECT_EQ(plat::help::DisplayTovikHelpClientPage("HV_NO_SUCH_PAGE"), -43);
}

} // namespace
