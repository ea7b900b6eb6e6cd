//===- core/cachedb/SqlStoreInternal.h - The node store's private parts ----===//
//
// What the store's sources and tests share and nobody else sees: the
// state behind SqlStore (connection, statement handles, fetch buffers),
// parameter binding, and the copying of a statement's rows into a set.
// This is the only header that includes the client library's.
//
// Locking: every member that touches the connection or a handle runs
// under `mutex` (re-entrant), but a read beside the lock (BesideRead),
// which holds it only to find its connection and statement; the stored
// rows of a set are its own.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_CACHEDB_SQLSTOREINTERNAL_H
#define CORE_CACHEDB_SQLSTOREINTERNAL_H

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <mysql.h>

#include "core/cachedb/EmbeddedServer.h"
#include "core/cachedb/SqlStatements.h"
#include "core/cachedb/SqlStore.h"
#include "framework/support/CMutex.h"
#include "framework/text/CString.h"

namespace KelvraCore {

class RecordCache;

/// The store's lock: every use of the server runs under it, with the
/// thread's server state held.
using ServerLock = EmbeddedServer::ScopedLock<Tarvo::CMutexLocker>;

/// How a column is fetched and what a NULL gives.
enum class ColumnKind : uint8_t { kUInt32, kInt32, kUInt64, kText, kBlob, kDateTime };

struct ColumnSpec {
  ColumnKind kind;
  /// Bytes of the fetch buffer; a longer value is fetched whole after.
  uint32_t bufferSize;
  /// The value of a NULL integer column.
  int64_t nullValue;
};

/// The columns of a node record, in the order the record queries select
/// them.
constexpr int kRecordColumnCount = 44;
extern const ColumnSpec kRecordColumns[kRecordColumnCount];
/// id, path, name, parentPath, modifiedOrig.
extern const ColumnSpec kShortColumns[5];

/// The rows of one result, copied out of the client library: one cell per
/// column and row, text bytes beside them. Both live in blocks of
/// kBlockBytes (a longer value gets memory of its own). Freed blocks wait
/// in a small process-wide pool for the next result: a large result would
/// otherwise write every row into fresh pages of a growing array, each
/// page a fault, and copy the array as it grows.
struct StoredRows {
  struct Cell {
    uint64_t value;   // integers; a date-time packed by PackDateTime
    const char* text; // text: in one of the blocks
    uint32_t length;
    bool isNull;
  };
  static constexpr size_t kBlockBytes = 64 * 1024;

  StoredRows() = default;
  ~StoredRows() { Free(); }
  StoredRows(const StoredRows&) = delete;
  StoredRows& operator=(const StoredRows&) = delete;

  int columns = 0;
  size_t rows = 0;

  const Cell& At(size_t row, int column) const {
    return fCellBlocks[row / fRowsPerBlock][(row % fRowsPerBlock) * columns + column];
  }
  /// Starts an empty result of the given width.
  void Start(int columnCount);
  /// The cells of a new row, to be filled.
  Cell* AddRow();
  /// A copy of the bytes, kept until the rows are freed.
  const char* KeepText(const char* bytes, size_t length);
  void Free();

private:
  std::vector<Cell*> fCellBlocks;
  size_t fRowsPerBlock = 1;
  std::vector<char*> fTextBlocks;
  std::vector<std::unique_ptr<char[]>> fLongTexts;
  char* fTextFree = nullptr;
  size_t fTextLeft = 0;
};

uint64_t PackDateTime(const MYSQL_TIME& t);
void UnpackDateTime(uint64_t packed, XMP_DateTime& out);

/// Parameter values of one statement, bound in order. Values are copied
/// in, so the source may change after a call.
class Params {
public:
  static constexpr int kDefaultCapacity = 40;
  /// Room for capacity values; one more throws.
  explicit Params(int capacity = kDefaultCapacity);
  Params(const Params&) = delete;
  Params& operator=(const Params&) = delete;

  void Bytes(std::string bytes);
  /// A text column's value: invalid UTF-8 (a file name's bytes) becomes
  /// U+FFFD, which the column takes; paths go in as Bytes, unchanged.
  void Text(const Tarvo::CString& text);
  /// NULL for the empty text.
  void TextOrNull(const Tarvo::CString& text);
  void Blob(const Tarvo::CString& text);
  void BlobBytes(std::string bytes);
  void UInt32(uint32_t value);
  void UInt32OrNull(uint32_t value); // NULL for 0
  void Int32(int32_t value);
  void UInt64(uint64_t value);
  void Float(float value);
  /// NULL when time is null.
  void DateTime(const MYSQL_TIME* time);
  void Null();

