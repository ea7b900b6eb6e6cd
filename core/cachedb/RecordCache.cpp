//===- core/cachedb/RecordCache.cpp - Node records kept in memory ----------===//

#include "core/cachedb/RecordCache.h"

#include <algorithm>
#include <cstring>

namespace KelvraCore {

namespace SS = SqlStatements;

namespace {
// Bookkeeping per entry besides its cells and text: list node, map nodes.
constexpr size_t kEntryOverhead = 160;
} // namespace

// Keeps database rows in memory as compact records, found by family and id or by path, and drops
// the least recently used ones when their bytes pass a capacity. The id map points into one list
// ordered by use; the path index holds only a hash and a map key, so a path is compared in the
// record itself. One mutex guards all of this, and methods ending in Locked expect it held.
// Generation is to be read before the query and handed to Keep or KeepAll, which refuse a row that
// a Forget call may have made stale meanwhile.
std::shared_ptr<RecordCache> RecordCache::Shared() {
  // The pointer is allocated once and never deleted, so the cache outlives the destruction of
  // other statics at exit.
  static auto* shared = new std::shared_ptr<RecordCache>(std::make_shared<RecordCache>());
  return *shared;
}

uint64_t RecordCache::Generation() {
  std::lock_guard<std::mutex> guard(fLock);
  return fGeneration;
}

// Finds the extra number of a cell that needs both a text word and a value. Such values are stored
// packed, so the cell's place is the count of mask bits set below its column. With bits 3, 5 and
// 66 set, column 66 counts two in the first mask word and none below bit 2 of the second, so it
// reads the third value.
uint64_t KeptRecord::BothValue(size_t column) const {
  const size_t maskWords = MaskWords(columns);
  const uint64_t* both = words.get() + columns + 2 * maskWords;
  size_t rank = 0;
  for (size_t w = 0; w < column / 64; ++w)
    rank += static_cast<size_t>(__builtin_popcountll(both[w]));
  rank += static_cast<size_t>(__builtin_popcountll(both[column / 64] & ((uint64_t{1} << (column % 64)) - 1)));
  return words[columns + 3 * maskWords + rank];
}

std::string KeptRecord::Path() const {
  if (columns < 2)
    return std::string();
  const StoredRows::Cell cell = At(1);
  if (cell.isNull || cell.length == 0 || !cell.text)
    return std::string();
  return std::string(cell.text, cell.length);
}

// Compares bytes without building a string. A null cell equals nothing, not even an empty text,
// while a cell of length 0 equals an empty text without its text pointer being read.
bool KeptRecord::TextIs(size_t column, const char* bytes, size_t length) const {
  if (column >= columns)
    return false;
  const StoredRows::Cell cell = At(column);
  if (cell.isNull || cell.length != length)
    return false;
  return length == 0 || (cell.text && std::memcmp(cell.text, bytes, length) == 0);
}

// Builds the string whose hash places a path in the index: family value 1 and "/a/b" give "1/a/b".
// KeepRow builds the same bytes by hand, and the two must stay alike or lookups miss.
std::string RecordCache::PathKey(SS::Family family, const std::string& path) {
  std::string key;
  key.reserve(path.size() + 1);
  key += static_cast<char>('0' + static_cast<int>(family));
  key += path;
  return key;
}

std::shared_ptr<const KeptRecord> RecordCache::Find(SS::Family family, uint32_t id) {
  std::lock_guard<std::mutex> guard(fLock);
  auto found = fById.find(Key(family, id));
  if (found == fById.end())
    return nullptr;
  // Splicing moves the entry to the front without copying it, so the iterators held in the id map
  // stay valid. The caller's shared pointer keeps the record alive even if it is evicted later.
  fOrder.splice(fOrder.begin(), fOrder, found->second);
  return found->second->record;
}

std::shared_ptr<const KeptRecord> RecordCache::FindByPath(SS::Family family, const std::string& path) {
  const size_t hash = std::hash<std::string>()(PathKey(family, path));
  std::lock_guard<std::mutex> guard(fLock);
  const size_t place = FindPathLocked(family, path.data(), path.size(), hash);
  if (place == SIZE_MAX)
    return nullptr;
  auto found = fById.find(fByPath.At(place)->key);
  if (found == fById.end())
    return nullptr;
  const std::shared_ptr<const KeptRecord>& record = found->second->record;
  if (!record->TextIs(1, path.data(), path.size()))
    return nullptr;
  fOrder.splice(fOrder.begin(), fOrder, found->second);
  return record;
}

void RecordCache::Keep(SS::Family family, const StoredRows& rows, size_t row, uint64_t generation) {
  KeepRow(family, rows, row, generation, nullptr);
}

void RecordCache::KeepAll(SS::Family family, const StoredRows& rows, uint64_t generation) {
  size_t listed = 0;
  for (size_t row = 0; row < rows.rows; ++row)
    KeepRow(family, rows, row, generation, &listed);
  // The lock is taken only after the loop because KeepRow locks the same mutex itself. Trimming
  // once here removes older entries from the back, after the whole listing has been put at the
  // front.
  std::lock_guard<std::mutex> guard(fLock);
  TrimLocked();
}

void RecordCache::KeepRow(SS::Family family, const StoredRows& rows, size_t row, uint64_t generation,
                          size_t* listed) {
  if (row >= rows.rows || rows.columns < 2)
    return;
  const size_t columns = static_cast<size_t>(rows.columns);
  const size_t maskWords = KeptRecord::MaskWords(columns);
  size_t textBytes = 0;
  size_t bothCells = 0;
  for (size_t c = 0; c < columns; ++c) {
    const StoredRows::Cell& cell = rows.At(row, static_cast<int>(c));
    if (cell.isNull)
      continue;
    if (cell.text)
      textBytes += cell.length;
    // A cell has one word, which holds either its number or its text place and length. It needs a
    // second word when it has text and a non-zero number, or a length without text.
    if (cell.text ? cell.value != 0 : cell.length != 0)
      ++bothCells;
  }
  // Offsets are 32 bits wide, and this limit also keeps a real offset from ever equaling the
  // no-text marker.
  if (textBytes >= KeptRecord::kNoText)
    return;
  const size_t numberWords = columns + 3 * maskWords + bothCells;
  auto record = std::make_shared<KeptRecord>();
  record->columns = columns;
  // One block holds the cell words, the null, text and both masks, the extra values and then the
  // text, rounded up to whole words: 13 text bytes take two. The trailing parentheses zero it,
  // which the masks rely on.
  record->words.reset(new uint64_t[numberWords + (textBytes + 7) / 8]());
  uint64_t* words = record->words.get();
  uint64_t* nullMask = words + columns;
  uint64_t* textMask = nullMask + maskWords;
  uint64_t* bothMask = textMask + maskWords;
  uint64_t* bothValues = bothMask + maskWords;
  char* text = reinterpret_cast<char*>(words + numberWords);
  record->text = text;
  uint32_t offset = 0;
  size_t both = 0;
  for (size_t c = 0; c < columns; ++c) {
    const StoredRows::Cell& cell = rows.At(row, static_cast<int>(c));
    const uint64_t bit = uint64_t{1} << (c % 64);
    uint32_t textOffset = KeptRecord::kNoText;
    if (!cell.isNull && cell.text) {
      std::memcpy(text + offset, cell.text, cell.length);
      textOffset = offset;
      offset += cell.length;
    }
    if (cell.isNull) {
      words[c] = cell.value;
      nullMask[c / 64] |= bit;
    } else if (cell.text ? cell.value != 0 : cell.length != 0) {
      // The offset fills the low half and the length the high half: 5 bytes at offset 12 give
      // 0x000000050000000C.
      words[c] = textOffset | (static_cast<uint64_t>(cell.length) << 32);
      bothMask[c / 64] |= bit;
      bothValues[both++] = cell.value;
    } else if (cell.text) {
      words[c] = textOffset | (static_cast<uint64_t>(cell.length) << 32);
      textMask[c / 64] |= bit;
    } else {
      words[c] = cell.value;
    }
  }
  // A row without an id has no key to be kept under.
  if (record->At(0).isNull)
    return;
  uint32_t id = record->Id();
  // The path is kept once, in the record's text: the index's hash is made
  // from it and a search compares the record's own path.
  const StoredRows::Cell pathCell = record->At(1);
  const char* pathBytes = pathCell.isNull || !pathCell.text ? "" : pathCell.text;
  const size_t pathLength = pathCell.isNull || !pathCell.text ? 0 : pathCell.length;
  std::string pathKey;
  pathKey.reserve(1 + pathLength);
  pathKey += static_cast<char>('0' + static_cast<int>(family));
  pathKey.append(pathBytes, pathLength);
  const size_t pathHash = std::hash<std::string>()(pathKey);
  size_t bytes = kEntryOverhead + numberWords * sizeof(uint64_t) + textBytes;
  record->bytes = bytes;

  uint64_t key = Key(family, id);
  std::lock_guard<std::mutex> guard(fLock);
  // A single row larger than the capacity would push out every other entry and then itself. A
  // listing's row is let through because the capacity grows for it below.
  if (bytes > fCapacity && listed == nullptr)
    return;
  if (generation != fGeneration && !UntouchedSinceLocked(generation, family, *record))
    return;
  auto found = fById.find(key);
  // The old entry of this id goes first, with its index slot, since its path may differ from the
  // new one.
  if (found != fById.end())
    EraseLocked(found->second);
  // A path that named another record names this one.
  const size_t place = FindPathLocked(family, pathBytes, pathLength, pathHash);
  // The path is the same, so the slot's hash still holds and only the key changes. The other
  // record can still be found by its id, but no longer by this path.
  if (place != SIZE_MAX)
    fByPath.Replace(place, key);
  else
    fByPath.Put(pathHash, key);
  fOrder.push_front(Entry{key, pathHash, std::move(record), bytes});
  fById[key] = fOrder.begin();
  fBytes += bytes;
  if (listed == nullptr) {
    TrimLocked();
  } else {
    // The listing's rows so far fit, whatever another thread keeps meanwhile.
    *listed += bytes;
    // With a capacity of 1000 and three rows of 400, the sum reaches 1200 and so does the
    // capacity. It stays raised until SetCapacity is called.
    fCapacity = std::max(fCapacity, *listed);
  }
}

void RecordCache::NoteForgottenLocked(Forgotten::Kind kind, SS::Family family, uint32_t id, std::string path) {
  // The number rises before the entry is logged, so the entry carries the first generation that
  // includes this forgetting.
  ++fGeneration;
  if (fForgotten.size() >= kForgottenKept)
    fForgotten.pop_front();
  fForgotten.push_back(Forgotten{fGeneration, kind, family, id, std::move(path)});
}

bool RecordCache::UntouchedSinceLocked(uint64_t generation, SS::Family family, const KeptRecord& record) const {
  // Every forgetting since the read began must be remembered.
  if (fForgotten.empty() || fForgotten.front().generation > generation + 1)
    return false;
  const uint32_t id = record.Id();
  for (auto it = fForgotten.rbegin(); it != fForgotten.rend() && it->generation > generation; ++it) {
    // This test comes before the family test because ForgetAll logs a placeholder family.
    if (it->kind == Forgotten::kAll)
      return false;
    if (it->family != family)
      continue;
    switch (it->kind) {
    case Forgotten::kId:
      if (it->id == id)
        return false;
      break;
    case Forgotten::kPath:
      // Column 1 is the record's path and column 3, tested below, its parent path.
      if (record.TextIs(1, it->path.data(), it->path.size()))
        return false;
      break;
    case Forgotten::kChildren:
      if (record.TextIs(3, it->path.data(), it->path.size()))
        return false;
      break;
    case Forgotten::kFamily:
    case Forgotten::kAll:
      return false;
    }
  }
  return true;
}

void RecordCache::Forget(SS::Family family, uint32_t id) {
  std::lock_guard<std::mutex> guard(fLock);
  // Logged even when no such record is kept, because a read under way may still bring the old row.
  NoteForgottenLocked(Forgotten::kId, family, id, std::string());
  auto found = fById.find(Key(family, id));
  if (found != fById.end())
    EraseLocked(found->second);
}

// Drops the copy without logging a forgetting: the row has not changed, so reads under way may
// still be kept.
void RecordCache::Release(SS::Family family, uint32_t id) {
  std::lock_guard<std::mutex> guard(fLock);
  auto found = fById.find(Key(family, id));
  if (found != fById.end())
    EraseLocked(found->second);
}

void RecordCache::ForgetPath(SS::Family family, const std::string& path) {
  const size_t hash = std::hash<std::string>()(PathKey(family, path));
  std::lock_guard<std::mutex> guard(fLock);
  NoteForgottenLocked(Forgotten::kPath, family, 0, path);
  const size_t place = FindPathLocked(family, path.data(), path.size(), hash);
  if (place == SIZE_MAX)
    return;
  auto found = fById.find(fByPath.At(place)->key);
  if (found != fById.end())
    EraseLocked(found->second);
  else
    fByPath.Erase(place);
}

void RecordCache::ForgetChildren(SS::Family family, const std::string& parentPath) {
  std::lock_guard<std::mutex> guard(fLock);
  NoteForgottenLocked(Forgotten::kChildren, family, 0, parentPath);
  for (auto it = fOrder.begin(); it != fOrder.end();) {
    // The next position is taken first, since erasing an entry invalidates its iterator.
    auto next = std::next(it);
    if ((it->key >> 32) == static_cast<uint64_t>(family) &&
        it->record->TextIs(3, parentPath.data(), parentPath.size()))
      EraseLocked(it);
    it = next;
  }
}

void RecordCache::ForgetFamily(SS::Family family) {
  std::lock_guard<std::mutex> guard(fLock);
  NoteForgottenLocked(Forgotten::kFamily, family, 0, std::string());
  for (auto it = fOrder.begin(); it != fOrder.end();) {
    auto next = std::next(it);
    if ((it->key >> 32) == static_cast<uint64_t>(family))
      EraseLocked(it);
    it = next;
  }
}

void RecordCache::ForgetAll() {
  std::lock_guard<std::mutex> guard(fLock);
  NoteForgottenLocked(Forgotten::kAll, SS::Family{}, 0, std::string());
  fOrder.clear();
  ReleaseIdMap();
  fByPath.Clear();
  fBytes = 0;
}

void RecordCache::SetCapacity(size_t bytes) {
  std::lock_guard<std::mutex> guard(fLock);
  fCapacity = bytes;
  TrimLocked();
}

size_t RecordCache::Count() {
  std::lock_guard<std::mutex> guard(fLock);
  return fById.size();
}

size_t RecordCache::Bytes() {
  std::lock_guard<std::mutex> guard(fLock);
  return fBytes;
}

void RecordCache::EraseLocked(List::iterator it) {
  for (size_t place = fByPath.Home(it->pathHash);; ++place) {
    const PathIndex::Slot* slot = fByPath.At(place);
    if (!slot || slot->key == PathIndex::kEmpty)
      break;
    // The key is compared as well as the hash: when another record has taken over this path, its
    // slot must stay.
    if (slot->hash == it->pathHash && slot->key == it->key) {
      fByPath.Erase(place);
      break;
    }
  }
  fById.erase(it->key);
  fBytes -= it->bytes;
  // The list node goes last, because the steps above still read its key, hash and size.
  fOrder.erase(it);
  // The buckets too: the map never gives them back while it holds entries.
  if (fById.empty())
    ReleaseIdMap();
}

// Swapping with an empty map frees the bucket array, which clear() may keep.
void RecordCache::ReleaseIdMap() { std::unordered_map<uint64_t, List::iterator>().swap(fById); }

// Probes from the hash's home slot to the first empty one. Equal hashes are not proof of a match,
// so the family and the record's own path decide.
size_t RecordCache::FindPathLocked(SS::Family family, const char* path, size_t length, size_t hash) const {
  for (size_t place = fByPath.Home(hash);; ++place) {
    const PathIndex::Slot* slot = fByPath.At(place);
    if (!slot || slot->key == PathIndex::kEmpty)
      return SIZE_MAX;
    if (slot->hash != hash)
      continue;
    auto found = fById.find(slot->key);
    if (found != fById.end() && (found->second->key >> 32) == static_cast<uint64_t>(family) &&
        found->second->record->TextIs(1, path, length))
      return place;
  }
}

void RecordCache::PathIndex::Put(size_t hash, uint64_t key) {
  // At most half the slots are used, so a probe always meets an empty one: 64 slots take 32
  // entries and double for the 33rd. This comes before the home is computed, as growing changes
  // the mask.
  if ((fCount + 1) * 2 > fSlots.size())
    Grow();
  size_t place = hash & fMask;
  while (fSlots[place].key != kEmpty)
    place = (place + 1) & fMask;
  fSlots[place] = Slot{hash, key};
  ++fCount;
}

void RecordCache::PathIndex::Erase(size_t place) {
  // Later slots of the run move back into the gap when their home allows,
  // so that no search stops short of them.
  size_t gap = place & fMask;
  fSlots[gap].key = kEmpty;
  --fCount;
  for (size_t next = (gap + 1) & fMask; fSlots[next].key != kEmpty; next = (next + 1) & fMask) {
    const size_t home = fSlots[next].hash & fMask;
    // The slot may fill the gap when its home is not in (gap, next].
    const bool homeAfterGap = gap <= next ? (home > gap && home <= next) : (home > gap || home <= next);
    if (homeAfterGap)
      continue;
    fSlots[gap] = fSlots[next];
    fSlots[next].key = kEmpty;
    gap = next;
  }
  // A large folder's records go once its elements are built from them:
  // the room they took goes with them. Shrinking at an eighth and growing
  // at a half, a table never resizes back and forth.
  if (fCount == 0)
    Resize(0);
  else if (fSlots.size() > kFirstSlots && fCount * 8 < fSlots.size())
    Resize(fSlots.size() / 4);
}

void RecordCache::PathIndex::Clear() {
  Resize(0);
}

void RecordCache::PathIndex::Grow() { Resize(fSlots.empty() ? kFirstSlots : fSlots.size() * 2); }

// Puts every entry in again, since its home depends on the mask; the count restarts at 0 because
// Put counts each one. The mask works only for a power of two, which doubling and quartering
// preserve.
void RecordCache::PathIndex::Resize(size_t slots) {
  std::vector<Slot> old;
  old.swap(fSlots);
  fCount = 0;
  fMask = 0;
  if (slots == 0)
    return;
  fSlots.assign(slots, Slot{});
  fMask = slots - 1;
  for (const Slot& slot : old)
    if (slot.key != kEmpty)
      Put(slot.hash, slot.key);
}

// Evicts from the back, the entry longest neither found nor kept, until the bytes fit.
void RecordCache::TrimLocked() {
  while (fBytes > fCapacity && !fOrder.empty())
    EraseLocked(std::prev(fOrder.end()));
}

} // namespace KelvraCore
