//===- core/cachedb/SqlResultSets.cpp - Result sets of the node store ------===//

#include "core/cachedb/SqlResultSets.h"

#include <cstring>
#include <mutex>
#include <utility>

#include "framework/runtime/CError.h"
#include "framework/text/UTF8.h"

namespace KelvraCore {

using Tarvo::CString;

namespace {
// Shorthands for the specs that recur in the tables below. Columns that differ in their last
// value, such as pageCount and colorMode, are written out in place.
constexpr ColumnSpec U32{ColumnKind::kUInt32, 4, 0};
constexpr ColumnSpec I32{ColumnKind::kInt32, 4, 0};
constexpr ColumnSpec U64{ColumnKind::kUInt64, 8, 0};
constexpr ColumnSpec Text4096{ColumnKind::kText, 4096, 0};
constexpr ColumnSpec Text1024{ColumnKind::kText, 1024, 0};
constexpr ColumnSpec Text256{ColumnKind::kText, 256, 0};
constexpr ColumnSpec Blob248{ColumnKind::kBlob, 248, 0};
} // namespace

// Columns are known by position alone, so a statement read with this table must select them in
// this order. A column put in the middle shifts all later indexes, along with the readers that use
// them.
const ColumnSpec kRecordColumns[kRecordColumnCount] = {
    U32,                                  // 0 id
    Text4096,                             // 1 path
    Text1024,                             // 2 name
    Text4096,                             // 3 parentPath
    Text4096,                             // 4 fileUrl
    Text4096,                             // 5 displayPath
    U64,                                  // 6 createdOrig
    U64,                                  // 7 modifiedOrig
    U64,                                  // 8 size
    Text1024,                             // 9 sortName
    U32,                                  // 10 capabilities
    U32,                                  // 11 descriptors
    Text256,                              // 12 docKind
    Text256,                              // 13 mimeType
    U32,                                  // 14 contentCapabilities
    U32,                                  // 15 contentThumbDescriptors
    Text4096,                             // 16 tooltip
    {ColumnKind::kUInt32, 4, 1},          // 17 pageCount
    U32,                                  // 18 mediaType
    Text256,                              // 19 label
    I32,                                  // 20 rating
    U32,                                  // 21 rotation
    U32,                                  // 22 width
    U32,                                  // 23 height
    U32,                                  // 24 availableImages
    U32,                                  // 25 xResolution
    U32,                                  // 26 yResolution
    {ColumnKind::kInt32, 4, -1},          // 27 colorMode
    Text256,                              // 28 colorProfile
    Text256,                              // 29 bitDepth
    {ColumnKind::kDateTime, 0, 0},        // 30 created
    Text256,                              // 31 itemCookie
    Text256,                              // 32 itemContentCookie
    Blob248,                              // 33 quickMetadataCookie
    Text256,                              // 34 childrenCookie
    Blob248,                              // 35 thumbnailCookie
    Blob248,                              // 36 metadataCookie
    Text1024,                             // 37 immediateCookie
    U32,                                  // 38 immediateDescriptors
    Blob248,                              // 39 previewCookie
    Blob248,                              // 40 fullsizeCookie
    U64,                                  // 41 inode
    U32,                                  // 42 modifiedNanoseconds
    U64,                                  // 43 changeTime
};

// Five columns for the short reads. Positions 0, 1, 2 and 4 have the types that SqlQueryResultSet
// reads as id, path, name and modification count.
const ColumnSpec kShortColumns[5] = {U32, Text4096, Text1024, Text4096, U64};

// Packs a date into one integer so that it fits a cell's numeric value: 16 bits of year, then 8
// bits each for month, day, hour, minute and second. 2024-03-05 06:07:08 becomes 0x07E80305060708.
// Later dates give larger numbers; fractions of a second are dropped.
uint64_t PackDateTime(const MYSQL_TIME& t) {
  return (uint64_t(t.year & 0xFFFF) << 40) | (uint64_t(t.month & 0xFF) << 32) | (uint64_t(t.day & 0xFF) << 24) |
         (uint64_t(t.hour & 0xFF) << 16) | (uint64_t(t.minute & 0xFF) << 8) | uint64_t(t.second & 0xFF);
}

void UnpackDateTime(uint64_t packed, XMP_DateTime& out) {
  // Clearing first leaves the zone offset at zero. Together with hasTimeZone below, this marks the
  // date as UTC.
  out = XMP_DateTime();
  out.year = static_cast<int32_t>((packed >> 40) & 0xFFFF);
  out.month = static_cast<int32_t>((packed >> 32) & 0xFF);
  out.day = static_cast<int32_t>((packed >> 24) & 0xFF);
  out.hour = static_cast<int32_t>((packed >> 16) & 0xFF);
  out.minute = static_cast<int32_t>((packed >> 8) & 0xFF);
  out.second = static_cast<int32_t>(packed & 0xFF);
  out.hasDate = out.hasTime = out.hasTimeZone = true;
}

// Stored rows ---------------------------------------------------------------

namespace {

// Blocks of freed results, for the next ones; never destroyed, as sets may
// be freed late in the exit. It holds what the common reads take at once
// (a record or a small folder's rows: two blocks each); a large folder's
// rows give the rest back to the heap, for the nodes made from them, rather
// than keep megabytes idle after the one read that needed them.
struct BlockPool {
  static constexpr size_t kMaxBlocks = 8; // 512 KB
  // Guards blocks, as result sets on different threads share the one pool.
  std::mutex lock;
  std::vector<char*> blocks;
};

BlockPool& Pool() {
  // C++ makes the first call initialise this once even when several threads arrive together.
  static BlockPool* pool = new BlockPool;
  return *pool;
}

// Hands out the block given back last, or a new one when the pool is empty. Its bytes are left
// over from earlier use or uninitialised, so callers must write before they read.
char* TakeBlock() {
  BlockPool& pool = Pool();
  {
    std::lock_guard<std::mutex> guard(pool.lock);
    if (!pool.blocks.empty()) {
      char* block = pool.blocks.back();
      pool.blocks.pop_back();
      return block;
    }
  }
  return new char[StoredRows::kBlockBytes];
}

// Takes ownership of the blocks and leaves the caller's list empty. With six blocks in the pool
// and five given, two are kept and three deleted.
void GiveBlocks(std::vector<char*>& blocks) {
  BlockPool& pool = Pool();
  {
    std::lock_guard<std::mutex> guard(pool.lock);
    while (!blocks.empty() && pool.blocks.size() < BlockPool::kMaxBlocks) {
      pool.blocks.push_back(blocks.back());
      blocks.pop_back();
    }
  }
  // What the pool had no room for is deleted after the lock is released, so other threads need not
  // wait for the heap.
  for (char* block : blocks)
    delete[] block;
  blocks.clear();
}

} // namespace

void StoredRows::Start(int columnCount) {
  // Must come before the new column count is set: Free works out from the old columns and
  // fRowsPerBlock how the cells were allocated, and would otherwise release them the wrong way.
  Free();
  columns = columnCount;
  // A count of zero or less is taken as one here, which avoids a division by zero on the next
  // line.
  size_t rowBytes = sizeof(Cell) * static_cast<size_t>(columnCount > 0 ? columnCount : 1);
  // Rows do not cross blocks. If a row took 1000 bytes of a 65536-byte block, 65 rows would fit
  // and the last 536 bytes would stay unused. A row wider than a block gives 1.
  fRowsPerBlock = kBlockBytes / rowBytes > 0 ? kBlockBytes / rowBytes : 1;
}

StoredRows::Cell* StoredRows::AddRow() {
  // With 65 rows to a block, row 65 (counting from 0) has slot 0 and opens a new block, and row 66
  // has slot 1 in it.
  size_t slot = rows % fRowsPerBlock;
  if (slot == 0) {
    // A row wider than a block (never for the store's record columns) gets
    // memory of its own.
    if (fRowsPerBlock * static_cast<size_t>(columns) * sizeof(Cell) > kBlockBytes)
      fCellBlocks.push_back(new Cell[static_cast<size_t>(columns)]);
    else
      fCellBlocks.push_back(reinterpret_cast<Cell*>(TakeBlock()));
  }
  // Counted after the block has been obtained, so an allocation that throws leaves the row count
  // as it was.
  ++rows;
  // The cells still hold old bytes and must be filled by the caller. Their address stays valid as
  // rows are added, since the list of blocks may move but the blocks do not.
  return fCellBlocks.back() + slot * static_cast<size_t>(columns);
}

// Copies the bytes into memory that lives until Free and returns their place there. No terminator
// is added, so the cell has to carry the length.
const char* StoredRows::KeepText(const char* bytes, size_t length) {
  if (length == 0)
    return nullptr;
  // Values over a quarter of a block go elsewhere, so starting a new block wastes less than a
  // quarter of the old one.
  if (length > kBlockBytes / 4) {
    // A long value alone; the current block stays in use.
    fLongTexts.emplace_back(new char[length]);
    std::memcpy(fLongTexts.back().get(), bytes, length);
    return fLongTexts.back().get();
  }
  // After Start or Free nothing is left, so the first short text takes a block here. Whatever
  // remained of the previous block is not used again.
  if (length > fTextLeft) {
    fTextBlocks.push_back(TakeBlock());
    fTextFree = fTextBlocks.back();
    fTextLeft = kBlockBytes;
  }
  char* out = fTextFree;
  std::memcpy(out, bytes, length);
  fTextFree += length;
  fTextLeft -= length;
  return out;
}

void StoredRows::Free() {
  // The same test as in AddRow, on the same unchanged fields: cells from new Cell[] need delete[]
  // as cells, while pooled blocks go back as char arrays.
  bool ownCells = fRowsPerBlock * static_cast<size_t>(columns) * sizeof(Cell) > kBlockBytes;
  if (ownCells) {
    for (Cell* cells : fCellBlocks)
      delete[] cells;
  } else {
    std::vector<char*> blocks;
    blocks.reserve(fCellBlocks.size());
    for (Cell* cells : fCellBlocks)
      blocks.push_back(reinterpret_cast<char*>(cells));
    GiveBlocks(blocks);
  }
  fCellBlocks.clear();
  GiveBlocks(fTextBlocks);
  fLongTexts.clear();
  // The block may already belong to another result set, so a later KeepText must not go on writing
  // into it.
  fTextFree = nullptr;
  fTextLeft = 0;
  rows = 0;
}

// Text query sets -----------------------------------------------------------

SqlQueryResultSet::~SqlQueryResultSet() { FreeResult(); }

bool SqlQueryResultSet::Next() {
  if (!fResult)
    return false;
  fRow = mysql_fetch_row(fResult);
  // The lengths belong to the row just fetched and are replaced by the next fetch. They are null
  // when there is no row, which is why the getters test fRow first.
  fLengths = fRow ? mysql_fetch_lengths(fResult) : nullptr;
  return fRow != nullptr;
}

void SqlQueryResultSet::FreeResult() {
  if (fResult)
    mysql_free_result(fResult);
  // Row and lengths point into the freed result, so all three are cleared together. A second call,
  // for example from the destructor, then does nothing.
  fResult = nullptr;
  fRow = nullptr;
  fLengths = nullptr;
}

namespace {

// Leading decimal digits; 0 for none.
template <typename T> T LeadingDigits(const char* field) {
  // A text query delivers numbers as digits: "1234" gives 1234, "12.7" gives 12, and "-5" gives 0.
  // Reading stops at the first other character, including the terminator.
  T value = 0;
  if (!field)
    return 0;
  for (; *field >= '0' && *field <= '9'; ++field)
    value = static_cast<T>(value * 10 + static_cast<T>(*field - '0'));
  return value;
}

} // namespace

void SqlQueryResultSet::GetPath(CString& out) {
  // Without a current row the caller's text stays untouched; a NULL path in a row empties it.
  if (!fRow)
    return;
  out.Clear();
  if (fRow[1])
    out.AssignUTF8(reinterpret_cast<const unsigned char*>(fRow[1]), fLengths[1]);
}

void SqlQueryResultSet::GetId(uint32_t& out) {
  // Without a row the output keeps its value, while a NULL field sets it to 0.
  if (fRow)
    out = LeadingDigits<uint32_t>(fRow[0]);
}

void SqlQueryResultSet::GetName(CString& out) {
  if (!fRow)
    return;
  out.Clear();
  if (fRow[2])
    out.AssignUTF8(reinterpret_cast<const unsigned char*>(fRow[2]), fLengths[2]);
}

void SqlQueryResultSet::GetModifiedOrig(uint64_t& out) {
  if (fRow)
    out = LeadingDigits<uint64_t>(fRow[4]);
}

// Stored rows ---------------------------------------------------------------

bool StoredRowCursor::Next() {
  // fNext counts the rows already stepped onto. Once they run out fOnRow turns false, and the
  // getters answer empty or default values instead of the last row's.
  if (!fValid || fNext >= RowCount()) {
    fOnRow = false;
    return false;
  }
  ++fNext;
  fOnRow = true;
  return true;
}

void StoredRowCursor::Free() {
  fRows.Free();
  fKept.reset();
  fNext = 0;
  fOnRow = false;
}

void StoredRowCursor::Text(int column, CString& out) const {
  // Cleared first, so no current row, a column beyond this set, a NULL and an empty text all give
  // the empty text. A five-column set can thus be asked for a record column such as 19.
  out.Clear();
  if (!fOnRow || column >= ColumnCount())
    return;
  const StoredRows::Cell cell = Current(column);
  if (cell.isNull || cell.length == 0)
    return;
  out.AssignUTF8(reinterpret_cast<const unsigned char*>(cell.text), cell.length);
}

// The caller chooses what stands for a missing value, which also covers a column the set does not
// have and a cursor that is not on a row.
uint64_t StoredRowCursor::Number(int column, uint64_t nullValue) const {
  if (!fOnRow || column >= ColumnCount())
    return nullValue;
  const StoredRows::Cell cell = Current(column);
  return cell.isNull ? nullValue : cell.value;
}

void StoredRowCursor::Date(int column, XMP_DateTime& out) const {
  // A date left in this cleared state has hasDate false, which tells a missing date from a stored
  // one.
  out = XMP_DateTime();
  if (!fOnRow || column >= ColumnCount())
    return;
  const StoredRows::Cell cell = Current(column);
  if (!cell.isNull)
    UnpackDateTime(cell.value, out);
}

SqlSimpleResultSet::SqlSimpleResultSet(SqlStore::Impl& store, MYSQL_STMT* statement) {
  // The 5 must match the length of kShortColumns, as the array is passed without its size.
  store.StoreRows(statement, kShortColumns, 5, fCursor.Rows());
}

SqlBasicResultSet::SqlBasicResultSet(SqlStore::Impl& store, MYSQL_STMT* statement) {
  store.StoreRows(statement, kRecordColumns, kRecordColumnCount, fCursor.Rows());
}

SqlBasicResultSet::SqlBasicResultSet(SqlStore::Impl& store, MYSQL_STMT* statement, FetchPlaces& places) {
  store.StoreRows(places, statement, kRecordColumns, kRecordColumnCount, fCursor.Rows());
}

// Parameters ----------------------------------------------------------------

Params::Params(int capacity)
    : fBind(static_cast<size_t>(capacity)), fText(static_cast<size_t>(capacity)),
      fNumber(static_cast<size_t>(capacity)), fTime(static_cast<size_t>(capacity)),
      fLength(static_cast<size_t>(capacity)), fIsNull(static_cast<size_t>(capacity)) {
  // The MySQL API expects unused bind fields to be zero. The lists get their full size here and
  // are not grown later, because the binds keep pointers to their elements.
  std::memset(fBind.data(), 0, fBind.size() * sizeof(MYSQL_BIND));
}

// Checks the values against the statement's bind list as they are bound. Placeholders go by
// position, so two swapped texts would otherwise end up in each other's columns without an error.
// The caller names a column, binds one value on the Params returned, and calls Finish after the
// last.
BoundColumns::BoundColumns(Params& params, SqlStatements::Id id)
    : fParams(params), fId(id), fList(SqlStatements::Binds(id)) {
  if (fList.empty())
    throw Tarvo::CError(CString::FromUTF8("Statement without a bind list: " +
                                          SqlStatements::Name(id, SqlStatements::kFileSystem)),
                        true, false);
}

Params& BoundColumns::operator[](const char* column) {
  // The bounds test comes first, so one column too many is reported instead of read past the list.
  if (fNext >= fList.size() || fList[fNext] != column)
    throw Tarvo::CError(CString::FromUTF8(std::string("Column ") + column + " bound out of order in " +
                                          SqlStatements::Name(fId, SqlStatements::kFileSystem)),
                        true, false);
  ++fNext;
  return fParams;
}

void BoundColumns::Finish() const {
  // For a list of id, path and name with two bound, fNext is 2 and the error names the third,
  // "name".
  if (fNext != fList.size())
    throw Tarvo::CError(CString::FromUTF8("Column " + fList[fNext] + " left unbound in " +
                                          SqlStatements::Name(fId, SqlStatements::kFileSystem)),
                        true, false);
}

void Params::Reset() {
  // Clearing the used binds is enough, as those beyond fCount are still zero. The stored texts
  // stay allocated until their slots are filled again.
  std::memset(fBind.data(), 0, static_cast<size_t>(fCount) * sizeof(MYSQL_BIND));
  fCount = 0;
}

MYSQL_BIND& Params::Next() {
  if (fCount >= static_cast<int>(fBind.size()))
    throw Tarvo::CError("Too many statement parameters", true, false);
  MYSQL_BIND& bind = fBind[fCount];
  // An earlier use of this slot may have left the flag at 1, and the new value would then be sent
  // as NULL.
  fIsNull[fCount] = 0;
  bind.is_null = &fIsNull[fCount];
  ++fCount;
  return bind;
}

void Params::Bytes(std::string bytes) {
  MYSQL_BIND& bind = Next();
  int i = fCount - 1;
  // The bytes are moved into the slot before their address is taken, because moving a short string
  // changes where its characters lie. The slot keeps them alive until the statement has run.
  fText[i] = std::move(bytes);
  fLength[i] = fText[i].size();
  bind.buffer_type = MYSQL_TYPE_VAR_STRING;
  bind.buffer = fText[i].data();
  bind.buffer_length = fLength[i];
  bind.length = &fLength[i];
}

void Params::Text(const CString& text) {
  std::string bytes = text.UTF8String();
  // Malformed sequences are repaired first, since the server checks texts bound for a character
  // column.
  if (!Tarvo::IsWellFormedUTF8(bytes))
    bytes = Tarvo::WellFormedUTF8(bytes);
  Bytes(std::move(bytes));
}

void Params::TextOrNull(const CString& text) {
  if (text.IsEmpty())
    Null();
  else
    Text(text);
}

// Sends the bytes as they are, without the repair that Text makes.
void Params::Blob(const CString& text) { BlobBytes(text.UTF8String()); }

void Params::BlobBytes(std::string bytes) {
  Bytes(std::move(bytes));
  // Bytes has just set a text type; replacing it makes the server take the value as binary,
  // without character set conversion.
  fBind[fCount - 1].buffer_type = MYSQL_TYPE_MEDIUM_BLOB;
}

void Params::UInt32(uint32_t value) {
  MYSQL_BIND& bind = Next();
  int i = fCount - 1;
  uint32_t* slot = reinterpret_cast<uint32_t*>(&fNumber[i]);
  *slot = value;
  fLength[i] = 4;
  bind.buffer_type = MYSQL_TYPE_LONG;
  bind.buffer = slot;
  bind.buffer_length = 4;
  bind.length = &fLength[i];
  // Without this flag the server would read 3000000000 as -1294967296.
  bind.is_unsigned = 1;
}

void Params::UInt32OrNull(uint32_t value) {
  // Zero and NULL become the same here, so this suits columns where 0 means no value.
  if (value == 0)
    Null();
  else
    UInt32(value);
}

void Params::Int32(int32_t value) {
  MYSQL_BIND& bind = Next();
  int i = fCount - 1;
  // is_unsigned stays 0 from the cleared bind, so a value such as -1 arrives with its sign.
  int32_t* slot = reinterpret_cast<int32_t*>(&fNumber[i]);
  *slot = value;
  fLength[i] = 4;
  bind.buffer_type = MYSQL_TYPE_LONG;
  bind.buffer = slot;
  bind.buffer_length = 4;
  bind.length = &fLength[i];
}

void Params::UInt64(uint64_t value) {
  MYSQL_BIND& bind = Next();
  int i = fCount - 1;
  fNumber[i] = value;
  fLength[i] = 8;
  bind.buffer_type = MYSQL_TYPE_LONGLONG;
  bind.buffer = &fNumber[i];
  bind.buffer_length = 8;
  bind.length = &fLength[i];
  bind.is_unsigned = 1;
}

void Params::Float(float value) {
  MYSQL_BIND& bind = Next();
  int i = fCount - 1;
  float* slot = reinterpret_cast<float*>(&fNumber[i]);
  *slot = value;
  fLength[i] = 4;
  bind.buffer_type = MYSQL_TYPE_FLOAT;
  bind.buffer = slot;
  bind.buffer_length = 4;
  bind.length = &fLength[i];
}

void Params::DateTime(const MYSQL_TIME* time) {
  if (!time) {
    Null();
    return;
  }
  MYSQL_BIND& bind = Next();
  int i = fCount - 1;
  // Copied into the slot, so the caller's struct need not outlive this call.
  fTime[i] = *time;
  // The embedded server reads the value's length even for fixed types.
  fLength[i] = sizeof(MYSQL_TIME);
  bind.buffer_type = MYSQL_TYPE_DATETIME;
  bind.buffer = &fTime[i];
  bind.buffer_length = sizeof(MYSQL_TIME);
  bind.length = &fLength[i];
}

void Params::Null() {
  // NULL still takes up a placeholder, which keeps later values in their positions. The flag is
  // set after Next, as Next resets it to 0.
  MYSQL_BIND& bind = Next();
  fIsNull[fCount - 1] = 1;
  bind.buffer_type = MYSQL_TYPE_NULL;
}

} // namespace KelvraCore
