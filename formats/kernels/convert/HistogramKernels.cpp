// HistogramKernels.cpp - colour histograms that coarsen when full, popular colours and pinned colours.
#include "formats/kernels/convert/BNPalette.h"

#include "formats/kernels/blend/BNBlend.h"
#include "formats/kernels/core/BNCore.h"
#include "formats/kernels/memory/BNMemory.h"

#include <utility>

using namespace BNKernels;

namespace {

void HistogramKernelsWait() { BNSlot<void (*)(void)>(BNCore, kBNWaitFinished)(); }
// The answer is dropped, so a request to abort does not stop the caller's loop.
void HistogramKernelsProgress() { BNSlot<int16_t (*)(void)>(BNCore, kBNMoveHandsAbort)(); }

// The channel mask of a precision, on all three bytes of a key.
inline int32_t KeyMask(int32_t shift) {
  // Shift 3 gives 0xF8 per channel. From 8 on the mask is 0 and every colour falls on key 0.
  const int32_t m = shift >= 8 ? 0 : (0xFF << shift) & 0xFF;
  return (m << 16) | (m << 8) | m;
}

inline int32_t Key(int32_t r, int32_t g, int32_t b, int32_t mask) { return ((r << 16) | (g << 8) | b) & mask; }

// The last entry whose key is not below key (entry 0, the sentinel, is never below).
int32_t Search(const BNColorHistogram* h, int32_t key) {
  const BNHistogramEntry* e = h->entries;
  int32_t i = 0;
  // Needs keys in descending order and a power-of-two capacity. With 16 entries the steps are 8,
  // 4, 2, 1, so i stays at 15 or below. Unused slots hold -1, which is lower than any colour key,
  // so they are never stepped into.
  for (int32_t step = h->capacity >> 1; step > 0; step >>= 1)
    if (key <= e[i + step].key) i += step;
  return i;
}

// Heap sort of a[0..n-1] into descending order of by(entry), with this exact
// sequence of swaps: the order among equal keys follows from it, and later
// choices depend on that order.
template <typename By>
void HeapSortDescending(BNHistogramEntry* a, int32_t n, By by) {
  if (n < 2) return;
  BNHistogramEntry* x = a - 1;  // 1-based
  int32_t l = n / 2 + 1, r = n;
  for (;;) {
    int32_t i;
    // While l is above 1 the heap is being built. After that the root, the smallest entry, is
    // swapped to the end of the shrinking range, which leaves the largest in front.
    if (l > 1) {
      i = --l;
    } else {
      std::swap(x[1], x[r]);
      if (--r == 1) return;
      i = 1;
    }
    for (int32_t j = 2 * i; j <= r; j *= 2) {
      // Picks the smaller child; on a tie the left one stays.
      if (j < r && by(x[j + 1]) < by(x[j])) ++j;
      if (by(x[j]) >= by(x[i])) break;
      std::swap(x[i], x[j]);
      i = j;
    }
  }
}

inline int64_t ByKey(const BNHistogramEntry& e) { return e.key; }
inline int64_t ByCount(const BNHistogramEntry& e) { return e.count; }

// One coarser level: the shift grows by one, entries that now share a key
// merge into the first of them, the rest close up and are sorted again, and a
// key 0 entry ends the table when its last key is not 0.
void Coarsen(BNColorHistogram* h) {
  BNHistogramEntry* e = h->entries;
  const int32_t count = h->count;
  const int32_t mask = KeyMask(++h->shift);
  for (int32_t i = 0; i < count; ++i) {
    if (e[i].count <= 0) continue;
    const int32_t masked = e[i].key & mask;
    // Masking only lowers a key, so once a key falls below masked no later entry can match and the
    // scan may stop.
    for (int32_t j = i + 1; j < count && e[j].key >= masked; ++j)
      if ((e[j].key & mask) == masked) {
        e[i].count += e[j].count;
        e[j].count = 0;
      }
  }
  // Entry 0 stays whatever its count and keeps its unmasked key, because Search relies on it as
  // the sentinel.
  int32_t used = count > 0 ? 1 : 0;
  for (int32_t i = 1; i < count; ++i)
    if (e[i].count > 0) {
      e[used] = e[i];
      e[used].key &= mask;
      ++used;
    }
  for (int32_t i = used; i < count; ++i) {
    e[i].key = -1;
    e[i].count = 0;
  }
  // Masking can change the order: 0x010000 is above 0x00FF00, but at shift 1 they become 0 and
  // 0x00FE00. Search would fail without this sort.
  HeapSortDescending(e, used, ByKey);
  if (used > 0 && e[used - 1].key != 0 && used < h->capacity) {
    e[used].key = 0;
    e[used].count = 0;
    ++used;
  }
  h->count = used;
}

// Counts one key into the target, coarsening it until the key has a place.
void HistogramKernelsCount(BNColorHistogram* h, int32_t r, int32_t g, int32_t b, int64_t weight) {
  auto move = BNSlot<decltype(&RefBNBlockMove)>(BNMemory, kBNBlockMove);
  for (;;) {
    // Rebuilt on each pass, because Coarsen changes the shift. At worst the shift reaches 8, where
    // all colours share key 0, so the loop ends.
    const int32_t key = Key(r, g, b, KeyMask(h->shift));
    const int32_t i = Search(h, key);
    BNHistogramEntry* e = h->entries;
    if (e[i].key == key) {
      e[i].count += weight;
      return;
    }
    if (h->count + 1 < h->capacity) {
      const int32_t tail = h->count - i - 1;
      // Opens a gap right after entry i, which keeps the order descending. Source and destination
      // overlap, so the move has to cope with that.
      if (tail > 0) move(e + i + 1, e + i + 2, int32_t(tail * sizeof(BNHistogramEntry)));
      e[i + 1].key = key;
      e[i + 1].count = weight;
      ++h->count;
      return;
    }
    Coarsen(h);
  }
}

}  // namespace

