//===- framework/controls/CButton.cpp - Text and icon buttons -------------===//
#include "framework/controls/CButton.h"

#include <cstdlib>

#include "framework/drawing/CDrawTools.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/layout/YvoViewProperties.h"
#include "framework/menus/CMenu.h"
#include "framework/runtime/CProcess.h"
#include "framework/views/CBuilders.h"
#include "framework/layout/CExpressView.h"

namespace Tarvo {
namespace {

// Draws style-based buttons, with or without an icon, and runs the drop-down's menu. CButton::Draw
// paints the background, passes the button's current state to its CButtonGraphic, draws the face
// and then calls DrawInterior, where the icon classes add their pictures. Frames are grown by the
// style's cushion at construction, and Draw takes the same cushion off again to find the face. The
// builders at the end fill in missing layout sizes before the buttons are built from them.
constexpr unsigned long kLookFlags = kButtonFlag_Pressed | kButtonFlag_Rollover;
// Width of the strip cut from the right edge for the arrow in wide drop-down buttons.
constexpr int32_t kArrowStrip = 12;

// A frame of (10, 10, 50, 30) with a cushion of 2 on each side becomes (8, 8, 52, 32), so the face
// still lands on the frame that was asked for.
CRectL ButtonGrown(const CRectL& frame, const CRectL& cushion) {
  return {frame.left - cushion.left, frame.top - cushion.top, frame.right + cushion.right,
          frame.bottom + cushion.bottom};
}

// Runs while the base class is being initialised, before fGraphic exists, so the cushion comes
// from a static function and not from the graphic.
CRectL LayoutFrame(CExpressView& layout, const CView& parent) {
  return ButtonGrown(YvoFrame(layout, &parent), CButtonGraphic::StyleCushion(layout));
}

// Rounds toward zero, so 2.9 gives 2 and -2.9 gives -2; the value must fit in a long. Click passes
// it to Popup.
long Truncate(double v) { return static_cast<long>(v); }

} // namespace

// Without a process the brightness counts as 1.0, which selects the normal icons. Narrowing to
// float puts both sides in the same precision, so a brightness of exactly 0.47 is not dark.
bool UseDarkIcons() {
  const CProcess* process = CProcess::Get();
  const double brightness = process != nullptr ? process->GetBrightness() : 1.0;
  return static_cast<float>(brightness) < kDarkBrightness;
}

// CButton ------------------------------------------------------------------------

CButton::CButton(CView& parent, CExpressView& layout)
    : CCustomButton(parent, LayoutFrame(layout, parent), YvoViewOptions(layout),
                    YvoViewBinding(layout), YvoViewID(layout),
                    YvoButtonKind(layout, kPushButton),
                    YvoButtonValue(layout, kOff)),
      fGraphic(CButtonGraphic::MakeStyle(layout)),
      fStyle(YvoButtonStyle(layout, kButtonStyle_Default)) {
  YvoViewTips(layout, *this);
}

CButton::CButton(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding, CObjID id,
                 EButtonStyle style, EButtonKind kind, EButtonValue value)
    : CCustomButton(parent, ButtonGrown(frame, CButtonGraphic::StyleCushion(style)), options, binding, id,
                    kind, value),
      fGraphic(CButtonGraphic::MakeStyle(style)), fStyle(style) {}

CRectL CButton::FaceMargins() const {
  if (!fGraphic)
    return {};
  const CRectL c = fGraphic->Cushion(), o = fGraphic->Outset();
  return {c.left + o.left, c.top + o.top, c.right + o.right, c.bottom + o.bottom};
}

// An interior 20 wide with a cushion of 2 and an outset of 1 on each side needs 20 + 3 + 3 = 26.
CPointL CButton::GetMinSize() const {
  if (!fGraphic)
    return {16, 16};
  const CRectL m = FaceMargins();
  return {fGraphic->DefaultInteriorWidth() + m.left + m.right,
          fGraphic->DefaultInteriorHeight() + m.top + m.bottom};
}

// The graphic goes after the base class has finished; from then on Draw takes its path without a
// face and FaceMargins returns zeros.
void CButton::DestructPane() {
  CCustomButton::DestructPane();
  fGraphic.reset();
}

void CButton::Draw(const CRegion& update) {
  if (!fGraphic) {
    PaintBehind(update);
    return;
  }
  const CRectL frame = Bounds(), cushion = fGraphic->Cushion();
  const CRectL interior(frame.left + cushion.left, frame.top + cushion.top,
                        frame.right - cushion.right, frame.bottom - cushion.bottom);
  // A frame no larger than its cushions leaves no room for a face, so just the background is
  // painted.
  if (interior.left >= interior.right || interior.top >= interior.bottom) {
    PaintBehind(update);
    return;
  }
  // The graphic holds its own copy of state, value and bounds. They are refreshed on each draw,
  // ahead of GetInterior and DrawGraphic, which would otherwise work from what the last draw left.
  fGraphic->SetState(IsAble(), IsActive(), State() & kButtonFlag_Pressed,
                     State() & kButtonFlag_Rollover);
  fGraphic->fValue = GetValue();
  fGraphic->fBounds = interior;
  CRectL content;
  fGraphic->GetInterior(content);
  // A transparent face needs the background under it. An opaque one covers its interior, so just
  // the part of the update outside it is painted, which avoids drawing those pixels twice.
  if (fGraphic->TransparentButton()) {
    PaintBehind(update);
  } else {
    CRegion outside;
    CRegion::DifferenceF(update, CRegion(interior), outside);
    if (!outside.IsEmpty())
      PaintBehind(outside);
  }
  // The face comes first, or it would cover what DrawInterior adds.
  GetPort()->DrawGraphic(*fGraphic);
  DrawInterior(update, content);
}

void CButton::DrawInterior(const CRegion&, const CRectL&) {}

// CIconButton --------------------------------------------------------------------

CIconButton::CIconButton(CView& parent, CExpressView& layout)
    : CButton(parent, layout), fIcon(YvoIconSet(layout)),
      fIconDark(layout.Get_CIconSet("icon_dbg")),
      fIconOffset(YvoIconOffset(layout, CPointL(0, 0))) {}

CIconButton::CIconButton(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding,
                         CObjID id, const CIconSet& icon, const CPointL& iconOffset,
                         EButtonStyle style, EButtonKind kind, EButtonValue value)
    : CButton(parent, frame, options, binding, id, style, kind, value), fIcon(icon),
      fIconOffset(iconOffset) {}

// Measured from the normal icon set; the dark set and the icon offset do not count.
CPointL CIconButton::GetMinSize() const {
  const CRectL m = FaceMargins();
  return {static_cast<int32_t>(fIcon.Width()) + m.left + m.right,
          static_cast<int32_t>(fIcon.Height()) + m.top + m.bottom};
}

void CIconButton::SetIcon(const CIconSet& icon, bool now) {
  fIcon = icon;
  RedrawContent(now);
}

void CIconButton::SetIconDBG(const CIconSet& icon, bool now) {
  fIconDark = icon;
  RedrawContent(now);
}

void CIconButton::SetIconOffset(const CPointL& offset, bool now) {
  fIconOffset = offset;
  RedrawContent(now);
}

// Returns a reference to a member, so a caller must not keep it beyond the button's life. A dark
// set of zero width counts as not given.
const CIconSet& CIconButton::GetBestIconSet() const {
  if (fIconDark.Width() == 0)
    return fIcon;
  return UseDarkIcons() ? fIconDark : fIcon;
}

CIcon CIconButton::IconFor(const CIconSet& set) const {
  // A button that is on looks the same as one under the mouse. The drop-down uses this for its
  // arrow too, so icon and arrow change together.
  const bool lit = IsOn() || (State() & kButtonFlag_Rollover);
  return set.State(IsAble(), IsActive(), State() & kButtonFlag_Pressed, lit);
}

namespace {
// The icon's own size centred on the point.
void PlotCentred(CSystemPort& port, const CIcon& icon, const CPointL& at) {
  if (icon.IsEmpty())
    return;
  const int32_t w = static_cast<int32_t>(icon.Width()), h = static_cast<int32_t>(icon.Height());
  CRectL r;
  r.Set(at, w, h, 0.5, 0.5);
  port.Plot(icon, r);
}
} // namespace

void CIconButton::DrawInterior(const CRegion&, const CRectL& content) {
  // In an interior 40 by 20 starting at (0, 0) the centre is (20, 10); an offset of (1, -1) moves
  // the icon's centre to (21, 9).
  const CPointL at = content.XY(0.5, 0.5) + fIconOffset;
  PlotCentred(*GetPort(), IconFor(GetBestIconSet()), at);
}

// CIconButtonDropDown ------------------------------------------------------------

CIconButtonDropDown::CIconButtonDropDown(CView& parent, CExpressView& layout)
    : CIconButton(parent, layout), fPopupX(YvoPopupPosX(layout, 0)),
      fPopupY(YvoPopupPosY(layout, 1)), fMenuX(YvoMenuPosX(layout, 0)),
      fMenuY(YvoMenuPosY(layout, 0)), fArrow(layout.Get_CIconSet("arrow")),
      fArrowDark(layout.Get_CIconSet("arrow_dbg")) {}

// The pointer is stored without ownership, so the menu must outlive its use here or be replaced
// with null, which makes Click do nothing.
void CIconButtonDropDown::SetMenu(CMenu* menu) {
  if (menu == fMenu)
    return;
  fMenu = menu;
  RedrawContent(false);
}

// No redraw is needed, since Click reads these values when it next opens the menu.
void CIconButtonDropDown::SetPosition(double popupX, double popupY, double menuX, double menuY) {
  fPopupX = popupX;
  fPopupY = popupY;
  fMenuX = menuX;
  fMenuY = menuY;
}

void CIconButtonDropDown::SetState(unsigned long flags, bool now) {
  if ((flags & kLookFlags) == (State() & kLookFlags))
    return;
  // Bits other than pressed and rollover come from the current state, whatever the caller passes,
  // and the value is kept as well.
  CCustomButton::SetState(GetValue(), (State() & ~kLookFlags) | (flags & kLookFlags), now);
}

void CIconButtonDropDown::GetPopupRegion(CRegion& region) const { region = CRegion(Bounds()); }

bool CIconButtonDropDown::IsPressLocation(const CPointL& point) const {
  CRegion r;
  GetViewRegion(r);
  return r.Contains(point);
}

// The fractions pick a point on the frame: the defaults 0 and 1 give its lower left corner, (10,
// 30) for a frame of (10, 10, 50, 30). The result is in the frame's own coordinates, which Click
// then converts to global ones.
void CIconButtonDropDown::CalcPopupLocation(const CRectL& frame, CPointL& point, double& menuX,
                                            double& menuY) const {
  point = frame.XY(fPopupX, fPopupY);
  menuX = fMenuX;
  menuY = fMenuY;
}

void CIconButtonDropDown::MouseEnter(const CMouseState&) {
  SetState(State() | kButtonFlag_Rollover, true);
}

void CIconButtonDropDown::MouseLeave() { SetState(State() & ~kButtonFlag_Rollover, true); }

void CIconButtonDropDown::Click(const CMouseClick& click) {
  // The null test has to come first, as the last condition calls the menu. That condition drops a
  // click which the menu places before its own closing.
  if (fMenu == nullptr || !IsActive() || !IsAble() || fMenu->BeforeClosed(click.Time().Seconds()))
    return;
  CMouseClick at = click;
  CPointL point;
  double menuX = 0, menuY = 0;
  CalcPopupLocation(Bounds(), point, menuX, menuY);
  LocalToGlobal(point);
  at.SetWhere(point);
  // Copied before the pressed flag is set, so that both exits below can return to it.
  const unsigned long before = State();
  SetState(before | kButtonFlag_Pressed, true);
  // Unpressed and un-lit again however the menu ends; a failure of the
  // redraw itself then replaces the menu's.
  try {
    fMenu->Popup(this, at.Where(), menuX, menuY, Truncate);
  } catch (...) {
    SetState(before & ~kButtonFlag_Rollover, true);
    throw;
  }
  // SetState takes just the look flags from the copy, so a value changed while the menu was open
  // survives.
  SetState(before & ~kButtonFlag_Rollover, true);
}

const CIconSet& CIconButtonDropDown::ArrowSet(bool wide) const {
  if (fArrow.Width() != 0)
    return UseDarkIcons() ? fArrowDark : fArrow;
  return CDrawTools::IconSet(wide ? IconSet_PopupDnArrowMd : IconSet_PopupDnArrowLg);
}

void CIconButtonDropDown::DrawInterior(const CRegion&, const CRectL& content) {
  CSystemPort& port = *GetPort();
  // With an interior 40 by 20 the icon is centred at x = 14 in the left 28 and the arrow at x = 34
  // in the last 12. At 20 by 20 the arrow stands alone and the icon is not drawn; the icon offset
  // never moves the arrow.
  if (content.Width() > content.Height()) {
    const CRectL iconArea(content.left, content.top, content.right - kArrowStrip, content.bottom);
    PlotCentred(port, IconFor(GetBestIconSet()), iconArea.XY(0.5, 0.5) + IconOffset());
    const CRectL strip(content.right - kArrowStrip, content.top, content.right, content.bottom);
    PlotCentred(port, IconFor(ArrowSet(true)), strip.XY(0.5, 0.5));
  } else {
    PlotCentred(port, IconFor(ArrowSet(false)), content.XY(0.5, 0.5));
  }
}

// Builders -----------------------------------------------------------------------

namespace {

bool ButtonUnset(int32_t v) { return v == kUndefinedLong; }

// Fills a missing width or height from the style's interior and outset.
void MeasureButton(CExpressView& view) {
  // Leaves before a graphic is created when the layout gives both sizes.
  if (!ButtonUnset(view.MeasuredWidth()) && !ButtonUnset(view.MeasuredHeight()))
    return;
  std::unique_ptr<CButtonGraphic> graphic(CButtonGraphic::MakeStyle(view));
  CRectL outset;
  int32_t w = 16, h = 16;
  if (graphic) {
    // The cushion is left out because LayoutFrame adds it later. An interior of 20 with an outset
    // of 1 per side measures 22, and a cushion of 2 per side grows the built frame to 26, the
    // width GetMinSize reports.
    outset = graphic->Outset();
    w = graphic->DefaultInteriorWidth();
    h = graphic->DefaultInteriorHeight();
  }
  if (ButtonUnset(view.MeasuredWidth()))
    view.MeasuredWidth() = YvoInteriorWidth(view, w) + outset.left + outset.right;
  if (ButtonUnset(view.MeasuredHeight()))
    view.MeasuredHeight() = YvoInteriorHeight(view, h) + outset.top + outset.bottom;
}

// One builder serves the three button classes; T needs a constructor taking the parent and the
// layout, and must derive from CPane.
template <class T> class CButtonBuilder : public CPaneBuilder<CPane> {
public:
  explicit CButtonBuilder(const char* className) : CPaneBuilder<CPane>(className) {}
  void Measure(CContext& context, CExpressView& view) override {
    MeasureButton(view);
    if (ButtonUnset(view.MeasuredWidth()))
      view.MeasuredWidth() = 16;
    if (ButtonUnset(view.MeasuredHeight()))
      view.MeasuredHeight() = 16;
    // The base class measures last, so it sees the sizes filled in above.
    CPaneBuilder<CPane>::Measure(context, view);
  }
  CPane* Build(CView& parent, CExpressView& view) override { return new T(parent, view); }
};

} // namespace

CViewBuilderBase* CButton::GetBuilder() {
  // Created on the first call and kept until the program ends, so the returned pointer stays valid
  // and must not be deleted.
  static CButtonBuilder<CButton> builder("CButton");
  return &builder;
}

CViewBuilderBase* CIconButton::GetBuilder() {
  static CButtonBuilder<CIconButton> builder("CIconButton");
  return &builder;
}

CViewBuilderBase* CIconButtonDropDown::GetBuilder() {
  static CButtonBuilder<CIconButtonDropDown> builder("CIconButtonDropDown");
  return &builder;
}

} // namespace Tarvo
