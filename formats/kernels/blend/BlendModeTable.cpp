// BlendModeTable.cpp - the blend suite's slots of the normal, separable, lighter/darker colour,
// arithmetic and hue/saturation/colour/luminosity kernels.
#include "formats/kernels/blend/BNBlendModes.h"

extern "C" void BNInstallBlendModeSlots(void) {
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
}
