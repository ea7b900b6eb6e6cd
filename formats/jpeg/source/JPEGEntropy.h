// JPEGEntropy.h - where DecodeMCUs puts the blocks it decodes.
#pragma once

#include "formats/jpeg/source/JPEGDecoder.h"

#include <cstdint>

namespace DexJPEG::Impl {

// Blocks of one streaming chunk: MCU after MCU, each scan component's H x V
// blocks in row order, 64 coefficients apiece, or only the DC coefficient
// of a one-pixel-per-block decode (`blockSize` 1).
struct ChunkBlocks {
  int16_t* coefficients[4];
  int32_t* lastIndex[4];
  uint32_t blocksPerMCU[4];
  uint32_t blockSize;

  int16_t* Block(int c, uint32_t m, int b) const {
    return coefficients[c] + (uint64_t(m) * blocksPerMCU[c] + uint32_t(b)) * blockSize;
  }
  int32_t* LastIndex(int c, uint32_t m, int b) const { return lastIndex[c] + m * blocksPerMCU[c] + uint32_t(b); }
};

// An interleaved scan into whole-image stores: consecutive MCUs of MCU row
// `mcuRow`, starting at MCU column `firstColumn`. The whole-image roads always
// run the complete transform, so last indexes go to a sink.
struct StoreMCUBlocks {
  const CoefficientStore* stores[4];
  uint8_t h[4];
  uint8_t v[4];
  uint32_t firstColumn;
  uint32_t mcuRow;
  int32_t* sink;

  int16_t* Block(int c, uint32_t m, int b) const {
    return stores[c]->Block((firstColumn + m) * h[c] + uint32_t(b) % h[c], mcuRow * v[c] + uint32_t(b) / h[c]);
  }
  int32_t* LastIndex(int, uint32_t, int) const { return sink; }
};

// A one-component scan into its store: consecutive blocks of block row `row`.
struct StoreRowBlocks {
  const CoefficientStore* store;
  uint32_t firstColumn;
  uint32_t row;
  int32_t* sink;

  int16_t* Block(int, uint32_t m, int) const { return store->Block(firstColumn + m, row); }
  int32_t* LastIndex(int, uint32_t, int) const { return sink; }
};

}  // namespace DexJPEG::Impl