  int Count() const { return fCount; }
  int Capacity() const { return static_cast<int>(fBind.size()); }
  MYSQL_BIND* Binds() { return fBind.data(); }
  /// Empty again, as made: the values bound so far are forgotten.
  void Reset();

private:
  MYSQL_BIND& Next();

  // Sized once: the binds point into the other vectors.
  std::vector<MYSQL_BIND> fBind;
  std::vector<std::string> fText;
  std::vector<uint64_t> fNumber;
  std::vector<MYSQL_TIME> fTime;
  std::vector<unsigned long> fLength;
  std::vector<my_bool> fIsNull;
  int fCount = 0;
};

/// Binds a statement's values by column, in the order of its bind list
/// (SqlStatements::Binds): each value names its column, and a name that is
/// not the next column, a column left over at Finish, or a statement
/// without a bind list throws, so that no value is written into another
/// column.
///
///   BoundColumns row(params, SqlStatements::kUpdateFullsize);
///   row["fullsizeCookie"].Blob(cookie);
class BoundColumns {
public:
  BoundColumns(Params& params, SqlStatements::Id id);
  /// The parameters to bind column's value with; it must be the next one.
  Params& operator[](const char* column);
  /// Throws unless every column of the list is bound.
  void Finish() const;
  /// The column to bind next; null when every one is bound.
  const std::string* Upcoming() const { return fNext < fList.size() ? &fList[fNext] : nullptr; }
  SqlStatements::Id Statement() const { return fId; }

private:
  Params& fParams;
  SqlStatements::Id fId;
  const SqlStatements::BindList& fList;
  size_t fNext = 0;
};

// Shared by the store's sources ------------------------------------------------

/// The table family of an extension name.
SqlStatements::Family FamilyOf(const Tarvo::CString& extension);
/// CRC-32 (zlib, initial value 0) of the bytes.
uint32_t PathHash(const std::string& bytes);
/// Binds the path's hash and the path: the key of every lookup by path.
void PathKey(Params& params, const Tarvo::CString& path);
/// The text with the LIKE pattern characters and the escape character
/// (backslash) escaped, so that each matches only itself.
std::string EscapeLike(const std::string& text);
/// The folder with one trailing separator.
std::string FolderPrefix(const Tarvo::CString& folder);
/// The time of the local midnight that starts the day (month 1-12), the
/// first moment of the day where midnight falls in a clock change; -1 when
/// the C library cannot tell. Safe on any thread: it reads the zone through
/// localtime_r, which unlike mktime does not set the zone up again on every
/// call.
std::time_t LocalMidnight(int year, int month, int day);

/// Where one connection's statements put the values they fetch. A
/// statement keeps the places its results were last bound to until it is
/// bound again, so they live as long as the connection, never on a stack.
struct FetchPlaces {
  std::vector<char> buffers[kRecordColumnCount];
  MYSQL_BIND binds[kRecordColumnCount];
  unsigned long lengths[kRecordColumnCount];
  my_bool nulls[kRecordColumnCount];
  my_bool errors[kRecordColumnCount];
  MYSQL_TIME times[kRecordColumnCount];
  std::vector<char> packet;
};

struct SqlStore::Impl {
  explicit Impl(SqlStore& owner) : owner(owner) {}

  /// One connection per thread: the embedded server ties a connection's
  /// session to the thread that uses it, so threads never share one.
  struct ThreadConnection {
    MYSQL* connection = nullptr;
    MYSQL_STMT* handles[SqlStatements::kHandleCount] = {};
    /// Inserts of several new file-system records at once, by row count.
    std::map<int, MYSQL_STMT*> multiInserts;
    /// Reads of many records' packets at once, by family.
    MYSQL_STMT* xmpBatches[2] = {};
    /// Cache searches by their text (a folder walk runs the same one for
    /// every folder); at most kKeptSearches.
    std::map<std::string, MYSQL_STMT*> searches;
    /// Made with the connection; its statements' only fetch places.
    std::unique_ptr<FetchPlaces> places;
  };
  static constexpr size_t kKeptSearches = 16;

