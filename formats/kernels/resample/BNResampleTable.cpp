// BNResampleTable.cpp - the resampling suite table, filled at load with the fastest forms.
#include "formats/kernels/resample/BNResample.h"

#include "formats/kernels/memory/MemoryForms.h"
#include "formats/kernels/resample/ResampleForms.h"

BNProc BNResample[46];

namespace BNKernels {

const ResampleForms kResamplePlain = {"plain", &RefBNDecimateH, &RefBNDecimateV, &RefBNResampleH, &RefBNResampleV};

}  // namespace BNKernels

namespace {

using namespace BNKernels;

__attribute__((constructor(101))) void InstallResampleTable() {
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

  const ResampleForms& f = CpuHasAvx2() ? kResampleAvx2 : kResampleSse2;
  BNSetSlot(BNResample, kBNDecimateH, f.decimateH);
  BNSetSlot(BNResample, kBNDecimateV, f.decimateV);
  BNSetSlot(BNResample, kBNResampleH, f.resampleH);
  BNSetSlot(BNResample, kBNResampleV, f.resampleV);
}

}  // namespace
