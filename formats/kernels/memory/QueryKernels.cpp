// QueryKernels.cpp - tests, constants, equality, totals and bounds of byte, 16-bit, float and bit
// rectangles.
#include "formats/kernels/memory/BNMemory.h"

#include <cstring>

namespace {

// Reads a value from any address; memcpy avoids the alignment and aliasing rules of a direct T
// access.
template <typename T> inline T QueryKernelsLoad(const uint8_t* p) {
  T v;
  memcpy(&v, p, sizeof v);
  return v;
}

// Row distance in bytes with the low bits cleared for the value size.
template <typename T> inline int64_t RowStep(int32_t rowBytes) {
  if constexpr (sizeof(T) == 1)
    return rowBytes;
  if constexpr (sizeof(T) == 2)
    return int64_t(rowBytes >> 1) * 2;
  // Any T that is not 1 or 2 bytes wide is taken as 4 bytes here. A distance of 103 steps 100
  // bytes.
  return int64_t(rowBytes >> 2) * 4;
}

// Calls fn(value) for every value of a rectangle, row by row; stops when fn answers false.
template <typename T, typename Fn>
bool EveryValue(const void* data, int32_t rows, int32_t columns, int32_t rowBytes, Fn fn) {
  // An empty rectangle holds nothing that fn could refuse, so it answers true, and the equality
  // tests built on this report a match.
  if (rows < 1 || columns < 1)
    return true;
  auto* p = static_cast<const uint8_t*>(data);
  const int64_t step = RowStep<T>(rowBytes);
  // p moves by whole rows while the column offset is worked out in 64 bits. Callers that count or
  // add up return true throughout so that no value is left out.
  for (int32_t r = 0; r < rows; ++r, p += step)
    for (int32_t c = 0; c < columns; ++c)
      if (!fn(QueryKernelsLoad<T>(p + int64_t(c) * sizeof(T))))
        return false;
  return true;
}

template <typename T> bool QueryKernelsSame(T a, T b) {
  return a == b; // ordered equality for floats: NaN differs, -0.0 equals 0.0
}

template <typename T>
bool AllEqual(const void* data, int32_t rows, int32_t columns, int32_t rowBytes, T ref) {
  return EveryValue<T>(data, rows, columns, rowBytes, [ref](T v) { return QueryKernelsSame(v, ref); });
}

// Writes top, left, bottom and right of the smallest box holding every value that differs from
// background. Bottom and right are one past the last such row and column. Rows are trimmed first,
// so the column search runs over the remaining rows alone.
template <typename T>
void FindBoundsOf(const void* data, int32_t rows, int32_t columns, int32_t rowBytes, T background,
                  int16_t* bounds) {
  auto* base = static_cast<const uint8_t*>(data);
  const int64_t step = RowStep<T>(rowBytes);
  auto at = [&](int32_t r, int32_t c) { return QueryKernelsLoad<T>(base + r * step + int64_t(c) * sizeof(T)); };
  // Answers false when columns is below 1, which sends a rectangle without width to the no-content
  // result.
  auto rowDiffers = [&](int32_t r) {
    for (int32_t c = 0; c < columns; ++c)
      if (!QueryKernelsSame(at(r, c), background))
        return true;
    return false;
  };
  const int32_t cols = columns < 0 ? 0 : columns;
  int32_t top = 0;
  while (top < rows && !rowDiffers(top))
    ++top;
  // Nothing differs, so the box is written inside out: a 10 by 20 rectangle gives 10, 20, 0, 0.
  // Negative sizes are stored as 0.
  if (top >= rows) {
    bounds[0] = int16_t(rows < 0 ? 0 : rows);
    bounds[1] = int16_t(cols);
    bounds[2] = 0;
    bounds[3] = 0;
    return;
  }
  int32_t bottom = rows;
  // Row top is known to differ, so the search stops above it without testing it again, and bottom
  // ends at top + 1 or more.
  while (bottom - 1 > top && !rowDiffers(bottom - 1))
    --bottom;
  // The edges start inside out and can only move outward. Once they span the full width, no
  // further row can change them and the loop ends.
  int32_t left = cols, right = 0;
  for (int32_t r = top; r < bottom && !(left == 0 && right == cols); ++r) {
    // Just the columns left of the current edge are searched: after a hit at column 5, later rows
    // look at columns 0 to 4.
    for (int32_t c = 0; c < left; ++c)
      if (!QueryKernelsSame(at(r, c), background)) {
        left = c;
        break;
      }
    // The mirror search runs inward from the last column and stops at the current edge. As right
    // is exclusive, a hit at column 7 makes it 8.
    for (int32_t c = cols - 1; c >= right; --c)
      if (!QueryKernelsSame(at(r, c), background)) {
        right = c + 1;
        break;
      }
  }
  // Results are stored in 16 bits, so rows and columns up to 32767 can be represented.
  bounds[0] = int16_t(top);
  bounds[1] = int16_t(left);
  bounds[2] = int16_t(bottom);
  bounds[3] = int16_t(right);
}

// Bit 0 is the highest bit of the first byte. Bit 10 is in byte 1 under the mask 0x80 >> 2, or
// 0x20.
inline bool BitSet(const uint8_t* row, int64_t bit) {
  return (row[bit >> 3] & (0x80 >> (bit & 7))) != 0;
}

// Counts and sums the values whose mask entry is not zero. Results are added to *count and *sum,
// so the caller must set both beforehand and can build totals over several rectangles.
template <typename T, typename Acc>
void Masked(const void* values, const void* mask, int32_t rows, int32_t columns,
            int32_t valueRowBytes, int32_t maskRowBytes, int32_t* count, Acc* sum) {
  int32_t n = 0;
  Acc total = 0;
  if (rows > 0 && columns > 0) {
    auto* v = static_cast<const uint8_t*>(values);
    auto* m = static_cast<const uint8_t*>(mask);
    // The mask holds values of the same type as the data, so both distances are rounded alike.
    const int64_t vStep = RowStep<T>(valueRowBytes), mStep = RowStep<T>(maskRowBytes);
    for (int32_t r = 0; r < rows; ++r, v += vStep, m += mStep)
      for (int32_t c = 0; c < columns; ++c)
        if (QueryKernelsLoad<T>(m + int64_t(c) * sizeof(T)) != T(0)) {
          // A mask entry only selects; its size does not weight the value. A float mask of -0.0
          // counts as zero, while NaN selects.
          ++n;
          total += Acc(QueryKernelsLoad<T>(v + int64_t(c) * sizeof(T)));
        }
  }
  *count += n;
  *sum += total;
}

template <typename T>
int32_t NonZero(const void* data, int32_t rows, int32_t columns, int32_t rowBytes) {
  int32_t n = 0;
  EveryValue<T>(data, rows, columns, rowBytes, [&n](T v) {
    // The comparison adds 0 or 1.
    n += v != T(0);
    return true;
  });
  return n;
}

} // namespace

