// BNRasterizer.h - the rasteriser suite: 8-bit planes between pixel resolution and a sub-pixel grid.
//
// Each destination pixel of a reduction reads a block of hf x vf source
// sub-pixels (hf across, vf down); the expansion writes each source pixel into
// such a block. Rows and columns count destination pixels for the reductions
// and source pixels for the expansion; row bytes are signed distances between
// row starts. A row or column count of 0 or less does nothing.
#pragma once

#include "formats/kernels/core/BNSuites.h"

#include <stdint.h>

extern "C" {

enum BNRasterizerSlot {
  kBNTotalDown = 0,
  kBNAverageDown = 1,
  kBNAverageViaMask = 2,
  kBNExpandUp = 3,
};

/// The block's sum modulo 256.
void CTotalDown(const uint8_t* src, uint8_t* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                int32_t dstRowBytes, int32_t hf, int32_t vf);
/// table[sum of the block]; the table holds 255 * hf * vf + 1 entries.
void CAverageDown(const uint8_t* src, uint8_t* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
                  int32_t dstRowBytes, int32_t hf, int32_t vf, const uint8_t* table);
/// The rounded average of the block's covered sub-pixels, the mask byte
/// counting them and the uncovered ones holding 255; a mask of 0 keeps the
/// destination. Counts above hf * vf wrap (unsigned arithmetic).
void CAverageViaMask(const uint8_t* src, uint8_t* dst, const uint8_t* mask, int32_t rows, int32_t columns,
                     int32_t srcRowBytes, int32_t dstRowBytes, int32_t maskRowBytes, int32_t hf, int32_t vf);
/// Writes each source pixel into its hf x vf destination block.
void CExpandUp(const uint8_t* src, uint8_t* dst, int32_t rows, int32_t columns, int32_t srcRowBytes,
               int32_t dstRowBytes, int32_t hf, int32_t vf);

}  // extern "C"
