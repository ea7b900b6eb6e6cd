//===- core/cachedb/KelvraDatabase.h - The legacy file database's interface ===//
//
// The file and keyword database of the legacy cache tools: one row per
// file with its dates, size, kind, description, rating, label and a text
// of all its metadata values, the file's keywords, and an in-sync mark per
// folder. SqlDb is its one implementation.
//
// Folders are given with or without their trailing separator: every
// operation adds it and takes the text in Unicode form C, so one folder
// always has one text. Paths and names compare byte for byte, as the file
// system does.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_CACHEDB_KELVRADATABASE_H
#define CORE_CACHEDB_KELVRADATABASE_H

#include <cstdint>
#include <vector>

#include "framework/text/CString.h"
#include "platform/xmp/XMPClient.h"

namespace KelvraCore {

class KelvraDatabase {
public:
  /// The identity of a file: its row id (0 when not known), its folder and
  /// its name.
  struct FileKey {
    uint32_t id = 0;
    Tarvo::CString folder;
    Tarvo::CString name;
  };

  /// Which columns InsertFile and UpdateFile write.
  enum FileFlags : uint32_t {
    kFileName = 0x2,
    kFileModified = 0x4,
    kFileCreated = 0x8,
    kFileSize = 0x10,
    kFileDocKind = 0x20,
    kFileDescription = 0x40,
    kFileRating = 0x80,
    kFileLabel = 0x100,
    kFileKeywords = 0x400,
    kFileMetadataText = 0x800,
  };

  struct FileRecord {
    uint32_t flags = 0;
    FileKey key;
    /// Seconds since 1 January 1904, local time.
    int64_t modified = 0;
    int64_t created = 0;
    uint64_t size = 0;
    Tarvo::CString docKind;
    SXMPMeta xmp;
  };

  struct FileListEntry {
    uint32_t id = 0;
    Tarvo::CString folder;
    Tarvo::CString name;
    uint32_t modDateLow = 0;
    uint32_t modDateHigh = 0;
  };

  // In slot order
  virtual void Open() = 0;
  virtual void Close() = 0;
  virtual void EndThreadUse() = 0;
  virtual void BeginThreadUse() = 0;
  virtual void InitThread() = 0;
  virtual void EndThread() = 0;
  /// The new row's id goes into the record's key. Always true.
  virtual bool InsertFile(FileRecord& record) = 0;
  /// Inserts a file whose row cannot be found. Always true.
  virtual bool UpdateFile(FileRecord& record) = 0;
  /// Completes the key from its id, or its id from folder and name; false
  /// (key unchanged) when there is no such row.
  virtual bool FindFile(FileKey& key) = 0;
  /// The files of folder and of every folder below it. Always true.
  virtual bool GetFilesInFolder(const Tarvo::CString& folder, bool ordered, std::vector<FileListEntry>& files) = 0;
  virtual bool IsFolderInSync(const Tarvo::CString& folder) = 0;
  /// 1 marks the folder in sync, any other value not.
  virtual void SetFolderInSync(const Tarvo::CString& folder, int inSync) = 0;
  /// Empties files, links and folder marks; keywords stay. False on failure.
  virtual bool Clear() = 0;
  virtual bool DeleteFolderFiles(const Tarvo::CString& folder) = 0;
  virtual bool DeleteFile(const FileKey& key) = 0;
  virtual ~KelvraDatabase() = default;
};

} // namespace KelvraCore

#endif
