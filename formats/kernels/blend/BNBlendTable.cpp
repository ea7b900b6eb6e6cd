// BNBlendTable.cpp - the blend suite table, filled at load. Slots whose
// kernels are not part of this library yet stay null.
#include "formats/kernels/blend/BNBlend.h"
#include "formats/kernels/blend/BNBlendModes.h"
#include "formats/kernels/blend/LayerBlend.h"

// Holds one function pointer per blend kernel, 387 slots indexed by the kBN constants, and fills
// them while the library loads. The array has static storage, so every slot is null before any
// constructor runs; InstallBlendTable then calls the two group installers and stores the matte and
// mask kernels itself. Callers fetch a kernel by slot number and function type and call through
// the pointer, so an index must stay below 387 and a slot that was not filled must not be called.
BNProc BNBlend[387];

namespace {

// The constructor attribute, a GCC and Clang extension, makes this run at load. Lower priorities
// run first and 101 is the lowest one open to user code, so the table is filled before ordinary
// static initialisers of the same linked image, which may then call kernels through it. For the
// same reason nothing here may depend on objects those initialisers build.
__attribute__((constructor(101))) void InstallBlendTable() {
  BNInstallBlendModeSlots();
  BNInstallLayerBlendSlots();
  // Callers name the function type when they read a slot, so the kernel stored must have the
  // signature and sample depth they expect of that constant. Constant and kernel names agree after
  // their prefixes, as in kBNDeBlackMatDeep and CDeBlackMatDeep, which makes a swapped pair easy
  // to spot.
  BNSetSlot(BNBlend, kBNDeBlackMat, &CDeBlackMat);
  BNSetSlot(BNBlend, kBNDeWhiteMat, &CDeWhiteMat);
  BNSetSlot(BNBlend, kBNDeGrayMat, &CDeGrayMat);
  BNSetSlot(BNBlend, kBNApplyBlackMat, &CApplyBlackMat);
  BNSetSlot(BNBlend, kBNApplyWhiteMat, &CApplyWhiteMat);
  BNSetSlot(BNBlend, kBNApplyGrayMat, &CApplyGrayMat);
  BNSetSlot(BNBlend, kBNZapZeroMatte, &CZapZeroMatte);
  BNSetSlot(BNBlend, kBNStepRemoveBlackMat, &CStepRemoveBlackMat);
  BNSetSlot(BNBlend, kBNStepRemoveGrayMat, &CStepRemoveGrayMat);
  BNSetSlot(BNBlend, kBNStepRemoveWhiteMat, &CStepRemoveWhiteMat);
  BNSetSlot(BNBlend, kBNZapZeroConstMatte, &CZapZeroConstMatte);
  BNSetSlot(BNBlend, kBNDeBlackMatDeep, &CDeBlackMatDeep);
  BNSetSlot(BNBlend, kBNDeGrayMatDeep, &CDeGrayMatDeep);
  BNSetSlot(BNBlend, kBNDeWhiteMatDeep, &CDeWhiteMatDeep);
  BNSetSlot(BNBlend, kBNApplyBlackMatDeep, &CApplyBlackMatDeep);
  BNSetSlot(BNBlend, kBNApplyGrayMatDeep, &CApplyGrayMatDeep);
  BNSetSlot(BNBlend, kBNApplyWhiteMatDeep, &CApplyWhiteMatDeep);
  BNSetSlot(BNBlend, kBNZapZeroConstMatteDeep, &CZapZeroConstMatteDeep);
  BNSetSlot(BNBlend, kBNWhiteMatteRGB, &RefBNWhiteMatteRGB);
  BNSetSlot(BNBlend, kBNWhiteMatteLab, &RefBNWhiteMatteLab);
  BNSetSlot(BNBlend, kBNWhiteMatteCMYK, &RefBNWhiteMatteCMYK);
  BNSetSlot(BNBlend, kBNWhiteMatteGray, &RefBNWhiteMatteGray);
  BNSetSlot(BNBlend, kBNApplyWhiteMatChannels, &RefBNApplyWhiteMatChannels);
  BNSetSlot(BNBlend, kBNApplyBlackMatChannels, &RefBNApplyBlackMatChannels);
  BNSetSlot(BNBlend, kBNApplyGrayMatChannels, &RefBNApplyGrayMatChannels);
  BNSetSlot(BNBlend, kBNWhiteMatteRGB16, &RefBNWhiteMatteRGB16);
  BNSetSlot(BNBlend, kBNWhiteMatteLab16, &RefBNWhiteMatteLab16);
  BNSetSlot(BNBlend, kBNWhiteMatteCMYK16, &RefBNWhiteMatteCMYK16);
  BNSetSlot(BNBlend, kBNWhiteMatteGray16, &RefBNWhiteMatteGray16);
  BNSetSlot(BNBlend, kBNWhiteMatteRGB32, &RefBNWhiteMatteRGB32);
  BNSetSlot(BNBlend, kBNWhiteMatteGray32, &RefBNWhiteMatteGray32);
  BNSetSlot(BNBlend, kBNApplyBlackMatFloat, &CApplyBlackMatFloat);
  BNSetSlot(BNBlend, kBNApplyGrayMatFloat, &CApplyGrayMatFloat);
  BNSetSlot(BNBlend, kBNApplyWhiteMatFloat, &CApplyWhiteMatFloat);
  BNSetSlot(BNBlend, kBNDeBlackMatFloat, &CDeBlackMatFloat);
  BNSetSlot(BNBlend, kBNDeGrayMatFloat, &CDeGrayMatFloat);
  BNSetSlot(BNBlend, kBNDeWhiteMatFloat, &CDeWhiteMatFloat);
  BNSetSlot(BNBlend, kBNZapZeroConstMatteFloat, &CZapZeroConstMatteFloat);
  BNSetSlot(BNBlend, kBNCrossMasks, &RefBNCrossMasks);
  BNSetSlot(BNBlend, kBNClearMasks, &RefBNClearMasks);
  BNSetSlot(BNBlend, kBNRevertMasks, &CRevertMasks);
  BNSetSlot(BNBlend, kBNCrossMasksBehind, &CCrossMasksBehind);
  BNSetSlot(BNBlend, kBNCombineMasks, &CCombineMasks);
  BNSetSlot(BNBlend, kBNStepBlendMask, &CStepBlendMask);
  BNSetSlot(BNBlend, kBNCrossMasksDeep, &RefBNCrossMasksDeep);
  BNSetSlot(BNBlend, kBNClearMasksDeep, &RefBNClearMasksDeep);
  BNSetSlot(BNBlend, kBNCombineMasksDeep, &CCombineMasksDeep);
  BNSetSlot(BNBlend, kBNRevertMasksDeep, &CRevertMasksDeep);
  BNSetSlot(BNBlend, kBNCrossMasksBehindDeep, &CCrossMasksBehindDeep);
  BNSetSlot(BNBlend, kBNCombineMasksFloat, &CCombineMasksFloat);
  BNSetSlot(BNBlend, kBNCrossMasks32, &RefBNCrossMasks32);
  BNSetSlot(BNBlend, kBNClearMasks32, &RefBNClearMasks32);
  BNSetSlot(BNBlend, kBNCrossMasksBehind32, &CCrossMasksBehind32);
  BNSetSlot(BNBlend, kBNRevertMasks32, &CRevertMasks32);
}

}  // namespace
