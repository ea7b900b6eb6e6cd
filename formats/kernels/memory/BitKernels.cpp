// BitKernels.cpp - bit-plane moves, inverts, flips, searches and depth conversions, and pattern
// tiling.
#include "formats/kernels/memory/BNMemory.h"

#include <algorithm>
#include <cstring>

namespace {

// Works on one-bit-deep images whose bits run from the high end of each byte, so bit 0 is mask
// 0x80 of byte 0, and also tiles patterns at several depths. Most kernels walk the area bit by bit
// through a get and a put helper, which leaves bits outside the area as they were. Moves and
// inverts split each row into leading bits, whole bytes and trailing bits, and hand the whole
// bytes to the rectangle kernels in the BNMemory table. Pattern tiling also copies through that
// table, so its slots must be filled before these kernels are called.
inline bool BitKernelsGetBit(const uint8_t* row, int64_t bit) {
  return (row[bit >> 3] & (0x80 >> (bit & 7))) != 0;
}

// Bit 10 lands in byte 1 under mask 0x80 >> 2 = 0x20. The whole byte is read and written back,
// which keeps its other seven bits but means two threads must not write different bits of the same
// byte at once.
inline void PutBit(uint8_t* row, int64_t bit, bool on) {
  const uint8_t m = uint8_t(0x80 >> (bit & 7));
  if (on)
    row[bit >> 3] |= m;
  else
    row[bit >> 3] &= uint8_t(~m);
}

// Rounds the row bytes down to a whole number of 16-bit values, so 7 becomes 6. Negative strides
// also round down: -7 becomes -8.
inline int64_t Half(int32_t rowBytes) { return int64_t(rowBytes >> 1) * 2; }
// The same for 32-bit values: 10 becomes 8.
inline int64_t Quarter(int32_t rowBytes) { return int64_t(rowBytes >> 2) * 4; }

// Each source bit is read after the previous one has been written, so source and destination may
// share bytes as long as their bits do not overlap. A column count of zero or less copies nothing,
// so callers can pass an empty lead or trail without a test.
void CopyBits(const uint8_t* s, uint8_t* d, int32_t rows, int32_t columns, int64_t sOff,
              int64_t dOff, int32_t srcRowBytes, int32_t dstRowBytes) {
  for (int32_t r = 0; r < rows; ++r, s += srcRowBytes, d += dstRowBytes)
    for (int32_t c = 0; c < columns; ++c)
      PutBit(d, dOff + c, BitKernelsGetBit(s, sOff + c));
}

void FlipBits(uint8_t* p, int32_t rows, int32_t columns, int64_t off, int32_t rowBytes) {
  for (int32_t r = 0; r < rows; ++r, p += rowBytes)
    for (int32_t c = 0; c < columns; ++c)
      PutBit(p, off + c, !BitKernelsGetBit(p, off + c));
}

// Leading bits up to the next byte boundary, whole bytes, trailing bits.
struct BitSplit {
  // lead + 8 * bytes + trail equals the column count. When the columns reach the first byte
  // boundary, lead and trail are both 0 to 7.
  int32_t lead, bytes, trail;
};
// Offset 3 with 20 columns gives lead 5, then 15 bits left: 1 whole byte and trail 7. With fewer
// columns than lead the remainder goes negative, so callers test for that before using bytes or
// trail.
inline BitSplit Split(int32_t offset, int32_t columns) {
  // The outer mask turns 8 into 0 when the offset already sits on a byte boundary.
  const int32_t lead = (8 - (offset & 7)) & 7;
  const int32_t rest = columns - lead;
  return {lead, rest / 8, rest % 8};
}

// Expects the pattern cell in the top left corner of the area and tiles it in place: first across
// the cell's own rows, then downwards by copying that finished strip. Strides are counted in
// values of T, not bytes.
template <typename T>
void ExtendPatternOf(void* data, int32_t rows, int32_t columns, int32_t patternRows,
                     int32_t patternColumns, int32_t rowBytes) {
  if (rows < 1 || columns < 1 || patternRows < 1 || patternColumns < 1)
    return;
  const int64_t stride = sizeof(T) == 1 ? rowBytes : sizeof(T) == 2 ? rowBytes >> 1 : rowBytes >> 2;
  auto* p = static_cast<T*>(data);
  for (int32_t r = 0; r < std::min(patternRows, rows); ++r) {
    T* row = p + r * stride;
    // The source may be a value this loop has just written, so k must ascend. With a 3-wide
    // pattern, column 6 copies column 3, which already holds column 0.
    for (int32_t k = patternColumns; k < columns; ++k)
      row[k] = row[k - patternColumns];
  }
  auto move = BNSlot<decltype(&RefBNBlockMove)>(BNMemory, kBNBlockMove);
  for (int32_t c = patternRows; c < rows; c += patternRows) {
    const int32_t k = std::min(patternRows, rows - c);
    // The strip moves as one run, including the padding between its rows, but stops at the last
    // row's final column so nothing past it is touched. Two rows with stride 16 and 10 columns
    // make 26 values. The byte count is passed as 32 bits, so a strip must stay below 2 GiB.
    const int64_t values = (k - 1) * stride + columns;
    move(p, p + c * stride, int32_t(values * int64_t(sizeof(T))));
  }
}

// Shared walk of the one-bit-to-deeper conversions. Both steps are in bytes, and store receives
// the start of the destination row, the column and the bit, so it decides value width and
// polarity.
template <typename Store>
void FromBits(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcBitOffset,
              int64_t srcStep, int64_t dstStep, Store store) {
  auto* s = static_cast<const uint8_t*>(src);
  auto* d = static_cast<uint8_t*>(dst);
  for (int32_t r = 0; r < rows; ++r, s += srcStep, d += dstStep)
    for (int32_t c = 0; c < columns; ++c)
      store(d, c, BitKernelsGetBit(s, int64_t(srcBitOffset) + c));
}

// Returns the position relative to bitOffset, or -1 if the range holds no such bit. The XOR with
// 0xFF turns a search for a zero into a search for a one, so a single path serves both.
int32_t FindFirst(const void* data, int16_t bitOffset, int16_t count, bool one) {
  auto* p = static_cast<const uint8_t*>(data) + (bitOffset >> 3);
  const uint8_t flip = one ? 0 : 0xFF;
  int32_t passed = 0;
  const int32_t skip = bitOffset & 7;
  if (skip) {
    // Only the 8 - skip bits of the range in this byte take part.
    const uint8_t rest = uint8_t(((*p ^ flip) << skip) & (0xFF << skip));
    if (rest) {
      // The count of leading zeros is taken over 32 bits, so 24 is subtracted for the empty upper
      // bytes. With skip 5 and byte 0x02, rest is 0x40, which has 25 leading zeros and gives
      // position 1. The count is undefined for zero, hence the test before it.
      const int32_t pos = __builtin_clz(uint32_t(rest)) - 24;
      // This is the first match, so if it lies at or beyond count, no later one can be in range.
      return pos < count ? pos : -1;
    }
    passed = 8 - skip;
    ++p;
  }
  for (; passed < count; passed += 8, ++p) {
    const uint8_t b = uint8_t(*p ^ flip);
    if (b) {
      const int32_t pos = passed + __builtin_clz(uint32_t(b)) - 24;
      return pos < count ? pos : -1;
    }
  }
  return -1;
}

} // namespace

