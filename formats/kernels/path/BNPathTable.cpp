// BNPathTable.cpp - the path suite table: slots 0-43 filled at load but 27; 27 and 44 null.
#include "formats/kernels/path/BNPath.h"

// Sized one past the last enumerated slot so that index 44 exists too. Static storage starts out
// zeroed, which leaves the entries that are not installed null; a caller must not call through
// those.
BNProc BNPath[45];

namespace {

// Priority 101 runs this before constructors of default priority in the same binary, so their code
// can already call through BNPath. Each entry names its own slot, so the order of the lines has no
// effect.
__attribute__((constructor(101))) void InstallPathTable() {
  BNSetSlot(BNPath, kBNClipLine, &RefBNClipLine);
  // The H and V move kernels must keep identical signatures: EdgeAdder::AddEdge picks one of the
  // two slots at run time and calls it through the type of RefBNHLineMoves.
  BNSetSlot(BNPath, kBNHLineMoves, &RefBNHLineMoves);
  BNSetSlot(BNPath, kBNVLineMoves, &RefBNVLineMoves);
  BNSetSlot(BNPath, kBNReverseMoves, &RefBNReverseMoves);
  BNSetSlot(BNPath, kBNRoundPathMapBounds, &CRoundPathMapBounds);
  BNSetSlot(BNPath, kBNMaxPathMapSize, &CMaxPathMapSize);
  BNSetSlot(BNPath, kBNSetUpPathMap, &CSetUpPathMap);
  BNSetSlot(BNPath, kBNTearDownPathMap, &CTearDownPathMap);
  BNSetSlot(BNPath, kBNPathMapBounds, &CPathMapBounds);
  BNSetSlot(BNPath, kBNPathMapScaling, &CPathMapScaling);
  BNSetSlot(BNPath, kBNPathMapClearRect, &CPathMapClearRect);
  BNSetSlot(BNPath, kBNOldTogglePathMap, &COldTogglePathMap);
  BNSetSlot(BNPath, kBNMaskPathMap, &CMaskPathMap);
  BNSetSlot(BNPath, kBNXorPathMap, &CXorPathMap);
  BNSetSlot(BNPath, kBNOrPathMap, &COrPathMap);
  BNSetSlot(BNPath, kBNBicPathMap, &CBicPathMap);
  BNSetSlot(BNPath, kBNPathMapBlit7By7, &CPathMapBlit7By7);
  BNSetSlot(BNPath, kBNSetMoveBuffer, &CSetMoveBuffer);
  BNSetSlot(BNPath, kBNPathMapApplyPattern, &CPathMapApplyPattern);
  BNSetSlot(BNPath, kBNPathMapBoundsRequiredRounding, &CPathMapBoundsRequiredRounding);
  BNSetSlot(BNPath, kBNPathMapSize, &CPathMapSize);
  BNSetSlot(BNPath, kBNTrimPathMapBottom, &CTrimPathMapBottom);
  BNSetSlot(BNPath, kBNRenderPathMap, &CRenderPathMap);
  BNSetSlot(BNPath, kBNPathMapScaleRect, &CPathMapScaleRect);
  BNSetSlot(BNPath, kBNOldPixMapPathMap, &COldPixMapPathMap);
  BNSetSlot(BNPath, kBNPathMapBlit15By15, &CPathMapBlit15By15);
  BNSetSlot(BNPath, kBNPlayQRMDisplayListToPathMap, &CPlayQRMDisplayListToPathMap);
  BNSetSlot(BNPath, kBNTogglePathMap, &CTogglePathMap);
  BNSetSlot(BNPath, kBNPixMapPathMap, &CPixMapPathMap);
  // The fill-array kernels are used in sequence: the space kernel sizes the buffer, start lays it
  // out, the add kernels collect pending crossings, apply settles them, and the render kernels
  // read only settled boundaries.
  BNSetSlot(BNPath, kBNFillArraySpace, &CFillArraySpace);
  BNSetSlot(BNPath, kBNStartFillArray, &CStartFillArray);
  BNSetSlot(BNPath, kBNFillArrayAddFloatPolygon, &CFillArrayAddFloatPolygon);
  BNSetSlot(BNPath, kBNApplyFillArrayOperation, &CApplyFillArrayOperation);
  BNSetSlot(BNPath, kBNFinishFillArray, &CFinishFillArray);
  BNSetSlot(BNPath, kBNRenderFillArray, &CRenderFillArray);
  BNSetSlot(BNPath, kBNFlattenQuadrantBezier, &CFlattenQuadrantBezier);
  BNSetSlot(BNPath, kBNFillArrayAddFloatBezierSegment, &CFillArrayAddFloatBezierSegment);
  BNSetSlot(BNPath, kBNRenderFillArrayToPathMap, &CRenderFillArrayToPathMap);
  BNSetSlot(BNPath, kBNAddAllPixelsToFillArray, &CAddAllPixelsToFillArray);
  BNSetSlot(BNPath, kBNHStroke, &CHStroke);
  BNSetSlot(BNPath, kBNVStroke, &CVStroke);
  BNSetSlot(BNPath, kBNPathMapStrokeFloatPolygon, &CPathMapStrokeFloatPolygon);
  BNSetSlot(BNPath, kBNPathMapStrokeFloatBezierSegment, &CPathMapStrokeFloatBezierSegment);
}

}  // namespace
