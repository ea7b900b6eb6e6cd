//===- core/cachedb/SqlStoreRecords.cpp - Node record reads and writes -----===//
//
// Every operation binds its values outside the store's mutex (reading the
// record's getters there), then takes the mutex to bind, execute and, for
// reads, copy the rows into the set it hands back. The reads of records by
// id, path and parent and of stored packets run beside the mutex instead
// (BesideRead), each on its thread's own connection.
//
//===----------------------------------------------------------------------===//

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>
#include <zlib.h>

#include "core/cachedb/RecordCache.h"
#include "core/cachedb/SqlResultSets.h"
#include "core/cachedb/SqlStore.h"
#include "core/cachedb/SqlStoreInternal.h"
#include "core/cachedb/StoreServices.h"
#include "core/metadata/CreationDate.h"
#include "core/metadata/Metadata.h"
#include "core/nodes/PersistentRecord.h"
#include "framework/runtime/CError.h"
#include "framework/runtime/CSystemTime.h"
#include "framework/runtime/HeapRoom.h"
#include "framework/runtime/KelvraLog.h"

namespace KelvraCore {

using Tarvo::CMutexLocker;
using Tarvo::CString;
namespace SS = SqlStatements;

SS::Family FamilyOf(const CString& extension) {
  return SS::FamilyOf(reinterpret_cast<const char*>(extension.UTF8Bytes()), extension.Bytes());
}

uint32_t PathHash(const std::string& bytes) {
  return static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

void PathKey(Params& params, const CString& path) {
  std::string bytes = path.UTF8String();
  params.UInt32(PathHash(bytes));
  params.Bytes(std::move(bytes));
}

uint32_t RecordIdAtPath(SqlStore::Impl& d, const CString& path) {
  static const ColumnSpec kId[1] = {{ColumnKind::kUInt32, 4, 0}};
  Params params;
  PathKey(params, path);
  MYSQL_STMT* statement = d.Handle(SS::kSelectIdByPath, SS::kFileSystem);
  d.BindAndExecute(statement, params);
  StoredRows rows;
  d.StoreRows(statement, kId, 1, rows);
  return rows.rows == 0 || rows.At(0, 0).isNull ? 0 : static_cast<uint32_t>(rows.At(0, 0).value);
}

/// The prefix for LIKE: pattern characters taken literally.
std::time_t LocalMidnight(int year, int month, int day) {
  using namespace std::chrono;
  const std::chrono::year y{year};
  const std::chrono::month m{static_cast<unsigned>(month)};
  if (!y.ok() || !m.ok())
    return static_cast<std::time_t>(-1);
  // A day past the month's end runs on into the next month. The day's
  // midnight read as UTC is moved by the zone's offset at the guess until
  // the guess stops moving.
  const sys_days first = sys_days(y / m / 1);
  const std::time_t asUtc =
      static_cast<std::time_t>(sys_seconds(first + days(day - 1)).time_since_epoch().count());
  std::time_t guess = asUtc;
  std::time_t previous = guess;
  for (int i = 0; i < 4; ++i) {
    struct tm local;
    if (!localtime_r(&guess, &local))
      return static_cast<std::time_t>(-1);
    const std::time_t next = asUtc - static_cast<std::time_t>(local.tm_gmtoff);
    if (next == guess)
      return guess;
    // Midnight skipped by a clock change: the guesses swap between the
    // offsets either side, and the later one is where the day begins.
    if (next == previous)
      return std::max(next, guess);
    previous = guess;
    guess = next;
  }
  return guess;
}

std::string EscapeLike(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    if (c == '\\' || c == '%' || c == '_')
      out += '\\';
    out += c;
  }
  return out;
}

std::string FolderPrefix(const CString& folder) {
  std::string prefix = folder.UTF8String();
  if (prefix.empty() || prefix.back() != '/')
    prefix += '/';
  return prefix;
}

namespace {

constexpr uint32_t kContainer = 0x4;
constexpr size_t kSqlStoreRecordsMaxPacketBytes = 1024000;
constexpr unsigned kSqlStoreRecordsDuplicateEntry = 1062;
// Seconds from 1 January 1904 to 1 January 1970.
constexpr int64_t kSqlStoreRecordsSeconds1904To1970 = 2082844800;
const char kRootParent[] = "kelvra:fs:file:/";
const char kRootParentStored[] = "kelvra:fs:file:///";

MYSQL_TIME MakeTime(int year, int month, int day, int hour, int minute, int second) {
  MYSQL_TIME t;
  std::memset(&t, 0, sizeof(t));
  t.year = static_cast<unsigned>(year);
  t.month = static_cast<unsigned>(month);
  t.day = static_cast<unsigned>(day);
  t.hour = static_cast<unsigned>(hour);
  t.minute = static_cast<unsigned>(minute);
  t.second = static_cast<unsigned>(second);
  t.time_type = MYSQL_TIMESTAMP_DATETIME;
  return t;
}

/// The modification date-time in UTC, or false when out of range.
bool ModifiedDateTime(uint64_t seconds1904, MYSQL_TIME& out) {
  if (seconds1904 > static_cast<uint64_t>(INT64_MAX / 2))
    return false;
  std::time_t unixSeconds = static_cast<std::time_t>(static_cast<int64_t>(seconds1904) - kSqlStoreRecordsSeconds1904To1970);
  struct tm parts;
  if (!gmtime_r(&unixSeconds, &parts))
    return false;
  int year = parts.tm_year + 1900;
  if (year < 1601 || year > 2030)
    return false;
  out = MakeTime(year, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
  return true;
}

/// The created date-time (its own fields, time zone ignored) and the UTC
/// time of the local midnight that starts its day; false when the date
/// is not a usable modern one.
bool CreatedDateTimes(const XMP_DateTime& date, MYSQL_TIME& created, MYSQL_TIME& best) {
  if (!IsValidDateTime(date, true))
    return false;
  created = MakeTime(date.year, date.month, date.day, date.hour, date.minute, date.second);
  std::time_t midnight = LocalMidnight(date.year, date.month, date.day);
  struct tm utc;
  if (midnight == static_cast<std::time_t>(-1))
    return false;
  if (!gmtime_r(&midnight, &utc))
    return false;
  best = MakeTime(utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
  return true;
}

/// The parent path and hash as stored: the file system's root parent
/// becomes the path LoadChildren is asked for.
void ParentPath(const PersistentRecord& element, SS::Family family, std::string& path, uint32_t& hash) {
  path = element.GetParentPath().UTF8String();
  hash = element.GetParentPathHash();
  if (family == SS::kFileSystem && path == kRootParent) {
    path = kRootParentStored;
    hash = PathHash(path);
  }
}

/// Whether the children of the parent path of hash PARENTHASH are read
/// faster by a scan of the whole table than through the parent index: a row
/// found through the index takes three calls of its own (a seek and a read
/// of its header, a read of the rest), which cost about twice what a row
/// read end to end through the read buffer does. So a folder that holds
/// half of the table's rows or more is read end to end; a small one through
/// the index either way.
bool ReadsWholeTable(SqlStore::Impl& d, SS::Family family, uint32_t parentHash) {
  constexpr uint64_t kFewChildren = 512;
  // A table this small holds no folder that is read end to end.
  if (d.RowsAtMost(family) < static_cast<int64_t>(kFewChildren))
    return false;
  static const ColumnSpec kCounts[2] = {{ColumnKind::kUInt64, 8, 0}, {ColumnKind::kUInt64, 8, 0}};
  Params hash(1);
  hash.UInt32(parentHash);
  StoredRows rows;
  const int64_t insertedBefore = d.rowsInserted[family].load();
  {
    BesideRead read(d, SS::kCountChildRecords, family);
    d.BindAndExecute(read.Statement(), hash);
    d.StoreRows(read.Places(), read.Statement(), kCounts, 2, rows);
  }
  if (rows.rows != 1 || rows.At(0, 0).isNull || rows.At(0, 1).isNull)
    return false;
  const uint64_t children = rows.At(0, 0).value, all = rows.At(0, 1).value;
  d.NoteRowsCounted(family, all, insertedBefore);
  return children >= kFewChildren && children * 2 >= all;
}

template <typename Set> boost::shared_ptr<Set> SqlStoreRecordsRun(SqlStore::Impl& d, SS::Id id, SS::Family family, Params& params) {
  ServerLock lock(d.mutex);
  MYSQL_STMT* statement = d.Handle(id, family);
  d.BindAndExecute(statement, params);
  return boost::shared_ptr<Set>(new Set(d, statement));
}

/// Runs a write of the bound row to the record recordId, which is
/// forgotten first.
void RunWrite(SqlStore::Impl& d, const BoundColumns& row, SS::Family family, Params& params, uint32_t recordId) {
  row.Finish();
  ServerLock lock(d.mutex);
  ForgetAround forget([&] { d.records->Forget(family, recordId); });
  d.BindAndExecute(d.Handle(row.Statement(), family), params);
}

} // namespace

// Reads --------------------------------------------------------------------------

BasicResultSetRef SqlStore::LoadRecord(const CString& extension, uint32_t id, const CString& path) {
  Impl& d = *fImpl;
  SS::Family family = FamilyOf(extension);
  std::string bytes;
  if (id != 0) {
    if (std::shared_ptr<const KeptRecord> kept = d.records->Find(family, id))
      return boost::make_shared<SqlBasicResultSet>(std::move(kept));
  } else {
    bytes = path.UTF8String();
    if (std::shared_ptr<const KeptRecord> kept = d.records->FindByPath(family, bytes))
      return boost::make_shared<SqlBasicResultSet>(std::move(kept));
  }
  // Made only for a read that runs: a kept record is the common answer.
  Params params(2);
  SS::Id statement;
  if (id != 0) {
    statement = SS::kSelectRecordById;
    params.UInt32(id);
  } else {
    statement = SS::kSelectRecordByPath;
    params.UInt32(PathHash(bytes));
    params.Bytes(std::move(bytes));
  }
  // A write that forgets anything from here on keeps the row from being kept.
  uint64_t generation = d.records->Generation();
  // Beside the lock: a folder's children read on another thread meanwhile
  // do not hold this read up.
  BesideRead read(d, statement, family);
  d.BindAndExecute(read.Statement(), params);
  if (gWhileReadingBesideHook)
    gWhileReadingBesideHook(statement);
  // The set and its count in one block.
  auto set = boost::make_shared<SqlBasicResultSet>(d, read.Statement(), read.Places());
  const StoredRows& rows = set->CopiedRows();
  if (rows.rows == 1)
    d.records->Keep(family, rows, 0, generation);
  return set;
}

BasicResultSetRef SqlStore::LoadChildren(const CString& extension, const CString& parentPath) {
  Params params;
  PathKey(params, parentPath);
  return SqlStoreRecordsRun<SqlBasicResultSet>(*fImpl, SS::kSelectChildren, FamilyOf(extension), params);
}

BasicResultSetRef SqlStore::LoadChildRecords(const CString& extension, const CString& parentPath) {
  Impl& d = *fImpl;
  const SS::Family family = FamilyOf(extension);
  std::string bytes = parentPath.UTF8String();
  const uint32_t hash = PathHash(bytes);
  Params params;
  params.UInt32(hash);
  params.Bytes(std::move(bytes));
  // As LoadRecord: a write that forgets anything from here on keeps the
  // rows from being kept.
  const uint64_t generation = d.records->Generation();
  // Beside the lock, as LoadRecord: a large folder's rows take long to
  // read, and the other threads' reads and writes go on meanwhile.
  const SS::Id statement = ReadsWholeTable(d, family, hash) ? SS::kScanChildRecords : SS::kSelectChildRecords;
  BesideRead read(d, statement, family);
  d.BindAndExecute(read.Statement(), params);
  if (gWhileReadingBesideHook)
    gWhileReadingBesideHook(statement);
  boost::shared_ptr<SqlBasicResultSet> set(new SqlBasicResultSet(d, read.Statement(), read.Places()));
  const StoredRows& rows = set->CopiedRows();
  // The rows are kept on the listing's thread, each in its cells, its text
  // and its entries (about 1.5 KB beside the cells): the heap's room for
  // all of them is made at once.
  if (rows.rows > 1)
    Tarvo::MakeHeapRoom(rows.rows * (static_cast<size_t>(rows.columns) * sizeof(StoredRows::Cell) + 1536));
  d.records->KeepAll(family, rows, generation);
  return set;
}

void SqlStore::ReleaseKeptRecord(const CString& extension, uint32_t id) {
  fImpl->records->Release(FamilyOf(extension), id);
}

QueryResultSetRef SqlStore::GetRecordsByAge(const CString& extension, bool files) {
  Params params;
  params.UInt32(files ? 0 : kContainer);
  return SqlStoreRecordsRun<SqlSimpleResultSet>(*fImpl, SS::kSelectRecordsByAge, FamilyOf(extension), params);
}

int32_t SqlStore::CountChildFolders(const CString& extension, const CString& parentPath) {
  if (FamilyOf(extension) != SS::kFileSystem)
    return 0;
  Params params;
  PathKey(params, parentPath);
  Impl& d = *fImpl;
  static const ColumnSpec kCount[1] = {{ColumnKind::kUInt64, 8, 0}};
  StoredRows rows;
  {
    ServerLock lock(d.mutex);
    MYSQL_STMT* statement = d.Handle(SS::kCountChildFolders, SS::kFileSystem);
    d.BindAndExecute(statement, params);
    d.StoreRows(statement, kCount, 1, rows);
  }
  if (rows.rows == 0 || rows.At(0, 0).isNull)
    return 0;
  return static_cast<int32_t>(rows.At(0, 0).value);
}

QueryResultSetRef SqlStore::GetSubfoldersRecursive(const CString& extension, const CString& folder) {
  if (FamilyOf(extension) != SS::kFileSystem)
    return QueryResultSetRef();
  double start = KelvraCommon::GetLogLevel() >= 1 ? Tarvo::CSystemTime::Now().Seconds() : 0;
  Params params;
  params.Bytes(folder.UTF8String());
  params.Bytes(EscapeLike(FolderPrefix(folder)));
  QueryResultSetRef set = SqlStoreRecordsRun<SqlSimpleResultSet>(*fImpl, SS::kSelectSubfoldersUnderPath, SS::kFileSystem, params);
  if (KelvraCommon::GetLogLevel() >= 1)
    KelvraCommon::LogString("Execute get recursive folder children in %f seconds", Tarvo::CSystemTime::Now().Seconds() - start);
  return set;
}

BasicResultSetRef SqlStore::GetCachedFoldersUnder(const CString& extension, const CString& folder) {
  if (FamilyOf(extension) != SS::kFileSystem)
    return BasicResultSetRef();
  Params params;
  params.Bytes(EscapeLike(FolderPrefix(folder)));
  return SqlStoreRecordsRun<SqlBasicResultSet>(*fImpl, SS::kSelectCachedFoldersUnderPath, SS::kFileSystem, params);
}

BasicResultSetRef SqlStore::GetChildrenWithThumbnails(const PersistentRecord& element, const CString& parentPath) {
  if (FamilyOf(element.GetExtensionName()) != SS::kFileSystem)
    return BasicResultSetRef();
  Params params;
  PathKey(params, parentPath);
  return SqlStoreRecordsRun<SqlBasicResultSet>(*fImpl, SS::kSelectChildrenWithThumbnails, SS::kFileSystem, params);
}

boost::shared_ptr<Metadata> SqlStore::LoadXMP(const CString& extension, uint32_t id) {
  Params params;
  params.UInt32(id);
  SS::Family family = FamilyOf(extension);
  Impl& d = *fImpl;
  std::string packet;
  {
    BesideRead read(d, SS::kSelectXmpBlobById, family);
    MYSQL_STMT* statement = read.Statement();
    d.BindAndExecute(statement, params);
    FetchPlaces& places = read.Places();
    if (places.packet.size() < kSqlStoreRecordsMaxPacketBytes)
      places.packet.resize(kSqlStoreRecordsMaxPacketBytes);
    // The statement keeps the places it was bound to: its connection's.
    unsigned long& length = places.lengths[0];
    my_bool& isNull = places.nulls[0];
    length = 0;
    isNull = 1;
    places.errors[0] = 0;
    MYSQL_BIND& bind = places.binds[0];
    std::memset(&bind, 0, sizeof(bind));
    bind.buffer_type = MYSQL_TYPE_MEDIUM_BLOB;
    bind.buffer = places.packet.data();
    bind.buffer_length = kSqlStoreRecordsMaxPacketBytes;
    bind.length = &length;
    bind.is_null = &isNull;
    bind.error = &places.errors[0];
    if (mysql_stmt_bind_result(statement, &bind) != 0)
      d.ThrowStatementError(statement, "mysql_stmt_bind_result failed()");
    if (mysql_stmt_store_result(statement) != 0) {
      mysql_stmt_free_result(statement);
      d.ThrowStatementError(statement, "mysql_stmt_store_result failed()");
    }
    int rc = mysql_stmt_fetch(statement);
    bool fetched = rc == 0 || rc == MYSQL_DATA_TRUNCATED;
    if (fetched && !isNull && length != 0 && length <= kSqlStoreRecordsMaxPacketBytes)
      packet.assign(places.packet.data(), length);
    if (mysql_stmt_free_result(statement) != 0)
      d.ThrowStatementError(statement, "mysql_stmt_free_result() failed");
  }
  if (packet.empty())
    return boost::shared_ptr<Metadata>();
  return boost::shared_ptr<Metadata>(new Metadata(packet.data(), packet.size()));
}

void SqlStore::LoadXMPs(const CString& extension, const std::vector<uint32_t>& ids,
                        std::vector<std::pair<uint32_t, boost::shared_ptr<Metadata>>>& out) {
  std::vector<std::pair<uint32_t, std::string>> packets;
  LoadXMPPackets(extension, ids, packets);
  out.reserve(out.size() + packets.size());
  for (const auto& [id, packet] : packets)
    out.emplace_back(id, boost::shared_ptr<Metadata>(new Metadata(packet.data(), packet.size())));
}

bool SqlStore::LoadXMPPackets(const CString& extension, const std::vector<uint32_t>& ids,
                              std::vector<std::pair<uint32_t, std::string>>& out) {
  static const ColumnSpec kIdAndPacket[2] = {{ColumnKind::kUInt32, 4, 0},
                                             {ColumnKind::kBlob, 16 * 1024, 0}};
  const SS::Family family = FamilyOf(extension);
  Impl& d = *fImpl;
  for (size_t at = 0; at < ids.size(); at += kXmpBatch) {
    // The last statement's free places hold id 0, which no record has.
    Params params(static_cast<int>(kXmpBatch));
    for (size_t i = at; i < at + kXmpBatch; ++i)
      params.UInt32(i < ids.size() ? ids[i] : 0);
    StoredRows rows;
    {
      // Beside the lock: the reads of several threads run at once.
      BesideRead read(d, family);
      d.BindAndExecute(read.Statement(), params);
      if (gWhileReadingBesideHook)
        gWhileReadingBesideHook(SS::kSelectXmpBlobById);
      d.StoreRows(read.Places(), read.Statement(), kIdAndPacket, 2, rows);
    }
    for (size_t row = 0; row < rows.rows; ++row) {
      const StoredRows::Cell& id = rows.At(row, 0);
      const StoredRows::Cell& packet = rows.At(row, 1);
      if (id.isNull || packet.isNull || packet.length == 0 || packet.length > kSqlStoreRecordsMaxPacketBytes)
        continue;
      out.emplace_back(static_cast<uint32_t>(id.value), std::string(packet.text, packet.length));
    }
  }
  return true;
}

// Writes ---------------------------------------------------------------------------

namespace {

/// The record values a statement's bind list can start with.
enum class RecordValue : uint8_t {
  kPath, kPathHash, kName, kParentPath, kParentPathHash, kFileUrl, kDisplayPath, kCreatedOrig,
  kModifiedOrig, kModified, kSize, kSortName, kCapabilities, kDescriptors, kItemCookie,
  kImmediateCookie, kImmediateDescriptors, kDocKind, kMimeType, kContentCapabilities,
  kContentThumbDescriptors, kPageCount, kTooltip, kMediaType, kItemContentCookie, kInode,
  kModifiedNanoseconds, kChangeTime
};

/// The record values of a statement's bind list, in its order, up to the
/// first column that is not one of them (the key "id") or the end of the
/// list; worked out once for every statement.
const std::vector<RecordValue>& RecordValuesOf(SS::Id statement) {
  static const std::vector<std::vector<RecordValue>>* const kAll = [] {
    static const std::pair<const char*, RecordValue> kNames[] = {
        {"path", RecordValue::kPath},
        {"pathHash", RecordValue::kPathHash},
        {"name", RecordValue::kName},
        {"parentPath", RecordValue::kParentPath},
        {"parentPathHash", RecordValue::kParentPathHash},
        {"fileUrl", RecordValue::kFileUrl},
        {"displayPath", RecordValue::kDisplayPath},
        {"createdOrig", RecordValue::kCreatedOrig},
        {"modifiedOrig", RecordValue::kModifiedOrig},
        {"modified", RecordValue::kModified},
        {"size", RecordValue::kSize},
        {"sortName", RecordValue::kSortName},
        {"capabilities", RecordValue::kCapabilities},
        {"descriptors", RecordValue::kDescriptors},
        {"itemCookie", RecordValue::kItemCookie},
        {"immediateCookie", RecordValue::kImmediateCookie},
        {"immediateDescriptors", RecordValue::kImmediateDescriptors},
        {"docKind", RecordValue::kDocKind},
        {"mimeType", RecordValue::kMimeType},
        {"contentCapabilities", RecordValue::kContentCapabilities},
        {"contentThumbDescriptors", RecordValue::kContentThumbDescriptors},
        {"pageCount", RecordValue::kPageCount},
        {"tooltip", RecordValue::kTooltip},
        {"mediaType", RecordValue::kMediaType},
        {"itemContentCookie", RecordValue::kItemContentCookie},
        {"inode", RecordValue::kInode},
        {"modifiedNanoseconds", RecordValue::kModifiedNanoseconds},
        {"changeTime", RecordValue::kChangeTime},
    };
    auto* all = new std::vector<std::vector<RecordValue>>(SS::kStatementCount);
    for (int id = 0; id < SS::kStatementCount; ++id) {
      for (const std::string& column : SS::Binds(static_cast<SS::Id>(id))) {
        const auto* found = std::find_if(std::begin(kNames), std::end(kNames),
                                         [&](const auto& entry) { return column == entry.first; });
        if (found == std::end(kNames))
          break;
        (*all)[static_cast<size_t>(id)].push_back(found->second);
      }
    }
    return all;
  }();
  return (*kAll)[static_cast<size_t>(statement)];
}

/// Binds the record's own values in the statement's order, up to the first
/// column that is not one of them (the key "id") or the end of the list.
void BindRecordValues(BoundColumns& row, const PersistentRecord& element, SS::Family family) {
  std::string parent;
  uint32_t parentHash = 0;
  ParentPath(element, family, parent, parentHash);
  MYSQL_TIME modified;
  bool hasModified = ModifiedDateTime(element.GetModified(), modified);
  for (const RecordValue value : RecordValuesOf(row.Statement())) {
    // Each value still names its column, which the row checks.
    Params& params = row[row.Upcoming()->c_str()];
    switch (value) {
    case RecordValue::kPath: params.Bytes(element.GetPath().UTF8String()); break;
    case RecordValue::kPathHash: params.UInt32(element.GetPathHash()); break;
    case RecordValue::kName: params.Text(element.GetName()); break;
    case RecordValue::kParentPath: params.Bytes(parent); break;
    case RecordValue::kParentPathHash: params.UInt32(parentHash); break;
    case RecordValue::kFileUrl: params.Text(element.GetFileUrl()); break;
    case RecordValue::kDisplayPath: params.Text(element.GetDisplayPath()); break;
    case RecordValue::kCreatedOrig: params.UInt64(element.GetCreated()); break;
    case RecordValue::kModifiedOrig: params.UInt64(element.GetModified()); break;
    case RecordValue::kModified: params.DateTime(hasModified ? &modified : nullptr); break;
    case RecordValue::kSize: params.UInt64(element.GetSize()); break;
    case RecordValue::kSortName: params.Text(element.GetSortName()); break;
    case RecordValue::kCapabilities: params.UInt32(element.GetCapabilities()); break;
    case RecordValue::kDescriptors: params.UInt32(element.GetItemFlags()); break;
    case RecordValue::kItemCookie: params.Text(element.GetItemCookie()); break;
    case RecordValue::kImmediateCookie: params.Text(element.GetImmediateCookie()); break;
    case RecordValue::kImmediateDescriptors: params.UInt32(element.GetImmediateDescriptors()); break;
    case RecordValue::kDocKind: params.TextOrNull(element.GetFileFormat()); break;
    case RecordValue::kMimeType: params.TextOrNull(element.GetMimeType()); break;
    case RecordValue::kContentCapabilities: params.UInt32(element.GetContentCapabilities()); break;
    case RecordValue::kContentThumbDescriptors: params.UInt32(element.GetContentThumbDescriptors()); break;
    case RecordValue::kPageCount: params.UInt32(element.GetPageCount()); break;
    case RecordValue::kTooltip: params.Text(element.GetTooltip()); break;
    case RecordValue::kMediaType: params.UInt32(element.GetMediaType()); break;
    case RecordValue::kItemContentCookie: params.Text(element.GetItemContentCookie()); break;
    case RecordValue::kInode: params.UInt64(element.GetInode()); break;
    case RecordValue::kModifiedNanoseconds: params.UInt32(element.GetModifiedNanoseconds()); break;
    case RecordValue::kChangeTime: params.UInt64(element.GetChangeTime()); break;
    }
  }
}

/// An update by id: the record's values, then the key.
void RunUpdate(SqlStore::Impl& d, const PersistentRecord& element, SS::Id statement, uint32_t id) {
  SS::Family family = FamilyOf(element.GetExtensionName());
  // Room for the statement's values alone: no larger blocks than they need.
  Params params(static_cast<int>(SS::Binds(statement).size()));
  BoundColumns row(params, statement);
  BindRecordValues(row, element, family);
  row["id"].UInt32(id);
  RunWrite(d, row, family, params, id);
}

/// The insert of a new record with the statement's columns.
bool RunInsert(SqlStore::Impl& d, const PersistentRecord& element, SS::Id insert, uint32_t& id) {
  SS::Family family = FamilyOf(element.GetExtensionName());
  Params params(static_cast<int>(SS::Binds(insert).size()));
  BoundColumns row(params, insert);
  BindRecordValues(row, element, family);
  row.Finish();
  ServerLock lock(d.mutex);
  MYSQL_STMT* statement = d.Handle(insert, family);
  d.BindAndExecute(statement, params);
  id = static_cast<uint32_t>(mysql_stmt_insert_id(statement));
  const uint64_t changed = mysql_stmt_affected_rows(statement);
  d.NoteRowsInserted(family, changed);
  // Nothing is kept for a new id (reads that overlapped the insert keep
  // nothing either); an existing row is unchanged.
  d.records->Forget(family, id);
  // 1: inserted. An existing row is left as it was (0 rows changed).
  return changed == 1;
}

} // namespace

bool SqlStore::InsertRecord(const PersistentRecord& element, uint32_t& id) {
  return RunInsert(*fImpl, element, SS::kInsertRecord, id);
}

bool SqlStore::InsertRecordWithItemContent(const PersistentRecord& element, uint32_t& id,
                                           bool& contentWritten) {
  contentWritten = RunInsert(*fImpl, element, SS::kInsertRecordWithContent, id);
  return contentWritten;
}

bool SqlStore::InsertRecordsWithItemContent(const std::vector<const PersistentRecord*>& records,
                                            std::vector<uint32_t>& ids) {
  ids.clear();
  const int count = static_cast<int>(records.size());
  if (count == 0)
    return true;
  for (const PersistentRecord* record : records)
    if (!record || FamilyOf(record->GetExtensionName()) != SS::kFileSystem)
      return false;
  // Each record's values as one record's insert binds them, one record
  // after the other.
  const int columns = static_cast<int>(SS::Binds(SS::kInsertRecordWithContent).size());
  // A full statement's values take a few hundred kilobytes: kept for the
  // thread's next statement rather than mapped and faulted in afresh.
  thread_local std::unique_ptr<Params> kept;
  if (!kept || kept->Capacity() < columns * count)
    kept = std::make_unique<Params>(columns * count);
  Params& params = *kept;
  params.Reset();
  for (const PersistentRecord* record : records) {
    BoundColumns row(params, SS::kInsertRecordWithContent);
    BindRecordValues(row, *record, SS::kFileSystem);
    row.Finish();
  }
  Impl& d = *fImpl;
  ServerLock lock(d.mutex);
  MYSQL_STMT* statement = d.MultiInsertHandle(count);
  if (static_cast<unsigned long>(params.Count()) != mysql_stmt_param_count(statement))
    throw Tarvo::CError("Statement parameters do not match", true, false);
  if (mysql_stmt_bind_param(statement, params.Binds()) != 0)
    d.ThrowStatementError(statement, "mysql_stmt_bind_param() failed");
  if (mysql_stmt_execute(statement) != 0) {
    if (mysql_stmt_errno(statement) != kSqlStoreRecordsDuplicateEntry)
      d.ThrowStatementError(statement, "mysql_stmt_execute() failed");
    // A record that exists already ends the statement: the rows before it
    // are written (counted high, as all of them), the caller writes each
    // record alone and finds those that exist.
    d.NoteRowsInserted(SS::kFileSystem, static_cast<uint64_t>(count));
    return false;
  }
  // Every row counted is a new one. The statement holds the table's
  // lock from its first row to its last, so the new rows took the ids
  // from the first on, one after the other.
  const uint64_t inserted = mysql_stmt_affected_rows(statement);
  d.NoteRowsInserted(SS::kFileSystem, inserted);
  const uint32_t first = static_cast<uint32_t>(mysql_stmt_insert_id(statement));
  if (inserted != static_cast<uint64_t>(count) || first == 0)
    return false;
  const uint32_t last = first + static_cast<uint32_t>(count - 1);
  for (uint32_t id = first; id <= last; ++id) {
    d.records->Forget(SS::kFileSystem, id);
    ids.push_back(id);
  }
  return true;
}

bool SqlStore::UpdateRecord(const PersistentRecord& element) {
  uint32_t id = element.GetRecordId();
  if (id == 0) {
    uint32_t newId = 0;
    return InsertRecord(element, newId);
  }
  RunUpdate(*fImpl, element, SS::kUpdateRecord, id);
  return true;
}

bool SqlStore::UpdateImmediate(const PersistentRecord& element) {
  uint32_t id = element.GetRecordId();
  if (id == 0)
    return true;
  RunUpdate(*fImpl, element, SS::kUpdateImmediate, id);
  return true;
}

bool SqlStore::UpdateRecordPath(const PersistentRecord& element) {
  uint32_t id = element.GetRecordId();
  if (id == 0)
    return true;
  RunUpdate(*fImpl, element, SS::kUpdateRecordPath, id);
  return true;
}

bool SqlStore::UpdateItemContent(const PersistentRecord& element) {
  Params params;
  BoundColumns row(params, SS::kUpdateItemContent);
  row["docKind"].TextOrNull(element.GetFileFormat());
  row["mimeType"].TextOrNull(element.GetMimeType());
  row["contentCapabilities"].UInt32(element.GetContentCapabilities());
  row["contentThumbDescriptors"].UInt32(element.GetContentThumbDescriptors());
  row["pageCount"].UInt32(element.GetPageCount());
  row["tooltip"].Text(element.GetTooltip());
  row["mediaType"].UInt32(element.GetMediaType());
  row["itemContentCookie"].Text(element.GetItemContentCookie());
  row["id"].UInt32(element.GetRecordId());
  RunWrite(*fImpl, row, FamilyOf(element.GetExtensionName()), params, element.GetRecordId());
  return true;
}

// The thumbnail and preview updates write one cookie with the descriptors
// and the available images.
template <class Cookie>
static void UpdateRenditionCookie(SqlStore::Impl& impl, SS::Id statement, const char* cookieColumn,
                                  const Cookie& cookie, const PersistentRecord& element) {
  Params params;
  BoundColumns row(params, statement);
  row[cookieColumn].Blob(cookie);
  row["contentThumbDescriptors"].UInt32(element.GetContentThumbDescriptors());
  row["availableImages"].UInt32(element.GetAvailableImages());
  row["id"].UInt32(element.GetRecordId());
  RunWrite(impl, row, FamilyOf(element.GetExtensionName()), params, element.GetRecordId());
}

bool SqlStore::UpdateThumbnail(const PersistentRecord& element) {
  UpdateRenditionCookie(*fImpl, SS::kUpdateThumbnail, "thumbnailCookie", element.GetThumbnailCookie(), element);
  return true;
}

bool SqlStore::UpdatePreview(const PersistentRecord& element) {
  UpdateRenditionCookie(*fImpl, SS::kUpdatePreview, "previewCookie", element.GetPreviewCookie(), element);
  return true;
}

bool SqlStore::UpdateFullsize(const PersistentRecord& element) {
  Params params;
  BoundColumns row(params, SS::kUpdateFullsize);
  row["fullsizeCookie"].Blob(element.GetFullsizeCookie());
  row["availableImages"].UInt32(element.GetAvailableImages());
  row["id"].UInt32(element.GetRecordId());
  RunWrite(*fImpl, row, FamilyOf(element.GetExtensionName()), params, element.GetRecordId());
  return true;
}

bool SqlStore::UpdateQuickMetadata(const PersistentRecord& element) {
  MYSQL_TIME created, best;
  bool hasCreated = CreatedDateTimes(element.GetBestCreated(), created, best);
  Params params;
  BoundColumns row(params, SS::kUpdateQuickMetadata);
  row["label"].TextOrNull(element.GetLabel());
  row["rating"].Int32(element.GetRating());
  row["rotation"].UInt32(element.GetRotation());
  row["width"].UInt32OrNull(element.GetWidth());
  row["height"].UInt32OrNull(element.GetHeight());
  row["xResolution"].UInt32OrNull(element.GetXResolution());
  row["yResolution"].UInt32OrNull(element.GetYResolution());
  row["colorMode"].Int32(element.GetColorMode());
  row["colorProfile"].TextOrNull(element.GetColorProfile());
  row["bitDepth"].TextOrNull(element.GetBitDepth());
  row["contentThumbDescriptors"].UInt32(element.GetContentThumbDescriptors());
  row["created"].DateTime(hasCreated ? &created : nullptr);
  row["bestCreated"].DateTime(hasCreated ? &best : nullptr);
  row["quickMetadataCookie"].Blob(element.GetQuickMetadataCookie());
  row["id"].UInt32(element.GetRecordId());
  RunWrite(*fImpl, row, FamilyOf(element.GetExtensionName()), params, element.GetRecordId());
  return true;
}

bool SqlStore::UpdateCookies(const PersistentRecord& element) {
  Params params;
  BoundColumns row(params, SS::kUpdateCookies);
  row["itemCookie"].Text(element.GetItemCookie());
  row["itemContentCookie"].Text(element.GetItemContentCookie());
  row["quickMetadataCookie"].Blob(element.GetQuickMetadataCookie());
  row["thumbnailCookie"].Blob(element.GetThumbnailCookie());
  row["previewCookie"].Blob(element.GetPreviewCookie());
  row["immediateCookie"].Text(element.GetImmediateCookie());
  if (ShouldPersistFullsize())
    row["fullsizeCookie"].Text(element.GetFullsizeCookie());
  else
    row["fullsizeCookie"].Null();
  row["id"].UInt32(element.GetRecordId());
  RunWrite(*fImpl, row, FamilyOf(element.GetExtensionName()), params, element.GetRecordId());
  return true;
}

bool SqlStore::ForgetMetadataCookies(const PersistentRecord& element) {
  const uint32_t id = static_cast<uint32_t>(element.GetRecordId());
  if (id == 0 || id == 0xFFFFFFFFu)
    return false;
  const SS::Family family = FamilyOf(element.GetExtensionName());
  Params params;
  params.UInt32(id);
  Impl& d = *fImpl;
  ServerLock lock(d.mutex);
  ForgetAround forget([&] { d.records->Forget(family, id); });
  d.BindAndExecute(d.Handle(SS::kForgetMetadataCookies, family), params);
  return true;
}

bool SqlStore::CopyRecordData(const PersistentRecord& element, uint32_t destinationId, const XMP_DateTime& created) {
  SS::Family family = FamilyOf(element.GetExtensionName());
  MYSQL_TIME createdTime, best;
  bool hasCreated = CreatedDateTimes(created, createdTime, best);
  Impl& d = *fImpl;
  ServerLock lock(d.mutex);
  // Prepared together, so that a failure to prepare copies nothing.
  MYSQL_STMT* record = d.Handle(SS::kCopyRecordData, family);
  MYSQL_STMT* extras[3] = {};
  if (family == SS::kFileSystem) {
    extras[0] = d.Handle(SS::kCopyMeta, family);
    extras[1] = d.Handle(SS::kCopyKeywordLinks, family);
    extras[2] = d.Handle(SS::kCopySwatches, family);
  }
  uint32_t source = element.GetRecordId();
  ForgetAround forget([&] { d.records->Forget(family, destinationId); });
  Params params;
  params.DateTime(hasCreated ? &createdTime : nullptr);
  params.DateTime(hasCreated ? &best : nullptr);
  params.UInt32(destinationId);
  params.UInt32(source);
  d.BindAndExecute(record, params);
  for (MYSQL_STMT* statement : extras) {
    if (!statement)
      continue;
    Params pair;
    pair.UInt32(destinationId);
    pair.UInt32(source);
    d.BindAndExecute(statement, pair);
  }
  return true;
}

// Metadata writes that wait for their files -------------------------------------------------

void SqlStore::KeepPendingWrite(const CString& path, const std::string& changes) {
  Params params;
  PathKey(params, path);
  params.BlobBytes(changes);
  Impl& d = *fImpl;
  ServerLock lock(d.mutex);
  d.BindAndExecute(d.Handle(SS::kKeepPendingWrite, SS::kFileSystem), params);
}

void SqlStore::DropPendingWrite(const CString& path) {
  Params params;
  PathKey(params, path);
  Impl& d = *fImpl;
  ServerLock lock(d.mutex);
  d.BindAndExecute(d.Handle(SS::kDropPendingWrite, SS::kFileSystem), params);
}

std::vector<std::pair<std::string, std::string>> SqlStore::LoadPendingWrites() {
  static const ColumnSpec kColumns[2] = {{ColumnKind::kBlob, 4096, 0}, {ColumnKind::kBlob, 16384, 0}};
  Params params;
  Impl& d = *fImpl;
  ServerLock lock(d.mutex);
  MYSQL_STMT* statement = d.Handle(SS::kSelectPendingWrites, SS::kFileSystem);
  d.BindAndExecute(statement, params);
  StoredRows rows;
  d.StoreRows(statement, kColumns, 2, rows);
  std::vector<std::pair<std::string, std::string>> kept;
  for (size_t row = 0; row < rows.rows; ++row) {
    const StoredRows::Cell& path = rows.At(row, 0);
    const StoredRows::Cell& changes = rows.At(row, 1);
    if (path.isNull || changes.isNull)
      continue;
    kept.emplace_back(std::string(path.text, path.length), std::string(changes.text, changes.length));
  }
  return kept;
}

} // namespace KelvraCore
