//===- core/cachedb/PersistentStore.h - The node cache's store interface ---===//
//
// The persistent side of the node cache: cache elements load and write
// their records through it, the cache optimiser counts and optimises, the
// cache relay clears it. SqlStore is its one implementation.
//
// Every operation takes an extension name, directly or as the record's
// GetExtensionName: "fileSystem" exactly selects the file-system tables,
// any other name the tables of the other extensions. A thread calls
// BeginThreadUse before its first operation and EndThreadUse before it
// ends. Failures throw a silent Tarvo::CError with the server's text.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_CACHEDB_PERSISTENTSTORE_H
#define CORE_CACHEDB_PERSISTENTSTORE_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "core/cachedb/ResultSets.h"
#include "core/cachedb/SearchCondition.h"
#include "framework/text/CString.h"
#include "platform/xmp/XMPTypes.h"

namespace KelvraCore {

class Metadata;
class PersistentRecord;

using QueryResultSetRef = boost::shared_ptr<QueryResultSet>;
using BasicResultSetRef = boost::shared_ptr<BasicResultSet>;

class PersistentStore {
public:
  // In slot order
  virtual ~PersistentStore() = default;
  virtual void Open() = 0;
  virtual void Close() = 0;
  virtual void EndThreadUse() = 0;
  virtual void BeginThreadUse() = 0;

  // Reads
  /// By id when id is not 0, else by path; a set without rows when none.
  virtual BasicResultSetRef LoadRecord(const Tarvo::CString& extension, uint32_t id,
                                       const Tarvo::CString& path) = 0;
  /// Records whose parent is parentPath (no preview or full-size cookie).
  virtual BasicResultSetRef LoadChildren(const Tarvo::CString& extension, const Tarvo::CString& parentPath) = 0;
  /// The same rows, whole as LoadRecord reads them, which the store keeps
  /// so that each child's LoadRecord reads no more; this one is
  /// LoadChildren.
  virtual BasicResultSetRef LoadChildRecords(const Tarvo::CString& extension, const Tarvo::CString& parentPath) {
    return LoadChildren(extension, parentPath);
  }
  /// An element was built from the record of id and holds all of it: a
  /// copy the store kept of it goes, and a later read of it runs a
  /// statement again.
  virtual void ReleaseKeptRecord(const Tarvo::CString& /*extension*/, uint32_t /*id*/) {}
  /// Files (files true) or containers, least recently written first.
  virtual QueryResultSetRef GetRecordsByAge(const Tarvo::CString& extension, bool files) = 0;
  virtual uint32_t CountRecords(const Tarvo::CString& extension, bool foldersOnly) = 0;
  /// File system only: child folders of parentPath; 0 otherwise.
  virtual int32_t CountChildFolders(const Tarvo::CString& extension, const Tarvo::CString& parentPath) = 0;
  /// File system only: every folder record below folder; none otherwise.
  virtual QueryResultSetRef GetSubfoldersRecursive(const Tarvo::CString& extension,
                                                   const Tarvo::CString& folder) = 0;
  /// File system only: folders with a cached thumbnail below folder, by
  /// path (columns id to displayPath); none otherwise.
  virtual BasicResultSetRef GetCachedFoldersUnder(const Tarvo::CString& extension,
                                                  const Tarvo::CString& folder) = 0;
  /// File system only: children that can give a preview and have a cached
  /// thumbnail (columns id, path, name); none otherwise.
  virtual BasicResultSetRef GetChildrenWithThumbnails(const PersistentRecord& element,
                                                      const Tarvo::CString& parentPath) = 0;
  /// The record's stored packet; none when it has none.
  virtual boost::shared_ptr<Metadata> LoadXMP(const Tarvo::CString& extension, uint32_t id) = 0;
  /// The stored packets of many records at once: (id, packet) for each id
  /// that has one, in no set order. The store's own reads them together;
  /// this one asks LoadXMP for each.
  virtual void LoadXMPs(const Tarvo::CString& extension, const std::vector<uint32_t>& ids,
                        std::vector<std::pair<uint32_t, boost::shared_ptr<Metadata>>>& out) {
    for (uint32_t id : ids)
      if (boost::shared_ptr<Metadata> metadata = LoadXMP(extension, id))
        out.emplace_back(id, std::move(metadata));
  }
  /// The stored packets of many records at once, as the bytes stored:
  /// (id, packet) for each id that has one, in no set order. False when the
  /// store gives its packets only parsed (LoadXMPs).
  virtual bool LoadXMPPackets(const Tarvo::CString& extension, const std::vector<uint32_t>& ids,
                              std::vector<std::pair<uint32_t, std::string>>& out) {
    (void)extension;
    (void)ids;
    (void)out;
    return false;
  }
  /// File system only (none otherwise): the records in folder (and with
  /// includeSubfolders in every folder below it) that meet the conditions,
  /// all of them or (matchAny) any; each once, as short rows. A search
  /// with no conditions, an unknown field or operator has no rows; one the
  /// server refuses answers a set whose IsValid is false.
  virtual QueryResultSetRef Search(const Tarvo::CString& extension, const Tarvo::CString& folder,
                                   const std::vector<SearchCondition>& conditions, bool matchAny,
                                   bool includeSubfolders) = 0;

