//===- core/cachedb/SqlResultSets.h - Result sets of the node store --------===//
//
// SqlQueryResultSet walks the whole stored result of a text query (the
// search), made by the store and owned by the set. SqlSimpleResultSet and
// SqlBasicResultSet hold the rows of a prepared statement, copied out
// under the store's mutex when the set is made (StoreRows): the statement
// is free for other calls at once, and no later call changes a set.
//
// A NULL text reads as the empty text, a NULL integer as its column's
// starting value (page count 1, colour mode -1, others 0), never as the
// previous row's. Values longer than a fetch buffer come back whole.
//
// A set is read by one thread at a time; it takes no lock.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_CACHEDB_SQLRESULTSETS_H
#define CORE_CACHEDB_SQLRESULTSETS_H

#include "core/cachedb/RecordCache.h"
#include "core/cachedb/ResultSets.h"
#include "core/cachedb/SqlStoreInternal.h"

namespace KelvraCore {

class SqlQueryResultSet : public QueryResultSet {
public:
  /// Takes the result (may be null: no rows).
  explicit SqlQueryResultSet(MYSQL_RES* result) : fResult(result) {}
  ~SqlQueryResultSet() override;

  bool IsValid() override { return fResult != nullptr; }
  bool Next() override;
  void FreeResult() override;
  void GetPath(Tarvo::CString& out) override;
  void GetId(uint32_t& out) override;
  void GetName(Tarvo::CString& out) override;
  void GetModifiedOrig(uint64_t& out) override;

private:
  MYSQL_RES* fResult;
  MYSQL_ROW fRow = nullptr;
  unsigned long* fLengths = nullptr;
};

/// Rows copied from a statement, or one kept record, stepped through by
/// Next.
class StoredRowCursor {
public:
  bool IsValid() const { return fValid; }
  void SetInvalid() { fValid = false; }
  bool Next();
  void Free();
  StoredRows& Rows() { return fRows; }
  /// The one row is the kept record (shared, never changed).
  void UseKept(std::shared_ptr<const KeptRecord> record) { fKept = std::move(record); }

  void Text(int column, Tarvo::CString& out) const;
  uint64_t Number(int column, uint64_t nullValue) const;
  void Date(int column, XMP_DateTime& out) const;

private:
  size_t RowCount() const { return fKept ? 1 : fRows.rows; }
  int ColumnCount() const { return fKept ? static_cast<int>(fKept->Count()) : fRows.columns; }
  StoredRows::Cell Current(int column) const {
    return fKept ? fKept->At(static_cast<size_t>(column)) : fRows.At(fNext - 1, column);
  }

  StoredRows fRows;
  std::shared_ptr<const KeptRecord> fKept;
  size_t fNext = 0;
  bool fOnRow = false;
  bool fValid = true;
};

class SqlSimpleResultSet : public QueryResultSet {
public:
  /// Copies the rows of the executed statement (the caller holds the
  /// store's mutex); throws when they cannot be read.
  SqlSimpleResultSet(SqlStore::Impl& store, MYSQL_STMT* statement);
  /// No rows; valid unless said otherwise.
  explicit SqlSimpleResultSet(bool valid) {
    if (!valid)
      fCursor.SetInvalid();
  }

  bool IsValid() override { return fCursor.IsValid(); }
  bool Next() override { return fCursor.Next(); }
  void FreeResult() override { fCursor.Free(); }
  void GetPath(Tarvo::CString& out) override { fCursor.Text(1, out); }
  void GetId(uint32_t& out) override { out = static_cast<uint32_t>(fCursor.Number(0, 0)); }
  void GetName(Tarvo::CString& out) override { fCursor.Text(2, out); }
  void GetModifiedOrig(uint64_t& out) override { out = fCursor.Number(4, 0); }
  virtual void GetParentPath(Tarvo::CString& out) { fCursor.Text(3, out); }

private:
  StoredRowCursor fCursor;
};

class SqlBasicResultSet : public BasicResultSet {
public:
  /// As SqlSimpleResultSet, with up to the 44 record columns.
  SqlBasicResultSet(SqlStore::Impl& store, MYSQL_STMT* statement);
  /// The rows of a read beside the store's lock, copied through its places.
  SqlBasicResultSet(SqlStore::Impl& store, MYSQL_STMT* statement, FetchPlaces& places);
  /// The one row of a kept record.
  explicit SqlBasicResultSet(std::shared_ptr<const KeptRecord> record) { fCursor.UseKept(std::move(record)); }
  /// The rows as copied (none read yet), for the store to keep.
  const StoredRows& CopiedRows() { return fCursor.Rows(); }

