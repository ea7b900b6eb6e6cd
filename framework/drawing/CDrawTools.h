//===- framework/drawing/CDrawTools.h - Shared drawing resources -----------===//
//
// One process-wide service that makes, on first request, the stock colours,
// brushes, pens, fonts, triangle regions and named theme images (single
// images and icon sets) the framework's self-drawn controls use, and keeps each
// until the service goes away; it also lends the three off-screen images
// that pixmap drawing and buffered views draw through (shared: each use
// moves and re-clips them, so no two uses may overlap). Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef FRAMEWORK_DRAWING_CDRAWTOOLS_H
#define FRAMEWORK_DRAWING_CDRAWTOOLS_H

#include <memory>

#include "framework/drawing/CBrush.h"
#include "framework/drawing/CFont.h"
#include "framework/drawing/CIcon.h"
#include "framework/drawing/CRegion.h"
#include "framework/runtime/CRect.h"

namespace Tarvo {

class CImage;

enum EColorTool : int32_t {
  Color_3DFace,
  Color_3DContent,
  Color_3DWorkspace,
  Color_3DDark,
  Color_3DDarkShadow,
  Color_3DShadow,
  Color_3DHighlight,
  Color_3DLight,
  Color_3DTextNormal,
  Color_3DTextInvert,
  Color_3DTextDisabled,
  Color_3DSelect,
  Color_ActiveBorder,
  Color_DimBorder,
  Color_TabLabelFront,
  Color_TabLabelBack,
  Color_TabLabelFrontClicked,
  Color_TabLabelBackClicked,
  kColorToolCount
};

enum EPatternTool : int32_t { Pattern_AquaFace, Pattern_AquaDimFace, kPatternToolCount };

enum EBrushTool : int32_t {
  Brush_Black,
  Brush_White,
  Brush_Invert,
  Brush_Invert50,
  Brush_3DFace,
  Brush_3DContent,
  Brush_3DWorkspace,
  Brush_3DDark,
  Brush_3DDarkShadow,
  Brush_3DShadow,
  Brush_3DHighlight,
  Brush_3DLight,
  Brush_3DTextNormal,
  Brush_3DTextInvert,
  Brush_3DTextDisabled,
  Brush_3DSelect,
  Brush_AquaFace,
  Brush_AquaDimFace,
  Brush_WindowFace,
  Brush_WindowContent,
  Brush_Workspace,
  Brush_ActiveBorder,
  Brush_DimBorder,
  Brush_TabFaceFront,
  Brush_TabFaceBack,
  Brush_TabFaceFrontClicked,
  Brush_TabFaceBackClicked,
  Brush_TabBorderFront,
  Brush_TabBehind,
  kBrushToolCount
};

enum EPenTool : int32_t {
  Pen_Black,
  Pen_White,
  Pen_Invert,
  Pen_Invert50,
  Pen_3DFace,
  Pen_3DContent,
  Pen_3DWorkspace,
  Pen_3DDark,
  Pen_3DDarkShadow,
  Pen_3DShadow,
  Pen_3DHighlight,
  Pen_3DLight,
  Pen_3DTextNormal,
  Pen_3DTextInvert,
  Pen_3DTextDisabled,
  Pen_3DSelect,
  Pen_AquaFace,
  Pen_AquaDimFace,
  Pen_WindowFace,
  Pen_WindowContent,
  Pen_Workspace,
  Pen_ActiveBorder,
  Pen_DimBorder,
  Pen_TabBorderFront,
  Pen_TabBorderBack,
  Pen_TabBorderLight,
  Pen_TabBorderShadow,
  Pen_TabBodyLight,
  Pen_TabBodyShadow,
  kPenToolCount
};


/// The triangle regions, in slot order.
enum ERegionTool : int32_t {
  Region_ArrowLeftSmall,
  Region_ArrowRightSmall,
  Region_ArrowUpSmall,
  Region_ArrowDownSmall,
  Region_ArrowLeftMedium,
  Region_ArrowRightMedium,
  Region_ArrowUpMedium,
  Region_ArrowDownMedium,
  Region_ArrowLeftLarge,
  Region_ArrowRightLarge,
  Region_ArrowUpLarge,
  Region_ArrowDownLarge,
  Region_TabSlope,
  Region_TovikSliderIndOut,
  Region_TovikSliderIndIn,
  kRegionToolCount
};

/// The single images (PNG resources 'PNGf'), in slot order.
enum EIconTool : int32_t {
  Icon_SliderGrooveLeft,
  Icon_SliderGrooveHMid,
  Icon_SliderGrooveRight,
  Icon_SliderGrooveTop,
  Icon_SliderGrooveVMid,
  Icon_SliderGrooveBottom,
  Icon_Slider2GrooveLeft,
  Icon_Slider2GrooveHMid,
  Icon_Slider2GrooveRight,
  Icon_Slider2GrooveTop,
  Icon_Slider2GrooveVMid,
  Icon_Slider2GrooveBottom,
  Icon_Slider3GrooveLeft,
  Icon_Slider3GrooveHMid,
  Icon_Slider3GrooveRight,
  Icon_Slider3GrooveTop,
  Icon_Slider3GrooveVMid,
  Icon_Slider3GrooveBottom,
  Icon_IconTabFillTop,
  Icon_IconTabFillTopFront,
  Icon_IconTabFillBottom,
  kIconToolCount
};

/// The icon sets, in slot order.
enum EIconSetTool : int32_t {
  IconSet_Plus,
  IconSet_Minus,
  IconSet_ZoomInMtn,
  IconSet_ZoomOutMtn,
  IconSet_Flyout,
  IconSet_FlyoutX,
  IconSet_UpDnPopupArrows,
  IconSet_FolderClose,
  IconSet_FolderOpen,
  IconSet_DiscloseChevronDown,
  IconSet_DiscloseChevronUp,
  IconSet_DiscloseRight,
  IconSet_DiscloseDown,
  IconSet_Eye,
  IconSet_New,
  IconSet_Trash,
  IconSet_PopoutRightAqua,
  IconSet_PopoutRightGraphite,
  IconSet_TabFrontLeftNoGrip,
  IconSet_TabFrontLeftFill,
  IconSet_TabFrontCenter,
  IconSet_TabFrontCenterFill,
  IconSet_TabFrontRight,
  IconSet_TabFrontRightFill,
  IconSet_TabBackLeft,
  IconSet_TabBackLeftFill,
  IconSet_TabBackCenter,
  IconSet_TabBackCenterFill,
  IconSet_TabBackRight,
  IconSet_TabBackRightFill,
  IconSet_TabCycle,
  IconSet_TabFlyoutShape,
  IconSet_TabFlyoutShapeFill,
  IconSet_TabOptionFlyout,
  IconSet_PopupDnArrowLg,
  IconSet_PopupDnArrowMd,
  IconSet_PopupDnArrowSm,
  IconSet_PopupLfArrowLg,
  IconSet_PopupLfArrowMd,
  IconSet_PopupLfArrowSm,
  IconSet_PopupRtArrowLg,
  IconSet_PopupRtArrowMd,
  IconSet_PopupRtArrowSm,
  IconSet_PopupUpArrowLg,
  IconSet_PopupUpArrowMd,
  IconSet_PopupUpArrowSm,
  IconSet_SliderDnButtonLg,
  IconSet_SliderDnButtonSm,
  IconSet_SliderLfButtonLg,
  IconSet_SliderLfButtonSm,
  IconSet_SliderRtButtonLg,
  IconSet_SliderRtButtonSm,
  IconSet_SliderUpButtonLg,
  IconSet_SliderUpButtonSm,
  IconSet_Slider2DnButton,
  IconSet_Slider2LfButton,
  IconSet_Slider2RtButton,
  IconSet_Slider2UpButton,
  IconSet_Slider3DnButton,
  IconSet_Slider3LfButton,
  IconSet_Slider3RtButton,
  IconSet_Slider3UpButton,
  IconSet_Dial,
  IconSet_DialHub,
  IconSet_KSB1H_Track,
  IconSet_KSB1H_ThumbLeft,
  IconSet_KSB1H_ThumbMid,
  IconSet_KSB1H_ThumbRight,
  IconSet_KSB1H_Grip,
  IconSet_KSB1H_BtnLeft,
  IconSet_KSB1H_BtnRight,
  IconSet_KSB1V_Track,
  IconSet_KSB1V_ThumbTop,
  IconSet_KSB1V_ThumbMid,
  IconSet_KSB1V_ThumbBottom,
  IconSet_KSB1V_Grip,
  IconSet_KSB1V_BtnUp,
  IconSet_KSB1V_BtnDown,
  IconSet_SBH_Background,
  IconSet_SBH_ThumbLeft,
  IconSet_SBH_ThumbMid,
  IconSet_SBH_ThumbRight,
  IconSet_SBH_BtnLeft,
  IconSet_SBH_BtnRight,
  IconSet_SBV_Background,
  IconSet_SBV_ThumbTop,
  IconSet_SBV_ThumbMid,
  IconSet_SBV_ThumbBottom,
  IconSet_SBV_BtnUp,
  IconSet_SBV_BtnDown,
  IconSet_IconTabBox,
  IconSet_IconTabFlyout,
  IconSet_VyqTabBackCont,
  IconSet_VyqTabBackEdge,
  IconSet_VyqTabFrontCont,
  IconSet_VyqTabFrontEdge,
  IconSet_VyqTabDivider,
  IconSet_VyqTabFlyoutD,
  IconSet_VyqTabFlyoutL,
  kIconSetToolCount
};

class CDrawTools {
public:
  CDrawTools();
  virtual ~CDrawTools();
  CDrawTools(const CDrawTools&) = delete;
  CDrawTools& operator=(const CDrawTools&) = delete;