  SqlStore& owner;
  /// The store is open: threads may connect.
  bool open = false;
  /// Changed under the mutex and readsLock both; read under either.
  std::map<uint64_t, ThreadConnection> threads;
  Tarvo::CMutex mutex;
  Tarvo::CString lastError;
  Tarvo::CString defaultCacheFolder;
  Tarvo::CString cacheFolder;
  Tarvo::CString dataFolder;
  /// The reads running beside the lock (BesideRead): connections close
  /// only when none runs.
  std::mutex readsLock;
  std::condition_variable readsEnded;
  int readsRunning = 0;
  /// Set while every connection closes: no read begins beside the lock.
  bool closingAll = false;
  bool repairing = false;
  /// Records read by id or path, kept coherent by every write: each
  /// forgets what it may change, under the mutex, before it runs.
  std::shared_ptr<RecordCache> records;
  /// Closes the connection before the server ends at exit; owned.
  EmbeddedServer::ShutdownHook* shutdownHook = nullptr;

  // Rows of the node tables
  /// At most how many rows the family's node table holds, so that a
  /// folder's listing skips the count of its rows where the table is too
  /// small for any folder to be read end to end: the table's last count
  /// (or none, when made or emptied) plus the rows inserted since. Deletes
  /// leave it high; until the tables of a store opened on existing ones are
  /// counted it is unknown, and so high.
  int64_t RowsAtMost(SqlStatements::Family family) const {
    return rowsInserted[family].load() + countedLessInserted[family].load();
  }
  /// A statement added rows to the family's table; it has ended.
  void NoteRowsInserted(SqlStatements::Family family, uint64_t rows) {
    rowsInserted[family].fetch_add(static_cast<int64_t>(rows));
  }
  /// The family's table held rows when counted, by a count that began after
  /// insertedBefore = rowsInserted was read: any insert after that read is
  /// added once more, which leaves the figure high, never low.
  void NoteRowsCounted(SqlStatements::Family family, uint64_t rows, int64_t insertedBefore) {
    countedLessInserted[family].store(static_cast<int64_t>(rows) - insertedBefore);
  }
  /// The tables were made or emptied: they hold no rows.
  void NoteTablesEmptied() {
    for (SqlStatements::Family family : {SqlStatements::kFileSystem, SqlStatements::kExt})
      NoteRowsCounted(family, 0, rowsInserted[family].load());
  }
  /// The tables' rows are not known (a store opens on existing tables).
  void ForgetRowCounts() {
    for (auto& offset : countedLessInserted)
      offset.store(kRowsUnknown);
  }
  static constexpr int64_t kRowsUnknown = int64_t(1) << 62;
  /// Rows every insert added since the store was made, by family.
  std::atomic<int64_t> rowsInserted[2] = {};
  std::atomic<int64_t> countedLessInserted[2] = {kRowsUnknown, kRowsUnknown};

  // Connections
  /// The calling thread's connection, made on its first use while the
  /// store is open (the session settings applied); null when closed.
  MYSQL* Connection();
  /// The calling thread's entry; null when closed.
  ThreadConnection* Current();
  /// The calling thread's entry, for a caller holding the store's lock;
  /// throws when the store is closed.
  ThreadConnection& Session();
  /// A new connection on the store's database; throws.
  MYSQL* NewConnection();
  void CloseConnection(ThreadConnection& entry);
  /// Closes the calling thread's connection.
  void CloseThreadConnection();

  // Statements
  /// A new handle on the connection; throws without one.
  MYSQL_STMT* PrepareStatement(const char* text, unsigned long length);
  /// The handle of (id, family), prepared on first use.
  MYSQL_STMT* Handle(SqlStatements::Id id, SqlStatements::Family family);
  /// The handle of the insert of count new file-system records with their
  /// item content, prepared on first use.
  MYSQL_STMT* MultiInsertHandle(int count);
  /// The handle of the read of SqlStore::kXmpBatch records' ids and
  /// packets, prepared on first use.
  MYSQL_STMT* XmpBatchHandle(SqlStatements::Family family);
  /// The calling thread's handle of the search text, prepared on first
  /// use; throws (the handle closed) when it cannot be prepared. When
  /// kKeptSearches are kept already, they are all closed first.
  MYSQL_STMT* SearchHandle(const std::string& text);
  /// Closes the calling thread's handle of the search text, as after a
  /// failure.
  void DropSearchHandle(const std::string& text);
  /// Keeps the message as the last error and throws it.
  [[noreturn]] void ThrowStatementError(MYSQL_STMT* statement, const char* context);
  [[noreturn]] void ThrowConnectionError(MYSQL* connection, const char* statement);
  /// Binds and executes under the mutex (the caller holds it).
  void BindAndExecute(MYSQL_STMT* statement, Params& params);
  /// Copies every row of an executed statement; frees its result.
  void StoreRows(MYSQL_STMT* statement, const ColumnSpec* specs, int specCount, StoredRows& rows);
  /// StoreRows without the lock, for a read beside it: the statement's
  /// connection's places, which no other thread uses.
  void StoreRows(FetchPlaces& places, MYSQL_STMT* statement, const ColumnSpec* specs, int specCount,
                 StoredRows& rows);
  /// Closes every thread's statements and connection, once the reads
  /// running beside the lock have ended.
  void CloseAll();
  /// Waits until no read runs beside the lock; the caller holds the lock,
  /// so that none begins.
  void WaitForReadsBeside();

