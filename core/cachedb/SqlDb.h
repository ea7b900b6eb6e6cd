//===- core/cachedb/SqlDb.h - The legacy file database on the embedded server ===//
//
// SqlDb keeps the legacy file database in "kelvradb", a second database
// on the process's one embedded server (EmbeddedServer), in the node
// store's data folder: the node store starts the server, and Open fails
// while it does not run (GetSqlDb opens the store first). The database has its own connections (one per thread,
// as the server ties a session to its thread), its own re-entrant mutex
// around all its work and its own per-thread registration with the server.
//
// Schema version 10, in the server's dialect: MyISAM tables in utf8mb4,
// folder paths as texts of any length compared byte for byte, keys within
// MyISAM's 1000 bytes. A database of another version is rebuilt empty.
//
// Outside values (folders, names, kinds, XMP values, keywords) reach the
// server only as bound parameters. Failed statements are logged, kept as
// the last error and thrown as a silent Tarvo::CError (server's text, ": "
// and the statement in double quotes).
//
//===----------------------------------------------------------------------===//
#ifndef CORE_CACHEDB_SQLDB_H
#define CORE_CACHEDB_SQLDB_H

#include <memory>
#include <string>
#include <vector>

#include "core/cachedb/KelvraDatabase.h"

namespace Tarvo {
class CMutex;
} // namespace Tarvo

namespace KelvraCore {

class SqlDb : public KelvraDatabase {
public:
  /// Touches neither the server nor the file system.
  SqlDb();
  ~SqlDb() override;
  SqlDb(const SqlDb&) = delete;
  SqlDb& operator=(const SqlDb&) = delete;

  // KelvraDatabase
  void Open() override;
  void Close() override;
  void EndThreadUse() override;
  void BeginThreadUse() override;
  void InitThread() override;
  void EndThread() override;
  bool InsertFile(FileRecord& record) override;
  bool UpdateFile(FileRecord& record) override;
  bool FindFile(FileKey& key) override;
  bool GetFilesInFolder(const Tarvo::CString& folder, bool ordered, std::vector<FileListEntry>& files) override;
  bool IsFolderInSync(const Tarvo::CString& folder) override;
  void SetFolderInSync(const Tarvo::CString& folder, int inSync) override;
  bool Clear() override;
  bool DeleteFolderFiles(const Tarvo::CString& folder) override;
  bool DeleteFile(const FileKey& key) override;

  bool IsConnected();
  Tarvo::CString GetLastError();
  /// The stored version, or -1 when there is none.
  int GetSchemaVersion();
  /// Drops and makes the data tables, and stores the version.
  void CreateSchema(int version);

  /// A statement's values, bound in order.
  struct Value {
    enum Kind { kText, kInt64, kUInt64, kNull } kind = kNull;
    std::string text;
    int64_t number = 0;
    static Value Text(std::string t) { return {kText, std::move(t), 0}; }
    static Value Int(int64_t n) { return {kInt64, {}, n}; }
    static Value UInt(uint64_t n) { return {kUInt64, {}, static_cast<int64_t>(n)}; }
  };
  using Row = std::vector<Tarvo::CString>;
  /// Runs a statement with its values; answers the affected rows (the
  /// matched rows for an update).
  uint64_t Execute(const std::string& text, const std::vector<Value>& values = {});
  /// Runs a statement with its values; rows (when given) receive every
  /// row as texts, NULL as the empty text.
  void QueryRows(const std::string& text, const std::vector<Value>& values, std::vector<Row>* rows);

  /// The text in Unicode normalisation form C.
  static Tarvo::CString ComposeText(const Tarvo::CString& text);
  /// " value" for every leaf of the packet, qualifiers included, embedded
  /// images left out; false when the packet has no leaf.
  static bool BuildMetadataText(const SXMPMeta& xmp, std::string& text);

  static constexpr int kSchemaVersion = 10;
  static constexpr const char* kDatabaseName = "kelvradb";

  struct Impl;

private:
  /// The re-entrant mutex around all work of the class.
  static Tarvo::CMutex& Mutex();
  void RegisterThread();
  void Connect();
  void CreateDatabase();
  uint32_t GetOrAddKeyword(const std::string& keyword);
  void SetFileKeywords(uint32_t fileId, const SXMPMeta& xmp, bool removeOthers);
  void ReadFileList(const std::vector<Row>& rows, std::vector<FileListEntry>& files);

  std::unique_ptr<Impl> fImpl;
};

} // namespace KelvraCore

#endif
