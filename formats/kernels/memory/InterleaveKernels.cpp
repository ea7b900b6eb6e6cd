// InterleaveKernels.cpp - planar/chunky interleaves, byte swaps and ARGB channel kernels (plain forms).
#include "formats/kernels/memory/BNMemory.h"

#include "formats/kernels/core/BNUnaligned.h"

using namespace BNKernels;

namespace {

// Chunky pixels of four Ts from up to four planes; a null plane gives zero.
// T is the value type; memory is reached through an unaligned alias of it.
template <typename T>
void InterleaveKernelsInterleave(const void* q0, const void* q1, const void* q2, const void* q3, void* to, int32_t rows,
                int32_t columns, ptrdiff_t planeRow, ptrdiff_t dstRow, bool leadingZero) {
  // The alias has alignment 1 and may alias other types, so planes and pixels may start at any
  // address and have been written as some other type.
  typedef T E __attribute__((aligned(1), may_alias));
  const E *p0 = static_cast<const E*>(q0), *p1 = static_cast<const E*>(q1), *p2 = static_cast<const E*>(q2),
          *p3 = static_cast<const E*>(q3);
  E* dst = static_cast<E*>(to);
  if (rows < 1 || columns < 1) return;
  for (int32_t r = 0; r < rows; ++r) {
    // planeRow counts values of T, not bytes. Being ptrdiff_t, it also widens the product, so a
    // tall image does not overflow 32 bits here.
    const ptrdiff_t po = r * planeRow;
    // dstRow counts single values rather than pixels: tightly packed rows of 10 pixels need a
    // dstRow of 40.
    E* d = dst + r * dstRow;
    for (int32_t c = 0; c < columns; ++c, d += 4) {
      // The zero comes from this flag, not from a test of the pointers. With it set, p3 is never
      // read, which is why the 3-to-4 callers may pass nullptr there; with it clear, all four
      // planes must be readable.
      if (leadingZero) {
        d[0] = T(0);
        d[1] = p0[po + c];
        d[2] = p1[po + c];
        d[3] = p2[po + c];
      } else {
        d[0] = p0[po + c];
        d[1] = p1[po + c];
        d[2] = p2[po + c];
        d[3] = p3[po + c];
      }
    }
  }
}

// Planes from chunky pixels of four Ts: values first..first+n-1 of each pixel.
template <typename T>
void InterleaveKernelsDeInterleave(const void* from, void* const* to, int n, int first, int32_t rows, int32_t columns,
                  ptrdiff_t srcRow, ptrdiff_t planeRow) {
  typedef T E __attribute__((aligned(1), may_alias));
  const E* src = static_cast<const E*>(from);
  // Just the first n entries are filled. The others stay null and are not touched, since the copy
  // loop below stops at n as well.
  E* planes[4] = {};
  for (int k = 0; k < n; ++k) planes[k] = static_cast<E*>(to[k]);
  if (rows < 1 || columns < 1) return;
  for (int32_t r = 0; r < rows; ++r) {
    const E* s = src + r * srcRow;
    const ptrdiff_t po = r * planeRow;
    // first + k has to stay within 0..3. With first 1 and n 3, values 1, 2 and 3 of a pixel go to
    // planes 0, 1 and 2, and value 0 is skipped.
    for (int32_t c = 0; c < columns; ++c, s += 4)
      for (int k = 0; k < n; ++k) planes[k][po + c] = s[first + k];
  }
}

// Reverses the order of the four bytes: 0x11223344 becomes 0x44332211.
uint32_t Reverse32(uint32_t v) { return __builtin_bswap32(v); }

}  // namespace

