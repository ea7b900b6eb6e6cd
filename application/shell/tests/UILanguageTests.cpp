//===- application/shell/tests/UILanguageTests.cpp ------------------------===//
//
// The interface language, plural forms of counted messages and collation.
//
//===----------------------------------------------------------------------===//
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "application/shell/PPreferences.h"
#include "application/shell/UILanguage.h"
#include "framework/files/CStringTable.h"
#include "platform/app/PlatPreferences.h"

namespace KelvraUI {
namespace {

using Tarvo::CString;

// Checks how the interface language is chosen and what depends on it: locale, language name,
// plural forms, sort order and search. The Language fixture gives each test a fresh preference
// domain, an empty data folder and a Canadian French locale, then restores the environment.
// Language results are remembered, so a test that changes the preference, the file or the locale
// calls ForgetUILanguage before asking again; UseLanguage does both steps. The environment
// variables belong to the whole process, so these tests must not run beside others in threads.
constexpr const char kLanguageDomain[] = "com.tovik.KelvraLanguageTest";

/// A store of its own, a local data folder for the default-language file
/// and a chosen locale; every language result forgotten.
class Language : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/kelvra-language-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    fRoot = pattern;
    // Saving comes before the setenv calls, or TearDown would restore the test's own values. The
    // slot numbers must match those in TearDown.
    Save("XDG_DATA_DIRS", 0);
    Save("LC_ALL", 1);
    ::setenv("XDG_DATA_DIRS", fRoot.c_str(), 1);
    ::setenv("LC_ALL", "fr_CA.UTF-8", 1);
    // Remembered values are dropped and the domain's file is deleted before PPreferences opens it,
    // so a "Language" stored by an earlier test cannot leak in.
    plat::app::ForgetPreferences();
    std::filesystem::remove(plat::app::PreferenceDomainFile(kLanguageDomain));
    fPrefs = new PPreferences(kLanguageDomain);
    ForgetUILanguage();
  }
  void TearDown() override {
    PPreferences::Terminate();
    plat::app::ForgetPreferences();
    ForgetUILanguage();
    Restore("XDG_DATA_DIRS", 0);
    Restore("LC_ALL", 1);
    std::filesystem::remove_all(fRoot);
  }
  void Save(const char* name, int i) {
    const char* v = std::getenv(name);
    // An unset variable and an empty one both save as "", so this flag tells Restore whether to
    // set or unset. The text is copied because a later setenv may invalidate getenv's pointer.
    fHad[i] = v != nullptr;
    fSaved[i] = v ? v : "";
  }
  void Restore(const char* name, int i) {
    fHad[i] ? ::setenv(name, fSaved[i].c_str(), 1) : ::unsetenv(name);
  }
  void WriteDefaultLanguage(const std::string& text) {
    std::filesystem::create_directories(fRoot + "/Tovik/ZS5");
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the next lookup reads it.
    std::ofstream(fRoot + "/Tovik/ZS5/TovikDefaultLanguage.txt", std::ios::binary) << text;
  }
  /// Starts a new run with "Language" set to language.
  void UseLanguage(const char* language) {
    fPrefs->SetString(CString("Language"), CString(language));
    ForgetUILanguage();
  }
  CString Stored(const char* key) {
    CString v;
    // The marker lets a test tell a missing key from one holding an empty text.
    return fPrefs->GetString(CString(key), v) ? v : CString("<absent>");
  }

  std::string fRoot, fSaved[2];
  bool fHad[2] = {};
  PPreferences* fPrefs = nullptr;
};

