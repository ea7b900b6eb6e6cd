//===- application/content/CellImageCache.cpp - Images parked across a rebuild ===//
#include "application/content/CellImageCache.h"

#include <algorithm>

#include "application/content/Draw2DContext.h"

namespace KelvraUI {

// Parks layers in a fixed row of slots, with a hashed index that maps each key to its slot number.
// SetThumbnailSize must have made slots before Put can store anything; Take moves a layer out and
// frees its slot. Index and slots have to change together, or a key would lead to another key's
// picture. The bucket count is set once here, so looking up a key works even with no slots.
CellImageCache::CellImageCache() : fIndex(kBuckets) {}

CellImageCache::~CellImageCache() = default;

// Computed in 64 bits so that the square can't overflow. Size 256 takes 196,608 bytes, giving 76
// slots; from size 2237 on, one layer exceeds the budget and the result is 0.
int32_t CellImageCache::CapacityForSize(int32_t size) {
  const int64_t bytes = static_cast<int64_t>(size) * size * 3;
  if (bytes <= 0)
    return 0;
  return static_cast<int32_t>(std::min<int64_t>(kByteBudget / bytes, INT32_MAX));
}

CellImageCache::Bucket& CellImageCache::BucketOf(const Tarvo::CString& key) {
  return fIndex[key.HashCode32() % kBuckets];
}

void CellImageCache::Unmap(const Tarvo::CString& key) {
  Bucket& bucket = BucketOf(key);
  bucket.erase(std::remove_if(bucket.begin(), bucket.end(),
                              [&](const auto& item) { return item.first == key; }),
               bucket.end());
}

void CellImageCache::Clear() {
  for (Bucket& bucket : fIndex)
    bucket.clear();
  fSlots.clear();
  fNextSlot = 0;
}

void CellImageCache::SetThumbnailSize(int32_t size) {
  if (size == 0) {
    Clear();
    return;
  }
  const int32_t capacity = CapacityForSize(size);
  // Only capacities are compared, so a change between sizes of equal capacity, such as 255 and 256
  // with 76 slots each, keeps the parked layers.
  if (capacity == GetSlotCount())
    return;
  Clear();
  fSlots.resize(static_cast<size_t>(capacity));
}

int32_t CellImageCache::GetEntryCount() const {
  return static_cast<int32_t>(
      std::count_if(fSlots.begin(), fSlots.end(), [](const Entry& e) { return e.layer != nullptr; }));
}

void CellImageCache::Put(const Tarvo::CString& key, const Tarvo::CString& cookie,
                         std::unique_ptr<Draw2DLayer> layer, int32_t width, int32_t height,
                         bool dimmed, bool draft, bool fromThumbnail) {
  const int32_t count = GetSlotCount();
  if (count == 0)
    return;
  if (fNextSlot >= count)
    fNextSlot = 0;
  // Searches for a free slot from fNextSlot to the end, then from the start. If all are taken, the
  // slot at fNextSlot is overwritten: with four full slots and fNextSlot 2, slot 2 goes now and
  // slot 3 next.
  int32_t chosen = -1;
  for (int32_t i = fNextSlot; i < count && chosen < 0; ++i)
    if (!fSlots[static_cast<size_t>(i)].layer)
      chosen = i;
  for (int32_t i = 0; i < fNextSlot && chosen < 0; ++i)
    if (!fSlots[static_cast<size_t>(i)].layer)
      chosen = i;
  if (chosen < 0)
    chosen = fNextSlot;
  Entry& slot = fSlots[static_cast<size_t>(chosen)];
  // The displaced key must leave the index before the slot is refilled, or Take would hand out the
  // new layer under the old key.
  if (!slot.key.IsEmpty())
    Unmap(slot.key);
  fNextSlot = chosen + 1;
  // An older entry of the same key gives its slot up.
  Bucket& bucket = BucketOf(key);
  for (auto it = bucket.begin(); it != bucket.end(); ++it)
    if (it->first == key) {
      Entry& old = fSlots[static_cast<size_t>(it->second)];
      old.layer.reset();
      old.key = old.cookie = Tarvo::CString();
      bucket.erase(it);
      break;
    }
  bucket.emplace_back(key, chosen);
  slot.key = key;
  slot.cookie = cookie;
  slot.layer = std::move(layer);
  slot.width = width;
  slot.height = height;
  slot.dimmed = dimmed;
  slot.draft = draft;
  slot.fromThumbnail = fromThumbnail;
}

bool CellImageCache::Take(const Tarvo::CString& key, Entry& out) {
  Bucket& bucket = BucketOf(key);
  for (auto it = bucket.begin(); it != bucket.end(); ++it) {
    if (it->first != key)
      continue;
    // The slot number is read before the index pair is erased. Moving the layer out leaves it
    // null, which is what marks the slot as free for Put.
    Entry& slot = fSlots[static_cast<size_t>(it->second)];
    bucket.erase(it);
    out.key = key;
    out.cookie = slot.cookie;
    out.layer = std::move(slot.layer);
    out.width = slot.width;
    out.height = slot.height;
    out.dimmed = slot.dimmed;
    out.draft = slot.draft;
    out.fromThumbnail = slot.fromThumbnail;
    slot.key = slot.cookie = Tarvo::CString();
    return true;
  }
  return false;
}

} // namespace KelvraUI