extern "C" {

void CCreateHistogram(const uint8_t* red, const uint8_t* green, const uint8_t* blue, const uint8_t* alpha,
                      const uint8_t* mask, int32_t rows, int32_t columns, int32_t colourRowBytes,
                      int32_t alphaRowBytes, int32_t maskRowBytes, int32_t weight, const BNColorHistogram* filter,
                      BNColorHistogram* target, uint8_t composite, uint8_t matteRed, uint8_t matteGreen,
                      uint8_t matteBlue, uint8_t skipTransparent) {
  HistogramKernelsWait();
  for (int32_t row = 0; row < rows; ++row) {
    if (row % 64 == 0) HistogramKernelsProgress();
    const ptrdiff_t o = ptrdiff_t(row) * colourRowBytes;
    const uint8_t* a = alpha ? alpha + ptrdiff_t(row) * alphaRowBytes : nullptr;
    const uint8_t* m = mask ? mask + ptrdiff_t(row) * maskRowBytes : nullptr;
    for (int32_t x = 0; x < columns; ++x) {
      // Mask values below 128 leave the pixel out.
      if (m && m[x] < 128) continue;
      int32_t r = red[o + x], g = green[o + x], b = blue[o + x];
      if (a) {
        const int32_t v = a[x];
        // When compositing, only alpha 0 counts as pure matte and partial alpha is blended below;
        // otherwise 128 is the cut between matte and colour.
        const bool matte = composite ? v == 0 : v < 128;
        if (matte) {
          if (skipTransparent) continue;
          r = matteRed;
          g = matteGreen;
          b = matteBlue;
        } else if (composite && v != 255) {
          r = blend8(matteRed, r, v);
          g = blend8(matteGreen, g, v);
          b = blend8(matteBlue, b, v);
        }
      }
      if (filter) {
        const int32_t key = Key(r, g, b, KeyMask(filter->shift));
        // Only colours whose key exists in the filter, at the filter's own precision, are counted.
        // The target may have a different shift.
        if (filter->entries[Search(filter, key)].key != key) continue;
      }
      HistogramKernelsCount(target, r, g, b, weight);
    }
  }
}

int32_t CPopularColors(const BNColorHistogram* histogram, BNColorHistogram* popular) {
  HistogramKernelsWait();
  BNHistogramEntry* p = popular->entries;
  // popular must have room for 16 entries, whatever the histogram holds.
  for (int i = 0; i < 16; ++i) p[i] = BNHistogramEntry{};
  int64_t threshold = 0;
  int32_t copied = 0;
  for (int32_t i = 0; i < histogram->count; ++i) {
    const BNHistogramEntry& e = histogram->entries[i];
    if (e.count <= threshold) continue;
    // Slot 15 holds the lowest count after each sort, so the newcomer replaces the weakest. The
    // threshold stays 0 until all 16 slots are filled; after that an equal count does not displace
    // an earlier one.
    p[15] = e;
    HeapSortDescending(p, 16, ByCount);
    threshold = p[15].count;
    ++copied;
  }
  // copied counts insertions, including entries pushed out later, so it can exceed the slots.
  if (copied > 16) copied = 16;
  popular->count = copied;
  popular->shift = histogram->shift;
  HeapSortDescending(p, copied, ByKey);
  return copied;
}

void CDetermineColorsToPin(const BNColorHistogram* histogram, BNColorHistogram* popular, BNColorTable* palette,
                           int32_t maxPins, int32_t colourLimit) {
  HistogramKernelsWait();
  const int32_t p0 = palette->count;
  if (p0 >= colourLimit) return;
  int64_t total = 0;
  for (int32_t i = 0; i < histogram->count; ++i) total += histogram->entries[i].count;
  // For 10000 counted in total the limits are 2000, 100 and 200.
  const int64_t t5 = total / 5, t100 = total / 100, t50 = total / 50;
  const int32_t half = (1 << popular->shift) >> 1;
  BNHistogramEntry* p = popular->entries;
  const int32_t n = popular->count;
  for (int32_t i = 0; i < n; ++i) {
    const int64_t c = p[i].count;
    const int32_t r = (p[i].key >> 16) & 0xFF, g = (p[i].key >> 8) & 0xFF, b = p[i].key & 0xFF;
    if (c > t5) {
      p[i].key |= 0x70000000;
    } else if (c > t100) {
      if (r % 51 == 0 && g % 51 == 0 && ((b + half) & 0xFF) % 51 == 0)
        p[i].key |= 0x50000000;
      else if (c > t50)
        p[i].key |= 0x30000000;
    }
  }
  // The tags sit above the 24 colour bits, so this order puts colours over a fifth of the total
  // first, then the 0x50 group, then the 0x30 group, and untagged ones last. popular is left in
  // this order with its tags on.
  HeapSortDescending(p, n, ByKey);
  const int32_t known = p0 < 0 ? 0 : p0 > 256 ? 256 : p0;
  int32_t count = known, pins = 0;
  for (int32_t i = 0; i < n && count < colourLimit && count < 256 && pins < maxPins; ++i) {
    // Untagged colours are never pinned.
    if ((uint32_t(p[i].key) & 0xFF000000u) == 0) continue;
    const uint8_t r = uint8_t(p[i].key >> 16), g = uint8_t(p[i].key >> 8), b = uint8_t((p[i].key + half) & 0xFF);
    bool present = false;
    // Compares only with colours present before this call, so one already in the palette uses up
    // neither a slot nor a pin.
    for (int32_t k = 0; k < known && !present; ++k)
      present = palette->red[k] == r && palette->green[k] == g && palette->blue[k] == b;
    if (present) continue;
    palette->red[count] = r;
    palette->green[count] = g;
    palette->blue[count] = b;
    ++count;
    ++pins;
  }
  palette->count = count;
}

}  // extern "C"
