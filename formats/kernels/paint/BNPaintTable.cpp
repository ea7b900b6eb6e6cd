// BNPaintTable.cpp - the paint suite table: slots 0-139 filled at load, 140-146 null.
#include "formats/kernels/paint/BNPaint.h"

// One entry per kernel, reached by index. The array has static storage and no initializer, so it
// is zero before any constructor runs, and InstallPaintTable then overwrites the entries it names.
// A call through an entry before that point would go through a null pointer. Because array and
// installer share one source, linking code that refers to BNPaint brings the installer along, even
// out of a static library.
BNProc BNPaint[147];

namespace {

// Pastes one name into two identifiers: BN_PAINT_SLOT(FreeTips) becomes BNSetSlot(BNPaint,
// kBNFreeTips, &RefBNFreeTips). A name lacking its index constant or its function fails to
// compile, but a name left out of the list compiles quietly and its entry stays null.
#define BN_PAINT_SLOT(name) BNSetSlot(BNPaint, kBN##name, &RefBN##name)

// Priority 101 is the earliest open to programs, as 0 to 100 are reserved for the implementation.
// Within one linked image this runs before constructors with a higher number and before ordinary
// C++ dynamic initializers, so those can already use the table. The order of the lines below does
// not matter, because the index comes from the constant.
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
  // Computed brushes and trapezoids.
  BN_PAINT_SLOT(ComputeBrush);
  // The three ComputeBrush forms share one parameter list with an untyped dst, so their types
  // cannot reveal a mix-up. The pasted name is what keeps index and sample size together.
  BN_PAINT_SLOT(ComputeBrushM16);
  BN_PAINT_SLOT(ComputeBrushM32);
  BN_PAINT_SLOT(RenderBrushTrapezoid);
  // Applying tips.
  BN_PAINT_SLOT(BrushTip);
  BN_PAINT_SLOT(MaxBrushTip);
  BN_PAINT_SLOT(Brush3Tips);
  BN_PAINT_SLOT(Brush4Tips);
  BN_PAINT_SLOT(BrushTip16M16);
  BN_PAINT_SLOT(MaxBrushTip16M16);
  BN_PAINT_SLOT(Brush3Tips16M16);
  BN_PAINT_SLOT(Brush4Tips16M16);
  BN_PAINT_SLOT(BrushTip32M32);
  BN_PAINT_SLOT(MaxBrushTip32M32);
  // The four-tip brush forms stop at 16 bits: there is no 32M32 partner for Brush4Tips, and the
  // pencil, airbrush and stamp groups follow the same pattern.
  BN_PAINT_SLOT(Brush3Tips32M32);
  BN_PAINT_SLOT(PencilTip);
  BN_PAINT_SLOT(MaxPencilTip);
  BN_PAINT_SLOT(PencilBitTip);
  BN_PAINT_SLOT(Pencil3Tips);
  BN_PAINT_SLOT(Pencil4Tips);
  BN_PAINT_SLOT(PencilTip16M16);
  BN_PAINT_SLOT(MaxPencilTip16M16);
  BN_PAINT_SLOT(Pencil3Tips16M16);
  BN_PAINT_SLOT(Pencil4Tips16M16);
  BN_PAINT_SLOT(PencilTip32M32);
  BN_PAINT_SLOT(Pencil3Tips32M32);
  BN_PAINT_SLOT(MaxPencilTip32M32);
  BN_PAINT_SLOT(AirbrushTip);
  BN_PAINT_SLOT(Airbrush3Tips);
  BN_PAINT_SLOT(Airbrush4Tips);
  BN_PAINT_SLOT(AirbrushTip16M16);
  BN_PAINT_SLOT(Airbrush3Tips16M16);
  BN_PAINT_SLOT(Airbrush4Tips16M16);
  BN_PAINT_SLOT(AirbrushTip32M32);
  BN_PAINT_SLOT(Airbrush3Tips32M32);
  BN_PAINT_SLOT(StampTip);
  BN_PAINT_SLOT(Stamp3Tips);
  BN_PAINT_SLOT(Stamp4Tips);
  BN_PAINT_SLOT(ScaleStampTip);
  BN_PAINT_SLOT(ScaleStamp3Tips);
  BN_PAINT_SLOT(ScaleStamp4Tips);
  BN_PAINT_SLOT(StampTip16);
  BN_PAINT_SLOT(Stamp3Tips16);
  BN_PAINT_SLOT(Stamp4Tips16);
  BN_PAINT_SLOT(ScaleStampTip16);
  BN_PAINT_SLOT(ScaleStamp3Tips16);
  BN_PAINT_SLOT(ScaleStamp4Tips16);
  BN_PAINT_SLOT(StampTip32);
  BN_PAINT_SLOT(Stamp3Tips32);
  BN_PAINT_SLOT(ScaleStampTip32);
  BN_PAINT_SLOT(ScaleStamp3Tips32);
  BN_PAINT_SLOT(BlendTips);
  BN_PAINT_SLOT(BlendTips16);
  BN_PAINT_SLOT(BlendTips32);
  BN_PAINT_SLOT(CrossBrush);
  BN_PAINT_SLOT(MaxCrossBrush);
  BN_PAINT_SLOT(CrossStamp);
  BN_PAINT_SLOT(CrossBrush16);
  BN_PAINT_SLOT(MaxCrossBrush16);
  BN_PAINT_SLOT(CrossStamp16);
  BN_PAINT_SLOT(CrossBrush32);
  BN_PAINT_SLOT(MaxCrossBrush32);
  BN_PAINT_SLOT(CrossStamp32);
  // Building brush maps.
  BN_PAINT_SLOT(MipMapSize);
  BN_PAINT_SLOT(DefineMipMap);
  BN_PAINT_SLOT(InstallMipMap);
  BN_PAINT_SLOT(PadU8MapMapLevel);
  BN_PAINT_SLOT(PadU16MapMapLevel);
  BN_PAINT_SLOT(Pad32MapMapLevel);
  BN_PAINT_SLOT(DecimateU8Stream);
  BN_PAINT_SLOT(DecimateU16Stream);
  BN_PAINT_SLOT(Decimate32Stream);
  BN_PAINT_SLOT(DecimateMapMapU8Rows);
  BN_PAINT_SLOT(DecimateMapMapU16Rows);
  BN_PAINT_SLOT(DecimateMapMap32Rows);
  BN_PAINT_SLOT(DecimateMapMapU8Cols);
  BN_PAINT_SLOT(DecimateMapMapU16Cols);
  BN_PAINT_SLOT(DecimateMapMap32Cols);
  BN_PAINT_SLOT(DecimateU8MapMapLevel);
  BN_PAINT_SLOT(DecimateU16MapMapLevel);
  BN_PAINT_SLOT(Decimate32MapMapLevel);
  // Sampling brush maps.
  BN_PAINT_SLOT(GetIntraLevelMipMapPixels);
  BN_PAINT_SLOT(GetInterLevelMipMapPixels);
  BN_PAINT_SLOT(CompositeIntraLevelMipMapPixels);
  BN_PAINT_SLOT(CompositeInterLevelMipMapPixels);
  BN_PAINT_SLOT(GetIntraLevelMipMapPixelBlock);
  BN_PAINT_SLOT(GetInterLevelMipMapPixelBlock);
  BN_PAINT_SLOT(GetIntraLevelU16MipMapPixels);
  BN_PAINT_SLOT(GetInterLevelU16MipMapPixels);
  BN_PAINT_SLOT(CompositeIntraLevelU16MipMapPixels);
  BN_PAINT_SLOT(CompositeInterLevelU16MipMapPixels);
  BN_PAINT_SLOT(GetIntraLevelU16MipMapPixelBlock);
  BN_PAINT_SLOT(GetInterLevelU16MipMapPixelBlock);
  BN_PAINT_SLOT(GetIntraLevel32MipMapPixels);
  BN_PAINT_SLOT(GetInterLevel32MipMapPixels);
  BN_PAINT_SLOT(CompositeIntraLevel32MipMapPixels);
  BN_PAINT_SLOT(CompositeInterLevel32MipMapPixels);
  BN_PAINT_SLOT(GetIntraLevel32MipMapPixelBlock);
  BN_PAINT_SLOT(GetInterLevel32MipMapPixelBlock);
  BN_PAINT_SLOT(GetFracShiftedMipMapPixelBlock);
  // This is the 140th name set, which leaves seven of the 147 entries null. A new kernel needs an
  // index constant below 147 as well as a line here.
  BN_PAINT_SLOT(TopLevelPixelBlockMove);
}

#undef BN_PAINT_SLOT

} // namespace
