//===- framework/controls/CZoomPanel.cpp - Zoom panel and zoom/progress combo
#include "framework/controls/CZoomPanel.h"

#include <memory>

#include "framework/controls/CButton.h"
#include "framework/controls/CEditString.h"
#include "framework/controls/CScrollBar.h"
#include "framework/controls/CSystemProgress.h"
#include "framework/drawing/CDrawTools.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/layout/YvoViewProperties.h"
#include "framework/menus/CMenu.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/runtime/SystemProbes.h"
#include "framework/text/NumberConversion.h"
#include "framework/views/CBuilders.h"
#include "framework/layout/CExpressView.h"

namespace Tarvo {
namespace {

// Shows a zoom factor between two step buttons and a popup arrow, and joins that panel with a
// progress bar in a combo. The panel only displays the zoom: SetZoom stores the value and
// invalidates its area, without clamping it or scaling a view. The buttons take 38 pixels at the
// left and the arrow 19 at the right, numbers that Construct, the rectangle getters and Draw share
// and that must change together. The scroll gap flag, read from the layout or passed in, alters
// default sizes, backgrounds and the combo's border.
CRegion Meet(const CRegion& a, const CRectL& r) {
  return CRegion(a, CRegion(r), CRegion::IntersectF);
}

} // namespace

// CZoomPanel -------------------------------------------------------------------------

int32_t CZoomPanel::DefaultHeight(bool inScrollGap) {
  return inScrollGap ? CScrollBar::DefaultThickness() : 18;
}

CZoomPanel::CZoomPanel(CView& parent, CExpressView& layout)
    : CPane(parent, layout), fBackIcon("ZoomBack.png"),
      fInScrollGap(layout.Get_bool("in_scroll_gap", false)) {
  Construct();
}

CZoomPanel::CZoomPanel(CView& parent, const CRectL& frame, uint32_t options, uint32_t binding,
                       CObjID id, bool inScrollGap)
    : CPane(parent, frame, options, binding, id), fBackIcon("ZoomBack.png"),
      fInScrollGap(inScrollGap) {
  Construct();
}

void CZoomPanel::Construct() {
  // The text stays a pattern: ZoomText works on a copy and puts the number in place of ^0.
  fText = CString("$$$/Tarvo/ZoomPanel/ZoomStr=^0%");
  fText.ConvertZString();
  const CRectL b = Bounds();
  const int32_t dy = fInScrollGap ? 1 : 0;
  // The children belong to the view tree from their construction: a
  // failure deletes the one already made before passing on.
  CIconButton* minus = nullptr;
  try {
    minus =
        new CIconButton(*this, CRectL(b.left, b.top, b.left + 19, b.bottom), 0,
                        kBind_FixedBottomLeft, kZoomPanel_DecButton.ID(), CIconSet("ZoomMinus.png"),
                        CPointL(2, dy), kButtonStyle_None, kPushButton, kOff);
    new CIconButton(*this, CRectL(b.left + 19, b.top, b.left + 38, b.bottom), 0,
                    kBind_FixedBottomRight, kZoomPanel_IncButton.ID(), CIconSet("ZoomPlus.png"),
                    CPointL(0, dy), kButtonStyle_None, kPushButton, kOff);
  } catch (...) {
    // If the first button is the one that fails, minus is still null and the delete does nothing.
    // The second button needs no pointer, as no step follows it in the try block.
    delete minus;
    throw;
  }
}

CPointL CZoomPanel::GetMinSize() const {
  return {DefaultWidth(fInScrollGap), DefaultHeight(fInScrollGap)};
}

const CBrush& CZoomPanel::GetEraser(CPointL* alignment) const {
  if (alignment != nullptr)
    *alignment = CPointL(0, 0);
  return CDrawTools::Brush(Brush_WindowFace);
}

CIconButton* CZoomPanel::GetIncButton() const {
  // Looked up by ID at each call rather than kept, so callers have to expect null when no icon
  // button is found under the ID.
  return dynamic_cast<CIconButton*>(FindChildPane(kZoomPanel_IncButton.ID(), true));
}

CIconButton* CZoomPanel::GetDecButton() const {
  return dynamic_cast<CIconButton*>(FindChildPane(kZoomPanel_DecButton.ID(), true));
}

CRectL CZoomPanel::GetButtonsRect() const {
  const CRectL b = Bounds();
  return CRectL(b.left, b.top, b.left + 38, b.top + 18);
}

// Covers everything right of the buttons, arrow included. In a panel 112 wide the buttons take 0
// to 38, the text 38 to 93 and the arrow 93 to 112.
CRectL CZoomPanel::GetZoomRect() const {
  CRectL r = Bounds();
  r.left += 38;
  return r;
}

CRectL CZoomPanel::GetPopupRect() const {
  CRectL r = Bounds();
  r.left = r.right - 19;
  return r;
}

void CZoomPanel::SetZoom(double zoom) {
  if (zoom == fZoom)
    return;
  fZoom = zoom;
  if (IsVisible())
    InvalidateContent(CRegion(GetZoomRect()));
}

void CZoomPanel::SetZoomPopup(CMenu* menu) {
  fZoomPopup = menu;
  if (IsVisible())
    InvalidateContent(CRegion(GetZoomRect()));
}

// Only the pressed and rollover bits are taken from state; the other bits of fPopupState are kept.
// A call that changes neither bit returns without a redraw.
void CZoomPanel::SetPopupState(unsigned long state, bool now) {
  const unsigned long mask = kPopup_Pressed | kPopup_Rollover;
  if ((state & mask) == (fPopupState & mask))
    return;
  fPopupState = (fPopupState & ~mask) | (state & mask);
  if (IsVisible())
    RedrawContent(CRegion(GetPopupRect()), now);
}

void CZoomPanel::HandlePopupRollover(const CMouseState&) {
  SetPopupState(fPopupState & ~static_cast<unsigned long>(kPopup_Rollover), true);
}

// The factor becomes a percentage here: a zoom of 0.5 is formatted as 50.
CString CZoomPanel::ZoomText() const {
  CString text = fText;
  text.FindAndReplaceAll(CString("^0"), FloatToLocalizedString(fZoom * 100, 1, false));
  return text;
}

// Presses outside the text and arrow are ignored, the right and bottom edges counting as outside.
// The press time is checked against the menu's closing, so that a press from before it closed does
// not open the menu again.
void CZoomPanel::Click(const CMouseClick& click) {
  const CRectL z = GetZoomRect();
  const CPointL p = click.Where();
  if (fZoomPopup == nullptr || !IsActive() || !IsAble() || p.x < z.left || p.x >= z.right ||
      p.y < z.top || p.y >= z.bottom || fZoomPopup->BeforeClosed(click.Time().Seconds()))
    return;
  CPointL anchor(z.left, Bounds().top - 8);
  LocalToGlobal(anchor);
  const unsigned long before = fPopupState;
  // The arrow stays pressed for as long as Popup runs. Both ways out restore the earlier state
  // less the rollover bit, which may no longer be true by then; without the catch an exception
  // would leave the arrow drawn pressed.
  SetPopupState(fPopupState | kPopup_Pressed, true);
  try {
    fZoomPopup->Popup(this, anchor, 0.0, 1.0, nullptr);
  } catch (...) {
    SetPopupState(before & ~static_cast<unsigned long>(kPopup_Rollover), true);
    throw;
  }
  SetPopupState(before & ~static_cast<unsigned long>(kPopup_Rollover), true);
}

void CZoomPanel::Draw(const CRegion& region) {
  CSystemPort* port = GetPort();
  if (port == nullptr)
    return;
  const CRectL zoom = GetZoomRect();
  const CRectL textFrame(zoom.left, zoom.top, zoom.right - 19, zoom.bottom);
  const CRectL inset = CEditString::DefaultFrameSize();
  const CRectL textRect(textFrame.left + inset.left, textFrame.top + inset.top,
                        textFrame.right - inset.right, textFrame.bottom - inset.bottom);
  const CRectL popup(zoom.right - 19, zoom.top, zoom.right, zoom.bottom);
  const CBrush& face = CDrawTools::Brush(Brush_3DFace);
  // Paints what lies under one rectangle, limited to the update region, and tells whether any of
  // it needed painting, so the button picture is skipped when none did. The scroll gap gets the
  // face colour; elsewhere the panel lets what is behind it show.
  auto background = [&](const CRectL& r) {
    const CRegion part = Meet(region, r);
    if (part.IsEmpty())
      return false;
    if (fInScrollGap)
      port->FillRegion(part, face);
    else
      PaintBehind(part);
    return true;
  };
  const CRectL buttons = GetButtonsRect();
  if (background(buttons))
    port->Plot(fBackIcon.Normal(), buttons);
  if (background(popup)) {
    if (fInScrollGap)
      port->DrawLine(popup.left, popup.top, popup.right - 1, popup.top,
                     CDrawTools::Pen(Pen_3DShadow));
  }
  PlotDropDownButton(
      *port, CRectL(popup.left, popup.top, popup.right - 1, popup.bottom - 1),
      MakeThemeDrawState(IsActive(), IsAble(), (fPopupState & kPopup_Pressed) != 0, false));
  // The fill has to come first: it covers the whole text frame and would wipe out the border and
  // the text.
  port->FillRect(textFrame, CDrawTools::Brush(Brush_White));
  port->DrawThemeFrame(textFrame, kThemeFrame_EditText,
                       MakeThemeDrawState(IsActive(), IsAble(), false, false), false);
  port->DrawString(ZoomText(), textRect, *CDrawTools::Get(true)->GetFont(kFont_UISmall),
                   kAlign_Center, kAlign_Center, CTextFlags(IsAble() && IsActive() ? 1 : 3));
}

// CZoomProgressCombo -----------------------------------------------------------------

CZoomProgressCombo::CZoomProgressCombo(CView& parent, CExpressView& layout)
    : CPane(parent, YvoFrame(layout, &parent), YvoViewOptions(layout) | kView_Target,
            YvoViewBinding(layout), YvoViewID(layout)),
      fInScrollGap(layout.Get_bool("in_scroll_gap", false)) {
  Construct();
}

CZoomProgressCombo::CZoomProgressCombo(CView& parent, const CRectL& frame, uint32_t options,
                                       uint32_t binding, CObjID id, bool inScrollGap)
    : CPane(parent, frame, options | kView_Target, binding, id), fInScrollGap(inScrollGap) {
  Construct();
}

void CZoomProgressCombo::Construct() {
  const CRectL b = Bounds();
  const int32_t w = CZoomPanel::DefaultWidth(fInScrollGap), h = CSystemProgress::DefaultHeight();
  // With a panel 112 wide in bounds 300 wide, the progress bar runs from 113 to 299, leaving one
  // pixel free on either side. The bindings let the panel follow the combo's height and the bar
  // its width.
  auto* panel = new CZoomPanel(*this, CRectL(b.left, b.top, b.left + w, b.bottom), 0,
                               kBind_YSizeable | kBind_Left, kZoomCombo_Zoom.ID(), fInScrollGap);
  try {
    new CSystemProgress(*this, CRectL(b.left + w + 1, b.top + 2, b.right - 1, b.top + h + 2),
                        CFlags<unsigned long>(0),
                        CFlags<unsigned long>(kBind_XSizeable | kBind_Top),
                        kZoomCombo_Progress.ID(), true);
  } catch (...) {
    delete panel;
    throw;
  }
}

CPointL CZoomProgressCombo::GetMinSize() const {
  return {DefaultWidth(fInScrollGap), CZoomPanel::DefaultHeight(fInScrollGap)};
}

const CBrush& CZoomProgressCombo::GetEraser(CPointL* alignment) const {
  if (alignment != nullptr)
    *alignment = CPointL(0, 0);
  return CDrawTools::Brush(Brush_WindowFace);
}

// In the scroll gap the frame reaches past the bounds, so its lines fall outside them: (0, 0, 200,
// 15) becomes (-1, 0, 201, 16), or (-1, 0, 200, 16) under Aqua. Otherwise it is the bounds
// themselves, and the border lies inside.
CRectL CZoomProgressCombo::GetComboFrame() const {
  CRectL r = Bounds();
  if (fInScrollGap) {
    r.left -= 1;
    r.bottom += 1;
    if (!GAquaAppearance())
      r.right += 1;
  }
  return r;
}

void CZoomProgressCombo::Draw(const CRegion&) {
  CSystemPort* port = GetPort();
  if (port == nullptr)
    return;
  const CRectL frame = GetComboFrame();
  port->StrokeRect(frame, CDrawTools::Pen(Pen_3DShadow));
  port->FillRect(CRectL(frame.left + 1, frame.top + 1, frame.right - 1, frame.bottom - 1),
                 GetEraser(nullptr));
}

// Builders ---------------------------------------------------------------------------

template <> class CPaneBuilder<CZoomPanel> : public CPaneBuilder<CPane> {
public:
  explicit CPaneBuilder(const char* className) : CPaneBuilder<CPane>(className) {}
  void SetGlobals(CExpressView& view) override { view.SetGlobal_num32("kZoomPanel_DefaultWidth", 112); }
  void Measure(CContext& context, CExpressView& view) override {
    // The default size depends on the scroll gap, so the flag is read from the layout here, before
    // the panel that will hold it exists. Unset sizes are filled in before the base builder
    // measures.
    const bool gap = view.Get_bool("in_scroll_gap", false);
    if (view.MeasuredWidth() == kUndefinedLong)
      view.MeasuredWidth() = CZoomPanel::DefaultWidth(gap);
    if (view.MeasuredHeight() == kUndefinedLong)
      view.MeasuredHeight() = CZoomPanel::DefaultHeight(gap);
    CPaneBuilder<CPane>::Measure(context, view);
  }
  CPane* Build(CView& parent, CExpressView& view) override { return new CZoomPanel(parent, view); }
};

template <> class CPaneBuilder<CZoomProgressCombo> : public CPaneBuilder<CPane> {
public:
  explicit CPaneBuilder(const char* className) : CPaneBuilder<CPane>(className) {}
  void SetGlobals(CExpressView& view) override {
    // The global carries the scroll gap width whatever the layout's own flag says; Measure goes by
    // the flag.
    view.SetGlobal_num32("kZoomCombo_DefaultWidth", CZoomProgressCombo::DefaultWidth(true));
  }
  void Measure(CContext& context, CExpressView& view) override {
    const bool gap = view.Get_bool("in_scroll_gap", false);
    if (view.MeasuredWidth() == kUndefinedLong)
      view.MeasuredWidth() = CZoomProgressCombo::DefaultWidth(gap);
    if (view.MeasuredHeight() == kUndefinedLong)
      view.MeasuredHeight() = CZoomPanel::DefaultHeight(gap);
    CPaneBuilder<CPane>::Measure(context, view);
  }
  CPane* Build(CView& parent, CExpressView& view) override {
    return new CZoomProgressCombo(parent, view);
  }
};

CViewBuilderBase* CZoomPanel::GetBuilder() {
  static CPaneBuilder<CZoomPanel> builder("CZoomPanel");
  return &builder;
}

CViewBuilderBase* CZoomProgressCombo::GetBuilder() {
  // The one combo builder lives in this function: created at the first call, shared by all callers
  // and not theirs to delete.
  static CPaneBuilder<CZoomProgressCombo> builder("CZoomProgressCombo");
  return &builder;
}

} // namespace Tarvo
