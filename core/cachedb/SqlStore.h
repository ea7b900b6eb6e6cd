//===- core/cachedb/SqlStore.h - The node store on the embedded server -----===//
//
// SqlStore keeps the node cache in the database "KelvraStore" of the
// process's embedded server (EmbeddedServer), whose data folder is "data"
// in the cache folder: the custom cache location when one is set and
// usable, else the default cache folder. Open sets the folders up once,
// starts the server, connects, and creates the database and its tables
// when they are missing or of another schema version (34).
//
// Each thread has its own connection (the server ties a session to its
// thread); the store's re-entrant mutex serialises the work with the
// server and guards the connections and statement handles, but the reads
// of records (by id, path or parent) and of stored packets, which hold it
// only to find their connection and statement and run beside each other
// and beside the writes; Close waits for them. Outside text
// reaches the server only as bound parameters. Statements are prepared on
// first use and kept until Close, which closes them with the connections;
// a later Open connects and prepares them afresh. The server itself ends
// only at process exit.
//
// Records read by id or path are kept in memory (RecordCache) and read
// again from there; every write forgets what it may change before it
// runs, under the mutex, and a text statement other than a query forgets
// them all.
//
// Besides the records: their metadata rows (packet, searchable text,
// keyword links, metadata columns, swatches), moves and deletes, and the
// cache search (one statement made per search).
//
// Failures throw a silent Tarvo::CError whose text (the server's message,
// ": " and the statement or a context in double quotes) is also kept as
// the last error. A damaged table is repaired; one that cannot be
// repaired gives a fresh data folder at the next start. The two cache
// alerts (CorruptedDbFile, FailedDbInit) reach the user once per run.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_CACHEDB_SQLSTORE_H
#define CORE_CACHEDB_SQLSTORE_H

#include <memory>
#include <vector>

#include "core/cachedb/PersistentStore.h"

namespace KelvraCore {

class SqlStore : public PersistentStore {
public:
  /// Touches neither the server nor the file system.
  SqlStore();
  /// Closes; the next store sets the folders up again.
  ~SqlStore() override;
  SqlStore(const SqlStore&) = delete;
  SqlStore& operator=(const SqlStore&) = delete;

  // PersistentStore
  void Open() override;
  void Close() override;
  void EndThreadUse() override;
  void BeginThreadUse() override;
  BasicResultSetRef LoadRecord(const Tarvo::CString& extension, uint32_t id, const Tarvo::CString& path) override;
  BasicResultSetRef LoadChildren(const Tarvo::CString& extension, const Tarvo::CString& parentPath) override;
  BasicResultSetRef LoadChildRecords(const Tarvo::CString& extension, const Tarvo::CString& parentPath) override;
  void ReleaseKeptRecord(const Tarvo::CString& extension, uint32_t id) override;
  QueryResultSetRef GetRecordsByAge(const Tarvo::CString& extension, bool files) override;
  uint32_t CountRecords(const Tarvo::CString& extension, bool foldersOnly) override;
  int32_t CountChildFolders(const Tarvo::CString& extension, const Tarvo::CString& parentPath) override;
  QueryResultSetRef GetSubfoldersRecursive(const Tarvo::CString& extension, const Tarvo::CString& folder) override;
  BasicResultSetRef GetCachedFoldersUnder(const Tarvo::CString& extension, const Tarvo::CString& folder) override;
  BasicResultSetRef GetChildrenWithThumbnails(const PersistentRecord& element,
                                              const Tarvo::CString& parentPath) override;
  boost::shared_ptr<Metadata> LoadXMP(const Tarvo::CString& extension, uint32_t id) override;
  /// kXmpBatch ids a statement: the Filter panel reads a folder's packets
  /// a few hundred at a time, and each statement costs its own execution.
  void LoadXMPs(const Tarvo::CString& extension, const std::vector<uint32_t>& ids,
                std::vector<std::pair<uint32_t, boost::shared_ptr<Metadata>>>& out) override;
  bool LoadXMPPackets(const Tarvo::CString& extension, const std::vector<uint32_t>& ids,
                      std::vector<std::pair<uint32_t, std::string>>& out) override;
  static constexpr size_t kXmpBatch = 256;
  QueryResultSetRef Search(const Tarvo::CString& extension, const Tarvo::CString& folder,
                           const std::vector<SearchCondition>& conditions, bool matchAny,
                           bool includeSubfolders) override;
  bool InsertRecord(const PersistentRecord& element, uint32_t& id) override;
  bool InsertRecordWithItemContent(const PersistentRecord& element, uint32_t& id,
                                   bool& contentWritten) override;
  bool InsertRecordsWithItemContent(const std::vector<const PersistentRecord*>& records,
                                    std::vector<uint32_t>& ids) override;
  bool CopyRecordData(const PersistentRecord& element, uint32_t destinationId,
                      const XMP_DateTime& created) override;
  bool UpdateRecord(const PersistentRecord& element) override;
  bool UpdateImmediate(const PersistentRecord& element) override;
  bool UpdateRecordPath(const PersistentRecord& element) override;
  bool UpdatePaths(const PersistentRecord& element) override;
  bool MoveChildRows(const PersistentRecord& folder, const Tarvo::CString& oldPath) override;
  bool UpdateItemContent(const PersistentRecord& element) override;
  bool UpdateThumbnail(const PersistentRecord& element) override;
  bool UpdatePreview(const PersistentRecord& element) override;
  bool UpdateFullsize(const PersistentRecord& element) override;
  bool UpdateMetadata(const PersistentRecord& element) override;
  bool UpdateQuickMetadata(const PersistentRecord& element) override;
  bool UpdateCookies(const PersistentRecord& element) override;
  bool ForgetMetadataCookies(const PersistentRecord& element) override;
  bool Clear() override;
  bool DeleteRecord(const Tarvo::CString& extension, uint32_t id) override;
  bool DeleteFileChildren(const Tarvo::CString& extension, const Tarvo::CString& parentPath) override;
  bool DeleteRecordAtPath(const Tarvo::CString& extension, const Tarvo::CString& path) override;
  void OptimizeTable(const Tarvo::CString& extension, int tableKind) override;
  Tarvo::CString GetCacheLocation() override;
  void ThreadInit() override;
  void ThreadEnd() override;
  /// Makes the calling thread's connection (its session set) now: a worker
  /// thread that does this as it starts does not connect in its first job.
  /// Its statements are still prepared on first use. Nothing when the store
  /// is closed; a failure leaves the connection to its first use.
  void ConnectThread();

