// BNConvertTable.cpp - the conversion suite table, filled at load.
#include "formats/kernels/convert/BNConvert.h"

// Holds the suite's 78 kernel pointers and fills the gray and depth-conversion ones at load.
// Static storage is zeroed before constructors run, so a slot that nobody sets stays null.
// BNConvertColourTable.cpp fills further slots from a constructor of the same priority; the order
// of the two does not matter, since each writes under its own slot names.
BNProc BNConvert[78];

namespace {

// Priority 101 comes before default-priority initialisers in the same binary, so those already
// find these slots filled.
__attribute__((constructor(101))) void InstallConvertTable() {
  BNSetSlot(BNConvert, kBNRGBtoGray, &RefBNRGBtoGray);
  BNSetSlot(BNConvert, kBNRGBtoGray3, &RefBNRGBtoGray3);
  BNSetSlot(BNConvert, kBNCMYKtoGray3, &RefBNCMYKtoGray3);
  BNSetSlot(BNConvert, kBNRGB48toRGB24, &CRGB48toRGB24);
  BNSetSlot(BNConvert, kBNGray16toGray8, &CGray16toGray8);
  BNSetSlot(BNConvert, kBNGray8toGray16, &CGray8toGray16);
  BNSetSlot(BNConvert, kBNScaledGray16toGray16, &CScaledGray16toGray16);
  BNSetSlot(BNConvert, kBNStepComp16to8, &CStepComp16to8);
  BNSetSlot(BNConvert, kBNStepComp8to16, &CStepComp8to16);
  BNSetSlot(BNConvert, kBNClipDeepRect, &CClipDeepRect);
  BNSetSlot(BNConvert, kBNRGBtoGray3Deep, &RefBNRGBtoGray3Deep);
  BNSetSlot(BNConvert, kBNCMYKtoGray3Deep, &RefBNCMYKtoGray3Deep);
  BNSetSlot(BNConvert, kBNScaledStepGray16toGray16, &RefBNScaledStepGray16toGray16);
  BNSetSlot(BNConvert, kBNGray32toGray8, &CGray32toGray8);
  BNSetSlot(BNConvert, kBNGray32toGray16, &CGray32toGray16);
  BNSetSlot(BNConvert, kBNGray8toGray32, &CGray8toGray32);
  BNSetSlot(BNConvert, kBNGray16toGray32, &CGray16toGray32);
  BNSetSlot(BNConvert, kBNStepComp32to8, &CStepComp32to8);
  BNSetSlot(BNConvert, kBNStepComp32to16, &CStepComp32to16);
  BNSetSlot(BNConvert, kBNStepComp8to32, &CStepComp8to32);
  BNSetSlot(BNConvert, kBNStepComp16to32, &CStepComp16to32);
  BNSetSlot(BNConvert, kBNRGBtoGray3Float, &RefBNRGBtoGray3Float);
}

}  // namespace
