// BNRasterizerTable.cpp - the rasteriser suite table: all four slots filled at load.
#include "formats/kernels/path/BNRasterizer.h"

BNProc BNRasterizer[4];

namespace {

__attribute__((constructor(101))) void InstallRasterizerTable() {
  BNSetSlot(BNRasterizer, kBNTotalDown, &CTotalDown);
  BNSetSlot(BNRasterizer, kBNAverageDown, &CAverageDown);
  BNSetSlot(BNRasterizer, kBNAverageViaMask, &CAverageViaMask);
  BNSetSlot(BNRasterizer, kBNExpandUp, &CExpandUp);
}

}  // namespace
