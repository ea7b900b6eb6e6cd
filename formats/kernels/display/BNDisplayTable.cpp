// BNDisplayTable.cpp - the display suite table: slots 0-54 filled at load, 55-65 null.
#include "formats/kernels/display/BNDisplay.h"

#include <initializer_list>

// Holds the display suite as an array of procedure pointers indexed by the BNDisplaySlot values,
// filled by a load-time function rather than by an initializer. The array is zeroed before any
// constructor runs, so an entry that is not installed reads as null. The kernels differ in their
// parameters while the array has one element type, so a caller has to take the signature for a
// slot from the header.
BNProc BNDisplay[66];

namespace {

// Runs on its own when the image is loaded. Priority 101 is the earliest one open to programs, so
// the table is filled before constructors of default priority in the same image; nothing here may
// depend on objects those set up.
__attribute__((constructor(101))) void InstallDisplayTable() {
  BNSetSlot(BNDisplay, kBNDisplayOverhead, &CDisplayOverhead);
  BNSetSlot(BNDisplay, kBNCopyBits, &RefBNCopyBits);
  BNSetSlot(BNDisplay, kBNCopyMask, &RefBNCopyMask);
  BNSetSlot(BNDisplay, kBNOldToggleCopyBits, &COldToggleCopyBits);
  BNSetSlot(BNDisplay, kBNSubSample11, &RefBNSubSample11);
  BNSetSlot(BNDisplay, kBNSubSample14, &RefBNSubSample14);
  BNSetSlot(BNDisplay, kBNSubSample34, &RefBNSubSample34);
  BNSetSlot(BNDisplay, kBNSubSample44, &RefBNSubSample44);
  BNSetSlot(BNDisplay, kBNSubSampleBits, &RefBNSubSampleBits);
  BNSetSlot(BNDisplay, kBNDither16, &RefBNDither16);
  BNSetSlot(BNDisplay, kBNDither666, &RefBNDither666);
  BNSetSlot(BNDisplay, kBNDitherFS8, &RefBNDitherFS8);
  BNSetSlot(BNDisplay, kBNDither222, &RefBNDither222);
  BNSetSlot(BNDisplay, kBNDither8M, &RefBNDither8M);
  BNSetSlot(BNDisplay, kBNDither4M, &RefBNDither4M);
  BNSetSlot(BNDisplay, kBNDither4M8, &RefBNDither4M8);
  BNSetSlot(BNDisplay, kBNDither2M, &RefBNDither2M);
  BNSetSlot(BNDisplay, kBNDither1M, &RefBNDither1M);
  BNSetSlot(BNDisplay, kBNSolidMatte32, &CSolidMatte32);
  BNSetSlot(BNDisplay, kBNCheckerboard, &CCheckerboard);
  // Has the same signature as the entry before it, so the compiler would not notice the two being
  // swapped.
  BNSetSlot(BNDisplay, kBNCheckerboard0, &CCheckerboard0);
  BNSetSlot(BNDisplay, kBNReplicate1, &CReplicate1);
  BNSetSlot(BNDisplay, kBNReplicate8, &CReplicate8);
  BNSetSlot(BNDisplay, kBNReplicateA, &CReplicateA);
  BNSetSlot(BNDisplay, kBNReplicate32, &CReplicate32);
  // Slots 25, 27 and 29 share one function, and the even slots 26, 28 and 30 share the other.
  for (int slot : {kBNNoDrawDirectSupport, kBNNoDrawDirectSupport2, kBNNoDrawDirectSupport3})
    BNSetSlot(BNDisplay, slot, &CNoDrawDirectSupport);
  for (int slot : {kBNDummyDrawDirect, kBNDummyDrawDirect2, kBNDummyDrawDirect3})
    BNSetSlot(BNDisplay, slot, &CDummyDrawDirect);
  BNSetSlot(BNDisplay, kBNSubSample1C1T, &RefBNSubSample1C1T);
  BNSetSlot(BNDisplay, kBNSubSample1C4T, &RefBNSubSample1C4T);
  BNSetSlot(BNDisplay, kBNDrawOutline2, &CDrawOutline2);
  BNSetSlot(BNDisplay, kBNCopyPatterned2, &RefBNCopyPatterned2);
  BNSetSlot(BNDisplay, kBNPixMapPatRect, &RefBNPixMapPatRect);
  BNSetSlot(BNDisplay, kBNPixMapPatMask, &RefBNPixMapPatMask);
  BNSetSlot(BNDisplay, kBNPixMapRect, &RefBNPixMapRect);
  // Not interchangeable with the kBNDither16 entry: this one takes no row bytes and no zoom.
  BNSetSlot(BNDisplay, kBNDither16W, &RefBNDither16W);
  BNSetSlot(BNDisplay, kBNApplySpotRGBPlanar, &RefBNApplySpotRGBPlanar);
  BNSetSlot(BNDisplay, kBNApplySpotCMYKPlanar, &RefBNApplySpotCMYKPlanar);
  BNSetSlot(BNDisplay, kBNSubSample1G4Lut, &RefBNSubSample1G4Lut);
  BNSetSlot(BNDisplay, kBNSubSample1A4Lut, &RefBNSubSample1A4Lut);
  BNSetSlot(BNDisplay, kBNSubSample1C4TT, &RefBNSubSample1C4TT);
  BNSetSlot(BNDisplay, kBNInvertAlphasXYZ, &RefBNInvertAlphasXYZ);
  BNSetSlot(BNDisplay, kBNZapZeroAlphaXYZ, &RefBNZapZeroAlphaXYZ);
  BNSetSlot(BNDisplay, kBNCheckerboardXYZ, &RefBNCheckerboardXYZ);
  BNSetSlot(BNDisplay, kBNCheckerboardXYZ0, &RefBNCheckerboardXYZ0);
  BNSetSlot(BNDisplay, kBNSolidMatteXYZ, &RefBNSolidMatteXYZ);
  BNSetSlot(BNDisplay, kBNColorWithAlphaXYZ, &RefBNColorWithAlphaXYZ);
  BNSetSlot(BNDisplay, kBNApplySpotXYZ, &RefBNApplySpotXYZ);
  BNSetSlot(BNDisplay, kBNChannelToXYZ, &RefBNChannelToXYZ);
  BNSetSlot(BNDisplay, kBNToggleCopyBits, &CToggleCopyBits);
  // The deep forms take 16-bit samples but the same description records as the 8-bit ones.
  BNSetSlot(BNDisplay, kBNApplySpotRGBPlanarDeep, &RefBNApplySpotRGBPlanarDeep);
  BNSetSlot(BNDisplay, kBNApplySpotCMYKPlanarDeep, &RefBNApplySpotCMYKPlanarDeep);
}

}  // namespace
