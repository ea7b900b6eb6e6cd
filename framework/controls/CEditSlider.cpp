//===- framework/controls/CEditSlider.cpp - Edit slider and slider pop-up -===//
#include "framework/controls/CEditSlider.h"

#include <algorithm>

#include "framework/controls/CEditNumber.h"
#include "framework/controls/CStaticText.h"
#include "framework/layout/YvoViewProperties.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/drawing/CDrawTools.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/views/CBuilders.h"
#include "framework/views/CContext.h"
#include "framework/layout/CExpressView.h"

namespace Tarvo {

namespace {

// Joins a number field and a small slider into one pane, and puts a single slider into a pop-up
// window. Construct or DoBuild creates the children from the control's own value and limits, and
// their value messages come back to HandleValue, which stores the number and sends it on under the
// control's identifier. In the pane HandleValue also brings the other child up to date. Children
// can be null, so methods test for them before use. Layout helpers supply the same field
// measurements to the constructor and to the builder's Measure.
enum : uint32_t { kKeyLeft = 123, kKeyRight = 124, kKeyDown = 125, kKeyUp = 126 };

CFont LayoutFont(const CExpressView& layout) {
  return YvoControlFont(layout);
}

// The fallback is one unit of white space on each side when the layout names none.
CRectL LayoutWhiteSpace(const CExpressView& v) {
  return YvoWhiteSpace(v, CRectL(1, 1, 1, 1));
}

unsigned long LayoutNumberFormat(const CExpressView& v) { return YvoNumberFormat(v, 0).Get(); }

CNumber LayoutMinor(const CExpressView& v) {
  return YvoMinorIncrement(v, 1.0);
}

CNumber LayoutMajor(const CExpressView& v) {
  return YvoMajorIncrement(v);
}

// What has to be known about the text before the field can be sized; both FieldFromLayout and the
// builder's Measure start from it.
struct FieldMeasure {
  CFont font;
  CRectL whiteSpace;
  CFontMetrics metrics;
  int32_t indent;
};

// Reads the font, white space and indent from the layout. The metrics need a port, so with a null
// context or no port they stay as they were initialized.
FieldMeasure MeasureField(CExpressView& layout, CContext* context) {
  FieldMeasure m{LayoutFont(layout), LayoutWhiteSpace(layout), {}, layout.Get_num32("edit_indent", 0)};
  if (context != nullptr)
    if (CSystemPort* port = context->GetPort())
      port->FontMetrics(m.font, m.metrics);
  return m;
}

/// The field's default width: the text field's (CEditString::
/// CalcDefaultWidth), and at least room for the longest text of the
/// range's limits, so that every value the slider can set shows whole.
/// (The text field's default alone fits one digit unless the layout names
/// a width, and the field then shows only the end of a longer number.)
int32_t DefaultFieldWidth(CExpressView& layout, CContext& context, const CFont& font,
                          const CFontMetrics& metrics, const CRectL& frame,
                          const CRectL& whiteSpace) {
  // This width already includes frame, white space and the extra 2, so the text width found below
  // must get the same additions before the two are compared.
  int32_t width = CEditString::CalcDefaultWidth(layout, context, font, metrics, frame, whiteSpace);
  CSystemPort* port = context.GetPort();
  // Without a port the limits cannot be measured, and the text field's own default stands.
  if (port == nullptr)
    return width;
  const CFlags<unsigned long> format(LayoutNumberFormat(layout));
  const long digits = YvoDecimalDigits(layout, 2);
  int32_t text = 0;
  // Both limits are formatted just as the field formats them. The minimum can be the longer text:
  // -100 needs more room than 50.
  const CNumber limits[] = {YvoSliderMin(layout, 0),
                            YvoSliderMax(layout, 0)};
  for (const CNumber& limit : limits)
    text = std::max(text, port->StringWidth(CEditNumber::FormatValue(limit.Value(), format, digits),
                                            font, CTextFlags(0)));
  // With limit text 30 wide, frame insets of 4 and 3 and white space of 1 on each side, the second
  // width is 30 + 7 + 2 + 2 = 41, and it wins over any smaller default.
  return std::max(width, text + frame.left + frame.right + whiteSpace.left + whiteSpace.right + 2);
}

// Gathers all that Construct needs for the field. It works through the parent's context because it
// runs before the pane itself has been constructed.
EditSliderField FieldFromLayout(CExpressView& layout, CView& parent) {
  EditSliderField f;
  CContext* context = parent.GetContext();
  const FieldMeasure m = MeasureField(layout, context);
  f.font = m.font;
  f.whiteSpace = m.whiteSpace;
  f.indent = m.indent;
  f.align = YvoTextAlignX(layout, {});
  f.maxCharacters = YvoMaxCharacters(layout, 0);
  f.numberFormat = LayoutNumberFormat(layout);
  f.decimalDigits = YvoDecimalDigits(layout, 2);
  const CRectL frame = CEditString::DefaultFrameSize();
  f.height = CEditString::CalcDefaultHeight(layout, m.metrics, frame, m.whiteSpace);
  // A parent without a context gives nothing to measure with, so the width falls back to 40, the
  // same as the default in EditSliderField.
  f.width = context != nullptr
                ? DefaultFieldWidth(layout, *context, m.font, m.metrics, frame, m.whiteSpace)
                : 40;
  return f;
}

} // namespace

// CEditSlider ------------------------------------------------------------------------

CEditSlider::CEditSlider(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding,
                         CObjID id, CNumber value, CNumber minimum, CNumber maximum,
                         CNumber minorIncrement, CNumber majorIncrement,
                         const EditSliderField& field, ESliderTicks ticks, CNumber tickLocation)
    : CPane(parent, frame, options | kView_Target | kView_InvalidOnActivate, binding, id),
      CSliderControl(value, minimum, maximum), fMinorIncrement(minorIncrement),
      fMajorIncrement(majorIncrement) {
  // Must come before Construct, which hands fValue, fMinimum and fMaximum to both children.
  CheckValues();
  Construct(field, ticks, tickLocation);
}

CEditSlider::CEditSlider(CView& parent, CExpressView& layout)
    : CEditSlider(parent, YvoFrame(layout, &parent), YvoViewOptions(layout), YvoViewBinding(layout),
                  YvoViewID(layout), YvoSliderValue(layout, 0),
                  YvoSliderMin(layout, 0),
                  YvoSliderMax(layout, 0), LayoutMinor(layout),
                  LayoutMajor(layout), FieldFromLayout(layout, parent),
                  YvoSliderTicks(layout, {}),
                  YvoSliderTickLoc(layout, 0)) {}

// Lays out the field at the top right and the slider along the bottom, then creates them. For a
// pane 200 by 40 at the origin, a field of 40 by 20 without indent and a slider 15 thick, the
// field spans 154 to 194 across and 0 to 20 down. The slider starts at 25 to 40 and is moved up by
// 4, to 21 to 36.
void CEditSlider::Construct(const EditSliderField& field, ESliderTicks ticks,
                            CNumber tickLocation) {
  const CRectL b = Bounds();
  // 6: half the small slider's end caps, so that the field ends over the
  // last position.
  const CRectL editRect(b.right - field.width - field.indent - 6, b.top, b.right - field.indent - 6,
                        b.top + field.height);
  const long thickness = CTovikSlider::DefaultThickness(kControlSize_Small);
  CRectL sliderRect(b.left, b.bottom - thickness, b.right, b.bottom);
  // A gap between field and slider is closed by at most 4. With no gap, or with an overlap, the
  // slider stays on the bottom edge.
  const long gap = sliderRect.top - editRect.bottom;
  if (gap > 0)
    sliderRect.Offset(0, -std::min(gap, 4L));
  // GetInterior builds its rectangles from these four distances, so they are taken after the
  // slider has been moved.
  fEditLeftInset = editRect.left - b.left;
  fEditRightInset = b.right - editRect.right;
  fEditBottom = editRect.bottom - b.top;
  fSliderTop = sliderRect.top - b.top;
  // The children are bound to the pane's edges, in its own coordinates.
  CRectL e = editRect, s = sliderRect;
  e.Offset(-b.left, -b.top);
  s.Offset(-b.left, -b.top);
  // The identifier given here is how HandleValue recognizes the field as the sender. The pane is
  // the parent of both children, and this class does not delete them itself.
  fEdit = new CEditNumber(*this, e, field.whiteSpace, CFlags<unsigned long>(kView_TabStop),
                          CFlags<unsigned long>(kBind_Top | kBind_Right), kID_EditSliderEdit.ID(),
                          CFlags<unsigned long>(0), field.font,
                          static_cast<ETextAlign>(field.align), field.maxCharacters,
                          CFlags<unsigned long>(field.numberFormat), field.decimalDigits, fValue,
                          fMinimum, fMaximum, fMinorIncrement, fMajorIncrement);
  // Makes the field leave the vertical arrows alone, so that they can reach HandleKeyboard here
  // and step the slider.
  fEdit->SetIgnoreYArrows(true);
  // Bound to the bottom and sizeable across, so the slider takes up a change of the pane's width,
  // while the field keeps its width and follows the right edge.
  fSlider =
      new CTovikSlider(*this, s, kView_NoOptions, kBind_XSizeable | kBind_Bottom,
                       kID_EditSliderSlider.ID(), kControlSize_Small, kControlOrient_Horizontal,
                       ticks, tickLocation, fValue, fMinimum, fMaximum);
}

// Ties the pane's label to the pane: the first static text among the children gets this pane's
// identifier as its hot key and scrub target. Later static texts are left alone.
void CEditSlider::InitializeView() {
  CPane::InitializeView();
  for (int32_t i = 0; i < ChildCount(); ++i) {
    auto* label = dynamic_cast<CStaticText*>(GetChild(i));
    if (label == nullptr)
      continue;
    // A label whose target differs from the default identifier keeps it; the hot key and scrub
    // targets are tested separately, so one can be preset and the other filled in.
    if (label->HotKeyID() == CObjID())
      label->SetHotKeyID(ID(), false);
    if (label->ScrubID() == CObjID())
      label->SetScrubID(ID(), false);
    break;
  }
}

// Stores and checks the three numbers first, then gives both children the checked fields rather
// than the arguments, so that pane, field and slider hold the same set.
void CEditSlider::SetValueAndLimits(CNumber value, CNumber minimum, CNumber maximum) {
  fValue = value;
  fMinimum = minimum;
  fMaximum = maximum;
  CheckValues();
  if (fEdit != nullptr)
    fEdit->SetValueAndLimits(fValue, fMinimum, fMaximum);
  if (fSlider != nullptr)
    fSlider->SetValueAndLimits(fValue, fMinimum, fMaximum);
}

// Mapping concerns the slider alone; the field goes on working with the plain number.
void CEditSlider::SetMapProc(SliderMapProc proc, void* data) {
  if (fSlider != nullptr)
    fSlider->SetMapProc(proc, data);
}

// The mixed state is kept by the field, not by the pane. Without a field the answer is false, and
// SetMixed does nothing.
bool CEditSlider::GetMixed() const { return fEdit != nullptr && fEdit->GetMixed(); }

void CEditSlider::SetMixed(bool mixed) {
  if (fEdit != nullptr)
    fEdit->SetMixed(mixed);
}

// A hot key for the pane is handed to the field, the child that takes typing.
bool CEditSlider::HandleHotKey(const CKeyboardMessage& msg) {
  return fEdit != nullptr ? fEdit->HandleHotKey(msg) : CPane::HandleHotKey(msg);
}

bool CEditSlider::CanScrub() const {
  return fSlider != nullptr && IsVisible() && IsActive() && IsAble();
}

void CEditSlider::Scrub(const CMouseState& state, int32_t dx, int32_t dy) {
  if (fEdit == nullptr)
    return;
  const bool focus = !NoFocusOnClick();
  // If the field could take the focus but fails to get it, the scrub is dropped and the value
  // stays. A field that already has the focus, or cannot take it, goes straight on to ScrubEdit.
  if (focus && fEdit->CanBullseye() && !fEdit->IsBullseye() &&
      !fEdit->BecomeBullseyeWithSelect(fEdit->DoesSupressSurrenders()))
    return;
  fEdit->ScrubEdit(state, dx, dy, focus);
}

// Steps the slider by the minor increment, or the major one with Shift: with increments 1 and 10,
// Up adds 1 and Shift+Up adds 10. Left and Right are not taken here, which leaves them to the
// field's caret. A pane that is hidden, inactive or disabled does not step.
bool CEditSlider::HandleKeyboard(const CKeyboardMessage& msg) {
  if (IsVisible() && IsActive() && IsAble() && fSlider != nullptr && msg.ID() == kMsg_KeyDown) {
    const uint32_t code = msg.Key().KeyCode();
    if (code == kKeyUp || code == kKeyDown) {
      const CNumber step = msg.Modifiers().Shift() ? fMajorIncrement : fMinorIncrement;
      if (code == kKeyUp)
        fSlider->Increment(step);
      else
        fSlider->Decrement(step);
      return true;
    }
  }
  return CView::HandleKeyboard(msg);
}

// Relays the children's messages. When 7 is typed over 5, the field's message sets fValue to 7 and
// moves the slider to 7, and then a copy of the message leaves under the pane's identifier.
bool CEditSlider::HandleValue(const CValueMessage& msg) {
  const bool fromEdit = msg.ID() == kID_EditSliderEdit.ID();
  const bool fromSlider = msg.ID() == kID_EditSliderSlider.ID();
  auto* number = dynamic_cast<const CValMsg<CNumber>*>(&msg);
  // Both the sender's identifier and the message type must fit. Anything else goes to CMessenger,
  // and fValue is not touched.
  if ((!fromEdit && !fromSlider) || number == nullptr)
    return CMessenger::HandleValue(msg);
  fValue = number->value;
  // Only the other child is written to, so the field's text is not replaced while the user is
  // typing in it.
  if (fromEdit && fSlider != nullptr) {
    fSlider->SetValue(fValue);
    fSlider->UpdateAll();
  }
  if (fromSlider && fEdit != nullptr) {
    // Moving the slider yields one definite number, so the mixed state ends before that number is
    // shown.
    fEdit->SetMixed(false);
    fEdit->SetValue(fValue);
    fEdit->UpdateAll();
    // After the slider has moved, the field takes the focus if it may, so that typing can go on
    // from the new value.
    if (!NoFocusOnClick() && fEdit->CanBullseye() && !fEdit->IsBullseye())
      fEdit->BecomeBullseye(false);
  }
  // Sent last, when fValue and both children already agree, so a receiver that asks any of them
  // gets the new number.
  SendValue(CValMsg<CNumber>(this, msg.Modifiers(), msg.Time(), ID(), msg.Kind(), number->value,
                             number->oldValue, number->startValue));
  return true;
}

// Stacks the two children: the wider one gives the width, and the heights are added with 2 between
// them. A field of 40 by 20 over a slider of 60 by 15 needs 60 by 37.
CPointL CEditSlider::GetMinSize() const {
  if (fEdit == nullptr || fSlider == nullptr)
    return {0, 0};
  const CPointL e = fEdit->GetMinSize(), s = fSlider->GetMinSize();
  return {std::max(e.x, s.x), e.y + s.y + 2};
}

CPointL CEditSlider::GetDefaultSize() const {
  if (fEdit == nullptr || fSlider == nullptr)
    return {0, 0};
  const CPointL e = fEdit->GetDefaultSize(), s = fSlider->GetDefaultSize();
  return {std::max(e.x, s.x), e.y + s.y + 2};
}

// Gives the free areas beside the field, with 6 kept at the pane's ends and 4 next to the field.
// Indexes 1 and 3 end at the field's bottom; 2 and the default reach down to the slider. In a pane
// 200 wide with a field 40 wide and an indent of 50, the field spans 104 to 144, so the left area
// is 6 to 100 and the right one 148 to 194.
void CEditSlider::GetInterior(CRectL& rect, uint32_t index) const {
  const CRectL b = Bounds();
  const int32_t left = b.left + 6, right = b.right - 6;
  const int32_t beforeField = b.left + fEditLeftInset - 4;
  const int32_t afterField = b.right - fEditRightInset + 4;
  switch (index) {
  case 1: rect = CRectL(left, b.top, beforeField, b.top + fEditBottom); break;
  case 2: rect = CRectL(afterField, b.top, right, b.top + fSliderTop); break;
  case 3: rect = CRectL(afterField, b.top, right, b.top + fEditBottom); break;
  default: rect = CRectL(left, b.top, beforeField, b.top + fSliderTop); break;
  }
}

// CSliderPopup -----------------------------------------------------------------------

CSliderPopup::CSliderPopup(CView& owner, long sliderLength, CObjID id, EControlSize size,
                           EControlOrient orientation, ESliderTicks ticks, CNumber tickLocation,
                           CNumber value, CNumber minimum, CNumber maximum, CNumber minorIncrement,
                           CNumber majorIncrement)
    : CPopup(owner, CFlags<unsigned long>(kWin_CanBullseye), CWindowState(), id),
      CSliderControl(value, minimum, maximum), fSliderLength(sliderLength),
      fMinorIncrement(minorIncrement), fMajorIncrement(majorIncrement), fSize(size),
      fOrientation(orientation), fTicks(ticks), fTickLocation(tickLocation) {
  // The slider does not exist yet; DoBuild creates it later from these checked values.
  CheckValues();
}

// Done here and not left to the base destructor, because once this destructor has ended, virtual
// calls no longer reach this class's DoDispose.
CSliderPopup::~CSliderPopup() { DestructWindow(); }

namespace {
// Left and Right are upright sliders too; DoBuild only puts them at different distances from the
// window's sides.
bool VerticalOrient(EControlOrient o) {
  return o == kControlOrient_Vertical || o == kControlOrient_Left || o == kControlOrient_Right;
}
} // namespace

// Adds the margins DoBuild uses. Across they are 6 + 3 = 9. Along they are 3 + 3, but only 5 is
// added, because n positions span n - 1 units: a length of 101 leaves the slider its default
// length plus 100.
CPointL CSliderPopup::PopupSize() const {
  const int32_t along =
      static_cast<int32_t>(CTovikSlider::DefaultLength(fSize) + fSliderLength + 5);
  const int32_t across = static_cast<int32_t>(CTovikSlider::DefaultThickness(fSize) + 9);
  return VerticalOrient(fOrientation) ? CPointL(across, along) : CPointL(along, across);
}

// Null before DoBuild and after DoDispose.
CView* CSliderPopup::PopupView() { return fSlider; }

void CSliderPopup::DoBuild() {
  CPopup::DoBuild();
  const CPointL size = PopupSize();
  const int32_t R = size.x, B = size.y;
  const int32_t t = static_cast<int32_t>(CTovikSlider::DefaultThickness(fSize));
  CRectL r;
  // The wider margin of 6 lies left for Vertical and Left, right for Right, below for Down and
  // above otherwise. With a thickness of 15 the window is 24 across: Left puts the slider at 6 to
  // 21, Right at 3 to 18.
  switch (fOrientation) {
  case kControlOrient_Vertical:
  case kControlOrient_Left: r = CRectL(6, 3, 6 + t, B - 3); break;
  case kControlOrient_Right: r = CRectL(3, 3, 3 + t, B - 3); break;
  case kControlOrient_Down: r = CRectL(3, 3, R - 3, 3 + t); break;
  default: r = CRectL(3, 6, R - 3, 6 + t); break;
  }
  // Starts from the stored numbers, so values set while no slider existed show up as soon as it is
  // built.
  fSlider = new CTovikSlider(*this, r, kView_Bullseye, kBind_XSizeable | kBind_Top,
                             kID_SliderPopupSlider.ID(), fSize, fOrientation, fTicks, fTickLocation,
                             fValue, fMinimum, fMaximum);
}

// The slider goes before the base disposes of the rest, and the cleared pointer tells the other
// methods that there is nothing to update.
void CSliderPopup::DoDispose() {
  delete fSlider;
  fSlider = nullptr;
  CPopup::DoDispose();
}

// Can be called with or without a built slider; without one, the numbers wait in the fields for
// DoBuild.
void CSliderPopup::SetValueAndLimits(CNumber value, CNumber minimum, CNumber maximum) {
  fValue = value;
  fMinimum = minimum;
  fMaximum = maximum;
  CheckValues();
  if (fSlider != nullptr)
    fSlider->SetValueAndLimits(fValue, fMinimum, fMaximum);
}

bool CSliderPopup::HandleKeyboard(const CKeyboardMessage& msg) {
  if (IsVisible() && IsActive() && IsAble() && fSlider != nullptr && msg.ID() == kMsg_KeyDown) {
    const uint32_t code = msg.Key().KeyCode();
    // The range test relies on the four arrow codes being consecutive, 123 to 126. Unlike in the
    // edit slider, Up lowers the value here.
    if (code >= kKeyLeft && code <= kKeyUp) {
      const CNumber step = msg.Modifiers().Shift() ? fMajorIncrement : fMinorIncrement;
      // The value grows to the right and downward.
      if (code == kKeyLeft || code == kKeyUp)
        fSlider->Decrement(step);
      else
        fSlider->Increment(step);
      return true;
    }
  }
  return CPopup::HandleKeyboard(msg);
}

bool CSliderPopup::HandleValue(const CValueMessage& msg) {
  auto* number = dynamic_cast<const CValMsg<CNumber>*>(&msg);
  if (msg.ID() != kID_SliderPopupSlider.ID() || number == nullptr)
    return CMessenger::HandleValue(msg);
  // Kept so that a slider built again later starts from the last value.
  fValue = number->value;
  SendValue(CValMsg<CNumber>(this, msg.Modifiers(), msg.Time(), ID(), msg.Kind(), number->value,
                             number->oldValue, number->startValue));
  return true;
}

// Builder ----------------------------------------------------------------------------

template <> class CPaneBuilder<CEditSlider> : public CPaneBuilder<CPane> {
public:
  explicit CPaneBuilder(const char* className) : CPaneBuilder<CPane>(className) {}
  // Fills in only the dimensions that the layout left undefined, and leaves a given width or
  // height as it is.
  void Measure(CContext& context, CExpressView& view) override {
    const bool unsetW = view.MeasuredWidth() == kUndefinedLong;
    const bool unsetH = view.MeasuredHeight() == kUndefinedLong;
    if (unsetW || unsetH) {
      const FieldMeasure m = MeasureField(view, &context);
      const CRectL frame = CEditString::DefaultFrameSize();
      if (unsetW)
        view.MeasuredWidth() = static_cast<int32_t>(std::max<long>(
            DefaultFieldWidth(view, context, m.font, m.metrics, frame, m.whiteSpace) + 12 +
                m.indent,
            CTovikSlider::CalcDefaultLength(view, kControlSize_Small)));
      if (unsetH)
        view.MeasuredHeight() =
            12 + CEditString::CalcDefaultHeight(view, m.metrics, frame, m.whiteSpace) + 2;
    }
    // Called last, so the base works with the sizes filled in above.
    CPaneBuilder<CPane>::Measure(context, view);
  }
  CPane* Build(CView& parent, CExpressView& view) override { return new CEditSlider(parent, view); }
};

CViewBuilderBase* CEditSlider::GetBuilder() {
  // One builder, created at the first call and shared by later ones; callers get a pointer to it
  // and must not delete it.
  static CPaneBuilder<CEditSlider> builder("CEditSlider");
  return &builder;
}

} // namespace Tarvo
