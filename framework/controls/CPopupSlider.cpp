//===- framework/controls/CPopupSlider.cpp - A button that drops a slider -===//
#include "framework/controls/CPopupSlider.h"

#include <string>

#include "framework/controls/CEditSlider.h"
#include "framework/layout/YvoViewProperties.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/drawing/CButtonGraphic.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/views/CBuilders.h"
#include "framework/layout/CExpressView.h"
#include "framework/windows/CWindow.h"

namespace Tarvo {
namespace {

// Shows a button that opens a slider in a pop-up and passes its values on as the button's own.
// Click makes the pop-up on first use, places it through CalcPopupLocation and hands it the press;
// HandleValue then takes over the value and re-sends it, and HandleCommand clears the pressed look
// when the pop-up reports that it has closed. The open and rollover bits in fState drive the
// drawing and have to follow the pop-up's real state. A builder at the end measures and creates
// the control from a layout.
CNumber PopupSliderLayoutMinor(const CExpressView& v) {
  return YvoMinorIncrement(v, 1.0);
}

} // namespace

CPopupSlider::CPopupSlider(CView& parent, CExpressView& layout)
    : CPane(parent, YvoFrame(layout, &parent),
            YvoViewOptions(layout) | kView_Target | kView_InvalidOnActivate, YvoViewBinding(layout),
            YvoViewID(layout)),
      CSliderControl(YvoSliderValue(layout, 0),
                     YvoSliderMin(layout, 0),
                     YvoSliderMax(layout, 0)),
      fSize(YvoControlSize(layout, {})),
      fOrientation(YvoControlOrient(layout, {})),
      fTicks(YvoSliderTicks(layout, {})),
      fTickLocation(YvoSliderTickLoc(layout, 0)),
      fButtonStyle(YvoButtonStyle(layout, {})), fIcon(YvoIconSet(layout)),
      fIconOffset(YvoIconOffset(layout, CPointL(0, 0))),
      fPopupPosX(YvoPopupPosX(layout, 0)), fPopupPosY(YvoPopupPosY(layout, 1)),
      fMenuPosX(YvoMenuPosX(layout, 0)), fMenuPosY(YvoMenuPosY(layout, 0)),
      fSliderLength(YvoSliderPositions(layout, 101)), fMinorIncrement(PopupSliderLayoutMinor(layout)),
      fMajorIncrement(YvoMajorIncrement(layout)) {
  CheckValues();
  fGraphic = CButtonGraphic::MakeStyle(layout);
}

// Names the class, since a virtual call in a destructor would not go further down anyway. The
// pointers are nulled there, so a second run deletes nothing twice.
CPopupSlider::~CPopupSlider() { CPopupSlider::DestructPane(); }

void CPopupSlider::DestructPane() {
  // The member is cleared before the delete, so a closing message sent while the pop-up goes away
  // finds null in HandleCommand and does not touch the button's state.
  CSliderPopup* popup = fPopup;
  fPopup = nullptr;
  delete popup;
  CPane::DestructPane();
  delete fGraphic;
  fGraphic = nullptr;
}

void CPopupSlider::SetValueAndLimits(CNumber value, CNumber minimum, CNumber maximum) {
  fValue = value;
  fMinimum = minimum;
  fMaximum = maximum;
  CheckValues();
  // The pop-up gets the values as CheckValues left them, not the raw arguments.
  if (fPopup != nullptr)
    fPopup->SetValueAndLimits(fValue, fMinimum, fMaximum);
}

// Takes effect at the next opening; a pop-up already open is not moved.
void CPopupSlider::SetPosition(double popupX, double popupY, double menuX, double menuY) {
  fPopupPosX = popupX;
  fPopupPosY = popupY;
  fMenuPosX = menuX;
  fMenuPosY = menuY;
}

void CPopupSlider::CalcPopupLocation(const CRectL& b, CPointL& anchor, double& fx,
                                     double& fy) const {
  // With the layout defaults 0 and 1 this is the lower left corner: bounds from 100, 50 to 124, 70
  // give 100, 70. Fractions of a pixel are cut off.
  anchor = CPointL(static_cast<int32_t>(b.left + (b.right - b.left) * fPopupPosX),
                   static_cast<int32_t>(b.top + (b.bottom - b.top) * fPopupPosY));
  fx = fMenuPosX;
  fy = fMenuPosY;
}

// Changes the open and rollover bits only; other bits in state are ignored. It returns early when
// neither changes, so that repeated mouse moves do not redraw the button each time.
void CPopupSlider::SetState(unsigned long state, bool redrawNow) {
  const unsigned long mask = kState_Open | kState_Rollover;
  if ((state & mask) == (fState & mask))
    return;
  fState = (fState & ~mask) | (state & mask);
  RedrawContent(redrawNow);
}

void CPopupSlider::MouseMove(const CMouseState&) { SetState(fState | kState_Rollover, true); }

void CPopupSlider::MouseLeave() {
  SetState(fState & ~static_cast<unsigned long>(kState_Rollover), true);
}

bool CPopupSlider::HandleCommand(const CCommandMessage& msg) {
  // The sender is checked as well as the identifier, so that another pop-up's closing does not
  // release this button.
  if (msg.ID() == kMsg_PopupClosed.ID() && fPopup != nullptr &&
      msg.Messenger() == static_cast<CMessenger*>(fPopup)) {
    SetState(fState & ~static_cast<unsigned long>(kState_Open), true);
    return true;
  }
  return CMessenger::HandleCommand(msg);
}

bool CPopupSlider::HandleValue(const CValueMessage& msg) {
  auto* number = dynamic_cast<const CValMsg<CNumber>*>(&msg);
  if (msg.ID() != kID_PopupSliderPopup.ID() || number == nullptr)
    return CMessenger::HandleValue(msg);
  // Stored before the message goes out, so a receiver that asks the button already gets the new
  // value. Kind, time, old and start value pass through unchanged, and only sender and identifier
  // become the button's.
  fValue = number->value;
  SendValue(CValMsg<CNumber>(this, msg.Modifiers(), msg.Time(), ID(), msg.Kind(), number->value,
                             number->oldValue, number->startValue));
  return true;
}

// The icon's size, or a default in each direction where it has none, plus cushion and outset. An
// icon of 20 by 16 with a cushion of 3 and an outset of 1 on every side gives 28 by 24. Without a
// graphic nothing is added.
CPointL CPopupSlider::GetMinSize() const {
  int32_t w = static_cast<int32_t>(fIcon.Width()), h = static_cast<int32_t>(fIcon.Height());
  if (fGraphic == nullptr) {
    if (w <= 0)
      w = 16;
    if (h <= 0)
      return {w, 16};
    return {w, h};
  }
  if (w <= 0)
    w = fGraphic->DefaultInteriorWidth();
  if (h <= 0)
    h = fGraphic->DefaultInteriorHeight();
  const CRectL c = fGraphic->Cushion(), o = fGraphic->Outset();
  return {w + c.left + c.right + o.left + o.right, h + c.top + c.bottom + o.top + o.bottom};
}

void CPopupSlider::Draw(const CRegion& region) {
  CSystemPort* port = GetPort();
  CRectL face = Bounds();
  if (fGraphic != nullptr) {
    const CRectL c = fGraphic->Cushion();
    face =
        CRectL(face.left + c.left, face.top + c.top, face.right - c.right, face.bottom - c.bottom);
  }
  // Without a face the background is still painted, so that no old pixels stay behind.
  if (port == nullptr || fGraphic == nullptr || face.IsEmpty()) {
    PaintBehind(region);
    return;
  }
  fGraphic->SetState(IsAble(), IsActive(), (fState & kState_Open) != 0,
                     (fState & kState_Rollover) != 0);
  fGraphic->fValue = kOff;
  fGraphic->fBounds = face;
  CRectL interior;
  fGraphic->GetInterior(interior);
  // A transparent face shows what lies behind it, so all of the region is painted first. An opaque
  // one covers its own area, and only the rest needs painting.
  if (fGraphic->TransparentButton())
    PaintBehind(region);
  else {
    const CRegion outside(region, CRegion(face), CRegion::DifferenceF);
    if (!outside.IsEmpty())
      PaintBehind(outside);
  }
  port->DrawGraphic(*fGraphic);
  DrawInterior(region, interior);
}

void CPopupSlider::DrawInterior(const CRegion&, const CRectL& interior) {
  CSystemPort* port = GetPort();
  if (port == nullptr || fIcon.Width() <= 0)
    return;
  const CIcon icon = fIcon.State(IsAble(), IsActive(), (fState & kState_Open) != 0,
                                 (fState & kState_Rollover) != 0);
  const int32_t w = static_cast<int32_t>(icon.Width()), h = static_cast<int32_t>(icon.Height());
  // Centres the icon, then shifts it by the offset. An interior from 10 to 34 has its centre at
  // 22, so an icon 16 wide starts at 14.
  const int32_t cx = (interior.left + interior.right) / 2 + fIconOffset.x;
  const int32_t cy = (interior.top + interior.bottom) / 2 + fIconOffset.y;
  const int32_t left = cx - w / 2, top = cy - h / 2;
  port->Plot(icon, CRectL(left, top, left + w, top + h));
}

// A press opens the pop-up or, if it is open, closes it. The open bit is set before the pop-up
// runs and has to be cleared on each path that closes it.
void CPopupSlider::Click(const CMouseClick& click) {
  const CRectL b = Bounds();
  const CPointL p = click.Where();
  const bool inside = p.x >= b.left && p.x < b.right && p.y >= b.top && p.y < b.bottom;
  if (!IsAble() || !IsActive() || !inside) {
    // A press that the button cannot use still dismisses open pop-ups.
    CPopup::ClosePopupsAbove(nullptr, false);
    return;
  }
  if (fPopup == nullptr)
    fPopup = new CSliderPopup(*this, fSliderLength, kID_PopupSliderPopup.ID(), fSize, fOrientation,
                              fTicks, fTickLocation, fValue, fMinimum, fMaximum, fMinorIncrement,
                              fMajorIncrement);
  if (fPopup->IsOpen()) {
    fState &= ~static_cast<unsigned long>(kState_Open);
    CPopup::ClosePopupsTo(fPopup, false);
  } else {
    fState |= kState_Open;
  }
  // Shows the new look before the pop-up takes over the press.
  RedrawContent(true);
  if (!(fState & kState_Open))
    return;
  CPointL anchor;
  double fx = 0, fy = 0;
  CalcPopupLocation(b, anchor, fx, fy);
  CPointL where = p;
  // The pop-up is placed and tracked in global coordinates, so both the press and the anchor are
  // converted and the click is rebuilt around the new point.
  LocalToGlobal(where);
  LocalToGlobal(anchor);
  const CMouseClick global(where, click.Modifiers(), click.Time(), click.Button(), click.ID());
  // The button's value is the one that counts, so a pop-up kept from an earlier press is loaded
  // with it again.
  fPopup->SetValueAndLimits(fValue, fMinimum, fMaximum);
  bool longPress = false;
  try {
    longPress = fPopup->PopupWithClick(global, anchor, fx, fy, NoRound);
  } catch (...) {
    // Unpressed before the exception passes on.
    fState &= ~static_cast<unsigned long>(kState_Open);
    if (fPopup != nullptr && fPopup->IsOpen())
      CPopup::ClosePopupsTo(fPopup, false);
    RedrawContent(false);
    throw;
  }
  // After a quick click the open bit stays set, until HandleCommand hears of the closing or the
  // button is pressed again.
  if (longPress && fPopup != nullptr) {
    fState &= ~static_cast<unsigned long>(kState_Open);
    CPopup::ClosePopupsTo(fPopup, false);
    RedrawContent(true);
  }
}

// Builder ----------------------------------------------------------------------------

template <> class CPaneBuilder<CPopupSlider> : public CPaneBuilder<CPane> {
public:
  explicit CPaneBuilder(const char* className) : CPaneBuilder<CPane>(className) {}
  // Fills in only the dimensions the layout leaves undefined; a width that is given stays even
  // when the height is computed.
  void Measure(CContext& context, CExpressView& view) override {
    const bool unsetW = view.MeasuredWidth() == kUndefinedLong;
    const bool unsetH = view.MeasuredHeight() == kUndefinedLong;
    if (unsetW || unsetH) {
      // A temporary face, made just to ask for its default sizes. They are copied out, so it can
      // be deleted before they are used.
      CButtonGraphic* face = CButtonGraphic::MakeStyle(view);
      int32_t w = 16, h = 16;
      CRectL outset;
      if (face != nullptr) {
        w = face->DefaultInteriorWidth();
        h = face->DefaultInteriorHeight();
        face->GetOutset(outset);
      }
      delete face;
      if (unsetW)
        view.MeasuredWidth() = YvoInteriorWidth(view, w) + outset.left + outset.right;
      if (unsetH)
        view.MeasuredHeight() = YvoInteriorHeight(view, h) + outset.top + outset.bottom;
    }
    // Comes last, so that the base class measures with the completed numbers.
    CPaneBuilder<CPane>::Measure(context, view);
  }
  CPane* Build(CView& parent, CExpressView& view) override {
    return new CPopupSlider(parent, view);
  }
};

CViewBuilderBase* CPopupSlider::GetBuilder() {
  // Made at the first call and shared by later ones; callers must not delete it.
  static CPaneBuilder<CPopupSlider> builder("CPopupSlider");
  return &builder;
}

} // namespace Tarvo