extern "C" {

void RefBNMoveBitRect(const void* src, void* dst, int32_t rows, int32_t columns,
                      int32_t srcBitOffset, int32_t dstBitOffset, int32_t srcRowBytes,
                      int32_t dstRowBytes) {
  if (rows < 1 || columns < 1)
    return;
  auto* s = static_cast<const uint8_t*>(src);
  auto* d = static_cast<uint8_t*>(dst);
  const BitSplit sp = Split(srcBitOffset, columns);
  // Whole bytes can be moved only if both offsets have the same position within a byte, as 3 and
  // 11 do. An area that ends before the first byte boundary has no whole bytes either, and its
  // split would be negative.
  if (((srcBitOffset ^ dstBitOffset) & 7) != 0 || columns < sp.lead) {
    CopyBits(s, d, rows, columns, srcBitOffset, dstBitOffset, srcRowBytes, dstRowBytes);
    return;
  }
  CopyBits(s, d, rows, sp.lead, srcBitOffset, dstBitOffset, srcRowBytes, dstRowBytes);
  // Adding 7 before the division rounds up to the first whole byte: offset 3 starts at byte 1,
  // just after the leading bits.
  if (sp.bytes > 0)
    BNSlot<decltype(&RefBNMoveRect)>(BNMemory, kBNMoveRect)(
        s + (int64_t(srcBitOffset) + 7) / 8, d + (int64_t(dstBitOffset) + 7) / 8, rows, sp.bytes,
        srcRowBytes, dstRowBytes);
  // Column where the trailing bits begin. For offset 3 and 20 columns it is 13, which is bit 16,
  // the start of byte 2.
  const int32_t at = columns - sp.trail;
  CopyBits(s, d, rows, sp.trail, int64_t(srcBitOffset) + at, int64_t(dstBitOffset) + at,
           srcRowBytes, dstRowBytes);
}

void RefBNClearBitRect(void* data, int32_t rows, int32_t columns, int32_t bitOffset,
                       int32_t rowBytes) {
  auto* p = static_cast<uint8_t*>(data);
  for (int32_t r = 0; r < rows; ++r, p += rowBytes)
    for (int32_t c = 0; c < columns; ++c)
      PutBit(p, int64_t(bitOffset) + c, false);
}

void RefBNInvertBitRect(void* data, int32_t rows, int32_t columns, int32_t bitOffset,
                        int32_t rowBytes) {
  if (rows < 1 || columns < 1)
    return;
  auto* p = static_cast<uint8_t*>(data);
  const BitSplit sp = Split(bitOffset, columns);
  // Must come before the split is used, for the reason given at Split.
  if (columns < sp.lead) {
    FlipBits(p, rows, columns, bitOffset, rowBytes);
    return;
  }
  FlipBits(p, rows, sp.lead, bitOffset, rowBytes);
  if (sp.bytes > 0) {
    // First whole byte after the leading bits; it is passed as both source and destination, so the
    // invert kernel in the slot has to work in place.
    uint8_t* whole = p + (int64_t(bitOffset) + 7) / 8;
    BNSlot<decltype(&RefBNInvertRect)>(BNMemory, kBNInvertRect)(whole, whole, rows, sp.bytes,
                                                                rowBytes, rowBytes);
  }
  FlipBits(p, rows, sp.trail, int64_t(bitOffset) + columns - sp.trail, rowBytes);
}

// Rows and columns describe the destination, so the source is read as columns rows of rows bits
// each. The two areas must not overlap, because bits would be overwritten before they are read.
void RefBNTransposeBitRect(const void* src, void* dst, int32_t rows, int32_t columns,
                           int32_t srcBitOffset, int32_t dstBitOffset, int32_t srcRowBytes,
                           int32_t dstRowBytes) {
  auto* s = static_cast<const uint8_t*>(src);
  auto* d = static_cast<uint8_t*>(dst);
  for (int32_t i = 0; i < rows; ++i)
    for (int32_t j = 0; j < columns; ++j)
      PutBit(d + int64_t(i) * dstRowBytes, int64_t(dstBitOffset) + j,
             BitKernelsGetBit(s + int64_t(j) * srcRowBytes, int64_t(srcBitOffset) + i));
}

// A set bit becomes 0 and a clear bit 255.
void RefBNMove1to8Rect(const void* src, void* dst, int32_t rows, int32_t columns,
                       int32_t srcBitOffset, int32_t srcRowBytes, int32_t dstRowBytes) {
  FromBits(src, dst, rows, columns, srcBitOffset, srcRowBytes, dstRowBytes,
           [](uint8_t* d, int32_t c, bool set) { d[c] = set ? 0 : 255; });
}

void RefBNMove1to16Rect(const void* src, void* dst, int32_t rows, int32_t columns,
                        int32_t srcBitOffset, int32_t srcRowBytes, int32_t dstRowBytes) {
  FromBits(src, dst, rows, columns, srcBitOffset, srcRowBytes, Half(dstRowBytes),
           [](uint8_t* d, int32_t c, bool set) {
             // Full scale for these 16-bit values is 32768, not 65535. The memcpy allows a
             // destination that is not aligned to two bytes.
             const uint16_t v = set ? 0 : 32768;
             memcpy(d + 2 * int64_t(c), &v, 2);
           });
}

void RefBNMove1to32Rect(const void* src, void* dst, int32_t rows, int32_t columns,
                        int32_t srcBitOffset, int32_t srcRowBytes, int32_t dstRowBytes) {
  FromBits(src, dst, rows, columns, srcBitOffset, srcRowBytes, Quarter(dstRowBytes),
           [](uint8_t* d, int32_t c, bool set) {
             const float v = set ? 0.0f : 1.0f;
             memcpy(d + 4 * int64_t(c), &v, 4);
           });
}

// Polarity is opposite to RefBNMove1to8Rect: a set bit becomes 255.
void RefBNInvert1to8Rect(const void* src, void* dst, int32_t rows, int32_t columns,
                         int32_t srcBitOffset, int32_t srcRowBytes, int32_t dstRowBytes) {
  // The source is read in 16-bit words: its row bytes lose their low bit.
  FromBits(src, dst, rows, columns, srcBitOffset, Half(srcRowBytes), dstRowBytes,
           [](uint8_t* d, int32_t c, bool set) { d[c] = set ? 255 : 0; });
}

void RefBNMove8to1Rect(const void* src, void* dst, int32_t rows, int32_t columns,
                       int32_t dstBitOffset, int32_t srcRowBytes, int32_t dstRowBytes) {
  auto* s = static_cast<const uint8_t*>(src);
  auto* d = static_cast<uint8_t*>(dst);
  for (int32_t r = 0; r < rows; ++r, s += srcRowBytes, d += dstRowBytes)
    for (int32_t c = 0; c < columns; ++c)
      PutBit(d, int64_t(dstBitOffset) + c, s[c] < 128);
}

void RefBNMove16to1Rect(const void* src, void* dst, int32_t rows, int32_t columns,
                        int32_t dstBitOffset, int32_t srcRowBytes, int32_t dstRowBytes) {
  auto* s = static_cast<const uint8_t*>(src);
  auto* d = static_cast<uint8_t*>(dst);
  const int64_t sStep = Half(srcRowBytes);
  for (int32_t r = 0; r < rows; ++r, s += sStep, d += dstRowBytes)
    for (int32_t c = 0; c < columns; ++c) {
      uint16_t v;
      memcpy(&v, s + 2 * int64_t(c), 2);
      PutBit(d, int64_t(dstBitOffset) + c, v < 16384);
    }
}

void RefBNFlipBitsH(void* data, int32_t rows, int32_t columns, int32_t bitOffset,
                    int32_t rowBytes) {
  auto* p = static_cast<uint8_t*>(data);
  for (int32_t r = 0; r < rows; ++r, p += rowBytes)
    for (int32_t j = 0; j < columns / 2; ++j) {
      const int64_t a = int64_t(bitOffset) + j, b = int64_t(bitOffset) + columns - 1 - j;
      const bool x = BitKernelsGetBit(p, a), y = BitKernelsGetBit(p, b);
      PutBit(p, a, y);
      PutBit(p, b, x);
    }
}

void RefBNFlipBitsV(void* data, int32_t rows, int32_t columns, int32_t bitOffset,
                    int32_t rowBytes) {
  auto* p = static_cast<uint8_t*>(data);
  for (int32_t i = 0; i < rows / 2; ++i) {
    uint8_t* a = p + int64_t(i) * rowBytes;
    uint8_t* b = p + int64_t(rows - 1 - i) * rowBytes;
    for (int32_t c = 0; c < columns; ++c) {
      const int64_t k = int64_t(bitOffset) + c;
      const bool x = BitKernelsGetBit(a, k), y = BitKernelsGetBit(b, k);
      PutBit(a, k, y);
      PutBit(b, k, x);
    }
  }
}

int32_t RefBNClearBit(void* data, int16_t bitIndex) {
  auto* byte = static_cast<uint8_t*>(data) + bitIndex / 8;
  const uint8_t m = uint8_t(0x80 >> ((bitIndex % 8) & 7));
  const int32_t was = (*byte & m) != 0;
  *byte &= uint8_t(~m);
  return was;
}

int32_t RefBNFindFirstOneBit(const void* data, int16_t bitOffset, int16_t count) {
  return FindFirst(data, bitOffset, count, true);
}

int32_t RefBNFindFirstZeroBit(const void* data, int16_t bitOffset, int16_t count) {
  return FindFirst(data, bitOffset, count, false);
}

void RefBNExtendPattern(void* data, int32_t rows, int32_t columns, int32_t patternRows,
                        int32_t patternColumns, int32_t rowBytes) {
  ExtendPatternOf<uint8_t>(data, rows, columns, patternRows, patternColumns, rowBytes);
}

void RefBNExtendPatternDeep(void* data, int32_t rows, int32_t columns, int32_t patternRows,
                            int32_t patternColumns, int32_t rowBytes) {
  ExtendPatternOf<uint16_t>(data, rows, columns, patternRows, patternColumns, rowBytes);
}

void RefBNExtendPatternFloat(void* data, int32_t rows, int32_t columns, int32_t patternRows,
                             int32_t patternColumns, int32_t rowBytes) {
  ExtendPatternOf<uint32_t>(data, rows, columns, patternRows, patternColumns, rowBytes);
}

void RefBNExtendBitPattern(void* data, int32_t bitOffset, int32_t rows, int32_t columns,
                           int32_t patternRows, int32_t patternColumns, int32_t rowBytes) {
  if (rows < 1 || columns < 1 || patternRows < 1 || patternColumns < 1)
    return;
  auto move = BNSlot<decltype(&RefBNMoveBitRect)>(BNMemory, kBNMoveBitRect);
  auto* p = static_cast<uint8_t*>(data);
  const int32_t cellRows = std::min(patternRows, rows);
  for (int32_t w = patternColumns; w < columns;) {
    const int32_t width = std::min(w, columns - w);
    move(p, p, cellRows, width, bitOffset, bitOffset + w, rowBytes, rowBytes);
    w += width;
  }
  for (int32_t h = patternRows; h < rows;) {
    const int32_t count = std::min(h, rows - h);
    move(p, p + int64_t(h) * rowBytes, count, columns, bitOffset, bitOffset, rowBytes, rowBytes);
    h += count;
  }
}

} // extern "C"
