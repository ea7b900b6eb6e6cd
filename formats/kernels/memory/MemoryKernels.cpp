// MemoryKernels.cpp - block and rectangle moves, fills, step fills, step moves and inverts (plain forms).
#include "formats/kernels/memory/BNMemory.h"

#include "formats/kernels/core/BNUnaligned.h"

#include <string.h>

using namespace BNKernels;

namespace {

using MoveRectProc = decltype(&RefBNMoveRect);
using SetRectProc = decltype(&RefBNSetRect);
using SetRectFloatProc = decltype(&RefBNSetRectFloat);

// Values of a rectangle of Ts, row distance in elements.
// The templates take T as the value type and reach memory through an
// unaligned alias of it, so callers may pass any address.
template <typename T>
void FillRect(void* to, int32_t rows, int32_t columns, ptrdiff_t rowElements, T value) {
  typedef T E __attribute__((aligned(1), may_alias));
  E* dst = static_cast<E*>(to);
  if (rows < 1 || columns < 1) return;
  // Just the first columns values of a row are written; whatever lies between them and the next
  // row start is kept.
  for (int32_t r = 0; r < rows; ++r, dst += rowElements)
    for (int32_t c = 0; c < columns; ++c) dst[c] = value;
}

// Writes one value every step elements and leaves the ones between untouched: 3 columns at step 4
// set elements 0, 4 and 8 of each row. This suits filling one channel of chunky pixels.
template <typename T>
void StepFill(void* to, int32_t rows, int32_t columns, ptrdiff_t rowElements, int32_t step, T value) {
  typedef T E __attribute__((aligned(1), may_alias));
  E* dst = static_cast<E*>(to);
  for (int32_t r = 0; r < rows; ++r, dst += rowElements) {
    E* d = dst;
    for (int32_t c = 0; c < columns; ++c, d += step) *d = value;
  }
}

// The general step move (column steps not both 1), steps in elements.
template <typename T>
void StepMove(const void* from, void* to, int32_t rows, int32_t columns, ptrdiff_t srcRowStep, ptrdiff_t dstRowStep,
              ptrdiff_t srcStep, ptrdiff_t dstStep) {
  typedef T E __attribute__((aligned(1), may_alias));
  const E* src = static_cast<const E*>(from);
  E* dst = static_cast<E*>(to);
  for (int32_t r = 0; r < rows; ++r, src += srcRowStep, dst += dstRowStep) {
    // A source step of 0 spreads the first value of each source row across the destination row. It
    // is read once per row, before that row is written.
    if (srcStep == 0) {
      const T v = *src;
      // memset can stand in just for one-byte values at adjacent destinations. For fewer than 16
      // columns the loop below gives the same bytes.
      if (sizeof(T) == 1 && dstStep == 1 && columns > 15) {
        memset(dst, static_cast<int>(v), static_cast<size_t>(columns));
        continue;
      }
      E* d = dst;
      for (int32_t c = 0; c < columns; ++c, d += dstStep) *d = v;
    } else {
      const E* s = src;
      E* d = dst;
      // Values are copied one by one in rising order, so with overlapping rectangles a value
      // written early can be read again later. The paths through memmove do not behave this way
      // within a row.
      for (int32_t c = 0; c < columns; ++c, s += srcStep, d += dstStep) *d = *s;
    }
  }
}

// Applies op to each value of a rectangle, reading an element before writing the one at the same
// index, so source and destination may be the same rectangle. Both row distances are in elements.
template <typename T, typename Op>
void MapRect(const void* from, void* to, int32_t rows, int32_t columns, ptrdiff_t srcRow, ptrdiff_t dstRow, Op op) {
  typedef T E __attribute__((aligned(1), may_alias));
  const E* src = static_cast<const E*>(from);
  E* dst = static_cast<E*>(to);
  if (rows < 1 || columns < 1) return;
  // With no padding on either side the rectangle is one run, counted in 64 bits because rows *
  // columns can exceed 32.
  if (srcRow == columns && dstRow == columns) {
    const int64_t n = int64_t(rows) * columns;
    for (int64_t i = 0; i < n; ++i) dst[i] = op(src[i]);
    return;
  }
  for (int32_t r = 0; r < rows; ++r, src += srcRow, dst += dstRow)
    for (int32_t c = 0; c < columns; ++c) dst[c] = op(src[c]);
}

}  // namespace

