// BNResampleTable.cpp - the resampling suite table, filled at load with the fastest forms.
#include "formats/kernels/resample/BNResample.h"

#include "formats/kernels/memory/MemoryForms.h"
#include "formats/kernels/resample/ResampleForms.h"

// The size must stay in step with BNResampleSlot, whose values run from 0 to 45. Being static, the
// table is all zero until InstallResampleTable runs, so no slot may be called before then.
BNProc BNResample[46];

namespace BNKernels {

// The initialisers are positional. The two decimators share one signature, as do the two
// resamplers, so swapping a pair would still compile and exchange the horizontal and vertical
// kernels.
const ResampleForms kResamplePlain = {"plain", &RefBNDecimateH, &RefBNDecimateV, &RefBNResampleH, &RefBNResampleV};

}  // namespace BNKernels

namespace {

using namespace BNKernels;

// Runs at load with priority 101, ahead of ordinary C++ dynamic initialisers, so those can already
// call through the table. In turn, whatever it reads, such as the form sets below, must not depend
// on such an initialiser.
__attribute__((constructor(101))) void InstallResampleTable() {
  // These 42 slots have one fixed implementation each; the remaining four are chosen by processor
  // at the end. Slots are addressed by enum value, so the order of the lines does not matter.
  BNSetSlot(BNResample, kBNSampleRect, &RefBNSampleRect);
  BNSetSlot(BNResample, kBNSampleBitRect, &RefBNSampleBitRect);
  BNSetSlot(BNResample, kBNSetResample, &RefBNSetResample);
  BNSetSlot(BNResample, kBNResampleHDeep, &RefBNResampleHDeep);
  BNSetSlot(BNResample, kBNResampleVDeep, &RefBNResampleVDeep);
  BNSetSlot(BNResample, kBNDecimateHDeep, &RefBNDecimateHDeep);
  BNSetSlot(BNResample, kBNDecimateVDeep, &RefBNDecimateVDeep);
  BNSetSlot(BNResample, kBNSampleRectDeep, &RefBNSampleRectDeep);
  BNSetSlot(BNResample, kBNDecimateRect, &RefBNDecimateRect);
  BNSetSlot(BNResample, kBNResampleHFloat, &RefBNResampleHFloat);
  BNSetSlot(BNResample, kBNResampleVFloat, &RefBNResampleVFloat);
  BNSetSlot(BNResample, kBNDecimateHFloat, &RefBNDecimateHFloat);
  BNSetSlot(BNResample, kBNDecimateVFloat, &RefBNDecimateVFloat);
  BNSetSlot(BNResample, kBNSampleRectFloat, &RefBNSampleRectFloat);
  BNSetSlot(BNResample, kBNSkewRect, &RefBNSkewRect);
  BNSetSlot(BNResample, kBNSkewRectDeep, &RefBNSkewRectDeep);
  BNSetSlot(BNResample, kBNSkewRectFloat, &RefBNSkewRectFloat);
  BNSetSlot(BNResample, kBNInterpolate1D, &RefBNInterpolate1D);
  BNSetSlot(BNResample, kBNInterpolate2D, &RefBNInterpolate2D);
  // The NoPin kernels have the same parameters as the pinned ones, so the compiler cannot catch a
  // mix-up here; the result would be unwritten pixels where edge samples are expected.
  BNSetSlot(BNResample, kBNInterpolate1DNoPin, &RefBNInterpolate1DNoPin);
  BNSetSlot(BNResample, kBNInterpolate2DNoPin, &RefBNInterpolate2DNoPin);
  BNSetSlot(BNResample, kBNInterpolate1DMulti, &RefBNInterpolate1DMulti);
  BNSetSlot(BNResample, kBNInterpolate2DMulti, &RefBNInterpolate2DMulti);
  // The parameter list matches the Multi kernels too, although coords here holds two 32-bit words
  // per coordinate. A kernel in the wrong slot would misread the coordinate table.
  BNSetSlot(BNResample, kBNInterpolate1DMulti32, &RefBNInterpolate1DMulti32);
  BNSetSlot(BNResample, kBNInterpolate2DMulti32, &RefBNInterpolate2DMulti32);
  BNSetSlot(BNResample, kBNInterpolate1DMulti32Deep, &RefBNInterpolate1DMulti32Deep);
  BNSetSlot(BNResample, kBNInterpolate2DMulti32Deep, &RefBNInterpolate2DMulti32Deep);
  BNSetSlot(BNResample, kBNPointSampledPixels8, &RefBNPointSampledPixels8);
  // Clipped forms take a pointer to the texture size where the plain forms take an unused integer,
  // so the two are not interchangeable for a caller.
  BNSetSlot(BNResample, kBNClippedPointSampledPixels8, &RefBNClippedPointSampledPixels8);
  BNSetSlot(BNResample, kBNPointSamplePixels8To16, &RefBNPointSamplePixels8To16);
  BNSetSlot(BNResample, kBNClippedPointSamplePixels8To16, &RefBNClippedPointSamplePixels8To16);
  BNSetSlot(BNResample, kBNPointSamplePixels16To8, &RefBNPointSamplePixels16To8);
  BNSetSlot(BNResample, kBNClippedPointSamplePixels16To8, &RefBNClippedPointSamplePixels16To8);
  BNSetSlot(BNResample, kBNPointSamplePixels16, &RefBNPointSamplePixels16);
  BNSetSlot(BNResample, kBNClippedPointSamplePixels16, &RefBNClippedPointSamplePixels16);
  BNSetSlot(BNResample, kBNPointSamplePixelsFloat, &RefBNPointSamplePixelsFloat);
  BNSetSlot(BNResample, kBNClippedPointSamplePixelsFloat, &RefBNClippedPointSamplePixelsFloat);
  BNSetSlot(BNResample, kBNTextureMapTrapezoid, &RefBNTextureMapTrapezoid);
  BNSetSlot(BNResample, kBNSrcClippedTextureMapTrapezoid, &RefBNSrcClippedTextureMapTrapezoid);
  BNSetSlot(BNResample, kBNSetTrapezoid8, &RefBNSetTrapezoid8);
  BNSetSlot(BNResample, kBNSetTrapezoid16, &RefBNSetTrapezoid16);
  // Unlike the 8-bit and 16-bit fills, this one takes its value as a float, so it must be called
  // through its own function type.
  BNSetSlot(BNResample, kBNSetTrapezoidFloat, &RefBNSetTrapezoidFloat);

  // The processor is tested once, at load, and calls through the table pay nothing for the choice.
  // SSE2 is the fallback without a test of its own; it is part of the x86-64 baseline.
  const ResampleForms& f = CpuHasAvx2() ? kResampleAvx2 : kResampleSse2;
  // Only the 8-bit decimators and resamplers vary by processor; their Deep and Float counterparts
  // keep the Ref versions set above.
  BNSetSlot(BNResample, kBNDecimateH, f.decimateH);
  BNSetSlot(BNResample, kBNDecimateV, f.decimateV);
  BNSetSlot(BNResample, kBNResampleH, f.resampleH);
  BNSetSlot(BNResample, kBNResampleV, f.resampleV);
}

}  // namespace
