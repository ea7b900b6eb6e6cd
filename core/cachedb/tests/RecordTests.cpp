// Tests of node record reads and writes and of the sets that bring rows
// back.
#include "StoreTestSupport.h"

#include <algorithm>
#include <map>
#include <thread>

#include "core/cachedb/SqlResultSets.h"

#include "core/metadata/Metadata.h"
#include "framework/runtime/CError.h"

namespace KelvraCore::test {
namespace {

// The root is 18 characters long, which the 4,000-character path below counts on. It is also the
// form in which a top-level parent is stored in FileSystem_Nodes.
const char kRecordRoot[] = "kelvra:fs:file:///";
// 2008-05-01 12:30:00 UTC in seconds since 1904.
constexpr uint64_t kMay2008 = 3292489800ull;

// Calls one text getter through a member pointer. The output starts as "stale", so a getter that
// leaves its argument alone shows up as "stale"; an expected "" therefore proves that the getter
// cleared the string.
std::string Text(BasicResultSet& set, void (BasicResultSet::*getter)(Tarvo::CString&)) {
  Tarvo::CString out("stale");
  (set.*getter)(out);
  return S(out);
}
// Does the same for numbers. T is deduced from the getter's parameter, so a signed column comes
// back signed and -1 can be compared directly. The starting 77 is what an untouched output would
// show.
template <typename T> T Number(BasicResultSet& set, void (BasicResultSet::*getter)(T&)) {
  T out = 77;
  (set.*getter)(out);
  return out;
}

// Fills the record in stages: the insert, then four updates that bring in the fields set just
// before them. The finished row is then read once by id and once by path and compared getter by
// getter.
TEST_F(StoreTest, RecordRoundTripKeepsEveryValueWhole) {
  // 18 characters of root, 7 of "photos/" and 3,975 of "p" make exactly 4,000, so a path cut short
  // on the way to the table or back would fail the comparison.
  FakeRecord r(std::string(kRecordRoot) + "photos/" + std::string(3975, 'p'), std::string(kRecordRoot) + "photos");
  ASSERT_EQ(r.path.size(), 4000u);
  for (int i = 0; i < 1000; ++i)
    r.name += "\xC3\xA9"; // 1,000 characters, 2,000 bytes
  r.fileUrl = "file:///photos/p";
  r.displayPath = "/photos/p";
  r.sortName = "sort";
  r.created = 11;
  r.modified = kMay2008;
  // Larger than 32 bits can hold: a size cut to 32 bits would read back as 705032704.
  r.size = 5000000000ull;
  r.capabilities = 0x12;
  r.itemFlags = 0x34;
  r.immediateDescriptors = 0x1;
  r.itemCookie = "item";
  r.immediateCookie = std::string(1000, 'c');
  uint32_t id = Insert(r);
  ASSERT_NE(id, 0u);
  // The id is copied into the record by hand, because the updates that follow are meant for the
  // row just inserted and not for a new one.
  r.recordId = id;
  r.fileFormat = "JPEG file";
  r.mimeType = "image/jpeg";
  r.contentCapabilities = 0x400;
  r.contentThumbDescriptors = 3;
  r.pageCount = 12;
  r.tooltip = "tip";
  r.mediaType = 2;
  r.itemContentCookie = "content";
  ASSERT_TRUE(store->UpdateItemContent(r));
  r.label = "Red";
  // A negative rating checks that the column and its getter keep the sign.
  r.rating = -1;
  r.rotation = 6;
  r.width = 4000;
  r.height = 3000;
  r.xResolution = 300;
  r.yResolution = 240;
  r.colorMode = 3;
  r.colorProfile = "sRGB IEC61966-2.1";
  r.bitDepth = "8";
  // Only the number fields are filled in here. On reading, the date is expected with its date,
  // time and time zone flags all set and a tzSign of 0, which is UTC.
  r.bestCreation.year = 2008;
  r.bestCreation.month = 5;
  r.bestCreation.day = 1;
  r.bestCreation.hour = 12;
  r.bestCreation.minute = 30;
  r.quickMetadataCookie = "0123456789";
  ASSERT_TRUE(store->UpdateQuickMetadata(r));
  r.thumbnailCookie = "thumb";
  // The value grows from 1 to 3 to 7 over the three image updates. The 7 expected at the end is
  // set only before UpdateFullsize, so it has to come from that last write.
  r.availableImages = 1;
  ASSERT_TRUE(store->UpdateThumbnail(r));
  r.previewCookie = "preview";
  r.availableImages = 3;
  ASSERT_TRUE(store->UpdatePreview(r));
  r.fullsizeCookie = "full";
  r.availableImages = 7;
  ASSERT_TRUE(store->UpdateFullsize(r));

  // A non-zero id wins over the path: "ignored" names no row, yet the record is found. With id 0
  // the path alone has to find it. Both ways must give the same columns.
  for (bool byId : {true, false}) {
    BasicResultSetRef set = byId ? store->LoadRecord(C("fileSystem"), id, C("ignored"))
                                 : store->LoadRecord(C("fileSystem"), 0, C(r.path));
    ASSERT_TRUE(set->IsValid());
    ASSERT_TRUE(set->Next());
    BasicResultSet& s = *set;
    EXPECT_EQ(Number(s, &BasicResultSet::GetId), id);
    EXPECT_EQ(Text(s, &BasicResultSet::GetPath), r.path);
    EXPECT_EQ(Text(s, &BasicResultSet::GetName), r.name);
    EXPECT_EQ(Text(s, &BasicResultSet::GetParentPath), r.parent);
    EXPECT_EQ(Text(s, &BasicResultSet::GetFileUrl), r.fileUrl);
    EXPECT_EQ(Text(s, &BasicResultSet::GetDisplayPath), r.displayPath);
    EXPECT_EQ(Number(s, &BasicResultSet::GetCreatedOrig), 11u);
    EXPECT_EQ(Number(s, &BasicResultSet::GetModifiedOrig), kMay2008);
    EXPECT_EQ(Number(s, &BasicResultSet::GetSize), 5000000000ull);
    EXPECT_EQ(Text(s, &BasicResultSet::GetSortName), "sort");
    EXPECT_EQ(Number(s, &BasicResultSet::GetCapabilities), 0x12u);
    // The value written as itemFlags comes back through GetDescriptors; the two names stand for
    // one stored value.
    EXPECT_EQ(Number(s, &BasicResultSet::GetDescriptors), 0x34u);
    EXPECT_EQ(Number(s, &BasicResultSet::GetImmediateDescriptors), 1u);
    EXPECT_EQ(Text(s, &BasicResultSet::GetDocKind), "JPEG file");
    EXPECT_EQ(Text(s, &BasicResultSet::GetMimeType), "image/jpeg");
    EXPECT_EQ(Number(s, &BasicResultSet::GetContentCapabilities), 0x400u);
    EXPECT_EQ(Number(s, &BasicResultSet::GetContentThumbDescriptors), 3u);
    EXPECT_EQ(Number(s, &BasicResultSet::GetPageCount), 12u);
    EXPECT_EQ(Text(s, &BasicResultSet::GetTooltip), "tip");
    EXPECT_EQ(Number(s, &BasicResultSet::GetMediaType), 2u);
    EXPECT_EQ(Text(s, &BasicResultSet::GetLabel), "Red");
    EXPECT_EQ(Number(s, &BasicResultSet::GetRating), -1);
    EXPECT_EQ(Number(s, &BasicResultSet::GetRotation), 6u);
    EXPECT_EQ(Number(s, &BasicResultSet::GetWidth), 4000u);
    EXPECT_EQ(Number(s, &BasicResultSet::GetHeight), 3000u);
    EXPECT_EQ(Number(s, &BasicResultSet::GetXResolution), 300u);
    EXPECT_EQ(Number(s, &BasicResultSet::GetYResolution), 240u);
    EXPECT_EQ(Number(s, &BasicResultSet::GetColorMode), 3);
    EXPECT_EQ(Text(s, &BasicResultSet::GetColorProfile), "sRGB IEC61966-2.1");
    EXPECT_EQ(Text(s, &BasicResultSet::GetBitDepth), "8");
    EXPECT_EQ(Number(s, &BasicResultSet::GetAvailableImages), 7u);
    XMP_DateTime created;
    s.GetCreated(created);
    EXPECT_EQ(created.year, 2008);
    EXPECT_EQ(created.month, 5);
    EXPECT_EQ(created.day, 1);
    EXPECT_EQ(created.hour, 12);
    EXPECT_EQ(created.minute, 30);
    EXPECT_TRUE(created.hasDate && created.hasTime && created.hasTimeZone);
    EXPECT_EQ(created.tzSign, 0);
    EXPECT_EQ(Text(s, &BasicResultSet::GetItemCookie), "item");
    EXPECT_EQ(Text(s, &BasicResultSet::GetItemContentCookie), "content");
    EXPECT_EQ(Text(s, &BasicResultSet::GetImmediateCookie), r.immediateCookie);
    // Only the length is compared for this cookie: "0123456789" must come back as 10.
    Tarvo::CString quick;
    s.GetQuickMetadataCookie(quick);
    EXPECT_EQ(quick.Count(), 10u);
    EXPECT_EQ(Text(s, &BasicResultSet::GetThumbnailCookie), "thumb");
    EXPECT_EQ(Text(s, &BasicResultSet::GetPreviewCookie), "preview");
    EXPECT_EQ(Text(s, &BasicResultSet::GetFullsizeCookie), "full");
    // This cookie is never given a value, so it must read as empty text and not as the "stale"
    // that Text starts with.
    EXPECT_EQ(Text(s, &BasicResultSet::GetChildrenCookie), "");
    // An id or a path selects one row at most. After FreeResult the set must still answer Next
    // with false instead of touching rows it has given up.
    EXPECT_FALSE(set->Next());
    set->FreeResult();
    EXPECT_FALSE(set->Next());
  }
  // Modification dates are stored in UTC.
  EXPECT_EQ(Value("SELECT modified FROM FileSystem_Nodes"), "2008-05-01 12:30:00");
}

// Two records under one parent, one with content and quick metadata and one merely inserted, show
// what a getter gives for a column without a value: 1 for the page count, -1 for the colour mode,
// 0 for the width and empty text.
TEST_F(StoreTest, MissingValuesReadAsTheirStartingValues) {
  FakeRecord full("kelvra:fs:file:///d/a", "kelvra:fs:file:///d");
  uint32_t fullId = Insert(full);
  full.recordId = fullId;
  full.pageCount = 9;
  full.tooltip = "t";
  store->UpdateItemContent(full);
  full.colorMode = 5;
  full.width = 10;
  full.label = "L";
  store->UpdateQuickMetadata(full);
  FakeRecord empty("kelvra:fs:file:///d/b", "kelvra:fs:file:///d");
  Insert(empty);

  BasicResultSetRef set = store->LoadChildren(C("fileSystem"), C("kelvra:fs:file:///d"));
  int rows = 0;
  while (set->Next()) {
    ++rows;
    uint32_t id = Number(*set, &BasicResultSet::GetId);
    // The order of children is not assumed, so the id decides which expectations apply to the row.
    bool isFull = id == fullId;
    EXPECT_EQ(Number(*set, &BasicResultSet::GetPageCount), isFull ? 9u : 1u);
    EXPECT_EQ(Number(*set, &BasicResultSet::GetColorMode), isFull ? 5 : -1);
    EXPECT_EQ(Number(*set, &BasicResultSet::GetWidth), isFull ? 10u : 0u);
    EXPECT_EQ(Text(*set, &BasicResultSet::GetLabel), isFull ? "L" : "");
    EXPECT_EQ(Text(*set, &BasicResultSet::GetThumbnailCookie), "");
    XMP_DateTime created;
    // A year of 1 is put in first, so the 0 expected afterwards shows that GetCreated resets the
    // whole date when none is stored. Neither record was given a date, so this holds for both
    // rows.
    created.year = 1;
    set->GetCreated(created);
    EXPECT_FALSE(created.hasDate);
    EXPECT_EQ(created.year, 0);
  }
  // Without this count the test would pass even if the set held no rows and the loop never ran.
  EXPECT_EQ(rows, 2);
}

// The same path and parent go into both tables. FileSystem_Nodes replaces the short parent
// "kelvra:fs:file:/" with the full root path, while Ext_Nodes keeps the parent as given.
TEST_F(StoreTest, RootParentIsStoredAsTheRootPath) {
  FakeRecord top("kelvra:fs:file:///home", "kelvra:fs:file:/");
  Insert(top);
  FakeRecord other("kelvra:fs:file:///home", "kelvra:fs:file:/");
  other.extension = "other";
  Insert(other);
  EXPECT_EQ(Value("SELECT parentPath FROM FileSystem_Nodes"), kRecordRoot);
  // The hash has to be taken from the replaced parent, not from the text passed in; otherwise path
  // and hash in one row would disagree.
  EXPECT_EQ(Value("SELECT parentPathHash FROM FileSystem_Nodes"), std::to_string(Crc(kRecordRoot)));
  EXPECT_EQ(Value("SELECT parentPath FROM Ext_Nodes"), "kelvra:fs:file:/");
  // Asking with the full root must find the record although it was inserted with the short form of
  // the parent.
  BasicResultSetRef children = store->LoadChildren(C("fileSystem"), C(kRecordRoot));
  ASSERT_TRUE(children->Next());
  EXPECT_EQ(Text(*children, &BasicResultSet::GetPath), "kelvra:fs:file:///home");
  // Children leave out the preview and full-size cookies.
  EXPECT_EQ(Text(*children, &BasicResultSet::GetPreviewCookie), "");
}

TEST_F(StoreTest, SecondInsertOfAPathAnswersFalseAndChangesNothing) {
  FakeRecord first("kelvra:fs:file:///same", kRecordRoot);
  first.name = "first";
  uint32_t id = Insert(first);
  FakeRecord second = first;
  second.name = "second";
  uint32_t again = 0;
  // The refused insert still fills in the id, that of the row already holding the path, so a
  // caller can go on with the existing record.
  EXPECT_FALSE(store->InsertRecord(second, again));
  EXPECT_EQ(again, id);
  EXPECT_EQ(Value("SELECT name FROM FileSystem_Nodes"), "first");
  EXPECT_EQ(store->CountRecords(C("fileSystem"), false), 1u);

  // Paths differing in case are two records; an element without a record
  // is inserted by UpdateRecord.
  FakeRecord upper("kelvra:fs:file:///SAME", kRecordRoot);
  // No id is set on this record. The first call finds no row, inserts one and answers true; the
  // second meets the stored path and answers false, leaving the count at 2.
  EXPECT_TRUE(store->UpdateRecord(upper));
  EXPECT_FALSE(store->UpdateRecord(upper));
  EXPECT_EQ(store->CountRecords(C("fileSystem"), false), 2u);
}

// A new record takes its item content in the same insert; a path already
// stored keeps its row, content included, and says nothing was written.
TEST_F(StoreTest, InsertWithItemContentWritesBothOrNeither) {
  // The same steps run against both tables, since the insert has to treat them alike.
  for (const char* extension : {"fileSystem", "other"}) {
    SCOPED_TRACE(extension);
    FakeRecord r(std::string(kRecordRoot) + "content-" + extension, kRecordRoot);
    r.extension = extension;
    r.name = "first";
    r.itemCookie = "item";
    r.fileFormat = "JPEG file";
    r.mimeType = "image/jpeg";
    r.contentCapabilities = 0x400;
    r.contentThumbDescriptors = 3;
    r.pageCount = 2;
    r.tooltip = "tip";
    r.mediaType = 1;
    r.itemContentCookie = "content";
    uint32_t id = 0;
    bool written = false;
    ASSERT_TRUE(store->InsertRecordWithItemContent(r, id, written));
    EXPECT_TRUE(written);
    ASSERT_NE(id, 0u);

    // Same path, but a different name and MIME type. Finding "first" and "image/jpeg" below shows
    // that neither the item columns nor the content columns were overwritten.
    FakeRecord again = r;
    again.name = "second";
    again.mimeType = "image/png";
    uint32_t existing = 0;
    // The flag is still true from the first call, so the check after this one shows that the store
    // sets it to false and does not merely leave it alone.
    EXPECT_FALSE(store->InsertRecordWithItemContent(again, existing, written));
    EXPECT_FALSE(written);
    EXPECT_EQ(existing, id);

    BasicResultSetRef set = store->LoadRecord(C(extension), id, C("ignored"));
    ASSERT_TRUE(set->IsValid());
    ASSERT_TRUE(set->Next());
    EXPECT_EQ(Text(*set, &BasicResultSet::GetName), "first");
    EXPECT_EQ(Text(*set, &BasicResultSet::GetItemCookie), "item");
    EXPECT_EQ(Text(*set, &BasicResultSet::GetDocKind), "JPEG file");
    EXPECT_EQ(Text(*set, &BasicResultSet::GetMimeType), "image/jpeg");
    EXPECT_EQ(Number(*set, &BasicResultSet::GetContentCapabilities), 0x400u);
    EXPECT_EQ(Number(*set, &BasicResultSet::GetContentThumbDescriptors), 3u);
    EXPECT_EQ(Number(*set, &BasicResultSet::GetPageCount), 2u);
    EXPECT_EQ(Text(*set, &BasicResultSet::GetTooltip), "tip");
    EXPECT_EQ(Number(*set, &BasicResultSet::GetMediaType), 1u);
    EXPECT_EQ(Text(*set, &BasicResultSet::GetItemContentCookie), "content");
    set->FreeResult();
  }
}

// New records written together take their item content and the ids from
// the first on, each its own (a name with bytes that are not UTF-8
// among them); a batch holding a path already stored answers false, the
// stored row left as it was; other tables are not written together.
TEST_F(StoreTest, NewRecordsWrittenTogetherTakeTheirOwnIdsAndContent) {
  std::vector<FakeRecord> made;
  // The bytes 0xFF and 0xFE never occur in UTF-8, so the second path must be stored and found
  // again as plain bytes.
  for (const std::string leaf : {"a.jpg", "b\xff\xfe.jpg", "c.jpg"}) {
    FakeRecord r(std::string(kRecordRoot) + "together/" + leaf, std::string(kRecordRoot) + "together");
    // The size before push_back serves as the index: the records get the names "name 0" to "name
    // 2" and the page counts 1 to 3, which makes a value landing in the wrong row visible.
    r.name = "name " + std::to_string(made.size());
    r.fileFormat = "JPEG file";
    r.mimeType = "image/jpeg";
    r.pageCount = static_cast<uint32_t>(made.size() + 1);
    r.itemContentCookie = "content " + std::to_string(made.size());
    made.push_back(r);
  }
  // The pointers are collected in a second loop because a push_back on the vector may move its
  // elements and leave earlier pointers dangling.
  std::vector<const PersistentRecord*> records;
  for (const FakeRecord& r : made)
    records.push_back(&r);
  std::vector<uint32_t> ids;
  ASSERT_TRUE(store->InsertRecordsWithItemContent(records, ids));
  ASSERT_EQ(ids.size(), 3u);
  for (size_t i = 0; i < made.size(); ++i) {
    SCOPED_TRACE(i);
    // Loading by path and then comparing the id ties ids[i] to records[i]. Loading by id would not
    // notice two ids handed out in swapped order.
    BasicResultSetRef byPath = store->LoadRecord(C("fileSystem"), 0, C(made[i].path));
    ASSERT_TRUE(byPath->IsValid());
    ASSERT_TRUE(byPath->Next());
    EXPECT_EQ(Number(*byPath, &BasicResultSet::GetId), ids[i]);
    EXPECT_EQ(Text(*byPath, &BasicResultSet::GetName), made[i].name);
    EXPECT_EQ(Text(*byPath, &BasicResultSet::GetDocKind), "JPEG file");
    EXPECT_EQ(Number(*byPath, &BasicResultSet::GetPageCount), i + 1);
    EXPECT_EQ(Text(*byPath, &BasicResultSet::GetItemContentCookie), made[i].itemContentCookie);
    byPath->FreeResult();
  }

  // A new path is put before a stored one, so the batch is refused because of its second record.
  FakeRecord fresh(std::string(kRecordRoot) + "together/d.jpg", std::string(kRecordRoot) + "together");
  FakeRecord again = made[1];
  again.name = "changed";
  EXPECT_FALSE(store->InsertRecordsWithItemContent({&fresh, &again}, ids));
  // The vector still held the three ids of the first batch; a refused batch has to empty it, so
  // that old ids are not taken for new ones.
  EXPECT_TRUE(ids.empty());
  BasicResultSetRef kept = store->LoadRecord(C("fileSystem"), 0, C(made[1].path));
  ASSERT_TRUE(kept->Next());
  EXPECT_EQ(Text(*kept, &BasicResultSet::GetName), "name 1");
  kept->FreeResult();

  // Batches are written for the fileSystem table alone. For another extension the call answers
  // false and writes no row, so a caller has to insert such records one by one.
  FakeRecord other(std::string(kRecordRoot) + "other/e.jpg", std::string(kRecordRoot) + "other");
  other.extension = "other";
  EXPECT_FALSE(store->InsertRecordsWithItemContent({&other, &other}, ids));
  EXPECT_EQ(store->CountRecords(C("other"), false), 0u);
}

// A statement after a larger one takes nothing of its values: a column
// given before and left empty now is stored empty.
TEST_F(StoreTest, NewRecordsWrittenAfterALargerBatchKeepOnlyTheirOwnValues) {
  // Three rows with format, MIME type and a page count of 7 go first. If the single-row statement
  // afterwards kept any bound value, it would be one of these.
  std::vector<FakeRecord> first;
  for (int i = 0; i < 3; ++i) {
    FakeRecord r(std::string(kRecordRoot) + "before/" + std::to_string(i) + ".jpg",
                 std::string(kRecordRoot) + "before");
    r.fileFormat = "JPEG file";
    r.mimeType = "image/jpeg";
    r.pageCount = 7;
    first.push_back(r);
  }
  std::vector<uint32_t> ids;
  ASSERT_TRUE(store->InsertRecordsWithItemContent({&first[0], &first[1], &first[2]}, ids));
  // Format and MIME type are left unset on purpose, so any text read back for them would come from
  // the earlier batch.
  FakeRecord plain(std::string(kRecordRoot) + "after/plain", std::string(kRecordRoot) + "after");
  ASSERT_TRUE(store->InsertRecordsWithItemContent({&plain}, ids));
  ASSERT_EQ(ids.size(), 1u);
  BasicResultSetRef set = store->LoadRecord(C("fileSystem"), 0, C(plain.path));
  ASSERT_TRUE(set->Next());
  EXPECT_EQ(Number(*set, &BasicResultSet::GetId), ids[0]);
  EXPECT_EQ(Text(*set, &BasicResultSet::GetDocKind), "");
  EXPECT_EQ(Text(*set, &BasicResultSet::GetMimeType), "");
  // Compared with the record's own page count, since the value to rule out is the 7 of the larger
  // batch.
  EXPECT_EQ(Number(*set, &BasicResultSet::GetPageCount), plain.pageCount);
  set->FreeResult();
}

// The comparison with "fileSystem" is exact and case counts. "FileSystem", "filesystem" and the
// empty string all lead to Ext_Nodes, as any unknown extension does.
TEST_F(StoreTest, ExtensionNameChoosesTheTables) {
  struct Case {
    const char* extension;
    const char* table;
  } cases[] = {{"fileSystem", "FileSystem_Nodes"}, {"FileSystem", "Ext_Nodes"}, {"filesystem", "Ext_Nodes"},
               {"", "Ext_Nodes"}};
  for (const Case& c : cases) {
    // The store is emptied before each case, so the same path can be inserted again and a count of
    // 1 can only mean this case's row.
    ASSERT_TRUE(store->Clear());
    FakeRecord r("x:1", "x:");
    r.extension = c.extension;
    uint32_t id = Insert(r);
    EXPECT_EQ(Value(std::string("SELECT COUNT(*) FROM ") + c.table), "1") << c.extension;
    // Reading must choose the table by the same rule as writing, or the id would be looked up in
    // the wrong one.
    EXPECT_TRUE(store->LoadRecord(C(c.extension), id, C(""))->Next()) << c.extension;
    r.recordId = id;
    r.label = "blue";
    store->UpdateQuickMetadata(r); // writes "EXT_Nodes" for other extensions
    EXPECT_EQ(Value(std::string("SELECT label FROM ") + c.table), "blue") << c.extension;
  }
}

// One record is updated over and over, so a date outside the stored range must also replace the
// value of the case before it: 2031 has to turn the columns written for 2008 back into NULL.
TEST_F(StoreTest, WrittenDatesAndNulls) {
  // The created column keeps the time as given, while bestCreated keeps only the day, as local
  // midnight in UTC. 1950-01-01 falls in standard time, five hours behind, and gives 05:00;
  // 2008-07-04 falls in daylight time, four hours behind, and gives 04:00. The expected values
  // hold only while the process runs in that zone.
  struct Case {
    int year, month, day, hour, minute;
    const char* created;
    const char* best; // local midnight in EST5EDT, as UTC
  } cases[] = {
      {1949, 12, 31, 0, 0, nullptr, nullptr},
      {1950, 1, 1, 15, 30, "1950-01-01 15:30:00", "1950-01-01 05:00:00"},
      {2008, 7, 4, 9, 0, "2008-07-04 09:00:00", "2008-07-04 04:00:00"},
      {2031, 1, 1, 0, 0, nullptr, nullptr},
  };
  FakeRecord r("kelvra:fs:file:///dates", kRecordRoot);
  r.recordId = Insert(r);
  for (const Case& c : cases) {
    // A fresh value for each case keeps fields of the previous date from carrying over.
    r.bestCreation = XMP_DateTime();
    r.bestCreation.year = c.year;
    r.bestCreation.month = c.month;
    r.bestCreation.day = c.day;
    r.bestCreation.hour = c.hour;
    r.bestCreation.minute = c.minute;
    r.bestCreation.hasDate = r.bestCreation.hasTime = true;
    ASSERT_TRUE(store->UpdateQuickMetadata(r));
    auto row = Rows("SELECT created IS NULL, bestCreated IS NULL, created, bestCreated, width IS NULL, "
                    "label IS NULL, rating FROM FileSystem_Nodes")[0];
    EXPECT_EQ(row[0], c.created ? "0" : "1") << c.year;
    EXPECT_EQ(row[1], c.best ? "0" : "1") << c.year;
    // Text is compared only where a date is expected; for the other cases the IS NULL columns
    // above have already said all there is.
    if (c.created) {
      EXPECT_EQ(row[2], c.created);
      EXPECT_EQ(row[3], c.best);
    }
    // Width and label were never set, and they must be stored as NULL and not as 0 or empty text.
    EXPECT_EQ(row[4], "1");
    EXPECT_EQ(row[5], "1");
  }

  // The seconds count from 1904, so 0 is a real date and is stored. A time in 2037 and the largest
  // 64-bit number are too late for the date column and become NULL there.
  struct Modified {
    uint64_t seconds;
    const char* stored;
  } modified[] = {{0, "1904-01-01 00:00:00"},
                  {kMay2008, "2008-05-01 12:30:00"},
                  {4197830400ull, nullptr}, // 2037
                  {~0ull, nullptr}};
  for (const Modified& m : modified) {
    r.modified = m.seconds;
    // The record has its id by now, so this is an update of the one row and answers true each
    // time.
    ASSERT_TRUE(store->UpdateRecord(r));
    EXPECT_EQ(Value("SELECT modified IS NULL FROM FileSystem_Nodes"), m.stored ? "0" : "1");
    if (m.stored) {
      EXPECT_EQ(Value("SELECT modified FROM FileSystem_Nodes"), m.stored);
    }
    // The raw number is kept whatever happens to the date column. The last case,
    // 18446744073709551615, fits only an unsigned 64-bit column.
    EXPECT_EQ(Value("SELECT modifiedOrig FROM FileSystem_Nodes"), std::to_string(m.seconds));
  }
}

// UpdateCookies writes the full-size cookie only while the persist setting is on; the thumbnail
// cookie is written either way.
TEST_F(StoreTest, CookiesKeepFullsizeOnlyWhenPersisted) {
  FakeRecord r("kelvra:fs:file:///c", kRecordRoot);
  r.recordId = Insert(r);
  r.fullsizeCookie = "full";
  r.thumbnailCookie = "t";
  // Off comes first, so that the NULL is checked before any call has stored the cookie.
  for (bool persist : {false, true}) {
    SetPersistFullsize(persist);
    ASSERT_TRUE(store->UpdateCookies(r));
    EXPECT_EQ(Value("SELECT fullsizeCookie IS NULL FROM FileSystem_Nodes"), persist ? "0" : "1");
    EXPECT_EQ(Value("SELECT thumbnailCookie FROM FileSystem_Nodes"), "t");
  }
  // The loop ends with the setting on, so it is switched off again here.
  SetPersistFullsize(false);
}

// Both sets come from the same query with different parents. The first is read halfway when the
// second is loaded, and it must still deliver its remaining row.
TEST_F(StoreTest, SetsKeepTheirRowsWhileTheStatementRunsAgain) {
  for (const char* path : {"kelvra:fs:file:///p/1", "kelvra:fs:file:///p/2"})
    Insert(FakeRecord(path, "kelvra:fs:file:///p"));
  Insert(FakeRecord("kelvra:fs:file:///q/1", "kelvra:fs:file:///q"));
  BasicResultSetRef first = store->LoadChildren(C("fileSystem"), C("kelvra:fs:file:///p"));
  ASSERT_TRUE(first->Next());
  BasicResultSetRef second = store->LoadChildren(C("fileSystem"), C("kelvra:fs:file:///q"));
  // The list starts with the row that Next has already reached; beginning with the loop would skip
  // it.
  std::vector<std::string> paths{Text(*first, &BasicResultSet::GetPath)};
  while (first->Next())
    paths.push_back(Text(*first, &BasicResultSet::GetPath));
  EXPECT_EQ(paths.size(), 2u);
  ASSERT_TRUE(second->Next());
  EXPECT_EQ(Text(*second, &BasicResultSet::GetPath), "kelvra:fs:file:///q/1");

  // No row: Next is false at once and FreeResult is harmless.
  BasicResultSetRef none = store->LoadRecord(C("fileSystem"), 0, C("kelvra:fs:file:///nothing"));
  // A valid set means that the query ran, not that it found something. Callers have to ask Next to
  // learn whether there is a row.
  EXPECT_TRUE(none->IsValid());
  EXPECT_FALSE(none->Next());
  none->FreeResult();
  none->FreeResult();
}

// The order follows the last write to the row. Record a goes in before b but is updated after it,
// so the expected order is b, then a.
TEST_F(StoreTest, RecordsByAgeOldestFirst) {
  FakeRecord folder("kelvra:fs:file:///age", kRecordRoot);
  // With this value the record is returned by the folder query and kept out of the file query,
  // which is why the ids expected below do not include it.
  folder.immediateDescriptors = 4;
  Insert(folder);
  FakeRecord a("kelvra:fs:file:///age/a", "kelvra:fs:file:///age");
  a.modified = 42;
  uint32_t idA = Insert(a);
  uint32_t idB = Insert(FakeRecord("kelvra:fs:file:///age/b", "kelvra:fs:file:///age"));
  a.recordId = idA;
  a.name = "touched";
  store->UpdateRecord(a); // now the most recent
  QueryResultSetRef files = store->GetRecordsByAge(C("fileSystem"), true);
  std::vector<uint32_t> ids;
  while (files->Next()) {
    uint32_t id = 0;
    files->GetId(id);
    ids.push_back(id);
    if (id == idA) {
      uint64_t modified = 0;
      files->GetModifiedOrig(modified);
      EXPECT_EQ(modified, 42u);
      // GetParentPath is called on the concrete class here, so the set is cast first. The
      // assertion stops the test before a null pointer could be used.
      auto* simple = dynamic_cast<SqlSimpleResultSet*>(files.get());
      ASSERT_NE(simple, nullptr);
      Tarvo::CString parent;
      simple->GetParentPath(parent);
      EXPECT_EQ(S(parent), "kelvra:fs:file:///age");
    }
  }
  EXPECT_EQ(ids, (std::vector<uint32_t>{idB, idA}));
  QueryResultSetRef folders = store->GetRecordsByAge(C("fileSystem"), false);
  // Exactly one folder was inserted: the first Next finds it and the second must find nothing.
  ASSERT_TRUE(folders->Next());
  EXPECT_FALSE(folders->Next());
}

// The names are chosen to catch loose matching. In an SQL LIKE pattern "_" stands for any one
// character, so an unescaped "a_b" would also match "aXb"; and without the separator "a_b" would
// be a prefix of "a_bc".
TEST_F(StoreTest, FolderQueriesStopAtTheSeparator) {
  auto folder = [&](const std::string& path, const std::string& parent, bool thumb) {
    FakeRecord r(path, parent);
    r.immediateDescriptors = 4;
    r.recordId = Insert(r);
    // A thumbnail cookie is stored only on request, as that is what tells cached folders from the
    // others.
    if (thumb) {
      r.thumbnailCookie = "t";
      store->UpdateThumbnail(r);
    }
  };
  folder("kelvra:fs:file:///a_b", kRecordRoot, true);
  folder("kelvra:fs:file:///a_b/in", "kelvra:fs:file:///a_b", true);
  folder("kelvra:fs:file:///a_b/in/deep", "kelvra:fs:file:///a_b/in", false);
  folder("kelvra:fs:file:///aXb", kRecordRoot, true);
  folder("kelvra:fs:file:///aXb/out", "kelvra:fs:file:///aXb", true);
  folder("kelvra:fs:file:///a_bc", kRecordRoot, true);
  folder("kelvra:fs:file:///a_bc/sibling", "kelvra:fs:file:///a_bc", true);
  FakeRecord file("kelvra:fs:file:///a_b/file", "kelvra:fs:file:///a_b");
  file.size = 3;
  Insert(file);

  // The folder may be named with or without a trailing slash, and the answer has to be the same.
  for (const char* under : {"kelvra:fs:file:///a_b", "kelvra:fs:file:///a_b/"}) {
    BasicResultSetRef cached = store->GetCachedFoldersUnder(C("fileSystem"), C(under));
    std::vector<std::string> paths;
    while (cached->Next())
      paths.push_back(Text(*cached, &BasicResultSet::GetPath));
    // One path remains: the folder itself is not under itself, "deep" has no thumbnail, "file" is
    // no folder, and the aXb and a_bc branches lie elsewhere.
    EXPECT_EQ(paths, (std::vector<std::string>{"kelvra:fs:file:///a_b/in"})) << under;
  }
  QueryResultSetRef sub = store->GetSubfoldersRecursive(C("fileSystem"), C("kelvra:fs:file:///a_b"));
  std::vector<std::string> names;
  while (sub->Next()) {
    Tarvo::CString path;
    sub->GetPath(path);
    names.push_back(S(path));
  }
  // Sorted before comparing, because the test promises nothing about the order of the rows. Here
  // "deep" is included, as this query does not ask for thumbnails.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"kelvra:fs:file:///a_b/in", "kelvra:fs:file:///a_b/in/deep"}));
  // Only direct subfolders count: "in" does, "deep" is one level too far down and "file" is not a
  // folder. Under the root the three are a_b, aXb and a_bc.
  EXPECT_EQ(store->CountChildFolders(C("fileSystem"), C("kelvra:fs:file:///a_b")), 1);
  EXPECT_EQ(store->CountChildFolders(C("fileSystem"), C(kRecordRoot)), 3);

  // Other extensions: nothing, without touching the database.
  EXPECT_EQ(store->CountChildFolders(C("other"), C(kRecordRoot)), 0);
  // The result is an empty reference, not a set without rows, so a caller must test it before
  // calling Next.
  EXPECT_FALSE(store->GetSubfoldersRecursive(C("other"), C(kRecordRoot)));
  EXPECT_FALSE(store->GetCachedFoldersUnder(C("other"), C(kRecordRoot)));
  FakeRecord otherElement;
  otherElement.extension = "other";
  EXPECT_FALSE(store->GetChildrenWithThumbnails(otherElement, C(kRecordRoot)));
}

// Three children differ in one condition at a time: "yes" has both the 0x400 capability and a
// thumbnail cookie, "nocap" lacks the capability and "nothumb" lacks the cookie. Only the first
// may be returned.
TEST_F(StoreTest, ChildrenWithThumbnailsNeedPreviewAndCookie) {
  auto child = [&](const char* path, uint32_t capabilities, const char* thumb) {
    FakeRecord r(path, "kelvra:fs:file:///t");
    r.recordId = Insert(r);
    r.contentCapabilities = capabilities;
    store->UpdateItemContent(r);
    r.thumbnailCookie = thumb;
    // With an empty cookie the thumbnail update is skipped altogether, so the column stays as the
    // insert left it.
    if (*thumb)
      store->UpdateThumbnail(r);
  };
  child("kelvra:fs:file:///t/yes", 0x400, "c");
  child("kelvra:fs:file:///t/nocap", 0, "c");
  child("kelvra:fs:file:///t/nothumb", 0x400, "");
  // The element tells the query which extension to search; the folder is given by the path
  // argument.
  FakeRecord element;
  BasicResultSetRef set = store->GetChildrenWithThumbnails(element, C("kelvra:fs:file:///t"));
  ASSERT_TRUE(set->Next());
  EXPECT_EQ(Text(*set, &BasicResultSet::GetName), "n");
  EXPECT_EQ(Text(*set, &BasicResultSet::GetPath), "kelvra:fs:file:///t/yes");
  EXPECT_FALSE(set->Next());
}

// Walks the same record through a missing, an empty, a too long and a longest allowed packet, and
// then a real one. LoadXMP answers with an empty pointer whenever there is nothing it will take.
TEST_F(StoreTest, LoadXmpTakesPacketsUpToTheLimit) {
  // A store error is turned into a test failure that carries the text of the error.
  try {
  FakeRecord r("kelvra:fs:file:///xmp", kRecordRoot);
  uint32_t id = Insert(r);
  std::string update = "UPDATE FileSystem_Nodes SET xmpBlob = ";
  std::string where = " WHERE id = " + std::to_string(id);
  EXPECT_FALSE(store->LoadXMP(C("fileSystem"), id));
  store->ExecuteQuery((update + "''" + where).c_str());
  EXPECT_FALSE(store->LoadXMP(C("fileSystem"), id));
  store->ExecuteQuery((update + "REPEAT('a', 1024001)" + where).c_str());
  EXPECT_FALSE(store->LoadXMP(C("fileSystem"), id));
  // The limit is inclusive: 1,024,000 bytes are taken, one more is not. The content is no XMP at
  // all, so this shows only that a Metadata object is returned, not that its text was parsed.
  store->ExecuteQuery((update + "REPEAT('a', 1024000)" + where).c_str());
  EXPECT_TRUE(store->LoadXMP(C("fileSystem"), id));
  EXPECT_FALSE(store->LoadXMP(C("fileSystem"), id + 1));

  const char packet[] = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                        "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
                        "rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:Rating=\"4\"/></rdf:RDF>"
                        "</x:xmpmeta>";
  // The packet can stand between single quotes because it contains only double quotes.
  store->ExecuteQuery((update + "'" + packet + "'" + where).c_str());
  boost::shared_ptr<Metadata> metadata = store->LoadXMP(C("fileSystem"), id);
  ASSERT_TRUE(metadata);
  EXPECT_FALSE(metadata->ParseFailed());
  EXPECT_EQ(S(metadata->GetProperty("http://ns.adobe.com/xap/1.0/", "Rating")), "4");
  // shared_from_this works only on an object already owned by a shared pointer, so this checks
  // that the returned pointer is the one the object knows as its owner.
  EXPECT_EQ(metadata->shared_from_this(), metadata);
  } catch (const Tarvo::CError& e) { FAIL() << ErrorOf(e); }
}

// Over two statements' worth of ids: each record's own packet comes back
// under its id, and one without a packet, too long or of no record does not;
// read as stored, each is the bytes stored.
TEST_F(StoreTest, LoadXmpsReadsManyRecordsPacketsTogether) {
  try {
  const std::string packet = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                             "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
                             "rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:Rating=\"R\"/></rdf:RDF>"
                             "</x:xmpmeta>";
  std::vector<uint32_t> ids;
  std::map<uint32_t, std::string> ratings;
  // More than one statement's ids, the last statement's places not all taken.
  const int count = static_cast<int>(SqlStore::kXmpBatch) + 44;
  for (int i = 0; i < count; ++i) {
    FakeRecord r("kelvra:fs:file:///many/" + std::to_string(i), "kelvra:fs:file:///many");
    const uint32_t id = Insert(r);
    ids.push_back(id);
    std::string value;
    // The remainder by 7 spreads the cases over the statements: 3 stores empty text, 5 stores
    // nothing and leaves the column as inserted, the rest store a packet. Index 100 has remainder
    // 2, so it reaches the too long case.
    if (i % 7 == 3)
      value = "''";
    else if (i == 100)
      value = "REPEAT('a', 1024001)";
    else if (i % 7 != 5) {
      std::string text = packet;
      // The search includes the quotes, since a bare R would first be found in "rdf:RDF". The
      // rating is i % 6, so index 8 gets "2".
      text.replace(text.find("\"R\""), 3, "\"" + std::to_string(i % 6) + "\"");
      value = "'" + text + "'";
      ratings[id] = std::to_string(i % 6);
    }
    if (!value.empty())
      store->ExecuteQuery(("UPDATE FileSystem_Nodes SET xmpBlob = " + value + " WHERE id = " + std::to_string(id)).c_str());
  }
  // An id beyond the last one inserted stands for a record that does not exist.
  ids.push_back(ids.back() + 1000);
  std::vector<std::pair<uint32_t, boost::shared_ptr<Metadata>>> packets;
  store->LoadXMPs(C("fileSystem"), ids, packets);
  std::map<uint32_t, std::string> read;
  for (const auto& [id, metadata] : packets) {
    ASSERT_TRUE(metadata);
    // emplace reports false for a key already present, so a record returned twice fails here.
    EXPECT_TRUE(read.emplace(id, S(metadata->GetProperty("http://ns.adobe.com/xap/1.0/", "Rating"))).second) << id;
  }
  // Comparing the whole maps catches missing records, extra ones and packets returned under
  // another record's id.
  EXPECT_EQ(read, ratings);
  // The same rows as the bytes stored.
  std::vector<std::pair<uint32_t, std::string>> stored;
  ASSERT_TRUE(store->LoadXMPPackets(C("fileSystem"), ids, stored));
  std::map<uint32_t, std::string> bytes;
  for (const auto& [id, text] : stored)
    EXPECT_TRUE(bytes.emplace(id, text).second) << id;
  // The sizes are compared first and end the test if they differ, because bytes[id] below would
  // quietly add an empty entry for a missing id.
  ASSERT_EQ(bytes.size(), ratings.size());
  for (const auto& [id, rating] : ratings) {
    std::string text = packet;
    text.replace(text.find("\"R\""), 3, "\"" + rating + "\"");
    EXPECT_EQ(bytes[id], text) << id;
  }
  } catch (const Tarvo::CError& e) { FAIL() << ErrorOf(e); }
}

TEST_F(StoreTest, CopyRecordDataCopiesContentAndLinks) {
  for (const char* extension : {"fileSystem", "other"}) {
    ASSERT_TRUE(store->Clear());
    std::string table = std::string(extension) == "fileSystem" ? "FileSystem_Nodes" : "Ext_Nodes";
    FakeRecord source("s:1", "s:");
    source.extension = extension;
    source.recordId = Insert(source);
    source.label = "Green";
    source.width = 10;
    store->UpdateQuickMetadata(source);
    FakeRecord dest("s:2", "s:");
    dest.extension = extension;
    uint32_t destId = Insert(dest);
    // The link row is added in both rounds, though it belongs to FileSystem_Nodes ids. For the
    // other table the same number means a different record, so the copy must not carry the link
    // over.
    store->ExecuteQuery(("INSERT INTO FileSystem_NodesKeywords VALUES (" + std::to_string(source.recordId) +
                         ", 5)").c_str());
    // Only the day is given, so midnight is expected in the created column. The source has no date
    // of its own, which shows that this argument is the one used.
    XMP_DateTime when;
    when.year = 2001;
    when.month = 2;
    when.day = 3;
    ASSERT_TRUE(store->CopyRecordData(source, destId, when));
    EXPECT_EQ(Value("SELECT label FROM " + table + " WHERE id = " + std::to_string(destId)), "Green");
    EXPECT_EQ(Value("SELECT created FROM " + table + " WHERE id = " + std::to_string(destId)),
              "2001-02-03 00:00:00");
    EXPECT_EQ(Value("SELECT COUNT(*) FROM FileSystem_NodesKeywords WHERE nodeId = " + std::to_string(destId)),
              table == "FileSystem_Nodes" ? "1" : "0");
  }
}

// Without an id both updates answer true yet write nothing, as the count of 0 shows. True
// therefore does not mean that a row exists.
TEST_F(StoreTest, ImmediateAndPathUpdatesNeedARecord) {
  FakeRecord r("kelvra:fs:file:///old", "kelvra:fs:file:/");
  EXPECT_TRUE(store->UpdateImmediate(r));
  EXPECT_TRUE(store->UpdateRecordPath(r));
  EXPECT_EQ(store->CountRecords(C("fileSystem"), false), 0u);
  r.recordId = Insert(r);
  r.path = "kelvra:fs:file:///new";
  r.name = "new";
  ASSERT_TRUE(store->UpdateRecordPath(r));
  // The row was renamed in place: the old path finds nothing and the new one finds the record.
  EXPECT_FALSE(store->LoadRecord(C("fileSystem"), 0, C("kelvra:fs:file:///old"))->Next());
  BasicResultSetRef set = store->LoadRecord(C("fileSystem"), 0, C("kelvra:fs:file:///new"));
  ASSERT_TRUE(set->Next());
  EXPECT_EQ(Text(*set, &BasicResultSet::GetName), "new");
  // The record still carries the short parent "kelvra:fs:file:/", so a path update must replace it
  // with the root just as an insert does.
  EXPECT_EQ(Text(*set, &BasicResultSet::GetParentPath), kRecordRoot);
  r.name = "renamed";
  ASSERT_TRUE(store->UpdateImmediate(r));
  EXPECT_EQ(Value("SELECT name FROM FileSystem_Nodes"), "renamed");

  // A path that another record has is refused.
  FakeRecord other("kelvra:fs:file:///other", kRecordRoot);
  other.recordId = Insert(other);
  other.path = "kelvra:fs:file:///new";
  // Unlike a second insert, which answers false, an update that collides with another record's
  // path throws, so callers must be ready to catch it.
  EXPECT_THROW(store->UpdateImmediate(other), Tarvo::CError);
}

// The path would close a quoted string and start a second statement if it were pasted into the
// SQL. Finding the row again by that path shows that the text was handled as a value both in the
// insert and in the lookup.
TEST_F(StoreTest, OutsideTextIsNeverSql) {
  FakeRecord r("kelvra:fs:file:///x'); DROP TABLE FileSystem_Nodes; --", kRecordRoot);
  // Backslash, both kinds of quote and the two LIKE wildcards must come back unchanged, neither
  // doubled nor dropped.
  r.name = "\\'\"%_";
  uint32_t id = Insert(r);
  BasicResultSetRef set = store->LoadRecord(C("fileSystem"), 0, C(r.path));
  ASSERT_TRUE(set->Next());
  EXPECT_EQ(Number(*set, &BasicResultSet::GetId), id);
  EXPECT_EQ(Text(*set, &BasicResultSet::GetName), r.name);
}

TEST_F(StoreTest, DecomposedTextForStoredNames) {
  // The one-character é (C3 A9) becomes a plain e followed by the combining accent (CC 81), so 5
  // bytes turn into 7. Plain ASCII and empty text have nothing to split and stay as they are.
  EXPECT_EQ(S(SqlStore::DecomposeText(C("\xC3\xA9t\xC3\xA9"))), "e\xCC\x81te\xCC\x81");
  EXPECT_EQ(S(SqlStore::DecomposeText(C("plain"))), "plain");
  EXPECT_EQ(S(SqlStore::DecomposeText(C(""))), "");
}

} // namespace
} // namespace KelvraCore::test
