// BNConvertColourTable.cpp - the conversion suite's palette, colour-model, map and halftone slots,
// filled at load beside the depth-conversion slots.
//
// Nothing refers to this file's kernels but the table, so the library's users
// link it by name (CMakeLists.txt asks the linker for BNInstallConvertColourSlots).
#include "formats/kernels/convert/BNPalette.h"

extern "C" void BNInstallConvertColourSlots(void) {
  BNSetSlot(BNConvert, kBNCreateHistogram, &CCreateHistogram);
  BNSetSlot(BNConvert, kBNExactPalette, &CExactPalette);
  BNSetSlot(BNConvert, kBNAdaptivePalette, &CAdaptivePalette);
  BNSetSlot(BNConvert, kBNPopularColors, &CPopularColors);
  BNSetSlot(BNConvert, kBNDetermineColorsToPin, &CDetermineColorsToPin);
  BNSetSlot(BNConvert, kBNInvertColorTable, &CInvertColorTable);
  BNSetSlot(BNConvert, kBNRGBtoIndexedNoDither, &CRGBtoIndexedNoDither);
  BNSetSlot(BNConvert, kBNRGBtoIndexedDither, &CRGBtoIndexedDither);
  BNSetSlot(BNConvert, kBNRGBtoIndexedOrdered, &CRGBtoIndexedOrdered);
  BNSetSlot(BNConvert, kBNRGBtoIndexedPattern, &CRGBtoIndexedPattern);
  BNSetSlot(BNConvert, kBNRGBtoIndexedWhite, &CRGBtoIndexedWhite);
  BNSetSlot(BNConvert, kBNConvert666, &CConvert666);
}

namespace {

__attribute__((constructor(101))) void InstallColourSlots() { BNInstallConvertColourSlots(); }

}  // namespace
