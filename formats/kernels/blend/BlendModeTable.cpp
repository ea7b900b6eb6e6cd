// BlendModeTable.cpp - the blend suite's slots of the normal, separable, lighter/darker colour,
// arithmetic and hue/saturation/colour/luminosity kernels.
#include "formats/kernels/blend/BNBlendModes.h"

// Stores the addresses of the normal and separable blend kernels in the shared BNBlend table, one
// slot per statement. InstallBlendTable calls it first during load, before the layer blend
// installer and its own matte and mask entries. It takes no input, reports nothing and tests no
// processor feature, so the same addresses are stored on each run. C linkage gives it an unmangled
// name, so its definition and its declaration must agree on that.
extern "C" void BNInstallBlendModeSlots(void) {
  // Each constant pairs with the function of the same name after the prefix: kBN on one side, C or
  // RefBN on the other. Keep the suffixes equal too, since a Deep kernel in a plain slot would
  // walk the caller's rows at another sample depth.
  BNSetSlot(BNBlend, kBNBlendOverhead, &CBlendOverhead);
  BNSetSlot(BNBlend, kBNAdjustOpacity, &RefBNAdjustOpacity);
  BNSetSlot(BNBlend, kBNBlendRect, &RefBNBlendRect);
  BNSetSlot(BNBlend, kBNBlendConst, &RefBNBlendConst);
  BNSetSlot(BNBlend, kBNBlendConst3, &CBlendConst3);
  BNSetSlot(BNBlend, kBNBlendConst4, &CBlendConst4);
  BNSetSlot(BNBlend, kBNBlendBitRect, &RefBNBlendBitRect);
  BNSetSlot(BNBlend, kBNDarkenBitRect, &RefBNDarkenBitRect);
  BNSetSlot(BNBlend, kBNLightenBitRect, &RefBNLightenBitRect);
  BNSetSlot(BNBlend, kBNThresholdBlend, &RefBNThresholdBlend);
  BNSetSlot(BNBlend, kBNThresholdBlend2, &RefBNThresholdBlend2);
  BNSetSlot(BNBlend, kBNBlendFactor, &RefBNBlendFactor);
  BNSetSlot(BNBlend, kBNMergeNormal, &RefBNMergeNormal);
  BNSetSlot(BNBlend, kBNReverseBlend, &CReverseBlend);
  BNSetSlot(BNBlend, kBNReverseBlend16Mask8, &CReverseBlend16Mask8);
  BNSetSlot(BNBlend, kBNAdjustOpacityDeep, &RefBNAdjustOpacityDeep);
  BNSetSlot(BNBlend, kBNBlendRectDeep, &RefBNBlendRectDeep);
  BNSetSlot(BNBlend, kBNBlendConstDeep, &RefBNBlendConstDeep);
  BNSetSlot(BNBlend, kBNMergeNormalDeep, &RefBNMergeNormalDeep);
  BNSetSlot(BNBlend, kBNReverseBlendFloatMask8, &CReverseBlendFloatMask8);
  BNSetSlot(BNBlend, kBNAdjustOpacity32, &RefBNAdjustOpacity32);
  BNSetSlot(BNBlend, kBNBlendRect32, &RefBNBlendRect32);
  BNSetSlot(BNBlend, kBNBlendConstFloat, &RefBNBlendConstFloat);
  BNSetSlot(BNBlend, kBNBlendConstDeepMask8, &RefBNBlendConstDeepMask8);
  BNSetSlot(BNBlend, kBNBlendConstFloatMask8, &RefBNBlendConstFloatMask8);

  BNSetSlot(BNBlend, kBNDarkenOnly, &RefBNDarkenOnly);
  BNSetSlot(BNBlend, kBNDarkenOnly2, &RefBNDarkenOnly2);
  BNSetSlot(BNBlend, kBNLightenOnly, &RefBNLightenOnly);
  BNSetSlot(BNBlend, kBNLightenOnly2, &RefBNLightenOnly2);
  BNSetSlot(BNBlend, kBNMultiplyBlend, &RefBNMultiplyBlend);
  BNSetSlot(BNBlend, kBNMultiplyBlend2, &RefBNMultiplyBlend2);
  BNSetSlot(BNBlend, kBNMultiplyRect, &RefBNMultiplyRect);
  BNSetSlot(BNBlend, kBNScreenBlend, &RefBNScreenBlend);
  BNSetSlot(BNBlend, kBNScreenBlend2, &RefBNScreenBlend2);
  BNSetSlot(BNBlend, kBNScreenRect, &RefBNScreenRect);
  BNSetSlot(BNBlend, kBNMaximumRect, &RefBNMaximumRect);
  BNSetSlot(BNBlend, kBNMinimumRect, &RefBNMinimumRect);
  BNSetSlot(BNBlend, kBNDifferenceRect, &RefBNDifferenceRect);
  // Forms numbered 2 and 3 are separate functions with slots of their own. Callers choose among
  // them by constant, so one cannot stand in for another without checking its parameters.
  BNSetSlot(BNBlend, kBNOverlayBlend, &RefBNOverlayBlend);
  BNSetSlot(BNBlend, kBNOverlayBlend2, &RefBNOverlayBlend2);
  BNSetSlot(BNBlend, kBNOverlayBlend3, &RefBNOverlayBlend3);
  BNSetSlot(BNBlend, kBNHardLightBlend, &RefBNHardLightBlend);
  BNSetSlot(BNBlend, kBNHardLightBlend2, &RefBNHardLightBlend2);
  BNSetSlot(BNBlend, kBNHardLightBlend3, &RefBNHardLightBlend3);
  BNSetSlot(BNBlend, kBNMergeMultiply, &RefBNMergeMultiply);
  BNSetSlot(BNBlend, kBNMergeScreen, &RefBNMergeScreen);
  BNSetSlot(BNBlend, kBNMergeOverlay, &RefBNMergeOverlay);
  BNSetSlot(BNBlend, kBNMergeHardLight, &RefBNMergeHardLight);
  BNSetSlot(BNBlend, kBNSoftLightBlend, &CSoftLightBlend);
  BNSetSlot(BNBlend, kBNSoftLightBlend2, &CSoftLightBlend2);
  BNSetSlot(BNBlend, kBNSoftLightBlend3, &CSoftLightBlend3);
  BNSetSlot(BNBlend, kBNMergeSoftLight, &CMergeSoftLight);
  BNSetSlot(BNBlend, kBNOverlapRect, &COverlapRect);
  // Depth coverage is uneven from here on. Overlay, hard light, soft light, difference and the
  // darken-only and lighten-only kernels get no Deep entry in this list, so a caller cannot assume
  // that a plain slot has a Deep partner.
  BNSetSlot(BNBlend, kBNMultiplyRectDeep, &RefBNMultiplyRectDeep);
  BNSetSlot(BNBlend, kBNMinimumRectDeep, &RefBNMinimumRectDeep);
  BNSetSlot(BNBlend, kBNOverlapRectDeep, &COverlapRectDeep);
  BNSetSlot(BNBlend, kBNMaximumRectDeep, &RefBNMaximumRectDeep);
  BNSetSlot(BNBlend, kBNMergeMultiplyDeep, &RefBNMergeMultiplyDeep);
  BNSetSlot(BNBlend, kBNMergeScreenDeep, &RefBNMergeScreenDeep);
  BNSetSlot(BNBlend, kBNScreenRectDeep, &RefBNScreenRectDeep);
  BNSetSlot(BNBlend, kBNMultiplyBlendDeep, &RefBNMultiplyBlendDeep);
  BNSetSlot(BNBlend, kBNScreenBlendDeep, &RefBNScreenBlendDeep);
  // Of the separable kernels, just multiply, minimum and maximum get a slot with the 32 suffix
  // here. Screen and overlap stop at Deep, as do the merge kernels for multiply and screen.
  BNSetSlot(BNBlend, kBNMultiplyRect32, &RefBNMultiplyRect32);
  BNSetSlot(BNBlend, kBNMinimumRect32, &RefBNMinimumRect32);
  BNSetSlot(BNBlend, kBNMaximumRect32, &RefBNMaximumRect32);
}
