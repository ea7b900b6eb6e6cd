//===- wendlin/views/EditTextWidget.cpp - Single- and multi-line text fields ===//
#include "wendlin/views/EditTextWidget.h"

#include <algorithm>
#include <cmath>

#include "platform/theme/PlatTheme.h"
#include "platform/theme/PlatThemeControls.h"
#include "platform/win/PlatCursor.h"
#include "wendlin/carbon/CarbonEvents.h"
#include "wendlin/carbon/CarbonMouse.h"
#include "wendlin/element/ElementBase.h"
#include "wendlin/element/TextMeasure.h"
#include "wendlin/layout/LayoutManager.h"
#include "wendlin/support/RuntimeError.h"
#include "wendlin/support/ValueRoutines.h"
#include "wendlin/types/ControlElements.h"
#include "wendlin/views/WindowWidget.h"

namespace Wendlin {

using NbCore::Array;
using NbCore::MemberID;
using NbCore::Rect;
using NbCore::String;

namespace {

constexpr int32_t kReturnKey = 36;
constexpr int32_t kTabKey = 48;
// Compared directly with getKeyCode(), like the two codes above. The products are 344, 352 and
// 268, so no letter here can be mistaken for Return (36) or Tab (48).
constexpr int32_t kKeyV = 4 * 'V';
constexpr int32_t kKeyX = 4 * 'X';
constexpr int32_t kKeyC = 4 * 'C';
constexpr uint32_t kIOPrivilegesTag = plat::FourCharCode("iopv");
constexpr uint32_t kMarginsTag = plat::FourCharCode("marg");

/// The theme metrics of every field, read once.
struct Metrics {
  // A negative width means the metrics are not loaded yet; loadMetrics tests this field alone.
  int32_t scrollBarWidth = -1;
  int32_t whitespace = 0;
  int32_t frameOutset = 0;
  int32_t focusOutset = 0;
};
Metrics& loadMetrics() {
  static Metrics m;
  if (m.scrollBarWidth < 0) {
    int32_t value = 0;
    // The scroll bar width is the one metric a field can't do without. If it can't be read, the
    // width stays at -1, so the exception leaves the next caller free to try again. The three
    // reads below may fail quietly and then leave their zero.
    if (!plat::GetThemeMetric(plat::kThemeMetricScrollBarWidth, true, &value)) {
      throw RuntimeError(kErrNoObject);
    }
    m.scrollBarWidth = value;
    plat::GetThemeMetric(4 /* edit text whitespace */, true, &m.whitespace);
    plat::GetThemeMetric(plat::kThemeMetricEditTextFrameOutset, true, &m.frameOutset);
    plat::GetThemeMetric(plat::kThemeMetricFocusRectOutset, true, &m.focusOutset);
  }
  return m;
}

// Turns a frame into the local space of the view that has it, keeping its size: top 10, left 20,
// bottom 40, right 120 becomes 0, 0, 30, 100. setBounds uses it at each step down the view
// nesting.
plat::CtlRect atOrigin(const plat::CtlRect& r) {
  return plat::CtlRect{0, 0, r.bottom - r.top, r.right - r.left};
}


/// The key state of the event the widget handles.
KeyState keysOf(CarbonUIEvent& event) {
  return event.event() ? keyStateFromEvent(*event.event()) : KeyState();
}

} // namespace

// The graphics state -------------------------------------------------------------------------------

MacOS_EditTextWidgetGState::MacOS_EditTextWidgetGState(MacOS_EditTextWidget* widget)
    : MacOS_HIViewWidgetGState(widget), fEdit(widget) {}

// Writes font and colour into the text object itself. Besides the graphics state, the cut paths
// call it again after text was removed. It does nothing while the widget has no text object, as
// after detachView.
void MacOS_EditTextWidgetGState::applyControlFont() {
  plat::TXNObject text = fEdit->getTextObject();
  if (!text) {
    return;
  }
  // A read-only field locks its text object against styling too, so the lock is lifted for the
  // whole block.
  fEdit->withReadOnlyLifted([&] {
    const plat::ControlFontStyleRec style = controlFontStyleOf(getFont());
    if (style.flags & 1) {
      plat::TXNSetFontStyle(text, style.font, style.size, style.style);
    }
    ColorRecord colour;
    if (getForeground(fEdit->isActiveAndEnabled(), colour) && colour.hasColor) {
      plat::TXNSetTextColor(text, rgbOf(colour));
    }
  });
}

// Construction ----------------------------------------------------------------------------------------

MacOS_EditTextWidget::MacOS_EditTextWidget(ElementBase* element) : MacOS_HIViewWidget(element) {
  loadMetrics();
  // Without an element the flags are 0, which gives an editable, bordered, single-line field that
  // echoes its text. The options must be settled before createTextViews, which builds different
  // views for them.
  const uint32_t flags = element ? element->getCreationFlags() : 0;
  if (flags & kEditMultiline) {
    fMultiline = true;
    fScrolling = true;
    // "scrolling" given as false turns the bar off.
    const NbCore::Variant* scrolling = element->getCreationProperties().find("scrolling", false);
    // A missing or undefined property keeps the bar; it takes a value that reads as false to
    // remove it.
    if (scrolling && !scrolling->isUndefined() && !scrolling->getBool()) {
      fScrolling = false;
    }
  }
  fEditable = !(flags & kEditReadOnly);
  fNoEcho = (flags & kEditNoEcho) != 0;
  fEnterSignalsChange = (flags & kEditEnterSignalsChange) != 0;
  fBordered = !(flags & kEditBorderless);
  try {
    createTextViews(true);
    plat::ControlRef view = nullptr;
    // The swap empties fInner as the view passes to attachView, so the pointer isn't held in two
    // places.
    std::swap(view, fInner); // createTextViews leaves the text view here
    attachView(view, true);
    // The lock goes on after the views are built and attached. From here on, code that changes the
    // text object has to go through withReadOnlyLifted.
    if (!fEditable) {
      const uint32_t tag = plat::kTXNNoUserIOTag;
      const uint32_t on = 1;
      throwIfOSError(plat::TXNSetTXNObjectControls(fText, false, 1, &tag, &on));
    }
    finishConstruction();
  } catch (...) {
    // The destructor doesn't run when a constructor throws, so the views are taken down here.
    // detachView returns early if no view was attached yet; detachPane then still disposes of a
    // pane that createTextViews had already made.
    detachView(true);
    detachPane(true);
    throw;
  }
}

// Wraps a text view that already exists. No pane or scroll view is made, so fPane stays null and
// the geometry and visibility methods fall back to the HIView widget's versions. The text object
// must be found before attaching, because the rest of the class works through it.
MacOS_EditTextWidget::MacOS_EditTextWidget(ElementBase* element, plat::ControlRef textView)
    : MacOS_HIViewWidget(element) {
  loadMetrics();
  fMultiline = true;
  fText = plat::HITextViewGetTXNObject(textView);
  if (!fText) {
    throw RuntimeError(kErrNoObject);
  }
  attachView(textView, false);
  finishConstruction();
}

// The shared last step of both constructors; it needs fText and the attached view. The emptied
// colour caches let the first handleDraw push its colours. The change count is reset last, so
// nothing done to the text during construction passes for a user's edit.
void MacOS_EditTextWidget::finishConstruction() {
  fBackgroundCache = emptyCache();
  fForegroundCache = emptyCache();
  auto* state = new MacOS_EditTextWidgetGState(this);
  setGState(state);
  state->applyDefaultFont();
  state->setInheritance(false, true);
  state->setBackgroundColours(10, 10); // the list view background
  resetChangeCount();
}

// The native control is released first, while the pane still exists to be hidden. The detachPane
// call covers a pane left without a content view, which detachView would skip.
MacOS_EditTextWidget::~MacOS_EditTextWidget() {
  releaseNativeControl();
  detachView(true);
  detachPane(true);
}

// Builds the nesting from outside in: user pane, an inner pane if there is no scroll bar, then the
// scroll view. The text view is made first but embedded later, by attachView. The members are
// filled as the work goes on, so that a caller catching an exception can clean up what exists so
// far.
void MacOS_EditTextWidget::createTextViews(bool show) {
  plat::WindowRef window = getWindowRef();
  const uint32_t options = plat::kTXNDontDrawCaretWhenInactiveMask | plat::kTXNDontDrawSelectionWhenInactiveMask |
                           plat::kTXNMonostyledTextMask |
                           (fMultiline ? uint32_t(plat::kTXNAlwaysWrapAtViewEdgeMask) : 0u);
  plat::ControlRef textView = nullptr;
  throwIfOSError(plat::HITextViewCreate(window, options, &textView));
  fText = plat::HITextViewGetTXNObject(textView);
  // The view waits in fInner until the caller attaches it.
  fInner = textView;
  if (fNoEcho) {
    plat::TXNEchoMode(fText, u'*', true);
  }
  const uint32_t tags[] = {plat::kTXNAutoIndentStateTag, plat::kTXNSyncKeyboardAndFontTag, kMarginsTag,
                           kIOPrivilegesTag};
  // Same order as the tags: auto-indent and keyboard sync off, a margin one more than the frame
  // outset (an outset of 1 gives 2), and the privileges tag at 0, the value withReadOnlyLifted
  // uses for writable.
  const uint32_t values[] = {0, 0, uint32_t(loadMetrics().frameOutset + 1), 0};
  throwIfOSError(plat::TXNSetTXNObjectControls(fText, false, 4, tags, values));

  fPane = plat::NewControl(window, plat::CtlRect(), std::string(), false, 0, 0, 0, plat::kControlUserPaneProc, 0);
  if (!fPane) {
    throw RuntimeError(kErrNoObject);
  }
  // The qualified call matters: this class's own getEmbeddingView would return fPane, which is
  // already set, and the pane would be embedded in itself.
  if (plat::ControlRef embedding = MacOS_HIViewWidget::getEmbeddingView()) {
    throwIfOSError(plat::EmbedControl(fPane, embedding));
  }
  plat::SetControlVisibility(fPane, show, false);
  throwIfOSError(plat::HIScrollViewCreate(window,
                                          fMultiline ? plat::kHIScrollViewOptionsVertScroll
                                                     : plat::kHIScrollViewOptionsHorizScroll,
                                          &fScrollView));
  plat::ControlRef holder = fPane;
  // The scroll view is made with a bar in either case. Without scrolling, an extra pane goes
  // around it, and setBounds makes the scroll view larger than that pane so that the bar is
  // clipped.
  if (!fScrolling) {
    plat::ControlRef inner =
        plat::NewControl(window, plat::CtlRect(), std::string(), true, 0, 0, 0, plat::kControlUserPaneProc, 0);
    if (!inner) {
      throw RuntimeError(kErrNoObject);
    }
    throwIfOSError(plat::EmbedControl(inner, fPane));
    holder = inner;
  }
  throwIfOSError(plat::EmbedControl(fScrollView, holder));
  // The scroll view is shown whatever show says; hiding or showing the field is done on the outer
  // pane, which takes its contents along.
  plat::SetControlVisibility(fScrollView, true, false);
}

void MacOS_EditTextWidget::installPaneHandler() {
  // Installs at most once per pane, so attachView may call this again without the handler running
  // twice for an event. detachPane clears fPaneHandler and so allows a new installation.
  if (!fPane || fPaneHandler) {
    return;
  }
  static const plat::EventTypeSpec kPaneEvents[] = {
      {plat::kEventClassControl, plat::kEventControlDraw},    {plat::kEventClassControl, 101},
      {plat::kEventClassControl, plat::kEventControlDispose}, {plat::kEventClassControl, 16},
      {plat::kEventClassMouse, 1},                           {plat::kEventClassMouse, 2},
      {plat::kEventClassMouse, 8},                           {plat::kEventClassMouse, 9},
      {plat::kEventClassMouse, 5},                           {plat::kEventClassMouse, 6}};
  throwIfOSError(plat::InstallEventHandler(plat::GetControlEventTarget(fPane), &MacOS_EditTextWidget::paneHandler,
                                           sizeof kPaneEvents / sizeof kPaneEvents[0], kPaneEvents, this,
                                           &fPaneHandler));
}

// Pass dispose as false when the pane is already being destroyed, as the pane's own dispose event
// does. Safe to repeat: a second call finds fPane null and returns.
void MacOS_EditTextWidget::detachPane(bool dispose) {
  if (!fPane) {
    return;
  }
  plat::ControlRef pane = fPane;
  // The members are cleared and the handler removed before DisposeControl, so the disposal can't
  // come back into this widget through the pane's dispose event.
  fPane = nullptr;
  fScrollView = nullptr;
  if (fPaneHandler) {
    plat::RemoveEventHandler(fPaneHandler);
    fPaneHandler = nullptr;
  }
  if (dispose && plat::IsValidControlHandle(pane)) {
    plat::DisposeControl(pane);
  }
}

void MacOS_EditTextWidget::releaseNativeControl() {
  MacOS_HIViewWidget::releaseNativeControl();
  if (fPane) {
    plat::SetControlVisibility(fPane, false, false);
  }
}

void MacOS_EditTextWidget::attachView(plat::ControlRef view, bool installHandler) {
  MacOS_HIViewWidget::attachView(view, installHandler);
  // Skipped when the view already sits in the scroll view. A wrapped host view has no fScrollView
  // and stays where the host put it.
  if (fScrollView && plat::GetSuperControl(view) != fScrollView) {
    throwIfOSError(plat::EmbedControl(view, fScrollView));
  }
  // The pane gets a handler under the same conditions as the text view: the widget owns its
  // control and the caller asked for handlers.
  if (ownsNativeControl() && installHandler) {
    installPaneHandler();
  }
}

void MacOS_EditTextWidget::detachView(bool dispose) {
  if (!getContentView()) {
    return;
  }
  // The pane goes with the text view in it.
  plat::ControlRef pane = fPane;
  // With a pane, the base class must not dispose of the text view, since disposing of the pane
  // destroys the controls embedded in it and the view would be destroyed twice. Without a pane,
  // the base class does the disposal itself.
  MacOS_HIViewWidget::detachView(dispose && !pane);
  fText = nullptr;
  detachPane(dispose);
}

// Innermost container first: the scroll view, then the pane, then the inherited answer for a field
// that has neither.
plat::ControlRef MacOS_EditTextWidget::getEmbeddingView() {
  if (fScrollView) {
    return fScrollView;
  }
  if (fPane) {
    return fPane;
  }
  return MacOS_HIViewWidget::getEmbeddingView();
}

plat::ControlRef MacOS_EditTextWidget::getOutermostView() {
  return fPane ? fPane : getContentView();
}

// Read-only state -----------------------------------------------------------------------------------

template <class Work> void MacOS_EditTextWidget::withReadOnlyLifted(Work&& work) {
  // Editable fields, and widgets with no text object, run the work with no switching. Don't nest
  // calls on a read-only field: the inner call locks the text again when it ends, and the rest of
  // the outer work would meet a locked object.
  if (fEditable || !fText) {
    work();
    return;
  }
  const uint32_t tags[] = {kIOPrivilegesTag, plat::kTXNNoUserIOTag};
  const uint32_t writable[] = {0, 0};
  const uint32_t readOnly[] = {1, 1};
  plat::TXNSetTXNObjectControls(fText, false, 2, tags, writable);
  // A destructor does the locking, so the field becomes read-only again even when the work throws,
  // as setText's can.
  struct Restore {
    plat::TXNObject text;
    const uint32_t* tags;
    const uint32_t* values;
    ~Restore() { plat::TXNSetTXNObjectControls(text, false, 2, tags, values); }
  } restore{fText, tags, readOnly};
  work();
}

// Size and place -----------------------------------------------------------------------------------

void MacOS_EditTextWidget::getPreferredSize(uint32_t& width, uint32_t& height) {
  int32_t w = 0;
  int32_t h = 0;
  if (ElementBase* element = getElement()) {
    // The sample "00" is handed to the measuring along with the element. Without an element, both
    // measures stay 0 and just the minimum height and the decoration count.
    measureTextElement(*element, String("00"), fMultiline, w, h);
  }
  // The minimum applies to the text alone, before the decoration. With a frame outset of 1,
  // whitespace of 3 and a bar of 15, a bordered scrolling field measuring 40 by 10 gives 13 high,
  // then 42 by 15, then 57 by 15, and finally 63 by 21.
  h = std::max(h, 13);
  const Metrics& m = loadMetrics();
  w += 2 * m.frameOutset;
  h += 2 * m.frameOutset;
  if (fScrolling) {
    w += m.scrollBarWidth;
  }
  if (fBordered) {
    w += 2 * m.whitespace;
    h += 2 * m.whitespace;
  }
  width = static_cast<uint32_t>(std::max(0, w));
  height = static_cast<uint32_t>(std::max(0, h));
}

// The pane is the outer edge of the field, so its bounds count, not those of the text view. After
// the views are gone the stored bounds answer.
void MacOS_EditTextWidget::getWindowBounds(Rect& out) {
  if (fPane) {
    out = fromCtl(plat::GetControlBounds(fPane));
  } else if (!getContentView()) {
    out = storedBounds();
  } else {
    MacOS_HIViewWidget::getWindowBounds(out);
  }
}

void MacOS_EditTextWidget::getBounds(Rect& out) {
  if (!fPane) {
    MacOS_HIViewWidget::getBounds(out);
    return;
  }
  plat::CtlRect frame = isCompositing() ? plat::HIViewGetFrame(fPane) : plat::GetControlBounds(fPane);
  out = fromCtl(frame);
  // Outside compositing the control's bounds are in window coordinates; taking off the parent's
  // origin makes them relative to the parent, as in the other mode. The result is also stored, so
  // the saved bounds follow the native view.
  if (!isCompositing()) {
    const plat::Point o = getParentOrigin();
    out.moveBy(-o.h, -o.v);
  }
  setExplicitBounds(out);
}

// Places the nested views from the outside in, each in the coordinates of the one around it, which
// is why atOrigin is applied before each step down.
void MacOS_EditTextWidget::setBounds(const Rect& bounds) {
  if (!fPane) {
    MacOS_HIViewWidget::setBounds(bounds);
    return;
  }
  const Metrics& m = loadMetrics();
  const plat::CtlRect r = toCtl(isCompositing() ? bounds : getFrameRect(bounds));
  // Frames count from the super view here, whatever the window does.
  if (isCompositing()) {
    plat::HIViewSetFrame(fPane, r);
  } else {
    plat::CtlRect super{};
    if (plat::ControlRef s = plat::GetSuperControl(fPane)) {
      super = plat::GetControlBounds(s);
    }
    // A pane at left 30 in a super view at left 20 gets a frame starting at 10. With no super view
    // the offsets are 0.
    plat::HIViewSetFrame(fPane, plat::CtlRect{r.top - super.top, r.left - super.left, r.bottom - super.top,
                                              r.right - super.left});
  }
  // Example for a bordered multi-line field without scrolling, 200 wide and 100 high, whitespace
  // 3, bar 15: the inner pane runs from 3 to 197 and from 4 to 99, so 194 by 95. The scroll view
  // becomes 209 wide, and the text view 209 - 15 = 194, which fills the visible pane exactly.
  plat::CtlRect w = atOrigin(r);
  if (fBordered) {
    w.left += m.whitespace;
    w.top += m.whitespace + 1;
    w.right -= m.whitespace;
    w.bottom -= 1;
  }
  if (!fScrolling) {
    plat::HIViewSetFrame(plat::GetSuperControl(fScrollView), w);
    w = atOrigin(w);
    // The bar lies outside the inner pane: it is cut away.
    if (fMultiline) {
      w.right += m.scrollBarWidth;
    } else {
      w.bottom += m.scrollBarWidth;
    }
  }
  plat::HIViewSetFrame(fScrollView, w);
  w = atOrigin(w);
  // The text view leaves room for the bar: at the right in a multi-line field, at the bottom in a
  // single-line one, matching the scroll option chosen in createTextViews.
  if (fMultiline) {
    w.right -= m.scrollBarWidth;
  } else {
    w.bottom -= m.scrollBarWidth;
  }
  plat::HIViewSetFrame(getContentView(), w);
  updateScrollInfo();
  withReadOnlyLifted([&] { applyJustificationIfNeeded(); });
  redraw(false);
}

void MacOS_EditTextWidget::updateScrollInfo() {
  if (!fText) {
    return;
  }
  // This leaves an empty selection at the end of the text, so a caller that wants another
  // selection must set it afterwards, as setText does.
  withReadOnlyLifted([&] { plat::TXNSetSelection(fText, plat::kTXNEndOffset, plat::kTXNEndOffset); });
  if (fScrollView) {
    // Tells the scroll view that the size or position of its contents changed, so that it brings
    // its bar up to date. If the event can't be created, just this step is skipped.
    plat::EventPtr changed;
    if (plat::CreateEvent(plat::kEventClassScrollable, plat::kEventScrollableInfoChanged, 0, changed) == 0) {
      plat::SendEventToEventTarget(changed.get(), plat::GetControlEventTarget(fScrollView));
    }
  }
  redraw(false);
}

// Sets the alignment again after the text or the size changed. It doesn't lift the read-only lock
// itself, so callers wrap it in withReadOnlyLifted. It acts on single-line fields that have been
// given bounds.
void MacOS_EditTextWidget::applyJustificationIfNeeded() {
  if (!fMultiline && fJustification != 1 && hasExplicitBounds() && fText) {
    const uint32_t tag = plat::kTXNJustificationTag;
    const uint32_t value = static_cast<uint32_t>(fJustification);
    plat::TXNSetTXNObjectControls(fText, false, 1, &tag, &value);
  }
}

void MacOS_EditTextWidget::setJustification(int32_t justification) {
  // The text groups hand the layout's alignment codes.
  fJustification = justification == kAlignCenter  ? int32_t(plat::kTXNCenter)
                   : justification == kAlignRight ? int32_t(plat::kTXNFlushRight)
                   : justification == kAlignLeft  ? int32_t(plat::kTXNFlushLeft)
                                                  : 0;
  if (fText) {
    withReadOnlyLifted([&] {
      const uint32_t tag = plat::kTXNJustificationTag;
      const uint32_t value = static_cast<uint32_t>(fJustification);
      plat::TXNSetTXNObjectControls(fText, false, 1, &tag, &value);
    });
  }
  redraw(false);
}

bool MacOS_EditTextWidget::isVisible() {
  // Latent visibility is the pane's own setting, so a field inside a hidden parent still reports
  // what setVisible last gave it.
  return fPane ? plat::HIViewIsLatentlyVisible(fPane) : MacOS_HIViewWidget::isVisible();
}

void MacOS_EditTextWidget::setVisible(bool visible) {
  if (!fPane) {
    MacOS_HIViewWidget::setVisible(visible);
    return;
  }
  plat::SetControlVisibility(fPane, visible, false);
  redraw(false);
}

// Text ---------------------------------------------------------------------------------------------

String MacOS_EditTextWidget::getText() {
  std::u16string units;
  if (fText) {
    plat::TXNGetData(fText, 0, plat::kTXNEndOffset, units);
  }
  return String(std::move(units));
}

void MacOS_EditTextWidget::setText(const String& text) {
  if (!fText) {
    return;
  }
  // Replaces the whole text, from 0 to the end. A failure throws out of the block after the lock
  // is restored, and the steps below don't run.
  withReadOnlyLifted([&] {
    const std::u16string& units = text.units();
    throwIfOSError(plat::TXNSetData(fText, units.data(), units.size(), 0, plat::kTXNEndOffset));
  });
  updateScrollInfo();
  withReadOnlyLifted([&] { applyJustificationIfNeeded(); });
  // Must follow updateScrollInfo, which moves the caret to the end. The count is then reset, so
  // text set by the program is not reported later as the user's change.
  setSelection(0, 0);
  resetChangeCount();
  redraw(false);
}

void MacOS_EditTextWidget::getSelection(int32_t& start, int32_t& end) {
  plat::TXNOffset s = 0;
  plat::TXNOffset e = 0;
  if (fText) {
    plat::TXNGetSelection(fText, &s, &e);
  }
  start = static_cast<int32_t>(s);
  end = static_cast<int32_t>(e);
}

void MacOS_EditTextWidget::setSelection(int32_t start, int32_t end) {
  if (!fText) {
    return;
  }
  // Negative offsets count as 0: a call with -3 and 5 selects from 0 to 5. The clamping comes
  // before the cast, which would turn a negative number into a huge unsigned offset.
  throwIfOSError(plat::TXNSetSelection(fText, static_cast<plat::TXNOffset>(std::max(start, 0)),
                                       static_cast<plat::TXNOffset>(std::max(end, 0))));
  plat::TXNShowSelection(fText, false);
}

void MacOS_EditTextWidget::selectAll() {
  if (fText) {
    plat::TXNSetSelection(fText, 0, plat::TXNDataSize(fText));
  }
}

// Puts the caret at the start of the old selection. An empty selection is left alone.
void MacOS_EditTextWidget::collapseSelection() {
  if (fText && !plat::TXNIsSelectionEmpty(fText)) {
    plat::TXNOffset start = 0;
    plat::TXNOffset end = 0;
    plat::TXNGetSelection(fText, &start, &end);
    plat::TXNSetSelection(fText, start, start);
  }
}

// Changes --------------------------------------------------------------------------------------------

bool MacOS_EditTextWidget::isTextChanged() {
  if (fChangePending) {
    return true;
  }
  uint32_t count = 0;
  if (fText && plat::TXNGetCountForActionType(fText, plat::kTXNActionCountOfTextChanges, &count) == 0 && count) {
    if (fLastKey == kReturnKey || fLastKey == kTabKey) {
      plat::TXNClearCountForActionType(fText, plat::kTXNActionCountOfTextChanges);
    } else {
      fChangePending = true;
    }
  }
  return fChangePending;
}

bool MacOS_EditTextWidget::noteTextChange(const KeyState* keys) {
  if (!fEditable) {
    return false;
  }
  // Command-V counts as a change whatever the text object's count says. Callers without a key at
  // hand pass null and rely on the count alone.
  const bool paste = keys && keys->getKeyCode() == kKeyV && keys->isCommandOnly();
  const bool changed = isTextChanged() || paste;
  fChangePending = fChangePending || changed;
  return changed;
}

void MacOS_EditTextWidget::resetChangeCount() {
  fChangePending = false;
  if (fText) {
    plat::TXNClearCountForActionType(fText, plat::kTXNActionCountOfTextChanges);
  }
  // 255 matches neither Return nor Tab, so isTextChanged treats the next counted change as an
  // edit. Code that still needs the last key must put it back after this call.
  fLastKey = 255;
}

// Reports an edit in progress: both properties are updated before the script's handler runs. The
// pending state is untouched, so "onChange" can still follow when the edit is finished.
void MacOS_EditTextWidget::changeNotification() {
  updateProperty(MemberID("text"));
  updateProperty(MemberID("tslc"));
  callScriptHandlerByName(String("onChanging"));
}

void MacOS_EditTextWidget::notify(const String& eventName, const Array& arguments) {
  if (eventName == String("onChange")) {
    // Reset before the script runs: if its handler moves the focus, the focus-loss branch of
    // handleControlEvent finds nothing pending and doesn't send "onChange" a second time.
    resetChangeCount();
    callScriptHandlerByName(String("onChange"));
    return;
  }
  MacOS_HIViewWidget::notify(eventName, arguments);
}

// Ends an edit without waiting for the focus to leave. Fields where Enter signals the change are
// left out and keep their pending state.
void MacOS_EditTextWidget::commitPendingEdit() {
  if (isTextChanged() && !fEnterSignalsChange) {
    resetChangeCount();
    callScriptHandlerByName(String("onChange"));
  }
}

// Focus ---------------------------------------------------------------------------------------------

bool MacOS_EditTextWidget::isKeyboardFocusable() {
  return fEditable && MacOS_HIViewWidget::isKeyboardFocusable();
}

void MacOS_EditTextWidget::setFocus(bool take) {
  if (ownsNativeControl() && fText) {
    // Gaining focus selects the whole text and losing it leaves a bare caret, done before the base
    // class moves the focus. Wrapped host views keep their selection.
    if (take) {
      selectAll();
    } else {
      collapseSelection();
    }
  }
  MacOS_HIViewWidget::setFocus(take);
}

// Keys ------------------------------------------------------------------------------------------------

bool MacOS_EditTextWidget::isTabNavigationKey(const KeyState& keys) {
  // Tab with other modifiers, such as Option, is not navigation and goes on as ordinary input.
  return keys.getKeyCode() == kTabKey && (keys.hasNoModifiers() || keys.isShiftOnly());
}

// True means the key is dealt with and must not go further. Paste and cut in a read-only field
// return false, which leaves the key to the caller's remaining steps; copy works there too.
bool MacOS_EditTextWidget::handleCommandKey(const KeyState& keys, CarbonUIEvent& event) {
  if (!keys.isCommandOnly()) {
    return false;
  }
  const int32_t code = keys.getKeyCode();
  if (code != kKeyV && code != kKeyX && code != kKeyC) {
    return false;
  }
  if (!fText) {
    return event.passOn() == 0;
  }
  if (code == kKeyV) {
    if (!fEditable) {
      return false;
    }
    if (plat::TXNIsScrapPastable()) {
      plat::TXNPaste(fText);
    }
  } else if (code == kKeyX) {
    if (!fEditable) {
      return false;
    }
    // A password never reaches the clipboard: nothing is cut.
    if (!fNoEcho) {
      plat::TXNCut(fText);
      // Sets font and colour again on what remains after the cut.
      if (auto* state = dynamic_cast<MacOS_HIViewWidgetGState*>(getGState())) {
        state->applyControlFont();
      }
    }
  } else if (!fNoEcho) {
    plat::TXNCopy(fText);
    // Clears the count so that a copy is not taken for an edit by the noteTextChange call that
    // follows in handleInputCharEvent.
    plat::TXNClearCountForActionType(fText, plat::kTXNActionCountOfTextChanges);
  }
  return true;
}

bool MacOS_EditTextWidget::handleInputCharEvent(NativeEvent& event, const KeyState& keys) {
  auto& carbon = static_cast<CarbonUIEvent&>(event);
  // Recorded before anything else, because isTextChanged and the focus-loss check decide by the
  // last key.
  fLastKey = keys.getKeyCode();
  if (isTabNavigationKey(keys)) {
    setFocus(false);
    // The first argument is true for Tab and false for Shift-Tab. This field gives up its focus
    // first.
    moveFocusFromHere(!keys.isShiftOnly(), true);
    return true;
  }
  if (fLastKey == kReturnKey && !keys.isControlOnly()) {
    callScriptHandlerByName(String("onEnterKey"));
    // fLastKey is already Return here, so this finds edits noted by earlier keys. Type "a" and
    // press Return: the "a" set fChangePending, so "onEnterKey" is followed by "onChange".
    if (isTextChanged()) {
      resetChangeCount();
      // resetChangeCount has just set this to 255. Return is put back because the focus-loss check
      // asks for it when Enter signals the change.
      fLastKey = kReturnKey;
      callScriptHandlerByName(String("onChange"));
    }
    MacOS_HIViewWidget::handleInputCharEvent(event, keys);
    return true;
  }
  // The selection before the key is kept to recognise keys that move the caret without changing
  // text.
  int32_t before = 0;
  int32_t beforeEnd = 0;
  getSelection(before, beforeEnd);
  if (keys.isCommandOnly()) {
    if (handleCommandKey(keys, carbon)) {
      if (noteTextChange(&keys)) {
        changeNotification();
      }
      return true;
    }
  } else if (carbon.passOn() != 0 && fEditable) {
    // The text view's own handler hands the key to the text.
    if (ElementBase* element = getElement()) {
      element->logWarningOrError(
          String("MacOS_EditTextWidget::handleInputCharEvent did not handle input character"), true);
    }
  }
  int32_t after = 0;
  int32_t afterEnd = 0;
  getSelection(after, afterEnd);
  if (noteTextChange(&keys)) {
    changeNotification();
    redraw(false);
    return true;
  }
  // No edit, but the caret or selection moved: the key did its work and needs a redraw, not a
  // notification. With neither, the base class gets its turn.
  if (after != before || afterEnd != beforeEnd) {
    redraw(false);
    return true;
  }
  return MacOS_HIViewWidget::handleInputCharEvent(event, keys);
}

int32_t MacOS_EditTextWidget::handleTextInputEvent(CarbonUIEvent& event) {
  plat::EventRef e = event.event();
  if (e->Kind() == plat::kEventTextInputUnicodeForKeyEvent) {
    const KeyState keys = keysOf(event);
    return handleInputCharEvent(event, keys) ? 0 : plat::eventNotHandledErr;
  }
  if (e->Kind() == plat::kEventTextInputUpdateActiveInputArea) {
    return handleInputAreaUpdate(event) ? 0 : plat::eventNotHandledErr;
  }
  return plat::eventNotHandledErr;
}

int32_t MacOS_EditTextWidget::handleKeyboardEvent(CarbonUIEvent& event) {
  // The moving keys reach the text after the key listeners.
  const int32_t status = MacOS_HIViewWidget::handleKeyboardEvent(event);
  if (status == 0) {
    redraw(false);
  }
  return status;
}

// Handles text delivered by an input method. Returning false leaves the event unhandled, so
// unfinished input, or an event lacking a parameter, causes no change notification.
bool MacOS_EditTextWidget::handleInputAreaUpdate(CarbonUIEvent& event) {
  plat::EventRef e = event.event();
  std::u16string units;
  uint32_t fixed = 0;
  if (!e->GetParameter(plat::kEventParamTextInputSendText, units) ||
      !e->GetParameter(plat::kEventParamTextInputSendFixLen, fixed) || fixed != units.size()) {
    return false; // still being composed
  }
  // The text has to take the input before noteTextChange can find it in the change count.
  if (event.passOn() != 0) {
    return false;
  }
  if (noteTextChange(nullptr)) {
    changeNotification();
  }
  redraw(false);
  return true;
}

// Covers paste and cut sent as commands, which don't come through handleInputCharEvent. The text
// view carries out the command first; then the font and colour are set again and the script is
// told.
int32_t MacOS_EditTextWidget::handleCommandEvent(CarbonUIEvent& event) {
  plat::EventRef e = event.event();
  plat::HICommand command{};
  if (e->Kind() != 1 || !e->GetParameter(plat::kEventParamDirectObject, command) ||
      (command.commandID != plat::FourCharCode("past") && command.commandID != plat::FourCharCode("cut "))) {
    return plat::eventNotHandledErr;
  }
  if (event.passOn() != 0) {
    return plat::eventNotHandledErr;
  }
  if (auto* state = dynamic_cast<MacOS_HIViewWidgetGState*>(getGState())) {
    state->applyControlFont();
  }
  changeNotification();
  return 0;
}

// Control events ----------------------------------------------------------------------------------------

int32_t MacOS_EditTextWidget::handleControlEvent(CarbonUIEvent& event) {
  plat::EventRef e = event.event();
  switch (e->Kind()) {
  case plat::kEventControlClick: {
    // The focus event can arrive while the click is still being handled. The flag stops that event
    // from selecting all the text, which would undo the caret position the click gives. The guard
    // clears it on exceptions as well.
    fClicking = true;
    struct Clear {
      bool& flag;
      ~Clear() { flag = false; }
    } clear{fClicking};
    MacOS_HIViewWidget::handleControlEvent(event);
    // The text view's own handling of the click decides the status; the base class's result is not
    // used.
    const int32_t status = event.passOn();
    redraw(false);
    return status;
  }
  case plat::kEventControlSetFocusPart: {
    const int32_t status = MacOS_HIViewWidget::handleControlEvent(event);
    // Part 0 means the focus is leaving, and a missing parameter reads the same way.
    uint32_t part = 0;
    e->GetParameter(plat::kEventParamControlPart, part);
    if (part != 0) {
      if (!fClicking) {
        selectAll();
      }
      // On the first focus, changes counted before the user could type are dropped.
      if (fFirstFocus) {
        fFirstFocus = false;
        resetChangeCount();
      }
    } else {
      collapseSelection();
    }
    redraw(false);
    // Leaving the field finishes the edit. When Enter signals the change, the last key must also
    // have been Return: typing "a" and clicking elsewhere sends nothing. The key is tested before
    // resetChangeCount overwrites it.
    if (part == 0 && isTextChanged() && !(fEnterSignalsChange && fLastKey != kReturnKey)) {
      resetChangeCount();
      callScriptHandlerByName(String("onChange"));
    }
    return status;
  }
  default:
    return MacOS_HIViewWidget::handleControlEvent(event);
  }
}

// Brings the text view's colours up to date just before it draws. The unhandled status is returned
// on purpose, so that the text view goes on to draw itself; any other status from the base class
// ends the work here.
int32_t MacOS_EditTextWidget::handleDraw(CarbonUIEvent& event) {
  const int32_t status = MacOS_HIViewWidget::handleDraw(event);
  if (status != plat::eventNotHandledErr) {
    return status;
  }
  UIWidgetGState* state = getGState();
  plat::ControlRef view = getContentView();
  ColorRecord background;
  // The caches limit the native calls to real colour changes, for example when the window goes
  // inactive and the state supplies another colour.
  if (state && view && state->getBackground(isActiveAndEnabled(), background) &&
      !sameColour(background, fBackgroundCache)) {
    fBackgroundCache = background;
    if (background.hasColor) {
      const plat::RGBColor rgb = rgbOf(background);
      plat::HITextViewSetBackgroundColor(view, &rgb);
    }
  }
  ColorRecord foreground;
  if (state && fText && state->getForeground(isActiveAndEnabled(), foreground) &&
      !sameColour(foreground, fForegroundCache)) {
    fForegroundCache = foreground;
    if (foreground.hasColor) {
      withReadOnlyLifted([&] { plat::TXNSetTextColor(fText, rgbOf(foreground)); });
    }
  }
  return status;
}

int32_t MacOS_EditTextWidget::handleTrackingAreaEvent(CarbonUIEvent& event) {
  const int32_t status = MacOS_HIViewWidget::handleTrackingAreaEvent(event);
  // Read-only fields leave the cursor alone. In editable ones, kind 23 gives the I-beam and any
  // other kind brings back the arrow.
  if (!fEditable) {
    return status;
  }
  plat::SetThemeCursor(event.event()->Kind() == 23 ? plat::kThemeIBeamCursor : plat::kThemeArrowCursor);
  return 0;
}

// The pane ------------------------------------------------------------------------------------------------

plat::OSStatus MacOS_EditTextWidget::paneHandler(plat::EventHandlerCallRef call, plat::EventRef event,
                                                 void* widget) {
  // The toolbox calls this through a plain function pointer, and a C++ exception must not pass
  // through its frames, so it becomes an error status.
  try {
    return static_cast<MacOS_EditTextWidget*>(widget)->handlePaneEvent(call, event);
  } catch (...) {
    return -9868;
  }
}

int32_t MacOS_EditTextWidget::handlePaneEvent(plat::EventHandlerCallRef call, plat::EventRef event) {
  if (event->Class() == plat::kEventClassControl) {
    switch (event->Kind()) {
    case plat::kEventControlDraw: {
      // The contents are drawn first, so the frame and focus ring end up on top of them.
      const int32_t status = plat::CallNextEventHandler(call, event);
      plat::ControlRef pane = fPane;
      plat::CGrafPtr port = pane ? plat::GetWindowPort(plat::GetControlOwner(pane)) : nullptr;
      if (!port) {
        return status;
      }
      const plat::CtlRect b = plat::GetControlBounds(pane);
      if (b.right <= b.left || b.bottom <= b.top) {
        return status;
      }
      plat::WindowRef window = plat::GetControlOwner(pane);
      // The focus belongs to the text view, not to the pane that draws the ring, so it is compared
      // with the content view.
      const bool focused = isActiveAndEnabled() && fEditable && plat::GetKeyboardFocus(window) == getContentView();
      // The theme calls take rectangles with 16-bit sides. Clamping keeps a far-off edge at the
      // limit, 40000 becoming 32767, where a bare cast would wrap it to a negative number.
      auto s16 = [](int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767)); };
      if (fBordered) {
        const plat::Rect r{s16(b.top + 1), s16(b.left + 1), s16(b.bottom - 1), s16(b.right - 1)};
        plat::DrawThemeEditTextFrame(port, r, isActiveAndEnabled() ? plat::kThemeStateActive
                                                                   : plat::kThemeStateInactive);
        if (focused) {
          plat::DrawThemeFocusRect(port, r, true);
        }
      } else if (focused) {
        plat::DrawThemeFocusRect(port, plat::Rect{s16(b.top), s16(b.left), s16(b.bottom), s16(b.right)}, true);
      }
      return status;
    }
    case plat::kEventControlDispose: {
      // The pane is already being destroyed, so the widget lets go of it without disposing, then
      // lets the disposal continue.
      detachPane(false);
      return plat::CallNextEventHandler(call, event);
    }
    default:
      return plat::eventNotHandledErr;
    }
  }
  if (event->Class() == plat::kEventClassMouse) {
    // Mouse events on the pane, such as over the border outside the text view, take the same route
    // as those of the widget's own view.
    CarbonUIEvent wrapped(true, call, event, fPane);
    return handleMouseEvent(wrapped);
  }
  return plat::eventNotHandledErr;
}

} // namespace Wendlin
