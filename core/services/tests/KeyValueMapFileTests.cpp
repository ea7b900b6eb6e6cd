//===- core/services/tests/KeyValueMapFileTests.cpp -----------------------===//
//
// Tests of the key/value table and its XML map files: the exact bytes
// written, round trips of awkward texts, the reader's tolerance of other
// documents, and the file handling around them.
//
//===----------------------------------------------------------------------===//
#include "core/services/KeyValueMapFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/files/CVolEntry.h"

using namespace KelvraCore;
using Tarvo::CString;

namespace {

// Exercises a hashed key/value table and the XML text it is saved as, in memory and through files
// in a temporary folder. Helpers turn a table into text and look up values as plain strings, and a
// small class owns the folder and removes it when the test ends. The tests go from the table
// itself to the exact bytes written, then to round trips, foreign or broken documents, and
// failures that must leave the table or the earlier file alone.
std::string Text(const KeyValueTable& table) {
  CString text;
  KeyValueMapToText(table, text);
  return text.UTF8String();
}

std::string Value(const KeyValueTable& table, std::string_view key) {
  const CString* v = table.Find(key);
  return v != nullptr ? v->UTF8String() : "<none>";
}

class KeyValueMapFileTempFolder {
public:
  KeyValueMapFileTempFolder() {
    char path[] = "/tmp/kelvra-kvmap-XXXXXX";
    // EXPECT and not ASSERT, because a failed ASSERT returns from the function, which gtest does
    // not allow in a constructor.
    EXPECT_NE(::mkdtemp(path), nullptr);
    fPath = path;
  }
  ~KeyValueMapFileTempFolder() { std::system(("rm -rf '" + fPath + "'").c_str()); }
  const std::string& Path() const { return fPath; }
  Tarvo::CDirectory Dir() const { return Tarvo::CDirectory(CString::FromUTF8(fPath)); }
  std::string Read(const std::string& leaf) const {
    std::ifstream in(fPath + "/" + leaf, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void Write(const std::string& leaf, const std::string& bytes) const {
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file can be read at once.
    std::ofstream(fPath + "/" + leaf, std::ios::binary) << bytes;
  }
  Tarvo::CFile File(const std::string& leaf) const {
    return Tarvo::CFile(Tarvo::CDirectory(CString::FromUTF8(fPath)), CString::FromUTF8(leaf),
                        false);
  }

private:
  std::string fPath;
};

TEST(KeyValueTable, SetReplaceRemoveAndWalkingOrder) {
  KeyValueTable table(1021);
  EXPECT_TRUE(table.Set("a", CString::FromUTF8("1"), false));
  EXPECT_FALSE(table.Set("a", CString::FromUTF8("2"), false));
  EXPECT_EQ(Value(table, "a"), "1") << "replace off keeps the first value";
  EXPECT_TRUE(table.Set("a", CString::FromUTF8("3"), true));
  EXPECT_EQ(Value(table, "a"), "3");
  // The explicit length makes a two-byte key of "a" and a NUL. A comparison that stopped at the
  // NUL would wrongly find "a".
  EXPECT_EQ(Value(table, std::string_view("a\0", 2)), "<none>") << "lengths differ";

  // One bucket: the newest entry walks first.
  KeyValueTable one(1);
  for (const char* k : {"x", "y", "z"})
    one.Set(k, CString::FromUTF8(k), true);
  std::vector<std::string> order;
  one.ForEach(
      [](const char* key, std::size_t n, const CString&, void* c) {
        // The lambda captures nothing, so the vector travels through the context pointer. The key
        // is built from its length and need not end at a NUL. Returning true lets the walk go on.
        static_cast<std::vector<std::string>*>(c)->emplace_back(key, n);
        return true;
      },
      &order);
  EXPECT_EQ(order, (std::vector<std::string>{"z", "y", "x"}));
  EXPECT_TRUE(one.Remove("y"));
  EXPECT_FALSE(one.Remove("y"));
  EXPECT_EQ(one.Count(), 2u);
  one.Clear();
  EXPECT_TRUE(one.IsEmpty());
  EXPECT_EQ(one.BucketCount(), 1u);
}

TEST(KeyValueMapFile, ExactText) {
  KeyValueTable table;
  // The old text shows that an empty table clears the output as well as returning false.
  CString text = CString::FromUTF8("left over");
  EXPECT_FALSE(KeyValueMapToText(table, text));
  EXPECT_EQ(text.Bytes(), 0u);

  table.Set("K", CString::FromUTF8("V"), true);
  EXPECT_EQ(Text(table), "<?xml version='1.0' encoding='UTF-8' standalone='yes' ?>\n<map>\n"
                         "<item key='K' value='V'/>\n</map>\n");

  KeyValueTable escapes;
  escapes.Set("a&b", CString::FromUTF8("<'\">"), true);
  EXPECT_NE(Text(escapes).find("<item key='a&amp;b' value='&lt;&apos;&quot;&gt;'/>"),
            std::string::npos);
}

TEST(KeyValueMapFile, RoundTripThroughAFile) {
  KeyValueMapFileTempFolder folder;
  KeyValueTable table;
  // Each pair stresses one thing. The literal "&amp;" must be escaped once more, or it would come
  // back as "&". XML readers turn raw tabs and line breaks in attributes into spaces, so these
  // survive only when written as character references.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"file:///a/b.jpg2009032009140509", "b.xml"},
      {"' & < > \"", "' & < > \" &amp; already"},
      {"Grüße/日本", "naïve café ☃"},
      {"spaces  and\ttabs", " leading and trailing "},
      {"line\nbreaks\r\n", "a\tb\nc"},
  };
  for (const auto& [k, v] : cases)
    table.Set(k, CString::FromUTF8(v), true);
  table.Set("dropped", CString(), true);
  ASSERT_TRUE(WriteKeyValueMapFile(table, folder.Dir(), CString::FromUTF8("Index.xml")));

  KeyValueTable back;
  // Reading replaces the table's content, so this entry must be gone and the count must equal the
  // number of cases.
  back.Set("stale", CString::FromUTF8("gone after reading"), true);
  ASSERT_TRUE(ReadKeyValueMapFile(folder.File("Index.xml"), back));
  EXPECT_EQ(back.Count(), cases.size()) << "the empty value is not read back";
  for (const auto& [k, v] : cases)
    EXPECT_EQ(Value(back, k), v) << k;

  // A rewrite with an empty table leaves zero bytes, which read as empty.
  ASSERT_TRUE(WriteKeyValueMapFile(KeyValueTable(), folder.Dir(), CString::FromUTF8("Index.xml")));
  EXPECT_EQ(folder.Read("Index.xml"), "");
  EXPECT_TRUE(ReadKeyValueMapFile(folder.File("Index.xml"), back));
  EXPECT_TRUE(back.IsEmpty());
}

TEST(KeyValueMapFile, ReaderTakesItemsWhereverTheyStand) {
  struct Case {
    const char* name;
    const char* document;
    std::vector<std::pair<std::string, std::string>> expected;
  };
  // An item counts when its name is exactly "item" and both key and value are present and not
  // empty, whatever surrounds it. In the truncated document "a" and "b" are complete and stay,
  // while "c" breaks off inside its value and is dropped. An item whose value needs an external
  // entity is dropped too, and "a" before it is kept.
  const std::vector<Case> cases = {
      {"other root and nesting",
       "<root><x><item key=\"a\" value=\"1\"/></x>\n  <item value='2' key='b' extra='e'/></root>",
       {{"a", "1"}, {"b", "2"}}},
      {"later duplicate wins",
       "<map><item key='a' value='1'/><item key='a' value='2'/></map>",
       {{"a", "2"}}},
      {"missing or empty parts dropped",
       "<map><item key='a'/><item value='v'/><item key='' value='v'/><Item key='c' value='3'/>"
       "<item key='d' value='4'/></map>",
       {{"d", "4"}}},
      {"truncated keeps what came first",
       "<map><item key='a' value='1'/><item key='b' value='2'/><item key='c' val",
       {{"a", "1"}, {"b", "2"}}},
      {"external entity not read",
       "<!DOCTYPE map [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
       "<map><item key='a' value='1'/><item key='b' value='&e;'/></map>",
       {{"a", "1"}}},
      {"not XML", "\x01\x02 junk", {}},
  };
  for (const Case& c : cases) {
    KeyValueTable table;
    ParseKeyValueMapText(CString::FromUTF8(c.document), table);
    // The count comes on top of the lookups because those alone would miss extra entries.
    EXPECT_EQ(table.Count(), c.expected.size()) << c.name;
    for (const auto& [k, v] : c.expected)
      EXPECT_EQ(Value(table, k), v) << c.name;
  }
}

TEST(KeyValueMapFile, FileErrors) {
  KeyValueMapFileTempFolder folder;
  KeyValueTable table;
  table.Set("keep", CString::FromUTF8("me"), true);

  // A missing file leaves the table as it was.
  EXPECT_FALSE(ReadKeyValueMapFile(Tarvo::CFile(), table));
  EXPECT_EQ(Value(table, "keep"), "me");

  // A file over the cap is not read.
  const std::string big = folder.Path() + "/big.xml";
  // The comma expression first creates the empty file, then truncate stretches it to one byte over
  // the cap. No data is written for this, so the test stays quick however large the cap is.
  ASSERT_EQ(::truncate((folder.Write("big.xml", ""), big.c_str()),
                       static_cast<off_t>(kMaxKeyValueMapFileBytes + 1)),
            0);
  EXPECT_FALSE(ReadKeyValueMapFile(folder.File("big.xml"), table));
  EXPECT_EQ(Value(table, "keep"), "me");

  // Names that cannot be a file, and a missing folder, fail to write.
  EXPECT_FALSE(WriteKeyValueMapFile(table, folder.Dir(), CString::FromUTF8("")));
  EXPECT_FALSE(WriteKeyValueMapFile(table, folder.Dir(), CString::FromUTF8("..")));
  EXPECT_FALSE(WriteKeyValueMapFile(table, Tarvo::CDirectory(), CString::FromUTF8("Index.xml")));

  // A failed write keeps the old file: a folder in the way of the name.
  ASSERT_EQ(::mkdir((folder.Path() + "/Taken.xml").c_str(), 0755), 0);
  // A file cannot replace a folder of the same name, so the write fails at its target; the stat
  // below checks that the folder is still there.
  EXPECT_FALSE(WriteKeyValueMapFile(table, folder.Dir(), CString::FromUTF8("Taken.xml")));
  struct stat st;
  ASSERT_EQ(::stat((folder.Path() + "/Taken.xml").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
}

} // namespace
