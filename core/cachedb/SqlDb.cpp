//===- core/cachedb/SqlDb.cpp - File database start-up, connection, schema -===//

#include "core/cachedb/SqlDb.h"

#include <atomic>
#include <cstring>
#include <map>

#include <mysql.h>

#include "core/cachedb/EmbeddedServer.h"
#include "core/cachedb/StoreText.h"
#include "framework/runtime/CError.h"
#include "framework/support/CMutex.h"
#include "framework/runtime/KelvraLog.h"
#include "framework/text/NumberConversion.h"

namespace KelvraCore {

using Tarvo::CError;
using Tarvo::CMutex;
using Tarvo::CMutexLocker;
using Tarvo::CString;

namespace {

// Runs SQL for the file database over one MySQL connection per thread, under a single mutex shared
// by every instance. Open connects the calling thread, creates the database if the server does not
// know it, and rebuilds the tables when the stored schema version differs. Execute and QueryRows
// pass through Run, which finds or makes the thread's connection, and turn its failures into
// logged exceptions. A thread gives its connection back with EndThread; Close, also reached
// through the server's shutdown hook, drops those of all threads.
const char kSessionNotInitialized[] = "MySQL session not initialized";
// The sql_mode belongs to a session, so each new connection has to set it. Strict mode covers
// MyISAM tables too: a value that does not fit its column is an error instead of being shortened
// with a warning.
const char kStrictMode[] = "SET SESSION sql_mode='STRICT_ALL_TABLES,NO_ZERO_IN_DATE,NO_ZERO_DATE,"
                           "ERROR_FOR_DIVISION_BY_ZERO,NO_ENGINE_SUBSTITUTION'";
const char kCreateSchemaVersion[] = "CREATE TABLE SchemaVersion (id INT(11) NOT NULL PRIMARY KEY) ENGINE=MyISAM";
// Folders and names are compared byte for byte, as the file system does;
// folder paths of any length fit. Keys stay within MyISAM's 1000 bytes
// (250 characters of utf8mb4).
const char* const kCreateTables[] = {
    "CREATE TABLE Files( id INT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY, folder TEXT COLLATE utf8mb4_bin "
    "NOT NULL, name VARCHAR(255) COLLATE utf8mb4_bin NOT NULL, modDateLow INT UNSIGNED NOT NULL, modDateHigh INT "
    "UNSIGNED NOT NULL, created DATETIME NOT NULL, bestCreated DATETIME NOT NULL, modified DATETIME NOT NULL, "
    "size BIGINT UNSIGNED NOT NULL, fileType CHAR(4), docKind VARCHAR(255), description TEXT, rating INT "
    "DEFAULT 0,label TEXT, metablob MEDIUMTEXT, INDEX folder_index (folder(250)), INDEX name_index (name(250)), "
    "INDEX size_index (size), INDEX rating_index (rating), INDEX label_index (label(250)), INDEX "
    "description_index (description(250)) ) ENGINE=MyISAM",
    "CREATE TABLE Keywords( id INT UNSIGNED NOT NULL AUTO_INCREMENT PRIMARY KEY, keyword VARCHAR(255) NOT NULL, "
    "UNIQUE (keyword(250)) ) ENGINE=MyISAM",
    "CREATE TABLE FilesKeywords( fileId INT UNSIGNED NOT NULL, keywordId INT UNSIGNED NOT NULL, PRIMARY KEY ( "
    "fileId, keywordId )) ENGINE=MyISAM",
    // One row per folder, kept so by SetFolderInSync under the mutex: a
    // unique key on paths of any length does not fit MyISAM.
    "CREATE TABLE Folders( folder TEXT COLLATE utf8mb4_bin NOT NULL, inSync ENUM('Y', 'N'), INDEX folder_index "
    "(folder(250))) ENGINE=MyISAM",
};
// The tables CreateSchema drops before it runs kCreateTables. A table created there but absent
// here would still exist at the next version change, and its CREATE would fail. SchemaVersion is
// left out because only its row is replaced.
const char* const kDataTables[] = {"Files", "Keywords", "FilesKeywords", "Folders"};

using ServerLock = EmbeddedServer::ScopedLock<CMutexLocker>;

/// All work of the class, in every instance.
CMutex& DatabaseMutex() {
  // Never deleted, so an instance destroyed while the process exits can still lock it. Methods
  // lock it again while they hold it (CreateSchema calls Execute), so the code relies on a thread
  // being able to retake it.
  static CMutex* mutex = new CMutex;
  return *mutex;
}

// Numbers threads from 1 in the order they first ask; 0 marks a thread without a number yet. A
// number is not handed out again after its thread ends, so a later thread can't pick up a
// connection left in the map by an earlier one.
std::atomic<uint64_t> gThreadSerial{0};
thread_local uint64_t tThreadKey = 0;
uint64_t ThreadKey() {
  if (tThreadKey == 0)
    tThreadKey = ++gThreadSerial;
  return tThreadKey;
}

// Gives the server's text, then the statement in quotes, as in: Unknown table: "DROP TABLE Files".
// Bound values are not part of it, only their question marks.
CString SqlDbErrorMessage(const char* serverText, const std::string& statement) {
  return CString::FromUTF8(std::string(serverText ? serverText : "") + ": \"" + statement + "\"");
}

} // namespace

// The database mutex guards open and lastError, while threadsMutex guards the map alone. A
// connection is used by the thread whose key it is stored under, but CloseAll may close it from
// another thread, which the database mutex held by callers of Run keeps from happening during a
// statement.
struct SqlDb::Impl {
  // Closes the connections before the server ends at exit.
  class Hook : public EmbeddedServer::ShutdownHook {
  public:
    explicit Hook(SqlDb& db) : fDb(db) {}
    // Leaves the instance alive but closed: statements then throw until Open succeeds again.
    void CloseForShutdown() override { fDb.Close(); }
    void EndThread() override { fDb.EndThread(); }