TEST_F(Language, ResolvesFromThePreferenceTheInstallersFileOrTheLocale) {
  EXPECT_EQ(DefaultLanguageFilePath(), fRoot + "/Tovik/ZS5/TovikDefaultLanguage.txt");

  // No preference, a file with a blank and a line end: its code, written back.
  WriteDefaultLanguage(" de_DE\n");
  // The locale says fr_CA at this point, so de_DE shows that the file goes before the locale.
  EXPECT_EQ(GetUILanguage(0), CString("de_DE"));
  EXPECT_EQ(Stored("Language"), CString("de_DE"));
  EXPECT_EQ(GetUILanguage(1), CString("de_DE")) << "shortcuts follow the texts";
  // Forgetting the values held in memory forces a new read, so the next check sees only what
  // reached the disk.
  plat::app::ForgetPreferences();
  EXPECT_EQ(Stored("Language"), CString("de_DE")) << "synchronised at once";
  EXPECT_EQ(GetSuiteLanguageCode(), CString("de_DE"));

  // "auto" follows the locale and stays "auto".
  UseLanguage("AUTO");
  // The file still holds de_DE here, so "auto", in whatever case, passes over the file as well.
  EXPECT_EQ(GetUILanguage(0), CString("fr_CA"));
  EXPECT_EQ(Stored("Language"), CString("AUTO"));

  // A file of two letters is too short; a longer one is cut to five.
  fPrefs->RemoveValue(CString("Language"), false);
  WriteDefaultLanguage("fr");
  ForgetUILanguage();
  EXPECT_EQ(GetUILanguage(0), CString("fr_CA"));
  // The suite's code does not follow the locale: without a usable file it is en_US, even while the
  // interface is fr_CA.
  EXPECT_EQ(GetSuiteLanguageCode(), CString("en_US"));
  fPrefs->RemoveValue(CString("Language"), false);
  // The leading tab and blank are skipped and five characters kept, so "ja_JP.extra" becomes
  // "ja_JP".
  WriteDefaultLanguage("\t ja_JP.extra ");
  ForgetUILanguage();
  EXPECT_EQ(GetUILanguage(0), CString("ja_JP"));

  // Nothing anywhere: "en", and no "Language" kept.
  fPrefs->RemoveValue(CString("Language"), false);
  std::filesystem::remove(DefaultLanguageFilePath());
  ::setenv("LC_ALL", "C", 1);
  ForgetUILanguage();
  EXPECT_EQ(GetUILanguage(0), CString("en"));
  EXPECT_EQ(Stored("Language"), CString("<absent>"));

  // The shortcut language has its own key.
  UseLanguage("it_IT");
  fPrefs->SetString(CString("Keyboard"), CString("sv_SE"));
  // Kind 1 reads "Keyboard" first. Earlier, with that key absent, it gave the text language.
  EXPECT_EQ(GetUILanguage(1), CString("sv_SE"));
  EXPECT_EQ(GetUILanguageCode(), CString("it_IT"));
}

TEST_F(Language, MapsCodesToLocalesAndNamesIgnoringCase) {
  // The region may be replaced (de_AT gives de_DE), and a language without a locale of its own
  // gets another: sr keeps the name Serbian but uses en_US, and ca uses es_ES. An unknown code
  // counts as English. The blanks ending "Polish " and "Rhaeto-Romanic " are part of the expected
  // names.
  const struct {
    const char* language;
    const char* locale;
    const char* name;
    bool chinese, asian;
  } cases[] = {
      {"de_AT", "de_DE", "German", false, false},  {"PL", "pl_PL", "Polish ", false, false},
      {"sr", "en_US", "Serbian", false, false},    {"zh_hk", "zh_TW", "Chinese", true, true},
      {"ko_KR", "ko_KR", "Korean", false, true},   {"ca", "es_ES", "Catalan", false, false},
      {"xx_YY", "en_US", "English", false, false}, {"rm", "en_US", "Rhaeto-Romanic ", false, false},
  };
  for (const auto& c : cases) {
    UseLanguage(c.language);
    EXPECT_EQ(GetUILocale(), CString(c.locale)) << c.language;
    EXPECT_EQ(GetUILanguageName(), CString(c.name)) << c.language;
    EXPECT_EQ(IsChineseUI(), c.chinese) << c.language;
    EXPECT_EQ(IsAsianUI(), c.asian) << c.language;
  }
  EXPECT_TRUE(IsLanguageAvailable(CString("EN_us"), true));
  EXPECT_FALSE(IsLanguageAvailable(CString(""), false));
  EXPECT_FALSE(IsLanguageAvailable(CString("xx_YY"), true)) << "not in the table";
  EXPECT_FALSE(IsLanguageAvailable(CString("../.."), false));
}

