// BNConvertColourTable.cpp - the conversion suite's palette, colour-model, map and halftone slots,
// filled at load beside the depth-conversion slots.
//
// Nothing refers to this file's kernels but the table, so the library's users
// link it by name (CMakeLists.txt asks the linker for BNInstallConvertColourSlots).
#include "formats/kernels/convert/BNColourModels.h"
#include "formats/kernels/convert/BNHalftone.h"
#include "formats/kernels/convert/BNPalette.h"
#include "formats/kernels/convert/ColourModelForms.h"

#include "formats/kernels/memory/MemoryForms.h"

namespace BNKernels {

// Load-time code here puts kernels into the BNConvert array, which BNConvertTable.cpp defines,
// with one BNSetSlot call per slot name. Seven colour-model kernels come from a ColourModelForms
// record picked by a single processor check; the others go in directly. The plain record defined
// below is not one of the two picked from. Its initialisers are positional and some fields share a
// signature, such as rgbMatrix and rgbMatrixDeep, so two swapped entries would still compile.
const ColourModelForms kColourModelPlain = {
    "plain",          &RefBNHSBtoRGB,           &RefBNHSLtoRGB,        &RefBNDeepHSLtoRGB,
    &RefBNApplyRGBMatrix, &RefBNApplyRGBMatrixDeep, &RefBNApplyCMYKMatrix, &RefBNApplyCMYKMatrixDeep};

}  // namespace BNKernels

using namespace BNKernels;

extern "C" void BNInstallConvertColourSlots(void) {
  // The enum value, not the order of these calls, decides where a kernel lands: kBNConvert666 is
  // set last in this group but takes slot 3, while the others take 30 to 40. One array element
  // type serves kernels of many signatures, so a caller has to use the signature that belongs to
  // the slot.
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

  // One choice covers all seven slots below, so they come from the same record. The fallback is
  // the SSE2 record with no check of its own, which relies on SSE2 being part of the baseline, as
  // it is on x86-64.
  const ColourModelForms& f = CpuHasAvx2() ? kColourModelAvx2 : kColourModelSse2;
  BNSetSlot(BNConvert, kBNHSBtoRGB, f.hsbToRGB);
  BNSetSlot(BNConvert, kBNHSLtoRGB, f.hslToRGB);
  BNSetSlot(BNConvert, kBNDeepHSLtoRGB, f.deepHSLtoRGB);
  BNSetSlot(BNConvert, kBNApplyRGBMatrix, f.rgbMatrix);
  BNSetSlot(BNConvert, kBNApplyRGBMatrixDeep, f.rgbMatrixDeep);
  BNSetSlot(BNConvert, kBNApplyCMYKMatrix, f.cmykMatrix);
  BNSetSlot(BNConvert, kBNApplyCMYKMatrixDeep, f.cmykMatrixDeep);
  BNSetSlot(BNConvert, kBNHSBtoRGB2, &RefBNHSBtoRGB2);
  BNSetSlot(BNConvert, kBNCMYKtoCMY, &RefBNCMYKtoCMY);
  BNSetSlot(BNConvert, kBNApplyRGBMatrixFloat, &RefBNApplyRGBMatrixFloat);
  BNSetSlot(BNConvert, kBNScaleCIEToABDeep, &RefBNScaleCIEToABDeep);
  BNSetSlot(BNConvert, kBNScaleABDeepToCIE, &RefBNScaleABDeepToCIE);
  BNSetSlot(BNConvert, kBNScaleICCToABDeep, &RefBNScaleICCToABDeep);
  BNSetSlot(BNConvert, kBNSampleIndexedToXYZ, &RefBNSampleIndexedToXYZ);

  BNSetSlot(BNConvert, kBNGradientMapGray, &RefBNGradientMapGray);
  BNSetSlot(BNConvert, kBNGradientMapRGB, &RefBNGradientMapRGB);
  BNSetSlot(BNConvert, kBNGradientMapCMYK, &RefBNGradientMapCMYK);
  BNSetSlot(BNConvert, kBNGradientMapLab, &RefBNGradientMapLab);
  BNSetSlot(BNConvert, kBNColorizeRGB, &RefBNColorizeRGB);
  BNSetSlot(BNConvert, kBNColorizeCMYK, &RefBNColorizeCMYK);
  BNSetSlot(BNConvert, kBNColorizeRGBDeep, &RefBNColorizeRGBDeep);
  BNSetSlot(BNConvert, kBNColorizeCMYKDeep, &RefBNColorizeCMYKDeep);
  BNSetSlot(BNConvert, kBNColorizeRGBFloat, &RefBNColorizeRGBFloat);

  BNSetSlot(BNConvert, kBNMapRGBHueSat2, &RefBNMapRGBHueSat2);
  BNSetSlot(BNConvert, kBNMapRGBHueSat2Deep, &RefBNMapRGBHueSat2Deep);
  BNSetSlot(BNConvert, kBNMapDeepRGBHueSat, &RefBNMapDeepRGBHueSat);
  BNSetSlot(BNConvert, kBNMapRGBHueSatFloat, &RefBNMapRGBHueSatFloat);
  BNSetSlot(BNConvert, kBNMapLabHueSat, &RefBNMapLabHueSat);
  BNSetSlot(BNConvert, kBNMapLabHueSatDeep, &RefBNMapLabHueSatDeep);
  BNSetSlot(BNConvert, kBNHueBasedInterpolation, &CHueBasedInterpolation);
  BNSetSlot(BNConvert, kBNHueBasedInterpolationDeep, &CHueBasedInterpolationDeep);

  BNSetSlot(BNConvert, kBNDehalftone, &RefBNDehalftone);
  BNSetSlot(BNConvert, kBNDiffuseGray, &RefBNDiffuseGray);
  BNSetSlot(BNConvert, kBNPatternGray, &RefBNPatternGray);
  BNSetSlot(BNConvert, kBNHalftoneRect, &RefBNHalftoneRect);
  BNSetSlot(BNConvert, kBNReverseBits, &RefBNReverseBits);
}

namespace {

// Priority 101 runs ahead of ordinary C++ dynamic initialisers in the same binary. The records
// read during the install must therefore be constant-initialised, as plain function addresses are.
__attribute__((constructor(101))) void InstallColourSlots() { BNInstallConvertColourSlots(); }

}  // namespace
