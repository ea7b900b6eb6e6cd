// TipStoreKernels.cpp - defining, finding, filling, loading and saving brush tips.
#include "formats/kernels/convert/BNConvert.h"
#include "formats/kernels/paint/PaintForms.h"

using namespace bnpaint;

namespace {

/// The byte offset of a column: times 4 at depth 32, times 2 at depth 16.
int32_t ColumnBytes(int32_t column, int32_t depth) {
  // Any depth other than 32 or 16 counts as one byte per sample: column 5 is byte 20 at depth 32,
  // byte 10 at depth 16 and byte 5 otherwise.
  return depth == 32 ? column * 4 : depth == 16 ? column * 2 : column;
}

/// The four-plane kernels' rule: doubled at depth 16, unchanged otherwise.
int32_t ColumnBytes4(int32_t column, int32_t depth) { return depth == 16 ? column * 2 : column; }

// Tips lie back to back, tipBytes apart, and rows rowBytes apart inside a tip. The products are
// taken in 64 bits, so a high tip number does not overflow the offset. The column must already be
// in bytes, and neither tip, row nor column is checked against the record.
uint8_t* TipStart(const TipSet* record, int32_t tip, int32_t row, int32_t columnBytes) {
  return record->base + int64_t(tip) * record->tipBytes + int64_t(row) * record->rowBytes +
         columnBytes;
}

// Copies one rectangle per plane from the caller into consecutive tips: src[k] goes to tip + k.
// The depth is the caller's argument, not record->depth; the record supplies only the address and
// the strides.
void LoadPlanes(int32_t tip, int32_t row, int32_t columnBytes, int32_t rows, int32_t columns,
                const void* const* src, int32_t planes, int32_t srcRowBytes, int32_t depth,
                const TipSet* record) {
  // The flush covers every tip of the group and comes before the first byte is moved.
  Flush(tip, planes, record);
  // The row length is in bytes: 10 columns are 40 bytes at depth 32 and 10 bytes at depth 8. A
  // depth below 8 would give a length of 0.
  const int32_t rowLength = columns * (depth >> 3);
  for (int32_t k = 0; k < planes; ++k)
    MoveRect(src[k], TipStart(record, tip + k, row, columnBytes), rows, rowLength, srcRowBytes,
             record->rowBytes);
}

// The mirror of LoadPlanes: tip + k goes to dst[k], so the record's row bytes become the source
// stride and the caller's the destination stride.
void SavePlanes(int32_t tip, int32_t row, int32_t columnBytes, int32_t rows, int32_t columns,
                void* const* dst, int32_t planes, int32_t dstRowBytes, int32_t depth,
                const TipSet* record) {
  // Saving flushes too, before the tips' memory is read.
  Flush(tip, planes, record);
  const int32_t rowLength = columns * (depth >> 3);
  for (int32_t k = 0; k < planes; ++k)
    MoveRect(TipStart(record, tip + k, row, columnBytes), dst[k], rows, rowLength, record->rowBytes,
             dstRowBytes);
}

} // namespace

