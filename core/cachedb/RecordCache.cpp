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
  std::lock_guard<std::mutex> guard(fLock);
  auto id = fByPath.find(pathKey);
  if (id == fByPath.end())
    return nullptr;
  auto found = fById.find(id->second);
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
  fOrder.push_front(Entry{key, std::move(pathKey), std::move(record), bytes});
  // The path index refers to this entry's key. A path that named another
  // record is entered again, so that its key is not the text of an entry
  // that may go first.
  const std::string_view view(fOrder.front().pathKey);
  auto [path, inserted] = fByPath.try_emplace(view, key);
  if (!inserted) {
    fByPath.erase(path);
    fByPath.emplace(view, key);
  }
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
  std::lock_guard<std::mutex> guard(fLock);
  ++fGeneration;
  auto id = fByPath.find(pathKey);
  if (id == fByPath.end())
    return;
  auto found = fById.find(id->second);
  if (found != fById.end())
    EraseLocked(found->second);
  else
    fByPath.erase(id);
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
  fByPath.clear();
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
  auto path = fByPath.find(it->pathKey);
  if (path != fByPath.end() && path->second == it->key)
    fByPath.erase(path);
  fById.erase(it->key);
  fBytes -= it->bytes;
  fOrder.erase(it);
}

void RecordCache::TrimLocked() {
  while (fBytes > fCapacity && !fOrder.empty())
    EraseLocked(std::prev(fOrder.end()));
}

} // namespace KelvraCore
