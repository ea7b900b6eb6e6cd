// Writing an element's dirty flags to the node store and the image store,
// and the cache volume's space check.

#include <atomic>
#include <functional>
#include <stdexcept>
#include <thread>
#include <utility>

#include "core/cache/tests/CacheTestSupport.h"
#include "core/services/StoreUpdater.h"
#include "formats/pixels/Pixels.h"
#include "framework/support/CException.h"

namespace KelvraCore::test {
namespace {

/// The memory store, with the writes recorded in order and the insert's
/// answer and the stored row of a path set by the test.
class WriteRecordingStore : public MemoryStore {
public:
  bool insertSucceeds = true;
  /// What the next metadata write throws, once: 0 nothing, 1 a store
  /// error, 2 a halt's cancel.
  int metadataThrows = 0;
  // A single insert hands this out without moving on, so several in a row get the same id. An
  // insert of many advances it by one for each record.
  uint32_t nextInsertId = 5;
  // 0 stands for no stored row.
  uint32_t storedRowId = 0; // what LoadRecord finds for any path

  // Returns a copy made under the lock, because jobs may be writing on another thread while a test
  // reads.
  std::vector<std::string> Writes() {
    std::lock_guard<std::mutex> hold(fWritesMutex);
    return fWrites;
  }
  void ClearWrites() {
    std::lock_guard<std::mutex> hold(fWritesMutex);
    fWrites.clear();
  }