  // Metadata writes that wait for their files
  /// Keeps the changes (an opaque text of the writer's) waiting for the
  /// file at path, in place of any kept before.
  void KeepPendingWrite(const Tarvo::CString& path, const std::string& changes);
  void DropPendingWrite(const Tarvo::CString& path);
  /// Every (path bytes, changes) kept, in no set order.
  std::vector<std::pair<std::string, std::string>> LoadPendingWrites();

  // Data folders
  /// Uses the default cache folder; false when it cannot serve.
  bool SetUpDefaultLocation();
  /// Uses the folder at path, made when missing; false when it cannot
  /// serve (it cannot be made, or its "data" is not ours and incomplete).
  bool SetUpCustomLocation(const Tarvo::CString& path);
  /// Replaces the data folder of the cache folder in use by a fresh one;
  /// an existing folder is moved aside when ours, else refused (false).
  bool ReinstallDataFiles();
  Tarvo::CString GetDefaultCacheFolderPath();
  Tarvo::CString GetDataFolderPath();

  // Connection and schema
  void Connect();
  void CreateDatabase();
  /// The stored version, or -1 when there is none.
  int GetSchemaVersion();
  /// Drops and makes every node table, and stores the version.
  void CreateTables(int version);
  /// Adds to the node tables of a store made before them the columns that
  /// the version kept its number through; their rows keep what they hold.
  void AddMissingNodeColumns();
  /// Sends one fixed statement; answers the affected-row count.
  uint64_t ExecuteQuery(const char* text);
  /// Sends a statement; rows (when given) receive every row as texts, a
  /// NULL as the empty text.
  void QueryRows(const char* text, std::vector<std::vector<Tarvo::CString>>* rows);
  bool IsConnected();

  // Metadata rows
  using MetadataPtr = boost::shared_ptr<Metadata>;
  /// The display text of a property without a node; "" when the
  /// formatter throws.
  static Tarvo::CString GetMetadataDisplayText(const MetadataPtr& metadata, const char* ns, const char* name);
  /// " namespace path value" of every leaf (embedded images left out);
  /// false, and text untouched, when the packet has no leaf.
  static bool BuildXmpText(const MetadataPtr& metadata, Tarvo::CString& text);
  /// The keyword's row (ASCII letters lowered, form D, at most 255
  /// characters), made when missing; 0 when it cannot be found.
  uint32_t GetOrCreateKeywordId(const Tarvo::CString& keyword);
  /// Links the node to the packet's keywords; with replace, drops its
  /// other links.
  void WriteKeywordLinks(uint32_t nodeId, const MetadataPtr& metadata, bool replace);
  /// The swatch rows of an "ai", "ase", "pdf" or "svg" file.
  void WriteSwatches(const PersistentRecord& record, const MetadataPtr& metadata);
  /// The metadata row; every column NULL without metadata.
  void WriteMetaRow(const PersistentRecord& record, const MetadataPtr& metadata);
  /// "-1", "0" to "4" from the exif Flash structure; "" without "Fired".
  static Tarvo::CString GetFlashCode(const MetadataPtr& metadata);
  /// The exif ISOSpeedRatings (its first item for an array).
  static Tarvo::CString GetIsoText(const MetadataPtr& metadata);

  // Search
  /// The UTC times of the local midnights that start and end the day of
  /// date ("2008-3-5": three numbers, one character between each), as
  /// year-month-day hour:minute:second without leading zeros; false when
  /// the text is no date.
  static bool GetUtcDayBounds(const Tarvo::CString& date, Tarvo::CString& start, Tarvo::CString* end);

  // Errors and alerts
  Tarvo::CString GetLastError();
  /// 1016 posts CorruptedDbFile, 1006 FailedDbInit, each once per run.
  void ShowDatabaseAlert(unsigned code);

  /// The text in Unicode normalisation form D.
  static Tarvo::CString DecomposeText(const Tarvo::CString& text);

  /// The schema version this program writes.
  static constexpr int kSchemaVersion = 34;

  /// Forgets every record kept in memory, so later reads go to the server.
  void ForgetKeptRecords();

  struct Impl;
  Impl& GetImpl() { return *fImpl; }

private:
  std::unique_ptr<Impl> fImpl;
};

} // namespace KelvraCore

#endif