TEST_F(Language, CountedMessagesTakeTheLanguagesPluralForms) {
  Tarvo::CStringTable* table = Tarvo::CStringTable::Get(true);
  table->Add("/Kelvra/Test/Files/plural", CString("^0 files"), true);
  table->Add("/Kelvra/Test/Files/plural2", CString("^0 form2"), true);
  table->Add("/Kelvra/Test/Files/plural3", CString("^0 form3"), true);
  // Between "$$$" and "=" stands the dictionary key, after it the default text. The other forms
  // are found under the same key with 2 or 3 appended.
  const CString message("$$$/Kelvra/Test/Files/plural=^0 files");
  // The last digits decide. In Russian 21 takes the first form and 22 the second, but 11, 12 and
  // 111 take the third. Lithuanian uses the third for 10 to 20. Polish expects the general form
  // for 5 and 12 although a third form is in the table.
  const struct {
    const char* language;
    const char* form;
    std::vector<long> counts;
  } cases[] = {
      {"pl_PL", "form2", {2, 3, 4, 22}},
      {"pl", "files", {1, 5, 12, 13, 14, 112, 0}},
      {"SL", "form2", {2, 103}},
      {"ru_RU", "files", {1, 21, 101}},
      {"ru_RU", "form2", {2, 3, 4, 22}},
      {"ru_RU", "form3", {5, 11, 12, 111, 0}},
      {"uk", "form3", {14}},
      {"lt", "files", {1, 21}},
      {"lt", "form2", {2, 9, 22}},
      {"lt", "form3", {10, 11, 12, 20, 111}},
      {"en_US", "files", {1, 2, 5}},
      {"de_DE", "files", {3}},
  };
  for (const auto& c : cases) {
    UseLanguage(c.language);
    for (long n : c.counts)
      EXPECT_EQ(FormatCountString(message, 0, n), CString::FromUTF8(std::to_string(n) + " " + c.form))
          << c.language << " " << n;
  }

  // A form the dictionary lacks gives the general one; other texts only get the count.
  table->Add("/Kelvra/Test/Items/plural2", CString("^1 of ^0 form2"), true);
  UseLanguage("ru");
  // Russian wants the third form for 5, but only plural2 was added for Items, so the default text
  // is used. Only ^0 is replaced; ^1 stays for a later step.
  EXPECT_EQ(FormatCountString(CString("$$$/Kelvra/Test/Items/plural=^1 of ^0 items"), 0, 5),
            CString("^1 of 5 items"));
  EXPECT_EQ(FormatCountString(CString("$$$/Kelvra/Test/Items/plural=^1 of ^0 items"), 0, 2),
            CString("^1 of 2 form2"));
  EXPECT_EQ(FormatCountString(CString("^0 things"), 0, 3), CString("3 things"));
}

TEST_F(Language, NamesSortByTheLanguagesCollation) {
  UseLanguage("en_US");
  // Runs of digits compare as numbers, so 9 comes before 10. The result is exactly -1, 0 or 1.
  EXPECT_EQ(CollateCompare(CString("file9"), CString("file10"), false), -1);
  EXPECT_EQ(CollateCompareUTF16(CString("file10"), CString("file9"), true), 1);
  EXPECT_EQ(CollateCompare(CString(""), CString("a"), false), -1);
  EXPECT_EQ(CollateCompare(CString("a"), CString(""), false), 1);
  EXPECT_EQ(CollateCompare(CString(""), CString(""), false), 0);
  // The last argument makes case count; without it the two spellings are equal.
  EXPECT_EQ(CollateCompare(CString("Apple"), CString("apple"), false), 0);
  EXPECT_NE(CollateCompare(CString("Apple"), CString("apple"), true), 0);
  // The arrays have no terminator, so the lengths, in 16-bit units, are all that bounds them. A
  // length of 0 is an empty text.
  const uint16_t a[] = {'x', '2'}, b[] = {'x', '1', '0'};
  EXPECT_EQ(CollateCompareUnits(a, 2, b, 3, false), -1);
  EXPECT_EQ(CollateCompareUnits(a, 0, b, 3, false), -1);
  EXPECT_EQ(CollateCompareUnits(a, 2, b, 0, false), 1);
  EXPECT_EQ(CollateCompareUnits(a, 0, b, 0, false), 0);

  // Texts past the fixed buffers compare the same way.
  const CString longA = CString::FromUTF8(std::string(300, 'k') + "9");
  const CString longB = CString::FromUTF8(std::string(300, 'k') + "10");
  EXPECT_EQ(CollateCompare(longA, longB, false), -1);
  std::string accents;
  for (int i = 0; i < 200; ++i)
    accents += "\xC3\xA9"; // 200 units in 400 bytes
  EXPECT_EQ(CollateCompare(CString::FromUTF8(accents + "9"), CString::FromUTF8(accents + "10"), false), -1);

  std::string k9, k10;
  // The last argument limits the key's length. Keys are compared as plain strings, without the
  // collation.
  ASSERT_TRUE(MakeCollationKey(CString("file9"), k9, 255));
  ASSERT_TRUE(MakeCollationKey(CString("file10"), k10, 255));
  EXPECT_LT(k9, k10);
  std::string kept = "kept";
  // A refusal leaves the output untouched, which the check on "kept" below confirms.
  EXPECT_FALSE(MakeCollationKey(CString("file10"), kept, 5)) << "longer than the limit";
  EXPECT_FALSE(MakeCollationKey(longA, kept, 1000)) << "over 256 units";
  EXPECT_EQ(kept, "kept");
}

