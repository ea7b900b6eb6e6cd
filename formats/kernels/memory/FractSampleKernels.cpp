// FractSampleKernels.cpp - nearest-pixel resampling at exact rational steps.
#include "formats/kernels/memory/BNMemory.h"

#include <cstring>

namespace {

// Also moves whole BNXYZ records, so it relies on T being trivially copyable.
template <typename T> inline T FractSampleKernelsLoad(const uint8_t* p) {
  T v;
  memcpy(&v, p, sizeof v);
  return v;
}
template <typename T> inline void FractSampleKernelsStore(uint8_t* p, T v) { memcpy(p, &v, sizeof v); }

// Byte distances with the low bits cleared for the value size (1 leaves them).
inline int64_t Clear(int32_t bytes, int size) {
  // Size 1 doubles as the way to use byte steps exactly as given.
  return size == 1 ? bytes : size == 2 ? int64_t(bytes >> 1) * 2 : int64_t(bytes >> 2) * 4;
}

// The error-accumulator walk along one axis: fn(n, offset) for n below count,
// offsets in multiples of unit (bytes, or bits for the columns of a bit plane).
template <typename Fn>
void WalkAxis(int32_t count, int32_t integer, int32_t numerator, int32_t phase, int32_t denominator,
              int64_t unit, Fn fn) {
  // Sample n lies at n * integer + floor((phase + n * numerator) / denominator) units, computed
  // without division. With integer 1, numerator 1, denominator 2 and phase 0 the offsets are 0, 1,
  // 3, 4; with phase 1 they are 0, 2, 3, 5.
  int64_t off = 0;
  int32_t err = denominator - phase - 1;
  for (int32_t n = 0; n < count; ++n) {
    // Called before stepping, so the first sample is at offset 0 whatever the phase.
    fn(n, off);
    err -= numerator;
    off += int64_t(integer) * unit;
    // One carry per step is enough as long as the numerator does not exceed the denominator and
    // the phase lies in 0..denominator - 1.
    if (err < 0) {
      err += denominator;
      off += unit;
    }
  }
}

template <typename RowFn>
void WalkRows(int32_t rows, const BNFractionalStep* st, int64_t rowUnit, RowFn fn) {
  WalkAxis(rows, st->rowInteger, st->rowNumerator, st->rowPhase, st->rowDenominator, rowUnit, fn);
}

template <typename ColumnFn>
void WalkColumns(int32_t columns, const BNFractionalStep* st, int64_t colUnit, ColumnFn fn) {
  WalkAxis(columns, st->columnInteger, st->columnNumerator, st->columnPhase, st->columnDenominator,
           colUnit, fn);
}

// visit(i, k, sourceRowOffset, sourceColumnOffset) for every destination row i and column k.
template <typename Visit>
void FractSampleKernelsWalk(int32_t rows, int32_t columns, const BNFractionalStep* st, int64_t rowUnit,
          int64_t colUnit, Visit visit) {
  // The column walk restarts from its phase on each row, so the rows all sample the same columns.
  WalkRows(rows, st, rowUnit, [&](int32_t i, int64_t ro) {
    WalkColumns(columns, st, colUnit, [&](int32_t k, int64_t co) { visit(i, k, ro, co); });
  });
}

// Value kernels: source values of TS, destination values of TD, convert(TS) -> TD.
template <typename TS, typename TD, typename Convert>
void Values(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* dst, const BNFractionalStep* st,
            bool rawSteps, Convert convert) {
  auto* s = static_cast<const uint8_t*>(src->data);
  auto* d = static_cast<uint8_t*>(dst->data);
  // With rawSteps the byte steps are used unchanged; otherwise they are rounded down to a multiple
  // of the value size, separately for source and destination.
  const int ss = rawSteps ? 1 : int(sizeof(TS)), ds = rawSteps ? 1 : int(sizeof(TD));
  const int64_t sRow = Clear(src->rowBytes, ss), sCol = Clear(src->columnStep, ss);
  const int64_t dRow = Clear(dst->rowBytes, ds), dCol = Clear(dst->columnStep, ds);
  // The destination size drives the walk. The source size is not checked, so the caller must
  // choose steps that stay inside the source.
  FractSampleKernelsWalk(dst->rows, dst->columns, st, sRow, sCol, [&](int32_t i, int32_t k, int64_t ro, int64_t co) {
    FractSampleKernelsStore<TD>(d + i * dRow + k * dCol, convert(FractSampleKernelsLoad<TS>(s + ro + co)));
  });
}

template <typename T> T Same(T v) { return v; }

// Returns double so that the scaling and the added half in the callers are done in double
// precision.
inline double Clamp01(float v) { return v > 1.0f ? 1.0 : v < 0.0f ? 0.0 : double(v); }

// Bit 0 is the top bit of the first byte: bit 10 is read from byte 1 with a shift of 5.
inline bool FractSampleKernelsGetBit(const uint8_t* p, int64_t bit) { return (p[bit >> 3] >> (7 - (bit & 7))) & 1; }

// Writes bits of a destination row: gathers them per byte and merges each
// finished byte with the bits it did not write.
class BitWriter {
public:
  // The start bit may be 8 or more; Put derives the byte from it.
  BitWriter(uint8_t* row, int64_t bit) : row_(row), bit_(bit) {}
  // The last byte of a row is still pending after the final Put, so the row is complete once the
  // writer is destroyed.
  ~BitWriter() { Flush(); }
  // With write false the position moves on and the destination bit keeps its value.
  void Put(bool on, bool write = true) {
    const int64_t byte = bit_ >> 3;
    // byte_ starts at -1, so the first Put gets here and Flush does nothing.
    if (byte != byte_)
      Flush(), byte_ = byte;
    const uint8_t m = uint8_t(0x80 >> (bit_ & 7));
    if (write)
      mask_ |= m, bits_ |= on ? m : 0;
    ++bit_;
  }

private:
  void Flush() {
    // With mask 0x18, bits 0x10 and an old byte of 0xFF the result is 0x10 | 0xE7 = 0xF7. A byte
    // with no written bits is not touched at all.
    if (byte_ >= 0 && mask_)
      row_[byte_] = uint8_t(bits_ | (row_[byte_] & ~mask_));
    mask_ = bits_ = 0;
  }
  uint8_t* row_;
  int64_t bit_;
  int64_t byte_ = -1;
  uint8_t mask_ = 0, bits_ = 0;
};

} // namespace