  /// The service; made and registered on the first Get(true).
  static CDrawTools* Get(bool create = true);
  /// Deletes the service's object and makes a fresh one (every cache starts
  /// over); nothing when there is none.
  static void Reset();

  // Accessors: made on first use, the same object afterwards.
  const CColor* Color(EColorTool tool);
  const CPattern* GetPattern(EPatternTool tool);
  const CBrush* GetBrush(EBrushTool tool);
  const CPen* GetPen(EPenTool tool);
  /// The standard fonts: the base font, its two localisable keys, then the
  /// process's hook.
  const CFont* GetFont(EFont kind);
  /// The triangle regions, with their tips at the origin: users move them
  /// into place.
  const CRegion* GetRegion(ERegionTool tool);
  /// The named images. A missing resource gives an empty image; an image
  /// that fails to decode throws, leaves the slot empty and is tried again
  /// on the next call.
  const CIcon* GetIcon(EIconTool tool);
  const CIconSet* GetIconSet(EIconSetTool tool);

  /// Shorthands on the service.
  static const CRegion& Region(ERegionTool tool) { return *Get(true)->GetRegion(tool); }
  static const CIcon& Icon(EIconTool tool) { return *Get(true)->GetIcon(tool); }
  static const CIconSet& IconSet(EIconSetTool tool) { return *Get(true)->GetIconSet(tool); }

