// Tests of opening the node store: its data folder, schema versions,
// closing, errors and alerts, thread use and upkeep.
#include "StoreTestSupport.h"

#include <pthread.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "core/cachedb/EmbeddedServer.h"
#include "core/cachedb/SqlStoreInternal.h"
#include "core/cachedb/StoreFolders.h"
#include "core/metadata/Metadata.h"
#include "framework/runtime/CError.h"
#include "platform/thread/PlatThread.h"

namespace KelvraCore::test {
namespace {

std::string ErrorText(const Tarvo::CError& e) {
  Tarvo::CString text;
  e.GetError(text);
  return S(text);
}

TEST_F(StoreTest, FreshCacheFolderGetsTaggedDataFolderAndSchema34) {
  std::string cache = TestRoot() + "/cache/kelvra/Cache";
  EXPECT_EQ(S(store->GetCacheLocation()), cache);
  EXPECT_EQ(S(store->GetDataFolderPath()), cache + "/data");
  EXPECT_TRUE(StoreFolders::IsComplete(cache + "/data"));
  EXPECT_TRUE(StoreFolders::IsOurs(cache + "/data"));
  std::ifstream tag(cache + "/data/CACHEDIR.TAG");
  std::string first;
  std::getline(tag, first);
  EXPECT_EQ(first, StoreFolders::kCacheDirTagSignature);
  // The setting now names the default folder.
  EXPECT_EQ(S(GetCustomCacheLocation()), cache);
  // The open store is available, at its location.
  EXPECT_TRUE(IsSqlStoreAvailable());
  EXPECT_EQ(S(GetSqlStorePath()), cache);

  EXPECT_EQ(Rows("SELECT * FROM SchemaVersion"), (std::vector<std::vector<std::string>>{{"34"}}));
  EXPECT_EQ(store->GetSchemaVersion(), 34);
  EXPECT_EQ(Value("SELECT @@collation_database"), "utf8mb4_general_ci");
  EXPECT_EQ(Value("SELECT ENGINE FROM information_schema.TABLES WHERE TABLE_NAME = 'Ext_Nodes'"), "MyISAM");
}

TEST_F(StoreTest, SchemaVersionReadsLeadingDigits) {
  struct Case {
    const char* value;
    int version;
  } cases[] = {{"'34abc'", 34}, {"'7'", 7}, {"NULL", 0}, {nullptr, -1}};
  store->ExecuteQuery("DROP TABLE SchemaVersion");
  store->ExecuteQuery("CREATE TABLE SchemaVersion (id VARCHAR(10)) ENGINE=MyISAM");
  for (const Case& c : cases) {
    store->ExecuteQuery("DELETE FROM SchemaVersion");
    if (c.value)
      store->ExecuteQuery((std::string("INSERT INTO SchemaVersion VALUES (") + c.value + ")").c_str());
    EXPECT_EQ(store->GetSchemaVersion(), c.version) << (c.value ? c.value : "no row");
  }
  // A missing table is made again and reads as no version.
  store->ExecuteQuery("DROP TABLE SchemaVersion");
  EXPECT_EQ(store->GetSchemaVersion(), -1);
  EXPECT_EQ(Value("SELECT COUNT(*) FROM SchemaVersion"), "0");
  store->CreateTables(SqlStore::kSchemaVersion);
}

TEST_F(StoreTest, OtherSchemaVersionRebuildsTablesAndPurgesImages) {
  Insert(FakeRecord("kelvra:fs:file:///a", "kelvra:fs:file:///"));
  store->ExecuteQuery("UPDATE SchemaVersion SET id = 33");
  int purges = PurgeCount();
  store->Close();
  store->Open();
  EXPECT_EQ(PurgeCount(), purges + 1);
  EXPECT_EQ(Rows("SELECT * FROM SchemaVersion"), (std::vector<std::vector<std::string>>{{"34"}}));
  EXPECT_EQ(store->CountRecords(C("fileSystem"), false), 0u);

  // The current version keeps the records and the images.
  Insert(FakeRecord("kelvra:fs:file:///a", "kelvra:fs:file:///"));
  store->Close();
  store->Open();
  EXPECT_EQ(PurgeCount(), purges + 1);
  EXPECT_EQ(store->CountRecords(C("fileSystem"), false), 1u);
}

TEST_F(StoreTest, AStoreMadeBeforeTheInodeColumnsKeepsItsRecordsAndGetsThem) {
  FakeRecord file("kelvra:fs:file:///p/a.jpg", "kelvra:fs:file:///p");
  file.size = 4096;
  file.immediateCookie = "3800000000:0:0:a.jpg";
  Insert(file);
  for (const char* table : {"FileSystem_Nodes", "Ext_Nodes"})
    store->ExecuteQuery(
        (std::string("ALTER TABLE ") + table + " DROP COLUMN inode, DROP COLUMN modifiedNanoseconds").c_str());
  const int purges = PurgeCount();
  store->Close();
  store->Open();
  EXPECT_EQ(PurgeCount(), purges);
  for (const char* table : {"FileSystem_Nodes", "Ext_Nodes"})
    EXPECT_EQ(Rows(std::string("SHOW COLUMNS FROM ") + table + " LIKE 'modifiedNanoseconds'").size(), 1u) << table;

  // The old row reads no marks and keeps everything else; a written one
  // reads its own, by every road a record is read.
  FakeRecord second("kelvra:fs:file:///p/b.jpg", "kelvra:fs:file:///p");
  second.inode = 0x1234567890ull;
  second.modifiedNanoseconds = 999999999;
  Insert(second);
  struct Expected {
    const char* path;
    uint64_t size, inode;
    uint32_t nanoseconds;
  };
  const Expected expected[] = {{"kelvra:fs:file:///p/a.jpg", 4096, 0, 0},
                               {"kelvra:fs:file:///p/b.jpg", 0, 0x1234567890ull, 999999999}};
  for (const Expected& e : expected) {
    BasicResultSetRef set = store->LoadRecord(C("fileSystem"), 0, C(e.path));
    ASSERT_TRUE(set && set->Next()) << e.path;
    uint64_t size = 1, inode = 1;
    uint32_t nanoseconds = 1;
    set->GetSize(size);
    set->GetInode(inode);
    set->GetModifiedNanoseconds(nanoseconds);
    EXPECT_EQ(size, e.size) << e.path;
    EXPECT_EQ(inode, e.inode) << e.path;
    EXPECT_EQ(nanoseconds, e.nanoseconds) << e.path;
  }
  BasicResultSetRef children = store->LoadChildren(C("fileSystem"), C("kelvra:fs:file:///p"));
  int seen = 0;
  while (children->Next()) {
    Tarvo::CString path, cookie;
    uint64_t inode = 1;
    uint32_t nanoseconds = 1;
    children->GetPath(path);
    children->GetImmediateCookie(cookie);
    children->GetInode(inode);
    children->GetModifiedNanoseconds(nanoseconds);
    const bool first = S(path) == "kelvra:fs:file:///p/a.jpg";
    EXPECT_EQ(inode, first ? 0u : 0x1234567890ull) << S(path);
    EXPECT_EQ(nanoseconds, first ? 0u : 999999999u) << S(path);
    EXPECT_EQ(S(cookie), first ? "3800000000:0:0:a.jpg" : "") << S(path);
    ++seen;
  }
  EXPECT_EQ(seen, 2);
}

TEST_F(StoreTest, AStoreMadeBeforeTheChangeTimeColumnKeepsItsRecordsAndGetsIt) {
  FakeRecord file("kelvra:fs:file:///p/a.jpg", "kelvra:fs:file:///p");
  file.size = 4096;
  file.inode = 77;
  file.modifiedNanoseconds = 5;
  file.immediateCookie = "3800000000:0:0:a.jpg";
  file.recordId = Insert(file);
  for (const char* table : {"FileSystem_Nodes", "Ext_Nodes"})
    store->ExecuteQuery((std::string("ALTER TABLE ") + table + " DROP COLUMN changeTime").c_str());
  const int purges = PurgeCount();
  store->Close();
  store->Open();
  EXPECT_EQ(PurgeCount(), purges);
  for (const char* table : {"FileSystem_Nodes", "Ext_Nodes"})
    EXPECT_EQ(Rows(std::string("SHOW COLUMNS FROM ") + table + " LIKE 'changeTime'").size(), 1u) << table;

  FakeRecord second("kelvra:fs:file:///p/b.jpg", "kelvra:fs:file:///p");
  second.inode = 78;
  second.changeTime = 1714979289123456789ull;
  Insert(second);
  // Written again, a record keeps the change time it is given.
  file.changeTime = 1714979290000000001ull;
  store->UpdateRecord(file);
  struct Expected {
    const char* path;
    uint64_t inode, changeTime;
  };
  const Expected expected[] = {{"kelvra:fs:file:///p/a.jpg", 77, 1714979290000000001ull},
                               {"kelvra:fs:file:///p/b.jpg", 78, 1714979289123456789ull}};
  for (const Expected& e : expected) {
    BasicResultSetRef set = store->LoadRecord(C("fileSystem"), 0, C(e.path));
    ASSERT_TRUE(set && set->Next()) << e.path;
    uint64_t inode = 1, changeTime = 1;
    set->GetInode(inode);
    set->GetChangeTime(changeTime);
    EXPECT_EQ(inode, e.inode) << e.path;
    EXPECT_EQ(changeTime, e.changeTime) << e.path;
  }
  BasicResultSetRef children = store->LoadChildren(C("fileSystem"), C("kelvra:fs:file:///p"));
  int seen = 0;
  while (children->Next()) {
    Tarvo::CString path;
    uint64_t changeTime = 0;
    children->GetPath(path);
    children->GetChangeTime(changeTime);
    EXPECT_EQ(changeTime, S(path) == "kelvra:fs:file:///p/a.jpg" ? 1714979290000000001ull
                                                                 : 1714979289123456789ull);
    ++seen;
  }
  EXPECT_EQ(seen, 2);
}

TEST_F(StoreTest, ARecordForgetsItsMetadataCookiesAtOnceAndKeepsTheRest) {
  for (const char* extension : {"fileSystem", "other"}) {
    SCOPED_TRACE(extension);
    const std::string base = std::string("kelvra:fs:file:///m/") + extension;
    FakeRecord file(base + "/a.cr2", base), other(base + "/b.cr2", base);
    for (FakeRecord* r : {&file, &other}) {
      r->extension = extension;
      r->metadataCookie = "1700000000:ABCD";
      r->quickMetadataCookie = "1700000000:ABCD";
      r->thumbnailCookie = "1700000000:77:0:thumb";
      r->immediateCookie = "1700000000:0:0:a.cr2";
    }
    file.recordId = Insert(file);
    other.recordId = Insert(other);
    store->UpdateMetadata(file);
    store->UpdateQuickMetadata(file);
    store->UpdateCookies(file);
    store->UpdateMetadata(other);
    store->UpdateQuickMetadata(other);
    EXPECT_TRUE(store->ForgetMetadataCookies(file));
    for (const FakeRecord* r : {&file, &other}) {
      BasicResultSetRef set = store->LoadRecord(C(extension), 0, C(r->path));
      ASSERT_TRUE(set && set->Next()) << r->path;
      Tarvo::CString metadata, quick, thumbnail, immediate;
      set->GetMetadataCookie(metadata);
      set->GetQuickMetadataCookie(quick);
      set->GetThumbnailCookie(thumbnail);
      set->GetImmediateCookie(immediate);
      const bool forgotten = r == &file;
      EXPECT_EQ(S(metadata), forgotten ? "" : "1700000000:ABCD") << r->path;
      EXPECT_EQ(S(quick), forgotten ? "" : "1700000000:ABCD") << r->path;
      if (forgotten) {
        EXPECT_EQ(S(thumbnail), "1700000000:77:0:thumb") << "renditions stay valid";
        EXPECT_EQ(S(immediate), "1700000000:0:0:a.cr2");
      }
    }
  }
  FakeRecord none("kelvra:fs:file:///m/none", "kelvra:fs:file:///m");
  EXPECT_FALSE(store->ForgetMetadataCookies(none)) << "no record";
}

// The metadata writes that wait for their files are no cache: a later
// keep replaces the one before for the same path (its bytes, not its
// case), and they outlast a reopen, a purge and a new schema.
TEST_F(StoreTest, PendingWritesOutlastReopensPurgesAndNewSchemas) {
  using Kept = std::vector<std::pair<std::string, std::string>>;
  auto loaded = [&] {
    Kept kept = store->LoadPendingWrites();
    std::sort(kept.begin(), kept.end());
    return kept;
  };
  const std::string odd = "/p/caf\xe9.jpg"; // not UTF-8
  store->KeepPendingWrite(C("/p/a.jpg"), "first");
  store->KeepPendingWrite(C("/p/A.jpg"), std::string("with\0nul", 8));
  store->KeepPendingWrite(C("/p/a.jpg"), "second");
  store->KeepPendingWrite(Tarvo::CString::FromUTF8(odd), "odd");
  const Kept expected{{"/p/A.jpg", std::string("with\0nul", 8)}, {"/p/a.jpg", "second"},
                      {Tarvo::CString::FromUTF8(odd).UTF8String(), "odd"}};
  EXPECT_EQ(loaded(), expected);

  store->Close();
  store->Open();
  EXPECT_EQ(loaded(), expected);
  EXPECT_TRUE(store->Clear());
  EXPECT_EQ(loaded(), expected);
  store->ExecuteQuery("UPDATE SchemaVersion SET id = 33");
  store->Close();
  store->Open();
  EXPECT_EQ(loaded(), expected);

  store->DropPendingWrite(C("/p/A.jpg"));
  store->DropPendingWrite(C("/p/none.jpg"));
  EXPECT_EQ(loaded(), (Kept{{"/p/a.jpg", "second"}, {Tarvo::CString::FromUTF8(odd).UTF8String(), "odd"}}));
}

TEST_F(StoreTest, ClosedStoreThrowsAndReopenPreparesAfresh) {
  FakeRecord record("kelvra:fs:file:///x", "kelvra:fs:file:///");
  uint32_t id = Insert(record);
  ASSERT_TRUE(store->LoadRecord(C("fileSystem"), id, C(""))->Next());
  store->Close();
  try {
    store->LoadRecord(C("fileSystem"), id, C(""));
    FAIL() << "no error";
  } catch (const Tarvo::CError& e) {
    EXPECT_EQ(ErrorText(e), "MySQL session not initialized");
  }
  EXPECT_THROW(store->CountRecords(C("fileSystem"), false), Tarvo::CError);
  EXPECT_FALSE(store->Clear());
  store->Open();
  EXPECT_TRUE(store->LoadRecord(C("fileSystem"), id, C(""))->Next());
  store->Open(); // open already: nothing changes
  EXPECT_TRUE(store->IsConnected());
}

TEST_F(StoreTest, StatementErrorsCarryServerTextAndContext) {
  try {
    store->ExecuteQuery("SELECT * FROM NoSuchTable");
    FAIL() << "no error";
  } catch (const Tarvo::CError& e) {
    EXPECT_TRUE(e.IsSilent());
    EXPECT_FALSE(e.ShowAlert());
    EXPECT_EQ(ErrorText(e), "Table 'KelvraStore.NoSuchTable' doesn't exist: \"SELECT * FROM NoSuchTable\"");
    EXPECT_EQ(S(store->GetLastError()), ErrorText(e));
  }
}

TEST_F(StoreTest, EveryStatementPrepares) {
  SqlStore::Impl& d = store->GetImpl();
  for (int id = 0; id < SqlStatements::kStatementCount; ++id) {
    for (auto family : {SqlStatements::kFileSystem, SqlStatements::kExt}) {
      if (SqlStatements::Text(SqlStatements::Id(id), family).empty())
        continue;
      EXPECT_NO_THROW(d.Handle(SqlStatements::Id(id), family))
          << SqlStatements::Name(SqlStatements::Id(id), family) << ": " << S(store->GetLastError());
    }
  }
}

// A statement made from a bind list has one placeholder per listed column,
// and names the columns in the list's order, in both families.
TEST(StatementBindsTest, MadeTextsFollowTheirBindLists) {
  int made = 0;
  for (int id = 0; id < SqlStatements::kStatementCount; ++id) {
    const SqlStatements::BindList& list = SqlStatements::Binds(SqlStatements::Id(id));
    if (list.empty())
      continue;
    ++made;
    for (auto family : {SqlStatements::kFileSystem, SqlStatements::kExt}) {
      const std::string& text = SqlStatements::Text(SqlStatements::Id(id), family);
      if (text.empty())
        continue;
      const std::string name = SqlStatements::Name(SqlStatements::Id(id), family);
      EXPECT_EQ(size_t(std::count(text.begin(), text.end(), '?')), list.size()) << name;
      // The columns as the text names them: "c = ?" of an UPDATE, the
      // parenthesised list of an INSERT.
      std::vector<std::string> named;
      if (text.rfind("UPDATE", 0) == 0) {
        for (size_t at = text.find(" = ?"); at != std::string::npos; at = text.find(" = ?", at + 1))
          named.push_back(text.substr(text.rfind(' ', at - 1) + 1, at - text.rfind(' ', at - 1) - 1));
      } else {
        const size_t open = text.find('(') + 1;
        std::string columns = text.substr(open, text.find(')') - open) + ",";
        for (size_t at = 0, comma; (comma = columns.find(',', at)) != std::string::npos; at = comma + 2)
          named.push_back(columns.substr(at, comma - at));
      }
      EXPECT_EQ(named, list) << name;
    }
  }
  EXPECT_GT(made, 0);
}

// A value bound to any column but the next, a column left unbound, or a
// statement written out whole throws before anything is executed.
TEST(StatementBindsTest, BindingOutOfOrderOrIncompleteThrows) {
  {
    Params params;
    BoundColumns row(params, SqlStatements::kUpdateFullsize);
    row["fullsizeCookie"].Blob(C("f"));
    row["availableImages"].UInt32(1);
    row["id"].UInt32(7);
    EXPECT_NO_THROW(row.Finish());
    EXPECT_EQ(params.Count(), 3);
  }
  {
    Params params;
    BoundColumns row(params, SqlStatements::kUpdateFullsize);
    EXPECT_THROW(row["availableImages"], Tarvo::CError);
  }
  {
    Params params;
    BoundColumns row(params, SqlStatements::kUpdateFullsize);
    row["fullsizeCookie"].Blob(C("f"));
    EXPECT_THROW(row.Finish(), Tarvo::CError);
    row["availableImages"].UInt32(1);
    row["id"].UInt32(7);
    EXPECT_THROW(row["id"], Tarvo::CError); // nothing after the key
  }
  Params params;
  EXPECT_THROW(BoundColumns(params, SqlStatements::kSelectRecordById), Tarvo::CError);
}

TEST_F(StoreTest, EachAlertIsPostedOncePerRun) {
  size_t before = PostedAlerts().size();
  store->ShowDatabaseAlert(1016);
  store->ShowDatabaseAlert(1016);
  store->ShowDatabaseAlert(1006);
  store->ShowDatabaseAlert(1006);
  store->ShowDatabaseAlert(1146);
  ASSERT_EQ(PostedAlerts().size(), before + 2);
  EXPECT_EQ(PostedAlerts()[before].first, 1);
  EXPECT_EQ(PostedAlerts()[before].second,
            "Kelvra encountered a problem and is unable to read the cache. Please try purging the central cache "
            "in Cache Preferences to correct the situation.");
  EXPECT_EQ(PostedAlerts()[before + 1].first, 1);
  EXPECT_NE(PostedAlerts()[before + 1].second.find("specifying a new cache location"), std::string::npos);
}

TEST_F(StoreTest, DamagedIndexIsRepairedAndRecordsSurvive) {
  FakeRecord record("kelvra:a:1", "kelvra:a:");
  record.extension = "other";
  uint32_t id = Insert(record);
  store->ExecuteQuery("FLUSH TABLES");
  std::string index = S(store->GetDataFolderPath()) + "/KelvraStore/Ext_Nodes.MYI";
  {
    std::fstream file(index, std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(file.good());
    // The state's "changed" byte (after the 24-byte header and the open
    // count): marked crashed, as a process that died while writing leaves it.
    char changed = 0;
    file.seekg(26);
    file.read(&changed, 1);
    changed |= 2;
    file.seekp(26);
    file.write(&changed, 1);
  }
  BasicResultSetRef set;
  try {
    set = store->LoadRecord(C("other"), 0, C("kelvra:a:1"));
  } catch (const Tarvo::CError&) {
    // The first statement may report the damage; the repair follows it.
    try {
      set = store->LoadRecord(C("other"), 0, C("kelvra:a:1"));
    } catch (const Tarvo::CError& e) {
      FAIL() << ErrorOf(e);
    }
  }
  ASSERT_TRUE(set->Next());
  uint32_t found = 0;
  set->GetId(found);
  EXPECT_EQ(found, id);
  EXPECT_FALSE(StoreFolders::IsResetRequested(S(store->GetDataFolderPath())));
  ExpectTableChecksOK("Ext_Nodes");
}

/// Closes the store with Ext_Nodes as a process killed while it wrote
/// leaves it: open (the open count after the index file's 24-byte header)
/// but not marked crashed.
void CloseWithExtNodesLeftOpen(SqlStore& store) {
  store.ExecuteQuery("FLUSH TABLES");
  store.Close();
  const std::string table = S(store.GetDataFolderPath()) + "/KelvraStore/Ext_Nodes";
  std::fstream index(table + ".MYI", std::ios::in | std::ios::out | std::ios::binary);
  ASSERT_TRUE(index.good());
  index.seekp(24);
  index.write("\0\1", 2);
}

/// As above, and the first record's block header holds no block type (its
/// write was cut).
void CloseWithExtNodesLeftOpenAndItsFirstRecordCut(SqlStore& store) {
  ASSERT_NO_FATAL_FAILURE(CloseWithExtNodesLeftOpen(store));
  const std::string table = S(store.GetDataFolderPath()) + "/KelvraStore/Ext_Nodes";
  std::fstream data(table + ".MYD", std::ios::in | std::ios::out | std::ios::binary);
  ASSERT_TRUE(data.good());
  data.seekp(0);
  data.put('\x3f');
}

TEST_F(StoreTest, ARecordCutShortInATableLeftOpenIsRepairedBeforeAnyReadMeetsIt) {
  InsertTwoOtherRecords("kelvra:a:");
  ASSERT_NO_FATAL_FAILURE(CloseWithExtNodesLeftOpenAndItsFirstRecordCut(*store));
  // Repaired without a word: the server prints no report of the damage.
  ::testing::internal::CaptureStderr();
  store->Open();
  try {
    Rows("SELECT id FROM Ext_Nodes");
  } catch (const Tarvo::CError& e) {
    ::testing::internal::GetCapturedStderr();
    FAIL() << "a read met the damage: " << ErrorOf(e);
  }
  const std::string printed = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(printed.find("Got an error"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("Checking table"), std::string::npos) << printed;
  EXPECT_FALSE(StoreFolders::IsResetRequested(S(store->GetDataFolderPath())));
  ExpectTableChecksOK("Ext_Nodes");
}

TEST_F(StoreTest, AStartCutShortBeforeItsRepairLeavesTheTableToTheNextStart) {
  InsertTwoOtherRecords("kelvra:b:");
  ASSERT_NO_FATAL_FAILURE(CloseWithExtNodesLeftOpenAndItsFirstRecordCut(*store));
  // The start ends as a kill would, before it repairs the table.
  gBeforeTableRepairHook = [](const char* name) {
    if (std::string(name) == "Ext_Nodes")
      throw std::runtime_error("cut before the repair");
  };
  EXPECT_THROW(store->Open(), std::runtime_error);
  gBeforeTableRepairHook = nullptr;
  // The next start still finds the table left open and repairs it.
  store->Open();
  try {
    Rows("SELECT path FROM Ext_Nodes");
  } catch (const Tarvo::CError& e) {
    FAIL() << "a read met the damage: " << ErrorOf(e);
  }
  EXPECT_FALSE(StoreFolders::IsResetRequested(S(store->GetDataFolderPath())));
  ExpectTableChecksOK("Ext_Nodes");
}

// The forms a kill leaves a table's files in, one case each: the start
// mends the table before any read, or, where nothing can, makes the tables
// afresh so that every read works (the cache starts empty). Either way no
// read meets the damage and no fresh folder is asked for.
TEST_F(StoreTest, EveryStartAfterAKillFindsItsTablesWhole) {
  struct Case {
    const char* what;
    std::function<void(const std::string& table)> leave;
    bool recordsKept;
  };
  auto rename = [](const std::string& from, const std::string& to) {
    ASSERT_EQ(std::rename(from.c_str(), to.c_str()), 0) << from;
  };
  const Case cases[] = {
      {"a repair killed once the old data file was gone, the new one not yet renamed",
       [&](const std::string& table) { rename(table + ".MYD", table + ".TMD"); }, true},
      {"an index sort killed once the old index file was gone, the new one not yet renamed",
       [&](const std::string& table) { rename(table + ".MYI", table + ".TMM"); }, true},
      {"a repair killed while it wrote the new data file",
       [&](const std::string& table) {
         std::ofstream(table + ".TMD", std::ios::binary) << std::string(100, '\x3f');
       },
       true},
      {"the index file gone", [](const std::string& table) { std::remove((table + ".MYI").c_str()); }, true},
      {"the data file gone, nothing to put back",
       [](const std::string& table) { std::remove((table + ".MYD").c_str()); }, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string parent = "kelvra:k" + std::to_string(++n) + ":";
    store->ExecuteQuery("DELETE FROM Ext_Nodes");
    InsertTwoOtherRecords(parent);
    // Left open by the run, then cut as the case says.
    ASSERT_NO_FATAL_FAILURE(CloseWithExtNodesLeftOpen(*store));
    const std::string table = S(store->GetDataFolderPath()) + "/KelvraStore/Ext_Nodes";
    ASSERT_NO_FATAL_FAILURE(c.leave(table));
    const int purges = PurgeCount();
    ::testing::internal::CaptureStderr();
    std::vector<std::vector<std::string>> rows;
    try {
      store->Open();
      rows = Rows("SELECT path FROM Ext_Nodes ORDER BY path");
    } catch (const Tarvo::CError& e) {
      ADD_FAILURE() << "a read met the damage: " << ErrorOf(e);
    }
    // Nor did the server meet it when it opened the table.
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed.find("crashed"), std::string::npos) << printed;
    if (c.recordsKept) {
      EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{parent + "1"}, {parent + "2"}}));
      EXPECT_EQ(PurgeCount(), purges);
    } else {
      // Made afresh: empty, the images of the records gone with them.
      EXPECT_TRUE(rows.empty());
      EXPECT_EQ(PurgeCount(), purges + 1);
      EXPECT_EQ(store->GetSchemaVersion(), SqlStore::kSchemaVersion);
    }
    EXPECT_FALSE(StoreFolders::IsResetRequested(S(store->GetDataFolderPath())));
    for (const char* name : {"Ext_Nodes", "FileSystem_Nodes"})
      ExpectTableChecksOK(name);
    // No file stays under a temporary name.
    EXPECT_FALSE(StoreFolders::FileExists(table + ".TMD"));
    EXPECT_FALSE(StoreFolders::FileExists(table + ".TMM"));
  }
}

TEST_F(StoreTest, CountOptimiseAndClear) {
  FakeRecord folder("kelvra:fs:file:///f", "kelvra:fs:file:///");
  folder.immediateDescriptors = 4;
  Insert(folder);
  FakeRecord file("kelvra:fs:file:///f/x", "kelvra:fs:file:///f");
  file.size = 10;
  Insert(file);
  FakeRecord other("o:1", "o:");
  other.extension = "FileSystem";
  Insert(other);
  EXPECT_EQ(store->CountRecords(C("fileSystem"), false), 2u);
  EXPECT_EQ(store->CountRecords(C("fileSystem"), true), 1u);
  EXPECT_EQ(store->CountRecords(C("x"), false), 1u);
  for (int kind : {1, 2, 3}) {
    EXPECT_NO_THROW(store->OptimizeTable(C("fileSystem"), kind));
    EXPECT_NO_THROW(store->OptimizeTable(C("x"), kind));
  }
  EXPECT_TRUE(store->Clear());
  EXPECT_EQ(store->CountRecords(C("fileSystem"), false), 0u);
  EXPECT_EQ(store->CountRecords(C("x"), false), 0u);
}

TEST_F(StoreTest, ClearReportsATableItCannotEmpty) {
  Insert(FakeRecord("kelvra:fs:file:///k", "kelvra:fs:file:///"));
  store->ExecuteQuery("RENAME TABLE Ext_Nodes TO Ext_Nodes_away");
  EXPECT_FALSE(store->Clear());
  store->ExecuteQuery("RENAME TABLE Ext_Nodes_away TO Ext_Nodes");
  // The tables after the failing one keep their rows.
  EXPECT_EQ(store->CountRecords(C("fileSystem"), false), 1u);
}

TEST_F(StoreTest, ThreadsBeginAndEndTheirUse) {
  int before = EmbeddedServer::CountThreadsInUse();
  size_t connections = store->GetImpl().threads.size();
  std::vector<std::thread> threads;
  std::atomic<int> loaded{0};
  for (int i = 0; i < 50; ++i) {
    threads.emplace_back([&loaded, i] {
      SqlStore* s = GetSqlStore(false);
      s->BeginThreadUse();
      s->BeginThreadUse();
      if (s->LoadRecord(C("fileSystem"), 0, C("kelvra:fs:file:///none"))->IsValid())
        ++loaded;
      // Every other thread leaves the end of its use to its own end.
      if (i % 2 == 0) {
        EndStoreThreadUse();
        EndStoreThreadUse();
      }
      EXPECT_FALSE(EmbeddedServer::HasThreadState());
    });
  }
  for (auto& t : threads)
    t.join();
  EXPECT_EQ(loaded.load(), 50);
  EXPECT_EQ(EmbeddedServer::CountThreadsInUse(), before);
  // Each thread's connection closed with its use.
  EXPECT_EQ(store->GetImpl().threads.size(), connections);

  // Ending a thread that never began does nothing.
  std::thread([] { EmbeddedServer::EndThreadUse(); }).join();
  EXPECT_EQ(EmbeddedServer::CountThreadsInUse(), before);
}

/// A read held where its statement has run, until let go: a folder's
/// children read on another thread, as the listing reads them.
class HeldRead {
public:
  explicit HeldRead(const std::string& folder) {
    gHeld = this;
    gWhileReadingBesideHook = [](SqlStatements::Id id) {
      if (id != SqlStatements::kSelectChildRecords || gHeld == nullptr)
        return;
      std::unique_lock<std::mutex> guard(gHeld->fLock);
      gHeld->fHeld = true;
      gHeld->fChanged.notify_all();
      gHeld->fChanged.wait(guard, [] { return gHeld->fLetGo; });
    };
    fThread = std::thread([this, folder] {
      SqlStore* s = GetSqlStore(false);
      s->BeginThreadUse();
      try {
        BasicResultSetRef set = s->LoadChildRecords(C("fileSystem"), C(folder));
        while (set && set->Next())
          ++fRows;
      } catch (const Tarvo::CError& e) {
        ADD_FAILURE() << ErrorText(e);
      }
      EndStoreThreadUse();
    });
  }
  ~HeldRead() {
    Join();
    gWhileReadingBesideHook = nullptr;
    gHeld = nullptr;
  }
  /// Lets the read go and waits for its end.
  void Join() {
    LetGo();
    if (fThread.joinable())
      fThread.join();
  }
  /// False, with a failure, when the read never got there.
  bool WaitUntilHeld() {
    std::unique_lock<std::mutex> guard(fLock);
    if (fChanged.wait_for(guard, std::chrono::seconds(60), [this] { return fHeld; }))
      return true;
    ADD_FAILURE() << "the children's read never ran its statement";
    return false;
  }
  void LetGo() {
    std::lock_guard<std::mutex> guard(fLock);
    fLetGo = true;
    fChanged.notify_all();
  }
  int Rows() const { return fRows; }

private:
  static inline HeldRead* gHeld = nullptr;
  std::mutex fLock;
  std::condition_variable fChanged;
  bool fHeld = false, fLetGo = false;
  std::thread fThread;
  int fRows = 0;
};

/// What on another thread until it ends; false, with a failure naming
/// what, when it has not ended while the held read waits.
bool EndsWhileHeld(HeldRead& held, const char* what, std::function<void()> work) {
  auto done = std::async(std::launch::async, [work = std::move(work)] {
    GetSqlStore(false)->BeginThreadUse();
    work();
    EndStoreThreadUse();
  });
  if (done.wait_for(std::chrono::seconds(60)) == std::future_status::ready)
    return true;
  ADD_FAILURE() << what << " waited for the folder's read to end";
  held.LetGo();
  done.wait();
  return false;
}

// A worker thread connects as it starts, before its first job: the
// connection is there with none of its statements, which its first read
// prepares; a closed store makes none, and the thread's end closes it.
TEST_F(StoreTest, AThreadConnectedAheadPreparesItsStatementsOnFirstUse) {
  FakeRecord record("kelvra:fs:file:///x", "kelvra:fs:file:///");
  const uint32_t id = Insert(record);
  SqlStore::Impl& d = store->GetImpl();
  auto newEntries = [&](const std::map<uint64_t, SqlStore::Impl::ThreadConnection>& before) {
    std::vector<const SqlStore::Impl::ThreadConnection*> made;
    ServerLock lock(d.mutex);
    for (const auto& [key, entry] : d.threads)
      if (!before.count(key))
        made.push_back(&entry);
    return made;
  };
  std::map<uint64_t, SqlStore::Impl::ThreadConnection> before;
  {
    ServerLock lock(d.mutex);
    for (const auto& [key, entry] : d.threads)
      before[key];
  }
  std::thread([&] {
    BeginStoreThreadUse();
    const auto made = newEntries(before);
    ASSERT_EQ(made.size(), 1u) << "no connection made ahead";
    EXPECT_NE(made[0]->connection, nullptr);
    EXPECT_TRUE(std::all_of(std::begin(made[0]->handles), std::end(made[0]->handles),
                            [](MYSQL_STMT* handle) { return handle == nullptr; }))
        << "a statement was prepared before its first use";
    // The session is the store's: a read by id finds the record.
    EXPECT_TRUE(store->LoadRecord(C("fileSystem"), id, C(""))->Next());
    EXPECT_NE(made[0]->handles[SqlStatements::HandleIndex(SqlStatements::kSelectRecordById,
                                                          SqlStatements::kFileSystem)],
              nullptr);
    EndStoreThreadUse();
    EXPECT_TRUE(newEntries(before).empty()) << "the thread's connection outlived its use";
  }).join();

  store->Close();
  std::thread([&] {
    BeginStoreThreadUse();
    ServerLock lock(d.mutex);
    EXPECT_TRUE(d.threads.empty()) << "a closed store made a connection";
  }).join();
  store->Open();
  EXPECT_TRUE(store->LoadRecord(C("fileSystem"), id, C(""))->Next());
}

TEST_F(StoreTest, RecordAndPacketReadsRunBesideAFoldersRead) {
  const std::string folder = "kelvra:fs:file:///beside";
  for (int i = 0; i < 3; ++i)
    Insert(FakeRecord(folder + "/" + std::to_string(i), folder));
  FakeRecord desk("kelvra:fs:file:///desk", "kelvra:fs:file:///");
  const uint32_t deskId = Insert(desk);
  store->ExecuteQuery(("UPDATE FileSystem_Nodes SET xmpBlob = '<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                       "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
                       "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:Rating=\"4\"/></rdf:RDF></x:xmpmeta>' "
                       "WHERE id = " + std::to_string(deskId)).c_str());
  store->ForgetKeptRecords();
  HeldRead held(folder);
  ASSERT_TRUE(held.WaitUntilHeld());
  std::string path, rating;
  if (EndsWhileHeld(held, "a record's read", [&] {
        BasicResultSetRef row = GetSqlStore(false)->LoadRecord(C("fileSystem"), 0, C(desk.path));
        if (row && row->Next()) {
          Tarvo::CString text;
          row->GetPath(text);
          path = S(text);
        }
      })) {
    EXPECT_EQ(path, desk.path);
  }
  if (EndsWhileHeld(held, "a read of stored packets", [&] {
        std::vector<std::pair<uint32_t, boost::shared_ptr<Metadata>>> packets;
        GetSqlStore(false)->LoadXMPs(C("fileSystem"), {deskId}, packets);
        if (packets.size() == 1 && packets[0].second)
          rating = S(packets[0].second->GetProperty("http://ns.adobe.com/xap/1.0/", "Rating"));
      })) {
    EXPECT_EQ(rating, "4");
  }
  held.LetGo();
}

// A write waiting for the server's table lock holds the store's lock
// meanwhile: a thread's read of a statement it has run before goes on.
TEST_F(StoreTest, AReadRunBeforeDoesNotWaitForTheStoresLock) {
  FakeRecord desk("kelvra:fs:file:///desk2", "kelvra:fs:file:///");
  const uint32_t deskId = Insert(desk);
  std::promise<void> primed, holding, letGo;
  std::promise<std::string> read;
  std::shared_future<void> released = letGo.get_future().share();
  auto readPath = [&] {
    BasicResultSetRef row = GetSqlStore(false)->LoadRecord(C("fileSystem"), 0, C(desk.path));
    Tarvo::CString text;
    if (row && row->Next())
      row->GetPath(text);
    return S(text);
  };
  std::thread reader([&] {
    SqlStore* s = GetSqlStore(false);
    s->BeginThreadUse();
    std::vector<std::pair<uint32_t, std::string>> packets;
    readPath();
    s->LoadXMPPackets(C("fileSystem"), {deskId}, packets);
    primed.set_value();
    holding.get_future().wait();
    s->ForgetKeptRecords();
    std::string path = readPath();
    s->LoadXMPPackets(C("fileSystem"), {deskId}, packets);
    read.set_value(path);
    released.wait();
    EndStoreThreadUse();
  });
  std::thread holder([&] {
    primed.get_future().wait();
    store->GetImpl().mutex.Enter();
    holding.set_value();
    released.wait();
    store->GetImpl().mutex.Leave();
  });
  std::future<std::string> done = read.get_future();
  if (done.wait_for(std::chrono::seconds(60)) == std::future_status::ready)
    EXPECT_EQ(done.get(), desk.path);
  else
    ADD_FAILURE() << "a read run before waited for the store's lock";
  letGo.set_value();
  holder.join();
  reader.join();
}

/// A read of the nodes table on a connection of its own that holds the
/// table's read lock until let go, as a large folder's read holds it while
/// its rows are found: it waits for a user lock the holder keeps, and gives
/// up after 60 s.
class TableReadHeld {
public:
  TableReadHeld() : fHolder(Connect()) {
    Query(fHolder, "SELECT GET_LOCK('table-read-held', 60)");
    fThread = std::thread([this] {
      EmbeddedServer::ThreadScope scope;
      MYSQL* reader = Connect();
      Query(reader, "SELECT GET_LOCK('table-read-held', 60) FROM FileSystem_Nodes LIMIT 1");
      fEnded = true;
      Query(reader, "SELECT RELEASE_LOCK('table-read-held')");
      mysql_close(reader);
    });
  }
  ~TableReadHeld() {
    LetGo();
    fThread.join();
    mysql_close(fHolder);
  }
  /// Whether the read has ended.
  bool Ended() const { return fEnded; }
  void LetGo() {
    if (!fLetGo)
      Query(fHolder, "SELECT RELEASE_LOCK('table-read-held')");
    fLetGo = true;
  }
  /// Whether a statement of the server is in the state.
  bool StatementsInState(const std::string& state) {
    const std::string text = "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE STATE = '" + state + "'";
    return Query(fHolder, text.c_str()) != "0";
  }

private:
  static MYSQL* Connect() {
    MYSQL* connection = mysql_init(nullptr);
    if (!mysql_real_connect(connection, nullptr, "root", "", SqlStatements::kDatabaseName, 0, nullptr, 0))
      ADD_FAILURE() << mysql_error(connection);
    return connection;
  }
  /// The first value of the statement's result; empty without one.
  static std::string Query(MYSQL* connection, const char* text) {
    std::string value;
    if (mysql_query(connection, text) != 0) {
      ADD_FAILURE() << text << ": " << mysql_error(connection);
      return value;
    }
    if (MYSQL_RES* result = mysql_store_result(connection)) {
      if (MYSQL_ROW row = mysql_fetch_row(result); row && row[0])
        value = row[0];
      mysql_free_result(result);
    }
    return value;
  }
  EmbeddedServer::ThreadScope fScope;
  MYSQL* fHolder;
  std::thread fThread;
  std::atomic<bool> fEnded{false};
  bool fLetGo = false;
};

// A write that comes while a large folder's read runs waits for the table
// with the store's lock held. The opening thread's reads of a record, a
// folder's children and stored packets (the window's, before it shows)
// come after both and must not wait for the folder's read to end.
TEST_F(StoreTest, TheOpeningThreadsReadsPassAWriteWaitingForAFoldersRead) {
  const std::string folder = "kelvra:fs:file:///shown";
  for (int i = 0; i < 3; ++i)
    Insert(FakeRecord(folder + "/" + std::to_string(i), folder));
  FakeRecord desk("kelvra:fs:file:///desk3", "kelvra:fs:file:///");
  desk.recordId = Insert(desk);
  FakeRecord written("kelvra:fs:file:///written", "kelvra:fs:file:///");
  written.recordId = Insert(written);
  store->ForgetKeptRecords();
  std::thread writer;
  {
    TableReadHeld held;
    while (!held.StatementsInState("User lock") && !held.Ended())
      std::this_thread::yield();
    EXPECT_FALSE(held.Ended()) << "the folder's read did not wait for the user lock";
    std::atomic<bool> writeEnded{false};
    writer = std::thread([&] {
      GetSqlStore(false)->BeginThreadUse();
      written.previewCookie = "preview";
      GetSqlStore(false)->UpdatePreview(written);
      writeEnded = true;
      EndStoreThreadUse();
    });
    while (!held.StatementsInState("Waiting for table level lock") && !writeEnded)
      std::this_thread::yield();
    EXPECT_FALSE(writeEnded.load()) << "the write did not wait for the folder's read";
    // This thread opened the store. A read that waits for the folder's
    // read ends only once the user lock's wait gives up, after the folder's
    // read has ended.
    BasicResultSetRef row = store->LoadRecord(C("fileSystem"), 0, C(desk.path));
    EXPECT_FALSE(held.Ended()) << "a record's read waited for the folder's read to end";
    EXPECT_TRUE(row && row->Next());
    BasicResultSetRef children = store->LoadChildRecords(C("fileSystem"), C(folder));
    EXPECT_FALSE(held.Ended()) << "a folder's children's read waited for the folder's read to end";
    int rows = 0;
    while (children && children->Next())
      ++rows;
    EXPECT_EQ(rows, 3);
    std::vector<std::pair<uint32_t, std::string>> packets;
    store->LoadXMPPackets(C("fileSystem"), {desk.recordId}, packets);
    EXPECT_FALSE(held.Ended()) << "a read of stored packets waited for the folder's read to end";
    held.LetGo();
  }
  writer.join();
  EXPECT_EQ(Value("SELECT previewCookie FROM FileSystem_Nodes WHERE id = " + std::to_string(written.recordId)),
            "preview");
}

// The new records of a folder written together while another folder's
// read holds the table: the read is not held up by the write, nor the
// write by the read, and the read is kept whole (the rows it found, none
// of those written meanwhile half-seen). A duplicate among them fails the
// statement alone: the store's lock and its error stay as they were.
TEST_F(StoreTest, NewRecordsWrittenTogetherPassAFoldersRead) {
  const std::string listed = "kelvra:fs:file:///listed";
  for (int i = 0; i < 3; ++i)
    Insert(FakeRecord(listed + "/" + std::to_string(i), listed));
  const std::string walked = "kelvra:fs:file:///walked";
  std::vector<FakeRecord> made;
  for (int i = 0; i < 4; ++i) {
    made.emplace_back(walked + "/" + std::to_string(i) + ".jpg", walked);
    made.back().fileFormat = "JPEG file";
    made.back().pageCount = static_cast<uint32_t>(i + 1);
  }
  std::vector<uint32_t> ids;
  std::thread writer;
  std::atomic<bool> writeEnded{false};
  bool written = false;
  {
    TableReadHeld held;
    while (!held.StatementsInState("User lock") && !held.Ended())
      std::this_thread::yield();
    ASSERT_FALSE(held.Ended()) << "the folder's read did not wait for the user lock";
    writer = std::thread([&] {
      GetSqlStore(false)->BeginThreadUse();
      written = GetSqlStore(false)->InsertRecordsWithItemContent({&made[0], &made[1], &made[2], &made[3]}, ids);
      writeEnded = true;
      EndStoreThreadUse();
    });
    while (!writeEnded && !held.StatementsInState("Waiting for table level lock"))
      std::this_thread::yield();
    EXPECT_TRUE(writeEnded.load()) << "the records written together waited for the folder's read";
    EXPECT_FALSE(held.Ended());
    held.LetGo();
  }
  writer.join();
  ASSERT_TRUE(written);
  ASSERT_EQ(ids.size(), made.size());
  for (size_t i = 0; i < made.size(); ++i) {
    SCOPED_TRACE(i);
    BasicResultSetRef row = store->LoadRecord(C("fileSystem"), 0, C(made[i].path));
    ASSERT_TRUE(row && row->Next());
    uint32_t id = 0, pages = 0;
    row->GetId(id);
    row->GetPageCount(pages);
    EXPECT_EQ(id, ids[i]);
    EXPECT_EQ(pages, i + 1);
    row->FreeResult();
  }
  BasicResultSetRef children = store->LoadChildRecords(C("fileSystem"), C(listed));
  int rows = 0;
  while (children && children->Next())
    ++rows;
  EXPECT_EQ(rows, 3);

  // A record that exists ends the statement where it stands; the one
  // before it is written, the existing one left as it was.
  const std::string before = S(store->GetLastError());
  FakeRecord fresh(walked + "/fresh.jpg", walked);
  FakeRecord again = made[2];
  again.name = "changed";
  FakeRecord after(walked + "/after.jpg", walked);
  EXPECT_FALSE(store->InsertRecordsWithItemContent({&fresh, &again, &after}, ids));
  EXPECT_TRUE(ids.empty());
  EXPECT_EQ(S(store->GetLastError()), before);
  BasicResultSetRef kept = store->LoadRecord(C("fileSystem"), 0, C(again.path));
  ASSERT_TRUE(kept && kept->Next());
  Tarvo::CString name;
  kept->GetName(name);
  EXPECT_EQ(S(name), made[2].name);
  kept->FreeResult();
  BasicResultSetRef first = store->LoadRecord(C("fileSystem"), 0, C(fresh.path));
  EXPECT_TRUE(first && first->Next());
  // The store goes on writing: the record left out comes alone.
  uint32_t id = 0;
  bool content = false;
  EXPECT_TRUE(store->InsertRecordWithItemContent(after, id, content));
  EXPECT_NE(id, 0u);
}

/// Whether the thread of the process is asleep (waiting on a lock).
bool IsAsleep(pid_t thread) {
  std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t end = text.rfind(')');
  return end != std::string::npos && end + 2 < text.size() && text[end + 2] == 'S';
}

TEST_F(StoreTest, CloseWaitsForAReadBesideTheLock) {
  const std::string folder = "kelvra:fs:file:///closing";
  for (int i = 0; i < 5; ++i)
    Insert(FakeRecord(folder + "/" + std::to_string(i), folder));
  std::atomic<pid_t> closing{0};
  std::atomic<bool> closed{false};
  std::thread closer;
  {
    HeldRead held(folder);
    ASSERT_TRUE(held.WaitUntilHeld());
    closer = std::thread([&] {
      closing = static_cast<pid_t>(syscall(SYS_gettid));
      GetSqlStore(false)->Close();
      closed = true;
    });
    // Close asleep: waiting for the read, which holds no lock it needs.
    while (!closed && !(closing != 0 && IsAsleep(closing)))
      std::this_thread::yield();
    EXPECT_FALSE(closed.load()) << "the store closed under a running read";
    held.LetGo();
    closer.join();
    EXPECT_TRUE(closed.load());
    held.Join();
    // The read's rows came whole from its connection before it closed.
    EXPECT_EQ(held.Rows(), 5);
  }
  store->Open();
}

/// Runs what below depth bytes of frames of its own.
void BelowStackDepth(size_t depth, const std::function<void()>& what) {
  constexpr size_t kFrame = 16 * 1024;
  volatile char frame[kFrame];
  frame[0] = 1;
  frame[kFrame - 1] = 1;
  if (depth > kFrame)
    BelowStackDepth(depth - kFrame, what);
  else
    what();
  asm volatile("" : : "r"(frame) : "memory");
}

struct DeepInsert {
  FakeRecord record;
  bool inserted = false;
  std::string error;
};

long InsertFromDeepInTheStack(void* param) {
  auto* job = static_cast<DeepInsert*>(param);
  // Deeper than the server's own default stack guard would allow, well
  // within the stack the program's store threads have.
  BelowStackDepth(256 * 1024, [job] {
    try {
      uint32_t id = 0;
      job->inserted = GetSqlStore(false)->InsertRecord(job->record, id) && id != 0;
    } catch (const Tarvo::CError& e) {
      job->error = ErrorOf(e);
    }
  });
  EndStoreThreadUse();
  return 0;
}

TEST_F(StoreTest, AThreadWithTheClientStackInsertsFromDeepInIt) {
  DeepInsert job;
  job.record = FakeRecord("kelvra:fs:file:///deep/a.jpg", "kelvra:fs:file:///deep");
  auto ended = std::make_shared<plat::thread::EndQueue>();
  std::shared_ptr<plat::thread::Task> task = plat::thread::Task::Make();
  ASSERT_EQ(task->Start(InsertFromDeepInTheStack, &job, EmbeddedServer::kClientThreadStack, ended), 0);
  ASSERT_TRUE(ended->Wait(-1, nullptr));
  EXPECT_TRUE(job.inserted) << job.error;
  EXPECT_EQ(Value("SELECT COUNT(*) FROM FileSystem_Nodes"), "1");
}

/// The read calls this thread has made so far.
long ThreadReadCalls() {
  std::ifstream io("/proc/thread-self/io");
  std::string key;
  long value = 0;
  while (io >> key >> value)
    if (key == "syscr:")
      return value;
  return -1;
}

// The server asks for the calling thread's stack at every statement; on
// the process's first thread the thread library found it by reading the
// process's memory map each time, many reads a statement.
// The thread library's stack of the calling thread holds a local of it.
void ExpectStackHoldsALocal() {
  pthread_attr_t attr;
  ASSERT_EQ(pthread_getattr_np(pthread_self(), &attr), 0);
  void* address = nullptr;
  size_t size = 0;
  ASSERT_EQ(pthread_attr_getstack(&attr, &address, &size), 0);
  pthread_attr_destroy(&attr);
  const char* here = reinterpret_cast<const char*>(&attr);
  EXPECT_GE(here, static_cast<const char*>(address));
  EXPECT_LT(here, static_cast<const char*>(address) + size);
}

TEST_F(StoreTest, StatementsOnTheFirstThreadReadNoMemoryMap) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "thread sanitizer builds use the thread library's stack lookup as it is";
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
  GTEST_SKIP() << "thread sanitizer builds use the thread library's stack lookup as it is";
#endif
#endif
  ASSERT_EQ(getpid(), static_cast<pid_t>(syscall(SYS_gettid))) << "not the first thread";
  ExpectStackHoldsALocal();
  // Another thread's stack comes from the thread library as before.
  std::thread(ExpectStackHoldsALocal).join();