extern "C" {

void RefBNFractSampleBytes(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* dst,
                           const BNFractionalStep* st) {
  // With numerator 0 the error stays at or above zero, so the walk moves by whole pixels and
  // integer 1 is a straight copy. If the source step is 0 the integer part has no effect and may
  // be anything.
  const bool plainColumns = st->columnNumerator == 0 &&
                            st->columnPhase == st->columnDenominator - 1 &&
                            (st->columnInteger == 1 || src->columnStep == 0);
  const bool plainRows = st->rowNumerator == 0 && st->rowPhase == st->rowDenominator - 1 &&
                         (st->rowInteger == 1 || src->rowBytes == 0);
  if (plainColumns && plainRows) {
    // Both axes must be plain for this to replace the walk, and the move is taken from the table
    // like the other shared kernels.
    BNSlot<decltype(&RefBNStepMoveRect)>(BNMemory, kBNStepMoveRect)(
        src->data, dst->data, dst->rows, dst->columns, src->rowBytes, dst->rowBytes,
        src->columnStep, dst->columnStep);
    return;
  }
  Values<uint8_t, uint8_t>(src, dst, st, true, Same<uint8_t>);
}

void RefBNFractSampleLongs(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* dst,
                           const BNFractionalStep* st) {
  // Differs from RefBNFractSample32 in using the byte steps as given, without clearing their low
  // two bits.
  Values<uint32_t, uint32_t>(src, dst, st, true, Same<uint32_t>);
}

void RefBNFractSample16(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* dst,
                        const BNFractionalStep* st) {
  Values<uint16_t, uint16_t>(src, dst, st, false, Same<uint16_t>);
}

void RefBNFractSample32(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* dst,
                        const BNFractionalStep* st) {
  // The values travel as 32-bit integers, so their bit patterns arrive unchanged.
  Values<uint32_t, uint32_t>(src, dst, st, false, Same<uint32_t>);
}

void RefBNFractSampleXYZs(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* dst,
                          const BNFractionalStep* st) {
  Values<BNXYZ, BNXYZ>(src, dst, st, true, Same<BNXYZ>);
}

void RefBNFractSample16to8(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* dst,
                           const BNFractionalStep* st) {
  // Rounds 0..32768 to 0..255: 16384 gives 128 and 32768 gives 255. Larger inputs are not clamped.
  Values<uint16_t, uint8_t>(src, dst, st, false,
                            [](uint16_t v) { return uint8_t((uint32_t(v) * 255 + 16384) >> 15); });
}

void RefBNFractSample32to8(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* dst,
                           const BNFractionalStep* st) {
  // After clamping, 0.5 gives 127.5 + 0.5 = 128, and 1.0 gives 255.5, cut to 255.
  Values<float, uint8_t>(src, dst, st, false,
                         [](float v) { return uint8_t(Clamp01(v) * 255.0 + 0.5); });
}

void RefBNFractSample32to16(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* dst,
                            const BNFractionalStep* st) {
  // 1.0 ends at 32768, not 65535, which is the full value used by the other 16-bit conversions
  // here.
  Values<float, uint16_t>(src, dst, st, false,
                          [](float v) { return uint16_t(Clamp01(v) * 32768.0 + 0.5); });
}

void RefBNFractSampleBits(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* dst,
                          const BNFractionalStep* st) {
  auto* s = static_cast<const uint8_t*>(src->data);
  auto* d = static_cast<uint8_t*>(dst->data);
  // Row offsets are in bytes but column offsets in bits, so src->columnStep is a bit count for a
  // bit plane.
  WalkRows(dst->rows, st, src->rowBytes, [&](int32_t i, int64_t ro) {
    // One writer per row: its destructor flushes the last byte before the next row begins, keeping
    // the neighbouring bits outside the rectangle.
    BitWriter out(d + int64_t(i) * dst->rowBytes, dst->bitOffset);
    WalkColumns(dst->columns, st, src->columnStep, [&](int32_t, int64_t co) {
      out.Put(FractSampleKernelsGetBit(s + ro, int64_t(src->bitOffset) + co));
    });
  });
}

void RefBNFractSample1to8(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* dst,
                          const BNFractionalStep* st) {
  auto* s = static_cast<const uint8_t*>(src->data);
  auto* d = static_cast<uint8_t*>(dst->data);
  FractSampleKernelsWalk(dst->rows, dst->columns, st, src->rowBytes, src->columnStep,
       [&](int32_t i, int32_t k, int64_t ro, int64_t co) {
         // The sense is reversed: a set bit becomes 0 and a clear bit 255.
         d[int64_t(i) * dst->rowBytes + int64_t(k) * dst->columnStep] =
             FractSampleKernelsGetBit(s + ro, int64_t(src->bitOffset) + co) ? 0 : 255;
       });
}

void RefBNFractSampleBitsXYZ(const BNPixelMemoryDesc* src, BNXYZ* dst, int32_t rows,
                             int32_t columns, const BNFractionalStep* st) {
  auto* s = static_cast<const uint8_t*>(src->data);
  FractSampleKernelsWalk(rows, columns, st, src->rowBytes, src->columnStep,
       [&](int32_t i, int32_t k, int64_t ro, int64_t co) {
         const uint16_t v = FractSampleKernelsGetBit(s + ro, int64_t(src->bitOffset) + co) ? 0 : 32768;
         // Output rows are packed, columns records apart, so dst must hold rows * columns records.
         // The first two fields are zeroed and the other three share one value.
         dst[int64_t(i) * columns + k] = BNXYZ{0, 0, v, v, v};
       });
}

void RefBNFractFindMaskBits(const BNPixelMemoryDesc* src, const BNPixelMemoryDesc* dst,
                            const BNFractionalStep* st, int32_t low, int32_t high) {
  auto* s = static_cast<const uint8_t*>(src->data);
  auto* d = static_cast<uint8_t*>(dst->data);
  // The limits are cut to their low bytes and both are inclusive: with 10 and 20, a 9 or a 21
  // fails. If low is above high, every byte fails.
  const uint8_t lo = uint8_t(low), hi = uint8_t(high);
  WalkRows(dst->rows, st, src->rowBytes, [&](int32_t i, int64_t ro) {
    BitWriter out(d + int64_t(i) * dst->rowBytes, dst->bitOffset);
    // The unit is 1, so the source is read as adjacent bytes and src->columnStep plays no part.
    WalkColumns(dst->columns, st, 1, [&](int32_t, int64_t co) {
      const uint8_t v = s[ro + co];
      out.Put(false, v < lo || v > hi); // clears failing bits, leaves the others
    });
  });
}

void RefBNFractInterleave3(const BNPixelMemoryDesc* p0, const BNPixelMemoryDesc* p1,
                           const BNPixelMemoryDesc* p2, const BNPixelMemoryDesc* dst,
                           const BNFractionalStep* st) {
  // With equal steps one pair of offsets is valid in all three planes, so a single walk can write
  // whole pixels.
  if (p0->rowBytes == p1->rowBytes && p0->rowBytes == p2->rowBytes &&
      p0->columnStep == p1->columnStep && p0->columnStep == p2->columnStep) {
    auto* a = static_cast<const uint8_t*>(p0->data);
    auto* b = static_cast<const uint8_t*>(p1->data);
    auto* c = static_cast<const uint8_t*>(p2->data);
    auto* d = static_cast<uint8_t*>(dst->data);
    FractSampleKernelsWalk(dst->rows, dst->columns, st, p0->rowBytes, p0->columnStep,
         [&](int32_t i, int32_t k, int64_t ro, int64_t co) {
           // Pixels are placed four bytes apart here whatever dst->columnStep says, while the
           // plane-by-plane path follows that step; it must be 4 for the two to agree.
           uint8_t* px = d + int64_t(i) * dst->rowBytes + 4 * int64_t(k);
           px[0] = 0, px[1] = a[ro + co], px[2] = b[ro + co], px[3] = c[ro + co];
         });
    return;
  }
  auto sample = BNSlot<decltype(&RefBNFractSampleBytes)>(BNMemory, kBNFractSampleBytes);
  const BNPixelMemoryDesc* planes[3] = {p0, p1, p2};
  for (int n = 0; n < 3; ++n) {
    // A shallow copy of the descriptor with its data pointer moved, so plane n lands in byte n + 1
    // of each pixel and dst itself is not changed.
    BNPixelMemoryDesc part = *dst;
    part.data = static_cast<uint8_t*>(dst->data) + n + 1;
    sample(planes[n], &part, st);
  }
}

void RefBNFractInterleave4(const BNPixelMemoryDesc* p0, const BNPixelMemoryDesc* p1,
                           const BNPixelMemoryDesc* p2, const BNPixelMemoryDesc* p3,
                           const BNPixelMemoryDesc* dst, const BNFractionalStep* st) {
  const BNPixelMemoryDesc* planes[4] = {p0, p1, p2, p3};
  bool same = true;
  for (int n = 1; n < 4; ++n)
    same = same && planes[n]->rowBytes == p0->rowBytes && planes[n]->columnStep == p0->columnStep;
  // Same choice as for three planes: one walk when the steps match, otherwise one sampling pass
  // per plane.
  if (same) {
    auto* d = static_cast<uint8_t*>(dst->data);
    FractSampleKernelsWalk(dst->rows, dst->columns, st, p0->rowBytes, p0->columnStep,
         [&](int32_t i, int32_t k, int64_t ro, int64_t co) {
           uint8_t* px = d + int64_t(i) * dst->rowBytes + 4 * int64_t(k);
           for (int n = 0; n < 4; ++n)
             px[n] = static_cast<const uint8_t*>(planes[n]->data)[ro + co];
         });
    return;
  }
  auto sample = BNSlot<decltype(&RefBNFractSampleBytes)>(BNMemory, kBNFractSampleBytes);
  for (int n = 0; n < 4; ++n) {
    // Plane n goes to byte n, so the four passes together fill the pixel.
    BNPixelMemoryDesc part = *dst;
    part.data = static_cast<uint8_t*>(dst->data) + n;
    sample(planes[n], &part, st);
  }
}

} // extern "C"
