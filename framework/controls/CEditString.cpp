//===- framework/controls/CEditString.cpp - The text field -----------------===//
#include "framework/controls/CEditString.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "framework/controls/CScrollBar.h"
#include "framework/controls/CSliderControl.h"
#include "framework/drawing/CDrawTools.h"
#include "framework/drawing/CRegion.h"
#include "framework/layout/YvoViewProperties.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/CReporter.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/runtime/SystemProbes.h"
#include "framework/support/CArray.h"
#include "framework/support/CException.h"
#include "framework/views/CContext.h"
#include "framework/views/CCursor.h"
#include "framework/windows/CWindow.h"
#include "platform/win/PlatWin.h"

namespace Tarvo {
namespace {

// Wraps a Multilingual Text Engine object in a pane and keeps the two in step. Construct creates
// the object and a native event handler, and DestructPane removes them. Keys reach the handler,
// which passes them on, acts on them itself or lets the text object type them. After an edit the
// font, rectangles, scroll bar and grown size are synchronized before the change is announced.
// fEditFlags carries the options and the states that mute messages during programmed changes and
// commits. Editing is switched on and off through SetEditable as focus, activation and enabling
// change.
constexpr uint32_t kViewBits = kView_TabStop | kView_InvalidOnActivate;
// The options every text object starts with; Construct adds wrapping, the scroll bar and
// read-only. One style for the whole text fits SyncFont, which sets a single font and color.
constexpr uint32_t kFrameOptions = plat::kTXNDoFontSubstitutionMask | plat::kTXNMonostyledTextMask |
                                   plat::kTXNDisableDragAndDropMask |
                                   plat::kTXNDontDrawSelectionWhenInactiveMask |
                                   plat::kTXNDontDrawCaretWhenInactiveMask;
// Upper bound for the offsets that SetSelection hands to the text object.
constexpr long kAllText = 0x7FFFFFFF;

bool Unset(int32_t v) { return v == kUndefinedLong; }

// The platform's rectangles and points hold 16-bit coordinates. Clamping turns 40000 into 32767,
// where a plain cast would wrap it to -25536.
int16_t Clamp16(long v) { return static_cast<int16_t>(std::clamp<long>(v, INT16_MIN, INT16_MAX)); }

// The platform's order is top, left, bottom, right, not the left, top, right, bottom of CRectL.
plat::Rect ToRect(const CRectL& r) {
  return plat::Rect{Clamp16(r.top), Clamp16(r.left), Clamp16(r.bottom), Clamp16(r.right)};
}

uint32_t Justification(ETextAlign align) {
  switch (align) {
  case kAlign_Left: return plat::kTXNFlushLeft;
  case kAlign_Center: return plat::kTXNCenter;
  case kAlign_Right: return plat::kTXNFlushRight;
  case kAlign_Full: return plat::kTXNFullJust;
  // Covers kAlign_Default and any other value, leaving the side to the text engine.
  default: return plat::kTXNFlushDefault;
  }
}

// The class and kind pairs the handler is installed for. HandleEditStringEvent dispatches on the
// same numbers, so a new kind needs an entry in both places.
const plat::EventTypeSpec kFieldTypes[] = {
    {plat::kEventClassMouse, 1},     {plat::kEventClassKeyboard, 1},
    {plat::kEventClassKeyboard, 2},  {plat::kEventClassKeyboard, 3},
    {plat::kEventClassKeyboard, 4},  {plat::kEventClassKeyboard, 5},
    {plat::kEventClassKeyboard, 6},  {plat::kEventClassTextInput, 1},
    {plat::kEventClassTextInput, 2}, {plat::kEventClassTextInput, 3},
    {plat::kEventClassTextInput, 4}, {plat::kEventClassTextInput, 5},
    {plat::kEventClassTextInput, 6}};

// Fits r into limit: shifted back inside where it can be, then each edge
// clamped.
void FitInto(CRectL& r, const CRectL& limit) {
  // Moves the rectangle without resizing it: 90 to 130 in a limit of 0 to 100 becomes 60 to 100.
  if (r.right > limit.right) {
    r.left -= r.right - limit.right;
    r.right = limit.right;
  }
  // Tested after the right edge, so for a rectangle that is too wide the left edge wins: 90 to 240
  // first becomes -50 to 100, then 0 to 150.
  if (r.left < limit.left) {
    r.right += limit.left - r.left;
    r.left = limit.left;
  }
  if (r.bottom > limit.bottom) {
    r.top -= r.bottom - limit.bottom;
    r.bottom = limit.bottom;
  }
  if (r.top < limit.top) {
    r.bottom += limit.top - r.top;
    r.top = limit.top;
  }
  // Cuts off what is still too large, so 0 to 150 ends as 0 to 100. The inner std::max keeps the
  // bounds in order for an inverted limit, since std::clamp is undefined when the upper bound is
  // below the lower.
  r.left = std::clamp(r.left, limit.left, std::max(limit.left, limit.right));
  r.right = std::clamp(r.right, limit.left, std::max(limit.left, limit.right));
  r.top = std::clamp(r.top, limit.top, std::max(limit.top, limit.bottom));
  r.bottom = std::clamp(r.bottom, limit.top, std::max(limit.top, limit.bottom));
}

} // namespace

// Builder ------------------------------------------------------------------------------------

void CPaneBuilder<CEditString>::Measure(CContext& context, CExpressView& view) {
  // Sizes given by the layout are kept; the font and metrics are fetched only if at least one
  // dimension is missing.
  if (Unset(view.MeasuredWidth()) || Unset(view.MeasuredHeight())) {
    const CFlags<unsigned long> options = YvoTextOptions(view, 0);
    const CRectL whiteSpace = YvoWhiteSpace(view, CEditString::DefaultWhiteSpace());
    const CFont font = YvoTextFont(view);
    // Without a frame the insets are zero, so the field is measured for its text and white space
    // alone.
    const CRectL frame =
        options.Any(kEdit_NoFrame) ? CRectL(0, 0, 0, 0) : CEditString::DefaultFrameSize();
    CFontMetrics metrics;
    if (CSystemPort* port = context.GetPort())
      port->FontMetrics(font, metrics);
    // The layout's padding is added only to a dimension computed here, not to one that was already
    // set.
    if (Unset(view.MeasuredWidth()))
      view.MeasuredWidth() =
          CEditString::CalcDefaultWidth(view, context, font, metrics, frame, whiteSpace) +
          YvoPadWidth(view, 0);
    if (Unset(view.MeasuredHeight()))
      view.MeasuredHeight() = CEditString::CalcDefaultHeight(view, metrics, frame, whiteSpace) +
                              YvoPadHeight(view, 0);
  }
  // Runs after the missing sizes have been filled in, so the base sees complete numbers.
  CPaneBuilder<CPane>::Measure(context, view);
}

CPane* CPaneBuilder<CEditString>::Build(CView& parent, CExpressView& view) {
  return new CEditString(parent, view);
}

CViewBuilderBase* CEditString::GetBuilder() {
  // Created on the first call and shared from then on; callers do not own it.
  static CPaneBuilder<CEditString> builder("CEditString");
  return &builder;
}

// Sizing helpers ------------------------------------------------------------------------------

int32_t CEditString::CalcDefaultWidth(CExpressView& layout, CContext& context, const CFont& font,
                                      const CFontMetrics& metrics, const CRectL& frameInsets,
                                      const CRectL& whiteSpace) {
  // Takes the largest of the layout's text width, one zero, the digit count times a zero and the
  // character count times the widest character. With a zero 7 wide, 4 digits give 28, and 3
  // characters at a maximum width of 12 give 36. Insets of 5 for the frame and 2 for white space
  // plus the final 2 make 45.
  int32_t w = YvoTextWidth(layout, 0);
  int32_t zero = 0;
  // Without a port the width of a zero counts as 0, and a digit count then adds nothing.
  if (CSystemPort* port = context.GetPort())
    zero = port->StringWidth(CString("0"), font, CTextFlags(0));
  w = std::max(w, zero);
  if (const int32_t digits = YvoTextDigits(layout, 0); digits > 0)
    w = std::max(w, digits * zero);
  if (const int32_t characters = YvoTextCharacters(layout, 0); characters > 0)
    w = std::max(w, characters * metrics.widMax);
  return w + frameInsets.left + frameInsets.right + whiteSpace.left + whiteSpace.right + 2;
}

int32_t CEditString::CalcDefaultHeight(CExpressView& layout, const CFontMetrics& metrics,
                                       const CRectL& frameInsets, const CRectL& whiteSpace) {
  int32_t lines = YvoTextLines(layout, 1);
  // A line count of zero or less is treated as one line, so the field keeps room for text.
  if (lines <= 0)
    lines = 1;
  return lines * (metrics.ascent + metrics.descent + metrics.leading) + frameInsets.top +
         frameInsets.bottom + whiteSpace.top + whiteSpace.bottom;
}

CRectL CEditString::DefaultFrameSize() {
  // Left and top are one larger than the theme's frame. Construct adds the same one, so a field
  // measured with these insets gets the text area it was measured for.
  CRectL f = ThemeFrameSize(kThemeFrame_EditText);
  return CRectL(f.left + 1, f.top + 1, f.right, f.bottom);
}

// The width around the text, without any text. With a theme frame of 3 on each side a framed field
// takes 2 + 3 + 1 + 3 = 9, an unframed one 2.
int32_t CEditString::DefaultWidth(bool framed) {
  const CRectL f = ThemeFrameSize(kThemeFrame_EditText);
  return framed ? 2 + f.left + 1 + f.right : 2;
}

// One line of ascent 12, descent 3 and leading 1 gives 16 + 3 = 19; a theme frame of 3 above and
// below makes it 19 + 3 + 1 + 3 = 26.
int32_t CEditString::DefaultHeight(const CFontMetrics& m, long lines, bool framed) {
  const CRectL f = ThemeFrameSize(kThemeFrame_EditText);
  const int32_t h =
      static_cast<int32_t>(lines) * (m.ascent + m.descent + m.leading) + 3;
  return framed ? h + f.top + 1 + f.bottom : h;
}

// Construction --------------------------------------------------------------------------------

CEditString::CEditString(CView& parent, const CRectL& frame, const CRectL& whiteSpace,
                         CFlags<unsigned long> viewOptions, CFlags<unsigned long> binding, CObjID id,
                         CFlags<unsigned long> textOptions, const CFont& font, EPos growAnchor,
                         long minGrowWidth, long maxGrowWidth, long minGrowLines,
                         long maxGrowLines, ETextAlign align, long maxCharacters)
    : CPane(parent, frame, static_cast<uint32_t>(viewOptions.Get()) | kViewBits,
            static_cast<uint32_t>(binding.Get()) | kBind_PortCoordinates, id),
      fWhiteSpace(whiteSpace), fAlign(align), fMaxCharacters(maxCharacters),
      fGrowAnchor(growAnchor), fMinGrowWidth(minGrowWidth), fMaxGrowWidth(maxGrowWidth),
      fMinGrowLines(minGrowLines), fMaxGrowLines(maxGrowLines), fFont(font) {
  // Construct reads fEditFlags, so the flags have to be in place before it runs.
  InitFlags(textOptions);
  try {
    Construct();
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so a text object or
    // event handler already created has to be released here before the exception goes on.
    CEditString::DestructPane();
    throw;
  }
}

CEditString::CEditString(CView& parent, const CRectL& frame, const CRectL& whiteSpace,
                         CFlags<unsigned long> viewOptions, CFlags<unsigned long> binding, CObjID id,
                         CFlags<unsigned long> textOptions, const CFont& font, ETextAlign align,
                         long maxCharacters)
    : CEditString(parent, frame, whiteSpace, viewOptions, binding, id, textOptions, font,
                  kPos_TopLeft, 3, 128, 1, 3, align, maxCharacters) {}

CEditString::CEditString(CView& parent, CExpressView& layout, const CRectL& frame,
                         const CRectL& whiteSpace, CFlags<unsigned long> viewOptions,
                         CFlags<unsigned long> binding, CObjID id,
                         CFlags<unsigned long> textOptions, const CFont& font, ETextAlign align,
                         long maxCharacters)
    : CPane(parent, layout, frame, static_cast<uint32_t>(viewOptions.Get()) | kViewBits,
            static_cast<uint32_t>(binding.Get()) | kBind_PortCoordinates, id),
      fWhiteSpace(whiteSpace), fAlign(align), fMaxCharacters(maxCharacters),
      fGrowAnchor(YvoGrowAnchor(layout, kPos_TopLeft)),
      fMinGrowWidth(YvoMinGrowWidth(layout, 3)),
      fMaxGrowWidth(YvoMaxGrowWidth(layout, 128)),
      fMinGrowLines(YvoMinGrowLines(layout, 1)),
      fMaxGrowLines(YvoMaxGrowLines(layout, 3)), fFont(font) {
  // Same steps as in the constructor without a layout, but here the growth anchor and limits have
  // come from the layout.
  InitFlags(textOptions);
  try {
    Construct();
  } catch (...) {
    CEditString::DestructPane();
    throw;
  }
}

// Uses the same white space and font defaults as the builder's Measure, so a field is built with
// the values it was measured with.
CEditString::CEditString(CView& parent, CExpressView& layout)
    : CEditString(parent, layout, YvoFrame(layout, &parent), YvoWhiteSpace(layout, DefaultWhiteSpace()),
                  YvoViewOptions(layout), YvoViewBinding(layout), YvoViewID(layout),
                  YvoTextOptions(layout, 0), YvoTextFont(layout),
                  YvoTextAlignX(layout, kAlign_Default), YvoMaxCharacters(layout, 0)) {}

CEditString::~CEditString() { CEditString::DestructPane(); }

void CEditString::InitFlags(CFlags<unsigned long> o) {
  fEditFlags = 0;
  SetFlag(kMultiLine, o.Any(kEdit_MultiLine));
  SetFlag(kAutoGrow, o.Any(kEdit_AutoGrow));
  // The option is stated negatively and the flag positively: a field has a frame unless
  // kEdit_NoFrame is given.
  SetFlag(kFramed, !o.Any(kEdit_NoFrame));
  SetFlag(kReadOnly, o.Any(kEdit_ReadOnly));
  SetFlag(kPassword, o.Any(kEdit_Password));
  SetFlag(kCanScroll, o.Any(kEdit_CanScroll));
  SetFlag(kReturnIsEnter, o.Any(kEdit_ReturnIsEnter));
  SetFlag(kIgnoreFKeys, o.Any(kEdit_IgnoreFKeys));
  // Whatever the options, a new field starts with Tab and Escape as keys that IsPassKey hands on
  // instead of typing.
  fEditFlags |= kIgnoreTab | kIgnoreEscape;
}

// Works in a fixed order: insets, options, rectangles, scroll bar, text object, event handler, and
// last the synchronizing calls, which need the object. A failing status throws, and the
// constructor then cleans up.
void CEditString::Construct() {
  CWindow* window = GetWindow();
  WindowRef os = window != nullptr ? window->GetOSWindow() : nullptr;
  if (fEditFlags & kFramed) {
    const CRectL f = ThemeFrameSize(kThemeFrame_EditText);
    // From here on fWhiteSpace includes the frame, so the geometry code deals with one inset only.
    // White space of 1 with a theme frame of 3 becomes 5 at the left and top and 4 at the right
    // and bottom.
    fWhiteSpace = CRectL(fWhiteSpace.left + f.left + 1, fWhiteSpace.top + f.top + 1,
                         fWhiteSpace.right + f.right, fWhiteSpace.bottom + f.bottom);
  }
  uint32_t options = kFrameOptions;
  if (fEditFlags & kMultiLine) {
    options |= plat::kTXNAlwaysWrapAtViewEdgeMask;
    // Scrolling needs many lines; on a single-line field kEdit_CanScroll has no effect here.
    if (fEditFlags & kCanScroll)
      options |= plat::kTXNWantVScrollBarMask;
  }
  if (fEditFlags & kReadOnly)
    options |= plat::kTXNReadOnlyMask;
  CRectL destination, view;
  // Depends on the white space as widened above, so it cannot move ahead of that step.
  MacEditRects(destination, view);
  if ((fEditFlags & kMultiLine) && (fEditFlags & kCanScroll)) {
    // Along the right of the text area, over the white space's first
    // column, where the text leaves room for it.
    const CRectL b = Bounds();
    const int32_t t = CScrollBar::DefaultThickness();
    // With a right edge of 200, white space of 4 and a bar 16 thick, the bar spans 181 to 197
    // while the text area ends at 196. Without white space the minimum keeps the bar from passing
    // the field's edge.
    const int32_t right = std::min(b.right, b.right - fWhiteSpace.right + 1);
    const CRectL bar(right - t, b.top + fWhiteSpace.top, right, b.bottom - fWhiteSpace.bottom);
    // Created without an identifier of its own, so HandleValue recognizes the bar by its address.
    fScrollBar = new CScrollBar(*this, bar, kView_NoOptions, kBind_YSizeable | kBind_Right,
                                CObjID(), kSlider_Vertical, 0, 0, 0, 0);
  }
  RSThrow(plat::TXNNewObject(os, ToRect(view), options, &fObject, &fFrameID));
  const plat::Rect d = ToRect(destination);
  // The object is created with the visible rectangle; the destination, which can be wider, is set
  // separately.
  plat::TXNSetRectBounds(fObject, nullptr, &d, false);
  // Tags and values are parallel arrays, and the count of 4 in the call must match both.
  // Auto-indent and keyboard synchronization are off, font substitution is on.
  const uint32_t tags[] = {plat::kTXNJustificationTag, plat::kTXNAutoIndentStateTag,
                           plat::kTXNUseFontSubstitution, plat::kTXNSyncKeyboardAndFontTag};
  const uint32_t values[] = {Justification(fAlign), 0, 1, 0};
  RSThrow(plat::TXNSetTXNObjectControls(fObject, false, 4, tags, values));
  if (fEditFlags & kPassword)
    plat::TXNEchoMode(fObject, u'*', true);
  // The handler sits on the window, not on the field, so it also sees events meant for other
  // fields; the key handlers therefore test IsEditable first. It holds a plain pointer to this
  // field and must be removed before the field goes.
  if (os != nullptr)
    RSThrow(plat::InstallEventHandler(plat::GetWindowEventTarget(os), EditStringHandlerProc,
                                      sizeof kFieldTypes / sizeof kFieldTypes[0], kFieldTypes, this,
                                      &fHandler));
  SyncFont(false);
  SyncLocation(false);
  SyncAutoGrow();
  // A new field starts without text focus; SetEditable gives it later.
  plat::TXNFocus(fObject, false);
}

// Can run more than once, from a failed constructor and from the destructor, because each handle
// is cleared after its release.
void CEditString::DestructPane() {
  fScrollBar = nullptr; // the view's children go with the pane
  // The handler goes before the text object, so no event can arrive at a field whose object has
  // been deleted.
  if (fHandler != nullptr) {
    plat::RemoveEventHandler(fHandler);
    fHandler = nullptr;
  }
  if (fObject != nullptr) {
    plat::TXNDeleteObject(fObject);
    fObject = nullptr;
    fFrameID = 0;
  }
  CPane::DestructPane();
}

// Geometry -------------------------------------------------------------------------------------

void CEditString::MacEditRects(CRectL& destination, CRectL& view) const {
  // Finds the visible text area and the area in which the text is laid out. For many lines they
  // are the same, since lines wrap at the view's edge; a single line gets extra room to run past
  // the view.
  GetView(view);
  view = CRectL(view.left + fWhiteSpace.left, view.top + fWhiteSpace.top,
                view.right - fWhiteSpace.right, view.bottom - fWhiteSpace.bottom);
  destination = view;
  if (fEditFlags & kMultiLine)
    return;
  const int32_t w = view.right - view.left;
  // Seven eighths of the width are added on the side where the text grows. For a view 80 wide that
  // is 70: on the left for right alignment, 35 on each side for centered text, otherwise on the
  // right.
  const int32_t extra = w - w / 8;
  if (fAlign == kAlign_Center) {
    destination.left -= extra / 2;
    destination.right += extra / 2;
  } else if (fAlign == kAlign_Right) {
    destination.left -= extra;
  } else {
    destination.right += extra;
  }
}

int32_t CEditString::TextWidth(const CString& text) const {
  CSystemPort* port = GetPort();
  return port != nullptr ? port->StringWidth(text, fFont, CTextFlags(0)) : 0;
}

// Brings the text object's rectangles in line with the pane, restores the scroll position and
// updates the scroll bar. keepTop matters only for fields of many lines, where it asks for the
// text to be put back at the view's top.
void CEditString::SyncLocation(bool keepTop) {
  if (fObject == nullptr)
    return;
  CRectL destination, view;
  MacEditRects(destination, view);
  // The text object has its own place in the window, so hiding the pane is not enough; both
  // rectangles are moved far off to the upper left. fHiding covers the time when DoHide has begun
  // but the pane still counts as visible.
  if (!IsVisible() || fHiding) {
    view = CRectL(view.left - 10000, view.top - 10000, view.right - 10000, view.bottom - 10000);
    destination = CRectL(destination.left - 10000, destination.top - 10000,
                         destination.right - 10000, destination.bottom - 10000);
  }
  plat::Rect oldView, oldDest;
  // Read before anything is set, because the old offset between destination and view tells how far
  // the text is scrolled.
  plat::TXNGetRectBounds(fObject, &oldView, &oldDest, nullptr);
  const int32_t oldHeight = int32_t(oldDest.bottom) - oldDest.top;
  const bool growing = fEditFlags & kGrowing;
  CRectL d;
  bool correct;
  if (fEditFlags & kMultiLine) {
    int32_t width = view.right - view.left;
    // The bar covers one column of the white space, so a bar 16 thick takes only 15 from the text.
    if (fEditFlags & kCanScroll)
      width -= CScrollBar::DefaultThickness() - 1;
    d = CRectL(view.left, view.top, view.left + width, view.top + oldHeight);
    correct = keepTop && !growing;
  } else {
    // The added space leaves room after the last character.
    const int32_t w = TextWidth(CString(GetString(), CString(" ")));
    // Keeps the horizontal scroll position: if the old destination began at 10 and the old view at
    // 30, a view now at 50 gets a destination at 30.
    const int32_t left = view.left + oldDest.left - oldView.left;
    const int32_t top = view.top + oldDest.top - oldView.top;
    d = CRectL(left, top, left + std::max(w, view.right - view.left), top + oldHeight);
    // While SyncAutoGrow is resizing the field the correction is skipped, as that method scrolls
    // the text itself when it has finished.
    correct = !growing;
  }
  const plat::Rect v = ToRect(view), nd = ToRect(d);
  if (fEditFlags & kMultiLine) {
    plat::TXNSetRectBounds(fObject, &v, &nd, false);
    // The wrapping width may have changed, so the lines are broken anew before their position is
    // read below.
    plat::TXNRecalcTextLayout(fObject);
  } else {
    plat::TXNSetRectBounds(fObject, &v, &nd, true);
  }
  if (correct) {
    plat::Rect nowView, text;
    plat::TXNGetRectBounds(fObject, &nowView, nullptr, &text);
    // Scrolls by the distance between the text's top and the view's top, which lines the two up;
    // nothing happens if they already meet.
    if (const int32_t dv = int32_t(text.top) - nowView.top; dv != 0)
      plat::TXNScroll(fObject, dv, 0);
  }
  plat::TXNShowSelection(fObject, true);
  // Comes after the scrolling above, so the bar shows the final position.
  SyncScrollBar();
  if (IsVisible() && !fHiding)
    InvalidateContent();
}

// Derives the bar's numbers from the text object. A view 100 high over text 260 high gives a
// maximum of 160. If the destination starts 40 above the view the value is 40, and with 20 lines
// the buttons step by 13 and a page by 87.
void CEditString::SyncScrollBar() {
  if (fScrollBar == nullptr || fObject == nullptr)
    return;
  plat::Rect view, dest, text;
  plat::TXNGetRectBounds(fObject, &view, &dest, &text);
  const int32_t page = std::max(0, int32_t(view.bottom) - view.top);
  const int32_t maximum = std::max(0, (int32_t(text.bottom) - text.top) - page);
  const int32_t value = std::clamp(int32_t(view.top) - dest.top, 0, maximum);
  uint32_t lines = 1;
  // A failed or zero count becomes one line, which keeps the division below from dividing by zero.
  if (plat::TXNGetLineCount(fObject, &lines) != plat::noErr || lines == 0)
    lines = 1;
  const int32_t line = std::max<int32_t>(1, (int32_t(text.bottom) - text.top) / int32_t(lines));
  fScrollBar->SetParameters(value, 0, maximum, page);
  fScrollBar->SetButtonInc(line);
  // A page step leaves one line of the old page in sight, and is at least one line even in a very
  // low view.
  fScrollBar->SetPageInc(std::max(line, page - line));
}

// Takes messages from the field's own scroll bar, recognized by address; others go to the pane.
bool CEditString::HandleValue(const CValueMessage& message) {
  if (fScrollBar == nullptr || message.Messenger() == nullptr ||
      message.Messenger() != static_cast<CMessenger*>(fScrollBar))
    return CPane::HandleValue(message);
  const auto* number = dynamic_cast<const CValMsg<CNumber>*>(&message);
  if (number == nullptr || fObject == nullptr)
    return true;
  plat::Rect view, dest;
  plat::TXNGetRectBounds(fObject, &view, &dest, nullptr);
  const int32_t target = static_cast<int32_t>(std::lround(number->value.Value()));
  // The bar gives an absolute position and the text object wants a distance: with the text at 40,
  // a bar value of 60 scrolls by 20.
  if (const int32_t dv = target - (int32_t(view.top) - dest.top); dv != 0) {
    plat::TXNScroll(fObject, dv, 0);
    if (IsVisible())
      RedrawContent(true);
  }
  return true;
}

void CEditString::AdjustView(const CRectL& delta) {
  // The pane must have its new geometry before SyncLocation reads it.
  CPane::AdjustView(delta);
  SyncLocation(true);
}

// Sizes the field to its text within the growth limits, width first and then, for many lines,
// height. The limits are put in order even when growing is off.
void CEditString::SyncAutoGrow() {
  fMinGrowWidth = std::max(3L, fMinGrowWidth);
  // A maximum below the minimum is raised to it, which also keeps the std::clamp calls below
  // valid.
  fMaxGrowWidth = std::max(fMinGrowWidth, fMaxGrowWidth);
  fMinGrowLines = std::max(1L, fMinGrowLines);
  fMaxGrowLines = std::max(fMinGrowLines, fMaxGrowLines);
  if (fObject == nullptr || !(fEditFlags & kAutoGrow))
    return;
  // Raises kGrowing for the rest of the method, so SyncLocation knows a resize is under way. The
  // destructor clears it on every way out, including the early returns.
  struct Growing {
    uint32_t& flags;
    explicit Growing(uint32_t& f) : flags(f) { flags |= kGrowing; }
    ~Growing() { flags &= ~kGrowing; }
  } growing(fEditFlags);
  CRectL limit;
  if (CView* parent = GetParent())
    parent->GetView(limit);
  const CString text = GetString();
  // Empty text takes the minimum width. Otherwise, with limits of 3 and 128, text 200 wide is held
  // at 128.
  long width = text.IsEmpty() ? fMinGrowWidth
                              : std::clamp<long>(TextWidth(CString(text, CString(" "))), fMinGrowWidth,
                                                 fMaxGrowWidth);
  // Added after clamping, so the limits apply to the text alone and not to the whole field.
  width += fWhiteSpace.left + fWhiteSpace.right;
  const bool scrolls = (fEditFlags & kMultiLine) && (fEditFlags & kCanScroll);
  if (scrolls)
    width += CScrollBar::DefaultThickness() - 1;
  CRectL r;
  GetEnclosureView(r);
  const long oldWidth = r.right - r.left;
  if (width != oldWidth) {
    long left = r.left;
    // The anchor names the part that stays put. A field at 100 to 150 that grows to 80 starts at
    // 100 + 25 - 40 = 85 when anchored in the middle, at 150 - 80 = 70 on the right, and at 100 on
    // the left.
    switch (fGrowAnchor) {
    case kPos_TopMiddle:
    case kPos_Center:
    case kPos_BottomMiddle: left = r.left + oldWidth / 2 - width / 2; break;
    case kPos_TopRight:
    case kPos_MiddleRight:
    case kPos_BottomRight: left = r.right - width; break;
    default: break;
    }
    r.left = static_cast<int32_t>(left);
    r.right = static_cast<int32_t>(left + width);
    // Growth stops at the parent's view: the field is first shifted inside, then cut.
    FitInto(r, limit);
    SetEnclosureView(r);
  }
  if (!(fEditFlags & kMultiLine))
    return;
  // Asked for only after the width is set, because the width decides how the lines wrap.
  uint32_t count = 0;
  if (plat::TXNGetLineCount(fObject, &count) != plat::noErr)
    return;
  const long lines = std::max<long>(1, count);
  CFontMetrics m;
  if (CSystemPort* port = GetPort())
    port->FontMetrics(fFont, m);
  plat::Rect textRect;
  plat::TXNGetRectBounds(fObject, nullptr, nullptr, &textRect);
  // Takes the larger of the measured average line and the font's own line height, so lines with
  // taller substituted fonts are not cut.
  const long lineHeight = std::max<long>((int32_t(textRect.bottom) - textRect.top) / lines,
                                         m.ascent + m.descent + m.leading);
  // With limits of 1 and 3, five lines of 16 show as three, giving a height of 48 plus white
  // space.
  const long shown = std::clamp<long>(static_cast<long>(count), fMinGrowLines, fMaxGrowLines);
  const long height = shown * lineHeight + fWhiteSpace.top + fWhiteSpace.bottom;
  // Read again, since the width step may have moved the field.
  GetEnclosureView(r);
  const long oldHeight = r.bottom - r.top;
  if (height != oldHeight) {
    long top = r.top;
    switch (fGrowAnchor) {
    case kPos_MiddleLeft:
    case kPos_Center:
    case kPos_MiddleRight: top = r.top + oldHeight / 2 - height / 2; break;
    case kPos_BottomLeft:
    case kPos_BottomMiddle:
    case kPos_BottomRight: top = r.bottom - height; break;
    default: break;
    }
    r.top = static_cast<int32_t>(top);
    r.bottom = static_cast<int32_t>(top + height);
    FitInto(r, limit);
    SetEnclosureView(r);
  }
  plat::Rect nowView;
  plat::TXNGetRectBounds(fObject, &nowView, nullptr, &textRect);
  // Puts the text's top back at the view's top after the resize; showing the selection afterwards
  // may scroll again to bring the caret into sight.
  if (const int32_t dv = int32_t(textRect.top) - nowView.top; dv != 0)
    plat::TXNScroll(fObject, dv, 0);
  plat::TXNShowSelection(fObject, true);
  SyncScrollBar();
}

// Measures the current text on a single line, even if the field has many. Without a port or
// context the size is zero.
CPointL CEditString::GetDefaultSize() const {
  CSystemPort* port = GetPort();
  if (port == nullptr || GetContext() == nullptr)
    return {0, 0};
  CFontMetrics m;
  port->FontMetrics(fFont, m);
  const bool framed = fEditFlags & kFramed;
  return {DefaultWidth(framed) + TextWidth(GetString()) + 2, DefaultHeight(m, 1, framed)};
}

// Like GetDefaultSize, but with room for two zeros in place of the current text.
CPointL CEditString::GetMinSize() const {
  CSystemPort* port = GetPort();
  if (port == nullptr || GetContext() == nullptr)
    return {0, 0};
  CFontMetrics m;
  port->FontMetrics(fFont, m);
  const bool framed = fEditFlags & kFramed;
  return {DefaultWidth(framed) + TextWidth(CString("00")) + 2, DefaultHeight(m, 1, framed)};
}

// Text and selection --------------------------------------------------------------------------------

CString CEditString::GetString() const {
  CString s;
  std::u16string units;
  // The text is read from the text object each time. A missing object, a failed read and an empty
  // field all give an empty string.
  if (fObject == nullptr || plat::TXNGetData(fObject, 0, plat::kTXNEndOffset, units) != plat::noErr ||
      units.empty())
    return s;
  s.AssignUTF16(reinterpret_cast<const unsigned short*>(units.data()), units.size());
  return s;
}

// Replaces the whole text without announcing a change. Text that equals the current one is not set
// again, but it is still selected and redrawn.
void CEditString::SetString(const CString& text, bool localize, bool redrawNow) {
  CString s(text);
  if (localize)
    s.ConvertZString();
  if (fObject != nullptr && !(s == GetString())) {
    // Remembers which of the two flags were already set, so a call made during a commit does not
    // end the outer muting.
    const uint32_t kept = fEditFlags & (kChangesMuted | kCommitting);
    fEditFlags |= kChangesMuted | kCommitting;
    CArray<unsigned short> units;
    const unsigned long count = s.GetUTF16(units);
    FocusPort();
    plat::TXNSetData(fObject, reinterpret_cast<const char16_t*>(units.Base()), count, 0,
                     plat::kTXNEndOffset);
    UnfocusPort();
    // The new text needs the field's font before its width and line count can be measured, so the
    // font comes first and growing last.
    SyncFont(true);
    SyncLocation(false);
    SyncAutoGrow();
    fEditFlags = (fEditFlags & ~(kChangesMuted | kCommitting)) | kept;
  }
  SelectAll();
  if (IsVisible())
    RedrawContent(redrawNow);
}

bool CEditString::CanFitMoreCharacters() {
  // A maximum of zero or less means no limit.
  if (fMaxCharacters <= 0)
    return true;
  const long length = static_cast<long>(StringLength());
  long start = 0, end = 0;
  GetSelection(start, end);
  long remaining = length;
  // Typing replaces the selection, so selected characters do not count: a full field of 10 with 3
  // selected still accepts a key, because 7 is below 10.
  if (end > start)
    remaining = std::max(0L, length - (end - start));
  return remaining < fMaxCharacters;
}

void CEditString::GetSelection(long& start, long& end) const {
  plat::TXNOffset a = 0, b = 0;
  plat::TXNGetSelection(fObject, &a, &b);
  start = static_cast<long>(a);
  end = static_cast<long>(b);
}

void CEditString::SetSelection(long start, long end) {
  if (fObject == nullptr)
    return;
  FocusPort();
  // Negative offsets become 0.
  plat::TXNSetSelection(fObject, static_cast<plat::TXNOffset>(std::clamp(start, 0L, kAllText)),
                        static_cast<plat::TXNOffset>(std::clamp(end, 0L, kAllText)));
  UnfocusPort();
  if (IsVisible())
    InvalidateContent();
}

long CEditString::GetLineCount() const {
  if (!(fEditFlags & kMultiLine) || fObject == nullptr)
    return 1;
  uint32_t count = 0;
  if (plat::TXNGetLineCount(fObject, &count) != plat::noErr || count == 0)
    return 1;
  // The result is at least 1, also for a single-line field, a missing object or a failed count.
  return static_cast<long>(count);
}

void CEditString::SetAlignment(ETextAlign align) {
  fAlign = align;
  if (fObject != nullptr) {
    const uint32_t tag = plat::kTXNJustificationTag, value = Justification(align);
    plat::TXNSetTXNObjectControls(fObject, false, 1, &tag, &value);
  }
  if (IsVisible())
    InvalidateContent();
}

// Turning it off leaves the field at its present size, because SyncAutoGrow then returns before
// resizing.
void CEditString::SetAutoGrow(bool on) {
  SetFlag(kAutoGrow, on);
  SyncAutoGrow();
}

void CEditString::SetAutoGrowOptions(EPos anchor, long minWidth, long maxWidth, long minLines,
                                     long maxLines) {
  fGrowAnchor = anchor;
  fMinGrowWidth = std::max(3L, minWidth);
  fMaxGrowWidth = std::max(fMinGrowWidth, maxWidth);
  fMinGrowLines = minLines > 0 ? minLines : 1;
  fMaxGrowLines = std::max(fMinGrowLines, maxLines);
  SyncAutoGrow();
}

// The data pointer is handed back to the procedure at each commit, so it has to stay valid as long
// as the procedure is set.
void CEditString::SetValidateCallback(ValidateProc proc, void* data) {
  fValidate = proc;
  fValidateData = data;
}

// The one place where editing starts or ends. A call that changes nothing returns at once, so
// DoEditOn and DoEditOff run once for each real change.
void CEditString::SetEditable(bool on) {
  if (on == static_cast<bool>(fEditFlags & kEditing))
    return;
  // Set before the hooks below, so code they reach already sees the new state.
  SetFlag(kEditing, on);
  FocusPort();
  plat::TXNFocus(fObject, on);
  UnfocusPort();
  if (IsVisible())
    InvalidateContent();
  if (on)
    DoEditOn();
  else
    DoEditOff();
}

// Fonts, port and drawing -------------------------------------------------------------------------

void CEditString::FocusPort() {
  // Prepares origin, clipping, eraser and font for text calls that may draw at once. Pair it with
  // UnfocusPort, which returns the port to its defaults.
  CSystemPort* port = GetPort();
  if (port == nullptr)
    return;
  Orient();
  ClipContent();
  ApplyEraser();
  port->SetFont(fFont);
}

void CEditString::UnfocusPort() {
  if (CSystemPort* port = GetPort())
    port->SetDefaults();
}

void CEditString::SyncFont(bool) {
  if (fObject == nullptr)
    return;
  // Text is shown in the normal color only when the pane is both active and enabled.
  const bool drawActive = IsActive() && IsAble();
  plat::TXNSetFontStyle(fObject, fFont.Family(), static_cast<int16_t>(fFont.GetSize()),
                        fFont.Data().style);
  plat::RGBColor colour;
  CDrawTools::Get(true)
      ->Color(drawActive ? Color_3DTextNormal : Color_3DTextDisabled)
      ->GetOSColor(colour);
  plat::TXNSetTextColor(fObject, colour);
  // A field without the focus is told so again after restyling, so that the text object does not
  // act as if it were being edited.
  if (!IsBullseye())
    plat::TXNFocus(fObject, false);
}

const CBrush& CEditString::GetEraser(CPointL* alignment) const {
  if (alignment != nullptr)
    *alignment = CPointL(0, 0);
  return CDrawTools::Brush(Brush_3DContent);
}

bool CEditString::HasTargetRing() const { return (fEditFlags & kFramed) || CPane::HasTargetRing(); }

// Erases first, then draws the theme frame, then the text, so that each layer lies over the one
// before.
void CEditString::Draw(const CRegion& region) {
  CSystemPort* port = GetPort();
  if (port == nullptr)
    return;
  CRectL view;
  GetView(view);
  CRectL frame = view;
  const bool framed = fEditFlags & kFramed;
  if (framed) {
    const CRectL f = ThemeFrameSize(kThemeFrame_EditText);
    frame = CRectL(view.left + f.left, view.top + f.top, view.right - f.right, view.bottom - f.bottom);
    if (GAquaAppearance()) {
      // Under the Aqua appearance the band between the pane's edge and the frame shows what lies
      // behind the pane. Only the part inside the region being drawn is painted.
      CRegion ring(CRegion(view), CRegion(frame), CRegion::DifferenceF);
      CRegion behind(ring, region, CRegion::IntersectF);
      if (!behind.IsEmpty())
        PaintBehind(behind);
    }
  }
  ApplyEraser();
  port->SetFont(fFont);
  port->EraseRect(frame);
  if (framed)
    port->DrawThemeFrame(frame, kThemeFrame_EditText,
                         MakeThemeDrawState(IsActive(), IsAble(), false, false), true);
  plat::TXNDraw(fObject, port->GetOSPort());
  port->DefaultDrawState();
}

void CEditString::SetCursor(const CMouseState&) {
  if (IsAble() && IsActive())
    IBeamCursor().Set();
  else
    ArrowCursor().Set();
}

// View states ---------------------------------------------------------------------------------------

void CEditString::DoShow() {
  // The base goes first so that the pane counts as visible, and SyncLocation then brings the text
  // back from its place off screen.
  CPane::DoShow();
  SyncFont(false);
  SyncLocation(false);
}

void CEditString::DoHide() {
  // The text is moved away before the base hides the pane; fHiding makes SyncLocation treat the
  // pane as hidden already.
  fHiding = true;
  SyncLocation(false);
  fHiding = false;
  CPane::DoHide();
}

void CEditString::DoActivate() {
  CPane::DoActivate();
  // A disabled field stays inactive even in an active window; DoEnable catches up later.
  if (!IsAble())
    return;
  plat::TXNActivate(fObject, fFrameID, true);
  SyncFont(false);
  if (IsBullseye())
    SetEditable(true);
}

void CEditString::DoDeactivate() {
  // Editing ends first, so the text is committed before the text object is deactivated and loses
  // its focus.
  SetEditable(false);
  plat::TXNActivate(fObject, fFrameID, false);
  SyncFont(false);
  plat::TXNFocus(fObject, false);
  CPane::DoDeactivate();
}

void CEditString::DoEnable() {
  CPane::DoEnable();
  // The mirror of DoActivate: both conditions must hold, and whichever is met last wakes the
  // field.
  if (!IsActive())
    return;
  plat::TXNActivate(fObject, fFrameID, true);
  SyncFont(false);
  if (IsBullseye())
    SetEditable(true);
}

void CEditString::DoDisable() {
  SetEditable(false);
  plat::TXNActivate(fObject, fFrameID, false);
  SyncFont(false);
  plat::TXNFocus(fObject, false);
  CPane::DoDisable();
}

void CEditString::Bullseye_Activate() {
  CPane::Bullseye_Activate();
  // If the focus arrives while the pane is inactive, editing waits for DoActivate, which checks
  // IsBullseye.
  if (IsActive())
    SetEditable(true);
}

void CEditString::Bullseye_Deactivate() {
  // Commits the text before the base gives up the focus.
  SetEditable(false);
  CPane::Bullseye_Deactivate();
}

// Mouse ----------------------------------------------------------------------------------------------

void CEditString::Click(const CMouseClick& click) { MultiClick(click, 1); }

// Places the caret or selection, then follows the mouse. It returns false without acting unless
// the field is enabled, active and already has the focus.
bool CEditString::MultiClick(const CMouseClick& click, uint32_t count) {
  if (!IsAble() || !IsActive() || !IsBullseye() || fObject == nullptr)
    return false;
  if (CSystemPort* port = GetPort()) {
    // UpdateAll draws other views and may leave the port set up for them, so the origin and
    // clipping are saved and put back.
    CPointL origin;
    CRegion clip;
    port->GetOriginAndClip(origin, clip);
    if (CContext* context = GetContext())
      context->UpdateAll();
    port->SetOriginAndClip(origin, clip);
  }
  FocusPort();
  const CPointL& p = click.Where();
  plat::TXNClick(fObject, plat::Point{Clamp16(p.y), Clamp16(p.x)}, click.Modifiers().Shift(),
                 std::max<uint32_t>(count, 1));
  if (CSystemPort* port = GetPort())
    port->DefaultDrawState();
  if (IsVisible())
    InvalidateContent();
  // Dragging is tracked after a single or double click without Shift; the tracker reports back
  // through TrackChange.
  if (!click.Modifiers().Shift() && count < 3) {
    CViewTracker tracker(*this, 0, nullptr);
    tracker.TrackView(click, nullptr);
  }
  SyncScrollBar();
  return true;
}

bool CEditString::TrackChange(CViewTracker& tracker, bool moved, bool) {
  // Without movement there is nothing to extend, and true is returned just as after a drag step.
  if (!moved || fObject == nullptr)
    return true;
  const CPointL& p = tracker.CurrentState().Where();
  FocusPort();
  plat::TXNDragTo(fObject, plat::Point{Clamp16(p.y), Clamp16(p.x)});
  plat::TXNShowSelection(fObject, true);
  UnfocusPort();
  // Showing the end of the selection may have scrolled the text.
  SyncScrollBar();
  if (IsVisible())
    RedrawContent(true);
  return true;
}

// Keys -----------------------------------------------------------------------------------------------

bool CEditString::HandleKeyboard(const CKeyboardMessage&) { return false; }

void CEditString::PassKeyOn(const CKeyboardMessage& message) {
  // Calls the CView version directly, since this class's own HandleKeyboard declines everything.
  // If the view does not take the key, the supervisor receives it.
  if (CView::HandleKeyboard(message))
    return;
  if (CMessenger* supervisor = Supervisor())
    supervisor->ReceiveKeyboard(message);
}

// Tells whether a key belongs to the surroundings and not to the field. Key-down messages are
// judged by the key, character messages mostly by the character, so arrows are tested in both.
bool CEditString::IsPassKey(const CKeyboardMessage& message) {
  const CKeyboardKey& key = message.Key();
  const uint32_t f = fEditFlags;
  if (message.ID() == kMsg_KeyDown) {
    return ((f & kIgnoreXArrows) && key.IsHorizontalArrowKey()) ||
           ((f & kIgnoreYArrows) && key.IsVerticalArrowKey()) ||
           ((f & kIgnoreFKeys) && key.IsFunctionKey());
  }
  if (message.ID() == kMsg_KeyChar) {
    const uint32_t c = key.Character();
    // A field of many lines that leaves Enter to its view leaves it Return
    // too, keeping Shift+Return as its line break.
    const bool manyLines = (f & kMultiLine) && !(f & kReturnIsEnter);
    // Character 3 counts as Enter only if the key code is not 8. With kIgnoreEnter, a field of
    // many lines also gives up a plain Return, while Shift+Return stays with the field.
    return ((f & kIgnoreTab) && c == 9) || ((f & kIgnoreEnter) && c == 3 && key.KeyCode() != 8) ||
           ((f & kIgnoreEnter) && c == 13 && manyLines && !message.Modifiers().Shift()) ||
           ((f & kIgnoreReturn) && c == 13) ||
           ((f & kIgnoreEscape) && key.IsCancelChar(message.Modifiers())) ||
           ((f & kIgnoreXArrows) && key.IsHorizontalArrowKey()) ||
           ((f & kIgnoreYArrows) && key.IsVerticalArrowKey()) ||
           ((f & kIgnoreInvalid) && !IsValidKey(message));
  }
  return false;
}

// Accepts any character message. Keys refused here are handed on under kIgnoreInvalid, and
// otherwise make the text input handler beep.
bool CEditString::IsValidKey(const CKeyboardMessage& message) {
  return message.ID() == kMsg_KeyChar;
}

// Handles keys with a meaning beyond typing. True means the key is used up; passOn then says
// whether the surroundings should see it as well.
bool CEditString::PreprocessKey(const CKeyboardMessage& message, bool& passOn) {
  passOn = false;
  if (message.ID() == kMsg_KeyDown) {
    if (HandleEditCommandKey(message, *this))
      return true;
    // These key codes act as paste, cut and copy unless the field ignores function keys. The paste
    // key is used up even when there is nothing to paste.
    if (!(fEditFlags & kIgnoreFKeys)) {
      switch (message.Key().KeyCode()) {
      case 118:
        if (CanPaste())
          DoPaste();
        return true;
      case 120: DoCut(); return true;
      case 99: DoCopy(); return true;
      default: break;
      }
    }
    return false;
  }
  if (message.ID() == kMsg_KeyChar) {
    const uint32_t c = message.Key().Character();
    const bool enter = c == 3 && message.Key().KeyCode() != 8;
    // Return commits in a single-line field, or with kReturnIsEnter; otherwise it goes on to be
    // typed as a line break.
    const bool ret = c == 13 && (!(fEditFlags & kMultiLine) || (fEditFlags & kReturnIsEnter));
    if (enter || ret) {
      // If validation refuses the text, the key stops here. If the commit succeeds but nobody
      // takes the command, the key is passed on.
      if (Entered())
        passOn = !SendEnteredCommand();
      return true;
    }
  }
  return false;
}

// Events ----------------------------------------------------------------------------------------------

CEditString::OSStatus CEditString::EditStringHandlerProc(plat::EventHandlerCallRef call,
                                                         plat::EventRef event, void* userData) {
  if (userData == nullptr)
    return plat::CallNextEventHandler(call, event);
  // An exception must not travel through the system's event dispatcher, so it is reported here and
  // the event counts as handled.
  try {
    THandlerInfo info{event, call};
    return static_cast<CEditString*>(userData)->HandleEditStringEvent(info);
  } catch (...) {
    ReportCaughtException();
    return plat::noErr;
  }
}

// Lets the next handler in the chain have the event; for keys this is where the actual typing
// takes place.
CEditString::OSStatus CEditString::HandleDefaultEvent(THandlerInfo& info) {
  return plat::CallNextEventHandler(info.call, info.event);
}

// Sorts events by class and kind with the numbers from kFieldTypes; anything else goes down the
// chain.
CEditString::OSStatus CEditString::HandleEditStringEvent(THandlerInfo& info) {
  const uint32_t cls = info.event->Class(), kind = info.event->Kind();
  if (cls == plat::kEventClassMouse && kind == 1)
    return HandleMouseDown(info);
  if (cls == plat::kEventClassKeyboard) {
    switch (kind) {
    case 1: return HandleRawKeyDown(info);
    case 2: return HandleRawKeyRepeat(info);
    case 3: return HandleRawKeyUp(info);
    case 4: return HandleRawKeyModifiersChanged(info);
    case 5: return HandleHotKeyPressed(info);
    case 6: return HandleHotKeyReleased(info);
    default: break;
    }
  } else if (cls == plat::kEventClassTextInput) {
    switch (kind) {
    case 1: return HandleTextInputUpdateActiveInputArea(info);
    case 2: return HandleTextInputUnicodeForKeyEvent(info);
    case 3: return HandleTextInputOffsetToPos(info);
    case 4: return HandleTextInputPosToOffset(info);
    case 5: return HandleTextInputShowHideBottomWindow(info);
    case 6: return HandleTextInputGetSelectedText(info);
    default: break;
    }
  }
  return HandleDefaultEvent(info);
}

CEditString::OSStatus CEditString::HandleRawKey(THandlerInfo& info) {
  // The handler is on the window, so a field that is not being edited must decline the key to let
  // another one have it.
  if (!IsEditable())
    return plat::eventNotHandledErr;
  const CKeyboardMessage message(info.event);
  // The order matters: keys for the surroundings first, then the field's own commands, then
  // Command combinations, and only what is left reaches the text object.
  if (IsPassKey(message)) {
    PassKeyOn(message);
    return plat::noErr;
  }
  bool passOn = false;
  if (PreprocessKey(message, passOn)) {
    if (passOn)
      PassKeyOn(message);
    return plat::noErr;
  }
  // Command combinations not claimed by PreprocessKey go to the surroundings, except for key code
  // 49.
  if (message.Modifiers().Command() && message.Key().KeyCode() != 49) {
    PassKeyOn(message);
    return plat::noErr;
  }
  const OSStatus status = HandleDefaultEvent(info);
  if (status == plat::noErr)
    SyncScrollBar(); // the moving keys scroll the text
  return status;
}

// Handles typed characters with the same filters as HandleRawKey, then checks validity and length,
// lets the text object insert the character and announces the change.
CEditString::OSStatus CEditString::HandleTextInputUnicodeForKeyEvent(THandlerInfo& info) {
  if (!IsEditable())
    return plat::eventNotHandledErr;
  const CKeyboardMessage message(info.event);
  if (IsPassKey(message)) {
    PassKeyOn(message);
    return plat::noErr;
  }
  bool passOn = false;
  if (PreprocessKey(message, passOn)) {
    if (passOn)
      PassKeyOn(message);
    return plat::noErr;
  }
  if (message.Modifiers().Command()) {
    PassKeyOn(message);
    return plat::noErr;
  }
  // Control characters are exempt from the length limit, so a full field can still be shortened.
  // With a limit of 5 and 5 characters, a letter only beeps.
  if (!IsValidKey(message) || (!message.Key().IsControlChar() && !CanFitMoreCharacters())) {
    Beep();
    return plat::noErr;
  }
  // A key the text object does not take is offered to the surroundings.
  if (HandleDefaultEvent(info) != plat::noErr) {
    PassKeyOn(message);
    return plat::noErr;
  }
  // Tested again because handling the key may have ended editing.
  if (IsEditable()) {
    SyncFont(false);
    SyncLocation(false);
    SyncAutoGrow();
    // Comes last, so a receiver of the message finds the field already laid out for the new text.
    Changed();
  }
  return plat::noErr;
}

CEditString::OSStatus CEditString::HandleTextInputUpdateActiveInputArea(THandlerInfo& info) {
  if (!IsEditable())
    return HandleDefaultEvent(info);
  // Input methods change the text through this event as well, so location and growth follow the
  // default handling here too.
  const OSStatus status = HandleDefaultEvent(info);
  SyncLocation(false);
  SyncAutoGrow();
  Changed();
  return status;
}

// Edit commands ---------------------------------------------------------------------------------------

bool CEditString::CanUndo() { return !(fEditFlags & kReadOnly) && plat::TXNCanUndo(fObject); }

bool CEditString::CanPaste() { return !(fEditFlags & kReadOnly) && plat::TXNIsScrapPastable(); }

void CEditString::DoUndo() {
  if (!CanUndo())
    return;
  FocusPort();
  plat::TXNUndo(fObject);
  UnfocusPort();
  SyncFont(true);
  SyncLocation(false);
  SyncAutoGrow();
  Changed();
}

void CEditString::DoCopy() {
  // Password text is not copied, and without a selection the clipboard keeps what it has.
  if ((fEditFlags & kPassword) || !HasSelection())
    return;
  plat::TXNCopy(fObject);
  // The text engine copies to its own private scrap; this step offers the text to other programs.
  plat::TXNConvertToPublicScrap();
}

void CEditString::DoCut() {
  // Cut changes the text and exports it, so both read-only and password fields refuse it.
  if ((fEditFlags & (kReadOnly | kPassword)) || !HasSelection())
    return;
  FocusPort();
  plat::TXNCut(fObject);
  plat::TXNConvertToPublicScrap();
  UnfocusPort();
  SyncFont(true);
  SyncLocation(false);
  SyncAutoGrow();
  Changed();
}

void CEditString::DoPaste() {
  if (fEditFlags & kReadOnly)
    return;
  // The public clipboard has to be brought in first, because the test below looks at the engine's
  // own scrap.
  plat::TXNConvertFromPublicScrap();
  if (!plat::TXNIsScrapPastable())
    return;
  FocusPort();
  plat::TXNPaste(fObject);
  UnfocusPort();
  SyncFont(true);
  SyncLocation(false);
  SyncAutoGrow();
  Changed();
}

void CEditString::DoClear() {
  // Unlike cut, clearing works in a password field, since nothing reaches the clipboard.
  if ((fEditFlags & kReadOnly) || !HasSelection())
    return;
  FocusPort();
  plat::TXNClear(fObject);
  UnfocusPort();
  SyncFont(true);
  SyncLocation(false);
  SyncAutoGrow();
  Changed();
}

// Takes edit commands only while the field is being edited. Undo goes on to the pane when there is
// nothing to undo; the others count as handled even if they had no effect.
bool CEditString::HandleCommand(const CCommandMessage& message) {
  if (IsEditable()) {
    const CObjID id = message.ID();
    if (id == kCmnd_Undo.ID() && CanUndo()) {
      DoUndo();
      return true;
    }
    if (id == kCmnd_Cut.ID()) {
      DoCut();
      return true;
    }
    if (id == kCmnd_Copy.ID()) {
      DoCopy();
      return true;
    }
    if (id == kCmnd_Paste.ID()) {
      DoPaste();
      return true;
    }
    if (id == kCmnd_Clear.ID()) {
      DoClear();
      return true;
    }
    if (id == kCmnd_SelectAll.ID()) {
      SelectAll();
      return true;
    }
  }
  return CPane::HandleCommand(message);
}

// Enables the menu items by the same conditions the commands test when they run.
bool CEditString::HandleMenu(const CMenuMessage& message) {
  if (IsEditable()) {
    const CObjID id = message.ID();
    if (id == kMenu_Edit.ID()) {
      message.SetEnabled(true);
      return true;
    }
    if (id == kCmnd_Undo.ID() && CanUndo()) {
      message.SetEnabled(true);
      return true;
    }
    if (id == kCmnd_Redo.ID() && CanUndo()) {
      message.SetEnabled(false);
      return true;
    }
    if (id == kCmnd_Copy.ID()) {
      message.SetEnabled(HasSelection() && !(fEditFlags & kPassword));
      return true;
    }
    if (id == kCmnd_Cut.ID() || id == kCmnd_Clear.ID()) {
      // A password field blocks Cut but not Clear, as in DoCut and DoClear.
      const bool blocked = (fEditFlags & kReadOnly) ||
                           (id == kCmnd_Cut.ID() && (fEditFlags & kPassword));
      message.SetEnabled(!blocked && HasSelection());
      return true;
    }
    if (id == kCmnd_Paste.ID()) {
      message.SetEnabled(CanPaste());
      return true;
    }
    if (id == kCmnd_SelectAll.ID()) {
      message.SetEnabled(true);
      return true;
    }
  }
  return CPane::HandleMenu(message);
}

// Messages -------------------------------------------------------------------------------------------

bool CEditString::IsLive() const {
  CProcess* process = CProcess::Get();
  return process != nullptr && process->IsFrontProcess() && IsVisible() && IsAble() && IsActive();
}

void CEditString::SendEditValue(long kind) {
  // A field without an identifier sends no value messages.
  if (ID() == kID_NULL)
    return;
  SendValue(CValueMessage(this, ID(), kind));
}

void CEditString::DoEditOn() { SendEditValue(kValue_Default); }

// The result of the commit is not used: editing has already ended, even if validation refuses the
// text.
void CEditString::DoEditOff() { Entered(); }

void CEditString::Changed() {
  // Muted during SetString and during a commit, so changes made by code are not reported as
  // typing.
  if (!(fEditFlags & kChangesMuted))
    SendEditValue(kValue_Changed);
}

// Validates and announces the finished text. False means that the validation procedure refused it
// and no message was sent.
bool CEditString::Entered() {
  // Guards against a second commit inside the first, for instance when the validation procedure
  // takes the focus away and so ends editing.
  if (fEditFlags & kCommitting)
    return true;
  // Only the muting needs saving; kCommitting is known to be clear after the test above.
  const uint32_t muted = fEditFlags & kChangesMuted;
  fEditFlags |= kChangesMuted | kCommitting;
  // Puts the flags back on every way out, also when the validation procedure refuses or throws.
  struct Restore {
    uint32_t& flags;
    uint32_t muted;
    ~Restore() { flags = (flags & ~(kChangesMuted | kCommitting)) | muted; }
  } restore{fEditFlags, muted};
  if (fValidate != nullptr && !fValidate(*this, fValidateData, IsLive()))
    return false;
  SendEditValue(kValue_Entered);
  return true;
}

// Returns whether the command was taken. Without an identifier it reports false, and PreprocessKey
// then passes the key on.
bool CEditString::SendEnteredCommand() {
  if (ID() == kID_NULL)
    return false;
  return SendCommand(CCommandMessage(this, ID()));
}

} // namespace Tarvo