  constexpr int kStatements = 40;
  Value("SELECT 1");
  const long before = ThreadReadCalls();
  ASSERT_GE(before, 0);
  for (int i = 0; i < kStatements; ++i)
    EXPECT_EQ(Value("SELECT " + std::to_string(i)), std::to_string(i));
  // One read of the counters itself; the statements read nothing.
  EXPECT_LT(ThreadReadCalls() - before, kStatements);
}

TEST(StoreProcessTest, ThreadsStillAliveOrNotEndingTheirUseDoNotHoldUpTheExit) {
  // A child runs 50 threads on the store and the file database, half of
  // them ending without ending their use, leaves three idle ones alive
  // and exits: the server ends at once, without waiting for threads.
  std::string err = TestRoot() + "/exit-probe.err";
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    FILE* out = std::freopen(err.c_str(), "w", stderr);
    if (!out)
      _exit(98);
    setenv("KELVRA_CACHEDB_EXIT_PROBE", (TestRoot() + "/exit-cache").c_str(), 1);
    execl("/proc/self/exe", "probe", "--gtest_filter=StoreMessageTest.*", static_cast<char*>(nullptr));
    _exit(99);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::ifstream in(err);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.find("didn't exit"), std::string::npos) << text;
}

TEST(StoreProcessTest, FilesMadeAfterTheStartGetTheUsersUmask) {
  // The server's start must not leave its own umask (group write) on the
  // rest of the process.
  for (const mode_t mask : {mode_t(022), mode_t(077)}) {
    SCOPED_TRACE("umask " + std::to_string(mask));
    const std::string folder = TestRoot() + "/umask-" + std::to_string(mask);
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const mode_t saved = ::umask(mask);
    pid_t child = fork();
    if (child == 0) {
      setenv("KELVRA_CACHEDB_UMASK_PROBE", folder.c_str(), 1);
      execl("/proc/self/exe", "probe", "--gtest_filter=StoreMessageTest.*", static_cast<char*>(nullptr));
      _exit(99);
    }
    ::umask(saved);
    ASSERT_GE(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    struct stat file {}, dir {};
    ASSERT_EQ(::stat((folder + "/made").c_str(), &file), 0);
    ASSERT_EQ(::stat((folder + "/made-dir").c_str(), &dir), 0);
    EXPECT_EQ(file.st_mode & 07777, 0666 & ~mask);
    EXPECT_EQ(dir.st_mode & 07777, 0777 & ~mask);
  }
}

TEST(StoreProcessTest, AStartAfterACrashRepairsTheTablesWithoutAWord) {
  const std::string cache = TestRoot() + "/crashed";
  auto start = [&](const std::string& output) {
    pid_t child = fork();
    if (child == 0) {
      if (!std::freopen(output.c_str(), "w", stderr))
        _exit(98);
      setenv("KELVRA_CACHEDB_PROBE", cache.c_str(), 1);
      execl("/proc/self/exe", "probe", "--gtest_filter=StoreMessageTest.*", static_cast<char*>(nullptr));
      _exit(99);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  ASSERT_EQ(start(cache + "-first.err"), 0);
  // Marked crashed, as a process killed while it wrote leaves its tables:
  // the state's "changed" byte (after the 24-byte header and the open
  // count).
  const std::string folder = cache + "/kelvra/Cache/data/KelvraStore/";
  for (const char* table : {"FileSystem_Nodes", "Keywords", "FileSystem_NodesKeywords", "SchemaVersion"}) {
    std::fstream file(folder + table + ".MYI", std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(file.good()) << table;
    char changed = 0;
    file.seekg(26);
    file.read(&changed, 1);
    changed |= 2;
    file.seekp(26);
    file.write(&changed, 1);
  }
  for (const char* run : {"-second.err", "-third.err"}) {
    ASSERT_EQ(start(cache + run), 0) << run;
    std::ifstream in(cache + run);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("crashed"), std::string::npos) << run << ": " << text;
  }
  EXPECT_FALSE(StoreFolders::IsResetRequested(cache + "/kelvra/Cache/data"));
}

TEST(StoreProcessTest, SecondProcessGetsNoStoreAtOnce) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setenv("KELVRA_CACHEDB_PROBE", (TestRoot() + "/cache").c_str(), 1);
    execl("/proc/self/exe", "probe", "--gtest_filter=StoreMessageTest.*", static_cast<char*>(nullptr));
    _exit(99);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 7);
}

} // namespace
} // namespace KelvraCore::test