  // Writes
  /// False when a record with the path existed (it is left as it was);
  /// id receives the new record's id, or the existing one's.
  virtual bool InsertRecord(const PersistentRecord& element, uint32_t& id) = 0;
  /// As InsertRecord; a new record may also take the element's item
  /// content in the same write (contentWritten says whether it did, so
  /// that no separate item-content update is needed).
  virtual bool InsertRecordWithItemContent(const PersistentRecord& element, uint32_t& id,
                                           bool& contentWritten) {
    contentWritten = false;
    return InsertRecord(element, id);
  }
  /// New records with their item content, several in one write: true
  /// when every one was inserted, ids then receiving their ids in order;
  /// false when any had a record already or the store cannot write them
  /// together (nothing is known then of any: each goes on alone).
  virtual bool InsertRecordsWithItemContent(const std::vector<const PersistentRecord*>& records,
                                            std::vector<uint32_t>& ids) {
    (void)records;
    ids.clear();
    return false;
  }
  virtual bool CopyRecordData(const PersistentRecord& element, uint32_t destinationId,
                              const XMP_DateTime& created) = 0;
  virtual bool UpdateRecord(const PersistentRecord& element) = 0;
  virtual bool UpdateImmediate(const PersistentRecord& element) = 0;
  virtual bool UpdateRecordPath(const PersistentRecord& element) = 0;
  /// File system only (false otherwise): gives the element's record its
  /// current path, parent path, their hashes, file URL and display path,
  /// after deleting any other record that has that path.
  virtual bool UpdatePaths(const PersistentRecord& element) = 0;
  /// File system only (false otherwise): the cached children of the folder
  /// (those with a thumbnail that can give a preview) move from oldPath to
  /// the folder's current path. A child whose new path is taken loses its
  /// record; the others still move.
  virtual bool MoveChildRows(const PersistentRecord& folder, const Tarvo::CString& oldPath) = 0;
  virtual bool UpdateItemContent(const PersistentRecord& element) = 0;
  virtual bool UpdateThumbnail(const PersistentRecord& element) = 0;
  virtual bool UpdatePreview(const PersistentRecord& element) = 0;
  virtual bool UpdateFullsize(const PersistentRecord& element) = 0;
  /// The record's packet, its searchable text and, for the file system,
  /// its keyword links, swatches and metadata row.
  virtual bool UpdateMetadata(const PersistentRecord& element) = 0;
  virtual bool UpdateQuickMetadata(const PersistentRecord& element) = 0;
  virtual bool UpdateCookies(const PersistentRecord& element) = 0;
  /// Drops the record's metadata and quick-metadata cookies at once,
  /// before its file (or sidecar) is rewritten: should the process end
  /// before the record takes the new values (each stored with its cookie),
  /// the next start reads them from the file again instead of trusting the
  /// old ones. False when the store keeps no such record.
  virtual bool ForgetMetadataCookies(const PersistentRecord& element) {
    (void)element;
    return false;
  }

  // Upkeep
  /// Empties the record, link, metadata and swatch tables; false (and a
  /// log line) when one could not be emptied. Never throws.
  virtual bool Clear() = 0;
  /// The record and its keyword links, metadata row and swatches; nothing
  /// for the ids 0 and 0xFFFFFFFF. True when the statements ran.
  virtual bool DeleteRecord(const Tarvo::CString& extension, uint32_t id) = 0;
  /// File system only (false otherwise): the file records (not folders)
  /// whose parent is parentPath, with their dependent rows.
  virtual bool DeleteFileChildren(const Tarvo::CString& extension, const Tarvo::CString& parentPath) = 0;
  /// File system only (false otherwise): the record at path with its
  /// dependent rows.
  virtual bool DeleteRecordAtPath(const Tarvo::CString& extension, const Tarvo::CString& path) = 0;
  /// Kinds 1 (records) and 3 (metadata rows of the file system).
  virtual void OptimizeTable(const Tarvo::CString& extension, int tableKind) = 0;
  /// The cache folder in use.
  virtual Tarvo::CString GetCacheLocation() = 0;
  virtual void ThreadInit() = 0;
  virtual void ThreadEnd() = 0;
};

} // namespace KelvraCore

#endif
