//===- platform/tests/PlatMimeAppsTests.cpp -------------------------------===//
//
// Changing one key of the user's mimeapps.list: what the reader then sees,
// and every other line left byte for byte.
//
//===----------------------------------------------------------------------===//
#include "platform/app/PlatMimeApps.h"
#include "platform/app/PlatDesktop.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>

using namespace plat::app;

namespace {

// Checks the mimeapps.list writer in two ways: by the exact text it returns and by what the parser
// reads back from that text. The first two tests work on strings alone. The last one replaces the
// user's actual list file, so it needs that list to read as empty at the start and deletes the
// file at the end.
const char kType[] = "x-content/image-dcf";
const std::vector<std::string> kOurs = {"com.tovik.Kelvra.desktop"};

// A missing group and a missing key both give an empty list, so a removed key compares equal to
// the empty ids that asked for its removal.
std::vector<std::string> IdsOf(const std::string& text, const char* group, const char* key) {
  MimeAppsGroups groups;
  ParseMimeAppsList(text, groups);
  auto g = groups.find(group);
  if (g == groups.end())
    return {};
  auto k = g->second.find(key);
  return k == g->second.end() ? std::vector<std::string>() : k->second;
}

TEST(MimeAppsWriter, SetsAndRemovesAKeyThroughTheReader) {
  struct Case {
    const char* name;
    std::string text;
    // An empty list asks for the key to be removed.
    std::vector<std::string> ids;
    std::string want;
  };
  // The wanted texts fix the layout rules. A new group follows a blank line, and a new key goes
  // after the group's last entry, before any blank line. The spaced " x-content/image-dcf =
  // old.desktop" still counts as the key and is replaced where it stands, while its later
  // duplicate goes. An added line ends in a plain line feed even among CRLF lines, which keep
  // their endings.
  const Case cases[] = {
      {"empty file", "", kOurs, "[Default Applications]\nx-content/image-dcf=com.tovik.Kelvra.desktop;\n"},
      {"group missing",
       "[Added Associations]\ntext/plain=a.desktop;\n",
       kOurs,
       "[Added Associations]\ntext/plain=a.desktop;\n\n[Default Applications]\n"
       "x-content/image-dcf=com.tovik.Kelvra.desktop;\n"},
      {"key replaced in place, duplicates dropped",
       "# mine\n[Default Applications]\nimage/png=v.desktop\n x-content/image-dcf = old.desktop\n"
       "text/plain=e.desktop;\nx-content/image-dcf=older.desktop\n",
       kOurs,
       "# mine\n[Default Applications]\nimage/png=v.desktop\nx-content/image-dcf=com.tovik.Kelvra."
       "desktop;\ntext/plain=e.desktop;\n"},
      {"key added after the group's last entry",
       "[Default Applications]\r\nimage/png=v.desktop\r\n\r\n# next\r\n[Added Associations]\r\n",
       kOurs,
       "[Default Applications]\r\nimage/png=v.desktop\r\nx-content/image-dcf=com.tovik.Kelvra."
       "desktop;\n\r\n# next\r\n[Added Associations]\r\n"},
      {"last line without a line feed",
       "[Default Applications]\nimage/png=v.desktop",
       kOurs,
       "[Default Applications]\nimage/png=v.desktop\nx-content/image-dcf=com.tovik.Kelvra.desktop;\n"},
      {"same key in another group untouched, removal",
       "[Added Associations]\nx-content/image-dcf=a.desktop;\n[Default Applications]\n"
       "x-content/image-dcf=a.desktop;\nimage/png=v.desktop\n",
       {},
       "[Added Associations]\nx-content/image-dcf=a.desktop;\n[Default Applications]\n"
       "image/png=v.desktop\n"},
      {"removal of a missing key changes nothing", "[Default Applications]\nimage/png=v.desktop\n", {},
       "[Default Applications]\nimage/png=v.desktop\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = SetMimeAppsEntry(c.text, kDefaultApplicationsGroup, kType, c.ids);
    // The exact text shows that the other lines were left alone; the parsed ids then show that the
    // new line means what was asked.
    EXPECT_EQ(out, c.want);
    EXPECT_EQ(IdsOf(out, kDefaultApplicationsGroup, kType), c.ids);
  }
}

TEST(MimeAppsWriter, ListsKeepTheirOrderAndEscapes) {
  // A semicolon separates ids in the file, so the one inside a name has to be escaped. Otherwise
  // the three ids would be read back as four, with "semi" and "colon.desktop" apart.
  const std::vector<std::string> ids = {"new.desktop", "semi;colon.desktop", "old.desktop"};
  const std::string out =
      SetMimeAppsEntry("[Added Associations]\nimage/png=v.desktop;\n", kAddedAssociationsGroup, kType, ids);
  EXPECT_EQ(IdsOf(out, kAddedAssociationsGroup, kType), ids);
  EXPECT_EQ(IdsOf(out, kAddedAssociationsGroup, "image/png"), std::vector<std::string>{"v.desktop"});
}

TEST(MimeAppsWriter, ReplacesTheUserFileKeepingItsMode) {
  const std::string path = UserMimeAppsListPath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(ReadUserMimeAppsList(), "");
  // The first write creates the file, so that there is a mode to change before the second write
  // replaces its content.
  ASSERT_TRUE(WriteUserMimeAppsList("[Default Applications]\n"));
  ::chmod(path.c_str(), 0640);
  ASSERT_TRUE(WriteUserMimeAppsList("[Default Applications]\nimage/png=v.desktop\n"));
  EXPECT_EQ(ReadUserMimeAppsList(), "[Default Applications]\nimage/png=v.desktop\n");
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask drops the file type bits and keeps the permissions, which must still be those set
  // between the two writes.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  ::unlink(path.c_str());
}

} // namespace
