//===- framework/drawing/CDrawTools.h - Shared drawing resources -----------===//
//
// One process-wide service that makes, on first request, the stock colours,
// brushes and pens the framework's self-drawn controls use, and keeps each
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
#include "framework/drawing/CRect.h"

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

private:
  CImage& DisplayImage(std::unique_ptr<CImage>& image, int32_t format, int32_t depth,
                       const CRectL& rect);

  std::unique_ptr<CColor> fColors[kColorToolCount];
  std::unique_ptr<CPattern> fPatterns[kPatternToolCount];
  std::unique_ptr<CBrush> fBrushes[kBrushToolCount];
  std::unique_ptr<CPen> fPens[kPenToolCount];
  std::unique_ptr<CFont> fFonts[kFontCount];
  std::unique_ptr<CImage> fRGBImage;
  std::unique_ptr<CImage> fGrayImage;
  std::unique_ptr<CImage> fViewImage;
};

} // namespace Tarvo

#endif
