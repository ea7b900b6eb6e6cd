//===- formats/pixels/PixelsCache.cpp - Decoded copies of image buffers ----===//
#include "formats/pixels/PixelsCache.h"

#include <algorithm>
#include <new>

#include "framework/support/CException.h"

namespace Velmira {

PixelsCache gThumbnailCache(300);
PixelsCache gPreviewCache(18);
PixelsCache gFullsizeCache(6);

// The caches are emptied one after another, each under its own lock. A mask of 5 empties
// thumbnails and full-size images.
void ClearPixelsCaches(uint32_t mask) {
  if (mask & kThumbnailCacheBit)
    gThumbnailCache.Clear();
  if (mask & kPreviewCacheBit)
    gPreviewCache.Clear();
  if (mask & kFullsizeCacheBit)
    gFullsizeCache.Clear();
}

PixelsCache::~PixelsCache() { Clear(); }

uint64_t PixelsCache::GetPixelsMemUsage(const PixelsPtr& pixels) {
  if (!pixels || pixels->error != 0)
    return 0;
  // A chunky 256 × 256 buffer of four channels is charged 1024 × 256 + 40 = 262184 bytes.
  return uint64_t(pixels->rowBytes) * pixels->height + 40;
}

int32_t PixelsCache::Add(const PixelsPtr& key) {
  if (!key)
    return 0;
  // More than a test: a hit also moves the entry to the recent end.
  if (Exists(key, nullptr))
    return 0;
  // A key that holds its samples serves as its own value, with no copy made.
  PixelsPtr value = key;
  if (!key->data) {
    // Decoded without the lock: other users of the cache go on meanwhile.
    int32_t error = -108;
    // Leaves error untouched when the key has no path, so the preset -108 is what the caller gets.
    value = key->CreateInMemoryPixels(true, &error);
    if (!value)
      return error;
  }
  Tarvo::CMutexLocker hold(lock);
  AppendLocked(key, value);
  return 0;
}

void PixelsCache::AppendLocked(const PixelsPtr& key, const PixelsPtr& value) {
  const uint64_t size = byteLimit != 0 ? GetPixelsMemUsage(value) : 0;
  try {
    // A failed push_back leaves the list as it was, and byteTotal is raised only afterwards, so
    // the two still agree after the throw.
    items.push_back(PixelsPair{key, value, size});
  } catch (const std::bad_alloc&) {
    throw Tarvo::CSystemError(Tarvo::kMemFullErr);
  }
  byteTotal += size;
  EvictLocked();
}

void PixelsCache::EvictLocked() {
  size_t n = items.size();
  size_t drop = 0;
  uint64_t total = byteTotal;
  // Without a byte limit all charges are 0, so only the count evicts. Five entries of 100 bytes
  // under a limit of 250 drop two and stop at three, still holding 300.
  while (n - drop > 3 && (n - drop > size_t(std::max(maxItems, 0)) || total > byteLimit)) {
    total -= items[drop].size;
    ++drop;
  }
  if (drop) {
    items.erase(items.begin(), items.begin() + long(drop));
    byteTotal = total;
  }
}

// The returned pointer keeps the buffer alive even if its entry is evicted right after.
PixelsPtr PixelsCache::Get(const PixelsPtr& key) {
  Tarvo::CMutexLocker hold(lock);
  for (auto it = items.rbegin(); it != items.rend(); ++it)
    if (it->key == key)
      return it->value;
  return PixelsPtr();
}

bool PixelsCache::Exists(const PixelsPtr& key, PixelsPtr* valueOut) {
  Tarvo::CMutexLocker hold(lock);
  for (auto it = items.begin(); it != items.end(); ++it)
    if (it->key == key) {
      // Copied first because the erase destroys the entry and invalidates the iterator. The charge
      // moves along, so byteTotal stays right.
      PixelsPair entry = *it;
      items.erase(it);
      items.push_back(entry); // no allocation: the erase made room
      if (valueOut)
        *valueOut = entry.value;
      return true;
    }
  return false;
}

void PixelsCache::ReplaceIfExists(const PixelsPtr& oldKey, const PixelsPtr& newKey) {
  Tarvo::CMutexLocker hold(lock);
  for (PixelsPair& entry : items)
    if (entry.key == oldKey) {
      // Only the key changes. An entry that was its own value goes on holding the old buffer.
      entry.key = newKey;
      return;
    }
}

void PixelsCache::RemoveAndAdd(const PixelsPtr& oldKey, const PixelsPtr& newKey, const PixelsPtr& value) {
  // One lock spans both steps, so no other thread sees the cache between removal and append.
  Tarvo::CMutexLocker hold(lock);
  if (oldKey)
    for (auto it = items.begin(); it != items.end(); ++it)
      if (it->key == oldKey) {
        // Must precede the erase, after which the iterator is no longer valid.
        byteTotal -= it->size;
        items.erase(it);
        break;
      }
  if (newKey)
    AppendLocked(newKey, value);
}

void PixelsCache::Clear() {
  // Declared outside the locked scope so that it is destroyed after the lock is released.
  std::vector<PixelsPair> dropped;
  {
    Tarvo::CMutexLocker hold(lock);
    dropped.swap(items);
    byteTotal = 0;
  }
  // The buffers are released outside the lock.
}

void PixelsCache::SetByteLimit(uint64_t bytes) {
  Tarvo::CMutexLocker hold(lock);
  byteLimit = bytes;
  // Recounted from zero, since entries added without a limit carry a size of 0.
  byteTotal = 0;
  for (PixelsPair& entry : items) {
    entry.size = bytes != 0 ? GetPixelsMemUsage(entry.value) : 0;
    byteTotal += entry.size;
  }
  EvictLocked();
}

uint64_t PixelsCache::GetByteLimit() {
  Tarvo::CMutexLocker hold(lock);
  return byteLimit;
}

int32_t PixelsCache::GetNumItems() {
  Tarvo::CMutexLocker hold(lock);
  return int32_t(items.size());
}

uint64_t PixelsCache::GetMemUsage() {
  Tarvo::CMutexLocker hold(lock);
  if (byteLimit != 0)
    return byteTotal;
  // No charges are kept without a limit, so the sum is worked out on request.
  uint64_t sum = 0;
  for (const PixelsPair& entry : items)
    if (entry.value && entry.value->data)
      sum += GetPixelsMemUsage(entry.value);
  return sum;
}

} // namespace Velmira
