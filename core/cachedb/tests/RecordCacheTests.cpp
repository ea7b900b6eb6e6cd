// Tests of the records the store keeps in memory: every write, delete,
// move and clear is seen by the next read by id or path, from any thread,
// and the kept records stay within their capacity, which a folder's
// children read together may grow.
#include "StoreTestSupport.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <thread>
#include <tuple>
#include <utility>

#include "core/cachedb/RecordCache.h"
#include "core/cachedb/SqlStoreInternal.h"

namespace KelvraCore::test {
namespace {

const char kRecordCacheRoot[] = "kelvra:fs:file:///";

/// Every column of the set's first row as one text; "<none>" without one.
std::string Snapshot(const BasicResultSetRef& set) {
  if (!set || !set->Next())
    return "<none>";
  std::string out;
  Tarvo::CString text;
  uint32_t u = 0;
  int32_t i = 0;
  uint64_t n = 0;
  XMP_DateTime date;
  auto add = [&out](const std::string& value) { out += value + "|"; };
  set->GetId(u), add(std::to_string(u));
  for (auto get : {&BasicResultSet::GetPath, &BasicResultSet::GetName, &BasicResultSet::GetParentPath,
                   &BasicResultSet::GetSortName, &BasicResultSet::GetDisplayPath, &BasicResultSet::GetFileUrl,
                   &BasicResultSet::GetDocKind, &BasicResultSet::GetMimeType, &BasicResultSet::GetTooltip,
                   &BasicResultSet::GetLabel, &BasicResultSet::GetColorProfile, &BasicResultSet::GetBitDepth,
                   &BasicResultSet::GetImmediateCookie, &BasicResultSet::GetItemCookie,
                   &BasicResultSet::GetItemContentCookie, &BasicResultSet::GetChildrenCookie,
                   &BasicResultSet::GetThumbnailCookie, &BasicResultSet::GetMetadataCookie,
                   &BasicResultSet::GetQuickMetadataCookie, &BasicResultSet::GetPreviewCookie,
                   &BasicResultSet::GetFullsizeCookie}) {
    ((*set).*get)(text);
    add(S(text));
  }
  for (auto get : {&BasicResultSet::GetImmediateDescriptors, &BasicResultSet::GetCapabilities,
                   &BasicResultSet::GetDescriptors, &BasicResultSet::GetContentCapabilities,
                   &BasicResultSet::GetContentThumbDescriptors, &BasicResultSet::GetPageCount,
                   &BasicResultSet::GetAvailableImages, &BasicResultSet::GetXResolution,
                   &BasicResultSet::GetYResolution, &BasicResultSet::GetRotation, &BasicResultSet::GetWidth,
                   &BasicResultSet::GetHeight, &BasicResultSet::GetMediaType}) {
    ((*set).*get)(u);
    add(std::to_string(u));
  }
  set->GetRating(i), add(std::to_string(i));
  set->GetColorMode(i), add(std::to_string(i));
  for (auto get : {&BasicResultSet::GetCreatedOrig, &BasicResultSet::GetModifiedOrig, &BasicResultSet::GetSize}) {
    ((*set).*get)(n);
    add(std::to_string(n));
  }
  set->GetCreated(date);
  add(std::to_string(date.year) + "-" + std::to_string(date.month) + "-" + std::to_string(date.day));
  if (set->Next())
    add("<second row>");
  return out;
}

class RecordCacheTest : public StoreTest {
protected:
  void TearDown() override { Kept().SetCapacity(RecordCache::kDefaultCapacity); }

