//===- framework/controls/CMenuPopup.cpp - Menu pop-ups and fly-outs ------===//
#include "framework/controls/CMenuPopup.h"

#include "framework/controls/CButton.h"
#include "framework/drawing/CDrawTools.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/layout/YvoViewProperties.h"
#include "framework/menus/CMenu.h"
#include "framework/views/CBuilders.h"
#include "framework/layout/CExpressView.h"

namespace Tarvo {
namespace {
// Opens a menu from a clicked pane and tracks the pane's pressed and rollover look, with a fly-out
// button as the drawn variant. Mouse handlers feed SetState, which keeps just the two bits in this
// mask and redraws when one changes. Click computes the menu's location, sets the pressed bit
// around the Popup call and clears it afterwards. The builders at the end create both kinds from
// an express view.
constexpr unsigned long kLook = kMenuPopup_Pressed | kMenuPopup_Rollover;
long MenuPopupTruncate(double v) { return static_cast<long>(v); }
} // namespace

CMenuPopup::CMenuPopup(CView& parent, CExpressView& layout)
    : CPane(parent, layout), fPopupPosX(YvoPopupPosX(layout, 0)),
      fPopupPosY(YvoPopupPosY(layout, 1)),
      fMenuPosX(YvoMenuPosX(layout, 0)),
      fMenuPosY(YvoMenuPosY(layout, 0)) {}

CMenuPopup::CMenuPopup(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding,
                       CObjID id)
    : CPane(parent, frame, options, binding, id) {}

void CMenuPopup::SetMenu(CMenu* menu) {
  if (menu == fMenu)
    return;
  fMenu = menu;
  // The look can depend on the menu: CFlyoutPopup draws itself disabled without one.
  RedrawContent(false);
}

// Nothing is redrawn, since the values are first read when a click calls CalcPopupLocation.
void CMenuPopup::SetPosition(double popupPosX, double popupPosY, double menuPosX, double menuPosY) {
  fPopupPosX = popupPosX;
  fPopupPosY = popupPosY;
  fMenuPosX = menuPosX;
  fMenuPosY = menuPosY;
}

void CMenuPopup::SetState(unsigned long flags, bool redraw) {
  if ((flags & kLook) == (fState & kLook))
    return;
  // Bits outside the mask are dropped: state 0x04 with flags 0x12 becomes 0x02.
  fState = (fState & ~kLook) | (flags & kLook);
  if (IsVisible()) {
    CRegion r;
    // Asks the virtual method, so a subclass can narrow the area that is repainted.
    GetPopupRegion(r);
    RedrawContent(r, redraw);
  }
}

bool CMenuPopup::IsPressLocation(const CPointL& point) const {
  CRegion r;
  GetViewRegion(r);
  return r.Contains(point);
}

void CMenuPopup::GetPopupRegion(CRegion& region) const { region = CRegion(Bounds()); }

void CMenuPopup::CalcPopupLocation(const CRectL& rect, CPointL& point, double& menuX,
                                   double& menuY) const {
  point = rect.XY(fPopupPosX, fPopupPosY);
  menuX = fMenuPosX;
  menuY = fMenuPosY;
}

// Mouse moves arrive here too; repeats cost little because SetState returns early when the bit is
// already set.
void CMenuPopup::MouseEnter(const CMouseState&) { SetState(fState | kMenuPopup_Rollover, true); }

void CMenuPopup::MouseLeave() { SetState(fState & ~kMenuPopup_Rollover, true); }

void CMenuPopup::Click(const CMouseClick& click) {
  if (fMenu == nullptr || !IsActive() || !IsAble() || fMenu->BeforeClosed(click.Time().Seconds()))
    return;
  CPointL point;
  double menuX = 0, menuY = 0;
  CalcPopupLocation(Bounds(), point, menuX, menuY);
  // Bounds are in local coordinates, while Popup is given the converted global point.
  LocalToGlobal(point);
  CMouseClick at = click;
  at.SetWhere(point);
  // Taken before the pressed bit is set, so restoring it also releases the button. Rollover is
  // masked out as well: 0x04 before the click becomes 0x06 while open and 0 afterwards.
  const unsigned long before = fState;
  SetState(fState | kMenuPopup_Pressed, true);
  try {
    fMenu->Popup(this, at.Where(), menuX, menuY, MenuPopupTruncate);
  } catch (...) {
    // The look is reset before the exception travels on, otherwise the button would stay pressed.
    SetState(before & ~kMenuPopup_Rollover, true);
    throw;
  }
  SetState(before & ~kMenuPopup_Rollover, true);
}

// CFlyoutPopup -------------------------------------------------------------------

void CFlyoutGraphic::Draw(CSystemPort& port) const {
  port.Plot(CDrawTools::IconSet(IconSet_Flyout).ButtonState(fState), fRect);
}

EButtonState CFlyoutPopup::FlyoutState() const {
  return MakeButtonState(Menu() != nullptr && IsEnabled(), IsActive(), State() & kMenuPopup_Pressed,
                         State() & kMenuPopup_Rollover);
}

void CFlyoutPopup::Draw(const CRegion& region) {
  // Must come first, or the background would cover the icon.
  PaintBehind(region);
  GetPort()->DrawGraphic(CFlyoutGraphic(Bounds(), FlyoutState()));
}

// Builders -----------------------------------------------------------------------

namespace {

// A size of 0 turns the defaults off and leaves undefined dimensions to the base class, as
// CMenuPopup does.
template <class T> class CPopupBuilder : public CPaneBuilder<CPane> {
public:
  CPopupBuilder(const char* className, int32_t size)
      : CPaneBuilder<CPane>(className), fSize(size) {}
  void Measure(CContext& context, CExpressView& view) override {
    if (fSize > 0 && view.MeasuredWidth() == kUndefinedLong)
      view.MeasuredWidth() = fSize;
    if (fSize > 0 && view.MeasuredHeight() == kUndefinedLong)
      view.MeasuredHeight() = fSize;
    CPaneBuilder<CPane>::Measure(context, view);
  }
  CPane* Build(CView& parent, CExpressView& view) override { return new T(parent, view); }

private:
  int32_t fSize;
};

} // namespace

CViewBuilderBase* CMenuPopup::GetBuilder() {
  static CPopupBuilder<CMenuPopup> builder("CMenuPopup", 0);
  return &builder;
}

CViewBuilderBase* CFlyoutPopup::GetBuilder() {
  // One size serves both dimensions, which works because the default width and height are both 15.
  static CPopupBuilder<CFlyoutPopup> builder("CFlyoutPopup", CFlyoutGraphic::DefaultWidth());
  return &builder;
}

} // namespace Tarvo
