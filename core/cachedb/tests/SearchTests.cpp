// Tests of the cache search: scope, fields, operators, operands from
// users, and the answers of searches that cannot run.
#include "StoreTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <vector>

#include "core/metadata/Metadata.h"

namespace KelvraCore::test {
namespace {

// The default folder of Find and the one most rows go into. Other folders in these tests are named
// so that their paths begin with this text, to catch a scope that compares paths without minding
// the separator.
const std::string kB = "kelvra:fs:file:///a/b";

/// Sets TZ for the test's lifetime.
class ZoneScope {
public:
  // The old value is copied into a string before the body runs, because setenv may overwrite the
  // storage that getenv's pointer refers to.
  explicit ZoneScope(const char* zone) : fOld(std::getenv("TZ") ? std::getenv("TZ") : "") {
    setenv("TZ", zone, 1);
    // Makes the C library read the new TZ now; localtime_r, unlike localtime, need not do so by
    // itself.
    tzset();
  }
  // Also runs when a failed ASSERT leaves the test early, so the zone does not leak into later
  // tests.
  ~ZoneScope() {
    setenv("TZ", fOld.c_str(), 1);
    tzset();
  }

private:
  std::string fOld;
};

class SearchTest : public StoreTest {
protected:
  // Inserts one item and returns its row id, which Set takes. Metadata is written only when a
  // packet is given, so an item added without one differs from an item whose packet merely lacks a
  // field.
  uint32_t Add(const std::string& folder, const std::string& name, const std::string& packet = "") {
    FakeRecord r(folder + "/" + name, folder);
    r.name = name;
    r.fileUrl = "file:///" + name;
    r.recordId = Insert(r);
    if (!packet.empty()) {
      // Packets are fragments: the prefixes they use must be declared here. The namespace URI
      // identifies a property, so the prefix itself may be any word.
      std::string xmp =
          "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
          "<rdf:Description rdf:about='' xmlns:tessaline='http://ns.adobe.com/photoshop/1.0/' "
          "xmlns:exif='http://ns.adobe.com/exif/1.0/'>" +
          packet + "</rdf:Description></rdf:RDF></x:xmpmeta>";
      r.metadata.reset(new Metadata(xmp.data(), xmp.size()));
      EXPECT_TRUE(store->UpdateMetadata(r));
    }
    return r.recordId;
  }
  std::string Find(std::vector<SearchCondition> conditions, bool any = false, bool subfolders = false,
                   const std::string& folder = kB) {
    QueryResultSetRef set = store->Search(C("fileSystem"), C(folder), conditions, any, subfolders);
    if (!set)
      return "<none>";
    if (!set->IsValid())
      return "<invalid>";
    std::vector<std::string> names;
    while (set->Next()) {
      Tarvo::CString name;
      set->GetName(name);
      names.push_back(S(name));
    }
    set->FreeResult();
    // The tests ask for no row order, so names are sorted by byte. Upper case comes before lower
    // and '%' before 'x', hence "A50%X,a50%b,a50xb" in the expectations.
    std::sort(names.begin(), names.end());
    std::string out;
    for (const std::string& name : names)
      out += (out.empty() ? "" : ",") + name;
    return out;
  }
  // The operator is a plain int so that a test can pass a value that is no operator, such as 12.
  static SearchCondition Cond(const char* field, int op, const std::string& operand = "") {
    SearchCondition c;
    c.searchField = C(field);
    c.operatorType = op;
    c.operand = C(operand);
    return c;
  }
  // Writes columns directly, for values such as exact times and NULL. The assignment goes into the
  // SQL as it stands, so pass only literals written in the tests.
  void Set(uint32_t id, const std::string& assignment) {
    store->ExecuteQuery(("UPDATE FileSystem_Nodes SET " + assignment + " WHERE id = " + std::to_string(id)).c_str());
  }
};

TEST_F(SearchTest, ScopeAndOperandsFromOutside) {
  Add(kB, "a50%b");
  Add(kB, "A50%X");
  // Found by "50%" only if the percent sign acted as a wildcard.
  Add(kB, "a50xb");
  Add(kB + "/c", "deep");
  // Shares the text "/a/b" with the searched folder but lies beside it, so a search with
  // subfolders must leave it out.
  Add("kelvra:fs:file:///a/bc", "sibling");
  // As a LIKE pattern this folder's underscore would match any character, so "/a/b_" would take in
  // "/a/bc" too. The search of this folder below must find "underscore" alone.
  Add("kelvra:fs:file:///a/b_", "underscore");
  using SC = SearchCondition;
  struct Case {
    std::vector<SearchCondition> conditions;
    bool subfolders;
    const char* found;
  } cases[] = {
      {{Cond("filename", SC::kExists)}, false, "A50%X,a50%b,a50xb"},
      {{Cond("filename", SC::kExists)}, true, "A50%X,a50%b,a50xb,deep"},
      // The percent sign matches itself, compared in lower case.
      {{Cond("filename", SC::kContains, "50%")}, false, "A50%X,a50%b"},
      {{Cond("filename", SC::kStartsWith, "a5")}, false, "A50%X,a50%b,a50xb"},
      {{Cond("filename", SC::kEndsWith, "%b")}, false, "a50%b"},
      {{Cond("filename", SC::kDoesNotContain, "%")}, false, "a50xb"},
      {{Cond("filename", SC::kEquals, "x' OR '1'='1")}, true, ""},
      {{Cond("filename", SC::kContains, "\\")}, true, ""},
      {{Cond("filename", SC::kContains, std::string("a\0b", 3))}, true, ""},
      {{Cond("filename", SC::kContains, "\xFF\xFE")}, true, ""},
      {{Cond("filename", SC::kContains, "_")}, true, ""},
      {{Cond("filename", SC::kContains, "xb"), Cond("filename", SC::kContains, "%b")}, false, ""},
      // No conditions, unknown fields and operators: no rows.
      {{}, false, ""},
      {{Cond("nosuchfield", SC::kExists)}, false, ""},
      {{Cond("filename", 12)}, false, ""},
      {{Cond("keyword", SC::kLess, "x")}, false, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Find(c.conditions, false, c.subfolders), c.found) << (c.conditions.empty() ? "" : S(c.conditions[0].operand));
  // The table's last pair of conditions finds nothing when both must hold. With any, "a50xb" meets
  // the first and "a50%b" the second, while "A50%X" meets neither.
  EXPECT_EQ(Find({Cond("filename", SC::kContains, "xb"), Cond("filename", SC::kContains, "%b")}, true),
            "a50%b,a50xb");
  EXPECT_EQ(Find({Cond("filename", SC::kExists)}, false, true, "kelvra:fs:file:///a/b_"), "underscore");
  // Called directly because Find fixes the extension to "fileSystem"; another extension gives a
  // null set, not an empty one.
  EXPECT_EQ(store->Search(C("other"), C(kB), {Cond("filename", SC::kExists)}, false, false), nullptr);
}

TEST_F(SearchTest, ATypedTextWithQuotesWildcardsAndABackslashFindsOnlyTheItemsSoNamed) {
  // Holds a quote, both LIKE wildcards and a final backslash, which could escape whatever follows
  // it. Read as wildcards, '%' could match nothing and '_' a "0", so the decoy "it's 1000done\"
  // would be found.
  const std::string done = "it's 100%_done\\";
  // If its first quote ended the operand, the rest would read as a condition that is true for
  // every row, and the decoys would come back too.
  const std::string quoted = "a\" OR \"1\"=\"1";
  Add(kB, done);
  Add(kB, quoted);
  // What the text would match were its quote, wildcards or backslash read.
  for (const char* decoy : {"its 100x-done", "it's 1000done\\", "it's 100%xdone\\", "a", "1", "b"})
    Add(kB, decoy);
  using SC = SearchCondition;
  for (int op : {SC::kContains, SC::kEquals}) {
    EXPECT_EQ(Find({Cond("filename", op, done)}), done) << op;
    EXPECT_EQ(Find({Cond("filename", op, quoted)}), quoted) << op;
  }
  EXPECT_EQ(Find({Cond("filename", SC::kStartsWith, "a\" OR")}), quoted);
}

TEST_F(SearchTest, DaysAreLocalDays) {
  // In a POSIX TZ string the sign is reversed: minus means ahead of UTC.
  ZoneScope zone("XXX-2"); // two hours east of UTC
  uint32_t before = Add(kB, "before");
  uint32_t first = Add(kB, "first");
  uint32_t last = Add(kB, "last");
  uint32_t after = Add(kB, "after");
  // Only the modified time is NULL, which is neither less nor greater than any day, so this item
  // is missing from all the datemodified answers.
  Set(Add(kB, "undated"), "modified = NULL");
  // Stored times are UTC. Two hours ahead, 21:59:59 on the 4th is 23:59:59 local, the last second
  // before the 5th, and 22:00:00 is the 5th's first. The four rows sit on either side of both ends
  // of that local day.
  Set(before, "bestCreated = '2008-03-04 21:59:59', modified = '2008-03-04 21:59:59'");
  Set(first, "bestCreated = '2008-03-04 22:00:00', modified = '2008-03-04 22:00:00'");
  Set(last, "bestCreated = '2008-03-05 21:59:59', modified = '2008-03-05 21:59:59'");
  Set(after, "bestCreated = '2008-03-05 22:00:00', modified = '2008-03-05 22:00:00'");
  using SC = SearchCondition;
  EXPECT_EQ(Find({Cond("datecreated", SC::kEquals, "2008-3-5")}), "first,last");
  EXPECT_EQ(Find({Cond("datecreated", SC::kDoesNotEqual, "2008/03/05")}), "after,before,undated");
  // Greater means after the whole day: "last", at 23:59:59 local on the 5th, is not found, though
  // it is later than that day's midnight.
  EXPECT_EQ(Find({Cond("datemodified", SC::kGreater, "2008-3-5")}), "after");
  EXPECT_EQ(Find({Cond("datemodified", SC::kLess, "2008-3-5")}), "before");
  EXPECT_EQ(Find({Cond("datemodified", SC::kLessThanOrEqual, "2008-3-5")}), "before,first,last");
  EXPECT_EQ(Find({Cond("datecreated", SC::kGreaterThanOrEqual, "2008.3.5")}), "after,first,last");
  // An operand that is no date gives a valid set without rows, not an error.
  EXPECT_EQ(Find({Cond("datecreated", SC::kEquals, "March")}), "");
  Tarvo::CString start, end;
  ASSERT_TRUE(SqlStore::GetUtcDayBounds(C("2008-3-5"), start, &end));
  // The bounds are written without leading zeros, so they must be compared as this exact text.
  EXPECT_EQ(S(start), "2008-3-4 22:0:0");
  EXPECT_EQ(S(end), "2008-3-5 22:0:0");
}

// A day's bounds start at the zone's first moment of that day, across
// clock changes and days written past the month's end.
TEST(DayBoundsTest, LocalMidnightInZones) {
  // Starts are UTC times of local midnight: five hours on in EST5EDT in March, four in July under
  // summer time. February 2008 has 29 days, so "2008-2-31" runs two days over and becomes March 2.
  struct Case {
    const char* zone;
    const char* date;
    const char* start;
    const char* end;
  } cases[] = {
      {"EST5EDT", "2008-3-5", "2008-3-5 5:0:0", "2008-3-6 5:0:0"},
      {"EST5EDT", "2008-7-1", "2008-7-1 4:0:0", "2008-7-2 4:0:0"},
      {"EST5EDT", "2008-2-31", "2008-3-2 5:0:0", "2008-3-3 5:0:0"},
      {"Europe/Berlin", "2008-3-30", "2008-3-29 23:0:0", "2008-3-30 23:0:0"},
      {"Europe/Berlin", "2008-10-26", "2008-10-25 22:0:0", "2008-10-26 22:0:0"},
      // Clocks went from 00:00 to 01:00: the day starts an hour late.
      {"America/Sao_Paulo", "2018-11-4", "2018-11-4 3:0:0", "2018-11-5 3:0:0"},
      {"America/Sao_Paulo", "2019-2-17", "2019-2-17 3:0:0", "2019-2-18 3:0:0"},
  };
  for (const Case& c : cases) {
    ZoneScope zone(c.zone);
    Tarvo::CString start, end;
    ASSERT_TRUE(SqlStore::GetUtcDayBounds(C(c.date), start, &end)) << c.zone << " " << c.date;
    EXPECT_EQ(S(start), c.start) << c.zone << " " << c.date;
    EXPECT_EQ(S(end), c.end) << c.zone << " " << c.date;
  }
}

// Store threads turn dates to local ones at the same time as each other.
TEST(DayBoundsTest, SameAnswerOnConcurrentThreads) {
  // Set before the threads start and restored after they are joined, since changing the
  // environment while other threads read it is a data race.
  ZoneScope zone("Europe/Berlin");
  // Sized up front and never grown, so the references the threads hold stay valid. Each thread
  // writes only its own element, which needs no lock.
  std::vector<std::string> answers(4);
  std::vector<std::thread> threads;
  for (std::string& answer : answers)
    threads.emplace_back([&answer] {
      for (int i = 0; i < 50; ++i) {
        Tarvo::CString start;
        if (SqlStore::GetUtcDayBounds(C("2008-3-30"), start, nullptr))
          answer = S(start);
      }
    });
  for (std::thread& thread : threads)
    thread.join();
  for (const std::string& answer : answers)
    EXPECT_EQ(answer, "2008-3-29 23:0:0");
}

TEST_F(SearchTest, KeywordsMetadataAndSwatches) {
  Add(kB, "beach", "<tessaline:Keywords><rdf:Bag><rdf:li>Beach</rdf:li><rdf:li>Sun_Set</rdf:li></rdf:Bag>"
                   "</tessaline:Keywords><exif:ExposureMode>1</exif:ExposureMode>");
  Add(kB, "city", "<tessaline:Keywords><rdf:Bag><rdf:li>City</rdf:li></rdf:Bag></tessaline:Keywords>");
  Add(kB, "flash", "<exif:Flash rdf:parseType='Resource'><exif:Fired>True</exif:Fired></exif:Flash>");
  // Has no packet: it counts as having no keyword, yet is left out of the "flash" kDoesNotExist
  // answer.
  Add(kB, "plain");
  using SC = SearchCondition;
  // Negative keyword operators judge all of an item's keywords together: "beach" also holds
  // Sun_Set, which differs from the operand, but kDoesNotEqual "beach" still leaves the item out.
  struct Case {
    SearchCondition condition;
    const char* found;
  } cases[] = {
      {Cond("keyword", SC::kExists), "beach,city"},
      {Cond("keyword", SC::kDoesNotExist), "flash,plain"},
      {Cond("keyword", SC::kEquals, "BEACH"), "beach"},
      {Cond("keyword", SC::kDoesNotEqual, "beach"), "city,flash,plain"},
      {Cond("keyword", SC::kContains, "IT"), "city"},
      {Cond("keyword", SC::kContains, "SUN_"), "beach"},
      {Cond("keyword", SC::kDoesNotContain, "i"), "beach,flash,plain"},
      {Cond("keyword", SC::kStartsWith, "be"), "beach"},
      {Cond("keyword", SC::kEndsWith, "ty"), "city"},
      // Metadata fields need a metadata row, even to say it is missing.
      {Cond("flash", SC::kDoesNotExist), "beach,city"},
      {Cond("flash", SC::kEquals, "0"), "flash"},
      {Cond("exposureMode", SC::kEquals, "1"), "beach"},
      {Cond("focalLength", SC::kGreater, "x'; DROP TABLE Keywords; --"), ""},
      {Cond("swatchName", SC::kExists), ""},
      {Cond("colorMode", SC::kExists), ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Find({c.condition}), c.found) << S(c.condition.searchField) << " " << c.condition.operatorType << " "
                                            << S(c.condition.operand);
  // Any also joins conditions of different kinds: "city" comes in by its keyword and "flash" by
  // its metadata, while "beach" has metadata but no flash.
  EXPECT_EQ(Find({Cond("keyword", SC::kEquals, "city"), Cond("flash", SC::kExists)}, true), "city,flash");
}

// A search run again, as a folder walk runs the same one for each folder,
// finds the rows written since and none of another folder's; more texts
// than a thread keeps ready leave every one of them answering right.
TEST_F(SearchTest, ASearchRunAgainFindsTheRowsWrittenSince) {
  using SC = SearchCondition;
  const std::string other = "kelvra:fs:file:///a/other";
  Add(kB, "x1");
  Add(other, "x9");
  EXPECT_EQ(Find({Cond("filename", SC::kContains, "x")}), "x1");
  Add(kB, "x2");
  EXPECT_EQ(Find({Cond("filename", SC::kContains, "x")}), "x1,x2");
  EXPECT_EQ(Find({Cond("filename", SC::kContains, "x")}, false, false, other), "x9");
  for (int n = 0; n < 20; ++n) {
    // Each round repeats one condition n + 1 times, so the search differs in length from round to
    // round while the rows it must find stay the same.
    std::vector<SearchCondition> conditions(static_cast<size_t>(n + 1), Cond("filename", SC::kContains, "x"));
    EXPECT_EQ(Find(conditions), "x1,x2") << n;
  }
  EXPECT_EQ(Find({Cond("filename", SC::kEndsWith, "2")}), "x2");
  EXPECT_EQ(Find({Cond("filename", SC::kContains, "x")}), "x1,x2");
}

TEST_F(SearchTest, SearchThatCannotRunIsNotValid) {
  Add(kB, "x");
  // With the store closed, Search still returns a set, but one that is not valid, so a caller can
  // tell this from a search that found nothing.
  store->Close();
  EXPECT_EQ(Find({Cond("filename", SearchCondition::kExists)}), "<invalid>");
  store->Open();
  // The row outlives the close, and the same search runs again once the store is open.
  EXPECT_EQ(Find({Cond("filename", SearchCondition::kExists)}), "x");
}

} // namespace
} // namespace KelvraCore::test
