//===- wendlin/views/PanelWidgets.cpp - Panels, static texts, titles ------===//
#include "wendlin/views/PanelWidgets.h"

#include <algorithm>
#include <cmath>

#include "platform/cg/PlatCG.h"
#include "platform/text/PlatFont.h"
#include "platform/theme/PlatTheme.h"
#include "platform/theme/PlatThemeControls.h"
#include "wendlin/drawing/DrawingValues.h"
#include "wendlin/element/ElementBase.h"
#include "wendlin/support/RuntimeError.h"
#include "wendlin/support/ValueRoutines.h"
#include "wendlin/views/WindowWidget.h"

using NbCore::Rect;
using NbCore::String;
using NbCore::Variant;

namespace Wendlin {

namespace {

// Pairs a script-side name with the number kept for it; lookUp searches a table of these from
// front to back.
struct NamedValue {
  const char* name;
  int32_t value;
};
// The numbers double as row indexes into kGreys in borderGreys, so a new style needs a row there
// and a wider range check.
const NamedValue kBorderStyles[] = {{"etched", 1}, {"black", 2}, {"gray", 3}, {"sunken", 4}, {"raised", 5}};
const NamedValue kTruncations[] = {{"none", 0}, {"end", 2}, {"middle", 3}};

// Gives fallback both for an undefined value and for a name the table doesn't hold, so a misspelt
// creation property raises no error. N is deduced from the array, which keeps the loop in step
// with the table's length.
template <std::size_t N>
int32_t lookUp(const NamedValue (&table)[N], const Variant& name, int32_t fallback) {
  if (name.isUndefined()) {
    return fallback;
  }
  const String text = name.toString();
  for (const NamedValue& row : table) {
    if (text == String(row.name)) {
      return row.value;
    }
  }
  return fallback;
}

/// Grey levels: outer top-left, inner top-left, inner bottom-right, outer
/// bottom-right.
void borderGreys(int32_t style, float out[4]) {
  static const float kGreys[6][4] = {
      {0.66f, 0, 0.66f, 0},         // any other value: as "black"
      {0.5f, 1.0f, 0.5f, 1.0f},     // etched
      {0.66f, 0, 0.66f, 0},         // black
      {0.66f, 0.33f, 0.66f, 0.33f}, // gray
      {0.66f, 0.5f, 0.9f, 1.0f},    // sunken
      {0.9f, 1.0f, 0.66f, 0.5f},    // raised
  };
  // Row 0 catches every number outside 1 to 5, so the index can't leave the table; a style of 9,
  // for instance, draws as row 0.
  const int32_t row = style >= 1 && style <= 5 ? style : 0;
  std::copy(kGreys[row], kGreys[row] + 4, out);
}

// Sets the stroke colour only. Line width and antialiasing come from the context, so the caller
// has to set them first.
void line(plat::cg::Context& c, float grey, float x0, float y0, float x1, float y1) {
  c.SetRGBStrokeColor(grey, grey, grey, 1);
  c.BeginPath();
  c.MoveToPoint(x0, y0);
  c.AddLineToPoint(x1, y1);
  c.StrokePath();
}

// Turns the widget's font object into the form DrawTextBox takes. A style record without a
// positive size gets 13 points.
plat::cg::Font cgFontOf(NbCore::LiveObject* font) {
  const plat::ControlFontStyleRec style = controlFontStyleOf(font);
  plat::cg::Font out;
  out.family = plat::FMGetFontFamilyName(style.font);
  out.size = style.size > 0 ? style.size : 13;
  out.style = style.style;
  return out;
}

} // namespace

// Panels ------------------------------------------------------------------------------------------------

MacOS_PanelWidget::MacOS_PanelWidget(ElementBase* element) : MacOS_HIViewWidget(element) {
  // A missing element, an absent property and an unknown name all end as kEtched.
  fBorderStyle = lookUp(kBorderStyles, element ? element->getCreationProperty(String("borderStyle"), 0) : Variant(),
                        kEtched);
  const uint32_t features = 128;
  // The container class's handler routes the view's events.
  plat::ControlRef view = ContainerControl::get()->createView(getWindowRef(), &features);
  // The second view lies inside the first and is the one layoutInnerView keeps within the border.
  // The outer view becomes the content view, on which handleDraw paints border and title.
  fInnerView = ContainerControl::get()->createView(getWindowRef(), &features);
  attachWithDefaultFont(view, false);
  plat::EmbedControl(fInnerView, view);
  plat::SetControlVisibility(fInnerView, true, false);
}

// Wraps a view the host already has. No inner view is made and the widget is marked as not owning
// its control, so setTitle and setBounds leave out the panel's own metrics and layout. A null view
// is refused with kErrNoObject.
MacOS_PanelWidget::MacOS_PanelWidget(ElementBase* element, plat::ControlRef hostView) : MacOS_HIViewWidget(element) {
  if (!hostView) {
    throw RuntimeError(kErrNoObject);
  }
  setOwnsNative(false);
  attachWithDefaultFont(hostView, true);
}

MacOS_PanelWidget::~MacOS_PanelWidget() {
  // Called here because, once this destructor has finished, a virtual call from the base class no
  // longer reaches the override that disposes the inner view.
  detachView(true);
}

void MacOS_PanelWidget::detachView(bool dispose) {
  // The inner view is embedded in the content view, so it is disposed first, while its parent
  // still exists. With no content view left, nothing is disposed here.
  if (dispose && getContentView() && fInnerView) {
    plat::DisposeControl(fInnerView);
    fInnerView = nullptr;
  }
  MacOS_HIViewWidget::detachView(dispose);
}

// The inner view for a panel made here, the host's own view for a wrapped one.
plat::ControlRef MacOS_PanelWidget::getFrameView() {
  return fInnerView ? fInnerView : getContentView();
}

// Covers the title alone, not what the panel contains; without a title it is 0 by 0. A title 100
// wide with a fTitleHalf of 8 gives 136 by 16. The clamp keeps the value within what the unsigned
// cast can hold.
void MacOS_PanelWidget::getPreferredSize(uint32_t& width, uint32_t& height) {
  if (!fTitled) {
    width = height = 0;
    return;
  }
  width = static_cast<uint32_t>(std::clamp(fTitleRect.right - fTitleRect.left + 36, 0.0, 4294967295.0));
  height = static_cast<uint32_t>(2 * fTitleHalf);
}

// Adds the border to a content size: 2 at each side and at the bottom, and fTitleHalf at the top.
// With a fTitleHalf of 8, content of 100 by 50 needs 104 by 60.
void MacOS_PanelWidget::getFrameSizeForContent(uint32_t width, uint32_t height, uint32_t& outWidth,
                                               uint32_t& outHeight) {
  outWidth = width + 4;
  outHeight = height + static_cast<uint32_t>(fTitleHalf) + 2;
}

// Works out the title's place and the insets that layoutInnerView, handleDraw and the size methods
// read. It must run again after a change of title, before any of them.
void MacOS_PanelWidget::computeMetrics() {
  fInsets.left = 2;
  fInsets.right = 2;
  if (fTitled) {
    double w = 0;
    double h = 0;
    getGState()->measureText(stripMnemonics(fTitle), w, h, false);
    fTitleRect = Rect{17, 0, 17 + w, h};
    double xw = 0;
    // Half the line height comes from a fixed sample, so the top border sits at the same height
    // whatever letters the title has. A sample height of 16 gives (1 + 16) * 0.5 = 8.5, cut to 8.
    double xh = 0;
    getGState()->measureText(String("Xy"), xw, xh, false);
    fTitleHalf = static_cast<int32_t>((1 + xh) * 0.5);
    fInsets.top = fTitleHalf;
  } else {
    fTitleHalf = 2;
    fTitleRect = Rect{0, 0, 0, 0};
    fInsets.top = 2;
  }
  fInsets.bottom = 2;
}

void MacOS_PanelWidget::layoutInnerView() {
  if (!hasExplicitBounds() || !fInnerView) {
    return;
  }
  Rect b;
  getBounds(b);
  const double w = b.right - b.left;
  const double h = b.bottom - b.top;
  const double left = fInsets.left;
  const double top = fInsets.top;
  // CtlRect takes top, left, bottom, right. A panel of 200 by 100 with a top inset of 8 gives 8,
  // 2, 98, 198. The max calls stop a panel smaller than its insets from producing a reversed
  // frame.
  plat::CtlRect frame{int32_t(top), int32_t(left), int32_t(top + std::max(0.0, h - (top + fInsets.bottom))),
                      int32_t(left + std::max(0.0, w - (left + fInsets.right)))};
  plat::HIViewSetFrame(fInnerView, frame);
}

void MacOS_PanelWidget::setTitle(const String& title) {
  if (!ownsNativeControl()) {
    MacOS_HIViewWidget::setTitle(title);
    return;
  }
  // The order matters: computeMetrics reads fTitle and fTitled, and layoutInnerView reads the
  // insets it sets. An empty title counts as none and closes the gap in the border.
  fTitle = title;
  fTitled = !title.empty();
  computeMetrics();
  layoutInnerView();
  redraw(false);
}

void MacOS_PanelWidget::setBounds(const Rect& bounds) {
  Rect r = bounds;
  // A side of zero becomes 2, which handleDraw takes for a separator line. Bounds of 100 by 0 are
  // therefore set as 100 by 2 and drawn as a horizontal line.
  if (r.right - r.left == 0) {
    r.right = r.left + 2;
  }
  if (r.bottom - r.top == 0) {
    r.bottom = r.top + 2;
  }
  MacOS_HIViewWidget::setBounds(r);
  if (ownsNativeControl()) {
    computeMetrics();
    layoutInnerView();
  }
}

int32_t MacOS_PanelWidget::handleDraw(CarbonUIEvent& event) {
  // A status of 0 means the base class has dealt with the drawing, so nothing is painted over it.
  if (MacOS_HIViewWidget::handleDraw(event) == 0) {
    return 0;
  }
  plat::ControlRef view = getContentView();
  plat::WindowRef window = view ? plat::GetControlOwner(view) : nullptr;
  plat::CGrafPtr port = window ? plat::GetWindowPort(window) : nullptr;
  auto context = port ? plat::cg::Context::ForPort(port) : nullptr;
  if (!context) {
    return 0;
  }
  const plat::CtlRect b = plat::GetControlBounds(view);
  // Moves the origin to the view's top left corner; all coordinates below count from there.
  context->TranslateCTM(float(b.left), float(b.top));
  float width = float(b.right - b.left);
  float height = float(b.bottom - b.top);
  float top = 0;
  const bool active = isActiveAndEnabled();
  // At 2 or less in one direction there is room only for the two lines of a separator, so
  // background, title and frame are left out. A panel that small both ways counts as horizontal.
  const bool horizontal = height <= 2;
  const bool vertical = !horizontal && width <= 2;
  if (!horizontal && !vertical && fTitled) {
    // Moves the frame down so that its top edge runs through the middle of the title. With a
    // fTitleHalf of 8 the frame starts at 7 and loses 7 of its height.
    top = float(fTitleHalf - 1);
    height -= top;
  }
  if (!horizontal && !vertical) {
    ColorRecord background;
    // getBackground stands first in the condition, so the record is filled in before either
    // outcome. In a non-compositing window a colour is painted even when the call returns false.
    if (getGState()->getBackground(active, background) || isNonCompositing()) {
      if (background.hasColor) {
        context->SetRGBFillColor(background.red, background.green, background.blue, background.alpha);
        context->FillRect(plat::cg::CGRect{0, top, width, height});
      }
    }
    if (fTitled) {
      ColorRecord foreground;
      getGState()->getForeground(active, foreground);
      context->SetRGBFillColor(foreground.red, foreground.green, foreground.blue, 1);
      context->DrawTextBox(stripMnemonics(fTitle).encode(),
                           plat::cg::CGRect{float(fTitleRect.left), float(fTitleRect.top),
                                            float(fTitleRect.right - fTitleRect.left) + 2,
                                            float(fTitleRect.bottom - fTitleRect.top) + 2},
                           cgFontOf(getGState()->getFont()), plat::cg::Context::kAlignStart,
                           plat::cg::Context::kAlignStart, plat::cg::Context::kTruncateNone);
    }
  }
  float greys[4];
  borderGreys(fBorderStyle, greys);
  context->SetLineWidth(1);
  context->SetShouldAntialias(false);
  // Half-pixel coordinates put a line of width 1 on exactly one row or column of pixels. For a
  // width of 100, r is 99.5, the middle of the last column.
  const float x = 0.5f;
  const float y = top + 0.5f;
  const float r = x + width - 1;
  const float bottom = y + height - 1;
  if (horizontal) {
    line(*context, greys[0], x, y, r, y);
    line(*context, greys[1], x, y + 1, r, y + 1);
  } else if (vertical) {
    line(*context, greys[0], x, y, x, bottom);
    line(*context, greys[1], x + 1, y, x + 1, bottom);
  } else {
    if (fTitled) {
      // The edge is drawn in two pieces that stop 3 short of the title on either side. A title 50
      // wide spans 17 to 67, which leaves 14 to 70 open.
      line(*context, greys[0], r, y, float(fTitleRect.right + 3), y);
      line(*context, greys[0], float(fTitleRect.left - 3), y, x, y);
    } else {
      line(*context, greys[0], r, y, x, y);
    }
    line(*context, greys[0], x, y, x, bottom - 1);
    // The title stands in a gap of both top edges.
    if (fTitled) {
      line(*context, greys[1], r - 1, y + 1, float(fTitleRect.right + 3), y + 1);
      line(*context, greys[1], float(fTitleRect.left - 3), y + 1, x + 1, y + 1);
    } else {
      line(*context, greys[1], x + 1, y + 1, r - 1, y + 1);
    }
    line(*context, greys[1], x + 1, y + 1, x + 1, bottom - 2);
    line(*context, greys[2], x + 1, bottom - 1, r - 1, bottom - 1);
    line(*context, greys[2], r - 1, bottom - 1, r - 1, y + 1);
    // The outer bottom and right edges come last, so they paint over the ends of the lighter or
    // darker edges they meet.
    line(*context, greys[3], x, bottom, r, bottom);
    line(*context, greys[3], r, bottom, r, y);
  }
  return 0;
}

// Static texts ------------------------------------------------------------------------------------------

namespace {

constexpr uint32_t kTextIOPrivileges = plat::FourCharCode("iopv");

// Asks the theme once and keeps the answer for the life of the process; 15 is the value w starts
// with.
int32_t ScrollBarWidth() {
  static const int32_t width = [] {
    int32_t w = 15;
    plat::GetThemeMetric(plat::kThemeMetricScrollBarWidth, true, &w);
    return w;
  }();
  return width;
}

/// Tells the scroll view that what it scrolls changed.
void ScrollInfoChanged(plat::ControlRef scrollView) {
  plat::EventPtr changed;
  if (plat::CreateEvent(plat::kEventClassScrollable, plat::kEventScrollableInfoChanged, 0, changed) == 0) {
    plat::SendEventToEventTarget(changed.get(), plat::GetControlEventTarget(scrollView));
  }
}

// 0 opens the text object for changes, 1 makes it read-only. Code that changes the text or its
// colour has to open it first and close it afterwards.
void SetTextPrivileges(plat::TXNObject text, uint32_t privileges) {
  plat::TXNSetTXNObjectControls(text, false, 1, &kTextIOPrivileges, &privileges);
}

} // namespace

// Builds one of two native forms. fTextObject and fScrollView are set only in the scrolling form,
// and the other methods test them to tell which one they deal with.
MacOS_StaticTextWidget::MacOS_StaticTextWidget(ElementBase* element) : MacOS_HIViewWidget(element) {
  // The element keeps "multiline" (0x80) and "scrolling" (0x2000) among its
  // kind flags; scrolling makes a text multi-line.
  const uint32_t flags = element ? element->getKindFlags() : 0;
  const bool scrolling = (flags & 0x2000) != 0;
  fMultiline = (flags & 0x80) != 0 || scrolling;
  fTruncation = lookUp(kTruncations, element ? element->getCreationProperty(String("truncate"), 0) : Variant(), kNone);
  plat::WindowRef window = getWindowRef();
  // The scrolling form needs a compositing window. In any other window a scrolling text falls
  // through to the plain static text control, still multi-line because fMultiline was set above.
  if (scrolling && window && (plat::GetWindowAttributes(window) & plat::kWindowCompositingAttribute)) {
    // A read-only text view in a vertical scroll view.
    const uint32_t options = plat::kTXNReadOnlyMask | plat::kTXNDontDrawCaretWhenInactiveMask |
                             plat::kTXNDontDrawSelectionWhenInactiveMask | plat::kTXNMonostyledTextMask |
                             plat::kTXNWantVScrollBarMask | plat::kTXNAlwaysWrapAtViewEdgeMask;
    plat::ControlRef textView = nullptr;
    throwIfOSError(plat::HITextViewCreate(window, options, &textView));
    fTextObject = plat::HITextViewGetTXNObject(textView);
    if (const plat::OSStatus status = plat::HIScrollViewCreate(window, plat::kHIScrollViewOptionsVertScroll, &fScrollView)) {
      // The text view isn't attached to the widget yet, so no other code would dispose it once the
      // exception leaves the constructor.
      plat::DisposeControl(textView);
      throwIfOSError(status);
    }
    if (plat::ControlRef embedding = MacOS_HIViewWidget::getEmbeddingView()) {
      plat::EmbedControl(fScrollView, embedding);
    }
    plat::SetControlVisibility(fScrollView, true, false);
    // The text view, not the scroll view around it, becomes the content view. That is why
    // getBounds, setBounds and detachView treat fScrollView separately.
    attachWithDefaultFont(textView, true);
    plat::EmbedControl(textView, fScrollView);
    SetTextPrivileges(fTextObject, 1);
    return;
  }
  plat::ControlRef view = newControl(plat::kControlStaticTextProc, 0);
  const uint8_t multi = fMultiline ? 1 : 0;
  plat::SetControlData(view, 0, plat::kControlStaticTextIsMultilineTag, 1, &multi);
  attachWithDefaultFont(view, true);
}

MacOS_StaticTextWidget::~MacOS_StaticTextWidget() {
  detachView(true);
}

void MacOS_StaticTextWidget::detachView(bool dispose) {
  MacOS_HIViewWidget::detachView(dispose);
  // The text object belongs to the text view and mustn't be used once that view is detached.
  fTextObject = nullptr;
  if (fScrollView) {
    plat::ControlRef scroll = fScrollView;
    // Cleared before the disposal, so a call that comes back in while the control goes finds no
    // scroll view. The validity check covers a scroll view that has already gone, as when its
    // window was closed.
    fScrollView = nullptr;
    if (dispose && plat::IsValidControlHandle(scroll)) {
      plat::DisposeControl(scroll);
    }
  }
}

// In the scrolling form the content view's frame is relative to the scroll view and starts at 0,
// 0, so the bounds last given to setBounds are returned instead.
void MacOS_StaticTextWidget::getBounds(Rect& out) {
  if (fScrollView) {
    out = fScrollBounds;
    return;
  }
  MacOS_HIViewWidget::getBounds(out);
}

void MacOS_StaticTextWidget::replaceViewText() {
  if (!fTextObject) {
    return;
  }
  SetTextPrivileges(fTextObject, 0);
  // Restores the read-only state on leaving the method, also when throwIfOSError throws.
  struct ReadOnlyAgain {
    plat::TXNObject text;
    ~ReadOnlyAgain() { SetTextPrivileges(text, 1); }
  } again{fTextObject};
  const std::u16string& units = fText.units();
  throwIfOSError(plat::TXNSetData(fTextObject, units.data(), units.size(), 0, plat::kTXNEndOffset));
}

// Hands the element's colours to the text object just before it draws. Each is compared with the
// one last applied, so an unchanged colour doesn't touch the text again. The plain form returns
// early, as does a draw already handled with status 0.
int32_t MacOS_StaticTextWidget::handleDraw(CarbonUIEvent& event) {
  const int32_t status = MacOS_HIViewWidget::handleDraw(event);
  UIWidgetGState* state = getGState();
  if (!fTextObject || !state || status == 0) {
    return status;
  }
  ColorRecord foreground;
  if (state->getForeground(isActiveAndEnabled(), foreground) && !sameColour(foreground, fLastForeground)) {
    fLastForeground = foreground;
    if (foreground.hasColor) {
      SetTextPrivileges(fTextObject, 0);
      plat::TXNSetTextColor(fTextObject, rgbOf(foreground));
      SetTextPrivileges(fTextObject, 1);
    }
  }
  ColorRecord background;
  if (state->getBackground(isActiveAndEnabled(), background) && !sameColour(background, fLastBackground)) {
    fLastBackground = background;
    if (background.hasColor) {
      const plat::RGBColor rgb = rgbOf(background);
      // The background belongs to the view rather than to the text, so the text object needn't be
      // opened for it.
      plat::HITextViewSetBackgroundColor(getContentView(), &rgb);
    }
  }
  return status;
}

void MacOS_StaticTextWidget::getPreferredSize(uint32_t& width, uint32_t& height) {
  const String text = fText.empty() ? String() : fText;
  double w = 0;
  double h = 0;
  String measured = stripMnemonics(text);
  if (!fMultiline) {
    // A single-line text is measured up to its first line break of either kind. Where one is
    // missing, find gives the largest possible position, so min picks the other; with neither,
    // substr keeps the whole text. "ab" before a break gives a cut of 2.
    const std::size_t cut = std::min(measured.find(u'\r'), measured.find(u'\n'));
    measured = measured.substr(0, cut);
  }
  getGState()->measureText(measured, w, h, fMultiline);
  if (fMultiline) {
    auto* state = static_cast<MacOS_HIViewWidgetGState*>(getGState());
    w = std::min(w, state->getMultilineDefaultWidth());
  }
  if (fScrollView) {
    // The bar takes its width from the view, so it is added after the cap on the text's width.
    w += ScrollBarWidth();
  }
  // Rounded up, since cutting 40.2 to 40 would leave the text slightly too little room.
  width = static_cast<uint32_t>(std::max(0.0, std::ceil(w)));
  height = static_cast<uint32_t>(std::max(0.0, std::ceil(h)));
}

// Puts into the control as much of the text as fits the width. fText stays whole, so a later,
// wider size brings back what was truncated. Does nothing for the scrolling form, where the text
// view wraps the text itself.
void MacOS_StaticTextWidget::fitText(double width) {
  plat::ControlRef view = getContentView();
  if (!view || width <= 0 || fTextObject) {
    return;
  }
  String text = stripMnemonics(fText);
  if (!fMultiline) {
    text = text.substr(0, text.find(u'\r'));
    text = text.substr(0, text.find(u'\n'));
    String fitted;
    // Truncation needs an element and a style other than none. If truncateText returns false, the
    // first line goes in as it is.
    if (ElementBase* element = getElement();
        element && fTruncation != kNone &&
        truncateText(text, width, *element, getGState()->getFont(), fTruncation, fitted)) {
      text = fitted;
    }
  }
  plat::SetControlTitleWithCFString(view, text.encode());
  redraw(false);
}

void MacOS_StaticTextWidget::setText(const String& text) {
  fText = stripMnemonics(text);
  if (fTextObject) {
    replaceViewText();
    ScrollInfoChanged(fScrollView);
    redraw(false);
    return;
  }
  uint32_t w = 0;
  uint32_t h = 0;
  getSize(w, h);
  // The full text goes in first because fitText returns at once for a width of 0; a text set
  // before the widget has a size would otherwise not reach the control.
  if (plat::ControlRef view = getContentView()) {
    plat::SetControlTitleWithCFString(view, fText.encode());
  }
  fitText(w);
  redraw(false);
}

void MacOS_StaticTextWidget::setSize(uint32_t width, uint32_t height) {
  MacOS_HIViewWidget::setSize(width, height);
  // A width of 0 leaves the control's text as it was.
  if (width != 0) {
    fitText(width);
  }
}

void MacOS_StaticTextWidget::setBounds(const Rect& bounds) {
  if (fScrollView) {
    // The scroll view takes the place; the text view fills it but for the bar.
    fScrollBounds = bounds;
    plat::HIViewSetFrame(fScrollView, plat::CtlRect{int32_t(bounds.top), int32_t(bounds.left),
                                                    int32_t(bounds.bottom), int32_t(bounds.right)});
    // With bounds 200 wide and a bar of 15, the text view gets 185. Its origin is 0, 0 because it
    // lies in the scroll view; the max keeps bounds narrower than the bar from giving a negative
    // width.
    const double width = std::max(0.0, bounds.right - bounds.left - ScrollBarWidth());
    MacOS_HIViewWidget::setBounds(Rect{0, 0, width, bounds.bottom - bounds.top});
    ScrollInfoChanged(fScrollView);
    return;
  }
  MacOS_HIViewWidget::setBounds(bounds);
  fitText(bounds.right - bounds.left);
}

// Title layouts -------------------------------------------------------------------------------------

OS_TitleLayoutManager::OS_TitleLayoutManager(int32_t mode) : TitleLayoutManager(mode), fMode(mode) {}

OS_TitleLayoutManager::~OS_TitleLayoutManager() {
  if (fTitleView && plat::IsValidControlHandle(fTitleView)) {
    plat::ControlRef view = fTitleView;
    fTitleView = nullptr;
    // The handler goes before the view, so disposing the view doesn't call titleHandler on an
    // object that is being destroyed.
    if (fTitleHandler) {
      plat::RemoveEventHandler(fTitleHandler);
    }
    plat::DisposeControl(view);
  }
}

void OS_TitleLayoutManager::attach(UIWidget* widget, int32_t flags) {
  TitleLayoutManager::attach(widget, flags);
  // A widget of another class gives null here. Both pointers are then null, and placing the
  // control, making a title view and redrawing all do nothing.
  fWidget = dynamic_cast<MacOS_HIViewWidget*>(widget);
  fContentView = fWidget ? fWidget->getContentView() : nullptr;
}

void OS_TitleLayoutManager::applyControlRect(const Rect& rect) {
  if (fContentView) {
    plat::HIViewSetFrame(fContentView, plat::CtlRect{int32_t(rect.top), int32_t(rect.left), int32_t(rect.bottom),
                                                     int32_t(rect.right)});
  }
}

// Does nothing until setTitle has made the title view, which starts with an empty rectangle and
// gets its place here.
void OS_TitleLayoutManager::applyTitleRect(const Rect& rect) {
  if (fTitleView) {
    plat::HIViewSetFrame(fTitleView, plat::CtlRect{int32_t(rect.top), int32_t(rect.left), int32_t(rect.bottom),
                                                   int32_t(rect.right)});
    requestRedraw();
  }
}

void OS_TitleLayoutManager::requestRedraw() {
  if (fWidget) {
    fWidget->redraw(false);
  }
}

void OS_TitleLayoutManager::setTitle(const String& text) {
  const String stripped = stripMnemonics(text);
  TitleLayoutManager::setTitle(stripped);
  // The native title view is made in mode 1 only, at the first title set while a widget is
  // attached, and reused afterwards. If it goes with its window, titleHandler clears the pointer
  // and a later title makes a new one.
  if (fMode == 1 && !fTitleView && fWidget) {
    fTitleView = plat::NewControl(fWidget->getWindowRef(), plat::CtlRect(), std::string(), true, 0, 0, 0,
                                  plat::kControlStaticTextProc, 0);
    if (!fTitleView) {
      throw RuntimeError(kErrNoObject);
    }
    if (plat::ControlRef embedding = fWidget->getEmbeddingView()) {
      plat::EmbedControl(fTitleView, embedding);
    }
    static const plat::EventTypeSpec kTypes[] = {{plat::kEventClassControl, plat::kEventControlDispose}};
    // The handler holds a plain pointer to this object, so the destructor has to remove it while
    // the view is still there.
    plat::InstallEventHandler(plat::GetControlEventTarget(fTitleView), &titleHandler, 1, kTypes, this,
                              &fTitleHandler);
  }
  if (fTitleView) {
    plat::SetControlTitleWithCFString(fTitleView, stripped.encode());
  }
  requestRedraw();
}

plat::OSStatus OS_TitleLayoutManager::titleHandler(plat::EventHandlerCallRef, plat::EventRef event, void* data) {
  auto* self = static_cast<OS_TitleLayoutManager*>(data);
  if (event->Class() == plat::kEventClassControl && event->Kind() == plat::kEventControlDispose) {
    // Gone with its window: never disposed a second time.
    self->fTitleView = nullptr;
    self->fTitleHandler = nullptr;
  }
  // Returned for the dispose event too, so that the control's other handlers still see it and the
  // disposal goes on.
  return plat::eventNotHandledErr;
}

} // namespace Wendlin
