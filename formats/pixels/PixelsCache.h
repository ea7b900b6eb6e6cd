//===- formats/pixels/PixelsCache.h - Decoded copies of image buffers ------===//
//
// PixelsCache keeps, for a bounded number of source buffers (usually
// file-backed thumbnails, previews and full-size images), a buffer that
// holds their samples in memory, so drawing and scripts do not decode the
// same file again. Entries are found by the identity of the source buffer
// object, never by content, and kept in order of use: the front was used
// longest ago. After every append the oldest entries are evicted while more
// than three remain and the cache is over its entry count or its byte limit
// (0: none, and no byte accounting). A cache never evicts below three
// entries.
//
// Three process-wide caches exist (thumbnails 300 entries, previews 18,
// full-size images 6). Each cache's re-entrant lock guards its entries for
// every operation; Add decodes a file-backed key outside it, so two threads
// adding the same new key may both append an entry (Get finds the newer,
// Exists the older, eviction removes both in time).
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_PIXELS_PIXELSCACHE_H
#define FORMATS_PIXELS_PIXELSCACHE_H

#include <cstdint>
#include <vector>

#include "formats/pixels/Pixels.h"
#include "framework/support/CMutex.h"

namespace Velmira {

/// One entry: the source buffer, the buffer kept for it (the key itself
/// when it holds its samples) and the bytes charged (0 without a limit).
struct PixelsPair {
  PixelsPtr key;
  PixelsPtr value;
  uint64_t size = 0;
};

class PixelsCache {
public:
  explicit PixelsCache(int32_t maxItems, uint64_t byteLimit = 0) : maxItems(maxItems), byteLimit(byteLimit) {}
  PixelsCache(const PixelsCache&) = delete;
  PixelsCache& operator=(const PixelsCache&) = delete;
  /// Removes every entry.
  virtual ~PixelsCache();

  /// Makes sure an entry for key exists (a present one becomes the most
  /// recent, nothing decoded). 0, or the code of loading the key: −43 the
  /// file could not be opened or decoded, −108 it held no image.
  int32_t Add(const PixelsPtr& key);
  /// The value of the most recent entry for key; the order is unchanged.
  PixelsPtr Get(const PixelsPtr& key);
  /// Whether key has an entry; the oldest one becomes the most recent and
  /// its value is stored through valueOut when given.
  bool Exists(const PixelsPtr& key, PixelsPtr* valueOut);
  /// The oldest entry for oldKey stands for newKey from now on (value,
  /// size and place kept).
  void ReplaceIfExists(const PixelsPtr& oldKey, const PixelsPtr& newKey);
  /// Removes the oldest entry for oldKey, then appends newKey → value
  /// (either key may be empty).
  void RemoveAndAdd(const PixelsPtr& oldKey, const PixelsPtr& newKey, const PixelsPtr& value);
  void Clear();
  /// Sets the byte limit (0: none); the entries are charged anew and the
  /// oldest evicted as after an append.
  void SetByteLimit(uint64_t bytes);
  uint64_t GetByteLimit();

  int32_t GetNumItems();
  /// With a byte limit the charged total, else the charge of the values
  /// that hold their samples.
  uint64_t GetMemUsage();
  /// rowBytes × height + 40 (64-bit); 0 for no buffer or an error buffer.
  static uint64_t GetPixelsMemUsage(const PixelsPtr& pixels);

private:
  /// Appends under the lock, then evicts.
  void AppendLocked(const PixelsPtr& key, const PixelsPtr& value);
  void EvictLocked();

  std::vector<PixelsPair> items; // front: used longest ago
  int32_t maxItems;
  Tarvo::CMutex lock;
  uint64_t byteLimit;
  uint64_t byteTotal = 0;
};

extern PixelsCache gThumbnailCache;
extern PixelsCache gPreviewCache;
extern PixelsCache gFullsizeCache;

/// The bits of ClearPixelsCaches.
enum : uint32_t { kThumbnailCacheBit = 1, kPreviewCacheBit = 2, kFullsizeCacheBit = 4 };
/// Empties the process-wide caches whose bits are set.
void ClearPixelsCaches(uint32_t mask);

} // namespace Velmira

#endif
