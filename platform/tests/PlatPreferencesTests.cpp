//===- platform/tests/PlatPreferencesTests.cpp - The preference store -----===//

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

#include "platform/app/PlatPreferences.h"

namespace app = plat::app;
using app::PrefValue;

namespace {

// Checks the property list reader and writer on strings in memory, then the preference domains
// that keep such lists in files. The domain tests run in a temporary folder that the fixture puts
// in XDG_CONFIG_HOME. Values go from SetPreference into memory and reach a file through
// SynchronizePreferences; ForgetPreferences empties the memory, so a later CopyPreference has to
// read the file. That order, set, synchronize, forget, copy, is how a test proves that something
// was really stored.
std::string Plist(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>";
}

TEST(PropertyList, EveryKindReadsBackAsWritten) {
  PrefValue::Dictionary nested = {{"deep", PrefValue::MakeArray({PrefValue::Integer(-7)})}};
  // These values are easy to lose on the way: markup characters in text and in a key, a carriage
  // return, which XML readers turn into a newline unless it is escaped, the smallest 64-bit
  // integer, a real with no exact binary form, and bytes with a leading zero, which need the
  // explicit length 5.
  PrefValue root = PrefValue::MakeDictionary({
      {"text", PrefValue::String("a <b> & \"c\"\ttab\nline\rreturn")},
      {"empty", PrefValue::String("")},
      {"int", PrefValue::Integer(-9223372036854775807LL - 1)},
      {"real", PrefValue::Real(0.1)},
      {"yes", PrefValue::Boolean(true)},
      {"no", PrefValue::Boolean(false)},
      {"when", PrefValue::Date("2026-12-19T11:00:00Z")},
      {"bytes", PrefValue::Data(std::string("\0\x01\xFF\x80z", 5))},
      {"list", PrefValue::MakeArray({PrefValue::String("x"), PrefValue::MakeArray()})},
      {"dict", PrefValue::MakeDictionary(nested)},
      {"<&key>", PrefValue::MakeDictionary()},
  });
  PrefValue back;
  std::string error;
  ASSERT_TRUE(app::ParsePropertyList(app::WritePropertyList(root), back, &error)) << error;
  EXPECT_EQ(back, root);
}

TEST(PropertyList, TextXMLCannotCarryIsReplacedSoTheFileStaysReadable) {
  // Bytes that are not UTF-8 (a Linux file name) and control characters.
  PrefValue root = PrefValue::MakeDictionary(
      {{"path", PrefValue::String("/m\xE9" "dia\x01/\xC3\xA9t\xC3")}});
  PrefValue back;
  ASSERT_TRUE(app::ParsePropertyList(app::WritePropertyList(root), back));
  // Three bytes are replaced by U+FFFD: the lone E9, the control character 01 and the C3 cut off
  // at the end. The valid pair C3 A9 stays. The literal is split before "dia" because d and a
  // would otherwise be read as more hex digits.
  EXPECT_EQ(back.Entries().at("path").Text(),
            "/m\xEF\xBF\xBD" "dia\xEF\xBF\xBD/\xC3\xA9t\xEF\xBF\xBD");
}

TEST(PropertyList, ReadsFilesWithoutAPlistElementAndWithWhitespace) {
  PrefValue v;
  ASSERT_TRUE(app::ParsePropertyList("<dict>\n <key>n</key> <integer> +42 </integer>\n"
                                     "<key>d</key><data>YW\nJj</data><key>e</key><true/></dict>",
                                     v));
  EXPECT_EQ(v.Entries().at("n").IntegerValue(), 42);
  // The line break inside the base64 text is skipped: YWJj stands for the three bytes of "abc".
  EXPECT_EQ(v.Entries().at("d").Text(), "abc");
  EXPECT_TRUE(v.Entries().at("e").BooleanValue());
}

TEST(PropertyList, RefusesWhatIsNotAPropertyListOfADictionary) {
  // Opens one dictionary and then arrays until the limit is reached, and the closing tags follow
  // in reverse. With a limit of 3 this is a dict holding an array in an array. The case "nested
  // too deeply" puts one more array in the middle and so exceeds the limit by one.
  std::string deep;
  for (int i = 0; i < app::kMaxPropertyListDepth; ++i)
    deep += i == 0 ? "<dict><key>k</key>" : "<array>";
  std::string deepEnd;
  for (int i = app::kMaxPropertyListDepth - 1; i > 0; --i)
    deepEnd += "</array>";
  deepEnd += "</dict>";
  PrefValue ok;
  ASSERT_TRUE(app::ParsePropertyList(deep + deepEnd, ok)) << "the deepest nesting allowed";

  const struct {
    const char* what;
    std::string xml;
  } cases[] = {
      {"empty", ""},
      {"not XML", "hello"},
      {"top is an array", Plist("<array/>")},
      {"top is a string", Plist("<string>x</string>")},
      {"two top values", Plist("<dict/><dict/>")},
      {"unknown element", Plist("<dict><key>a</key><foo/></dict>")},
      {"value without key", Plist("<dict><string>x</string></dict>")},
      {"key without value", Plist("<dict><key>a</key></dict>")},
      {"two keys", Plist("<dict><key>a</key><key>b</key><true/></dict>")},
      {"key in array", Plist("<dict><key>a</key><array><key>b</key></array></dict>")},
      {"element in a value", Plist("<dict><key>a</key><string><b/></string></dict>")},
      {"text outside values", Plist("<dict>stray</dict>")},
      {"bad integer", Plist("<dict><key>a</key><integer>12x</integer></dict>")},
      {"integer too large", Plist("<dict><key>a</key><integer>99999999999999999999</integer></dict>")},
      {"bad real", Plist("<dict><key>a</key><real>one</real></dict>")},
      {"bad base64", Plist("<dict><key>a</key><data>@@</data></dict>")},
      {"text in a boolean", Plist("<dict><key>a</key><true>no</true></dict>")},
      {"unclosed", "<plist><dict><key>a</key><true/>"},
      {"nested too deeply", deep + "<array></array>" + deepEnd},
      {"internal entity",
       "<!DOCTYPE plist [<!ENTITY a \"aaaa\">]><plist><dict><key>k</key><string>&a;</string></dict></plist>"},
      {"external entity",
       "<!DOCTYPE plist [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><plist><dict><key>k</key>"
       "<string>&e;</string></dict></plist>"},
      {"invalid UTF-8", Plist("<dict><key>a</key><string>\xFF</string></dict>")},
  };
  for (const auto& c : cases) {
    // Value and message are new for each case, so an error text left from an earlier case cannot
    // satisfy the check.
    PrefValue v;
    std::string error;
    EXPECT_FALSE(app::ParsePropertyList(c.xml, v, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
  PrefValue v;
  EXPECT_FALSE(app::ParsePropertyList(std::string(app::kMaxPropertyListBytes + 1, ' '), v));
}

/// A Preferences folder of its own and no domain in memory.
class PreferenceDomains : public ::testing::Test {
protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to a
    // literal.
    char pattern[] = "/tmp/kelvra-prefs-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    fRoot = pattern;
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // Copied at once, as the pointer from getenv may become invalid when setenv changes the
    // variable. fHadOld tells an unset variable from an empty one, so TearDown can restore either.
    fOld = old ? old : "";
    fHadOld = old != nullptr;
    ::setenv("XDG_CONFIG_HOME", fRoot.c_str(), 1);
    // Comes after the variable is changed, so that domains loaded earlier from another folder are
    // not carried into this test.
    app::ForgetPreferences();
  }
  void TearDown() override {
    app::ForgetPreferences();
    if (fHadOld)
      ::setenv("XDG_CONFIG_HOME", fOld.c_str(), 1);
    else
      ::unsetenv("XDG_CONFIG_HOME");
    std::filesystem::remove_all(fRoot);
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Replaces the whole file. The stream is a temporary that closes at the end of the statement, so
  // the text can be read by the next call.
  static void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  std::string fRoot, fOld;
  bool fHadOld = false;
};

TEST_F(PreferenceDomains, WritesOneFilePerDomainAndHostPrivately) {
  const PrefValue one = PrefValue::Integer(1), two = PrefValue::String("two");
  ASSERT_TRUE(app::SetPreference("com.tovik.Test", "a", &one));
  ASSERT_TRUE(app::SetPreference("com.tovik.Test", "b", &two, app::PrefHost::Current));
  // Seen at once, before any file is written.
  EXPECT_EQ(app::CopyPreference("com.tovik.Test", "a"), one);
  // The two hosts are separate stores: a key set for the current host is not found by a lookup
  // that names no host.
  EXPECT_FALSE(app::CopyPreference("com.tovik.Test", "b"));
  EXPECT_FALSE(std::filesystem::exists(fRoot + "/com.tovik.Test.plist"));

  ASSERT_TRUE(app::SynchronizePreferences("com.tovik.Test"));
  ASSERT_TRUE(app::SynchronizePreferences("com.tovik.Test", app::PrefHost::Current));
  const std::string anyHost = fRoot + "/com.tovik.Test.plist";
  const std::string byHost = fRoot + "/ByHost/com.tovik.Test." + app::MachineId() + ".plist";
  EXPECT_EQ(app::PreferenceDomainFile("com.tovik.Test"), anyHost);
  EXPECT_EQ(app::PreferenceDomainFile("com.tovik.Test", app::PrefHost::Current), byHost);
  struct stat st;
  ASSERT_EQ(::stat(anyHost.c_str(), &st), 0);
  // The mask removes the file type bits from st_mode; what remains must be read and write for the
  // owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(byHost.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // No temporary file is left beside them.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(fRoot + "/ByHost"),
                          std::filesystem::directory_iterator()),
            1);

  app::ForgetPreferences();
  EXPECT_EQ(app::CopyPreference("com.tovik.Test", "a"), one);
  EXPECT_EQ(app::CopyPreference("com.tovik.Test", "b", app::PrefHost::Current), two);
  // A null value removes the key. Synchronizing and forgetting afterwards shows that the removal
  // reached the file and not just the memory.
  ASSERT_TRUE(app::SetPreference("com.tovik.Test", "a", nullptr));
  ASSERT_TRUE(app::SynchronizePreferences("com.tovik.Test"));
  app::ForgetPreferences();
  EXPECT_FALSE(app::CopyPreference("com.tovik.Test", "a"));
}

TEST_F(PreferenceDomains, SynchronizingWithoutChangesSeesAnotherProgramsWrite) {
  // This lookup matters although it finds nothing: it loads the still empty domain, which is why
  // the file written next goes unnoticed until the domain is synchronized.
  EXPECT_FALSE(app::CopyPreference("com.tovik.Test", "x"));
  Write(fRoot + "/com.tovik.Test.plist", Plist("<dict><key>x</key><true/></dict>"));
  EXPECT_FALSE(app::CopyPreference("com.tovik.Test", "x")) << "kept in memory";
  ASSERT_TRUE(app::SynchronizePreferences("com.tovik.Test"));
  EXPECT_EQ(app::CopyPreference("com.tovik.Test", "x"), PrefValue::Boolean(true));
}

TEST_F(PreferenceDomains, ADamagedFileIsSetAsideNeverOverwritten) {
  const std::string file = fRoot + "/com.tovik.Test.plist";
  Write(file, "<plist><dict><key>lost");
  // Reading the cut-off file yields no value and moves it to the name ending in .damaged, which
  // frees the original name for the next write.
  EXPECT_FALSE(app::CopyPreference("com.tovik.Test", "lost"));
  EXPECT_EQ(Read(file + ".damaged"), "<plist><dict><key>lost");
  EXPECT_FALSE(std::filesystem::exists(file));

  const PrefValue v = PrefValue::Boolean(true);
  ASSERT_TRUE(app::SetPreference("com.tovik.Test", "new", &v));
  ASSERT_TRUE(app::SynchronizePreferences("com.tovik.Test"));
  EXPECT_EQ(Read(file + ".damaged"), "<plist><dict><key>lost");

  // A second damage keeps the first one's copy too.
  Write(file, "junk");
  app::ForgetPreferences();
  EXPECT_FALSE(app::CopyPreference("com.tovik.Test", "new"));
  // The first copy's name is taken, so the second gets a number; both remain for the user to
  // recover.
  EXPECT_EQ(Read(file + ".damaged-2"), "junk");
  EXPECT_EQ(Read(file + ".damaged"), "<plist><dict><key>lost");
}

TEST_F(PreferenceDomains, AFailedWriteKeepsTheChangesPending) {
  // A file where the by-host folder should be: nothing can be written below it.
  Write(fRoot + "/ByHost", "in the way");
  const PrefValue v = PrefValue::Integer(5);
  // Setting succeeds because it touches only memory; the blocked folder matters first when
  // synchronizing.
  ASSERT_TRUE(app::SetPreference("com.tovik.Test", "n", &v, app::PrefHost::Current));
  EXPECT_FALSE(app::SynchronizePreferences("com.tovik.Test", app::PrefHost::Current));
  EXPECT_EQ(app::CopyPreference("com.tovik.Test", "n", app::PrefHost::Current), v);
  std::filesystem::remove(fRoot + "/ByHost");
  // No value is set again before this call, so the file can only get the 5 from the change kept
  // after the failure. Forgetting and copying then confirm that it is on disk.
  EXPECT_TRUE(app::SynchronizePreferences("com.tovik.Test", app::PrefHost::Current));
  app::ForgetPreferences();
  EXPECT_EQ(app::CopyPreference("com.tovik.Test", "n", app::PrefHost::Current), v);
}

TEST_F(PreferenceDomains, DomainNamesStayInsideTheFolder) {
  const PrefValue v = PrefValue::Integer(1);
  // The name becomes part of a file name, so empty names, names that begin with a dot and names
  // with a slash are refused by every call here, and the file path comes back empty.
  for (const char* name : {"", ".", "..", ".hidden", "a/b", "../x"}) {
    EXPECT_FALSE(app::IsValidPreferenceDomain(name)) << name;
    EXPECT_FALSE(app::SetPreference(name, "k", &v)) << name;
    EXPECT_FALSE(app::SynchronizePreferences(name)) << name;
    EXPECT_EQ(app::PreferenceDomainFile(name), "") << name;
  }
  // The explicit length is needed, since a plain C string would end at the zero byte and pass as
  // the valid name "a".
  EXPECT_FALSE(app::IsValidPreferenceDomain(std::string_view("a\0b", 3)));
  EXPECT_TRUE(app::IsValidPreferenceDomain("com.tovik.Kelvra"));
}

} // namespace
