//===- application/content/CellImageCache.h - Images parked across a rebuild ===//
//
// CellImageCache keeps the rendered picture layers of cells while the
// content pane rebuilds its cells, so that the new cell for the same node
// takes its picture back at once instead of resizing the pixels again.
// It has a fixed number of slots, chosen from the thumbnail size so that
// the layers at 3 bytes a pixel stay within 15,000,000 bytes; when every
// slot is taken, the slots are replaced in rotating order. Keys are node
// URIs, compared byte for byte. Owns the layers it holds.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef APPLICATION_CONTENT_CELLIMAGECACHE_H
#define APPLICATION_CONTENT_CELLIMAGECACHE_H

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "framework/text/CString.h"

namespace KelvraUI {

class Draw2DLayer;

class CellImageCache {
public:
  /// The index's bucket count.
  static constexpr uint32_t kBuckets = 1021;
  /// The bytes the slots' layers may take at 3 bytes a pixel.
  static constexpr int64_t kByteBudget = 15000000;

  struct Entry {
    Tarvo::CString key;
    /// The identity text of the infoset whose pixels the picture shows.
    Tarvo::CString cookie;
    std::unique_ptr<Draw2DLayer> layer; // null: the slot is free
    int32_t width = 0;
    int32_t height = 0;
    bool dimmed = false;
    bool draft = false;
    bool fromThumbnail = false;
  };

  CellImageCache();
  ~CellImageCache();
  CellImageCache(const CellImageCache&) = delete;
  CellImageCache& operator=(const CellImageCache&) = delete;

  /// The slot count for a thumbnail size: 15,000,000 / (size x size x 3).
  static int32_t CapacityForSize(int32_t size);
  /// 0 empties the cache and removes every slot; another size makes
  /// exactly its capacity of free slots, unless there are as many already.
  void SetThumbnailSize(int32_t size);
  /// Stores the layer under key (an entry of the same key replaced). A
  /// cache without slots stores nothing and frees the layer.
  void Put(const Tarvo::CString& key, const Tarvo::CString& cookie,
           std::unique_ptr<Draw2DLayer> layer, int32_t width, int32_t height, bool dimmed,
           bool draft, bool fromThumbnail);
  /// Hands out the entry of key and forgets it; false when there is none.
  bool Take(const Tarvo::CString& key, Entry& out);

  int32_t GetSlotCount() const { return static_cast<int32_t>(fSlots.size()); }
  /// The slots in use.
  int32_t GetEntryCount() const;

private:
  using Bucket = std::vector<std::pair<Tarvo::CString, int32_t>>;
  Bucket& BucketOf(const Tarvo::CString& key);
  void Unmap(const Tarvo::CString& key);
  void Clear();

  int32_t fNextSlot = 0;
  std::vector<Bucket> fIndex;
  std::vector<Entry> fSlots;
};

} // namespace KelvraUI

#endif