extern "C" {

void RefBNBlockMove(const void* src, void* dst, int32_t count) {
  // memmove allows the two ranges to overlap. The test also keeps a negative count from turning
  // into a huge size_t.
  if (count > 0) memmove(dst, src, static_cast<size_t>(count));
}

void RefBNMoveRect(const void* src, void* dst, int32_t rows, int32_t bytesPerRow, int32_t srcRowBytes,
                   int32_t dstRowBytes) {
  // Equal pointers end the call here, before the row distances are looked at.
  if (rows < 1 || bytesPerRow < 1 || src == dst) return;
  // Packed rectangles move as one block, so overlap is handled across the whole of it. The factors
  // are widened first to keep the product from overflowing int32_t.
  if (srcRowBytes == bytesPerRow && dstRowBytes == bytesPerRow) {
    memmove(dst, src, static_cast<size_t>(rows) * static_cast<size_t>(bytesPerRow));
    return;
  }
  const uint8_t* s = static_cast<const uint8_t*>(src);
  uint8_t* d = static_cast<uint8_t*>(dst);
  // Rows go from first to last, and memmove covers overlap just within the current pair. A
  // destination row that covers a later source row changes it before it is read.
  for (int32_t r = 0; r < rows; ++r, s += srcRowBytes, d += dstRowBytes) memmove(d, s, static_cast<size_t>(bytesPerRow));
}

void RefBNSetBytes(void* dst, int32_t count, int32_t value) {
  // The low byte alone counts: 0x1FF fills with 0xFF.
  if (count > 0) memset(dst, value & 0xFF, static_cast<size_t>(count));
}

void RefBNSetRect(void* dst, int32_t rows, int32_t columns, int32_t rowBytes, int32_t value) {
  if (rows < 1 || columns < 1) return;
  // Rows without padding can be filled in one call; otherwise the bytes past columns in each row
  // must be left alone.
  if (columns == rowBytes) {
    memset(dst, value & 0xFF, static_cast<size_t>(rows) * static_cast<size_t>(columns));
    return;
  }
  uint8_t* d = static_cast<uint8_t*>(dst);
  for (int32_t r = 0; r < rows; ++r, d += rowBytes) memset(d, value & 0xFF, static_cast<size_t>(columns));
}

void RefBNSetLongs(void* dst, int32_t count, int32_t b0, int32_t b1, int32_t b2, int32_t b3) {
  // Assembling the word through memory puts b0 at the lowest address whatever the processor's byte
  // order. Each argument is cut to its low 8 bits.
  const uint8_t bytes[4] = {uint8_t(b0), uint8_t(b1), uint8_t(b2), uint8_t(b3)};
  uint32_t word;
  memcpy(&word, bytes, 4);
  U32* d = static_cast<U32*>(dst);
  // count is in groups of four bytes, so a count of 3 writes 12 bytes.
  for (int32_t i = 0; i < count; ++i) d[i] = word;
}

void RefBNInvertBytes(const void* src, void* dst, int32_t count) {
  const uint8_t* s = static_cast<const uint8_t*>(src);
  uint8_t* d = static_cast<uint8_t*>(dst);
  // The complement is computed as an int, and the cast cuts it back to a byte: 0x0F becomes 0xF0.
  for (int32_t i = 0; i < count; ++i) d[i] = static_cast<uint8_t>(~s[i]);
}

void RefBNInvertRect(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                     int32_t dstRowBytes) {
  MapRect<uint8_t>(src, dst, rows, columns, srcRowBytes, dstRowBytes,
          [](uint8_t v) { return static_cast<uint8_t>(~v); });
}

void RefBNStepSetRect(void* dst, int32_t rows, int32_t columns, int32_t rowBytes, int32_t columnStep,
                      int32_t value) {
  if (rows < 1 || columns < 1) return;
  // Adjacent columns form an ordinary rectangle. The call goes through the memory table instead of
  // straight to RefBNSetRect, so the form held in that slot does the work.
  if (columnStep == 1) {
    BNSlot<SetRectProc>(BNMemory, kBNSetRect)(dst, rows, columns, rowBytes, value);
    return;
  }
  // Row distance and column step are both in bytes here, so neither is scaled.
  StepFill<uint8_t>(dst, rows, columns, rowBytes, columnStep, static_cast<uint8_t>(value));
}

void RefBNStepMoveRect(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowStep,
                       int32_t dstRowStep, int32_t srcColumnStep, int32_t dstColumnStep) {
  if (rows < 1 || columns < 1) return;
  if (srcColumnStep == 1 && dstColumnStep == 1) {
    // With one-byte values the column count is also the number of bytes per row.
    BNSlot<MoveRectProc>(BNMemory, kBNMoveRect)(src, dst, rows, columns, srcRowStep, dstRowStep);
    return;
  }
  StepMove<uint8_t>(src, dst, rows, columns, srcRowStep, dstRowStep,
           srcColumnStep, dstColumnStep);
}

// Inverts on a scale whose top is 32768: 0 gives 32768, 32768 gives 0 and 16384 stays. Larger
// inputs wrap in 16 bits, so 40000 gives 58304.
void RefBNInvertDeepRect(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                         int32_t dstRowBytes) {
  MapRect<uint16_t>(src, dst, rows, columns, srcRowBytes >> 1, dstRowBytes >> 1,
          [](uint16_t v) { return static_cast<uint16_t>(32768 - v); });
}

void RefBNSetShorts(void* dst, int32_t count, int32_t value) {
  U16* d = static_cast<U16*>(dst);
  // Keeps the low 16 bits of value, so 0x12345 stores 0x2345.
  for (int32_t i = 0; i < count; ++i) d[i] = static_cast<uint16_t>(value);
}

void RefBNSetRectDeep(void* dst, int32_t rows, int32_t columns, int32_t rowBytes, int32_t value) {
  FillRect<uint16_t>(dst, rows, columns, rowBytes >> 1, static_cast<uint16_t>(value));
}

void RefBNStepMoveRectDeep(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowStep,
                           int32_t dstRowStep, int32_t srcColumnStep, int32_t dstColumnStep) {
  if (rows < 1 || columns < 1) return;
  if (srcColumnStep == 1 && dstColumnStep == 1) {
    // This function takes its steps in 16-bit values while the rectangle move counts bytes, so the
    // width and both row steps are doubled: 10 columns at a step of 16 become 20 bytes at 32.
    BNSlot<MoveRectProc>(BNMemory, kBNMoveRect)(src, dst, rows, columns * 2, srcRowStep * 2, dstRowStep * 2);
    return;
  }
  // The row steps are already in elements and are passed unshifted, unlike the rowBytes arguments
  // of the fills.
  StepMove<uint16_t>(src, dst, rows, columns, srcRowStep, dstRowStep,
           srcColumnStep, dstColumnStep);
}

void RefBNStepSetRectDeep(void* dst, int32_t rows, int32_t columns, int32_t rowBytes, int32_t columnStep,
                          int32_t value) {
  if (rows < 1 || columns < 1) return;
  if (columnStep == 1) {
    // rowBytes is handed on in bytes, because the deep fill halves it itself; halving it here too
    // would put rows at half their distance.
    BNSlot<SetRectProc>(BNMemory, kBNSetRectDeep)(dst, rows, columns, rowBytes, value);
    return;
  }
  StepFill<uint16_t>(dst, rows, columns, rowBytes >> 1, columnStep, static_cast<uint16_t>(value));
}

void RefBNSetXYZs(void* dst, int32_t count, const BNXYZ* record) {
  uint64_t word;
  // Takes the first 8 bytes of the record as one word before anything is written, so the record
  // may lie inside the destination.
  memcpy(&word, record, 8);
  U64* d = static_cast<U64*>(dst);
  for (int32_t i = 0; i < count; ++i) d[i] = word;
}

void RefBNOrLongs(void* dst, int32_t count, uint32_t mask) {
  U32* d = static_cast<U32*>(dst);
  // Bits can be set but not cleared: a mask of 0xFF000000 forces the top byte and keeps the lower
  // 24 bits.
  for (int32_t i = 0; i < count; ++i) d[i] |= mask;
}

void RefBNSetRectFloat(void* dst, int32_t rows, int32_t columns, int32_t rowBytes, float value) {
  uint32_t bits;
  // The float is turned into its bit pattern so that the 32-bit integer fill can store it
  // unchanged, -0.0 and NaN included.
  memcpy(&bits, &value, 4);
  FillRect<uint32_t>(dst, rows, columns, rowBytes >> 2, bits);
}

void RefBNStepMoveRectFloat(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowStep,
                            int32_t dstRowStep, int32_t srcColumnStep, int32_t dstColumnStep) {
  if (rows < 1 || columns < 1) return;
  if (srcColumnStep == 1 && dstColumnStep == 1) {
    // Float steps count 4-byte values, so width and row steps are multiplied by 4 for the byte
    // move.
    BNSlot<MoveRectProc>(BNMemory, kBNMoveRect)(src, dst, rows, columns * 4, srcRowStep * 4, dstRowStep * 4);
    return;
  }
  StepMove<uint32_t>(src, dst, rows, columns, srcRowStep, dstRowStep,
           srcColumnStep, dstColumnStep);
}

void RefBNStepSetRectFloat(void* dst, int32_t rows, int32_t columns, int32_t rowBytes, int32_t columnStep,
                           float value) {
  if (rows < 1 || columns < 1) return;
  if (columnStep == 1) {
    // The value goes on as a float, since this slot has the signature of RefBNSetRectFloat and
    // does its own conversion to bits.
    BNSlot<SetRectFloatProc>(BNMemory, kBNSetRectFloat)(dst, rows, columns, rowBytes, value);
    return;
  }
  uint32_t bits;
  memcpy(&bits, &value, 4);
  // rowBytes becomes a count of 32-bit values here, but columnStep is one already.
  StepFill<uint32_t>(dst, rows, columns, rowBytes >> 2, columnStep, bits);
}

void RefBNSetFloats(void* dst, int32_t count, float value) {
  uint32_t bits;
  memcpy(&bits, &value, 4);
  U32* d = static_cast<U32*>(dst);
  for (int32_t i = 0; i < count; ++i) d[i] = bits;
}

void RefBNInvertRectFloat(const void* src, void* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                          int32_t dstRowBytes) {
  // This needs real float values, not bit patterns, because it does arithmetic. Nothing is
  // clamped: 0.25 gives 0.75 and 1.5 gives -0.5.
  MapRect<float>(src, dst, rows, columns, srcRowBytes >> 2, dstRowBytes >> 2,
          [](float v) { return 1.0f - v; });
}

void RefBNSet32Bit(void* dst, int32_t count, uint32_t value) {
  U32* d = static_cast<U32*>(dst);
  for (int32_t i = 0; i < count; ++i) d[i] = value;
}

void RefBNSetRect32Bit(void* dst, int32_t rows, int32_t columns, int32_t rowBytes, uint32_t value) {
  // Distance is cut down to whole 32-bit values, so a rowBytes of 42 steps 40 bytes.
  FillRect<uint32_t>(dst, rows, columns, rowBytes >> 2, value);
}

}  // extern "C"
