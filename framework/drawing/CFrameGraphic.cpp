//===- framework/drawing/CFrameGraphic.cpp - Drawn faces and frame styles -===//
#include "framework/drawing/CFrameGraphic.h"

#include <cmath>

#include "framework/drawing/CBrush.h"
#include "framework/drawing/CDrawTools.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/runtime/CProcess.h"

namespace Tarvo {

namespace {

// Gives each frame style its edge thicknesses, its fill brush where it has one, and its drawing.
// FrameSize returns a CRectL whose fields are thicknesses rather than coordinates, and the inset
// and outset functions move a rectangle's sides by them. DrawFrame then chooses between theme
// frames, one-pixel rings, shadow dividers and grey dividers, the last with a brush from
// FrameFillBrush. Several tests compare styles as ranges, so the order of the EFrameStyle values
// matters.
bool IsOnePixelRing(EFrameStyle style) { return style >= kFrameSolidDark && style <= kFrameEtched; }

} // namespace

bool CFrameGraphic::TransparentFrame() const {
  return fStyle == kFramePrimaryGroup || fStyle == kFrameSecondaryGroup ||
         fStyle == kFrameTargetRing || fStyle == kFramePlacard;
}

CRectL CFrameGraphic::FrameSize(EFrameStyle style) {
  if (IsOnePixelRing(style))
    return CRectL(1, 1, 1, 1);
  switch (style) {
  case kFramePrimaryGroup: return ThemeFrameSize(kThemeFrame_PrimaryGroup);
  case kFrameSecondaryGroup: return ThemeFrameSize(kThemeFrame_SecondaryGroup);
  case kFrameTargetRing: {
    const CRectL ring = ThemeFrameSize(kThemeFrame_Focus);
    // Each side counts one pixel less than the theme's focus frame, so a theme thickness of 3 is
    // reported as 2.
    return CRectL(ring.left - 1, ring.top - 1, ring.right - 1, ring.bottom - 1);
  }
  case kFramePlacard: return ThemeFrameSize(kThemeFrame_Well);
  case kDividerLeft:
  case kDividerLeftUIB: return CRectL(1, 0, 0, 0);
  case kDividerTop:
  case kDividerTopUIB: return CRectL(0, 1, 0, 0);
  case kDividerRight:
  case kDividerRightUIB: return CRectL(0, 0, 1, 0);
  case kDividerBottom:
  case kDividerBottomUIB: return CRectL(0, 0, 0, 1);
  case kDividerLeftRight: return CRectL(1, 0, 1, 0);
  case kDividerTopBottom: return CRectL(0, 1, 0, 1);
  default: return CRectL(0, 0, 0, 0);
  }
}

// Shrinks r in place: (0, 0, 100, 50) with kDividerLeftRight becomes (1, 0, 99, 50). FrameOutset
// undoes this exactly, as both use the same FrameSize. Nothing stops a rectangle smaller than its
// frame from ending up with crossed sides.
void CFrameGraphic::FrameInset(CRectL& r, EFrameStyle style) {
  const CRectL s = FrameSize(style);
  r.left += s.left;
  r.top += s.top;
  r.right -= s.right;
  r.bottom -= s.bottom;
}

void CFrameGraphic::FrameOutset(CRectL& r, EFrameStyle style) {
  const CRectL s = FrameSize(style);
  r.left -= s.left;
  r.top -= s.top;
  r.right += s.right;
  r.bottom += s.bottom;
}

CRectL CFrameGraphic::InnerFrame(const CRectL& r, EFrameStyle style) {
  CRectL out = r;
  FrameInset(out, style);
  return out;
}

CRectL CFrameGraphic::OuterFrame(const CRectL& r, EFrameStyle style) {
  CRectL out = r;
  FrameOutset(out, style);
  return out;
}

uint8_t CFrameGraphic::DividerGrey(double brightness) {
  // Computed in single precision, as the level has always been.
  const float b = static_cast<float>(brightness);
  const float v = (b >= 0.47f || std::isnan(b)) ? b - 0.24f : b + 0.24f;
  const float scaled = v * 255.0f;
  // Written as a negated range test so that NaN fails it too and gives 0; converting NaN or an
  // out-of-range float to int32_t is undefined.
  if (!(scaled > -2147483648.0f && scaled < 2147483648.0f))
    return 0;
  return static_cast<uint8_t>(static_cast<int32_t>(scaled) & 0xFF);
}

// On false the brush is left as the caller passed it.
bool CFrameGraphic::FrameFillBrush(EFrameStyle style, CBrush& brush) {
  switch (style) {
  case kDividerLeftUIB:
  case kDividerTopUIB:
  case kDividerRightUIB:
  case kDividerBottomUIB: {
    const CProcess* process = CProcess::Get();
    // With no process object the brightness counts as 1.0, which makes the grey 0xC1C1C1.
    const uint32_t level = DividerGrey(process != nullptr ? process->GetBrightness() : 1.0);
    brush = CBrush(CColor(level << 16 | level << 8 | level), kDrawMode_Copy);
    return true;
  }
  case kFrameSecondaryGroup: brush.Set(kDrawTheme_Brush, 0, 0, 5, 1, kDrawMode_Copy); return true;
  case kFramePlacard: brush.Set(kDrawTheme_Brush, 0, 0, 2, 1, kDrawMode_Copy); return true;
  default: return false;
  }
}

void CFrameGraphic::DrawFrame(CSystemPort& port, const CRectL& rect, EFrameStyle style) {
  switch (style) {
  case kFramePrimaryGroup: port.DrawThemeFrame(rect, kThemeFrame_PrimaryGroup, 1, false); return;
  case kFrameSecondaryGroup:
    port.DrawThemeFrame(rect, kThemeFrame_SecondaryGroup, 1, false);
    return;
  case kFrameTargetRing: port.DrawThemeFrame(rect, kThemeFrame_Focus, 1, false); return;
  case kFramePlacard: port.DrawThemeFrame(rect, kThemeFrame_Well, 1, false); return;
  default: break;
  }
  const CRectL ones(1, 1, 1, 1);
  if (IsOnePixelRing(style)) {
    // The active border brush serves the ring styles not named below, kFrameEtched among them.
    EBrushTool tool = Brush_ActiveBorder;
    if (style == kFrameSolidDark)
      tool = Brush_Black;
    else if (style == kFrameSolidGray)
      tool = Brush_3DShadow;
    else if (style == kFrameSolidLight)
      tool = Brush_White;
    else if (style == kFrameDimBorder)
      tool = Brush_DimBorder;
    port.Frame(rect, ones, CDrawTools::Brush(tool));
    return;
  }
  if (style >= kDividerLeft && style <= kDividerTopBottom) {
    const CBrush shadow(CDrawTools::Brush(Brush_3DShadow));
    // The thicknesses serve here only to tell which sides the divider has; a side with zero
    // thickness gets a null brush.
    const CRectL s = FrameSize(style);
    port.Frame(rect, ones, s.left != 0 ? &shadow : nullptr, s.top != 0 ? &shadow : nullptr,
               s.right != 0 ? &shadow : nullptr, s.bottom != 0 ? &shadow : nullptr, false);
    return;
  }
  if (style >= kDividerLeftUIB && style <= kDividerBottomUIB) {
    CBrush grey(kDrawMode_Copy);
    FrameFillBrush(style, grey);
    // Cuts the rectangle down to a one-pixel strip inside the chosen edge: for (0, 0, 100, 50) the
    // right divider fills (99, 0, 100, 50).
    CRectL line = rect;
    if (style == kDividerLeftUIB)
      line.right = rect.left + 1;
    else if (style == kDividerTopUIB)
      line.bottom = rect.top + 1;
    else if (style == kDividerRightUIB)
      line.left = rect.right - 1;
    else
      line.top = rect.bottom - 1;
    port.FillRect(line, grey);
  }
}

// The port draws a graphic inside its device bracket, which is left also
// when Draw throws.
void CSystemPort::DrawGraphic(const CGraphic& graphic) {
  CDeviceBracket bracket(*this);
  graphic.Draw(*this);
}

} // namespace Tarvo
