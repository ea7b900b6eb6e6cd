//===- core/cachedb/RecordCache.h - Node records kept in memory ------------===//
//
// The node store keeps the records it read by id or path, so that reading
// one again costs no statement. Each kept record is its row as read (the
// 44 record columns), keyed by table family and id; a second index finds
// the id of a path, and a record found through it is handed out only when
// its own path is that path byte for byte (the server compares paths as
// bytes too).
//
// Coherence is the store's part: each write that may change rows forgets
// their records before it runs and again after it ran or failed
// (ForgetAround), and a read keeps its row only when nothing that row
// answers to (its id, its path, its parent's children, its family) was
// forgotten since it began (Keep's generation). So a row read before or
// during a write is never kept past it, whichever store of the process
// wrote: all stores share one cache, as they share the server and its
// tables. The last forgettings are remembered for that; a read older than
// the oldest of them keeps nothing. Lookups take only the cache's lock.
//
// Memory is bounded: past the capacity (bytes of cells, text and keys)
// the least recently used records go. The capacity grows to the rows of
// the largest folder whose children were read together, so that all of
// them stay until their elements are built. A record that a live element was
// built from goes at once (Release): the element holds all of it, and a
// folder's listing reads its children's rows afresh.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_CACHEDB_RECORDCACHE_H
#define CORE_CACHEDB_RECORDCACHE_H

#include <cstddef>
#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/cachedb/SqlStoreInternal.h"

namespace KelvraCore {

/// One record's row, copied whole; never changed once made. Its cells and
/// their text are packed into one buffer of 64-bit words and read back as
/// StoredRows cells: a number, or a text's offset and length, takes one
/// word, with a bit of each column saying which; the rare cell that has
/// both a number and a text (or a length without one) keeps its number in
/// a word after the masks, and the texts follow.
struct KeptRecord {
  static constexpr uint32_t kNoText = ~uint32_t{0};

  size_t columns = 0;
  /// Cells, then the null, text and both masks, then the numbers of the
  /// cells with both, then the text bytes.
  std::unique_ptr<uint64_t[]> words;
  const char* text = nullptr;
  size_t bytes = 0;

  size_t Count() const { return columns; }
  StoredRows::Cell At(size_t column) const {
    const uint64_t word = words[column];
    const size_t maskWords = MaskWords(columns);
    const uint64_t bit = uint64_t{1} << (column % 64);
    const uint64_t* masks = words.get() + columns + column / 64;
    if (masks[0] & bit)
      return StoredRows::Cell{word, nullptr, 0, true};
    const uint32_t offset = static_cast<uint32_t>(word);
    const uint32_t length = static_cast<uint32_t>(word >> 32);
    if (masks[maskWords] & bit)
      return StoredRows::Cell{0, text + offset, length, false};
    if (masks[2 * maskWords] & bit)
      return StoredRows::Cell{BothValue(column), offset == kNoText ? nullptr : text + offset, length, false};
    return StoredRows::Cell{word, nullptr, 0, false};
  }
  uint32_t Id() const {
    if (columns == 0)
      return 0;
    const StoredRows::Cell cell = At(0);
    return cell.isNull ? 0 : static_cast<uint32_t>(cell.value);
  }
  std::string Path() const;
  /// Whether the text of the cell is BYTES, byte for byte (a null cell is
  /// not even the empty text).
  bool TextIs(size_t column, const char* bytes, size_t length) const;

  static size_t MaskWords(size_t columns) { return (columns + 63) / 64; }

private:
  /// The number of a cell with both, kept in column order after the masks.
  uint64_t BothValue(size_t column) const;
};

class RecordCache {
public:
  static constexpr size_t kDefaultCapacity = 48u << 20;
  /// The cache of every store of the process; never destroyed.
  static std::shared_ptr<RecordCache> Shared();
  explicit RecordCache(size_t capacityBytes = kDefaultCapacity) : fCapacity(capacityBytes) {}
  RecordCache(const RecordCache&) = delete;
  RecordCache& operator=(const RecordCache&) = delete;

  std::shared_ptr<const KeptRecord> Find(SqlStatements::Family family, uint32_t id);
  std::shared_ptr<const KeptRecord> FindByPath(SqlStatements::Family family, const std::string& path);
  /// Counts the forgetting: a read takes it before it runs.
  uint64_t Generation();
  /// Keeps row `row` of rows (record columns; its id first, its path
  /// second, its parent's path fourth), replacing what was kept for its
  /// id; nothing when the row's record was forgotten since the read took
  /// generation (by its id, path or parent, or with its family), or when
  /// more was forgotten since than is remembered.
  void Keep(SqlStatements::Family family, const StoredRows& rows, size_t row, uint64_t generation);
  /// Keeps every row of a folder's children as Keep does, the capacity
  /// grown to hold them all when they would not fit: their reader builds
  /// each child from its row and lets it go then, in its own order, so a
  /// listing trimmed to the capacity would lose rows it is about to read,
  /// and each child read again alone would push out another.
  void KeepAll(SqlStatements::Family family, const StoredRows& rows, uint64_t generation);
  void Forget(SqlStatements::Family family, uint32_t id);
  /// Lets the record kept for id go because its reader holds all of it
  /// now; unlike a forgetting, a read that overlaps this still keeps its
  /// row, which is as current as before.
  void Release(SqlStatements::Family family, uint32_t id);
  /// The record kept for the path, if any.
  void ForgetPath(SqlStatements::Family family, const std::string& path);
  /// The records whose parent path is parentPath, byte for byte.
  void ForgetChildren(SqlStatements::Family family, const std::string& parentPath);
  void ForgetFamily(SqlStatements::Family family);
  void ForgetAll();