extern "C" {

// Describes the caller's block to the other kernels. It neither allocates nor clears it, so the
// block must outlive the use of the record. The number of tips is not recorded, which is why no
// kernel here can range-check a tip.
void RefBNDefineTips(void* base, int32_t rows, int32_t userValue1, int32_t rowBytes,
                     int32_t userValue2, int32_t depth, TipSet* record) {
  record->base = static_cast<uint8_t*>(base);
  record->rows = rows;
  record->userValue1 = userValue1;
  record->rowBytes = rowBytes;
  record->userValue2 = userValue2;
  // The distance from one tip to the next: 64 rows of 80 bytes put tips 5120 bytes apart. The
  // product is taken in 32 bits and must fit.
  record->tipBytes = rows * rowBytes;
  record->depth = depth;
}

// Nothing to release, because RefBNDefineTips allocates nothing.
void RefBNFreeTips(void) {}

// Empty because the kernels here work directly on the caller's memory and hold nothing back.
void RefBNFlushTips(int32_t, int32_t, const TipSet*) {}

// Gives direct access to a tip's first byte. The caller must step rows by the returned row bytes;
// the depth is narrowed to 16 bits.
void RefBNFindTip(int32_t tip, void** start, int32_t* rowBytes, int16_t* depth,
                  const TipSet* record) {
  *start = record->base + int64_t(tip) * record->tipBytes;
  *rowBytes = record->rowBytes;
  *depth = int16_t(record->depth);
}

// Fills the whole tip, any padding at the row ends included, with an 8-bit value converted to the
// record's depth.
void RefBNSetTip(int32_t tip, int32_t value, const TipSet* record) {
  Flush(tip, 1, record);
  uint8_t* start = record->base + int64_t(tip) * record->tipBytes;
  if (record->depth == 32) {
    BNSlot<decltype(&RefBNSetFloats)>(BNMemory, kBNSetFloats)(start, record->tipBytes / 4,
                                                              float(value & 255) * kInv255);
  } else if (record->depth == 16) {
    // Maps 0..255 onto 0..32768, so 255 gives exactly 32768 and 128 gives 16448. The 64-bit
    // product keeps the multiplication from overflowing. Unlike the other two branches this one
    // does not mask the value to 8 bits first.
    const int32_t sample = int32_t(uint16_t((int64_t(value) * 32768 + 127) / 255));
    BNSlot<decltype(&RefBNSetShorts)>(BNMemory, kBNSetShorts)(start, record->tipBytes / 2, sample);
  } else {
    SetBytes(start, record->tipBytes, value & 255);
  }
}

// Writes tipBytes / 4 floats without looking at record->depth, so it suits only tips that hold
// 32-bit float samples.
void RefBNSetTipFloat(int32_t tip, float value, const TipSet* record) {
  Flush(tip, 1, record);
  BNSlot<decltype(&RefBNSetFloats)>(BNMemory, kBNSetFloats)(
      record->base + int64_t(tip) * record->tipBytes, record->tipBytes / 4, value);
}

// A single tip is the one-plane case: the address of the src parameter serves as a list with one
// entry.
void RefBNLoadTip(int32_t tip, int32_t row, int32_t column, int32_t rows, int32_t columns,
                  const void* src, int32_t srcRowBytes, int16_t depth, const TipSet* record) {
  LoadPlanes(tip, row, ColumnBytes(column, depth), rows, columns, &src, 1, srcRowBytes, depth,
             record);
}

void RefBNSaveTip(int32_t tip, int32_t row, int32_t column, int32_t rows, int32_t columns,
                  void* dst, int32_t dstRowBytes, int16_t depth, const TipSet* record) {
  SavePlanes(tip, row, ColumnBytes(column, depth), rows, columns, &dst, 1, dstRowBytes, depth,
             record);
}

// The three sources land in tip, tip + 1 and tip + 2, at the same row and column, and share one
// source stride.
void RefBNLoad3Tips(int32_t tip, int32_t row, int32_t column, int32_t rows, int32_t columns,
                    const void* src0, const void* src1, const void* src2, int32_t srcRowBytes,
                    int16_t depth, const TipSet* record) {
  const void* src[] = {src0, src1, src2};
  LoadPlanes(tip, row, ColumnBytes(column, depth), rows, columns, src, 3, srcRowBytes, depth,
             record);
}

// Takes its column offset from ColumnBytes4, not from ColumnBytes as the one- and three-plane
// kernels do.
void RefBNLoad4Tips(int32_t tip, int32_t row, int32_t column, int32_t rows, int32_t columns,
                    const void* src0, const void* src1, const void* src2, const void* src3,
                    int32_t srcRowBytes, int16_t depth, const TipSet* record) {
  const void* src[] = {src0, src1, src2, src3};
  LoadPlanes(tip, row, ColumnBytes4(column, depth), rows, columns, src, 4, srcRowBytes, depth,
             record);
}

void RefBNSave3Tips(int32_t tip, int32_t row, int32_t column, int32_t rows, int32_t columns,
                    void* dst0, void* dst1, void* dst2, int32_t dstRowBytes, int16_t depth,
                    const TipSet* record) {
  void* dst[] = {dst0, dst1, dst2};
  SavePlanes(tip, row, ColumnBytes(column, depth), rows, columns, dst, 3, dstRowBytes, depth,
             record);
}

void RefBNSave4Tips(int32_t tip, int32_t row, int32_t column, int32_t rows, int32_t columns,
                    void* dst0, void* dst1, void* dst2, void* dst3, int32_t dstRowBytes,
                    int16_t depth, const TipSet* record) {
  void* dst[] = {dst0, dst1, dst2, dst3};
  SavePlanes(tip, row, ColumnBytes4(column, depth), rows, columns, dst, 4, dstRowBytes, depth,
             record);
}

// Converts three planes into one gray tip. The column is used as a byte offset unscaled, so the
// tip must hold 8-bit samples.
void RefBNLoadRGBTip(int32_t tip, int32_t row, int32_t column, int32_t rows, int32_t columns,
                     const void* red, const void* green, const void* blue, int32_t srcRowBytes,
                     const TipSet* record) {
  Flush(tip, 1, record);
  BNSlot<decltype(&RefBNRGBtoGray3)>(BNConvert, kBNRGBtoGray3)(
      red, green, blue, TipStart(record, tip, row, column), rows, columns, srcRowBytes,
      record->rowBytes);
}

void RefBNLoadCMYKTip(int32_t tip, int32_t row, int32_t column, int32_t rows, int32_t columns,
                      const void* cyan, const void* magenta, const void* yellow, const void* black,
                      int32_t srcRowBytes, const TipSet* record) {
  Flush(tip, 1, record);
  BNSlot<decltype(&RefBNCMYKtoGray3)>(BNConvert, kBNCMYKtoGray3)(
      cyan, magenta, yellow, black, TipStart(record, tip, row, column), rows, columns, srcRowBytes,
      record->rowBytes);
}

// Expands one-bit source pixels to one byte each in the tip; bitOffset goes to the move kernel
// unchanged.
void RefBNLoadBitTip(int32_t tip, int32_t row, int32_t column, int32_t rows, int32_t columns,
                     const void* bits, int32_t bitOffset, int32_t srcRowBytes,
                     const TipSet* record) {
  Flush(tip, 1, record);
  BNSlot<decltype(&RefBNMove1to8Rect)>(BNMemory, kBNMove1to8Rect)(
      bits, TipStart(record, tip, row, column), rows, columns, bitOffset, srcRowBytes,
      record->rowBytes);
}

// The reverse of RefBNLoadBitTip: the tip is now the source, so the two strides change places in
// the call.
void RefBNSaveBitTip(int32_t tip, int32_t row, int32_t column, int32_t rows, int32_t columns,
                     void* bits, int32_t bitOffset, int32_t dstRowBytes, const TipSet* record) {
  Flush(tip, 1, record);
  BNSlot<decltype(&RefBNMove8to1Rect)>(BNMemory, kBNMove8to1Rect)(
      TipStart(record, tip, row, column), bits, rows, columns, bitOffset, record->rowBytes,
      dstRowBytes);
}

int32_t RefBNPaintDirect(void) { return 0; }

} // extern "C"