  /// The resource name of an image or icon set, in the given look (null
  /// for a set the look leaves empty).
  static const char* IconFileName(EIconTool tool);
  static const char* IconSetFileName(EIconSetTool tool, bool aqua);

  /// Shorthands on the service: Get(true)->GetBrush(tool) and the like.
  static const CBrush& Brush(EBrushTool tool) { return *Get(true)->GetBrush(tool); }
  static const CPen& Pen(EPenTool tool) { return *Get(true)->GetPen(tool); }

  /// The shared images, grown to at least the rectangle's size plus 4 (never
  /// below 128 x 128, never shrinking), with their origin at its top-left
  /// and their clip exactly the rectangle.
  static CImage& RGBDisplayImage(const CRectL& rect);
  static CImage& GrayDisplayImage(const CRectL& rect);
  static CImage& ViewDisplayImage(const CRectL& rect);

protected:
  virtual CColor* MakeColor(EColorTool tool);
  virtual CPattern* MakePattern(EPatternTool tool);
  virtual CBrush* MakeBrush(EBrushTool tool);
  virtual CPen* MakePen(EPenTool tool);
  virtual CFont* MakeFont(EFont kind);
  virtual CRegion* MakeRegion(ERegionTool tool);
  virtual CIcon* MakeIcon(EIconTool tool);
  virtual CIconSet* MakeIconSet(EIconSetTool tool);

private:
  CImage& DisplayImage(std::unique_ptr<CImage>& image, int32_t format, int32_t depth,
                       const CRectL& rect);

  std::unique_ptr<CColor> fColors[kColorToolCount];
  std::unique_ptr<CPattern> fPatterns[kPatternToolCount];
  std::unique_ptr<CBrush> fBrushes[kBrushToolCount];
  std::unique_ptr<CPen> fPens[kPenToolCount];
  std::unique_ptr<CFont> fFonts[kFontCount];
  std::unique_ptr<CRegion> fRegions[kRegionToolCount];
  std::unique_ptr<CIcon> fIcons[kIconToolCount];
  std::unique_ptr<CIconSet> fIconSets[kIconSetToolCount];
  std::unique_ptr<CImage> fRGBImage;
  std::unique_ptr<CImage> fGrayImage;
  std::unique_ptr<CImage> fViewImage;
};

} // namespace Tarvo

#endif