  RecordCache& Kept() { return *store->GetImpl().records; }
  std::string ById(uint32_t id) { return Snapshot(store->LoadRecord(C("fileSystem"), id, C(""))); }
  std::string ByPath(const std::string& path) { return Snapshot(store->LoadRecord(C("fileSystem"), 0, C(path))); }
  /// The row as the server has it now, read past the kept records.
  std::string Fresh(uint32_t id) {
    Kept().ForgetAll();
    return ById(id);
  }
  FakeRecord Record(const std::string& name, const std::string& parent = std::string(kRecordCacheRoot) + "pics") {
    FakeRecord r(parent + "/" + name, parent);
    r.name = name;
    r.itemCookie = "item";
    r.modified = 3292489800ull;
    r.recordId = Insert(r);
    return r;
  }
};

TEST_F(RecordCacheTest, KeptRecordsFollowEveryWrite) {
  struct Case {
    const char* name;
    std::function<void(SqlStore&, FakeRecord&, const FakeRecord&)> write;
  };
  const std::vector<Case> cases = {
      {"UpdateRecord", [](SqlStore& s, FakeRecord& r, const FakeRecord&) {
         r.sortName = "sort2", r.itemCookie = "item2", r.size = 77;
         s.UpdateRecord(r);
       }},
      {"UpdateImmediate", [](SqlStore& s, FakeRecord& r, const FakeRecord&) {
         r.immediateCookie = "imm2", r.immediateDescriptors = 8;
         s.UpdateImmediate(r);
       }},
      {"UpdateItemContent", [](SqlStore& s, FakeRecord& r, const FakeRecord&) {
         r.mimeType = "image/x-test", r.pageCount = 3, r.itemContentCookie = "content2";
         s.UpdateItemContent(r);
       }},
      {"UpdateThumbnail", [](SqlStore& s, FakeRecord& r, const FakeRecord&) {
         r.thumbnailCookie = "thumb2", r.availableImages = 1;
         s.UpdateThumbnail(r);
       }},
      {"UpdatePreview", [](SqlStore& s, FakeRecord& r, const FakeRecord&) {
         r.previewCookie = "preview2";
         s.UpdatePreview(r);
       }},
      {"UpdateFullsize", [](SqlStore& s, FakeRecord& r, const FakeRecord&) {
         r.fullsizeCookie = "full2";
         s.UpdateFullsize(r);
       }},
      {"UpdateQuickMetadata", [](SqlStore& s, FakeRecord& r, const FakeRecord&) {
         r.rating = 4, r.label = "Red", r.width = 640;
         s.UpdateQuickMetadata(r);
       }},
      {"UpdateCookies", [](SqlStore& s, FakeRecord& r, const FakeRecord&) {
         r.quickMetadataCookie = "quick2", r.itemCookie = "item3";
         s.UpdateCookies(r);
       }},
      {"UpdateMetadata", [](SqlStore& s, FakeRecord& r, const FakeRecord&) {
         r.metadataCookie = "meta2";
         s.UpdateMetadata(r);
       }},
      {"CopyRecordData", [](SqlStore& s, FakeRecord& r, const FakeRecord& other) {
         XMP_DateTime created;
         created.year = 2008, created.month = 5, created.day = 1, created.hasDate = true;
         s.CopyRecordData(other, r.recordId, created);
       }},
      {"ExecuteQuery", [](SqlStore& s, FakeRecord& r, const FakeRecord&) {
         s.ExecuteQuery(("UPDATE FileSystem_Nodes SET tooltip = 'tip' WHERE id = " + std::to_string(r.recordId)).c_str());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(store->Clear());
    FakeRecord r = Record("a.jpg");
    FakeRecord other = Record("b.jpg");
    other.mimeType = "image/other";
    other.itemContentCookie = "c";
    store->UpdateItemContent(other);
    std::string before = ById(r.recordId);
    ASSERT_EQ(ByPath(r.path), before); // both kept now
    ASSERT_GT(Kept().Count(), 0u);
    c.write(*store, r, other);
    std::string afterById = ById(r.recordId);
    std::string afterByPath = ByPath(r.path);
    std::string fresh = Fresh(r.recordId);
    EXPECT_NE(fresh, before) << "the write changed nothing";
    EXPECT_EQ(afterById, fresh);
    EXPECT_EQ(afterByPath, fresh);
  }
}

// One read of a folder's children keeps each child's whole record, preview
// and full-size cookies too, so that a read of a child by id afterwards
// gives the row the server has; a write to a child after it still wins.
TEST_F(RecordCacheTest, AFoldersChildRecordsAreKeptFromOneRead) {
  const std::string folder = std::string(kRecordCacheRoot) + "many";
  std::vector<FakeRecord> children;
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
    children.push_back(Record(name, folder));
    children.back().previewCookie = std::string("preview-") + name;
    children.back().fullsizeCookie = std::string("full-") + name;
    store->UpdatePreview(children.back());
    store->UpdateFullsize(children.back());
  }
  Record("elsewhere.jpg");
  std::vector<std::string> fresh;
  for (const FakeRecord& child : children)
    fresh.push_back(Fresh(child.recordId));
  Kept().ForgetAll();
  BasicResultSetRef set = store->LoadChildRecords(C("fileSystem"), C(folder));
  size_t rows = 0;
  while (set->Next())
    ++rows;
  EXPECT_EQ(rows, children.size());
  EXPECT_EQ(Kept().Count(), children.size());
  for (size_t i = 0; i < children.size(); ++i)
    EXPECT_EQ(ById(children[i].recordId), fresh[i]) << children[i].path;

  children[1].previewCookie = "preview-again";
  store->UpdatePreview(children[1]);
  EXPECT_EQ(ById(children[1].recordId), Fresh(children[1].recordId));
  EXPECT_NE(ById(children[1].recordId), fresh[1]);
}

// A folder that holds most of the table's rows is read end to end, a
// small one through the parent index: both give their children's records
// whole and nothing else, a record that grew into pieces after it was
// written and one deleted among them too.
TEST_F(RecordCacheTest, AFoldersChildRecordsAreTheSameReadEitherWay) {
  static std::vector<SqlStatements::Id> reads;
  reads.clear();
  gWhileReadingBesideHook = [](SqlStatements::Id id) { reads.push_back(id); };
  struct HookGone {
    ~HookGone() { gWhileReadingBesideHook = nullptr; }
  } hookGone;
  const std::string big = std::string(kRecordCacheRoot) + "big", small = std::string(kRecordCacheRoot) + "small";
  std::map<uint32_t, std::string> bigPaths, smallPaths;
  for (int i = 0; i < 600; ++i) {
    const FakeRecord r = Record("photo-" + std::to_string(i) + ".jpg", big);
    bigPaths[r.recordId] = r.path;
  }
  for (int i = 0; i < 5; ++i) {
    const FakeRecord r = Record("photo-" + std::to_string(i) + ".jpg", small);
    smallPaths[r.recordId] = r.path;
  }
  // A sibling whose name starts as the folder's does, and a record below it.
  Record("photo.jpg", big + "ger");
  Record("photo.jpg", big + "/inner");
  FakeRecord grown = Record("grown.jpg", big);
  grown.previewCookie = std::string(3000, 'p');
  store->UpdatePreview(grown);
  bigPaths[grown.recordId] = grown.path;
  const uint32_t gone = bigPaths.begin()->first;
  ASSERT_TRUE(store->DeleteRecord(C("fileSystem"), gone));
  bigPaths.erase(gone);
  const std::string grownFresh = Fresh(grown.recordId);

  for (const auto& [folder, paths, statement] :
       {std::tuple{big, bigPaths, SqlStatements::kScanChildRecords},
        std::tuple{small, smallPaths, SqlStatements::kSelectChildRecords}}) {
    SCOPED_TRACE(folder);
    Kept().ForgetAll();
    reads.clear();
    BasicResultSetRef set = store->LoadChildRecords(C("fileSystem"), C(folder));
    std::map<uint32_t, std::string> read;
    while (set->Next()) {
      uint32_t id = 0;
      Tarvo::CString path;
      set->GetId(id);
      set->GetPath(path);
      read[id] = S(path);
    }
    EXPECT_EQ(read, paths);
    EXPECT_EQ(reads, std::vector<SqlStatements::Id>{statement});
  }
  Kept().ForgetAll();
  store->LoadChildRecords(C("fileSystem"), C(big));
  EXPECT_EQ(ById(grown.recordId), grownFresh);
}

// Whether a folder is read end to end follows the rows written since the
// store was made or cleared, many to a statement or one by one, in either
// family, and those of a store opened again on its tables.
TEST_F(RecordCacheTest, ALargeFolderIsReadEndToEndHoweverItsRowsCame) {
  static std::vector<SqlStatements::Id> reads;
  gWhileReadingBesideHook = [](SqlStatements::Id id) { reads.push_back(id); };
  struct HookGone {
    ~HookGone() { gWhileReadingBesideHook = nullptr; }
  } hookGone;
  const std::string many = std::string(kRecordCacheRoot) + "many", single = std::string(kRecordCacheRoot) + "single";
  std::vector<FakeRecord> batch;
  for (int i = 0; i < 600; ++i) {
    batch.emplace_back(many + "/photo-" + std::to_string(i) + ".jpg", many);
    if (batch.size() == 64 || i == 599) {
      std::vector<const PersistentRecord*> records;
      for (const FakeRecord& r : batch)
        records.push_back(&r);
      std::vector<uint32_t> ids;
      ASSERT_TRUE(store->InsertRecordsWithItemContent(records, ids));
      batch.clear();
    }
  }
  for (int i = 0; i < 600; ++i) {
    FakeRecord r(single + "/node-" + std::to_string(i), single);
    r.extension = "other";
    Insert(r);
  }
  for (const char* when : {"as written", "opened again"}) {
    SCOPED_TRACE(when);
    if (std::string(when) == "opened again") {
      store->Close();
      store->Open();
    }
    for (const auto& [extension, folder] : {std::pair{"fileSystem", many}, std::pair{"other", single}}) {
      SCOPED_TRACE(folder);
      Kept().ForgetAll();
      reads.clear();
      BasicResultSetRef set = store->LoadChildRecords(C(extension), C(folder));
      size_t rows = 0;
      while (set->Next())
        ++rows;
      EXPECT_EQ(rows, 600u);
      EXPECT_EQ(reads, std::vector<SqlStatements::Id>{SqlStatements::kScanChildRecords});
    }
  }
}

// A child's element built from its kept record holds all of it: the
// store lets that record go, and the child's next read asks the server.
TEST_F(RecordCacheTest, AReleasedChildRecordIsReadFromTheServerAgain) {
  const std::string folder = std::string(kRecordCacheRoot) + "released";
  std::vector<FakeRecord> children;
  for (const char* name : {"a.jpg", "b.jpg"})
    children.push_back(Record(name, folder));
  const std::string fresh = Fresh(children[0].recordId);
  Kept().ForgetAll();
  store->LoadChildRecords(C("fileSystem"), C(folder));
  ASSERT_EQ(Kept().Count(), 2u);
  store->ReleaseKeptRecord(C("fileSystem"), children[0].recordId);
  EXPECT_EQ(Kept().Count(), 1u);
  EXPECT_EQ(ById(children[0].recordId), fresh);
  EXPECT_EQ(ByPath(children[0].path), fresh);
}

TEST_F(RecordCacheTest, ANewPathIsReadAndTheOldOneIsGone) {
  FakeRecord r = Record("a.jpg");
  std::string oldPath = r.path;
  ById(r.recordId), ByPath(oldPath);
  r.path = std::string(kRecordCacheRoot) + "pics/renamed.jpg";
  r.name = "renamed.jpg";
  ASSERT_TRUE(store->UpdateRecordPath(r));
  EXPECT_EQ(ByPath(oldPath), "<none>");
  EXPECT_EQ(ById(r.recordId), Fresh(r.recordId));
  EXPECT_EQ(ByPath(r.path), Fresh(r.recordId));
  // A new record at the old path is that record, not the moved one.
  FakeRecord again = Record("a.jpg");
  EXPECT_NE(again.recordId, r.recordId);
  EXPECT_EQ(ByPath(oldPath), Fresh(again.recordId));
}

TEST_F(RecordCacheTest, DeletesLeaveNoKeptRecord) {
  FakeRecord byId = Record("id.jpg");
  FakeRecord byPath = Record("path.jpg");
  FakeRecord child = Record("child.jpg", std::string(kRecordCacheRoot) + "pics/sub");
  FakeRecord stays = Record("stays.jpg", std::string(kRecordCacheRoot) + "pics/sub2");
  for (const FakeRecord* r : {&byId, &byPath, &child, &stays})
    ById(r->recordId), ByPath(r->path);

  ASSERT_TRUE(store->DeleteRecord(C("fileSystem"), byId.recordId));
  ASSERT_TRUE(store->DeleteRecordAtPath(C("fileSystem"), C(byPath.path)));
  ASSERT_TRUE(store->DeleteFileChildren(C("fileSystem"), C(std::string(kRecordCacheRoot) + "pics/sub")));
  for (const FakeRecord* r : {&byId, &byPath, &child}) {
    SCOPED_TRACE(r->path);
    EXPECT_EQ(ById(r->recordId), "<none>");
    EXPECT_EQ(ByPath(r->path), "<none>");
  }
  EXPECT_EQ(ByPath(stays.path), Fresh(stays.recordId));
}

TEST_F(RecordCacheTest, FolderMoveGivesKeptChildrenTheirNewPaths) {
  std::string oldPath = std::string(kRecordCacheRoot) + "pics/old";
  std::string newPath = std::string(kRecordCacheRoot) + "pics/new";
  FakeRecord folder(oldPath, std::string(kRecordCacheRoot) + "pics");
  folder.immediateDescriptors = 4;
  folder.recordId = Insert(folder);
  std::vector<FakeRecord> children;
  for (const char* name : {"a.jpg", "b.jpg"}) {
    FakeRecord c = Record(name, oldPath);
    c.contentCapabilities = 0x400;
    c.thumbnailCookie = "thumb";
    c.itemContentCookie = "c";
    store->UpdateItemContent(c);
    store->UpdateThumbnail(c);
    children.push_back(c);
  }
  for (const FakeRecord& c : children)
    ById(c.recordId), ByPath(c.path);
  ById(folder.recordId), ByPath(oldPath);

  folder.path = newPath;
  ASSERT_TRUE(store->MoveChildRows(folder, C(oldPath)));
  ASSERT_TRUE(store->UpdatePaths(folder));
  // Every read before the first one past the kept records.
  struct Reads {
    std::string byId, byOldPath, byNewPath;
  };
  std::vector<Reads> reads;
  for (const FakeRecord& c : children)
    reads.push_back({ById(c.recordId), ByPath(c.path), ByPath(newPath + "/" + c.name)});
  Reads folderReads{ById(folder.recordId), ByPath(oldPath), ByPath(newPath)};
  for (size_t i = 0; i < children.size(); ++i) {
    const FakeRecord& c = children[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(reads[i].byOldPath, "<none>");
    EXPECT_NE(reads[i].byId.find(newPath + "/" + c.name + "|"), std::string::npos) << reads[i].byId;
    EXPECT_EQ(reads[i].byNewPath, reads[i].byId);
    EXPECT_EQ(reads[i].byId, Fresh(c.recordId));
  }
  EXPECT_EQ(folderReads.byOldPath, "<none>");
  EXPECT_EQ(folderReads.byNewPath, folderReads.byId);
  EXPECT_EQ(folderReads.byId, Fresh(folder.recordId));
}

TEST_F(RecordCacheTest, ClearAndOptimiseLeaveNothingStale) {
  FakeRecord r = Record("a.jpg");
  ById(r.recordId);
  store->OptimizeTable(C("fileSystem"), 1);
  EXPECT_EQ(ById(r.recordId), Fresh(r.recordId));
  ASSERT_TRUE(store->Clear());
  EXPECT_EQ(ById(r.recordId), "<none>");
  EXPECT_EQ(ByPath(r.path), "<none>");
  // The emptied table counts its ids from the start again.
  FakeRecord next = Record("other.jpg");
  EXPECT_EQ(next.recordId, r.recordId);
  EXPECT_NE(ById(next.recordId).find("other.jpg|"), std::string::npos);
}

TEST_F(RecordCacheTest, ThreadsReadTheirOwnWritesWhileOthersRead) {
  constexpr int kWriters = 4, kReaders = 4, kUpdates = 150;
  std::vector<FakeRecord> records;
  for (int i = 0; i < kWriters; ++i)
    records.push_back(Record("w" + std::to_string(i) + ".jpg"));
  std::atomic<bool> done{false};
  // Readers that have read once (or failed first): the writers start only
  // then, so that the reads meet the writes on a busy machine too, where
  // threads started last may get no time until the first ones are done.
  std::atomic<int> stale{0}, reads{0}, readersUnderWay{0};
  std::vector<std::thread> threads;
  for (int w = 0; w < kWriters; ++w) {
    threads.emplace_back([&, w] {
      SqlStore* s = GetSqlStore(false);
      FakeRecord r = records[static_cast<size_t>(w)];
      while (readersUnderWay.load() < kReaders)
        std::this_thread::yield();
      try {
        for (int k = 1; k <= kUpdates; ++k) {
          r.itemCookie = "v" + std::to_string(k);
          s->UpdateRecord(r);
          BasicResultSetRef set = s->LoadRecord(C("fileSystem"), r.recordId, C(""));
          Tarvo::CString cookie;
          if (!set->Next() || (set->GetItemCookie(cookie), S(cookie)) != r.itemCookie)
            ++stale;
        }
      } catch (const Tarvo::CError& e) {
        ADD_FAILURE() << "writer: " << ErrorOf(e);
      }
      EndStoreThreadUse();
    });
  }
  for (int i = 0; i < kReaders; ++i) {
    threads.emplace_back([&, i] {
      SqlStore* s = GetSqlStore(false);
      bool first = true;
      try {
        do {
          const FakeRecord& r = records[static_cast<size_t>(i % kWriters)];
          (i % 2 ? s->LoadRecord(C("fileSystem"), r.recordId, C("")) : s->LoadRecord(C("fileSystem"), 0, C(r.path)))
              ->Next();
          ++reads;
          if (std::exchange(first, false))
            ++readersUnderWay;
        } while (!done.load());
      } catch (const Tarvo::CError& e) {
        ADD_FAILURE() << "reader: " << ErrorOf(e);
      }
      if (first)
        ++readersUnderWay;
      EndStoreThreadUse();
    });
  }
  for (int w = 0; w < kWriters; ++w)
    threads[static_cast<size_t>(w)].join();
  done.store(true);
  for (size_t t = kWriters; t < threads.size(); ++t)
    threads[t].join();
  EXPECT_EQ(stale.load(), 0);
  EXPECT_GT(reads.load(), 0);
  for (const FakeRecord& r : records) {
    std::string last = ById(r.recordId);
    EXPECT_NE(last.find("|v" + std::to_string(kUpdates) + "|"), std::string::npos) << last;
    EXPECT_EQ(ByPath(r.path), last);
  }
}

TEST_F(RecordCacheTest, KeptRecordsStayWithinTheirCapacity) {
  constexpr size_t kCapacity = 16 * 1024;
  Kept().SetCapacity(kCapacity);
  std::vector<FakeRecord> records;
  for (int i = 0; i < 60; ++i)
    records.push_back(Record("f" + std::to_string(i) + ".jpg"));
  for (int round = 0; round < 2; ++round) {
    for (const FakeRecord& r : records) {
      std::string row = ById(r.recordId);
      EXPECT_NE(row.find("|" + r.name + "|"), std::string::npos) << row;
    }
  }
  EXPECT_LE(Kept().Bytes(), kCapacity);
  EXPECT_GT(Kept().Count(), 0u);
  EXPECT_LT(Kept().Count(), records.size());
  // The most recently read record is among those kept.
  EXPECT_NE(Kept().Find(SqlStatements::kFileSystem, records.back().recordId), nullptr);
}

// A folder whose children's rows are more than the capacity holds keeps
// them all from its one read, for its listing to build each child from,
// in whatever order it finds them; each goes once released.
TEST_F(RecordCacheTest, AFolderOfMoreChildRecordsThanTheCapacityKeepsThemAll) {
  constexpr size_t kCapacity = 16 * 1024;
  const std::string folder = std::string(kRecordCacheRoot) + "large";
  std::vector<FakeRecord> children;
  for (int i = 0; i < 60; ++i)
    children.push_back(Record("f" + std::to_string(i) + ".jpg", folder));
  Kept().ForgetAll();
  Kept().SetCapacity(kCapacity);
  store->LoadChildRecords(C("fileSystem"), C(folder));
  EXPECT_EQ(Kept().Count(), children.size());
  EXPECT_GT(Kept().Bytes(), kCapacity);
  for (auto child = children.rbegin(); child != children.rend(); ++child) {
    EXPECT_NE(Kept().Find(SqlStatements::kFileSystem, child->recordId), nullptr) << child->path;
    store->ReleaseKeptRecord(C("fileSystem"), child->recordId);
  }
  EXPECT_EQ(Kept().Count(), 0u);
}

} // namespace
} // namespace KelvraCore::test

namespace KelvraCore::test {
namespace {

/// Adds to rows of 41 cells a file-system record of the id at the path,
/// its other cells null.
void AddRow(StoredRows& rows, uint32_t id, const std::string& path) {
  StoredRows::Cell* cells = rows.AddRow();
  for (int c = 0; c < 41; ++c)
    cells[c] = StoredRows::Cell{0, nullptr, 0, true};
  cells[0] = StoredRows::Cell{id, nullptr, 0, false};
  cells[1] = StoredRows::Cell{0, rows.KeepText(path.data(), path.size()), static_cast<uint32_t>(path.size()), false};
}

/// Rows holding one file-system record, id 7 at the path, its other cells null.
void OneRow(StoredRows& rows, const std::string& path) {
  rows.Start(41);
  AddRow(rows, 7, path);
}

// A read that overlapped writes keeps its row unless one of them forgot
// what the row answers to: its id, its path, its parent's children, its
// family, everything; or more was forgotten than is remembered.
TEST(RecordCacheUnitTest, AReadKeepsItsRowUnlessAnOverlappingForgettingTouchedIt) {
  const std::string path = "kelvra:fs:file:///f/a.jpg", parent = "kelvra:fs:file:///f";
  const auto fs = SqlStatements::kFileSystem, ext = SqlStatements::kExt;
  const struct {
    const char* meanwhile;
    std::function<void(RecordCache&)> forget;
    bool kept;
  } cases[] = {
      {"nothing", [](RecordCache&) {}, true},
      {"another id", [&](RecordCache& c) { c.Forget(fs, 12345); }, true},
      {"its id", [&](RecordCache& c) { c.Forget(fs, 7); }, false},
      {"its id in the other family", [&](RecordCache& c) { c.Forget(ext, 7); }, true},
      {"its path", [&](RecordCache& c) { c.ForgetPath(fs, path); }, false},
      {"another path", [&](RecordCache& c) { c.ForgetPath(fs, path + "x"); }, true},
      {"its parent's children", [&](RecordCache& c) { c.ForgetChildren(fs, parent); }, false},
      {"another folder's children", [&](RecordCache& c) { c.ForgetChildren(fs, parent + "/g"); }, true},
      {"its family", [&](RecordCache& c) { c.ForgetFamily(fs); }, false},
      {"the other family", [&](RecordCache& c) { c.ForgetFamily(ext); }, true},
      {"everything", [&](RecordCache& c) { c.ForgetAll(); }, false},
      {"its id among many", [&](RecordCache& c) {
         c.Forget(fs, 7);
         for (uint32_t id = 100; id < 120; ++id)
           c.Forget(fs, id);
       }, false},
      {"more than is remembered", [&](RecordCache& c) {
         for (uint32_t id = 100; id < 100 + 65; ++id)
           c.Forget(fs, id);
       }, false},
  };
  for (const auto& test : cases) {
    RecordCache cache;
    // Forgettings before the read began do not count.
    for (uint32_t id = 200; id < 300; ++id)
      cache.Forget(fs, id);
    StoredRows rows;
    OneRow(rows, path);
    StoredRows::Cell* cells = const_cast<StoredRows::Cell*>(&rows.At(0, 3));
    *cells = StoredRows::Cell{0, rows.KeepText(parent.data(), parent.size()), static_cast<uint32_t>(parent.size()),
                              false};
    const uint64_t before = cache.Generation();
    test.forget(cache);
    cache.Keep(fs, rows, 0, before);
    EXPECT_EQ(cache.Find(fs, 7) != nullptr, test.kept) << test.meanwhile;
    EXPECT_EQ(cache.FindByPath(fs, path) != nullptr, test.kept) << test.meanwhile;
  }

  // A read that began afterwards keeps its row; the other family and
  // another path's bytes find nothing.
  RecordCache cache;
  StoredRows rows;
  OneRow(rows, path);
  cache.Forget(fs, 7);
  cache.Keep(fs, rows, 0, cache.Generation());
  ASSERT_NE(cache.Find(fs, 7), nullptr);
  EXPECT_EQ(cache.FindByPath(fs, path)->Id(), 7u);
  EXPECT_EQ(cache.Find(ext, 7), nullptr);
  EXPECT_EQ(cache.FindByPath(fs, "kelvra:fs:file:///f/A.jpg"), nullptr);
}

TEST(RecordCacheUnitTest, AReleasedRecordGoesAndAReadOverlappingTheReleaseStillKeepsItsRow) {
  RecordCache cache;
  StoredRows rows;
  const std::string path = "kelvra:fs:file:///a.jpg";
  OneRow(rows, path);

  cache.Keep(SqlStatements::kFileSystem, rows, 0, cache.Generation());
  const uint64_t before = cache.Generation();
  cache.Release(SqlStatements::kExt, 7); // another family's id: nothing goes
  EXPECT_EQ(cache.Count(), 1u);
  cache.Release(SqlStatements::kFileSystem, 7);
  EXPECT_EQ(cache.Find(SqlStatements::kFileSystem, 7), nullptr);
  EXPECT_EQ(cache.FindByPath(SqlStatements::kFileSystem, path), nullptr);
  EXPECT_EQ(cache.Count(), 0u);
  EXPECT_EQ(cache.Bytes(), 0u);
  // Nothing was written: a read that began before the release keeps its row.
  cache.Keep(SqlStatements::kFileSystem, rows, 0, before);
  ASSERT_NE(cache.FindByPath(SqlStatements::kFileSystem, path), nullptr);
  EXPECT_EQ(cache.FindByPath(SqlStatements::kFileSystem, path)->Id(), 7u);
}

TEST(RecordCacheUnitTest, APathKeptUnderTwoIdsFindsTheLatestUntilEitherGoes) {
  // A record kept again under a new id (its row made again) while the old
  // id's record stays: the path finds the new one, and either going in
  // any order leaves the path index sound.
  const std::string path = "kelvra:fs:file:///folder/a-long-enough-name-to-leave-the-string.jpg";
  for (bool newerFirst : {true, false}) {
    RecordCache cache;
    StoredRows rows;
    rows.Start(41);
    for (uint32_t id : {7u, 8u}) {
      StoredRows::Cell* cells = rows.AddRow();
      for (int c = 0; c < 41; ++c)
        cells[c] = StoredRows::Cell{0, nullptr, 0, true};
      cells[0] = StoredRows::Cell{id, nullptr, 0, false};
      cells[1] = StoredRows::Cell{0, rows.KeepText(path.data(), path.size()), static_cast<uint32_t>(path.size()), false};
    }
    cache.Keep(SqlStatements::kFileSystem, rows, 0, cache.Generation());
    cache.Keep(SqlStatements::kFileSystem, rows, 1, cache.Generation());
    ASSERT_NE(cache.FindByPath(SqlStatements::kFileSystem, path), nullptr);
    EXPECT_EQ(cache.FindByPath(SqlStatements::kFileSystem, path)->Id(), 8u);
    cache.Forget(SqlStatements::kFileSystem, newerFirst ? 8 : 7);
    if (newerFirst)
      EXPECT_EQ(cache.FindByPath(SqlStatements::kFileSystem, path), nullptr);
    else
      EXPECT_EQ(cache.FindByPath(SqlStatements::kFileSystem, path)->Id(), 8u);
    cache.Forget(SqlStatements::kFileSystem, newerFirst ? 7 : 8);
    EXPECT_EQ(cache.FindByPath(SqlStatements::kFileSystem, path), nullptr);
    cache.Keep(SqlStatements::kFileSystem, rows, 0, cache.Generation());
    EXPECT_EQ(cache.FindByPath(SqlStatements::kFileSystem, path)->Id(), 7u);
    EXPECT_EQ(cache.Count(), 1u);
  }
}

TEST(RecordCacheUnitTest, PathsFindTheirRecordsThroughAnyMixOfKeepsAndForgets) {
  // Enough paths for the path index to grow and for its runs to meet;
  // each forget is checked against what was kept.
  constexpr uint32_t kPaths = 3000;
  RecordCache cache;
  StoredRows rows;
  rows.Start(41);
  std::vector<std::string> paths;
  for (uint32_t id = 1; id <= kPaths; ++id) {
    paths.push_back("kelvra:fs:file:///f" + std::to_string(id % 7) + "/IMG_" + std::to_string(id) + ".jpg");
    AddRow(rows, id, paths.back());
  }
  std::vector<bool> kept(kPaths + 1, false);
  auto check = [&] {
    for (uint32_t id = 1; id <= kPaths; ++id) {
      auto found = cache.FindByPath(SqlStatements::kFileSystem, paths[id - 1]);
      ASSERT_EQ(found != nullptr, kept[id]) << id;
      if (found)
        ASSERT_EQ(found->Id(), id);
    }
  };
  for (uint32_t id = 1; id <= kPaths; ++id)
    cache.Keep(SqlStatements::kFileSystem, rows, id - 1, cache.Generation()), kept[id] = true;
  check();
  uint32_t step = 1;
  for (uint32_t id = 1; id <= kPaths; id += step, step = step % 5 + 1) {
    if (id % 2)
      cache.Forget(SqlStatements::kFileSystem, id);
    else
      cache.ForgetPath(SqlStatements::kFileSystem, paths[id - 1]);
    kept[id] = false;
  }
  check();
  for (uint32_t id = 3; id <= kPaths; id += 3)
    cache.Keep(SqlStatements::kFileSystem, rows, id - 1, cache.Generation()), kept[id] = true;
  check();
  EXPECT_EQ(cache.Count(), static_cast<size_t>(std::count(kept.begin(), kept.end(), true)));
  cache.ForgetAll();
  std::fill(kept.begin(), kept.end(), false);
  check();
}

TEST(RecordCacheUnitTest, PathsFindTheirRecordsAsTheIndexEmptiesAndFillsAgain) {
  // Released one by one, a large folder's records leave the path index
  // mostly and then wholly empty; the few left and those kept afterwards
  // are still found by their paths.
  constexpr uint32_t kPaths = 2000;
  RecordCache cache;
  StoredRows rows;
  rows.Start(41);
  std::vector<std::string> paths;
  for (uint32_t id = 1; id <= kPaths; ++id) {
    paths.push_back("kelvra:fs:file:///big/IMG_" + std::to_string(id) + ".jpg");
    AddRow(rows, id, paths.back());
  }
  const auto keepAll = [&] {
    for (uint32_t id = 1; id <= kPaths; ++id)
      cache.Keep(SqlStatements::kFileSystem, rows, id - 1, cache.Generation());
  };
  const auto found = [&](uint32_t id) {
    auto record = cache.FindByPath(SqlStatements::kFileSystem, paths[id - 1]);
    return record != nullptr && record->Id() == id && cache.Find(SqlStatements::kFileSystem, id) == record;
  };
  keepAll();
  for (uint32_t id = 1; id <= kPaths; ++id)
    if (id % 97 != 0)
      cache.Release(SqlStatements::kFileSystem, id);
  for (uint32_t id = 1; id <= kPaths; ++id)
    ASSERT_EQ(found(id), id % 97 == 0) << id;
  EXPECT_EQ(cache.Count(), static_cast<size_t>(kPaths / 97));
  for (uint32_t id = 97; id <= kPaths; id += 97)
    cache.ForgetPath(SqlStatements::kFileSystem, paths[id - 1]);
  EXPECT_EQ(cache.Count(), 0u);
  EXPECT_EQ(cache.FindByPath(SqlStatements::kFileSystem, paths[96]), nullptr);
  keepAll();
  for (uint32_t id = 1; id <= kPaths; ++id)
    ASSERT_TRUE(found(id)) << id;
  cache.ForgetFamily(SqlStatements::kFileSystem);
  EXPECT_EQ(cache.Count(), 0u);
  cache.Keep(SqlStatements::kFileSystem, rows, 4, cache.Generation());
  EXPECT_TRUE(found(5));
  EXPECT_FALSE(found(6));
}

} // namespace
} // namespace KelvraCore::test

namespace KelvraCore::test {
namespace {

TEST(RecordCacheUnitTest, AKeptRecordReadsBackEveryCellAsItWasRead) {
  // Null cells, numbers, texts (one empty) and a number beside a text, in
  // a record read back through the store's cursor.
  const std::string path = "kelvra:fs:file:///folder/IMG_0001.jpg", parent = "kelvra:fs:file:///folder";
  StoredRows rows;
  rows.Start(8);
  StoredRows::Cell* cells = rows.AddRow();
  const auto text = [&](const std::string& t, uint64_t value = 0) {
    return StoredRows::Cell{value, rows.KeepText(t.data(), t.size()), static_cast<uint32_t>(t.size()), false};
  };
  cells[0] = StoredRows::Cell{42, nullptr, 0, false};
  cells[1] = text(path);
  cells[2] = StoredRows::Cell{0, nullptr, 0, true};
  cells[3] = text(parent);
  cells[4] = StoredRows::Cell{0xFFFFFFFFFFFFull, nullptr, 0, false};
  cells[5] = text("");
  cells[6] = text("caf\xC3\xA9", 9);
  cells[7] = StoredRows::Cell{3, nullptr, 0, true};

  RecordCache cache;
  cache.Keep(SqlStatements::kFileSystem, rows, 0, cache.Generation());
  std::shared_ptr<const KeptRecord> kept = cache.Find(SqlStatements::kFileSystem, 42);
  ASSERT_NE(kept, nullptr);
  ASSERT_EQ(kept->Count(), 8u);
  EXPECT_EQ(kept->Id(), 42u);
  EXPECT_EQ(kept->Path(), path);
  for (size_t c = 0; c < 8; ++c) {
    SCOPED_TRACE(c);
    const StoredRows::Cell& was = rows.At(0, static_cast<int>(c));
    const StoredRows::Cell now = kept->At(c);
    EXPECT_EQ(now.isNull, was.isNull);
    if (was.isNull)
      continue;
    EXPECT_EQ(now.value, was.value);
    EXPECT_EQ(now.text != nullptr, was.text != nullptr);
    EXPECT_EQ(std::string(now.text ? now.text : "", now.length), std::string(was.text ? was.text : "", was.length));
  }
  EXPECT_EQ(cache.FindByPath(SqlStatements::kFileSystem, path), kept);
  EXPECT_EQ(cache.FindByPath(SqlStatements::kExt, path), nullptr);
  EXPECT_EQ(cache.FindByPath(SqlStatements::kFileSystem, path.substr(0, path.size() - 1)), nullptr);

  // Children of another folder stay; those of the record's folder go.
  cache.ForgetChildren(SqlStatements::kFileSystem, parent + "/");
  EXPECT_NE(cache.Find(SqlStatements::kFileSystem, 42), nullptr);
  cache.ForgetChildren(SqlStatements::kExt, parent);
  EXPECT_NE(cache.Find(SqlStatements::kFileSystem, 42), nullptr);
  cache.ForgetChildren(SqlStatements::kFileSystem, parent);
  EXPECT_EQ(cache.Find(SqlStatements::kFileSystem, 42), nullptr);
  EXPECT_EQ(cache.FindByPath(SqlStatements::kFileSystem, path), nullptr);
}

TEST(RecordCacheUnitTest, AKeptRecordReadsBackEachKindOfCellInAnyColumn) {
  // Each kind of cell a row may hold, in turn over more columns than one
  // word of marks covers, so that every kind falls in each word.
  struct Kind {
    const char* name;
    bool isNull;
    uint64_t value;
    const char* text; // nullptr: no text
    uint32_t length;
  };
  const Kind kinds[] = {
      {"null", true, 0, nullptr, 0},
      {"null with a number", true, 7, nullptr, 0},
      {"zero", false, 0, nullptr, 0},
      {"number", false, 0xFEDCBA9876543210ull, nullptr, 0},
      {"text", false, 0, "IMG_0001.jpg", 12},
      {"empty text", false, 0, "", 0},
      {"text and number", false, 1700000000, "image/jpeg", 10},
      {"empty text and number", false, 5, "", 0},
      {"length without text", false, 0, nullptr, 4096},
      {"length and number without text", false, 99, nullptr, 12},
  };
  constexpr size_t kKinds = sizeof kinds / sizeof kinds[0];
  constexpr int kColumns = 141;
  StoredRows rows;
  rows.Start(kColumns);
  StoredRows::Cell* cells = rows.AddRow();
  cells[0] = StoredRows::Cell{42, nullptr, 0, false};
  const std::string path = "kelvra:fs:file:///folder/IMG_0001.jpg";
  cells[1] = StoredRows::Cell{0, rows.KeepText(path.data(), path.size()), static_cast<uint32_t>(path.size()), false};
  for (int c = 2; c < kColumns; ++c) {
    const Kind& kind = kinds[static_cast<size_t>(c) % kKinds];
    // An empty text is kept as a text all the same, though the store's
    // reader gives none.
    const char* text = kind.text && kind.length ? rows.KeepText(kind.text, kind.length) : kind.text;
    cells[c] = StoredRows::Cell{kind.value, text, kind.length, kind.isNull};
  }

  RecordCache cache;
  cache.Keep(SqlStatements::kFileSystem, rows, 0, cache.Generation());
  std::shared_ptr<const KeptRecord> kept = cache.Find(SqlStatements::kFileSystem, 42);
  ASSERT_NE(kept, nullptr);
  ASSERT_EQ(kept->Count(), static_cast<size_t>(kColumns));
  EXPECT_EQ(kept->Path(), path);
  for (int c = 2; c < kColumns; ++c) {
    const Kind& kind = kinds[static_cast<size_t>(c) % kKinds];
    SCOPED_TRACE(std::to_string(c) + ": " + kind.name);
    const StoredRows::Cell now = kept->At(static_cast<size_t>(c));
    ASSERT_EQ(now.isNull, kind.isNull);
    EXPECT_EQ(now.value, kind.value);
    if (kind.isNull)
      continue;
    EXPECT_EQ(now.length, kind.length);
    ASSERT_EQ(now.text != nullptr, kind.text != nullptr);
    if (kind.text) {
      EXPECT_EQ(std::string(now.text, now.length), std::string(kind.text, kind.length));
      EXPECT_TRUE(kept->TextIs(static_cast<size_t>(c), kind.text, kind.length));
    }
  }
}

} // namespace
} // namespace KelvraCore::test