  void SetCapacity(size_t bytes);
  size_t Count();
  size_t Bytes();

private:
  struct Entry {
    uint64_t key;
    size_t pathHash; // of PathKey(family, the record's path)
    std::shared_ptr<const KeptRecord> record;
    size_t bytes;
  };
  using List = std::list<Entry>;

  /// The id key of each kept path: an open-addressed table of the path
  /// key's hash and the id key, so that a search reads one slot run and
  /// then only the entries whose hash matches. One slot per path.
  class PathIndex {
  public:
    static constexpr uint64_t kEmpty = ~uint64_t{0};
    struct Slot {
      size_t hash;
      uint64_t key = kEmpty;
    };
    /// A search starts at the hash's home and goes on place by place (a
    /// place wraps around the table) until an empty slot.
    size_t Home(size_t hash) const { return hash & fMask; }
    /// Null while the table has no slots.
    const Slot* At(size_t place) const { return fSlots.empty() ? nullptr : &fSlots[place & fMask]; }
    /// A path not in the table: the first empty slot from the hash's home.
    void Put(size_t hash, uint64_t key);
    void Replace(size_t place, uint64_t key) { fSlots[place & fMask].key = key; }
    /// Empties the slot; the table shrinks when it is mostly empty, which
    /// moves the other slots (a place found before is stale after).
    void Erase(size_t place);
    void Clear();
    size_t Count() const { return fCount; }

  private:
    static constexpr size_t kFirstSlots = 64;
    void Grow();
    /// Moves the slots into a table of that many (a power of two, or 0
    /// for none).
    void Resize(size_t slots);
    std::vector<Slot> fSlots;
    size_t fMask = 0;
    size_t fCount = 0;
  };
  /// The place of the slot of the family's path in fByPath, or SIZE_MAX;
  /// hash is that of PathKey(family, path).
  size_t FindPathLocked(SqlStatements::Family family, const char* path, size_t length, size_t hash) const;

  static uint64_t Key(SqlStatements::Family family, uint32_t id) {
    return (static_cast<uint64_t>(family) << 32) | id;
  }
  static std::string PathKey(SqlStatements::Family family, const std::string& path);
  /// Keep's work; with LISTED, adds the row's bytes to it and grows the
  /// capacity to it in place of trimming.
  void KeepRow(SqlStatements::Family family, const StoredRows& rows, size_t row, uint64_t generation,
               size_t* listed);
  void EraseLocked(List::iterator it);
  void ReleaseIdMap();
  void TrimLocked();

  /// One forgetting, with the generation it made.
  struct Forgotten {
    enum Kind : uint8_t { kId, kPath, kChildren, kFamily, kAll };
    uint64_t generation;
    Kind kind;
    SqlStatements::Family family;
    uint32_t id;
    std::string path;
  };
  /// The forgettings remembered, so that a long read (a large folder's
  /// children) overlapping a few writes keeps the rows they did not touch.
  static constexpr size_t kForgottenKept = 64;
  /// Counts a forgetting and remembers it.
  void NoteForgottenLocked(Forgotten::Kind kind, SqlStatements::Family family, uint32_t id, std::string path);
  /// Whether nothing forgotten since generation touches the record.
  bool UntouchedSinceLocked(uint64_t generation, SqlStatements::Family family, const KeptRecord& record) const;

  std::mutex fLock;
  uint64_t fGeneration = 0;
  std::deque<Forgotten> fForgotten; // oldest first
  size_t fCapacity;
  size_t fBytes = 0;
  List fOrder; // most recently used first
  std::unordered_map<uint64_t, List::iterator> fById;
  PathIndex fByPath;
};

/// Calls forget now and again when it goes: a write's records are
/// forgotten before it runs and after it ran or failed.
template <typename Forget> class ForgetAround {
public:
  explicit ForgetAround(Forget forget) : fForget(std::move(forget)) { fForget(); }
  ~ForgetAround() { fForget(); }
  ForgetAround(const ForgetAround&) = delete;
  ForgetAround& operator=(const ForgetAround&) = delete;

private:
  Forget fForget;
};

} // namespace KelvraCore

#endif
