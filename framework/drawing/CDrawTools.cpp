//===- framework/drawing/CDrawTools.cpp - Shared drawing resources ---------===//
#include "framework/drawing/CDrawTools.h"

#include <algorithm>

#include "framework/drawing/CImagePort.h"
#include "framework/runtime/CProcess.h"
#include "framework/runtime/CService.h"
#include "framework/runtime/SystemProbes.h"
#include "framework/text/TextEncodings.h"

namespace Tarvo {

namespace {

// Get and Reset share this one instance, which is built on the first call and so does not depend
// on the order of static initialisation.
CServiceT<CDrawTools>& Service() {
  static CServiceT<CDrawTools> service;
  return service;
}

// Half of the bits are set, alternating within each byte. Brush_Invert50 and Pen_Invert50 share
// it, so they use the same pattern.
constexpr CTexture kCheckerboard(0xAA55AA55u, 0xAA55AA55u);

} // namespace

CDrawTools::CDrawTools() = default;
CDrawTools::~CDrawTools() = default;

CDrawTools* CDrawTools::Get(bool create) { return Service().Get(create); }

void CDrawTools::Reset() { Service().Reset(); }

// Makes the colour on first request and keeps it in its slot, which owns it; callers must not
// delete it. MakeColor may call back here for another tool while the slot reference is held, so
// filling one slot must not move the others, and no tool may be derived from itself.
const CColor* CDrawTools::Color(EColorTool tool) {
  auto& slot = fColors[tool];
  if (!slot)
    slot.reset(MakeColor(tool));
  return slot.get();
}

const CPattern* CDrawTools::GetPattern(EPatternTool tool) {
  auto& slot = fPatterns[tool];
  if (!slot)
    slot.reset(MakePattern(tool));
  return slot.get();
}

CPattern* CDrawTools::MakePattern(EPatternTool tool) {
  // Every tool other than Pattern_AquaFace gets the second resource, so a new pattern tool needs
  // its own case here.
  return new CPattern(tool == Pattern_AquaFace ? 25000 : 25001);
}

// Works as Color does, and MakeBrush calls back in the same way: asking for Brush_TabFaceFront
// also fills the slot of Brush_WindowFace, from which it is copied.
const CBrush* CDrawTools::GetBrush(EBrushTool tool) {
  auto& slot = fBrushes[tool];
  if (!slot)
    slot.reset(MakeBrush(tool));
  return slot.get();
}

const CPen* CDrawTools::GetPen(EPenTool tool) {
  auto& slot = fPens[tool];
  if (!slot)
    slot.reset(MakePen(tool));
  return slot.get();
}

CColor* CDrawTools::MakeColor(EColorTool tool) {
  static constexpr uint32_t kFixed[] = {0xDDDDDD, 0xFFFFFF, 0xAAAAAA, 0x000000, 0x555555, 0x888888,
                                        0xEEEEEE, 0xFFFFFF, 0x000000, 0xFFFFFF, 0x777777, 0x5075D4};
  // The table is indexed by the tool itself, so its order must follow the enumerators up to
  // Color_3DSelect, and its twelve entries allow no index above 11. A colour added in that range
  // needs an entry at the same place.
  if (tool <= Color_3DSelect)
    return new CColor(kFixed[tool]);
  switch (tool) {
  case Color_ActiveBorder:
    // The appearance is asked only when the slot is filled; the colour then stays as it is, even
    // if the appearance changes later. Outside Aqua this is a copy of the 3D colour in a slot of
    // its own.
    return new CColor(GAquaAppearance() ? CColor(0x828282) : *Color(Color_3DDark));
  case Color_DimBorder:
    return new CColor(GAquaAppearance() ? CColor(0xB9B9B9) : *Color(Color_3DShadow));
  case Color_TabLabelFront:
  case Color_TabLabelBack: return new CColor(*Color(Color_3DTextNormal));
  case Color_TabLabelFrontClicked: return new CColor(*Color(Color_3DTextInvert));
  default: return new CColor(*Color(Color_3DShadow));
  }
}

CBrush* CDrawTools::MakeBrush(EBrushTool tool) {
  // The distance from Brush_3DFace is used as a colour index, so brushes and colours must list the
  // 3D tools in the same order: Brush_3DFace gives 0 and takes 0xDDDDDD, the next brush gives 1
  // and takes 0xFFFFFF.
  if (tool >= Brush_3DFace && tool <= Brush_3DSelect)
    return new CBrush(*Color(static_cast<EColorTool>(tool - Brush_3DFace)), kDrawMode_Copy);
  switch (tool) {
  case Brush_Black: return new CBrush(CColor(0x000000), kDrawMode_Copy);
  case Brush_White: return new CBrush(CColor(0xFFFFFF), kDrawMode_Copy);
  // Exclusive-or painting undoes itself, so painting the same area a second time brings back what
  // was there.
  case Brush_Invert: return new CBrush(kDrawMode_Xor);
  case Brush_Invert50: return new CBrush(kCheckerboard, kDrawMode_Xor);
  case Brush_AquaFace: return new CBrush(*GetPattern(Pattern_AquaFace), kDrawMode_Copy);
  case Brush_AquaDimFace: return new CBrush(*GetPattern(Pattern_AquaDimFace), kDrawMode_Copy);
  case Brush_WindowFace: return new CBrush(kDrawTheme_Brush, 5, 0, 0, 0, kDrawMode_Copy);
  case Brush_WindowContent: return new CBrush(*GetBrush(Brush_3DContent));
  case Brush_Workspace: return new CBrush(*GetBrush(Brush_3DWorkspace));
  case Brush_ActiveBorder: return new CBrush(*Color(Color_ActiveBorder), kDrawMode_Copy);
  case Brush_DimBorder: return new CBrush(*Color(Color_DimBorder), kDrawMode_Copy);
  case Brush_TabFaceFront:
  case Brush_TabFaceFrontClicked:
  case Brush_TabFaceBackClicked: return new CBrush(*GetBrush(Brush_WindowFace));
  case Brush_TabFaceBack:
    return GAquaAppearance() ? new CBrush(*GetBrush(Brush_AquaDimFace))
                             : new CBrush(CColor(0xC1C1C1), kDrawMode_Copy);
  case Brush_TabBorderFront: return new CBrush(*GetBrush(Brush_3DDark));
  default: // Brush_TabBehind
    return new CBrush(CColor(0xB3B3B3), kDrawMode_Copy);
  }
}

CPen* CDrawTools::MakePen(EPenTool tool) {
  // Uses the same mapping as MakeBrush, counted from Pen_3DFace, so the pens must keep the order
  // of the 3D colours too.
  if (tool >= Pen_3DFace && tool <= Pen_3DSelect)
    return new CPen(*Color(static_cast<EColorTool>(tool - Pen_3DFace)), 1, -1);
  switch (tool) {
  case Pen_Black: return new CPen(CColor(0x000000), 1, -1);
  case Pen_White: return new CPen(CColor(0xFFFFFF), 1, -1);
  case Pen_Invert: return new CPen(1, 1, kDrawMode_Xor);
  case Pen_Invert50: return new CPen(kCheckerboard, 1, 1, kDrawMode_Xor);
  case Pen_AquaFace: return new CPen(*GetPattern(Pattern_AquaFace), 1, -1);
  case Pen_AquaDimFace: return new CPen(*GetPattern(Pattern_AquaDimFace), 1, -1);
  case Pen_WindowFace: return new CPen(kDrawTheme_Brush, 5, 0, 1, -1);
  case Pen_WindowContent: return new CPen(*GetPen(Pen_3DContent));
  case Pen_Workspace: return new CPen(*GetPen(Pen_3DWorkspace));
  case Pen_ActiveBorder: return new CPen(*Color(Color_ActiveBorder), 1, -1);
  case Pen_DimBorder: return new CPen(*Color(Color_DimBorder), 1, -1);
  case Pen_TabBorderFront: return new CPen(*GetPen(GAquaAppearance() ? Pen_3DShadow : Pen_3DDark));
  // Copies a pen that is itself a copy. Outside Aqua the chain is Pen_TabBorderBack,
  // Pen_TabBorderFront, Pen_3DDark, and one request fills all three slots; front and back borders
  // thus stay alike.
  case Pen_TabBorderBack: return new CPen(*GetPen(Pen_TabBorderFront));
  case Pen_TabBorderLight:
  case Pen_TabBodyLight: return new CPen(*GetPen(Pen_3DLight));
  case Pen_TabBorderShadow: return new CPen(*GetPen(Pen_3DShadow));
  default: // Pen_TabBodyShadow
    // Under Aqua this is the same pen as Pen_TabBodyLight, so a tab body gets no darker edge
    // there.
    return new CPen(*GetPen(GAquaAppearance() ? Pen_3DLight : Pen_3DShadow));
  }
}

const CFont* CDrawTools::GetFont(EFont kind) {
  auto& slot = fFonts[kind];
  if (!slot)
    slot.reset(MakeFont(kind));
  return slot.get();
}

CFont* CDrawTools::MakeFont(EFont kind) {
  static const char* const kFamilies[] = {"System",   "Application", "UI",     "UILarge",
                                          "UIMedium", "UISmall",     "UIMicro"};
  // UI kinds come in runs of four, one run for each family, and the place within the run is used
  // directly as the style bits. Offset 14 from kFont_UI gives style 14 % 4 = 2 and group 14 / 4 =
  // 3, which is UISmall. The order of the enumerators therefore decides both.
  const unsigned long style =
      kind >= kFont_UI ? static_cast<unsigned long>((kind - kFont_UI) % 4) : 0ul;
  CFont base;
  int family = 0;
  if (kind == kFont_System) {
    base = CFont(static_cast<uint16_t>(0), kTextMode_Transparent);
  } else if (kind == kFont_Application) {
    base = CFont(static_cast<int16_t>(1), static_cast<int16_t>(12), static_cast<int16_t>(0));
    family = 1;
  } else {
    const int group = (kind - kFont_UI) / 4; // UI, UILarge, UIMedium, UISmall, UIMicro
    // The first two names are the system and application fonts, so UI groups start at index 2. The
    // table has room for groups 0 to 4, that is, for offsets 0 to 19.
    family = 2 + group;
    const bool small = group >= 2;
    const uint16_t theme =
        small ? ((style & kStyle_Bold) != 0 ? 2 : 1) : ((style & kStyle_Bold) != 0 ? 4 : 0);
    // Only UISmall and UIMicro set a size of their own, through AdjustMinFontSize; the other three
    // groups pass 0.
    long size = 0;
    if (group == 3)
      size = AdjustMinFontSize(10);
    else if (group == 4)
      size = AdjustMinFontSize(9);
    base = CFont(CFontSpec(theme, static_cast<int16_t>(size), StyleToOS(style), 0),
                 kTextMode_Transparent);
  }
  // For UISmall the two keys end in UISmall/Name and UISmall/Size. The four styles of a family
  // share them, since the style is passed separately.
  const std::string prefix = std::string("$$$/private/Tarvo/Font/Mac/") + kFamilies[family];
  CFont font = MakeFrameworkFont(CString::FromUTF8(prefix + "/Name=<default>"),
                                 CString::FromUTF8(prefix + "/Size=<default>"), style, base);
  // The process is handed the font before it is cached, and only once for each kind, because
  // GetFont keeps the result. Without a process the font is used as built.
  if (CProcess* process = CProcess::Get())
    process->MakeFont(kind, font);
  return new CFont(font);
}

CImage& CDrawTools::DisplayImage(std::unique_ptr<CImage>& image, int32_t format, int32_t depth,
                                 const CRectL& rect) {
  // Four spare pixels and a minimum of 128 keep small changes in size from resizing the image. A
  // 300 by 100 rectangle asks for 304 by 128.
  const int32_t needW = std::max(rect.Width() + 4, 128);
  const int32_t needH = std::max(rect.Height() + 4, 128);
  if (!image) {
    image = std::make_unique<CImage>(static_cast<EImageFormat>(format), depth, needW, needH);
    image->SetOrigin(rect.TopLeft());
  } else {
    CRectL bounds;
    image->GetBounds(bounds);
    // The image grows and never shrinks. If it is 304 by 128 and a 100 by 200 rectangle asks for
    // 128 by 204, the height is too small and it becomes 304 by 204; keeping the larger width
    // avoids another resize when a wide rectangle returns.
    if (bounds.Width() < needW || bounds.Height() < needH)
      image->SetBounds(CRectL(rect.left, rect.top, rect.left + std::max(needW, bounds.Width()),
                              rect.top + std::max(needH, bounds.Height())));
    else
      image->SetOrigin(rect.TopLeft());
  }
  // The image is often larger than the rectangle, so the clip is set on every call. The image is
  // shared: the next request for it moves the origin and the clip, so a caller must finish with it
  // first. Old pixels are not cleared here.
  image->SetClipRegion(CRegion(rect));
  return *image;
}

CImage& CDrawTools::RGBDisplayImage(const CRectL& rect) {
  CDrawTools* tools = Get(true);
  return tools->DisplayImage(tools->fRGBImage, kRGBImage, 32, rect);
}

CImage& CDrawTools::GrayDisplayImage(const CRectL& rect) {
  CDrawTools* tools = Get(true);
  return tools->DisplayImage(tools->fGrayImage, kGrayImage, 8, rect);
}

// Has the same format and depth as the RGB image but a separate buffer, so a request for one
// leaves the other's origin, clip and pixels alone.
CImage& CDrawTools::ViewDisplayImage(const CRectL& rect) {
  CDrawTools* tools = Get(true);
  return tools->DisplayImage(tools->fViewImage, kRGBImage, 32, rect);
}

// Regions and named images ----------------------------------------------------

namespace {

// Indexed by EIconSetTool, so names and enumerators must stay in the same order. A surplus name
// does not compile, but a missing one only leaves a null at the end, for which MakeIconSet makes
// an empty set.
const char* const kIconSetNames[kIconSetToolCount] = {
    "Plus.png",
    "Minus.png",
    "ZoomInMtn.png",
    "ZoomOutMtn.png",
    "Flyout.png",
    "FlyoutX.png",
    "UpDnPopupArrows.png",
    "FolderClose.png",
    "FolderOpen.png",
    "DiscloseChevronDown.png",
    "DiscloseChevronUp.png",
    "DiscloseRight.png",
    "DiscloseDown.png",
    "Eye.png",
    "New.png",
    "Trash.png",
    "PopoutRightAqua.png",
    "PopoutRightGraphite.png",
    "Tb2FrontLeftNoGrip.png",
    "Tb2FrontLeftFill.png",
    "Tb2FrontCenter.png",
    "Tb2FrontCenterFill.png",
    "Tb2FrontRight.png",
    "Tb2FrontRightFill.png",
    "Tb2BackLeft.png",
    "Tb2BackLeftFill.png",
    "Tb2BackCenter.png",
    "Tb2BackCenterFill.png",
    "Tb2BackRight.png",
    "Tb2BackRightFill.png",
    "Tb2Cycle.png",
    "Tb2FlyoutShape.png",
    "Tb2FlyoutShapeFill.png",
    "Tb2OptionFlyout.png",
    "PopupDnArrowLg.png",
    "PopupDnArrowMd.png",
    "PopupDnArrowSm.png",
    "PopupLfArrowLg.png",
    "PopupLfArrowMd.png",
    "PopupLfArrowSm.png",
    "PopupRtArrowLg.png",
    "PopupRtArrowMd.png",
    "PopupRtArrowSm.png",
    "PopupUpArrowLg.png",
    "PopupUpArrowMd.png",
    "PopupUpArrowSm.png",
    "SliderDnButtonLg.png",
    "SliderDnButtonSm.png",
    "SliderLfButtonLg.png",
    "SliderLfButtonSm.png",
    "SliderRtButtonLg.png",
    "SliderRtButtonSm.png",
    "SliderUpButtonLg.png",
    "SliderUpButtonSm.png",
    "Slider2DnButton.png",
    "Slider2LfButton.png",
    "Slider2RtButton.png",
    "Slider2UpButton.png",
    "Slider3DnButton.png",
    "Slider3LfButton.png",
    "Slider3RtButton.png",
    "Slider3UpButton.png",
    "Dial.png",
    "DialHub.png",
    "KSB1H_Track.png",
    "KSB1H_ThumbLeft.png",
    "KSB1H_ThumbMid.png",
    "KSB1H_ThumbRight.png",
    "KSB1H_Grip.png",
    "KSB1H_BtnLeft.png",
    "KSB1H_BtnRight.png",
    "KSB1V_Track.png",
    "KSB1V_ThumbTop.png",
    "KSB1V_ThumbMid.png",
    "KSB1V_ThumbBottom.png",
    "KSB1V_Grip.png",
    "KSB1V_BtnUp.png",
    "KSB1V_BtnDown.png",
    "SBH_Background.png",
    "SBH_ThumbLeft.png",
    "SBH_ThumbMid.png",
    "SBH_ThumbRight.png",
    "SBH_BtnLeft.png",
    "SBH_BtnRight.png",
    "SBV_Background.png",
    "SBV_ThumbTop.png",
    "SBV_ThumbMid.png",
    "SBV_ThumbBottom.png",
    "SBV_BtnUp.png",
    "SBV_BtnDown.png",
    "IconTabBox.png",
    "IconTabFlyout.png",
    "VyqTabBackCont.png",
    "VyqTabBackEdge.png",
    "VyqTabFrontCont.png",
    "VyqTabFrontEdge.png",
    "VyqTabDivider.png",
    "VyqTabFlyoutD.png",
    "VyqTabFlyoutL.png"};

// Indexed by EIconTool, with the same need for matching order; a name put in the middle shifts the
// picture of every tool after it.
const char* const kIconNames[kIconToolCount] = {
    "SliderGrooveLeft.png",  "SliderGrooveHMid.png",  "SliderGrooveRight.png",
    "SliderGrooveTop.png",   "SliderGrooveVMid.png",  "SliderGrooveBottom.png",
    "Slider2GrooveLeft.png", "Slider2GrooveHMid.png", "Slider2GrooveRight.png",
    "Slider2GrooveTop.png",  "Slider2GrooveVMid.png", "Slider2GrooveBottom.png",
    "Slider3GrooveLeft.png", "Slider3GrooveHMid.png", "Slider3GrooveRight.png",
    "Slider3GrooveTop.png",  "Slider3GrooveVMid.png", "Slider3GrooveBottom.png",
    "IconTabFillTop.png",    "IconTabFillTopFront.png", "IconTabFillBottom.png"};

} // namespace

const CRegion* CDrawTools::GetRegion(ERegionTool tool) {
  auto& slot = fRegions[tool];
  if (!slot)
    slot.reset(MakeRegion(tool));
  return slot.get();
}

CRegion* CDrawTools::MakeRegion(ERegionTool tool) {
  auto region = std::make_unique<CRegion>();
  const CPointL origin(0, 0);
  if (tool <= Region_ArrowDownLarge) {
    // Small, medium and large arrows: left, right, up, down in each size.
    static constexpr EDirection kWays[4] = {kDirection_Left, kDirection_Right, kDirection_Up,
                                            kDirection_Down};
    // Index 5 gives size 3 + 5 / 4 = 4 and direction 5 % 4 = 1, the medium arrow to the right. The
    // sizes passed are 3, 4 and 5. This holds only while the arrow tools start at 0 and come first
    // in the enumeration.
    region->SetTriangle(origin, 3 + tool / 4, kWays[tool % 4]);
  } else if (tool == Region_TabSlope) {
    region->SetTriangle(CRectL(0, 0, 18, 18), kCorner_BottomLeft);
  } else if (tool == Region_TovikSliderIndOut) {
    region->SetTriangle(origin, 6, kDirection_Up);
  } else {
    region->SetTriangle(CPointL(0, 1), 4, kDirection_Up);
  }
  return region.release();
}

const char* CDrawTools::IconFileName(EIconTool tool) {
  return tool >= 0 && tool < kIconToolCount ? kIconNames[tool] : nullptr;
}

// Three tools have a separate Aqua file, and the two popouts exist only under Aqua, giving null
// elsewhere. The remaining tools use the table whatever the look, and an index outside it gives
// null.
const char* CDrawTools::IconSetFileName(EIconSetTool tool, bool aqua) {
  switch (tool) {
  case IconSet_Flyout: return aqua ? "FlyoutX.png" : "Flyout.png";
  case IconSet_DiscloseRight: return aqua ? "DiscloseRightX.png" : "DiscloseRight.png";
  case IconSet_DiscloseDown: return aqua ? "DiscloseDownX.png" : "DiscloseDown.png";
  case IconSet_PopoutRightAqua:
  case IconSet_PopoutRightGraphite: return aqua ? kIconSetNames[tool] : nullptr;
  default: return tool >= 0 && tool < kIconSetToolCount ? kIconSetNames[tool] : nullptr;
  }
}

const CIcon* CDrawTools::GetIcon(EIconTool tool) {
  auto& slot = fIcons[tool];
  if (!slot)
    slot.reset(MakeIcon(tool));
  return slot.get();
}

CIcon* CDrawTools::MakeIcon(EIconTool tool) { return new CIcon(IconFileName(tool)); }

const CIconSet* CDrawTools::GetIconSet(EIconSetTool tool) {
  auto& slot = fIconSets[tool];
  if (!slot)
    slot.reset(MakeIconSet(tool));
  return slot.get();
}

CIconSet* CDrawTools::MakeIconSet(EIconSetTool tool) {
  // The look is asked once, when the set is made; the set is kept after.
  const char* name = IconSetFileName(tool, GAquaAppearance());
  // An empty set stands in for a missing name, so the slot is filled and callers of GetIconSet get
  // an object; a null left in the slot would send every later request through MakeIconSet again.
  return name != nullptr ? new CIconSet(name) : new CIconSet();
}

} // namespace Tarvo
