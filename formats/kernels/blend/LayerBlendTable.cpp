// LayerBlendTable.cpp - the blend suite's slots of the layer blend-mode kernels, the tool, brush and
// blend-range kernels.
#include "formats/kernels/blend/LayerBlend.h"

extern "C" void BNInstallLayerBlendSlots(void) {
  // Normal, gamma, custom-table and test modes.
  BNSetSlot(BNBlend, kBNBlend8Normal, &CBlend8Normal);
  BNSetSlot(BNBlend, kBNStandardBlend8Normal, &CStandardBlend8Normal);
  BNSetSlot(BNBlend, kBNBlend16M8Normal, &CBlend16M8Normal);
  BNSetSlot(BNBlend, kBNBlend16M16Normal, &CBlend16M16Normal);
  BNSetSlot(BNBlend, kBNBlend32M32Normal, &CBlend32M32Normal);
  BNSetSlot(BNBlend, kBNBlend8NormalGamma, &CBlend8NormalGamma);
  BNSetSlot(BNBlend, kBNBlend16M8NormalGamma, &CBlend16M8NormalGamma);
  BNSetSlot(BNBlend, kBNBlend16M16NormalGamma, &CBlend16M16NormalGamma);
  BNSetSlot(BNBlend, kBNBlend8CustomTable, &CBlend8CustomTable);
  BNSetSlot(BNBlend, kBNBlend16M8CustomTable, &CBlend16M8CustomTable);
  BNSetSlot(BNBlend, kBNBlend16M16CustomTable, &CBlend16M16CustomTable);
  BNSetSlot(BNBlend, kBNBlend32M32CustomTable, &CBlend32M32CustomTable);
  BNSetSlot(BNBlend, kBNBlend8TestHook, &CBlend8TestHook);
}
