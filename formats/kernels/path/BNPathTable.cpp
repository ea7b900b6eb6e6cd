// BNPathTable.cpp - the path suite table: slots 0-43 filled at load but 27; 27 and 44 null.
#include "formats/kernels/path/BNPath.h"

BNProc BNPath[45];

namespace {

__attribute__((constructor(101))) void InstallPathTable() {
  BNSetSlot(BNPath, kBNClipLine, &RefBNClipLine);
  BNSetSlot(BNPath, kBNHLineMoves, &RefBNHLineMoves);
  BNSetSlot(BNPath, kBNVLineMoves, &RefBNVLineMoves);
  BNSetSlot(BNPath, kBNReverseMoves, &RefBNReverseMoves);
}

}  // namespace
