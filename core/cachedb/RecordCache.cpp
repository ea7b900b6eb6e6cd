//===- core/cachedb/RecordCache.cpp - Node records kept in memory ----------===//

#include "core/cachedb/RecordCache.h"

#include <cstring>

namespace KelvraCore {

namespace SS = SqlStatements;

namespace {
// Bookkeeping per entry besides its cells and text: list node, map nodes.
constexpr size_t kEntryOverhead = 160;
} // namespace

std::shared_ptr<RecordCache> RecordCache::Shared() {
  static auto* shared = new std::shared_ptr<RecordCache>(std::make_shared<RecordCache>());
  return *shared;
}

uint64_t RecordCache::Generation() {
  std::lock_guard<std::mutex> guard(fLock);
  return fGeneration;
}

std::string KeptRecord::Path() const {
  if (cells.size() < 2 || cells[1].isNull || cells[1].length == 0)
    return std::string();
  return std::string(cells[1].text, cells[1].length);
}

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
  fOrder.splice(fOrder.begin(), fOrder, found->second);
  return found->second->record;
}

std::shared_ptr<const KeptRecord> RecordCache::FindByPath(SS::Family family, const std::string& path) {
  std::string pathKey = PathKey(family, path);
  const size_t hash = std::hash<std::string>()(pathKey);
  std::lock_guard<std::mutex> guard(fLock);
  const size_t place = FindPathLocked(pathKey, hash);
  if (place == SIZE_MAX)
    return nullptr;
  auto found = fById.find(fByPath.At(place)->key);
  if (found == fById.end())
    return nullptr;
  const std::shared_ptr<const KeptRecord>& record = found->second->record;
  const StoredRows::Cell& cell = record->cells[1];
  if (cell.isNull || cell.length != path.size() || std::memcmp(cell.text, path.data(), path.size()) != 0)
    return nullptr;
  fOrder.splice(fOrder.begin(), fOrder, found->second);
  return record;
}

void RecordCache::Keep(SS::Family family, const StoredRows& rows, size_t row, uint64_t generation) {
  if (row >= rows.rows || rows.columns < 2)
    return;
  auto record = std::make_shared<KeptRecord>();
  record->cells.resize(static_cast<size_t>(rows.columns));
  size_t textBytes = 0;
  for (int c = 0; c < rows.columns; ++c) {
    const StoredRows::Cell& cell = rows.At(row, c);
    if (!cell.isNull && cell.text)
      textBytes += cell.length;
  }
  record->text.reset(new char[textBytes > 0 ? textBytes : 1]);
  char* out = record->text.get();
  for (int c = 0; c < rows.columns; ++c) {
    StoredRows::Cell cell = rows.At(row, c);
    if (!cell.isNull && cell.text) {
      std::memcpy(out, cell.text, cell.length);
      cell.text = out;
      out += cell.length;
    } else {
      cell.text = nullptr;
    }
    record->cells[static_cast<size_t>(c)] = cell;
  }
  if (record->cells[0].isNull)
    return;
  uint32_t id = record->Id();
  // The path key made once, from the kept text; the path index refers to
  // the entry's copy.
  const StoredRows::Cell& pathCell = record->cells[1];
  std::string pathKey;
  pathKey.reserve(1 + (pathCell.isNull ? 0 : pathCell.length));
  pathKey += static_cast<char>('0' + static_cast<int>(family));
  if (!pathCell.isNull && pathCell.text)
    pathKey.append(pathCell.text, pathCell.length);
  const size_t pathHash = std::hash<std::string>()(pathKey);
  size_t bytes = kEntryOverhead + record->cells.size() * sizeof(StoredRows::Cell) + textBytes + 2 * pathKey.size();
  record->bytes = bytes;
  if (bytes > fCapacity)
    return;

  uint64_t key = Key(family, id);
  std::lock_guard<std::mutex> guard(fLock);
  if (generation != fGeneration)
    return;
  auto found = fById.find(key);
  if (found != fById.end())
    EraseLocked(found->second);
  // A path that named another record names this one.
  const size_t place = FindPathLocked(pathKey, pathHash);
  if (place != SIZE_MAX)
    fByPath.Replace(place, key);
  else
    fByPath.Put(pathHash, key);
  fOrder.push_front(Entry{key, std::move(pathKey), pathHash, std::move(record), bytes});
  fById[key] = fOrder.begin();
  fBytes += bytes;
  TrimLocked();
}

void RecordCache::Forget(SS::Family family, uint32_t id) {
  std::lock_guard<std::mutex> guard(fLock);
  ++fGeneration;
  auto found = fById.find(Key(family, id));
  if (found != fById.end())
    EraseLocked(found->second);
}

void RecordCache::ForgetPath(SS::Family family, const std::string& path) {
  std::string pathKey = PathKey(family, path);
  const size_t hash = std::hash<std::string>()(pathKey);
  std::lock_guard<std::mutex> guard(fLock);
  ++fGeneration;
  const size_t place = FindPathLocked(pathKey, hash);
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
  ++fGeneration;
  for (auto it = fOrder.begin(); it != fOrder.end();) {
    auto next = std::next(it);
    const std::vector<StoredRows::Cell>& cells = it->record->cells;
    if ((it->key >> 32) == static_cast<uint64_t>(family) && cells.size() > 3 && !cells[3].isNull &&
        cells[3].length == parentPath.size() &&
        (parentPath.empty() || std::memcmp(cells[3].text, parentPath.data(), parentPath.size()) == 0))
      EraseLocked(it);
    it = next;
  }
}

void RecordCache::ForgetFamily(SS::Family family) {
  std::lock_guard<std::mutex> guard(fLock);
  ++fGeneration;
  for (auto it = fOrder.begin(); it != fOrder.end();) {
    auto next = std::next(it);
    if ((it->key >> 32) == static_cast<uint64_t>(family))
      EraseLocked(it);
    it = next;
  }
}

void RecordCache::ForgetAll() {
  std::lock_guard<std::mutex> guard(fLock);
  ++fGeneration;
  fOrder.clear();
  fById.clear();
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
    if (slot->hash == it->pathHash && slot->key == it->key) {
      fByPath.Erase(place);
      break;
    }
  }
  fById.erase(it->key);
  fBytes -= it->bytes;
  fOrder.erase(it);
}

size_t RecordCache::FindPathLocked(const std::string& pathKey, size_t hash) const {
  for (size_t place = fByPath.Home(hash);; ++place) {
    const PathIndex::Slot* slot = fByPath.At(place);
    if (!slot || slot->key == PathIndex::kEmpty)
      return SIZE_MAX;
    if (slot->hash != hash)
      continue;
    auto found = fById.find(slot->key);
    if (found != fById.end() && found->second->pathKey == pathKey)
      return place;
  }
}

void RecordCache::PathIndex::Put(size_t hash, uint64_t key) {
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
}

void RecordCache::PathIndex::Clear() {
  for (Slot& slot : fSlots)
    slot.key = kEmpty;
  fCount = 0;
}

void RecordCache::PathIndex::Grow() {
  std::vector<Slot> old;
  old.swap(fSlots);
  fSlots.assign(old.empty() ? 64 : old.size() * 2, Slot{});
  fMask = fSlots.size() - 1;
  fCount = 0;
  for (const Slot& slot : old)
    if (slot.key != kEmpty)
      Put(slot.hash, slot.key);
}

void RecordCache::TrimLocked() {
  while (fBytes > fCapacity && !fOrder.empty())
    EraseLocked(std::prev(fOrder.end()));
}

} // namespace KelvraCore