  private:
    SqlDb& fDb;
  };

  bool open = false;
  /// Guards the connection map only; taken inside the database mutex or
  /// alone, never around it.
  CMutex threadsMutex;
  std::map<uint64_t, MYSQL*> connections;
  CString lastError;
  // Owned here: made in the constructor of SqlDb and deleted in its destructor, after it was
  // unregistered.
  Hook* hook = nullptr;

  /// The calling thread's connection, made on first use; null when closed.
  MYSQL* Connection();
  MYSQL* NewConnection(bool chooseDatabase);
  void CloseAll();
  [[noreturn]] void Fail(unsigned code, const char* serverText, const std::string& statement);
  /// Runs a statement; false with the server's code and text on failure.
  bool Run(const std::string& text, const std::vector<Value>& values, std::vector<Row>* rows, uint64_t* affected,
           unsigned& code, std::string& error);
};

// Returns a connection the caller must store or close; on failure it closes the connection itself
// and throws. Sets lastError, so the database mutex has to be held.
MYSQL* SqlDb::Impl::NewConnection(bool chooseDatabase) {
  MYSQL* connection = mysql_init(nullptr);
  if (!connection) {
    KelvraCommon::LogString("mysql_init Failed");
    throw CError("mysql_init Failed", true, false);
  }
  // Found rows: an update reports the rows it matched, changed or not.
  if (!mysql_real_connect(connection, nullptr, "root", "", nullptr, 0, nullptr, CLIENT_FOUND_ROWS)) {
    // Copied before mysql_close, because mysql_error points into the connection.
    CString message = SqlDbErrorMessage(mysql_error(connection), "connect");
    lastError = message;
    mysql_close(connection);
    KelvraCommon::LogString("Cannot connect to DB, fatal error");
    throw CError(message, true, false);
  }
  std::vector<std::string> settings = {"SET NAMES utf8mb4", kStrictMode};
  if (chooseDatabase)
    settings.push_back(std::string("USE ") + kDatabaseName);
  for (const std::string& text : settings) {
    if (mysql_real_query(connection, text.data(), text.size()) != 0) {
      CString message = SqlDbErrorMessage(mysql_error(connection), text);
      lastError = message;
      mysql_close(connection);
      throw CError(message, true, false);
    }
  }
  return connection;
}

MYSQL* SqlDb::Impl::Connection() {
  ServerLock lock(DatabaseMutex());
  if (!open)
    return nullptr;
  uint64_t key = ThreadKey();
  {
    CMutexLocker hold(threadsMutex);
    auto found = connections.find(key);
    if (found != connections.end())
      return found->second;
  }
  // The thread has to be registered with the server before it makes its first connection.
  EmbeddedServer::BeginThreadUse(EmbeddedServer::kFileDatabase);
  MYSQL* connection = NewConnection(true);
  // The map is not locked during the connect. Nothing can have been added for this key meanwhile,
  // as only the thread itself adds its own.
  CMutexLocker hold(threadsMutex);
  connections[key] = connection;
  return connection;
}

void SqlDb::Impl::CloseAll() {
  CMutexLocker hold(threadsMutex);
  for (auto& [key, connection] : connections)
    mysql_close(connection);
  connections.clear();
}

void SqlDb::Impl::Fail(unsigned code, const char* serverText, const std::string& statement) {
  (void)code;
  CString message = SqlDbErrorMessage(serverText, statement);
  KelvraCommon::LogString("%s", message.UTF8String().c_str());
  lastError = message;
  throw CError(message, true, false);
}

// Prepares, binds, executes and fetches one statement. Server errors come back as false with code
// and text, neither logged nor thrown, so that callers can react to some of them, as
// GetOrAddKeyword does to a duplicate; a closed session throws.
bool SqlDb::Impl::Run(const std::string& text, const std::vector<Value>& values, std::vector<Row>* rows,
                      uint64_t* affected, unsigned& code, std::string& error) {
  MYSQL* connection = Connection();
  if (!connection)
    throw CError(kSessionNotInitialized, true, false);
  MYSQL_STMT* statement = mysql_stmt_init(connection);
  if (!statement)
    throw CError(" mysql_stmt_init(), out of memory", true, false);
  // Closes the statement on every way out, after failed() has copied the error text from it.
  struct Closer {
    MYSQL_STMT* s;
    ~Closer() { mysql_stmt_close(s); }
  } closer{statement};
  auto failed = [&] {
    code = mysql_stmt_errno(statement);
    error = mysql_stmt_error(statement);
    return false;
  };
  if (mysql_stmt_prepare(statement, text.data(), text.size()) != 0)
    return failed();
  // The binds point into these vectors, so none may change size before the statement has executed.
  std::vector<MYSQL_BIND> binds(values.size());
  std::vector<unsigned long> lengths(values.size());
  std::vector<my_bool> nulls(values.size());
  std::vector<int64_t> numbers(values.size());
  if (!values.empty()) {
    std::memset(binds.data(), 0, binds.size() * sizeof(MYSQL_BIND));
    for (size_t i = 0; i < values.size(); ++i) {
      const Value& value = values[i];
      MYSQL_BIND& bind = binds[i];
      nulls[i] = 0;
      bind.is_null = &nulls[i];
      switch (value.kind) {
      case Value::kText:
        lengths[i] = value.text.size();
        bind.buffer_type = MYSQL_TYPE_STRING;
        bind.buffer = const_cast<char*>(value.text.data());
        bind.buffer_length = lengths[i];
        bind.length = &lengths[i];
        break;
      case Value::kInt64:
      case Value::kUInt64:
        numbers[i] = value.number;
        bind.buffer_type = MYSQL_TYPE_LONGLONG;
        bind.buffer = &numbers[i];
        // An unsigned value travels in a signed slot with its bits unchanged: 18446744073709551615
        // is held as -1, and this flag makes the server read it back as the large number.
        bind.is_unsigned = value.kind == Value::kUInt64;
        break;
      case Value::kNull:
        nulls[i] = 1;
        bind.buffer_type = MYSQL_TYPE_NULL;
        break;
      }
    }
    if (mysql_stmt_bind_param(statement, binds.data()) != 0)
      return failed();
  }
  if (mysql_stmt_execute(statement) != 0)
    return failed();
  // Has to be read before the result is stored; it is a row count only for statements that return
  // no columns.
  if (affected)
    *affected = mysql_stmt_affected_rows(statement);
  unsigned columns = mysql_stmt_field_count(statement);
  if (rows)
    rows->clear();
  if (columns == 0)
    return true;
  // Every column read as text; a longer value is fetched whole after.
  constexpr unsigned long kBuffer = 512;
  std::vector<MYSQL_BIND> results(columns);
  std::vector<std::string> buffers(columns, std::string(kBuffer, '\0'));
  std::vector<unsigned long> resultLengths(columns);
  std::vector<my_bool> resultNulls(columns), truncated(columns);
  std::memset(results.data(), 0, results.size() * sizeof(MYSQL_BIND));
  for (unsigned i = 0; i < columns; ++i) {
    results[i].buffer_type = MYSQL_TYPE_STRING;
    results[i].buffer = buffers[i].data();
    results[i].buffer_length = kBuffer;
    results[i].length = &resultLengths[i];
    results[i].is_null = &resultNulls[i];
    results[i].error = &truncated[i];
  }
  // Storing the result brings all rows to the client before the first fetch.
  if (mysql_stmt_bind_result(statement, results.data()) != 0 || mysql_stmt_store_result(statement) != 0)
    return failed();
  for (;;) {
    int rc = mysql_stmt_fetch(statement);
    // Truncation is no failure here: it says that some value was longer than its buffer, which the
    // loop below handles.
    if (rc != 0 && rc != MYSQL_DATA_TRUNCATED)
      break;
    if (!rows)
      continue;
    Row row(columns);
    for (unsigned i = 0; i < columns; ++i) {
      // A null column keeps the default-constructed text.
      if (resultNulls[i])
        continue;
      unsigned long length = resultLengths[i];
      // The reported length is that of the full value, even if the buffer got less: 512 bytes fit,
      // 513 are fetched again.
      if (length <= kBuffer) {
        row[i].AssignUTF8(reinterpret_cast<const unsigned char*>(buffers[i].data()), length);
        continue;
      }
      std::string whole(length, '\0');
      MYSQL_BIND full;
      std::memset(&full, 0, sizeof(full));
      full.buffer_type = MYSQL_TYPE_STRING;
      full.buffer = whole.data();
      full.buffer_length = length;
      unsigned long got = 0;
      full.length = &got;
      // Reads the column of the current row again from offset 0, so it has to happen before the
      // next fetch.
      if (mysql_stmt_fetch_column(statement, &full, i, 0) != 0)
        return failed();
      row[i].AssignUTF8(reinterpret_cast<const unsigned char*>(whole.data()), got < length ? got : length);
    }
    rows->push_back(std::move(row));
  }
  mysql_stmt_free_result(statement);
  return true;
}

Tarvo::CMutex& SqlDb::Mutex() { return DatabaseMutex(); }

// Construction --------------------------------------------------------------------

SqlDb::SqlDb() : fImpl(std::make_unique<Impl>()) {
  fImpl->hook = new Impl::Hook(*this);
  EmbeddedServer::AddShutdownHook(fImpl->hook);
}

SqlDb::~SqlDb() {
  // Unregistered before it is deleted, so the server's shutdown can't call a hook that is gone.
  if (fImpl->hook) {
    EmbeddedServer::RemoveShutdownHook(fImpl->hook);
    delete fImpl->hook;
  }
  Close();
}

// Opening and closing ------------------------------------------------------------------

void SqlDb::Open() {
  ServerLock lock(DatabaseMutex());
  if (fImpl->open)
    return;
  RegisterThread();
  // The one server of the process runs on the node store's data folder;
  // the node store starts it (GetSqlDb opens the store first).
  if (!EmbeddedServer::IsRunning()) {
    KelvraCommon::LogString("mysql_server_init failed");
    throw CError("The database server is not available", true, false);
  }
  RegisterThread();
  Connect();
}

void SqlDb::Connect() {
  Impl& d = *fImpl;
  ServerLock lock(DatabaseMutex());
  // Connects without choosing the database, which may not exist yet; the USE below finds out.
  MYSQL* connection = d.NewConnection(false);
  std::string use = std::string("USE ") + kDatabaseName;
  bool create = false;
  if (mysql_real_query(connection, use.data(), use.size()) != 0) {
    // 1049 is MySQL's unknown database error; any other failure is final.
    if (mysql_errno(connection) == 1049) {
      KelvraCommon::LogString("Can connect but bad DB error, creating ");
      create = true;
    } else {
      CString message = SqlDbErrorMessage(mysql_error(connection), use);
      d.lastError = message;
      mysql_close(connection);
      KelvraCommon::LogString("Cannot connect to DB, fatal error");
      throw CError(message, true, false);
    }
  }
  {
    CMutexLocker hold(d.threadsMutex);
    // Stored, and open set, before any statement runs: Execute takes its connection from
    // Connection(), which answers null while closed and, without this entry, would make a second
    // one that chooses a database not yet created.
    d.connections[ThreadKey()] = connection;
  }
  d.open = true;
  try {
    if (create)
      CreateDatabase();
    if (GetSchemaVersion() != kSchemaVersion) {
      KelvraCommon::LogString("Version out of date, creating new schema");
      CreateSchema(kSchemaVersion);
    }
  } catch (...) {
    // Undoes the half-finished opening, so the next Open starts over instead of returning early.
    d.CloseAll();
    d.open = false;
    throw;
  }
}

void SqlDb::CreateDatabase() {
  ServerLock lock(DatabaseMutex());
  Execute(std::string("CREATE DATABASE ") + kDatabaseName + " DEFAULT CHARACTER SET utf8mb4");
  Execute(std::string("USE ") + kDatabaseName);
  try {
    Execute(kCreateSchemaVersion);
  } catch (const CError&) {
    // The table may exist.
  }
}

// Answers -1 when the table can't be read or has no row, which differs from the wanted version and
// leads Connect to CreateSchema. A failed read also creates the table, so that the version can be
// written later.
int SqlDb::GetSchemaVersion() {
  ServerLock lock(DatabaseMutex());
  std::vector<Row> rows;
  unsigned code = 0;
  std::string error;
  if (!fImpl->Run("SELECT * FROM SchemaVersion", {}, &rows, nullptr, code, error)) {
    Execute(kCreateSchemaVersion);
    return -1;
  }
  if (rows.empty() || rows[0].empty())
    return -1;
  int version = 0;
  std::string digits = rows[0][0].UTF8String();
  // Takes leading digits only, so "12x" gives 12. The bound stops the loop before int overflows:
  // 99999999 may still take a digit, giving at most 999999999.
  for (size_t i = 0; i < digits.size() && digits[i] >= '0' && digits[i] <= '9' && version < 100000000; ++i)
    version = version * 10 + (digits[i] - '0');
  return version;
}

// Discards all stored data: nothing is carried over from the old tables.
void SqlDb::CreateSchema(int version) {
  ServerLock lock(DatabaseMutex());
  for (const char* table : kDataTables) {
    try {
      // A failed drop is ignored here, yet Execute has already logged it and put it in lastError.
      Execute(std::string("DROP TABLE ") + table);
    } catch (const CError&) {
      // A table that does not exist.
    }
  }
  for (const char* text : kCreateTables)
    Execute(text);
  // The version is written last. If a step before it fails, the old version or none is found at
  // the next Open, and the schema is built again.
  Execute("DELETE FROM SchemaVersion");
  Execute("INSERT INTO SchemaVersion VALUES (" + std::to_string(version) + ")");
}

void SqlDb::Close() {
  ServerLock lock(DatabaseMutex());
  if (!fImpl->open)
    return;
  fImpl->CloseAll();
  fImpl->open = false;
  // Ends the use of the calling thread only; other threads end theirs through EndThread.
  EmbeddedServer::EndThreadUse(EmbeddedServer::kFileDatabase);
}

bool SqlDb::IsConnected() {
  ServerLock lock(DatabaseMutex());
  return fImpl->open;
}

CString SqlDb::GetLastError() {
  ServerLock lock(DatabaseMutex());
  // The last failure recorded; a later success does not clear it.
  return fImpl->lastError;
}

// Threads --------------------------------------------------------------------------------

void SqlDb::RegisterThread() { EmbeddedServer::BeginThreadUse(EmbeddedServer::kFileDatabase); }

void SqlDb::InitThread() {
  ServerLock lock(DatabaseMutex());
  RegisterThread();
}

// Has to run on the thread that is ending, because the connection is looked up by the caller's own
// key. The connection is closed before the thread's use of the server ends.
void SqlDb::EndThread() {
  ServerLock lock(DatabaseMutex());
  {
    CMutexLocker hold(fImpl->threadsMutex);
    auto found = fImpl->connections.find(ThreadKey());
    if (found != fImpl->connections.end()) {
      mysql_close(found->second);
      fImpl->connections.erase(found);
    }
  }
  EmbeddedServer::EndThreadUse(EmbeddedServer::kFileDatabase);
}

void SqlDb::BeginThreadUse() { InitThread(); }
void SqlDb::EndThreadUse() { EndThread(); }

// Statements -------------------------------------------------------------------------------

uint64_t SqlDb::Execute(const std::string& text, const std::vector<Value>& values) {
  ServerLock lock(DatabaseMutex());
  RegisterThread();
  uint64_t affected = 0;
  unsigned code = 0;
  std::string error;
  if (!fImpl->Run(text, values, nullptr, &affected, code, error))
    fImpl->Fail(code, error.c_str(), text);
  return affected;
}

// Rows are collected apart and swapped in on success, so a failure leaves the caller's vector as
// it was.
void SqlDb::QueryRows(const std::string& text, const std::vector<Value>& values, std::vector<Row>* rows) {
  ServerLock lock(DatabaseMutex());
  RegisterThread();
  unsigned code = 0;
  std::string error;
  std::vector<Row> found;
  if (!fImpl->Run(text, values, &found, nullptr, code, error))
    fImpl->Fail(code, error.c_str(), text);
  if (rows)
    rows->swap(found);
}

// Inserts first and looks the keyword up only if it was already there. Answers 0 when no id is
// found, which is no valid id since AUTO_INCREMENT starts at 1.
uint32_t SqlDb::GetOrAddKeyword(const std::string& keyword) {
  // Cut as the column keeps it, so that the lookup finds what was stored.
  std::string text = StoreText::CutToCharacters(StoreText::LowerAscii(keyword), 255);
  ServerLock lock(DatabaseMutex());
  RegisterThread();
  const std::string insert = "INSERT INTO Keywords (keyword) VALUES (?)";
  std::vector<Row> rows;
  uint64_t affected = 0;
  unsigned code = 0;
  std::string error;
  if (fImpl->Run(insert, {Value::Text(text)}, nullptr, &affected, code, error)) {
    // The value is kept per connection, and this runs on the one that inserted, so inserts by
    // other threads don't change it.
    QueryRows("SELECT LAST_INSERT_ID()", {}, &rows);
  } else if (code == 1062) {
    QueryRows("SELECT id FROM Keywords WHERE keyword = ?", {Value::Text(text)}, &rows);
    if (rows.size() != 1)
      return 0;
  } else {
    throw CError(SqlDbErrorMessage(error.c_str(), insert), true, false);
  }
  if (rows.empty() || rows[0].empty())
    return 0;
  return Tarvo::StringToUInt32(rows[0][0]);
}

CString SqlDb::ComposeText(const CString& text) {
  return CString::FromUTF8(StoreText::Compose(text.UTF8String()));
}

} // namespace KelvraCore