  BasicResultSetRef LoadRecord(const Tarvo::CString&, uint32_t,
                               const Tarvo::CString& path) override {
    // Noted before the answer is known, so a lookup that finds nothing shows in the list too.
    Note("Load");
    if (storedRowId == 0)
      return BasicResultSetRef(new RowSet({}));
    return BasicResultSetRef(new RowSet({{S(path), storedRowId}}));
  }
  bool InsertRecord(const PersistentRecord&, uint32_t& id) override {
    // A refused insert is noted as well; tests rely on seeing "Insert" followed by "Load". The id
    // is left untouched on refusal.
    Note("Insert");
    if (!insertSucceeds)
      return false;
    id = nextInsertId;
    return true;
  }
  /// Whether an insert can take the item content with it.
  bool insertTakesContent = false;
  bool InsertRecordWithItemContent(const PersistentRecord& e, uint32_t& id,
                                   bool& contentWritten) override {
    if (!insertTakesContent)
      return MemoryStore::InsertRecordWithItemContent(e, id, contentWritten);
    Note("InsertWithContent");
    // A refused insert has written no content either, so the caller still owes the content to the
    // row it finds.
    contentWritten = insertSucceeds;
    if (!insertSucceeds)
      return false;
    id = nextInsertId;
    return true;
  }
  /// Whether new records may be inserted together, and how many ran so.
  bool takesSeveral = false;
  bool InsertRecordsWithItemContent(const std::vector<const PersistentRecord*>& records,
                                    std::vector<uint32_t>& ids) override {
    ids.clear();
    // The number of records is noted even when the store declines, so a test can see that the
    // joint insert was tried before the single ones.
    Note("Together " + std::to_string(records.size()));
    if (!takesSeveral)
      return false;
    // One id for each record, in the order of the records. With nextInsertId at 5, five records
    // get 5 to 9 and the next insert gets 10.
    for (size_t i = 0; i < records.size(); ++i)
      ids.push_back(nextInsertId++);
    return true;
  }
  bool UpdateRecord(const PersistentRecord& e) override { return Note("Record", e); }
  bool UpdateItemContent(const PersistentRecord& e) override { return Note("ItemContent", e); }
  bool UpdateMetadata(const PersistentRecord& e) override {
    // The exchange sets the field back to 0 before anything is thrown, so a retry succeeds. A
    // write that throws is not noted, and is therefore missing from Writes().
    switch (std::exchange(metadataThrows, 0)) {
    case 1: throw std::runtime_error("lost connection");
    case 2: throw Tarvo::CAbort(true, false);
    default: return Note("Metadata", e);
    }
  }
  bool UpdateQuickMetadata(const PersistentRecord& e) override { return Note("Quick", e); }
  bool UpdateThumbnail(const PersistentRecord& e) override { return Note("Thumbnail", e); }
  bool UpdatePreview(const PersistentRecord& e) override { return Note("Preview", e); }
  bool UpdateFullsize(const PersistentRecord& e) override { return Note("Fullsize", e); }
  /// Runs during the next cookie write, once.
  std::function<void()> duringCookies;
  bool UpdateCookies(const PersistentRecord& e) override {
    // The function is taken out of the field before it is called, so a further cookie write cannot
    // start it again. It runs before the note, while the element is in the middle of its pass.
    if (auto during = std::exchange(duringCookies, nullptr))
      during();
    return Note("Cookies", e);
  }
  bool DeleteRecord(const Tarvo::CString& ext, uint32_t id) override {
    // The id is noted with the call, then the memory store does the deletion and gives the answer.
    Note("Delete " + std::to_string(id));
    return MemoryStore::DeleteRecord(ext, id);
  }

private:
  // Adds the record's id to the text, so a test sees which row a write was meant for. It leaves
  // the locking to the other overload; the mutex is not recursive and must be taken once.
  bool Note(const std::string& what, const PersistentRecord& e) {
    return Note(what + " " + std::to_string(e.GetRecordId()));
  }
  // Always returns true, so the update methods can return its result as their own success.
  bool Note(const std::string& what) {
    std::lock_guard<std::mutex> hold(fWritesMutex);
    fWrites.push_back(what);
    return true;
  }
  std::mutex fWritesMutex;
  std::vector<std::string> fWrites;
};

/// Image files that are "written" under a fixed name, or refused.
class WritingImagePaths : public CachedImagePaths {
public:
  // No cached file is ever found: the path is emptied and the answer is false.
  bool GetCachedImagePath(const CacheElement&, int32_t, Tarvo::CString& path, bool) override {
    path.Clear();
    return false;
  }
  bool GetCachedMoviePath(const CacheElement&, Tarvo::CString& path, bool) override {
    path.Clear();
    return false;
  }
  bool WriteCachedImage(const CacheElement&, int32_t code,
                        const boost::shared_ptr<Velmira::Pixels>&, Tarvo::CString& path) override {
    // Counts attempts, not successes, so a refused write is included.
    ++writes;
    // Runs while the caller still waits for the file, which lets a test change the element in the
    // middle of an image write. It must not mark the element every time, or the writing would
    // never end.
    if (duringWrite)
      duringWrite();
    if (!succeeds)
      return false;
    // The name depends on the image code alone, so code 0 gives "/cache/0.jpg" for any element.
    path = C("/cache/" + std::to_string(code) + ".jpg");
    return true;
  }
  std::atomic<bool> succeeds{true};
  std::atomic<int> writes{0};
  std::function<void()> duringWrite;
};

// Makes a new object on each call, so tests can compare pointers to tell one image from another.
boost::shared_ptr<Velmira::Pixels> SomePixels() {
  return Velmira::Pixels::Make(4, 4, false, Velmira::kRGB, Velmira::Pixels::kChunky, false, 3,
                               true);
}

// These are globals because the probe is installed as the address of a plain function, which can
// carry no state. They are atomic because one test runs the check on four threads, and SetUp()
// gives them their starting values for each test.
std::atomic<uint64_t> gFreeBytes{0};
std::atomic<int> gProbes{0};
std::atomic<int> gAlerts{0};

bool FakeFreeSpace(const Tarvo::CString&, uint64_t& freeBytes) {
  ++gProbes;
  freeBytes = gFreeBytes.load();
  return true;
}

class WriteToStoreTest : public CacheTest {
protected:
  void SetUp() override {
    // The base goes first, so that the recording store and the image paths set next are the ones
    // in force.
    CacheTest::SetUp();
    SetNodeStore(&writes);
    SetCachedImagePaths(&images);
    // 2 to the power 40 bytes is 1 TiB, far above the limit of 209715200, so no test meets a short
    // volume unless it asks for one.
    gFreeBytes = 1ull << 40;
    gProbes = 0;
    gAlerts = 0;
    CacheRelay::SetFreeSpaceProbe(&FakeFreeSpace);
    // Counts messages of kind 1 and ignores the others.
    SetAppMessageCallback([](int kind, const boost::shared_ptr<MessageData>&) {
      if (kind == 1)
        ++gAlerts;
    });
  }
  void TearDown() override {
    // The hooks come off before the base takes down the rest, so nothing calls into this test's
    // counters afterwards.
    SetAppMessageCallback(nullptr);
    CacheRelay::SetFreeSpaceProbe(nullptr);
    CacheTest::TearDown();
  }