  bool IsValid() override { return fCursor.IsValid(); }
  bool Next() override { return fCursor.Next(); }
  void FreeResult() override { fCursor.Free(); }
  void GetPath(Tarvo::CString& out) override { fCursor.Text(1, out); }
  void GetId(uint32_t& out) override { out = U32(0); }
  void GetName(Tarvo::CString& out) override { fCursor.Text(2, out); }
  void GetParentPath(Tarvo::CString& out) override { fCursor.Text(3, out); }
  void GetCreatedOrig(uint64_t& out) override { out = fCursor.Number(6, 0); }
  void GetModifiedOrig(uint64_t& out) override { out = fCursor.Number(7, 0); }
  void GetSize(uint64_t& out) override { out = fCursor.Number(8, 0); }
  void GetSortName(Tarvo::CString& out) override { fCursor.Text(9, out); }
  void GetDisplayPath(Tarvo::CString& out) override { fCursor.Text(5, out); }
  void GetFileUrl(Tarvo::CString& out) override { fCursor.Text(4, out); }
  void GetImmediateDescriptors(uint32_t& out) override { out = U32(38); }
  void GetCapabilities(uint32_t& out) override { out = U32(10); }
  void GetDescriptors(uint32_t& out) override { out = U32(11); }
  void GetContentCapabilities(uint32_t& out) override { out = U32(14); }
  void GetContentThumbDescriptors(uint32_t& out) override { out = U32(15); }
  void GetDocKind(Tarvo::CString& out) override { fCursor.Text(12, out); }
  void GetMimeType(Tarvo::CString& out) override { fCursor.Text(13, out); }
  void GetPageCount(uint32_t& out) override { out = U32(17); }
  void GetTooltip(Tarvo::CString& out) override { fCursor.Text(16, out); }
  void GetLabel(Tarvo::CString& out) override { fCursor.Text(19, out); }
  void GetColorProfile(Tarvo::CString& out) override { fCursor.Text(28, out); }
  void GetRating(int32_t& out) override { out = static_cast<int32_t>(U32(20)); }
  void GetAvailableImages(uint32_t& out) override { out = U32(24); }
  void GetColorMode(int32_t& out) override { out = static_cast<int32_t>(U32(27)); }
  void GetXResolution(uint32_t& out) override { out = U32(25); }
  void GetYResolution(uint32_t& out) override { out = U32(26); }
  void GetBitDepth(Tarvo::CString& out) override { fCursor.Text(29, out); }
  void GetCreated(XMP_DateTime& out) override { fCursor.Date(30, out); }
  void GetRotation(uint32_t& out) override { out = U32(21); }
  void GetWidth(uint32_t& out) override { out = U32(22); }
  void GetHeight(uint32_t& out) override { out = U32(23); }
  void GetMediaType(uint32_t& out) override { out = U32(18); }
  void GetImmediateCookie(Tarvo::CString& out) override { fCursor.Text(37, out); }
  void GetItemCookie(Tarvo::CString& out) override { fCursor.Text(31, out); }
  void GetItemContentCookie(Tarvo::CString& out) override { fCursor.Text(32, out); }
  void GetChildrenCookie(Tarvo::CString& out) override { fCursor.Text(34, out); }
  void GetThumbnailCookie(Tarvo::CString& out) override { fCursor.Text(35, out); }
  void GetMetadataCookie(Tarvo::CString& out) override { fCursor.Text(36, out); }
  void GetQuickMetadataCookie(Tarvo::CString& out) override { fCursor.Text(33, out); }
  void GetPreviewCookie(Tarvo::CString& out) override { fCursor.Text(39, out); }
  void GetFullsizeCookie(Tarvo::CString& out) override { fCursor.Text(40, out); }
  void GetInode(uint64_t& out) override { out = fCursor.Number(41, 0); }
  void GetModifiedNanoseconds(uint32_t& out) override { out = U32(42); }
  void GetChangeTime(uint64_t& out) override { out = fCursor.Number(43, 0); }

private:
  uint32_t U32(int column) const {
    return static_cast<uint32_t>(fCursor.Number(column, static_cast<uint64_t>(kRecordColumns[column].nullValue)));
  }

  StoredRowCursor fCursor;
};

} // namespace KelvraCore

#endif