extern "C" {

void RefBNInterleave3to4(const void* p0, const void* p1, const void* p2, void* dst, int32_t rows, int32_t columns,
                         int32_t planeRowBytes, int32_t dstRowBytes) {
  // The destination distance is rounded down to whole four-byte pixels, so 43 becomes 40, while
  // the plane distance is used as given because a plane value is one byte.
  InterleaveKernelsInterleave<uint8_t>(p0, p1, p2, nullptr, dst, rows, columns, planeRowBytes,
             dstRowBytes & ~3, true);
}

void RefBNInterleave4to4(const void* p0, const void* p1, const void* p2, const void* p3, void* dst, int32_t rows,
                         int32_t columns, int32_t planeRowBytes, int32_t dstRowBytes) {
  // Here p0 supplies byte 0 of each pixel, where the three-plane form writes zero.
  InterleaveKernelsInterleave<uint8_t>(p0, p1, p2, p3, dst, rows, columns, planeRowBytes,
             dstRowBytes & ~3, false);
}

void RefBNDeInterleave4to3(const void* src, void* p0, void* p1, void* p2, int32_t rows, int32_t columns,
                           int32_t srcRowBytes, int32_t planeRowBytes) {
  void* planes[3] = {p0, p1, p2};
  // Starting at value 1 drops the leading byte of each pixel, the one RefBNInterleave3to4 fills
  // with zero. The count of 3 must match the size of the planes array.
  InterleaveKernelsDeInterleave<uint8_t>(src, planes, 3, 1, rows, columns, srcRowBytes & ~3, planeRowBytes);
}

void RefBNDeInterleave4to4(const void* src, void* p0, void* p1, void* p2, void* p3, int32_t rows, int32_t columns,
                           int32_t srcRowBytes, int32_t planeRowBytes) {
  void* planes[4] = {p0, p1, p2, p3};
  // All four bytes are kept, so this undoes RefBNInterleave4to4 when the row distances agree.
  InterleaveKernelsDeInterleave<uint8_t>(src, planes, 4, 0, rows, columns, srcRowBytes & ~3, planeRowBytes);
}

void RefBNInterleave3to4Deep(const void* p0, const void* p1, const void* p2, void* dst, int32_t rows,
                             int32_t columns, int32_t planeRowBytes, int32_t dstRowBytes) {
  // Distances arrive in bytes but the template steps in 16-bit values, so both are halved. An odd
  // distance loses its last byte: 101 gives 50 values, or 100 bytes. columns remains a pixel
  // count.
  InterleaveKernelsInterleave<uint16_t>(p0, p1, p2, nullptr, dst, rows, columns, planeRowBytes >> 1,
             dstRowBytes >> 1, true);
}

void RefBNDeInterleave4to3Deep(const void* src, void* p0, void* p1, void* p2, int32_t rows, int32_t columns,
                               int32_t srcRowBytes, int32_t planeRowBytes) {
  void* planes[3] = {p0, p1, p2};
  // The source distance is halved into 16-bit values, not into pixels, because the template
  // multiplies it by the row number directly.
  InterleaveKernelsDeInterleave<uint16_t>(src, planes, 3, 1, rows, columns, srcRowBytes >> 1, planeRowBytes >> 1);
}

void RefBNInterleave4to4Deep(const void* p0, const void* p1, const void* p2, const void* p3, void* dst,
                             int32_t rows, int32_t columns, int32_t planeRowBytes, int32_t dstRowBytes) {
  InterleaveKernelsInterleave<uint16_t>(p0, p1, p2, p3, dst, rows, columns, planeRowBytes >> 1,
             dstRowBytes >> 1, false);
}

void RefBNDeInterleave4to4Deep(const void* src, void* p0, void* p1, void* p2, void* p3, int32_t rows,
                               int32_t columns, int32_t srcRowBytes, int32_t planeRowBytes) {
  void* planes[4] = {p0, p1, p2, p3};
  InterleaveKernelsDeInterleave<uint16_t>(src, planes, 4, 0, rows, columns, srcRowBytes >> 1, planeRowBytes >> 1);
}

// Float planes move as 32-bit patterns; the leading value is 0.0 (all bits clear).
void RefBNInterleave3to4Float(const void* p0, const void* p1, const void* p2, void* dst, int32_t rows,
                              int32_t columns, int32_t planeRowBytes, int32_t dstRowBytes) {
  // Moving uint32_t instead of float keeps each bit pattern, NaN payloads included. Byte distances
  // are divided by 4 to give 32-bit steps.
  InterleaveKernelsInterleave<uint32_t>(p0, p1, p2, nullptr, dst, rows, columns, planeRowBytes >> 2,
             dstRowBytes >> 2, true);
}

void RefBNDeInterleave4to3Float(const void* src, void* p0, void* p1, void* p2, int32_t rows, int32_t columns,
                                int32_t srcRowBytes, int32_t planeRowBytes) {
  void* planes[3] = {p0, p1, p2};
  // The first 32-bit value of each pixel is skipped unread, whatever it holds.
  InterleaveKernelsDeInterleave<uint32_t>(src, planes, 3, 1, rows, columns, srcRowBytes >> 2, planeRowBytes >> 2);
}

void RefBNDeInterleave4to4Float(const void* src, void* p0, void* p1, void* p2, void* p3, int32_t rows,
                                int32_t columns, int32_t srcRowBytes, int32_t planeRowBytes) {
  void* planes[4] = {p0, p1, p2, p3};
  InterleaveKernelsDeInterleave<uint32_t>(src, planes, 4, 0, rows, columns, srcRowBytes >> 2, planeRowBytes >> 2);
}

void RefBNSwab16(void* data, int32_t count) {
  U16* d = static_cast<U16*>(data);
  // count is a number of 16-bit values, not bytes, and zero or less leaves the data alone. 0x1234
  // becomes 0x3412.
  for (int32_t i = 0; i < count; ++i) d[i] = __builtin_bswap16(d[i]);
}

void RefBNSwab24(void* data, int32_t count) {
  uint8_t* d = static_cast<uint8_t*>(data);
  for (int32_t i = 0; i < count; ++i, d += 3) {
    // Exchanging the outer bytes is enough to reverse three; the middle one stays. The first byte
    // is saved because the next line overwrites it: 1, 2, 3 becomes 3, 2, 1.
    const uint8_t t = d[0];
    d[0] = d[2];
    d[2] = t;
  }
}

void RefBNSwab32(void* data, int32_t count) {
  U32* d = static_cast<U32*>(data);
  for (int32_t i = 0; i < count; ++i) d[i] = Reverse32(d[i]);
}

void RefBNSwab64(void* data, int32_t count) {
  U64* d = static_cast<U64*>(data);
  for (int32_t i = 0; i < count; ++i) d[i] = __builtin_bswap64(d[i]);
}

void RefBNSetOpaqueSwabARGB32(void* data, int32_t count) {
  U32* d = static_cast<U32*>(data);
  // The OR has to follow the swap, as it sets the top byte of the swapped value: 0x11223344 turns
  // into 0x44332211 and then 0xFF332211. The lowest source byte is therefore lost.
  for (int32_t i = 0; i < count; ++i) d[i] = Reverse32(d[i]) | 0xFF000000u;
}

void RefBNSetOpaqueSwabARGB32Rect(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                                  int32_t dstRowBytes) {
  if (rows < 1 || columns < 1) return;
  // Steps are in 32-bit values because s and d are 32-bit pointers; low bits of a distance that is
  // not a multiple of 4 are dropped.
  const ptrdiff_t sr = srcRowBytes >> 2, dr = dstRowBytes >> 2;
  const U32* s = static_cast<const U32*>(src);
  U32* d = static_cast<U32*>(dst);
  for (int32_t r = 0; r < rows; ++r, s += sr, d += dr)
    for (int32_t c = 0; c < columns; ++c) d[c] = Reverse32(s[c]) | 0xFF000000u;
}

// Same walk as the swabbing form but with the byte order kept, so 0x11223344 becomes 0xFF223344.
// Each result depends on one source value at the same place, so src and dst may be the same
// rectangle with equal row distances.
void RefBNSetOpaqueARGB32Rect(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                              int32_t dstRowBytes) {
  if (rows < 1 || columns < 1) return;
  const ptrdiff_t sr = srcRowBytes >> 2, dr = dstRowBytes >> 2;
  const U32* s = static_cast<const U32*>(src);
  U32* d = static_cast<U32*>(dst);
  for (int32_t r = 0; r < rows; ++r, s += sr, d += dr)
    for (int32_t c = 0; c < columns; ++c) d[c] = s[c] | 0xFF000000u;
}

void RefBNGammaCorrectionRGBA(void* data, int32_t rows, int32_t columns, const uint8_t* table, int32_t rowBytes) {
  if (rows < 1 || columns < 1) return;
  uint8_t* row = static_cast<uint8_t*>(data);
  // row advances by the full byte distance, with no rounding to whole pixels, and p restarts from
  // it so that padding after the last column is skipped.
  for (int32_t r = 0; r < rows; ++r, row += rowBytes) {
    uint8_t* p = row;
    for (int32_t c = 0; c < columns; ++c, p += 4) {
      // One table serves the first three bytes and must have 256 entries, since a byte can index
      // any of them. The fourth byte of the pixel is left as it was.
      p[0] = table[p[0]];
      p[1] = table[p[1]];
      p[2] = table[p[2]];
    }
  }
}

}  // extern "C"