// Names sort by their keys exactly as the collation compares them: case,
// digits, accents, punctuation, and names that differ only in how an accent
// is written (one key for both).
TEST_F(Language, NameKeysOrderAsTheCollationDoes) {
  UseLanguage("en_US");
  // The check on keys[7] and keys[8] relies on the positions of the two accented café names, so
  // new names belong after them.
  const char* const names[] = {"img 10.jpg", "IMG_2.jpg", "img_2.jpg", "img-2.jpg", "img2.jpg",
                               "img9.jpg",   "Img10.jpg", "caf\xC3\xA9.jpg", "cafe\xCC\x81.jpg",
                               "cafe.jpg",   "Cafe.jpg",  "\xC3\x89t\xC3\xA9 1.jpg", "(1).jpg",
                               "_a.jpg",     "a.jpg",     "a.JPG", "a (2).jpg", "a.jpg.jpg", ""};
  std::vector<std::string> keys;
  for (const char* name : names) {
    std::string key;
    // The empty name may be refused, but its key is still pushed so that keys and names share
    // their indexes.
    ASSERT_TRUE(MakeCollationKey(CString::FromUTF8(name), key, 80) || !*name) << name;
    keys.push_back(key);
  }
  // Each pair is compared both ways round, and each name with itself, so a one-sided ordering
  // would fail.
  for (size_t i = 0; i < keys.size(); ++i)
    for (size_t j = 0; j < keys.size(); ++j) {
      if (!*names[i] || !*names[j])
        continue;
      const int byKey = keys[i] < keys[j] ? -1 : keys[i] == keys[j] ? 0 : 1;
      EXPECT_EQ(byKey, CollateCompare(CString::FromUTF8(names[i]), CString::FromUTF8(names[j]), true))
          << names[i] << " against " << names[j];
    }
  EXPECT_EQ(keys[7], keys[8]) << "a composed and a decomposed accent make one key";
  std::string kept = "kept";
  std::string accents;
  // 257 is the first count past the limit of 256, and the generous key limit of 1000 leaves the
  // text's length as the reason for refusal.
  for (int i = 0; i < 257; ++i)
    accents += "\xC3\xA9"; // 257 units in 514 bytes
  EXPECT_FALSE(MakeCollationKey(CString::FromUTF8(accents), kept, 1000)) << "over 256 units";
  std::string wide;
  for (int i = 0; i < 300; ++i)
    wide += "\xE4\xB8\x80"; // 300 units in 900 bytes
  EXPECT_FALSE(MakeCollationKey(CString::FromUTF8(wide), kept, 1000)) << "over 256 units";
  EXPECT_EQ(kept, "kept");
}

TEST_F(Language, SearchesMatchByCollation) {
  UseLanguage("en_US");
  // The text to look for comes first, the text to search second.
  EXPECT_TRUE(CollateContains(CString::FromUTF8("CAF\xC3\x89"), CString::FromUTF8("my caf\xC3\xA9 photos"), false));
  EXPECT_FALSE(CollateContains(CString::FromUTF8("CAF\xC3\x89"), CString::FromUTF8("my caf\xC3\xA9 photos"), true));
  // Even the strict comparison treats a composed and a decomposed accent as equal; only case
  // separates the two checks above.
  EXPECT_TRUE(CollateContains(CString::FromUTF8("caf\xC3\xA9"), CString::FromUTF8("my cafe\xCC\x81 photos"), true));
  // An empty search text matches nothing, unlike std::string::find.
  EXPECT_FALSE(CollateContains(CString(""), CString("x"), false));
  EXPECT_FALSE(CollateContains(CString("x"), CString(""), false));
  EXPECT_TRUE(CollateStartsWith(CString("My"), CString::FromUTF8("my caf\xC3\xA9"), false));
  // "caf" does occur in the text, but not at its start.
  EXPECT_FALSE(CollateStartsWith(CString("caf"), CString::FromUTF8("my caf\xC3\xA9"), false));
  EXPECT_FALSE(CollateStartsWith(CString("My"), CString::FromUTF8("my caf\xC3\xA9"), true));
}

} // namespace
} // namespace KelvraUI