  WriteRecordingStore writes;
  WritingImagePaths images;
};

// The insert already carries the record, so no "Record 5" follows it. The id 5 is the store's
// first nextInsertId.
TEST_F(WriteToStoreTest, RecordWithoutIdentifierIsInsertedOnceAndNotUpdated) {
  CacheElementRef element = MakeElement("kelvra:fs:file:///a/b.jpg");
  element->MarkDirty(kDirtyRecord);
  ASSERT_TRUE(element->GetStoreUpdateJob());
  element->WriteToStore();
  EXPECT_EQ(writes.Writes(), std::vector<std::string>{"Insert"});
  EXPECT_EQ(element->GetRecordId(), 5);
  EXPECT_EQ(element->GetDirtyFlags(), 0u);
  EXPECT_FALSE(element->GetStoreUpdateJob()); // a later mark queues a new job
}

// A new record takes its item content in its insert; when the path was
// stored already the content is written to that row by its own update.
TEST_F(WriteToStoreTest, ANewRecordTakesItsItemContentInItsInsert) {
  writes.insertTakesContent = true;
  CacheElementRef element = MakeElement("kelvra:fs:file:///a/b.jpg");
  element->MarkDirty(kDirtyRecord | kDirtyItemContent);
  element->WriteToStore();
  EXPECT_EQ(writes.Writes(), std::vector<std::string>{"InsertWithContent"});
  EXPECT_EQ(element->GetRecordId(), 5);
  EXPECT_EQ(element->GetDirtyFlags(), 0u);

  writes.ClearWrites();
  // Now the insert is refused and the path turns out to be stored as row 9. The element takes over
  // that id and writes content and record to it as plain updates.
  writes.insertSucceeds = false;
  writes.storedRowId = 9;
  CacheElementRef stored = MakeElement("kelvra:fs:file:///a/c.jpg");
  stored->MarkDirty(kDirtyRecord | kDirtyItemContent);
  stored->WriteToStore();
  EXPECT_EQ(writes.Writes(),
            (std::vector<std::string>{"InsertWithContent", "Load", "ItemContent 9", "Record 9"}));
  EXPECT_EQ(stored->GetDirtyFlags(), 0u);
}

// New records that take their item content go in one insert, each taking
// its own id; what else they or the others have marked is written after,
// each element's in its order.
TEST_F(WriteToStoreTest, NewRecordsWrittenTogetherShareOneInsertAndKeepTheirOwnWrites) {
  writes.insertTakesContent = true;
  writes.takesSeveral = true;
  std::vector<CacheElementRef> fresh;
  for (const char* name : {"a", "b", "c", "d", "e"}) {
    fresh.push_back(MakeElement(std::string("kelvra:fs:file:///f/") + name + ".jpg"));
    fresh.back()->MarkDirty(kDirtyRecord | kDirtyItemContent);
  }
  // d is the fourth of five, so it gets id 8, and its extra mark comes out as "Metadata 8".
  fresh[3]->MarkDirty(kDirtyMetadata);
  CacheElementRef stored = MakeElement("kelvra:fs:file:///f/stored.jpg");
  stored->SetRecordId(3);
  stored->MarkDirty(kDirtyRecord | kDirtyItemContent);
  CacheElementRef plain = MakeElement("kelvra:fs:file:///f/plain.jpg");
  plain->MarkDirty(kDirtyRecord);
  std::vector<CacheElementRef> all = fresh;
  // The stored element goes between b and c. The ids of a to e must still run from 5 to 9 without
  // a gap, so the joint insert has to pick the new records out of the list.
  all.insert(all.begin() + 2, stored);
  all.push_back(plain);

  CacheElement::WriteToStoreTogether(all);
  // a to e together (ids 5 to 9); then each element's other writes in
  // order: the stored row (its identity last), d's metadata, the record
  // without content.
  EXPECT_EQ(writes.Writes(),
            (std::vector<std::string>{"Together 5", "ItemContent 3", "Record 3", "Metadata 8", "Insert"}));
  for (size_t i = 0; i < fresh.size(); ++i)
    EXPECT_EQ(fresh[i]->GetRecordId(), static_cast<int32_t>(5 + i)) << i;
  for (const CacheElementRef& element : all) {
    EXPECT_EQ(element->GetDirtyFlags(), 0u);
    EXPECT_FALSE(element->GetStoreUpdateJob());
  }
}

// More new records than one statement takes go in full statements and one
// of the rest; a single one left over is inserted alone.
TEST_F(WriteToStoreTest, NewRecordsBeyondOneStatementGoInFullOnesAndOneOfTheRest) {
  writes.insertTakesContent = true;
  writes.takesSeveral = true;
  const size_t most = StoreUpdater::kMostWrittenTogether;
  // With one record more than fits, the rest is a single record and goes as "InsertWithContent",
  // not as "Together 1". With twice the limit and 36 more there are two full statements and one of
  // 36.
  const struct {
    size_t count;
    std::vector<std::string> writes;
  } cases[] = {
      {most, {"Together " + std::to_string(most)}},
      {most + 1, {"Together " + std::to_string(most), "InsertWithContent"}},
      {2 * most + 36, {"Together " + std::to_string(most), "Together " + std::to_string(most), "Together 36"}},
  };
  // Numbers the folder of each case, so that no path is used twice.
  int folder = 0;
  for (const auto& c : cases) {
    writes.ClearWrites();
    std::vector<CacheElementRef> fresh;
    for (size_t i = 0; i < c.count; ++i) {
      fresh.push_back(MakeElement("kelvra:fs:file:///g" + std::to_string(folder) + "/" + std::to_string(i) +
                                  ".jpg"));
      fresh.back()->MarkDirty(kDirtyRecord | kDirtyItemContent);
    }
    ++folder;
    CacheElement::WriteToStoreTogether(fresh);
    EXPECT_EQ(writes.Writes(), c.writes) << c.count;
    for (const CacheElementRef& element : fresh) {
      // Tests for a nonzero id and no more: a record inserted alone does not advance nextInsertId,
      // so the next case hands out the same number again.
      EXPECT_NE(element->GetRecordId(), 0) << c.count;
      EXPECT_EQ(element->GetDirtyFlags(), 0u) << c.count;
    }
  }
}

// The joint insert is declined here, so each record is inserted alone. The metadata write of a
// then fails; b and c must still be written, and the error reaches the caller only after that. In
// the second half a halt stops everything at the first write.
TEST_F(WriteToStoreTest, RecordsNotWrittenTogetherGoAloneAndAFailureSparesTheOthers) {
  writes.insertTakesContent = true;
  CacheElementRef a = MakeElement("kelvra:fs:file:///g/a.jpg");
  CacheElementRef b = MakeElement("kelvra:fs:file:///g/b.jpg");
  CacheElementRef c = MakeElement("kelvra:fs:file:///g/c.jpg");
  for (const CacheElementRef& element : {a, b, c})
    element->MarkDirty(kDirtyRecord | kDirtyItemContent);
  a->MarkDirty(kDirtyMetadata);
  writes.metadataThrows = 1;
  EXPECT_THROW(CacheElement::WriteToStoreTogether({a, b, c}), std::runtime_error);
  // "Metadata" is missing because the write that throws leaves no note.
  EXPECT_EQ(writes.Writes(), (std::vector<std::string>{"Together 3", "InsertWithContent",
                                                       "InsertWithContent", "InsertWithContent"}));
  EXPECT_EQ(a->GetDirtyFlags(), static_cast<uint32_t>(kDirtyMetadata)); // waits for the next mark
  EXPECT_EQ(b->GetDirtyFlags(), 0u);
  EXPECT_EQ(c->GetDirtyFlags(), 0u);

  writes.ClearWrites();
  writes.nextInsertId = 20;
  writes.takesSeveral = true;
  CacheElementRef d = MakeElement("kelvra:fs:file:///g/d.jpg");
  CacheElementRef e = MakeElement("kelvra:fs:file:///g/e.jpg");
  d->SetRecordId(11);
  d->MarkDirty(kDirtyMetadata);
  e->SetRecordId(12);
  e->MarkDirty(kDirtyQuickMetadata);
  // Unlike the store error above, the halt is not held back until the others are done: e is never
  // tried, and both elements keep their flags and a job for later.
  writes.metadataThrows = 2;
  EXPECT_THROW(CacheElement::WriteToStoreTogether({d, e}), Tarvo::CAbort);
  EXPECT_TRUE(writes.Writes().empty());
  EXPECT_EQ(d->GetDirtyFlags(), static_cast<uint32_t>(kDirtyMetadata));
  EXPECT_EQ(e->GetDirtyFlags(), static_cast<uint32_t>(kDirtyQuickMetadata));
  EXPECT_TRUE(d->GetStoreUpdateJob());
  EXPECT_TRUE(e->GetStoreUpdateJob());
}

TEST_F(WriteToStoreTest, RemovalDeletesTheRowAndWritesNothingElse) {
  CacheElementRef element = MakeElement("kelvra:fs:file:///a/b.jpg");
  element->SetRecordId(17);
  // Real pixels are set, so that the count of 0 image writes below proves the removal skipped
  // them.
  element->GetThumbnailInfoset()->SetPixels(SomePixels());
  // The removal flag outweighs the four others: one delete, no updates, and the id goes back to 0
  // because the row is gone.
  element->MarkDirty(kDirtyRecord | kDirtyItemContent | kDirtyThumbnail | kDirtyCookies |
                     kDirtyRemove);
  element->WriteToStore();
  EXPECT_EQ(writes.Writes(), std::vector<std::string>{"Delete 17"});
  EXPECT_EQ(element->GetRecordId(), 0);
  EXPECT_EQ(images.writes.load(), 0);
}

TEST_F(WriteToStoreTest, FlagsAreWrittenInTheirOrder) {
  CacheElementRef element = MakeElement("kelvra:fs:file:///a/b.jpg");
  element->SetRecordId(3);
  element->MarkDirty(kDirtyCookies | kDirtyFullsize | kDirtyPreview | kDirtyThumbnail |
                     kDirtyQuickMetadata | kDirtyMetadata | kDirtyItemContent | kDirtyRecord);
  // Marking raises these two counts and writing must bring them down again, or the manager would
  // believe that images are still waiting.
  EXPECT_EQ(controller.GetStoreUpdateManager()->GetPendingPreviewCount(), 1);
  EXPECT_EQ(controller.GetStoreUpdateManager()->GetPendingFullsizeCount(), 1);
  element->WriteToStore();
  // The marks were made in one call, so this order is the one WriteToStore() keeps: content and
  // metadata, then the images, then cookies, and the record last.
  EXPECT_EQ(writes.Writes(),
            (std::vector<std::string>{"ItemContent 3", "Metadata 3", "Quick 3", "Thumbnail 3",
                                      "Preview 3", "Fullsize 3", "Cookies 3", "Record 3"}));
  EXPECT_EQ(controller.GetStoreUpdateManager()->GetPendingPreviewCount(), 0);
  EXPECT_EQ(controller.GetStoreUpdateManager()->GetPendingFullsizeCount(), 0);
  EXPECT_TRUE(element->GetFullsizeInfoset()->IsStored());
}

// Values marked while a pass is under way (a metadata write bringing the
// element up to date) are written before the record's identity, which
// comes last even then.
TEST_F(WriteToStoreTest, MarksMadeDuringAPassAreWrittenBeforeTheRecord) {
  CacheElementRef element = MakeElement("kelvra:fs:file:///a/b.jpg");
  element->SetRecordId(3);
  // Called from inside the cookie write. The record was waiting already; the new quick metadata
  // mark must still go before it, and the second record mark must not cause a second "Record 3".
  writes.duringCookies = [&] { element->MarkDirty(kDirtyQuickMetadata | kDirtyRecord); };
  element->MarkDirty(kDirtyCookies | kDirtyRecord);
  element->WriteToStore();
  EXPECT_EQ(writes.Writes(), (std::vector<std::string>{"Cookies 3", "Quick 3", "Record 3"}));
  EXPECT_EQ(element->GetDirtyFlags(), 0u);
  EXPECT_FALSE(element->GetStoreUpdateJob());
}

TEST_F(WriteToStoreTest, EmptyThumbnailClearsItsCachedImageBitAndWritesTheCookie) {
  CacheElementRef element = MakeElement("kelvra:fs:file:///a/b.jpg");
  element->SetRecordId(4);
  // Two bits are set so that the test can see the thumbnail's go and the preview's stay.
  element->SetCachedImageFlags(kHasCachedThumbnail | kHasCachedPreview);
  element->MarkDirty(kDirtyThumbnail);
  element->WriteToStore();
  EXPECT_EQ(element->GetAvailableImages(), static_cast<uint32_t>(kHasCachedPreview));
  // There is no file to write, but the row is still updated, since the removed image and the
  // cookie must reach the store.
  EXPECT_EQ(writes.Writes(), std::vector<std::string>{"Thumbnail 4"});
  EXPECT_EQ(images.writes.load(), 0);
}

TEST_F(WriteToStoreTest, WrittenThumbnailStandsForItsFileAndIsAnnounced) {
  CacheElementRef element = MakeElement("kelvra:fs:file:///a/b.jpg");
  auto log = boost::make_shared<NoticeLog>();
  element->AddListener(ListenerFor(log));
  element->SetRecordId(4);
  // Held by the test until the end, so its address cannot be reused and the comparison with the
  // new pixels means something.
  auto pixels = SomePixels();
  element->GetThumbnailInfoset()->SetPixels(pixels);
  element->MarkDirty(kDirtyThumbnail);
  element->WriteToStore();
  auto now = element->GetThumbnailInfoset()->GetPixels();
  ASSERT_TRUE(now);
  // After the write the element holds a different object that names the file, in place of the one
  // it was given.
  EXPECT_NE(now, pixels);
  EXPECT_EQ(S(now->path), "/cache/0.jpg");
  EXPECT_EQ(element->GetAvailableImages(), static_cast<uint32_t>(kHasCachedThumbnail));
  EXPECT_EQ(writes.Writes(), std::vector<std::string>{"Thumbnail 4"});
  EXPECT_EQ(log->Changes(), std::vector<int32_t>{kChangeImageReloaded});
}

TEST_F(WriteToStoreTest, FailedImageWriteChecksTheVolumeAndKeepsThePixels) {
  CacheElementRef element = MakeElement("kelvra:fs:file:///a/b.jpg");
  element->SetRecordId(4);
  auto pixels = SomePixels();
  element->GetPreviewInfoset()->SetPixels(pixels);
  // The volume has its 1 TiB free, so the failure has another cause: the space is probed once and
  // the volume is not declared full.
  images.succeeds = false;
  element->MarkDirty(kDirtyPreview);
  element->WriteToStore();
  EXPECT_EQ(gProbes.load(), 1);
  EXPECT_FALSE(GetCacheRelay().IsCacheVolumeFull());
  // The pixels are the only copy left, so they stay. No image bit is set and the row is not
  // touched, as there is no file to speak of.
  EXPECT_EQ(element->GetPreviewInfoset()->GetPixels(), pixels);
  EXPECT_EQ(element->GetAvailableImages(), 0u);
  EXPECT_TRUE(writes.Writes().empty());
  // The pending count goes down even though the write failed.
  EXPECT_EQ(controller.GetStoreUpdateManager()->GetPendingPreviewCount(), 0);
}

TEST_F(WriteToStoreTest, PixelsThatArriveDuringTheWriteAreKept) {
  CacheElementRef element = MakeElement("kelvra:fs:file:///a/b.jpg");
  element->SetRecordId(4);
  element->GetThumbnailInfoset()->SetPixels(SomePixels());
  auto newer = SomePixels();
  bool once = false;
  images.duringWrite = [&] {
    // The exchange gives false the first time and true from then on. The first write therefore
    // brings newer pixels and a new mark, and the second adds nothing, so the run ends after two.
    if (std::exchange(once, true))
      return;
    element->GetThumbnailInfoset()->SetPixels(newer);
    element->MarkDirty(kDirtyThumbnail);
  };
  element->MarkDirty(kDirtyThumbnail);
  element->WriteToStore();
  // The second write, in the same run, wrote the newer pixels.
  EXPECT_EQ(images.writes.load(), 2);
  EXPECT_EQ(writes.Writes(), (std::vector<std::string>{"Thumbnail 4", "Thumbnail 4"}));
  EXPECT_FALSE(element->GetStoreUpdateJob());
}

TEST_F(WriteToStoreTest, FailedInsertTakesTheStoredRowOrPutsTheFlagsBack) {
  writes.insertSucceeds = false;
  CacheElementRef element = MakeElement("kelvra:fs:file:///a/b.jpg");
  element->MarkDirty(kDirtyRecord | kDirtyMetadata);
  // The insert fails and Load finds no row either, so there is no id to write to. Both flags go
  // back, and the job slot is freed so that a later mark can queue another try.
  element->WriteToStore();
  EXPECT_EQ(writes.Writes(), (std::vector<std::string>{"Insert", "Load"}));
  EXPECT_EQ(element->GetRecordId(), 0);
  EXPECT_EQ(element->GetDirtyFlags(), static_cast<uint32_t>(kDirtyRecord | kDirtyMetadata));
  EXPECT_FALSE(element->GetStoreUpdateJob());

  writes.ClearWrites();
  writes.storedRowId = 9;
  // The record flag is still set from before; what this call adds is the job. Metadata was never
  // marked again, yet it is written to row 9, since its flag was put back.
  element->MarkDirty(kDirtyRecord); // queues the retry
  element->WriteToStore();
  EXPECT_EQ(writes.Writes(),
            (std::vector<std::string>{"Insert", "Load", "Metadata 9", "Record 9"}));
  EXPECT_EQ(element->GetRecordId(), 9);
  EXPECT_EQ(element->GetDirtyFlags(), 0u);
}

TEST_F(WriteToStoreTest, AFailedWriteKeepsWhatItDidNotWriteAndFreesTheJobSlot) {
  // A store error leaves the rest to the next mark; a halt queues the rest
  // at once. Either way the marks written before the failure stay written.
  for (const bool halt : {false, true}) {
    SCOPED_TRACE(halt ? "halt" : "store error");
    writes.ClearWrites();
    CacheElementRef element = MakeElement("kelvra:fs:file:///a/b.jpg");
    element->SetRecordId(4);
    element->MarkDirty(kDirtyRecord | kDirtyItemContent | kDirtyMetadata | kDirtyCookies);
    // The job is taken from the manager and run, as in normal use, because the number of queued
    // jobs is checked further down.
    ManagedJobRef job = controller.GetStoreUpdateManager()->GetNextJob();
    ASSERT_TRUE(job);
    writes.metadataThrows = halt ? 2 : 1;
    if (halt)
      EXPECT_THROW(job->Run(), Tarvo::CAbort);
    else
      EXPECT_THROW(job->Run(), std::runtime_error);
    // The content was written before the metadata write threw, so its flag is off. Metadata,
    // cookies and record come later in the order and keep theirs.
    EXPECT_EQ(writes.Writes(), std::vector<std::string>{"ItemContent 4"});
    EXPECT_EQ(element->GetDirtyFlags(),
              static_cast<uint32_t>(kDirtyRecord | kDirtyMetadata | kDirtyCookies));
    // After a halt the job is back in its slot and in the queue (count 1). After a store error
    // both are empty.
    EXPECT_EQ(bool(element->GetStoreUpdateJob()), halt);
    EXPECT_EQ(controller.GetStoreUpdateManager()->GetJobCount(), halt ? 1 : 0);
    if (!halt)
      element->MarkDirty(kDirtyQuickMetadata); // the next mark queues the retry
    job = controller.GetStoreUpdateManager()->GetNextJob();
    ASSERT_TRUE(job);
    job->Run();
    EXPECT_EQ(element->GetDirtyFlags(), 0u);
    EXPECT_FALSE(element->GetStoreUpdateJob());
    // The list still holds the first run's writes. "ItemContent 4" appears once, so the retry did
    // not repeat it, and "Quick 4" belongs to the store error case, where it was the mark that
    // queued the retry.
    std::vector<std::string> expected = {"ItemContent 4", "Metadata 4"};
    if (!halt)
      expected.push_back("Quick 4");
    expected.push_back("Cookies 4");
    expected.push_back("Record 4");
    EXPECT_EQ(writes.Writes(), expected);
  }
}

TEST_F(WriteToStoreTest, NothingIsWrittenOnAFullVolume) {
  CacheElementRef element = MakeElement("kelvra:fs:file:///a/b.jpg");
  element->SetRecordId(4);
  element->MarkDirty(kDirtyRecord | kDirtyPreview);
  // Set after the marks, so the job is already queued and the preview counted when writing is
  // refused.
  GetCacheRelay().SetCacheVolumeFull(true);
  element->WriteToStore();
  EXPECT_TRUE(writes.Writes().empty());
  // The count is brought down although the preview was not written.
  EXPECT_EQ(controller.GetStoreUpdateManager()->GetPendingPreviewCount(), 0);
  EXPECT_TRUE(element->GetStoreUpdateJob()); // writing has stopped for the run
}

TEST_F(WriteToStoreTest, TheJobWritesItsElement) {
  CacheElementRef element = MakeElement("kelvra:fs:file:///a/b.jpg");
  element->SetRecordId(4);
  element->MarkDirty(kDirtyItemContent);
  // Runs the write through the job that MarkDirty() queued, with no direct call to WriteToStore().
  ManagedJobRef job = controller.GetStoreUpdateManager()->GetNextJob();
  ASSERT_TRUE(job);
  job->Run();
  EXPECT_EQ(writes.Writes(), std::vector<std::string>{"ItemContent 4"});
}

// The limit is 200 * 1024 * 1024 = 209715200 bytes. That exact number is still enough and one byte
// less is low. A reported 0 does not count as low, though 1 does.
TEST_F(WriteToStoreTest, LowSpaceStartsBelow200MiBAndAlertsOnce) {
  struct Case {
    uint64_t freeBytes;
    bool low;
  };
  for (const Case& c :
       {Case{209715200, false}, Case{0, false}, Case{209715199, true}, Case{1, true}}) {
    SCOPED_TRACE(c.freeBytes);
    // A relay stays full once it has found the volume short, so each case needs a new one.
    // Otherwise the case of 1 byte would return before looking.
    DisposeCacheRelay();
    gAlerts = 0;
    gFreeBytes = c.freeBytes;
    GetCacheRelay().CheckCacheVolumeSpace();
    EXPECT_EQ(GetCacheRelay().IsCacheVolumeFull(), c.low);
    EXPECT_EQ(gAlerts.load(), c.low ? 1 : 0);
  }
  // Once short, a check returns at once: no look, no second alert.
  const int probes = gProbes.load();
  // This relies on the last case in the list being a low one, which leaves the relay full and
  // gAlerts at 1. Keep such a case at the end when adding others.
  GetCacheRelay().CheckCacheVolumeSpace();
  EXPECT_EQ(gProbes.load(), probes);
  EXPECT_EQ(gAlerts.load(), 1);
}

TEST_F(WriteToStoreTest, RacingChecksRaiseOneAlert) {
  // 1024 bytes is below the limit, so all four threads may find the volume short at the same time.
  // One of them must win the right to send the alert.
  gFreeBytes = 1024;
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([] { GetCacheRelay().CheckCacheVolumeSpace(); });
  for (auto& t : threads)
    t.join();
  EXPECT_TRUE(GetCacheRelay().IsCacheVolumeFull());
  EXPECT_EQ(gAlerts.load(), 1);
}

TEST_F(WriteToStoreTest, MarksDuringRunsAreAllWritten) {
  CacheElementRef element = MakeElement("kelvra:fs:file:///a/b.jpg");
  // With an id in place the marks lead to updates, so no insert takes part in the race.
  element->SetRecordId(4);
  std::atomic<bool> done{false};
  std::thread runner([&] {
    while (!done.load()) {
      // An empty queue gives no job; the runner then yields and asks again until it is told to
      // stop.
      if (ManagedJobRef job = controller.GetStoreUpdateManager()->GetNextJob())
        job->Run();
      else
        std::this_thread::yield();
    }
  });
  std::thread marker([&] {
    for (int i = 0; i < 2000; ++i)
      element->MarkDirty(i % 2 ? kDirtyMetadata : kDirtyQuickMetadata);
  });
  // The marker must be finished before the wait begins, or the loop could see a clean element
  // between two marks and leave too early. If a mark were ever left with a flag but no job, the
  // loop would spin without end, so a lost mark shows as a hang and not as a failed check.
  marker.join();
  // Whatever is left is either queued or written by the runner.
  while (element->GetDirtyFlags() != 0 || element->GetStoreUpdateJob())
    std::this_thread::yield();
  // Set after the flags and the job slot are empty, since the runner is the one that empties them.
  done = true;
  runner.join();
  EXPECT_EQ(element->GetDirtyFlags(), 0u);
  EXPECT_FALSE(writes.Writes().empty());
}

} // namespace
} // namespace KelvraCore::test
