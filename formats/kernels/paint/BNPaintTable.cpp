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
  // Filters on tips.
  BN_PAINT_SLOT(BlurTips);
  BN_PAINT_SLOT(BlurTips16);
  BN_PAINT_SLOT(BlurTips32);
  BN_PAINT_SLOT(SharpenTips);
  BN_PAINT_SLOT(SharpenTips16);
  BN_PAINT_SLOT(SharpenTips32);
  BN_PAINT_SLOT(DeFringeTips);
  BN_PAINT_SLOT(DeFringeTips16);
  BN_PAINT_SLOT(DeFringeTips32);
  BN_PAINT_SLOT(MatteTips);
  BN_PAINT_SLOT(MatteTips16);
  BN_PAINT_SLOT(MatteTips32);
  BN_PAINT_SLOT(DeMatteTips);
  BN_PAINT_SLOT(DeMatteTips16);
  BN_PAINT_SLOT(DeMatteTips32);
  BN_PAINT_SLOT(SubtractTip);
  BN_PAINT_SLOT(ScaleBrush);
  BN_PAINT_SLOT(ScaleBrush16);
  BN_PAINT_SLOT(ScaleBrush32);
  BN_PAINT_SLOT(ApplyTipNoise);
  BN_PAINT_SLOT(ApplyTipNoise16);
  BN_PAINT_SLOT(ApplyTipNoise32);
}

#undef BN_PAINT_SLOT

}  // namespace
