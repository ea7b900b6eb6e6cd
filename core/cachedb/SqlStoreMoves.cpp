//===- core/cachedb/SqlStoreMoves.cpp - Record moves and deletes -----------===//
//
// Records follow their files and folders to new paths and go with their
// dependent rows (keyword links, metadata row, swatches). There are no
// transactions: a failure leaves the statements that already ran done.
//
//===----------------------------------------------------------------------===//

#include <string>

#include "core/cachedb/RecordCache.h"
#include "core/cachedb/SqlStore.h"
#include "core/cachedb/SqlStoreInternal.h"
#include "core/nodes/PersistentRecord.h"
#include "framework/runtime/CError.h"

namespace KelvraCore {

using Tarvo::CMutexLocker;
using Tarvo::CString;
namespace SS = SqlStatements;

namespace {

/// The values of the path update (shared by a record's own move and a
/// child's): path, its hash, parent path, its hash, file URL, display
/// path, id.
void PathParams(Params& params, const std::string& path, const std::string& parent, uint32_t parentHash,
                const CString& fileUrl, const CString& displayPath, uint32_t id) {
  BoundColumns row(params, SS::kUpdatePaths);
  row["path"].Bytes(path);
  row["pathHash"].UInt32(PathHash(path));
  row["parentPath"].Bytes(parent);
  row["parentPathHash"].UInt32(parentHash);
  row["fileUrl"].Text(fileUrl);
  row["displayPath"].Text(displayPath);
  row["id"].UInt32(id);
  row.Finish();
}

/// Runs each statement with the same parameters, in order. The caller
/// holds the mutex and prepared them.
void RunEach(SqlStore::Impl& d, MYSQL_STMT* const* statements, int count, Params& params) {
  for (int i = 0; i < count; ++i)
    d.BindAndExecute(statements[i], params);
}

} // namespace

bool SqlStore::UpdatePaths(const PersistentRecord& element) {
  CString extension = element.GetExtensionName();
  if (FamilyOf(extension) != SS::kFileSystem)
    return false;
  CString path = element.GetPath();
  uint32_t id = static_cast<uint32_t>(element.GetRecordId());
  Params params;
  PathParams(params, path.UTF8String(), element.GetParentPath().UTF8String(), element.GetParentPathHash(),
             element.GetFileUrl(), element.GetDisplayPath(), id);
  Impl& d = *fImpl;
  // Held across the delete and the update: no other thread can put a
  // record at the path in between.
  ServerLock lock(d.mutex);
  MYSQL_STMT* update = d.Handle(SS::kUpdatePaths, SS::kFileSystem);
  // Another record left at the path goes; the element's own stays (it
  // would lose its keyword links, metadata row and swatches, and then the
  // update would find no row).
  uint32_t atPath = RecordIdAtPath(d, path);
  if (atPath != 0 && atPath != id)
    DeleteRecord(extension, atPath);
  ForgetAround forget([&] { d.records->Forget(SS::kFileSystem, id); });
  d.BindAndExecute(update, params);
  return true;
}

bool SqlStore::MoveChildRows(const PersistentRecord& folder, const CString& oldPath) {
  CString extension = folder.GetExtensionName();
  if (FamilyOf(extension) != SS::kFileSystem)
    return false;
  Impl& d = *fImpl;
  static const ColumnSpec kChild[3] = {
      {ColumnKind::kUInt32, 4, 0}, {ColumnKind::kText, 4096, 0}, {ColumnKind::kText, 1024, 0}};
  StoredRows rows;
  {
    Params params;
    PathKey(params, oldPath);
    ServerLock lock(d.mutex);
    MYSQL_STMT* statement = d.Handle(SS::kSelectChildrenWithThumbnails, SS::kFileSystem);
    d.BindAndExecute(statement, params);
    d.StoreRows(statement, kChild, 3, rows);
  }
  std::string folderPath = folder.GetPath().UTF8String();
  uint32_t folderHash = folder.GetPathHash();
  CString fileUrl = folder.GetFileUrl();
  CString displayPath = folder.GetDisplayPath();
  for (size_t row = 0; row < rows.rows; ++row) {
    const StoredRows::Cell& idCell = rows.At(row, 0);
    const StoredRows::Cell& pathCell = rows.At(row, 1);
    uint32_t id = static_cast<uint32_t>(idCell.value);
    CString childPath;
    childPath.AssignUTF8(reinterpret_cast<const unsigned char*>(pathCell.text), pathCell.length);
    CString name;
    childPath.PathGetLastSegment(name);
    std::string tail = "/" + name.UTF8String();
    CString newFileUrl = CString::FromUTF8(fileUrl.UTF8String() + tail);
    CString newDisplayPath = CString::FromUTF8(displayPath.UTF8String() + tail);
    std::string newPath = folderPath + tail;
    auto move = [&] {
      Params params;
      PathParams(params, newPath, folderPath, folderHash, newFileUrl, newDisplayPath, id);
      ServerLock lock(d.mutex);
      ForgetAround forget([&] { d.records->Forget(SS::kFileSystem, id); });
      d.BindAndExecute(d.Handle(SS::kUpdatePaths, SS::kFileSystem), params);
    };
    try {
      move();
    } catch (const Tarvo::CError&) {
      // The new path is taken: the child's own record goes, with its rows.
      try {
        DeleteRecordAtPath(extension, childPath);
        move();
      } catch (const Tarvo::CError&) {
      }
    }
  }
  return true;
}

bool SqlStore::DeleteRecord(const CString& extension, uint32_t id) {
  if (id == 0 || id == 0xFFFFFFFFu)
    return true;
  SS::Family family = FamilyOf(extension);
  Params params;
  params.UInt32(id);
  Impl& d = *fImpl;
  ServerLock lock(d.mutex);
  ForgetAround forget([&] { d.records->Forget(family, id); });
  if (family == SS::kFileSystem) {
    MYSQL_STMT* statements[3] = {d.Handle(SS::kDeleteRecordById, family), d.Handle(SS::kDeleteMetaById, family),
                                 d.Handle(SS::kDeleteSwatchesById, family)};
    RunEach(d, statements, 3, params);
  } else {
    MYSQL_STMT* statement = d.Handle(SS::kDeleteRecordById, family);
    RunEach(d, &statement, 1, params);
  }
  return true;
}

bool SqlStore::DeleteRecordAtPath(const CString& extension, const CString& path) {
  if (FamilyOf(extension) != SS::kFileSystem)
    return false;
  Params params;
  PathKey(params, path);
  Impl& d = *fImpl;
  ServerLock lock(d.mutex);
  std::string pathBytes = path.UTF8String();
  ForgetAround forget([&] { d.records->ForgetPath(SS::kFileSystem, pathBytes); });
  // The metadata row and swatches are found through the record: it goes last.
  MYSQL_STMT* statements[3] = {d.Handle(SS::kDeleteMetaByPath, SS::kFileSystem),
                               d.Handle(SS::kDeleteSwatchesByPath, SS::kFileSystem),
                               d.Handle(SS::kDeleteRecordByPath, SS::kFileSystem)};
  RunEach(d, statements, 3, params);
  return true;
}

bool SqlStore::DeleteFileChildren(const CString& extension, const CString& parentPath) {
  if (FamilyOf(extension) != SS::kFileSystem)
    return false;
  Params params;
  PathKey(params, parentPath);
  Impl& d = *fImpl;
  ServerLock lock(d.mutex);
  std::string parentBytes = parentPath.UTF8String();
  ForgetAround forget([&] { d.records->ForgetChildren(SS::kFileSystem, parentBytes); });
  MYSQL_STMT* statements[3] = {d.Handle(SS::kDeleteChildFileMeta, SS::kFileSystem),
                               d.Handle(SS::kDeleteChildFileSwatches, SS::kFileSystem),
                               d.Handle(SS::kDeleteChildFiles, SS::kFileSystem)};
  RunEach(d, statements, 3, params);
  return true;
}

} // namespace KelvraCore
