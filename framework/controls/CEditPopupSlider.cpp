//===- framework/controls/CEditPopupSlider.cpp - Number field with a drop-down slider
#include "framework/controls/CEditPopupSlider.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "framework/controls/CEditNumber.h"
#include "framework/controls/CEditSlider.h"
#include "framework/layout/YvoViewProperties.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/drawing/CDrawTools.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/views/CBuilders.h"
#include "framework/views/CContext.h"
#include "framework/layout/CExpressView.h"
#include "framework/windows/CWindow.h"

namespace Tarvo {
namespace {

CFont EditPopupSliderLayoutFont(const CExpressView& layout) {
  return YvoControlFont(layout);
}

CNumber EditPopupSliderLayoutMinor(const CExpressView& v) {
  return YvoMinorIncrement(v, 1.0);
}

unsigned long EditPopupSliderLayoutNumberFormat(const CExpressView& v) {
  return YvoNumberFormat(v, 0).Get();
}

} // namespace

// The base classes and fFont are initialised before the body runs, so the body can already use
// Bounds through GetItemRect and hand fFont to the field it creates.
CEditPopupSlider::CEditPopupSlider(CView& parent, CExpressView& layout)
    : CPane(parent, YvoFrame(layout, &parent),
            YvoViewOptions(layout) | kView_Target | kView_InvalidOnActivate, YvoViewBinding(layout),
            YvoViewID(layout)),
      CSliderControl(YvoSliderValue(layout, 0),
                     YvoSliderMin(layout, 0),
                     YvoSliderMax(layout, 0)),
      fFont(EditPopupSliderLayoutFont(layout)), fSliderLength(YvoSliderPositions(layout, 101)),
      fMinorIncrement(EditPopupSliderLayoutMinor(layout)),
      fMajorIncrement(YvoMajorIncrement(layout)),
      fTicks(YvoSliderTicks(layout, {})),
      fTickLocation(YvoSliderTickLoc(layout, 0)) {
  // Runs before the field is created, so fEdit starts from the value and limits as they stand
  // after the check.
  CheckValues();
  const long digits = YvoDecimalDigits(layout, 2);
  const unsigned long format = EditPopupSliderLayoutNumberFormat(layout);
  const long maxCharacters = YvoMaxCharacters(layout, 0);
  const auto align = YvoTextAlignX(layout, {});
  // The field is a child of this pane and fEdit is a plain pointer to it. Its identifier,
  // kID_EditPopupSliderEdit, is how HandleValue recognises its messages, so the two must stay in
  // step.
  fEdit =
      new CEditNumber(*this, GetItemRect(), CEditString::DefaultWhiteSpace(),
                      CFlags<unsigned long>(kView_TabStop), CFlags<unsigned long>(kBind_Sizeable),
                      kID_EditPopupSliderEdit.ID(), CFlags<unsigned long>(kEdit_NoFrame), fFont,
                      align, maxCharacters, CFlags<unsigned long>(format), digits, fValue, fMinimum,
                      fMaximum, fMinorIncrement, fMajorIncrement);
  // Stepping by key is done in this class's HandleKeyboard, which calls back into fEdit with the
  // increments held here.
  fEdit->SetIgnoreYArrows(true);
}

CEditPopupSlider::~CEditPopupSlider() { CEditPopupSlider::DestructPane(); }

// Can run more than once: both pointers are null after the first pass, and deleting a null pointer
// does nothing.
void CEditPopupSlider::DestructPane() {
  // fPopup is cleared before the delete, so a message that arrives while the pop-up is being
  // destroyed finds null in HandleCommand and HandleValue and does not touch a half-destroyed
  // object.
  CSliderPopup* popup = fPopup;
  fPopup = nullptr;
  delete popup;
  fEdit = nullptr; // a child: deleted with the others
  CPane::DestructPane();
}

int32_t CEditPopupSlider::DefaultWidth(long height) {
  return CEditString::DefaultWidth(true) + DropDownButtonWidth(static_cast<int32_t>(height));
}

// The arrow takes the right end of the bounds and GetItemFrame the rest, with the same width
// formula in both, so they meet without gap or overlap. With bounds 0 to 100 and a button width of
// 16, the field frame is 0 to 84 and the arrow 84 to 100.
CRectL CEditPopupSlider::GetPopupRect() const {
  const CRectL b = Bounds();
  return CRectL(b.right - DropDownButtonWidth(b.Height()), b.top, b.right, b.bottom);
}

CRectL CEditPopupSlider::GetItemFrame() const {
  const CRectL b = Bounds();
  return CRectL(b.left, b.top, b.right - DropDownButtonWidth(b.Height()), b.bottom);
}

// DefaultFrameSize is used here as four insets, one for each side, not as a rectangle. FieldSize
// adds the same insets back, so a change in one needs the same change in the other.
CRectL CEditPopupSlider::GetItemRect() const {
  const CRectL f = GetItemFrame(), i = CEditString::DefaultFrameSize();
  return CRectL(f.left + i.left, f.top + i.top, f.right - i.right, f.bottom - i.bottom);
}

// The field and the pop-up receive the members after CheckValues, not the arguments, so all three
// hold the same numbers.
void CEditPopupSlider::SetValueAndLimits(CNumber value, CNumber minimum, CNumber maximum) {
  fValue = value;
  fMinimum = minimum;
  fMaximum = maximum;
  CheckValues();
  if (fEdit != nullptr)
    fEdit->SetValueAndLimits(fValue, fMinimum, fMaximum);
  if (fPopup != nullptr)
    fPopup->SetValueAndLimits(fValue, fMinimum, fMaximum);
}

// The step is made by the field. fValue is not changed here; it follows when the field's value
// message reaches HandleValue.
void CEditPopupSlider::Increment(bool major) {
  if (fEdit != nullptr)
    fEdit->Increment(major ? fMajorIncrement : fMinorIncrement);
}

void CEditPopupSlider::Decrement(bool major) {
  if (fEdit != nullptr)
    fEdit->Decrement(major ? fMajorIncrement : fMinorIncrement);
}

bool CEditPopupSlider::HandleKeyboard(const CKeyboardMessage& msg) {
  if (IsVisible() && IsActive() && IsAble() && fEdit != nullptr && msg.ID() == kMsg_KeyDown.ID()) {
    const uint32_t code = msg.Key().KeyCode();
    // Code 126 steps up and 125 steps down, and Shift selects the major increment. A handled key
    // returns true and goes no further; other keys and other message kinds go to CView.
    if (code == 126 || code == 125) {
      if (code == 126)
        Increment(msg.Modifiers().Shift());
      else
        Decrement(msg.Modifiers().Shift());
      return true;
    }
  }
  return CView::HandleKeyboard(msg);
}

bool CEditPopupSlider::HandleHotKey(const CKeyboardMessage& msg) {
  return fEdit != nullptr ? fEdit->HandleHotKey(msg) : CPane::HandleHotKey(msg);
}

bool CEditPopupSlider::CanScrub() const {
  return fEdit != nullptr && IsVisible() && IsActive() && IsAble();
}

void CEditPopupSlider::Scrub(const CMouseState& state, int32_t dx, int32_t dy) {
  if (fEdit == nullptr)
    return;
  // When clicks may give focus, the field has to become the bullseye before it is scrubbed. If it
  // can take the focus but fails to get it, the scrub is dropped and the value stays as it was.
  // With NoFocusOnClick the scrub goes ahead without moving the focus.
  const bool focus = !NoFocusOnClick();
  if (focus && fEdit->CanBullseye() && !fEdit->IsBullseye() &&
      !fEdit->BecomeBullseyeWithSelect(fEdit->DoesSupressSurrenders()))
    return;
  fEdit->ScrubEdit(state, dx, dy, focus);
}

// Focus meant for this control goes to the inner field, which does the typing. The base class's
// choice applies when clicks must not take focus or the field cannot accept it.
CMessenger* CEditPopupSlider::GetDefaultBullseye() {
  if (!NoFocusOnClick() && fEdit != nullptr && fEdit->CanBullseye())
    return fEdit;
  return CMessenger::GetDefaultBullseye();
}

CMessenger* CEditPopupSlider::GetRetireBullseye() {
  if (!NoFocusOnClick() && fEdit != nullptr && fEdit->CanBullseye())
    return fEdit;
  return CMessenger::GetRetireBullseye();
}

void CEditPopupSlider::RedrawArrow() { RedrawContent(CRegion(GetPopupRect()), true); }

// fOpen is cleared first, so a closing message that comes back through HandleCommand finds it
// false and skips its redraw. Callers therefore redraw the arrow themselves. The pop-up object is
// kept for the next opening.
void CEditPopupSlider::Close() {
  fOpen = false;
  if (fPopup != nullptr && fPopup->IsOpen())
    CPopup::ClosePopupsTo(fPopup, false);
}

bool CEditPopupSlider::HandleCommand(const CCommandMessage& msg) {
  // Only the closing of this control's own pop-up is consumed here. If fOpen is still set, the
  // pop-up closed without going through Close, and the arrow must be redrawn unpressed.
  if (msg.ID() == kMsg_PopupClosed.ID() && fPopup != nullptr &&
      msg.Messenger() == static_cast<CMessenger*>(fPopup)) {
    if (fOpen) {
      fOpen = false;
      RedrawArrow();
    }
    return true;
  }
  return CMessenger::HandleCommand(msg);
}

bool CEditPopupSlider::HandleValue(const CValueMessage& msg) {
  const bool fromEdit = msg.ID() == kID_EditPopupSliderEdit.ID();
  const bool fromPopup = msg.ID() == kID_EditPopupSliderPopup.ID();
  auto* number = dynamic_cast<const CValMsg<CNumber>*>(&msg);
  // A message is handled only if it has one of the two identifiers and carries a CNumber; anything
  // else takes the inherited route.
  if ((!fromEdit && !fromPopup) || number == nullptr)
    return CMessenger::HandleValue(msg);
  fValue = number->value;
  // Only the partner that did not send the message is updated, so a value is not written back into
  // the control the user is working in.
  if (fromEdit && fPopup != nullptr) {
    fPopup->SetValue(fValue);
    fPopup->UpdateAll();
  }
  if (fromPopup && fEdit != nullptr) {
    fEdit->SetValue(fValue);
    fEdit->UpdateAll();
  }
  // The message is sent again with the kind, old value and start value unchanged, so a listener
  // can still tell typing, steps and scrubs apart, but sees this control's ID.
  SendValue(CValMsg<CNumber>(this, msg.Modifiers(), msg.Time(), ID(), msg.Kind(), number->value,
                             number->oldValue, number->startValue));
  return true;
}

namespace {
// The reverse of GetItemRect: the insets go on first, because the button width depends on the full
// framed height. A 60 by 16 field with insets of 3 gives a height of 22 and a width of 66 plus the
// button width for 22.
CPointL FieldSize(CPointL field) {
  const CRectL i = CEditString::DefaultFrameSize();
  const int32_t h = field.y + i.top + i.bottom;
  return {field.x + i.left + i.right + DropDownButtonWidth(h), h};
}
} // namespace

CPointL CEditPopupSlider::GetMinSize() const {
  return fEdit != nullptr ? FieldSize(fEdit->GetMinSize()) : CPointL(0, 0);
}

CPointL CEditPopupSlider::GetDefaultSize() const {
  return fEdit != nullptr ? FieldSize(fEdit->GetDefaultSize()) : CPointL(0, 0);
}

void CEditPopupSlider::HandlePopupRollover(const CMouseState&) {
  if (fArrowHighlight) {
    fArrowHighlight = false;
    RedrawArrow();
  }
}

void CEditPopupSlider::MouseLeave() {
  if (fArrowHighlight) {
    fArrowHighlight = false;
    RedrawArrow();
  }
}

void CEditPopupSlider::Draw(const CRegion& region) {
  CSystemPort* port = GetPort();
  if (port == nullptr)
    return;
  const CRectL frame = GetItemFrame(), item = GetItemRect(), arrow = GetPopupRect();
  const CBrush white = CDrawTools::Brush(Brush_White);
  const uint32_t frameState = MakeThemeDrawState(IsActive(), IsAble(), false, false);
  const uint32_t arrowState = MakeThemeDrawState(IsActive(), IsAble(), fOpen, false);
  // The button is drawn one pixel narrower and two pixels shorter than its rectangle, so what lies
  // behind is painted first to fill the uncovered edge.
  const CRegion arrowPart(region, CRegion(arrow), CRegion::IntersectF);
  if (!arrowPart.IsEmpty())
    PaintBehind(arrowPart);
  PlotDropDownButton(*port, CRectL(arrow.left, arrow.top, arrow.right - 1, arrow.bottom - 2),
                     arrowState);
  // The ring is the band between the outer frame and the field's own rectangle. It is erased
  // before the theme frame is drawn, since erasing afterwards would wipe the frame out.
  const CRegion ring(CRegion(frame), CRegion(item), CRegion::DifferenceF);
  if (!ring.IsEmpty())
    port->EraseRegion(ring, white);
  port->DrawThemeFrame(frame, kThemeFrame_EditText, frameState, false);
  port->EraseRect(item, white);
}

void CEditPopupSlider::Click(const CMouseClick& click) {
  const CRectL arrow = GetPopupRect();
  const CPointL p = click.Where();
  // The right and bottom edges are excluded: with an arrow from 84 to 100, x = 84 hits and x = 100
  // misses.
  const bool onArrow =
      p.x >= arrow.left && p.x < arrow.right && p.y >= arrow.top && p.y < arrow.bottom;
  if (!IsAble() || !IsActive() || !onArrow) {
    CPopup::ClosePopupsAbove(dynamic_cast<CPopup*>(GetWindow()), false);
    return;
  }
  // The values passed here only serve the first opening; SetValueAndLimits below refreshes them
  // before each later one.
  if (fPopup == nullptr)
    fPopup = new CSliderPopup(*this, fSliderLength, kID_EditPopupSliderPopup.ID(),
                              kControlSize_Small, kControlOrient_Horizontal, fTicks, fTickLocation,
                              fValue, fMinimum, fMaximum, fMinorIncrement, fMajorIncrement);
  if (fPopup->IsOpen()) {
    Close();
  } else {
    // Set before the pop-up is shown, so the arrow is drawn pressed and a closing message that
    // arrives during the press is recognised.
    fOpen = true;
    fArrowHighlight = false;
  }
  RedrawArrow();
  // fOpen is false here when this press closed a pop-up that was already open, so nothing is
  // opened again.
  if (!fOpen)
    return;
  const CRectL b = Bounds();
  // The anchor is the bottom right corner of the whole control. Both points are converted, and the
  // click is rebuilt around the global one, because the press continues in the pop-up, outside
  // this view's coordinates.
  CPointL anchor(b.right, b.bottom), where = p;
  LocalToGlobal(anchor);
  LocalToGlobal(where);
  const CMouseClick global(where, click.Modifiers(), click.Time(), click.Button(), click.ID());
  fPopup->SetValueAndLimits(fValue, fMinimum, fMaximum);
  bool longPress = false;
  try {
    longPress = fPopup->PopupWithClick(global, anchor, 1.0, 0.0, NoRound);
  } catch (...) {
    // The arrow is unpressed before the exception passes on.
    Close();
    RedrawContent(CRegion(GetPopupRect()), false);
    throw;
  }
  // After a quick click this is skipped: fOpen stays true and the arrow stays pressed until
  // HandleCommand or a further press resets it.
  if (longPress) {
    Close();
    RedrawArrow();
  }
}

// Builder ----------------------------------------------------------------------------

template <> class CPaneBuilder<CEditPopupSlider> : public CPaneBuilder<CPane> {
public:
  explicit CPaneBuilder(const char* className) : CPaneBuilder<CPane>(className) {}
  // Fills in only the dimensions the layout left undefined, then lets the base builder finish.
  void Measure(CContext& context, CExpressView& view) override {
    const bool unsetW = view.MeasuredWidth() == kUndefinedLong;
    const bool unsetH = view.MeasuredHeight() == kUndefinedLong;
    if (unsetW || unsetH) {
      const CFont font = EditPopupSliderLayoutFont(view);
      CFontMetrics metrics;
      CSystemPort* port = context.GetPort();
      if (port != nullptr)
        port->FontMetrics(font, metrics);
      // The height is settled before the width, because DefaultWidth needs it for the size of the
      // arrow button.
      int32_t height = view.MeasuredHeight();
      if (unsetH)
        height = view.MeasuredHeight() =
            CEditString::DefaultHeight(metrics, 1, true) + YvoPadHeight(view, 0);
      if (unsetW) {
        const long lo =
            std::lround(YvoSliderMin(view, 0).Value());
        const long hi =
            std::lround(YvoSliderMax(view, 0).Value());
        // The width has to fit the longer of the two limits. For -50 to 100, n is 100 and the loop
        // counts 3 digits; the negative minimum adds one more zero's width for the sign, giving 4.
        // A range of 0 to 0 still counts one digit.
        long n = std::max(std::labs(lo), std::labs(hi));
        int32_t digits = 1;
        while (n >= 10) {
          n /= 10;
          ++digits;
        }
        const int32_t zero =
            port != nullptr ? port->StringWidth(CString("0"), font, CTextFlags(0)) : 0;
        int32_t m = zero * digits + (lo < 0 ? zero : 0);
        // The layout's digit and character counts can only widen the field, never make it narrower
        // than the limits need.
        if (const int32_t d = YvoTextDigits(view, 0); d > 0)
          m = std::max(m, zero * d);
        if (const int32_t c = YvoTextCharacters(view, 0); c > 0)
          m = std::max(m, c * metrics.widMax);
        view.MeasuredWidth() =
            m + CEditPopupSlider::DefaultWidth(height) + YvoPadWidth(view, 0) + 2;
      }
    }
    CPaneBuilder<CPane>::Measure(context, view);
  }
  CPane* Build(CView& parent, CExpressView& view) override {
    return new CEditPopupSlider(parent, view);
  }
};

CViewBuilderBase* CEditPopupSlider::GetBuilder() {
  // Built once, on the first call, and shared by later callers. The specialisation above must stay
  // ahead of this use, or the general template would be picked.
  static CPaneBuilder<CEditPopupSlider> builder("CEditPopupSlider");
  return &builder;
}

} // namespace Tarvo
