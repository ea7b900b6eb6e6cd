//===- core/cachedb/SqlStore.cpp - Opening, schema, statements and upkeep --===//

#include "core/cachedb/SqlStore.h"

#include <atomic>
#include <cassert>
#include <cstring>
#include <functional>
#include <mutex>
#include <map>
#include <optional>

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include "common/FolderUtilities.h"
#include "core/cachedb/EmbeddedServer.h"
#include "core/cachedb/RecordCache.h"
#include "core/cachedb/SqlResultSets.h"
#include "core/cachedb/SqlStoreInternal.h"
#include "core/cachedb/StoreFolders.h"
#include "core/cachedb/StoreMessages.h"
#include "core/cachedb/StoreServices.h"
#include "core/services/ImageStore.h"
#include "framework/runtime/CError.h"
#include "framework/runtime/KelvraLog.h"
#include "platform/sys/FourCC.h"

namespace KelvraCore {

using Tarvo::CError;
using Tarvo::CMutexLocker;
using Tarvo::CString;
namespace SS = SqlStatements;

namespace {

// Process-wide: the folders are set up once per run (again after a store
// was destroyed); each alert is shown once per run.
std::atomic<bool> gFoldersSetUp{false};
std::atomic<bool> gCorruptedAlertShown{false};
std::atomic<bool> gFailedInitAlertShown{false};

const char kSqlStoreSessionNotInitialized[] = "MySQL session not initialized";
const char kSqlStoreStrictMode[] = "SET SESSION sql_mode='STRICT_ALL_TABLES,NO_ZERO_IN_DATE,NO_ZERO_DATE,"
                           "ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION'";

CString ErrorMessage(const char* serverText, const char* context) {
  std::string message = serverText ? serverText : "";
  message += ": \"";
  message += context ? context : "";
  message += "\"";
  return CString::FromUTF8(message);
}

void RegisterCacheFolder(const CString& path) {
  ZFileSpec spec(path);
  KelvraCommon::FolderUtilities::RegisterFolder(plat::FourCC("KVfd"), spec);
}

void LockOrThrow(const CString& cacheFolder) {
  if (!StoreFolders::LockCacheFolder(cacheFolder.UTF8String()))
    throw CError("The cache folder is in use by another process", true, false);
}

// Closes the connections of one store before the server ends at exit, and
// a thread's own when it ends with its use begun.
class StoreShutdownHook : public EmbeddedServer::ShutdownHook {
public:
  explicit StoreShutdownHook(SqlStore& store) : fStore(store) {}
  void CloseForShutdown() override { fStore.Close(); }
  void EndThread() override { fStore.ThreadEnd(); }

private:
  SqlStore& fStore;
};

} // namespace

bool IsTableDamage(unsigned code) {
  switch (code) {
  case 126:  // index file crashed
  case 127:  // record file crashed
  case 145:  // marked as crashed
  case 1016: // cannot open file
  case 1194: // marked as crashed, should be repaired
  case 1195: // marked as crashed, last repair failed
    return true;
  default:
    return false;
  }
}

// Construction ----------------------------------------------------------------

SqlStore::SqlStore() : fImpl(std::make_unique<Impl>(*this)) {
  fImpl->records = RecordCache::Shared();
  fImpl->shutdownHook = new StoreShutdownHook(*this);
  EmbeddedServer::AddShutdownHook(fImpl->shutdownHook);
}

SqlStore::~SqlStore() {
  if (fImpl->shutdownHook) {
    EmbeddedServer::RemoveShutdownHook(fImpl->shutdownHook);
    delete fImpl->shutdownHook;
  }
  Close();
  gFoldersSetUp.store(false);
}

// Opening and closing -------------------------------------------------------------

void SqlStore::Open() {
  Impl& d = *fImpl;
  ServerLock lock(d.mutex);
  if (d.open)
    return;

  if (!gFoldersSetUp.load()) {
    CString custom = GetCustomCacheLocation();
    CString rejected;
    bool usable;
    if (custom.IsEmpty()) {
      usable = SetUpDefaultLocation();
      SetCustomCacheLocation(d.defaultCacheFolder);
    } else {
      usable = SetUpCustomLocation(custom);
      if (!usable) {
        rejected = custom;
        usable = SetUpDefaultLocation();
        SetCustomCacheLocation(d.defaultCacheFolder);
      }
    }
    if (!usable) {
      KelvraCommon::LogString("Cannot set up custom or default location");
      throw CError("Cannot set up custom or default location", true, false);
    }
    if (rejected.NotEmpty()) {
      if (AppMessageCallback callback = GetAppMessageCallback()) {
        CString text("$$$/Kelvra/Alert/Cache/FailedCustomLocation=Unable to set cache location at ^U^0^U. "
                     "The cache location has been reset to ^U^1^U. A new cache location can be specified in "
                     "Cache Preferences.");
        text.ConvertZString();
        text.ReplaceHatParam(0, rejected);
        text.ReplaceHatParam(1, d.defaultCacheFolder);
        callback(kCacheLocationMessage, MakeMessageData(text, boost::shared_ptr<KelvraNode>()));
      }
    }
    gFoldersSetUp.store(true);
  }

  switch (EmbeddedServer::Start(d.dataFolder.UTF8String())) {
  case EmbeddedServer::StartResult::kRunning:
    break;
  case EmbeddedServer::StartResult::kFailed:
    // The server cannot start twice in a process: the fresh folder serves
    // from the next start.
    ReinstallDataFiles();
    KelvraCommon::LogString("Db data re-installed, try to restart app and try again");
    throw CError("mysql_library_init failed", true, false);
  case EmbeddedServer::StartResult::kUnavailable:
    throw CError("The database server is not available in this run", true, false);
  }
  BeginThreadUse();
  Connect();
}

void SqlStore::Close() {
  Impl& d = *fImpl;
  ServerLock lock(d.mutex);
  if (!d.open)
    return;
  d.CloseAll();
  d.open = false;
  d.records->ForgetAll();
  EndThreadUse();
}

bool SqlStore::IsConnected() {
  ServerLock lock(fImpl->mutex);
  return fImpl->open;
}

// Data folders ------------------------------------------------------------------

bool SqlStore::SetUpDefaultLocation() {
  Impl& d = *fImpl;
  ServerLock lock(d.mutex);
  bool created = false;
  CString folder = GetDefaultCacheFolder(created);
  if (folder.IsEmpty()) {
    KelvraCommon::LogString("Cannot create/find the default cache folder");
    throw CError("Cannot create/find the default cache folder", true, false);
  }
  RegisterCacheFolder(folder);
  d.defaultCacheFolder = folder;
  d.cacheFolder = folder;
  LockOrThrow(folder);
  std::string data = StoreFolders::JoinPath(folder.UTF8String(), "data");
  bool copy = created || !StoreFolders::IsComplete(data) || StoreFolders::IsResetRequested(data);
  d.dataFolder = CString::FromUTF8(data);
  if (!copy)
    return true;
  KelvraCommon::LogString("Making a new cache data folder");
  return ReinstallDataFiles();
}

bool SqlStore::SetUpCustomLocation(const CString& path) {
  Impl& d = *fImpl;
  ServerLock lock(d.mutex);
  std::string folder = path.UTF8String();
  if (folder.empty() || folder[0] != '/') {
    KelvraCommon::LogString("Cannot create customized folder");
    return false;
  }
  while (folder.size() > 1 && folder.back() == '/')
    folder.pop_back();
  bool copy = false;
  if (!StoreFolders::FolderExists(folder)) {
    if (!StoreFolders::MakeFolders(folder, nullptr)) {
      KelvraCommon::LogString("Cannot create customized folder");
      return false;
    }
    copy = true;
  }
  d.cacheFolder = CString::FromUTF8(folder);
  RegisterCacheFolder(d.cacheFolder);
  LockOrThrow(d.cacheFolder);
  std::string data = StoreFolders::JoinPath(folder, "data");
  copy = copy || !StoreFolders::IsComplete(data) || StoreFolders::IsResetRequested(data);
  d.dataFolder = CString::FromUTF8(data);
  if (!copy)
    return true;
  KelvraCommon::LogString("Making a new cache data folder");
  return ReinstallDataFiles();
}

bool SqlStore::ReinstallDataFiles() {
  Impl& d = *fImpl;
  ServerLock lock(d.mutex);
  std::string data = d.dataFolder.UTF8String();
  if (data.empty())
    return false;
  if (!StoreFolders::Reinstall(data))
    return false;
  StoreFolders::ClearResetRequest(data);
  return true;
}

CString SqlStore::GetDefaultCacheFolderPath() {
  ServerLock lock(fImpl->mutex);
  return fImpl->defaultCacheFolder;
}

CString SqlStore::GetDataFolderPath() {
  ServerLock lock(fImpl->mutex);
  return fImpl->dataFolder;
}

CString SqlStore::GetCacheLocation() {
  ServerLock lock(fImpl->mutex);
  return fImpl->cacheFolder;
}

// Connection and schema -------------------------------------------------------------

namespace {
std::atomic<uint64_t> gSqlStoreThreadSerial{0};
thread_local uint64_t sqlStoreTThreadKey = 0;
uint64_t SqlStoreThreadKey() {
  if (sqlStoreTThreadKey == 0)
    sqlStoreTThreadKey = ++gSqlStoreThreadSerial;
  return sqlStoreTThreadKey;
}
} // namespace

void SqlStore::Connect() {
  Impl& d = *fImpl;
  ServerLock lock(d.mutex);
  d.ForgetRowCounts();
  MYSQL* connection = mysql_init(nullptr);
  if (!connection) {
    KelvraCommon::LogString("mysql_init Failed");
    throw CError("mysql_init Failed", true, false);
  }
  // The embedded client reports an unknown database given to connect
  // without an error number: connect first, then choose the database.
  std::string use = std::string("USE ") + SS::kDatabaseName;
  bool create = false;
  if (!mysql_real_connect(connection, nullptr, "root", "", nullptr, 0, nullptr, 0) ||
      mysql_real_query(connection, use.c_str(), use.size()) != 0) {
    if (mysql_errno(connection) == 1049) {
      KelvraCommon::LogString("Can connect but bad DB error, creating ");
      create = true;
    } else {
      CString message = ErrorMessage(mysql_error(connection), "connect");
      d.lastError = message;
      mysql_close(connection);
      KelvraCommon::LogString("Cannot connect to DB, fatal error");
      throw CError(message, true, false);
    }
  }
  {
    std::lock_guard<std::mutex> guard(d.readsLock);
    d.threads[SqlStoreThreadKey()].connection = connection;
  }
  d.open = true;
  try {
    ExecuteQuery("SET NAMES utf8mb4");
    ExecuteQuery(kSqlStoreStrictMode);
    if (create) {
      CreateDatabase();
    } else if (!d.RepairTablesLeftOpen()) {
      // A table no repair mends: the cache starts empty, as for another
      // schema, and its items are read again from their files. Should even
      // that fail, a fresh data folder serves from the next start.
      KelvraCommon::LogString("The cache tables could not be repaired; they are made afresh");
      try {
        if (ImageStore* images = GetImageStore())
          images->PurgeAll();
        ExecuteQuery("DROP TABLE IF EXISTS SchemaVersion");
        ExecuteQuery(SS::kCreateSchemaVersion);
        CreateTables(kSchemaVersion);
      } catch (const CError&) {
        StoreFolders::RequestReset(d.dataFolder.UTF8String());
        throw;
      }
    }
    if (GetSchemaVersion() != kSchemaVersion) {
      KelvraCommon::LogString("Version out of date, creating new schema");
      if (ImageStore* images = GetImageStore())
        images->PurgeAll();
      CreateTables(kSchemaVersion);
    } else {
      AddMissingNodeColumns();
    }
    ExecuteQuery(SS::kCreatePendingWritesTable);
  } catch (...) {
    d.CloseAll();
    d.open = false;
    throw;
  }
  // The opening thread (the program's main thread) reads records and
  // packets while a listing reads a folder's: prepared now, its reads find
  // their statements without the store's lock (BesideRead), which a write
  // waiting for a table meanwhile holds.
  for (SS::Family family : {SS::kFileSystem, SS::kExt}) {
    try {
      for (SS::Id id : {SS::kSelectRecordByPath, SS::kSelectRecordById, SS::kSelectChildRecords,
                        SS::kCountChildRecords, SS::kScanChildRecords})
        d.Handle(id, family);
      d.XmpBatchHandle(family);
    } catch (const CError&) {
      // Prepared on first use instead.
    }
  }
}

MYSQL* SqlStore::Impl::NewConnection() {
  MYSQL* connection = mysql_init(nullptr);
  if (!connection)
    throw CError("mysql_init Failed", true, false);
  std::string use = std::string("USE ") + SS::kDatabaseName;
  const char* settings[] = {"SET NAMES utf8mb4", kSqlStoreStrictMode, use.c_str()};
  if (!mysql_real_connect(connection, nullptr, "root", "", nullptr, 0, nullptr, 0)) {
    CString message = ErrorMessage(mysql_error(connection), "connect");
    lastError = message;
    mysql_close(connection);
    throw CError(message, true, false);
  }
  for (const char* text : settings) {
    if (mysql_real_query(connection, text, std::strlen(text)) != 0) {
      CString message = ErrorMessage(mysql_error(connection), text);
      lastError = message;
      mysql_close(connection);
      throw CError(message, true, false);
    }
  }
  return connection;
}

SqlStore::Impl::ThreadConnection* SqlStore::Impl::Current() {
  ServerLock lock(mutex);
  if (!open)
    return nullptr;
  ThreadConnection* found;
  {
    // Reads beside the lock look their connection up under readsLock.
    std::lock_guard<std::mutex> guard(readsLock);
    found = &threads[SqlStoreThreadKey()];
  }
  ThreadConnection& entry = *found;
  if (!entry.connection) {
    entry.connection = NewConnection();
    // The thread's end closes the connection should the thread not.
    EmbeddedServer::BeginThreadUse();
  }
  // The opening thread's connection was made before any statement.
  if (!entry.places)
    entry.places = std::make_unique<FetchPlaces>();
  return &entry;
}

SqlStore::Impl::ThreadConnection& SqlStore::Impl::Session() {
  ThreadConnection* entry = Current();
  if (!entry)
    throw CError(kSqlStoreSessionNotInitialized, true, false);
  return *entry;
}

MYSQL* SqlStore::Impl::Connection() {
  ThreadConnection* entry = Current();
  return entry ? entry->connection : nullptr;
}

void SqlStore::Impl::CloseConnection(ThreadConnection& entry) {
  for (MYSQL_STMT*& handle : entry.handles) {
    if (handle)
      mysql_stmt_close(handle);
    handle = nullptr;
  }
  for (auto& [count, handle] : entry.multiInserts)
    if (handle)
      mysql_stmt_close(handle);
  entry.multiInserts.clear();
  for (MYSQL_STMT*& handle : entry.xmpBatches) {
    if (handle)
      mysql_stmt_close(handle);
    handle = nullptr;
  }
  for (auto& [text, handle] : entry.searches)
    mysql_stmt_close(handle);
  entry.searches.clear();
  if (entry.connection)
    mysql_close(entry.connection);
  entry.connection = nullptr;
  entry.places.reset();
}

void SqlStore::Impl::CloseThreadConnection() {
  ServerLock lock(mutex);
  auto it = threads.find(SqlStoreThreadKey());
  if (it == threads.end())
    return;
  CloseConnection(it->second);
  std::lock_guard<std::mutex> guard(readsLock);
  threads.erase(it);
}

void SqlStore::Impl::WaitForReadsBeside() {
  std::unique_lock<std::mutex> guard(readsLock);
  // No read begins beside the lock from here on.
  closingAll = true;
  readsEnded.wait(guard, [this] { return readsRunning == 0; });
}

void SqlStore::Impl::CloseAll() {
  ServerLock lock(mutex);
  WaitForReadsBeside();
  for (auto& [key, entry] : threads)
    CloseConnection(entry);
  std::lock_guard<std::mutex> guard(readsLock);
  threads.clear();
  closingAll = false;
}

void SqlStore::CreateDatabase() {
  Impl& d = *fImpl;
  ServerLock lock(d.mutex);
  std::string create = std::string("CREATE DATABASE ") + SS::kDatabaseName +
                       " DEFAULT CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci";
  ExecuteQuery(create.c_str());
  std::string use = std::string("USE ") + SS::kDatabaseName;
  ExecuteQuery(use.c_str());
  try {
    ExecuteQuery(SS::kCreateSchemaVersion);
  } catch (const CError&) {
    // The table may exist.
  }
}

int SqlStore::GetSchemaVersion() {
  Impl& d = *fImpl;
  ServerLock lock(d.mutex);
  MYSQL_RES* result;
  try {
    result = d.ExecuteSelect("SELECT * FROM SchemaVersion");
  } catch (const CError&) {
    ExecuteQuery(SS::kCreateSchemaVersion);
    return -1;
  }
  if (!result)
    return -1;
  int version = -1;
  if (mysql_num_fields(result) > 0) {
    if (MYSQL_ROW row = mysql_fetch_row(result)) {
      version = 0;
      for (const char* p = row[0]; p && *p >= '0' && *p <= '9' && version < 100000000; ++p)
        version = version * 10 + (*p - '0');
    }
  }
  mysql_free_result(result);
  return version;
}

void SqlStore::CreateTables(int version) {
  Impl& d = *fImpl;
  ServerLock lock(d.mutex);
  for (const char* table : SS::kNodeTables) {
    std::string drop = std::string("DROP TABLE IF EXISTS ") + table;
    try {
      ExecuteQuery(drop.c_str());
    } catch (const CError&) {
    }
  }
  int count = 0;
  const SS::TableDefinition* tables = SS::NodeTableDefinitions(&count);
  for (int i = 0; i < count; ++i)
    ExecuteQuery(tables[i].text.c_str());
  d.NoteTablesEmptied();
  ExecuteQuery("DELETE FROM SchemaVersion");
  std::string insert = "INSERT INTO SchemaVersion VALUES (" + std::to_string(version) + ")";
  ExecuteQuery(insert.c_str());
}

void SqlStore::AddMissingNodeColumns() {
  Impl& d = *fImpl;
  ServerLock lock(d.mutex);
  MYSQL* connection = d.Session().connection;
  // Each group was added by a later build than the one before it: a store
  // may lack the last only, or every one.
  const struct {
    const char* probe;
    const char* columns;
  } groups[] = {{SS::kNodeMarkColumnsFirst, SS::kNodeMarkColumns},
                {SS::kNodeChangeTimeColumnName, SS::kNodeChangeTimeColumn}};
  for (const char* table : {"FileSystem_Nodes", "Ext_Nodes"}) {
    for (const auto& group : groups) {
      // Selecting the column reads no row and needs no temporary table
      // (the server's temporary folder may not be writable); a missing
      // column is error 1054.
      const std::string probe = std::string("SELECT ") + group.probe + " FROM " + table + " LIMIT 0";
      if (mysql_real_query(connection, probe.c_str(), probe.size()) == 0) {
        if (MYSQL_RES* result = mysql_store_result(connection))
          mysql_free_result(result);
        continue;
      }
      if (mysql_errno(connection) != 1054) {
        // Not the column: the table's own trouble, which the statements
        // that use it meet and report.
        KelvraCommon::LogString(ErrorMessage(mysql_error(connection), probe.c_str()).UTF8String().c_str());
        break;
      }
      // MyISAM copies the table once; every row keeps its values.
      const std::string alter = std::string("ALTER TABLE ") + table + " ADD COLUMN (" + group.columns + ")";
      ExecuteQuery(alter.c_str());
    }
  }
}

namespace {
// Whether a statement only reads: it starts with SELECT.
bool IsSelect(const char* text) {
  while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '(')
    ++text;
  static const char kSelect[] = "select";
  for (size_t i = 0; i + 1 < sizeof(kSelect); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
    if (c != kSelect[i])
      return false;
  }
  char next = text[sizeof(kSelect) - 1];
  return !((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z') || (next >= '0' && next <= '9') ||
           next == '_');
}
} // namespace

uint64_t SqlStore::ExecuteQuery(const char* text) {
  Impl& d = *fImpl;
  ServerLock lock(d.mutex);
  // Any statement but a query may change records: none stays kept.
  if (IsSelect(text))
    return d.RunText(text);
  ForgetAround forget([&d] { d.records->ForgetAll(); });
  return d.RunText(text);
}

uint64_t SqlStore::Impl::RunText(const char* text) {
  ServerLock lock(mutex);
  MYSQL* connection = Session().connection;
  if (mysql_real_query(connection, text, std::strlen(text)) != 0)
    ThrowConnectionError(connection, text);
  uint64_t affected = 0;
  if (mysql_field_count(connection) == 0) {
    affected = mysql_affected_rows(connection);
  } else if (MYSQL_RES* result = mysql_store_result(connection)) {
    affected = mysql_num_rows(result);
    mysql_free_result(result);
  }
  return affected;
}

void SqlStore::QueryRows(const char* text, std::vector<std::vector<CString>>* rows) {
  Impl& d = *fImpl;
  ServerLock lock(d.mutex);
  std::optional<ForgetAround<std::function<void()>>> forget;
  if (!IsSelect(text))
    forget.emplace([&d] { d.records->ForgetAll(); });
  MYSQL_RES* result = d.ExecuteSelect(text);
  if (rows)
    rows->clear();
  if (!result)
    return;
  unsigned fields = mysql_num_fields(result);
  while (MYSQL_ROW row = mysql_fetch_row(result)) {
    if (!rows)
      continue;
    unsigned long* lengths = mysql_fetch_lengths(result);
    std::vector<CString> values(fields);
    for (unsigned i = 0; i < fields; ++i) {
      if (row[i])
        values[i].AssignUTF8(reinterpret_cast<const unsigned char*>(row[i]), lengths[i]);
    }
    rows->push_back(std::move(values));
  }
  mysql_free_result(result);
}

MYSQL_RES* SqlStore::Impl::ExecuteSelect(const char* text) {
  ServerLock lock(mutex);
  MYSQL* connection = Session().connection;
  if (mysql_real_query(connection, text, std::strlen(text)) != 0)
    ThrowConnectionError(connection, text);
  MYSQL_RES* result = mysql_store_result(connection);
  if (!result && mysql_field_count(connection) != 0) {
    CString message = ErrorMessage("Bad SQL query", text);
    lastError = message;
    throw CError(message, true, false);
  }
  return result;
}

void SqlStore::Impl::ThrowConnectionError(MYSQL* connection, const char* statement) {
  unsigned code = mysql_errno(connection);
  CString message = ErrorMessage(mysql_error(connection), statement);
  NoteError(code, message);
  throw CError(message, true, false);
}

void SqlStore::Impl::NoteError(unsigned code, const CString& message) {
  lastError = message;
  if (code == 1006 || code == 1016)
    owner.ShowDatabaseAlert(code);
  if (IsTableDamage(code))
    HandleTableDamage(code);
}

void SqlStore::Impl::HandleTableDamage(unsigned code) {
  MYSQL* connection = open ? Connection() : nullptr;
  if (repairing || !connection)
    return;
  repairing = true;
  // A repair may drop rows.
  ForgetAround forget([this] { records->ForgetAll(); });
  bool failed = false;
  std::vector<const char*> tables(std::begin(SS::kNodeTables), std::end(SS::kNodeTables));
  tables.push_back("SchemaVersion");
  for (const char* table : tables) {
    std::string repair = std::string("REPAIR TABLE ") + table;
    if (mysql_real_query(connection, repair.c_str(), repair.size()) != 0) {
      failed = true;
      continue;
    }
    MYSQL_RES* result = mysql_store_result(connection);
    if (!result)
      continue;
    // The last row is the outcome: "status" "OK", or an error; the rows
    // before it say why.
    std::string type, text, said;
    while (MYSQL_ROW row = mysql_fetch_row(result)) {
      if (mysql_num_fields(result) >= 4) {
        type = row[2] ? row[2] : "";
        text = row[3] ? row[3] : "";
        said += (said.empty() ? "" : "; ") + type + ": " + text;
      }
    }
    mysql_free_result(result);
    bool missing = text.find("doesn't exist") != std::string::npos;
    if (!missing && !(type == "status" && (text == "OK" || text == "Table is already up to date"))) {
      failed = true;
      KelvraCommon::LogString("The cache table %s could not be repaired: %s", table, said.c_str());
    }
  }
  repairing = false;
  if (failed) {
    StoreFolders::RequestReset(dataFolder.UTF8String());
    KelvraCommon::LogString("The cache tables could not be repaired after error %u; a new cache data folder "
                            "replaces this one at the next start",
                            code);
  } else {
    KelvraCommon::LogString("The cache tables were repaired after error %u", code);
  }
}

namespace {

/// The outcome of a table statement (CHECK, REPAIR) per table: the last
/// row's message type and text; false when the statement failed. said,
/// when given, takes every row's type and text per table: the rows before
/// the last say why.
bool TableOutcomes(MYSQL* connection, const std::string& statement,
                   std::map<std::string, std::pair<std::string, std::string>>& outcomes,
                   std::map<std::string, std::string>* said = nullptr) {
  if (mysql_real_query(connection, statement.c_str(), statement.size()) != 0)
    return false;
  MYSQL_RES* result = mysql_store_result(connection);
  if (!result)
    return true;
  while (MYSQL_ROW row = mysql_fetch_row(result))
    if (mysql_num_fields(result) >= 4 && row[0]) {
      // "database.table"
      std::string table = row[0];
      const std::size_t dot = table.find('.');
      if (dot != std::string::npos)
        table.erase(0, dot + 1);
      const std::string type = row[2] ? row[2] : "", text = row[3] ? row[3] : "";
      if (said) {
        std::string& all = (*said)[table];
        all += (all.empty() ? "" : "; ") + type + ": " + text;
      }
      outcomes[table] = {type, text};
    }
  mysql_free_result(result);
  return true;
}

bool IsWhole(const std::pair<std::string, std::string>& outcome) {
  return outcome.first == "status" && (outcome.second == "OK" || outcome.second == "Table is already up to date");
}

bool IsMissing(const std::pair<std::string, std::string>& outcome) {
  return outcome.second.find("doesn't exist") != std::string::npos;
}

} // namespace

void (*gBeforeTableRepairHook)(const char* table) = nullptr;

bool SqlStore::Impl::RepairTablesLeftOpen() {
  MYSQL* connection = Connection();
  if (!connection)
    return true;
  std::vector<const char*> tables(std::begin(SS::kNodeTables), std::end(SS::kNodeTables));
  tables.push_back("SchemaVersion");
  tables.push_back(SS::kPendingWritesTableName);
  const std::string folder = StoreFolders::JoinPath(dataFolder.UTF8String(), SS::kDatabaseName);
  // Tables this process wrote and still holds are closed first, so that
  // the marks read below are those a run that died left. A table with
  // none was closed properly and is whole.
  std::string flush;
  for (const char* table : tables)
    if (StoreFolders::FileExists(StoreFolders::JoinPath(folder, table) + ".MYI"))
      flush += std::string(flush.empty() ? "FLUSH TABLES " : ", ") + table;
  if (!flush.empty() && mysql_real_query(connection, flush.c_str(), flush.size()) != 0)
    KelvraCommon::LogString("The cache tables could not be closed before their check: %s", mysql_error(connection));
  // The marks are read from the index files, never by the server's check:
  // a check that passes clears them at once, and a run killed between that
  // and the end of the repair would leave the damage unmarked, passed over
  // by every later start until a read meets it. The repair clears a mark
  // only once the table is whole; cut short, the next start repairs the
  // table again. The repair rebuilds the data file and the indexes (a
  // write cut short leaves its damage in the data file) and says nothing;
  // a table it cannot mend is logged.
  bool failed = false;
  for (const char* table : tables) {
    const std::string path = StoreFolders::JoinPath(folder, table);
    // A repair killed as it swapped the table's rebuilt file for the old
    // one leaves the new file whole under its temporary name: put back,
    // it is the table's, and the table is repaired (its index and state
    // may be the old file's).
    const bool restored = StoreFolders::RestoreReplacedFiles(path);
    const StoreFolders::TableMark mark = StoreFolders::ReadTableMark(path + ".MYI");
    // A table never made is left to the schema; one whose index file is
    // gone is repaired (or, failing, the tables made afresh) like a damaged one.
    if (!restored && (mark == StoreFolders::TableMark::kClosed ||
                      (mark == StoreFolders::TableMark::kMissing && !StoreFolders::FileExists(path + ".frm"))))
      continue;
    if (gBeforeTableRepairHook)
      gBeforeTableRepairHook(table);
    // Each form stronger than the one before: the plain repair rebuilds
    // the data file and sorts the indexes anew, the extended one makes
    // them row by row. An index file that is gone or is not one is made
    // again from the table's definition first, as only that mends it.
    const bool indexUnusable =
        mark == StoreFolders::TableMark::kMissing || mark == StoreFolders::TableMark::kUnreadable;
    std::vector<const char*> forms{"", " EXTENDED"};
    if (indexUnusable)
      forms.insert(forms.begin(), " USE_FRM");
    std::string said;
    bool whole = false;
    for (const char* form : forms) {
      std::map<std::string, std::pair<std::string, std::string>> repaired;
      std::map<std::string, std::string> rows;
      const bool ran = TableOutcomes(connection, std::string("REPAIR TABLE ") + table + form, repaired, &rows);
      if (ran && repaired.count(table) && (IsWhole(repaired[table]) || IsMissing(repaired[table]))) {
        whole = true;
        break;
      }
      said += std::string(said.empty() ? "" : "; then ") + "REPAIR" + form + ": " +
              (ran && repaired.count(table) ? rows[table] : std::string(mysql_error(connection)));
    }
    if (!whole) {
      failed = true;
      KelvraCommon::LogString("The cache table %s could not be repaired: %s", table, said.c_str());
    }
  }
  if (failed)
    records->ForgetAll();
  return !failed;
}

// Statements ----------------------------------------------------------------------------

MYSQL_STMT* SqlStore::Impl::PrepareStatement(const char* text, unsigned long length) {
  ServerLock lock(mutex);
  MYSQL* connection = Session().connection;
  MYSQL_STMT* statement = mysql_stmt_init(connection);
  if (!statement)
    throw CError(" mysql_stmt_init(), out of memory", true, false);
  if (mysql_stmt_prepare(statement, text, length) != 0) {
    try {
      ThrowStatementError(statement, text);
    } catch (...) {
      mysql_stmt_close(statement);
      throw;
    }
  }
  return statement;
}

MYSQL_STMT* SqlStore::Impl::Handle(SS::Id id, SS::Family family) {
  ServerLock lock(mutex);
  MYSQL_STMT*& handle = Session().handles[SS::HandleIndex(id, family)];
  if (!handle) {
    const std::string& text = SS::Text(id, family);
    if (text.empty())
      throw CError("No such statement", true, false);
    handle = PrepareStatement(text.c_str(), text.size());
  }
  return handle;
}

MYSQL_STMT* SqlStore::Impl::MultiInsertHandle(int count) {
  ServerLock lock(mutex);
  MYSQL_STMT*& handle = Session().multiInserts[count];
  if (!handle) {
    const std::string text = SS::MultiInsertText(count);
    if (text.empty())
      throw CError("No such statement", true, false);
    handle = PrepareStatement(text.c_str(), text.size());
  }
  return handle;
}

MYSQL_STMT* SqlStore::Impl::SearchHandle(const std::string& text) {
  ServerLock lock(mutex);
  ThreadConnection& session = Session();
  const auto found = session.searches.find(text);
  if (found != session.searches.end())
    return found->second;
  // Searches are few; one made of a new text each time would keep no
  // more than these.
  if (session.searches.size() >= kKeptSearches) {
    for (auto& [kept, handle] : session.searches)
      mysql_stmt_close(handle);
    session.searches.clear();
  }
  MYSQL_STMT* handle = PrepareStatement(text.c_str(), text.size());
  session.searches.emplace(text, handle);
  return handle;
}

void SqlStore::Impl::DropSearchHandle(const std::string& text) {
  ServerLock lock(mutex);
  ThreadConnection* session = Current();
  if (!session)
    return;
  const auto found = session->searches.find(text);
  if (found == session->searches.end())
    return;
  mysql_stmt_close(found->second);
  session->searches.erase(found);
}

MYSQL_STMT* SqlStore::Impl::XmpBatchHandle(SS::Family family) {
  ServerLock lock(mutex);
  MYSQL_STMT*& handle = Session().xmpBatches[family];
  if (!handle) {
    // The one-record read, with the id selected too and a list of ids.
    std::string text = SS::Text(SS::kSelectXmpBlobById, family);
    const std::string::size_type select = text.find("SELECT xmpBlob");
    const std::string::size_type where = text.rfind("id = ?");
    if (select == std::string::npos || where == std::string::npos)
      throw CError("No such statement", true, false);
    std::string ids = "id IN (?";
    for (size_t i = 1; i < SqlStore::kXmpBatch; ++i)
      ids += ",?";
    text.replace(where, 6, ids + ")");
    text.replace(select, 14, "SELECT id, xmpBlob");
    handle = PrepareStatement(text.c_str(), text.size());
  }
  return handle;
}

void SqlStore::Impl::ThrowStatementError(MYSQL_STMT* statement, const char* context) {
  unsigned code = mysql_stmt_errno(statement);
  CString message = ErrorMessage(mysql_stmt_error(statement), context);
  if (BesideRead* read = BesideRead::Running(*this)) {
    read->KeepFailure(code, message);
    throw CError(message, true, false);
  }
  ServerLock lock(mutex);
  NoteError(code, message);
  throw CError(message, true, false);
}

void SqlStore::Impl::BindAndExecute(MYSQL_STMT* statement, Params& params) {
  // The caller holds the store's lock, and with it the server state.
  assert(EmbeddedServer::HasThreadState());
  if (static_cast<unsigned long>(params.Count()) != mysql_stmt_param_count(statement))
    throw CError("Statement parameters do not match", true, false);
  if (mysql_stmt_bind_param(statement, params.Binds()) != 0)
    ThrowStatementError(statement, "mysql_stmt_bind_param() failed");
  if (mysql_stmt_execute(statement) != 0)
    ThrowStatementError(statement, "mysql_stmt_execute() failed");
}

void (*gWhileReadingBesideHook)(SS::Id id) = nullptr;

namespace {
thread_local BesideRead* tBesideRead = nullptr;
} // namespace

BesideRead::BesideRead(SqlStore::Impl& store, SS::Id id, SS::Family family) : fStore(store) {
  if (BeginFound(SS::HandleIndex(id, family), -1))
    return;
  ServerLock lock(store.mutex);
  fStatement = store.Handle(id, family);
  Begin();
}

BesideRead::BesideRead(SqlStore::Impl& store, SS::Family xmpBatchFamily) : fStore(store) {
  if (BeginFound(-1, xmpBatchFamily))
    return;
  ServerLock lock(store.mutex);
  fStatement = store.XmpBatchHandle(xmpBatchFamily);
  Begin();
}

bool BesideRead::BeginFound(int handleIndex, int xmpFamily) {
  // Only this thread makes its connection and prepares its handles; the
  // map of connections changes, and a closing of all begins, under
  // readsLock.
  std::lock_guard<std::mutex> guard(fStore.readsLock);
  // Once every connection closed the map is empty.
  if (fStore.closingAll)
    return false;
  const auto found = fStore.threads.find(SqlStoreThreadKey());
  if (found == fStore.threads.end() || !found->second.connection || !found->second.places)
    return false;
  SqlStore::Impl::ThreadConnection& session = found->second;
  MYSQL_STMT* statement = handleIndex >= 0 ? session.handles[handleIndex] : session.xmpBatches[xmpFamily];
  if (statement == nullptr)
    return false;
  fStatement = statement;
  fPlaces = session.places.get();
  ++fStore.readsRunning;
  fOuter = tBesideRead;
  tBesideRead = this;
  return true;
}

void BesideRead::Begin() {
  // Under the lock: Close, which takes it, waits for the read from here on.
  fPlaces = fStore.Session().places.get();
  {
    std::lock_guard<std::mutex> guard(fStore.readsLock);
    ++fStore.readsRunning;
  }
  fOuter = tBesideRead;
  tBesideRead = this;
}

BesideRead::~BesideRead() {
  tBesideRead = fOuter;
  {
    std::lock_guard<std::mutex> guard(fStore.readsLock);
    --fStore.readsRunning;
  }
  fStore.readsEnded.notify_all();
  if (!fFailed)
    return;
  try {
    ServerLock lock(fStore.mutex);
    fStore.NoteError(fFailureCode, fFailure);
  } catch (...) {
    // The read's own failure is what its caller is told.
  }
}

BesideRead* BesideRead::Running(const SqlStore::Impl& store) {
  for (BesideRead* read = tBesideRead; read != nullptr; read = read->fOuter)
    if (&read->fStore == &store)
      return read;
  return nullptr;
}

void BesideRead::KeepFailure(unsigned code, const CString& message) {
  fFailed = true;
  fFailureCode = code;
  fFailure = message;
}

void SqlStore::Impl::StoreRows(MYSQL_STMT* statement, const ColumnSpec* specs, int specCount, StoredRows& rows) {
  ServerLock lock(mutex);
  StoreRows(*Session().places, statement, specs, specCount, rows);
}

void SqlStore::Impl::StoreRows(FetchPlaces& places, MYSQL_STMT* statement, const ColumnSpec* specs, int specCount,
                               StoredRows& rows) {
  int columns = static_cast<int>(mysql_stmt_field_count(statement));
  if (columns > specCount)
    columns = specCount;
  MYSQL_BIND* binds = places.binds;
  unsigned long* lengths = places.lengths;
  my_bool* nulls = places.nulls;
  my_bool* errors = places.errors;
  MYSQL_TIME* times = places.times;
  std::memset(places.binds, 0, sizeof(places.binds));
  for (int i = 0; i < columns; ++i) {
    const ColumnSpec& spec = specs[i];
    MYSQL_BIND& bind = binds[i];
    std::vector<char>& buffer = places.buffers[i];
    size_t size = spec.bufferSize < 8 ? 8 : spec.bufferSize;
    if (buffer.size() < size)
      buffer.resize(size);
    bind.buffer = buffer.data();
    bind.buffer_length = spec.bufferSize;
    bind.length = &lengths[i];
    bind.is_null = &nulls[i];
    bind.error = &errors[i];
    switch (spec.kind) {
    case ColumnKind::kUInt32:
      bind.buffer_type = MYSQL_TYPE_LONG;
      bind.is_unsigned = 1;
      break;
    case ColumnKind::kInt32:
      bind.buffer_type = MYSQL_TYPE_LONG;
      break;
    case ColumnKind::kUInt64:
      bind.buffer_type = MYSQL_TYPE_LONGLONG;
      bind.is_unsigned = 1;
      break;
    case ColumnKind::kText:
      bind.buffer_type = MYSQL_TYPE_VAR_STRING;
      break;
    case ColumnKind::kBlob:
      bind.buffer_type = MYSQL_TYPE_MEDIUM_BLOB;
      break;
    case ColumnKind::kDateTime:
      bind.buffer_type = MYSQL_TYPE_DATETIME;
      bind.buffer = &times[i];
      bind.buffer_length = sizeof(MYSQL_TIME);
      break;
    }
  }
  if (mysql_stmt_bind_result(statement, binds) != 0)
    ThrowStatementError(statement, "mysql_stmt_bind_result failed()");
  if (mysql_stmt_store_result(statement) != 0) {
    mysql_stmt_free_result(statement);
    ThrowStatementError(statement, "mysql_stmt_store_result failed()");
  }

  rows.Start(columns);
  std::string whole;
  for (;;) {
    int rc = mysql_stmt_fetch(statement);
    // A fetch error ends the rows, as the end of the rows does.
    if (rc != 0 && rc != MYSQL_DATA_TRUNCATED)
      break;
    StoredRows::Cell* cells = rows.AddRow();
    for (int i = 0; i < columns; ++i) {
      StoredRows::Cell& cell = cells[i];
      cell = StoredRows::Cell{};
      cell.isNull = nulls[i] != 0;
      if (!cell.isNull) {
        const char* buffer = places.buffers[i].data();
        switch (specs[i].kind) {
        case ColumnKind::kUInt32: {
          uint32_t v;
          std::memcpy(&v, buffer, 4);
          cell.value = v;
          break;
        }
        case ColumnKind::kInt32: {
          int32_t v;
          std::memcpy(&v, buffer, 4);
          cell.value = static_cast<uint64_t>(static_cast<int64_t>(v));
          break;
        }
        case ColumnKind::kUInt64:
          std::memcpy(&cell.value, buffer, 8);
          break;
        case ColumnKind::kDateTime:
          cell.value = PackDateTime(times[i]);
          break;
        case ColumnKind::kText:
        case ColumnKind::kBlob: {
          unsigned long length = lengths[i];
          if (length <= specs[i].bufferSize) {
            cell.text = rows.KeepText(buffer, length);
            cell.length = static_cast<uint32_t>(length);
          } else {
            // Longer than the buffer: fetch the whole value.
            whole.assign(length, '\0');
            unsigned long got = 0;
            MYSQL_BIND full;
            std::memset(&full, 0, sizeof(full));
            full.buffer_type = binds[i].buffer_type;
            full.buffer = whole.data();
            full.buffer_length = length;
            full.length = &got;
            if (mysql_stmt_fetch_column(statement, &full, static_cast<unsigned>(i), 0) != 0) {
              mysql_stmt_free_result(statement);
              ThrowStatementError(statement, "mysql_stmt_fetch_column() failed");
            }
            size_t kept = got < length ? got : length;
            cell.text = rows.KeepText(whole.data(), kept);
            cell.length = static_cast<uint32_t>(kept);
          }
          break;
        }
        }
      }
    }
  }
  if (mysql_stmt_free_result(statement) != 0)
    ThrowStatementError(statement, "mysql_stmt_free_result() failed");
}

// Errors and alerts ---------------------------------------------------------------

CString SqlStore::GetLastError() {
  ServerLock lock(fImpl->mutex);
  return fImpl->lastError;
}

void SqlStore::ShowDatabaseAlert(unsigned code) {
  std::atomic<bool>* shown;
  const char* key;
  if (code == 1016) {
    shown = &gCorruptedAlertShown;
    key = "$$$/Kelvra/Alert/Cache/CorruptedDbFile=Kelvra encountered a problem and is unable to read the cache. "
          "Please try purging the central cache in Cache Preferences to correct the situation.";
  } else if (code == 1006) {
    shown = &gFailedInitAlertShown;
    key = "$$$/Kelvra/Alert/Cache/FailedDbInit=Kelvra encountered a problem and is unable to read the cache. "
          "Please try specifying a new cache location in Cache Preferences to correct the situation.";
  } else {
    return;
  }
  AppMessageCallback callback = GetAppMessageCallback();
  if (!callback || shown->exchange(true))
    return;
  CString text(key);
  text.ConvertZString();
  callback(kCacheAlertMessage, MakeMessageData(text, boost::shared_ptr<KelvraNode>()));
}

CString SqlStore::DecomposeText(const CString& text) {
  if (text.IsEmpty())
    return text;
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  if (U_FAILURE(status))
    return text;
  std::string bytes = text.UTF8String();
  icu::UnicodeString source = icu::UnicodeString::fromUTF8(bytes);
  icu::UnicodeString result = nfd->normalize(source, status);
  if (U_FAILURE(status))
    return text;
  std::string out;
  result.toUTF8String(out);
  return CString::FromUTF8(out);
}

// Thread use --------------------------------------------------------------------------

void SqlStore::BeginThreadUse() {
  if (EmbeddedServer::IsThreadInUse())
    return;
  ServerLock lock(fImpl->mutex);
  ThreadInit();
}

void SqlStore::EndThreadUse() {
  if (!EmbeddedServer::IsThreadInUse())
    return;
  ServerLock lock(fImpl->mutex);
  ThreadEnd();
}

void SqlStore::ThreadInit() {
  ServerLock lock(fImpl->mutex);
  EmbeddedServer::BeginThreadUse();
}

void SqlStore::ThreadEnd() {
  ServerLock lock(fImpl->mutex);
  fImpl->CloseThreadConnection();
  EmbeddedServer::EndThreadUse();
}

void SqlStore::ConnectThread() {
  BeginThreadUse();
  try {
    fImpl->Current();
  } catch (const CError&) {
    // Made on first use instead.
  }
}

// Counting, optimising, clearing --------------------------------------------------------

uint32_t SqlStore::CountRecords(const CString& extension, bool foldersOnly) {
  std::string text = SS::FamilyOf(reinterpret_cast<const char*>(extension.UTF8Bytes()), extension.Bytes()) ==
                             SS::kFileSystem
                         ? "SELECT COUNT(*) FROM FileSystem_Nodes"
                         : "SELECT COUNT(*) FROM Ext_Nodes";
  if (foldersOnly)
    text += " WHERE ((immediateDescriptors & 4) > 0 AND (size = 0))";
  std::vector<std::vector<CString>> rows;
  QueryRows(text.c_str(), &rows);
  if (rows.size() != 1 || rows[0].empty())
    return 0;
  uint32_t count = 0;
  std::string digits = rows[0][0].UTF8String();
  for (char c : digits) {
    if (c < '0' || c > '9')
      break;
    count = count * 10 + static_cast<uint32_t>(c - '0');
  }
  return count;
}

void SqlStore::OptimizeTable(const CString& extension, int tableKind) {
  bool fileSystem = SS::FamilyOf(reinterpret_cast<const char*>(extension.UTF8Bytes()), extension.Bytes()) ==
                    SS::kFileSystem;
  const char* text = nullptr;
  if (tableKind == 1)
    text = fileSystem ? "OPTIMIZE TABLE FileSystem_Nodes" : "OPTIMIZE TABLE Ext_Nodes";
  else if (tableKind == 3 && fileSystem)
    text = "OPTIMIZE TABLE FileSystem_NodesMeta";
  if (text)
    QueryRows(text, nullptr);
}

bool SqlStore::Clear() {
  static const char* const kTruncates[] = {
      "TRUNCATE TABLE FileSystem_NodesKeywords", "TRUNCATE TABLE Ext_NodesKeywords",
      "TRUNCATE TABLE Ext_Nodes",                "TRUNCATE TABLE FileSystem_Nodes",
      "TRUNCATE TABLE FileSystem_NodesMeta",     "TRUNCATE TABLE FileSystem_NodesSwatches",
  };
  ServerLock lock(fImpl->mutex);
  Impl& d = *fImpl;
  ForgetAround forget([&d] { d.records->ForgetAll(); });
  for (const char* text : kTruncates) {
    try {
      ExecuteQuery(text);
    } catch (const CError& e) {
      CString error;
      e.GetError(error);
      KelvraCommon::LogString("Clearing the cache failed: %s", error.UTF8String().c_str());
      return false;
    }
  }
  d.NoteTablesEmptied();
  return true;
}

void SqlStore::ForgetKeptRecords() {
  if (fImpl->records)
    fImpl->records->ForgetAll();
}

} // namespace KelvraCore
