//===- framework/drawing/CButtonGraphic.cpp - Faces of self-drawn buttons -===//
#include "framework/drawing/CButtonGraphic.h"

#include <map>
#include <memory>
#include <string>

#include "framework/drawing/CDrawTools.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/runtime/SystemProbes.h"
#include "framework/text/CString.h"

namespace Tarvo {

namespace {

// Theme button kinds, draw states and adornments.
constexpr uint16_t kThemeSmallBevel = 8;
constexpr uint16_t kThemeArrow = 4;
constexpr uint32_t kThemeInactive = 0;
constexpr uint32_t kThemeActive = 1;
constexpr uint32_t kThemePressed = 2;
constexpr uint16_t kAdornArrowDown = 128;
constexpr uint16_t kAdornArrowUp = 512;

// The second rectangle holds four edge widths, not a position: (10, 10, 40, 40) by (2, 2, 2, 3)
// gives (12, 12, 38, 37). Nothing is clamped, so bounds smaller than the widths come out inverted.
CRectL ButtonGraphicInset(const CRectL& r, const CRectL& by) {
  return CRectL(r.left + by.left, r.top + by.top, r.right - by.right, r.bottom - by.bottom);
}

CRectL Inset1(const CRectL& r) { return CRectL(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1); }

const CBrush& Tool(EBrushTool tool) { return CDrawTools::Brush(tool); }

// A one-pixel frame whose left and top edges take first and whose right and
// bottom edges take second; left and top are painted last and own the
// corners.
void Frame3D(CSystemPort& port, const CRectL& r, EBrushTool first, EBrushTool second) {
  port.Frame(r, CRectL(1, 1, 1, 1), &Tool(first), &Tool(first), &Tool(second), &Tool(second), true);
}

// The framework's own 3D bevel: a dark frame, a 3D frame, the fill.
void Bevel(CSystemPort& port, const CRectL& bounds, EBrushTool light, EBrushTool dark,
           EBrushTool fill) {
  // Each layer sits one pixel inside the last, so none paints over another: for bounds (0, 0, 26,
  // 23) the 3D frame runs along (1, 1, 25, 22) and the fill covers (2, 2, 24, 21).
  port.Frame(bounds, CRectL(1, 1, 1, 1), Tool(Brush_3DDark));
  const CRectL inner = Inset1(bounds);
  Frame3D(port, inner, light, dark);
  port.FillRect(Inset1(inner), Tool(fill));
}

// Has a single frame where Bevel has two, so its fill starts one pixel in, not two; DrawArrowFace
// follows the same difference when it works out its fill.
void FlatBevel(CSystemPort& port, const CRectL& bounds) {
  port.Frame(bounds, CRectL(1, 1, 1, 1), Tool(Brush_3DShadow));
  port.FillRect(Inset1(bounds), Tool(Brush_3DFace));
}

using StyleMapType = std::map<std::string, CButtonGraphic::MakeProc>;

// The registry, made on first use with the framework's own styles in it, so
// that a later registration of one of their names never replaces them.
StyleMapType& StyleMap();

} // namespace

// These pointers are constant-initialised from literals, so StyleMap can read them even when a
// static initialiser elsewhere is the first to touch the registry.
const char* const gButtonGraphic = "CButtonGraphic";
const char* const gBevelButtonGraphic = "CBevelButtonGraphic";
const char* const gToolButtonGraphic = "CToolButtonGraphic";
const char* const gDisclosureButtonGraphic = "CDisclosureButtonGraphic";
const char* const gEmptyButtonGraphic = "CEmptyButtonGraphic";

// Registry ----------------------------------------------------------------------

namespace {

StyleMapType& StyleMap() {
  // The map is allocated once and never deleted, so lookups made while statics are being destroyed
  // still find it. Its keys are std::string copies, so a caller's name buffer need not outlive the
  // registration.
  static StyleMapType* const map = [] {
    auto* styles = new StyleMapType;
    styles->emplace(gButtonGraphic, CButtonGraphic::Make);
    styles->emplace(gBevelButtonGraphic, CBevelButtonGraphic::Make);
    styles->emplace(gToolButtonGraphic, CToolButtonGraphic::Make);
    styles->emplace(gDisclosureButtonGraphic, CDisclosureButtonGraphic::Make);
    styles->emplace(gEmptyButtonGraphic, CEmptyButtonGraphic::Make);
    return styles;
  }();
  return *map;
}

} // namespace

void CButtonGraphic::RegisterStyle(const char* name, MakeProc make) {
  // A refused registration is silent. To replace a style, unregister its name first; this works
  // for the framework's own names too, since they are put in only when the map is made.
  StyleMap().emplace(name, make); // the first registration of a name wins
}

void CButtonGraphic::UnregisterStyle(const char* name) { StyleMap().erase(name); }

CButtonGraphic::MakeProc CButtonGraphic::FindStyle(const char* name) {
  // The map's key is a std::string, which must not be built from a null pointer, so a null name is
  // answered before the lookup.
  if (name == nullptr)
    return nullptr;
  const StyleMapType& map = StyleMap();
  auto it = map.find(name);
  return it == map.end() ? nullptr : it->second;
}

// Falls back to the base face both when the name has no factory and when the factory returns null,
// so callers always get a face. The fallback calls Make directly and does not change if the base
// face's name is registered anew.
CButtonGraphic* CButtonGraphic::MakeStyle(const char* name) {
  MakeProc make = FindStyle(name);
  CButtonGraphic* face = make != nullptr ? make() : nullptr;
  return face != nullptr ? face : Make();
}

// Goes straight to the factories and never consults the registry, so registering or unregistering
// a name has no effect on faces chosen by number.
CButtonGraphic* CButtonGraphic::MakeStyle(EButtonStyle style) {
  switch (style) {
  case kButtonStyle_Bevel: return CBevelButtonGraphic::Make();
  case kButtonStyle_Disclosure: return CDisclosureButtonGraphic::Make();
  case kButtonStyle_Tool: return CToolButtonGraphic::Make();
  case kButtonStyle_None: return CEmptyButtonGraphic::Make();
  default: return Make();
  }
}

CRectL CButtonGraphic::StyleCushion(EButtonStyle style) {
  // The cushion comes from a virtual method, so a temporary face is made just to be asked and is
  // freed on return. It has no bounds or state set by an owner, so a cushion used here must not
  // depend on them.
  std::unique_ptr<CButtonGraphic> face(MakeStyle(style));
  return face ? face->Cushion() : CRectL();
}

// Base face ---------------------------------------------------------------------

bool CButtonGraphic::UseAqua() const { return UIMacAqua(); }

// Picks one of eighteen virtual drawers, most of which forward to another in the class. A disabled
// neutral base face goes DrawDisabledNeutral, DrawInactiveNeutral, DrawInactiveOn and ends as a
// theme button with value 1 and the inactive state. An override therefore also changes every
// drawer that forwards to it.
void CButtonGraphic::Draw(CSystemPort& port) const {
  const int value = fValue == kOn ? 1 : fValue == kNeutral ? 2 : 0;
  switch (fState) {
  case kButtonPressed:
    value == 1 ? DrawPressOn(port) : value == 2 ? DrawPressNeutral(port) : DrawPressOff(port);
    break;
  case kButtonRollover:
    value == 1 ? DrawRolloverOn(port)
               : value == 2 ? DrawRolloverNeutral(port) : DrawRolloverOff(port);
    break;
  case kButtonInactive:
    value == 1 ? DrawInactiveOn(port)
               : value == 2 ? DrawInactiveNeutral(port) : DrawInactiveOff(port);
    break;
  case kButtonDisabled:
    value == 1 ? DrawDisabledOn(port)
               : value == 2 ? DrawDisabledNeutral(port) : DrawDisabledOff(port);
    break;
  case kButtonDisabledInactive:
    value == 1 ? DrawDisactiveOn(port)
               : value == 2 ? DrawDisactiveNeutral(port) : DrawDisactiveOff(port);
    break;
  default:
    value == 1 ? DrawNormalOn(port) : value == 2 ? DrawNormalNeutral(port) : DrawNormalOff(port);
    break;
  }
}

void CButtonGraphic::ThemeButton(CSystemPort& port, uint16_t kind, uint16_t value,
                                 uint32_t drawState, uint16_t adornment) const {
  port.DrawThemeButton(fBounds, kind, value, drawState, adornment);
}

// Moves all four edges together, so the content keeps its size while the button is pressed; in
// other states the rectangle is left as it was.
void CButtonGraphic::ShiftedInterior(CRectL& r, int32_t dx, int32_t dy) const {
  if (fState != kButtonPressed)
    return;
  r.left += dx;
  r.right += dx;
  r.top += dy;
  r.bottom += dy;
}

// Bounds (0, 0, 26, 23) less the base outset (2, 2, 2, 3) give (2, 2, 24, 20). Pressed, that
// becomes (3, 3, 25, 21), or (2, 3, 24, 21) under Aqua, where the content moves only down.
// GetOutset is virtual, so a face that overrides only the outset gets a matching interior.
void CButtonGraphic::GetInterior(CRectL& r) const {
  CRectL outset;
  GetOutset(outset);
  r = ButtonGraphicInset(fBounds, outset);
  ShiftedInterior(r, UseAqua() ? 0 : 1, 1);
}

void CButtonGraphic::GetOutset(CRectL& r) const { r = CRectL(2, 2, 2, 3); }

void CButtonGraphic::GetCushion(CRectL& r) const { r = CRectL(0, 0, 0, 0); }

// Adds the face's own outset to its own interior width, both virtual: 22 + 2 + 2 = 26 for the base
// face, 23 + 2 + 2 = 27 for the tool face and 19 + 1 + 1 = 21 for the disclosure face.
int32_t CButtonGraphic::DefaultWidth() const {
  const CRectL o = Outset();
  return DefaultInteriorWidth() + o.left + o.right;
}

int32_t CButtonGraphic::DefaultHeight() const {
  const CRectL o = Outset();
  return DefaultInteriorHeight() + o.top + o.bottom;
}

bool CButtonGraphic::TransparentButton() const {
  return UseAqua() && (fState == kButtonInactive || fState == kButtonDisabled ||
                       fState == kButtonDisabledInactive);
}

// This and the next three are the only drawers the base face paints itself. Its pressed drawers
// forward to DrawNormalOn, so a pressed base face shows value 1 in the active state and never uses
// kThemePressed.
void CButtonGraphic::DrawNormalOff(CSystemPort& port) const {
  ThemeButton(port, kThemeSmallBevel, 0, kThemeActive);
}
void CButtonGraphic::DrawNormalOn(CSystemPort& port) const {
  ThemeButton(port, kThemeSmallBevel, 1, kThemeActive);
}
void CButtonGraphic::DrawInactiveOff(CSystemPort& port) const {
  ThemeButton(port, kThemeSmallBevel, 0, kThemeInactive);
}
void CButtonGraphic::DrawInactiveOn(CSystemPort& port) const {
  ThemeButton(port, kThemeSmallBevel, 1, kThemeInactive);
}

// Bevel face --------------------------------------------------------------------

void CBevelButtonGraphic::DrawNormalOff(CSystemPort& port) const {
  if (UseAqua())
    ThemeButton(port, kThemeSmallBevel, 0, kThemeActive);
  else
    Bevel(port, fBounds, Brush_3DLight, Brush_3DShadow, Brush_3DFace);
}

void CBevelButtonGraphic::DrawNormalOn(CSystemPort& port) const {
  // Outside Aqua, on differs from off by a dark top and left edge and a shadow fill, which makes
  // the button look sunken.
  if (UseAqua())
    ThemeButton(port, kThemeSmallBevel, 1, kThemeActive);
  else
    Bevel(port, fBounds, Brush_3DDarkShadow, Brush_3DShadow, Brush_3DShadow);
}

void CBevelButtonGraphic::DrawPressOff(CSystemPort& port) const {
  // Without Aqua a press borrows the sunken look of on, so pressing a button that is already on
  // does not change its body; only the interior shift shows the press.
  if (UseAqua())
    ThemeButton(port, kThemeSmallBevel, 0, kThemePressed);
  else
    DrawNormalOn(port);
}

void CBevelButtonGraphic::DrawPressOn(CSystemPort& port) const {
  if (UseAqua())
    ThemeButton(port, kThemeSmallBevel, 1, kThemePressed);
  else
    DrawPressOff(port);
}

void CBevelButtonGraphic::DrawInactiveOff(CSystemPort& port) const {
  if (UseAqua())
    ThemeButton(port, kThemeSmallBevel, 0, kThemeInactive);
  else
    FlatBevel(port, fBounds);
}

// Outside Aqua the flat bevel is the same for on and off, so the value cannot be seen while the
// button is inactive or disabled.
void CBevelButtonGraphic::DrawInactiveOn(CSystemPort& port) const {
  if (UseAqua())
    ThemeButton(port, kThemeSmallBevel, 1, kThemeInactive);
  else
    DrawInactiveOff(port);
}

// Tool face ---------------------------------------------------------------------

void CToolButtonGraphic::GetInterior(CRectL& r) const {
  // The widths repeat this face's GetOutset and must change with it, or the default size no longer
  // fits the interior. The press shift is one pixel both ways even under Aqua, unlike the base
  // face.
  r = ButtonGraphicInset(fBounds, CRectL(2, 2, 2, 2));
  ShiftedInterior(r, 1, 1);
}

// Disclosure face ---------------------------------------------------------------

void CDisclosureButtonGraphic::GetInterior(CRectL& r) const {
  // No press shift here: the interior stays put in every state.
  r = ButtonGraphicInset(fBounds, CRectL(1, 1, 1, 1));
}

void CDisclosureButtonGraphic::GetCushion(CRectL& r) const {
  r = UseAqua() ? CRectL(1, 0, 1, 1) : CRectL(0, 0, 0, 0);
}

void CDisclosureButtonGraphic::DrawArrowFace(CSystemPort& port, EBevel bevel, bool up) const {
  CRectL fill;
  if (bevel == EBevel::kFlat) {
    FlatBevel(port, fBounds);
    fill = Inset1(fBounds);
  } else {
    const bool raised = bevel == EBevel::kRaised;
    Bevel(port, fBounds, raised ? Brush_3DLight : Brush_3DDarkShadow, Brush_3DShadow,
          raised ? Brush_3DFace : Brush_3DShadow);
    fill = Inset1(Inset1(fBounds));
  }
  CRegion arrow(CDrawTools::Region(up ? Region_ArrowUpLarge : Region_ArrowDownLarge));
  // Both fills are inset evenly, so the arrow's centre is the same in all three bevels: for bounds
  // 21 wide, flat gives (1 + 20) / 2 = 10 and raised gives (2 + 19) / 2 = 10. The move is made on
  // a local region, because the one in CDrawTools is shared by all users of that tool.
  arrow.SetLoc(CPointL((fill.left + fill.right) / 2, (fill.top + fill.bottom) / 2), 0.5, 0.5);
  port.FillRegion(arrow, Tool(bevel == EBevel::kFlat ? Brush_3DTextDisabled : Brush_3DTextNormal));
}

// The value picks the arrow's direction: down for off, up for on. Neutral forwards to on and so
// points up as well.
void CDisclosureButtonGraphic::DrawNormalOff(CSystemPort& port) const {
  if (UseAqua())
    ThemeButton(port, kThemeArrow, 0, kThemeActive, kAdornArrowDown);
  else
    DrawArrowFace(port, EBevel::kRaised, false);
}

void CDisclosureButtonGraphic::DrawNormalOn(CSystemPort& port) const {
  if (UseAqua())
    ThemeButton(port, kThemeArrow, 1, kThemeActive, kAdornArrowUp);
  else
    DrawArrowFace(port, EBevel::kRaised, true);
}

void CDisclosureButtonGraphic::DrawPressOff(CSystemPort& port) const {
  if (UseAqua())
    ThemeButton(port, kThemeArrow, 0, kThemePressed, kAdornArrowDown);
  else
    DrawArrowFace(port, EBevel::kPressed, false);
}

void CDisclosureButtonGraphic::DrawPressOn(CSystemPort& port) const {
  if (UseAqua())
    ThemeButton(port, kThemeArrow, 1, kThemePressed, kAdornArrowUp);
  else
    DrawArrowFace(port, EBevel::kPressed, true);
}

void CDisclosureButtonGraphic::DrawInactiveOff(CSystemPort& port) const {
  if (UseAqua())
    ThemeButton(port, kThemeArrow, 0, kThemeInactive, kAdornArrowDown);
  else
    DrawArrowFace(port, EBevel::kFlat, false);
}

void CDisclosureButtonGraphic::DrawInactiveOn(CSystemPort& port) const {
  if (UseAqua())
    ThemeButton(port, kThemeArrow, 1, kThemeInactive, kAdornArrowUp);
  else
    DrawArrowFace(port, EBevel::kFlat, true);
}

// Empty face --------------------------------------------------------------------

void CEmptyButtonGraphic::GetInterior(CRectL& r) const { r = ButtonGraphicInset(fBounds, CRectL(2, 2, 2, 2)); }

} // namespace Tarvo