  // Text statements
  /// Sends one fixed statement that changes no record; answers the
  /// affected-row count (rows for a query).
  uint64_t RunText(const char* text);
  /// The whole result of a statement, or null when it has no columns.
  MYSQL_RES* ExecuteSelect(const char* text);

  /// A table error the server can mend: repair the tables, or ask for a
  /// fresh data folder at the next start when that fails.
  void HandleTableDamage(unsigned code);
  /// Repairs the tables a run that died left open or marked crashed, as
  /// their index files tell, before anything else opens them (which would
  /// report the damage on the error output), each with a stronger form
  /// when a weaker one fails; puts back first a file a repair cut short
  /// left under its temporary name. Logs only what could not be repaired;
  /// false then: the caller makes the tables afresh.
  bool RepairTablesLeftOpen();
  void NoteError(unsigned code, const Tarvo::CString& message);
};

/// A read that runs beside the store's lock, on the calling thread's own
/// connection: the lock is held only while the connection and the
/// statement are found (or made, on first use), not while the statement
/// runs and its rows are copied into the connection's own places, so that
/// reads on other threads (a folder's children, stored packets) and the
/// one thread's writes run at once; the server keeps each statement whole
/// with its table locks. The thread's server state is held as long as the
/// read. The records kept in memory stay coherent as they do with several
/// stores (RecordCache): a read keeps its rows only when nothing was
/// forgotten since it began. Close waits for the reads that run.
class BesideRead {
public:
  /// Throws when the store is closed or the statement cannot be prepared.
  BesideRead(SqlStore::Impl& store, SqlStatements::Id id, SqlStatements::Family family);
  /// The read of SqlStore::kXmpBatch records' packets.
  BesideRead(SqlStore::Impl& store, SqlStatements::Family xmpBatchFamily);
  ~BesideRead();
  BesideRead(const BesideRead&) = delete;
  BesideRead& operator=(const BesideRead&) = delete;

  MYSQL_STMT* Statement() const { return fStatement; }
  FetchPlaces& Places() const { return *fPlaces; }

  /// The read of the store running on the calling thread; null without.
  static BesideRead* Running(const SqlStore::Impl& store);
  /// Keeps a failure of the read, noted under the lock (as the last error,
  /// an alert, a repair) once the read has ended: a Close waiting for it
  /// holds the lock meanwhile.
  void KeepFailure(unsigned code, const Tarvo::CString& message);

private:
  /// Begins the read on the calling thread's connection and its handle of
  /// the statement when both exist, without the store's lock, which a
  /// write waiting for the server's table lock may hold meanwhile; false
  /// otherwise.
  bool BeginFound(int handleIndex, int xmpFamily);
  /// Begins the read under the store's lock (the caller holds it).
  void Begin();
  EmbeddedServer::ThreadScope fScope;
  SqlStore::Impl& fStore;
  MYSQL_STMT* fStatement = nullptr;
  FetchPlaces* fPlaces = nullptr;
  BesideRead* fOuter = nullptr;
  bool fFailed = false;
  unsigned fFailureCode = 0;
  Tarvo::CString fFailure;
};

/// Called by a read beside the lock once its statement ran, before its
/// rows are copied; null but in tests, which hold a read there.
extern void (*gWhileReadingBesideHook)(SqlStatements::Id id);

/// The error numbers of a damaged table.
bool IsTableDamage(unsigned code);

/// Called by a start with each table it is about to repair; null but in
/// tests, which end a start there as a kill would.
extern void (*gBeforeTableRepairHook)(const char* table);

/// The id of the file-system record at path; 0 when there is none. The
/// caller holds the store's mutex.
uint32_t RecordIdAtPath(SqlStore::Impl& d, const Tarvo::CString& path);

} // namespace KelvraCore

#endif
