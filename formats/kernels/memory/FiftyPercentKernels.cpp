// FiftyPercentKernels.cpp - shrink a rectangle to the mask pixels at least half on (or half off).
#include "formats/kernels/memory/BNMemory.h"

#include <cstring>

namespace {

using ShrinkFn = decltype(&RefBNShrinkToFiftyPercent2);

template <typename T> inline T FiftyPercentKernelsLoad(const uint8_t* p) {
  T v;
  memcpy(&v, p, sizeof v);
  return v;
}

// Row bytes and column step in bytes, with the low bits cleared for the value size.
template <typename T> inline int64_t FiftyPercentKernelsUnits(int32_t bytes) {
  if constexpr (sizeof(T) == 1)
    return bytes;
  if constexpr (sizeof(T) == 2)
    return int64_t(bytes >> 1) * 2;
  return int64_t(bytes >> 2) * 4;
}

// Returns 1 after narrowing rect (top, left, bottom, right) to the counting pixels, or 0 with rect
// untouched when none counts. Mask row 0 and column 0 lie at the incoming rect[0] and rect[1].
template <typename T, typename Counts>
int32_t Shrink(const BNPixelMemoryDesc* mask, int32_t* rect, int32_t invert, int slot,
               Counts counts) {
  const int32_t rows = mask->rows, columns = mask->columns;
  // Repeated rows or columns: find the bounds of one and widen them.
  if (mask->rowBytes == 0 && rows >= 2) {
    // The copy has one row, so the same test cannot match again when the slot leads back here. A
    // mask with both steps zero is reduced by rows first, then by columns.
    BNPixelMemoryDesc one = *mask;
    one.rows = 1;
    if (!BNSlot<ShrinkFn>(BNMemory, slot)(&one, rect, invert))
      return 0;
    // rect[0] was just set by the inner call, and identical rows all count alike, so the bottom is
    // simply the row count below it.
    rect[2] = rect[0] + rows;
    return 1;
  }
  if (mask->columnStep == 0 && columns >= 2) {
    BNPixelMemoryDesc one = *mask;
    one.columns = 1;
    if (!BNSlot<ShrinkFn>(BNMemory, slot)(&one, rect, invert))
      return 0;
    rect[3] = rect[1] + columns;
    return 1;
  }
  // Just the low byte of invert is looked at, so 256 means not inverted.
  const bool inv = uint8_t(invert) != 0;
  auto* base = static_cast<const uint8_t*>(mask->data);
  const int64_t rowStep = FiftyPercentKernelsUnits<T>(mask->rowBytes), colStep = FiftyPercentKernelsUnits<T>(mask->columnStep);
  auto at = [&](int32_t r, int32_t c) {
    return counts(FiftyPercentKernelsLoad<T>(base + r * rowStep + c * colStep), inv);
  };

  // left == columns marks that nothing has been found yet.
  int32_t top = 0, left = columns, right = 0, last = -1;
  for (; top < rows; ++top) {
    for (int32_t c = 0; c < columns; ++c)
      if (at(top, c)) {
        left = c;
        break;
      }
    if (left < columns)
      break;
  }
  if (top >= rows)
    return 0;
  // Column left is known to count, so this scan always sets right.
  for (int32_t c = columns - 1; c >= left; --c)
    if (at(top, c)) {
      right = c + 1;
      break;
    }
  last = top;
  // Tests just the columns outside left..right, and stops once the full width is reached. Rows
  // that hit only inside the range are not recorded in last, which is why the bottom needs its own
  // search.
  for (int32_t r = top + 1; r < rows && !(left == 0 && right == columns); ++r) {
    for (int32_t c = 0; c < left; ++c)
      if (at(r, c)) {
        left = c;
        last = r;
        break;
      }
    for (int32_t c = columns - 1; c >= right; --c)
      if (at(r, c)) {
        right = c + 1;
        last = r;
        break;
      }
  }
  // The bottom: search upward from the last row inside the columns found.
  for (int32_t r = rows - 1; r > last; --r) {
    bool hit = false;
    for (int32_t c = left; c < right && !hit; ++c)
      hit = at(r, c);
    if (hit) {
      last = r;
      break;
    }
  }
  // Saved first because the bottom and right are offsets from the old corner. With rect[0] = 10,
  // top = 2 and last = 5 the result spans 12 to 16, bottom exclusive.
  const int32_t oldTop = rect[0], oldLeft = rect[1];
  rect[0] = oldTop + top;
  rect[1] = oldLeft + left;
  rect[2] = oldTop + last + 1;
  rect[3] = oldLeft + right;
  return 1;
}

} // namespace

extern "C" {

int32_t RefBNShrinkToFiftyPercent2(const BNPixelMemoryDesc* mask, int32_t* rect, int32_t invert) {
  // 128 counts plainly and 127 counts inverted, so a byte value counts in exactly one of the two
  // senses.
  return Shrink<uint8_t>(mask, rect, invert, kBNShrinkToFiftyPercent2,
                         [](uint8_t v, bool inv) { return (inv ? v ^ 255 : v) > 127; });
}

int32_t RefBNShrinkToFiftyPercent2Deep(const BNPixelMemoryDesc* mask, int32_t* rect,
                                       int32_t invert) {
  // Full is 32768 here, and the exact half 16384 counts in both senses.
  return Shrink<uint16_t>(mask, rect, invert, kBNShrinkToFiftyPercent2Deep,
                          [](uint16_t v, bool inv) { return inv ? v <= 16384 : v >= 16384; });
}

int32_t RefBNShrinkToFiftyPercent2Float(const BNPixelMemoryDesc* mask, int32_t* rect,
                                        int32_t invert) {
  // Exactly 0.5 counts in both senses, while a NaN fails both comparisons.
  return Shrink<float>(mask, rect, invert, kBNShrinkToFiftyPercent2Float,
                       [](float v, bool inv) { return inv ? 1.0 - double(v) >= 0.5 : v >= 0.5f; });
}

} // extern "C"
