// BNSelectTable.cpp - the select suite table, filled at load; slots 44, 121 and 122 stay null.
#include "formats/kernels/select/BNSelect.h"

BNProc BNSelect[123];

namespace {

__attribute__((constructor(101))) void InstallSelectTable() {
  BNProc* t = BNSelect;
  BNSetSlot(t, kBNBeginCompositeHistogram, &CBeginCompositeHistogram);
  BNSetSlot(t, kBNEndCompositeHistogram, &CEndCompositeHistogram);
  BNSetSlot(t, kBNCompositeHistogram3K, &CCompositeHistogram3K);
  BNSetSlot(t, kBNCompositeHistogram3, &CCompositeHistogram3);
  BNSetSlot(t, kBNCompositeHistogram2K, &CCompositeHistogram2K);
  BNSetSlot(t, kBNCompositeHistogram2, &CCompositeHistogram2);
  BNSetSlot(t, kBNCompositeHistogram1K, &CCompositeHistogram1K);
  BNSetSlot(t, kBNCompositeHistogram1, &CCompositeHistogram1);
  BNSetSlot(t, kBNBeginAlphaHistogram, &CBeginAlphaHistogram);
  BNSetSlot(t, kBNEndAlphaHistogram, &CEndAlphaHistogram);
  BNSetSlot(t, kBNAlphaHistogram, &CAlphaHistogram);
  BNSetSlot(t, kBNBeginFringeHistogram, &CBeginFringeHistogram);
  BNSetSlot(t, kBNEndFringeHistogram, &CEndFringeHistogram);
  BNSetSlot(t, kBNVerticalFringeHistogram, &CVerticalFringeHistogram);
  BNSetSlot(t, kBNHorizontalFringeHistogram, &CHorizontalFringeHistogram);
  BNSetSlot(t, kBNBeginLuminosityHistogram, &RefBNBeginLuminosityHistogram);
  BNSetSlot(t, kBNEndLuminosityHistogram, &RefBNEndLuminosityHistogram);
  BNSetSlot(t, kBNRGBLumHistogram, &RefBNRGBLumHistogram);
  BNSetSlot(t, kBNCMYKLumHistogram, &RefBNCMYKLumHistogram);
  BNSetSlot(t, kBNIndexedLumHistogram, &RefBNIndexedLumHistogram);
  BNSetSlot(t, kBNStepMaskedHistogram, &CStepMaskedHistogram);
  BNSetSlot(t, kBNMaskedHistogram16, &RefBNMaskedHistogram16);
  BNSetSlot(t, kBNRGBLumHistogramDeep, &RefBNRGBLumHistogramDeep);
  BNSetSlot(t, kBNCMYKLumHistogramDeep, &RefBNCMYKLumHistogramDeep);
  BNSetSlot(t, kBNCompositeHistogram3KDeep, &CCompositeHistogram3KDeep);
  BNSetSlot(t, kBNCompositeHistogram3Deep, &CCompositeHistogram3Deep);
  BNSetSlot(t, kBNCompositeHistogram2KDeep, &CCompositeHistogram2KDeep);
  BNSetSlot(t, kBNCompositeHistogram2Deep, &CCompositeHistogram2Deep);
  BNSetSlot(t, kBNCompositeHistogram1KDeep, &CCompositeHistogram1KDeep);
  BNSetSlot(t, kBNCompositeHistogram1Deep, &CCompositeHistogram1Deep);
  BNSetSlot(t, kBNAlphaHistogramDeep, &CAlphaHistogramDeep);
  BNSetSlot(t, kBNVerticalFringeHistogramDeep, &CVerticalFringeHistogramDeep);
  BNSetSlot(t, kBNHorizontalFringeHistogramDeep, &CHorizontalFringeHistogramDeep);
  BNSetSlot(t, kBNAlphaHistogramFloat, &CAlphaHistogramFloat);
  BNSetSlot(t, kBNRGBLumHistogramFloat, &RefBNRGBLumHistogramFloat);
}

}  // namespace