extern "C" {

int32_t RefBNTestBytes(const void* data, int32_t count, int32_t value) {
  // The bytes are treated as one row, so the row distance passed has no effect. A count below 1
  // answers 1.
  return AllEqual<uint8_t>(data, 1, count, count, uint8_t(value)) ? 1 : 0;
}

int32_t RefBNTestRect(const void* data, int32_t rows, int32_t columns, int32_t rowBytes,
                      int32_t value) {
  return AllEqual<uint8_t>(data, rows, columns, rowBytes, uint8_t(value)) ? 1 : 0;
}

int32_t RefBNTestRectDeep(const void* data, int32_t rows, int32_t columns, int32_t rowBytes,
                          int32_t value) {
  return AllEqual<uint16_t>(data, rows, columns, rowBytes, uint16_t(value)) ? 1 : 0;
}

int32_t RefBNTestRectFloat(const void* data, int32_t rows, int32_t columns, int32_t rowBytes,
                           float value) {
  // NaN equals nothing, so a NaN value gives 0 for any rectangle that is not empty.
  return AllEqual<float>(data, rows, columns, rowBytes, value) ? 1 : 0;
}

int32_t RefBNConstBytes(const void* data, int32_t count) {
  return RefBNConstRect(data, 1, count, count);
}

// Gives the shared byte, or -1 when the bytes differ, which cannot be mistaken for a byte in
// 0..255. An empty rectangle gives 0, the same answer as one filled with zeros.
int32_t RefBNConstRect(const void* data, int32_t rows, int32_t columns, int32_t rowBytes) {
  if (rows < 1 || columns < 1)
    return 0;
  const uint8_t first = *static_cast<const uint8_t*>(data);
  return AllEqual<uint8_t>(data, rows, columns, rowBytes, first) ? first : -1;
}

int32_t RefBNConstRect16(const void* data, int32_t rows, int32_t columns, int32_t rowBytes) {
  if (rows < 1 || columns < 1)
    return 0;
  const uint16_t first = QueryKernelsLoad<uint16_t>(static_cast<const uint8_t*>(data));
  // Widening to int32_t keeps 65535 positive and so distinct from the -1 for mixed values.
  return AllEqual<uint16_t>(data, rows, columns, rowBytes, first) ? int32_t(first) : -1;
}

float RefBNConstRectFloat(const void* data, int32_t rows, int32_t columns, int32_t rowBytes) {
  if (rows < 1 || columns < 1)
    return 0.0f;
  // If the first value is NaN it does not even equal itself, and the result is -1.0.
  const float first = QueryKernelsLoad<float>(static_cast<const uint8_t*>(data));
  return AllEqual<float>(data, rows, columns, rowBytes, first) ? first : -1.0f;
}

int32_t RefBNEqualRects(const void* first, const void* second, int32_t rows, int32_t columns,
                        int32_t firstRowBytes, int32_t secondRowBytes) {
  if (rows < 1 || columns < 1)
    return 1;
  auto* a = static_cast<const uint8_t*>(first);
  auto* b = static_cast<const uint8_t*>(second);
  // Just columns bytes of each row are compared, so padding may differ. columns is a byte width:
  // 10 values of 16 bits need 20.
  for (int32_t r = 0; r < rows; ++r, a += firstRowBytes, b += secondRowBytes)
    if (memcmp(a, b, size_t(columns)) != 0)
      return 0;
  return 1;
}

uint32_t RefBNTotalBytes(const void* data, int32_t rows, int32_t columns, int32_t rowBytes) {
  uint32_t sum = 0;
  EveryValue<uint8_t>(data, rows, columns, rowBytes, [&sum](uint8_t v) {
    // The sum is modulo 2^32. Even with every byte at 255, up to 16843009 bytes fit without
    // wrapping.
    sum += v;
    return true;
  });
  return sum;
}

uint32_t RefBNTotalBytes2(const void* data, int32_t rows, int32_t columns, int32_t columnStep,
                          int32_t rowBytes) {
  // Adjacent columns go to the byte total held in the memory table. Note the argument order: here
  // columnStep comes before rowBytes.
  if (columnStep == 1)
    return BNSlot<decltype(&RefBNTotalBytes)>(BNMemory, kBNTotalBytes)(data, rows, columns,
                                                                       rowBytes);
  uint32_t sum = 0;
  if (rows < 1 || columns < 1)
    return 0;
  auto* p = static_cast<const uint8_t*>(data);
  // Row distance and column step are both in bytes, so a step of 4 adds up one channel of
  // four-byte pixels.
  for (int32_t r = 0; r < rows; ++r, p += rowBytes)
    for (int32_t c = 0; c < columns; ++c)
      sum += p[int64_t(c) * columnStep];
  return sum;
}

uint32_t RefBNTotalMapped(const void* data, int32_t rows, int32_t columns, int32_t rowBytes,
                          const uint8_t* table) {
  uint32_t sum = 0;
  EveryValue<uint8_t>(data, rows, columns, rowBytes, [&sum, table](uint8_t v) {
    // Adds the mapped value rather than the byte itself, so the table needs an entry for each of
    // the 256 byte values.
    sum += table[v];
    return true;
  });
  return sum;
}

uint32_t RefBNTotalBits(const void* data, int32_t rows, int32_t columns, int32_t rowBytes,
                        int32_t bitOffset) {
  if (rows < 1 || columns < 1)
    return 0;
  uint32_t clear = 0;
  auto* p = static_cast<const uint8_t*>(data);
  // The same bit offset applies to every row. It may exceed 7, since BitSet finds the byte from
  // the whole position.
  for (int32_t r = 0; r < rows; ++r, p += rowBytes)
    for (int32_t c = 0; c < columns; ++c)
      clear += !BitSet(p, int64_t(bitOffset) + c);
  // Each clear bit weighs 255 and each set bit nothing, so 3 clear bits among 8 give 765.
  return clear * 255u;
}

uint32_t RefBNTotalDeep(const void* data, int32_t rows, int32_t columns, int32_t rowBytes) {
  uint32_t sum = 0;
  EveryValue<uint16_t>(data, rows, columns, rowBytes, [&sum](uint16_t v) {
    // With 16-bit values the 32-bit sum can hold 65537 entries of 65535 before it wraps.
    sum += v;
    return true;
  });
  return sum;
}

float RefBNTotalFloat(const void* data, int32_t rows, int32_t columns, int32_t rowBytes) {
  if (rows < 1 || columns < 1)
    return 0.0f;
  // Float addition depends on order, so changing how values are divided between these two sums can
  // alter the last bits of the result.
  float even = 0.0f, odd = 0.0f;
  auto* p = static_cast<const uint8_t*>(data);
  const int64_t step = RowStep<float>(rowBytes);
  // Columns are taken in groups of 8, alternating between the sums. With 21 columns, 0 to 15
  // alternate and 16 to 20 all go into even.
  const int32_t whole = columns & ~7;
  for (int32_t r = 0; r < rows; ++r, p += step) {
    int32_t c = 0;
    for (; c < whole; c += 8)
      for (int k = 0; k < 8; k += 2) {
        even += QueryKernelsLoad<float>(p + 4 * int64_t(c + k));
        odd += QueryKernelsLoad<float>(p + 4 * int64_t(c + k + 1));
      }
    for (; c < columns; ++c)
      even += QueryKernelsLoad<float>(p + 4 * int64_t(c));
  }
  return even + odd;
}

int32_t RefBNTotalNonZero(const void* data, int32_t rows, int32_t columns, int32_t rowBytes) {
  return NonZero<uint8_t>(data, rows, columns, rowBytes);
}

int32_t RefBNTotalNonZeroDeep(const void* data, int32_t rows, int32_t columns, int32_t rowBytes) {
  return NonZero<uint16_t>(data, rows, columns, rowBytes);
}

int32_t RefBNTotalNonZeroFloat(const void* data, int32_t rows, int32_t columns, int32_t rowBytes) {
  // -0.0 compares equal to zero and is not counted; NaN is.
  return NonZero<float>(data, rows, columns, rowBytes);
}

void RefBNTotalMasked(const void* values, const void* mask, int32_t rows, int32_t columns,
                      int32_t valueRowBytes, int32_t maskRowBytes, int32_t* count, uint32_t* sum) {
  Masked<uint8_t, uint32_t>(values, mask, rows, columns, valueRowBytes, maskRowBytes, count, sum);
}

void RefBNTotalMaskedDeep(const void* values, const void* mask, int32_t rows, int32_t columns,
                          int32_t valueRowBytes, int32_t maskRowBytes, int32_t* count,
                          uint32_t* sum) {
  Masked<uint16_t, uint32_t>(values, mask, rows, columns, valueRowBytes, maskRowBytes, count, sum);
}

void RefBNTotalMaskedFloat(const void* values, const void* mask, int32_t rows, int32_t columns,
                           int32_t valueRowBytes, int32_t maskRowBytes, int32_t* count,
                           float* sum) {
  // Selected floats are added in row order to a total starting at 0, and that total is then added
  // to *sum in one step.
  Masked<float, float>(values, mask, rows, columns, valueRowBytes, maskRowBytes, count, sum);
}

void RefBNFindBounds(const void* data, int32_t rows, int32_t columns, int32_t rowBytes,
                     int32_t whiteFlag, int16_t* bounds) {
  // The flag is cut to its low byte before the test, so 256 selects a background of 0, while 1
  // selects 255.
  FindBoundsOf<uint8_t>(data, rows, columns, rowBytes, uint8_t(whiteFlag) != 0 ? 255 : 0, bounds);
}

void RefBNFindBounds2(const void* data, int32_t rows, int32_t columns, int32_t rowBytes,
                      int32_t background, int16_t* bounds) {
  FindBoundsOf<uint8_t>(data, rows, columns, rowBytes, uint8_t(background), bounds);
}

void RefBNFindBounds2Deep(const void* data, int32_t rows, int32_t columns, int32_t rowBytes,
                          int32_t background, int16_t* bounds) {
  // background is reduced to its low 16 bits to match the values compared.
  FindBoundsOf<uint16_t>(data, rows, columns, rowBytes, uint16_t(background), bounds);
}

void RefBNFindBounds2Float(const void* data, int32_t rows, int32_t columns, int32_t rowBytes,
                           float background, int16_t* bounds) {
  // A NaN background differs from every value, so the box covers the full rectangle. A background
  // of 0.0 also matches -0.0.
  FindBoundsOf<float>(data, rows, columns, rowBytes, background, bounds);
}

} // extern "C"
