// BNPaintTable.cpp - the paint suite table: slots 0-139 filled at load, 140-146 null.
#include "formats/kernels/paint/BNPaint.h"

BNProc BNPaint[147];

namespace {

#define BN_PAINT_SLOT(name) BNSetSlot(BNPaint, kBN##name, &RefBN##name)

__attribute__((constructor(101))) void InstallPaintTable() {
  // The tip store.
  BN_PAINT_SLOT(DefineTips);
  BN_PAINT_SLOT(FreeTips);
  BN_PAINT_SLOT(FlushTips);
  BN_PAINT_SLOT(FindTip);
  BN_PAINT_SLOT(SetTip);
  BN_PAINT_SLOT(SetTipFloat);
  BN_PAINT_SLOT(LoadTip);
  BN_PAINT_SLOT(SaveTip);
  BN_PAINT_SLOT(Load3Tips);
  BN_PAINT_SLOT(Load4Tips);
  BN_PAINT_SLOT(Save3Tips);
  BN_PAINT_SLOT(Save4Tips);
  BN_PAINT_SLOT(LoadRGBTip);
  BN_PAINT_SLOT(LoadCMYKTip);
  BN_PAINT_SLOT(LoadBitTip);
  BN_PAINT_SLOT(SaveBitTip);
  BN_PAINT_SLOT(PaintDirect);
}

#undef BN_PAINT_SLOT

}  // namespace
