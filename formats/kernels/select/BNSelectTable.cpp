// BNSelectTable.cpp - the select suite table, filled at load; slots 44, 121 and 122 stay null.
#include "formats/kernels/select/BNSelect.h"

// Holds the select kernels as a table of 123 type-erased function pointers, filled at load time by
// one function with histogram, selection, background matching, decontamination and transparency
// kernels. A caller looks a kernel up by its slot constant and casts it back to its real
// signature, the way Detect in the colour-range kernels does with BNMemory. The array has static
// storage and no initialiser, so it is zeroed before any code runs, and a slot that nobody
// installs stays null. Giving it a dynamic initialiser could wipe entries that were installed
// earlier.
BNProc BNSelect[123];

namespace {

// Runs before main, or while the library is being loaded. Priorities up to 100 are reserved for
// the implementation, so 101 is the earliest a program may use. Constructors without a priority in
// the same binary run later and can already call through the table, but code at priority 101 in
// another source file has no such guarantee.
__attribute__((constructor(101))) void InstallSelectTable() {
  BNProc* t = BNSelect;
  // Each line must pair a slot with the function whose signature that slot's callers expect.
  // Signatures range from no arguments for CBeginCompositeSelect to ten for CCompositeSelect3K,
  // and the stored pointer no longer carries them.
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
  // Deep kernels have slots of their own rather than a flag on the 8-bit ones, so a caller settles
  // the sample depth when it picks the slot.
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
  // The begin and end functions for composite and alpha select have empty bodies. With them
  // installed, a caller can bracket a pass without testing these slots for null.
  BNSetSlot(t, kBNBeginCompositeSelect, &CBeginCompositeSelect);
  BNSetSlot(t, kBNEndCompositeSelect, &CEndCompositeSelect);
  BNSetSlot(t, kBNCompositeSelect3K, &CCompositeSelect3K);
  BNSetSlot(t, kBNCompositeSelect3, &CCompositeSelect3);
  BNSetSlot(t, kBNCompositeSelect2K, &CCompositeSelect2K);
  BNSetSlot(t, kBNCompositeSelect2, &CCompositeSelect2);
  BNSetSlot(t, kBNCompositeSelect1K, &CCompositeSelect1K);
  BNSetSlot(t, kBNCompositeSelect1, &CCompositeSelect1);
  BNSetSlot(t, kBNBeginAlphaSelect, &CBeginAlphaSelect);
  BNSetSlot(t, kBNEndAlphaSelect, &CEndAlphaSelect);
  BNSetSlot(t, kBNAlphaSelect, &CAlphaSelect);
  // Start fills a BNMatchRecord owned by the caller and Perform reads it, so both must come from
  // the same colour model and the same depth.
  BNSetSlot(t, kBNStartRGBBackgroundMatching, &RefBNStartRGBBackgroundMatching);
  BNSetSlot(t, kBNPerformRGBBackgroundMatching, &RefBNPerformRGBBackgroundMatching);
  BNSetSlot(t, kBNFinishRGBBackgroundMatching, &RefBNFinishRGBBackgroundMatching);
  BNSetSlot(t, kBNStartLabBackgroundMatching, &RefBNStartLabBackgroundMatching);
  BNSetSlot(t, kBNPerformLabBackgroundMatching, &RefBNPerformLabBackgroundMatching);
  BNSetSlot(t, kBNFinishLabBackgroundMatching, &RefBNFinishLabBackgroundMatching);
  BNSetSlot(t, kBNStartCMYKBackgroundMatching, &RefBNStartCMYKBackgroundMatching);
  BNSetSlot(t, kBNPerformCMYKBackgroundMatching, &RefBNPerformCMYKBackgroundMatching);
  BNSetSlot(t, kBNFinishCMYKBackgroundMatching, &RefBNFinishCMYKBackgroundMatching);
  BNSetSlot(t, kBNStartGrayBackgroundMatching, &RefBNStartGrayBackgroundMatching);
  BNSetSlot(t, kBNPerformGrayBackgroundMatching, &RefBNPerformGrayBackgroundMatching);
  BNSetSlot(t, kBNFinishGrayBackgroundMatching, &RefBNFinishGrayBackgroundMatching);
  BNSetSlot(t, kBNDecontaminateRGB, &RefBNDecontaminateRGB);
  BNSetSlot(t, kBNDecontaminateLab, &RefBNDecontaminateLab);
  BNSetSlot(t, kBNDecontaminateCMYK, &RefBNDecontaminateCMYK);
  BNSetSlot(t, kBNDecontaminateGray, &RefBNDecontaminateGray);
  BNSetSlot(t, kBNDetectColorTransparency, &RefBNDetectColorTransparency);
  BNSetSlot(t, kBNDetectGrayTransparency, &RefBNDetectGrayTransparency);
  // This kernel has a single slot because it works on a byte mask and a byte alpha plane.
  BNSetSlot(t, kBNApplyDetectedTransparency, &RefBNApplyDetectedTransparency);
  BNSetSlot(t, kBNCompositeSelect3KDeep, &CCompositeSelect3KDeep);
  BNSetSlot(t, kBNCompositeSelect3Deep, &CCompositeSelect3Deep);
  BNSetSlot(t, kBNCompositeSelect2KDeep, &CCompositeSelect2KDeep);
  BNSetSlot(t, kBNCompositeSelect2Deep, &CCompositeSelect2Deep);
  BNSetSlot(t, kBNCompositeSelect1KDeep, &CCompositeSelect1KDeep);
  BNSetSlot(t, kBNCompositeSelect1Deep, &CCompositeSelect1Deep);
  BNSetSlot(t, kBNAlphaSelectDeep, &CAlphaSelectDeep);
  // Deep matching adds start and perform slots only. The finish functions take no arguments and do
  // nothing, so they do not depend on depth.
  BNSetSlot(t, kBNStartRGBBackgroundMatchingDeep, &RefBNStartRGBBackgroundMatchingDeep);
  BNSetSlot(t, kBNPerformRGBBackgroundMatchingDeep, &RefBNPerformRGBBackgroundMatchingDeep);
  BNSetSlot(t, kBNStartLabBackgroundMatchingDeep, &RefBNStartLabBackgroundMatchingDeep);
  BNSetSlot(t, kBNPerformLabBackgroundMatchingDeep, &RefBNPerformLabBackgroundMatchingDeep);
  BNSetSlot(t, kBNStartCMYKBackgroundMatchingDeep, &RefBNStartCMYKBackgroundMatchingDeep);
  BNSetSlot(t, kBNPerformCMYKBackgroundMatchingDeep, &RefBNPerformCMYKBackgroundMatchingDeep);
  BNSetSlot(t, kBNStartGrayBackgroundMatchingDeep, &RefBNStartGrayBackgroundMatchingDeep);
  BNSetSlot(t, kBNPerformGrayBackgroundMatchingDeep, &RefBNPerformGrayBackgroundMatchingDeep);
  BNSetSlot(t, kBNDecontaminateRGBDeep, &RefBNDecontaminateRGBDeep);
  BNSetSlot(t, kBNDecontaminateLabDeep, &RefBNDecontaminateLabDeep);
  BNSetSlot(t, kBNDecontaminateCMYKDeep, &RefBNDecontaminateCMYKDeep);
  BNSetSlot(t, kBNDecontaminateGrayDeep, &RefBNDecontaminateGrayDeep);
  BNSetSlot(t, kBNDetectColorTransparencyDeep, &RefBNDetectColorTransparencyDeep);
  BNSetSlot(t, kBNDetectGrayTransparencyDeep, &RefBNDetectGrayTransparencyDeep);
}

}  // namespace
