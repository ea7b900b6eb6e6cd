//===- platform/ctl/PlatCtl.cpp - Our own controls in windows -------------===//
#include "platform/ctl/PlatCtl.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <utility>
#include <vector>

#include "platform/ctl/PlatCtlInternal.h"
#include "platform/ctl/PlatCtlTesting.h"
#include "platform/ctl/PlatDataBrowser.h"
#include "platform/menu/PlatMenu.h"
#include "platform/port/PlatPort.h"
#include "platform/text/PlatFont.h"
#include "platform/theme/PlatTheme.h"
#include "platform/theme/PlatThemeControls.h"
#include "platform/txn/PlatTxn.h"

namespace plat {

// The step the tests set in place of the pointer (PlatCtlTesting.cpp).
ControlTrackStep gControlTrackStep;

// One control of any kind; procID decides which of the later fields matter. It lives from
// NewControl to DisposeControl, and its handle is a bare pointer, so a handle from outside is
// looked up with Known before it is read.
struct Control {
  WindowRef window = nullptr;
  // Counted from the window's port, not from the super control. A child whose frame starts at left
  // 10 in a super at left 100 has bounds.left 110; HIViewGetFrame and HIViewSetFrame convert
  // between the two.
  CtlRect bounds;
  std::string title;
  bool visible = false;
  bool active = true;
  bool isDefault = false;
  // Pin keeps minimum <= value <= maximum. The value is an item number for a pop-up button and a
  // tab number for a tabs control, both counted from 1, so 0 there means nothing is chosen.
  int32_t value = 0, minimum = 0, maximum = 0, viewSize = 0;
  int16_t procID = 0;
  // The part shown as pressed. For a tabs control it is the number of the tab, compared with the
  // tab's place in DrawTabs.
  int16_t hilite = 0;
  uint32_t refCon = 0;
  ControlFontStyleRec font;
  std::map<std::pair<uint32_t, uint32_t>, std::vector<uint8_t>> properties;
  EventTargetRef target = nullptr;
  // The two ends of one link: a control with a super is in that super's children. EmbedControl and
  // DisposeControl change both ends together. Later children lie in front of earlier ones.
  ControlRef super = nullptr;
  std::vector<ControlRef> children;
  // Events carry this number in place of the pointer. Numbers start at 1 and 0 stands for no
  // control, so an event that outlives its control finds nothing instead of a stale address.
  uint32_t serial = 0;
  bool embeds = false; ///< a view of a registered class
  bool multiline = false;
  bool indeterminate = false; ///< a progress bar's
  bool toggles = false;       ///< a bevel button's toggle behaviour
  bool noEmbedding = false;   ///< embedding taken away (HIViewChangeFeatures)
  bool tracksPresses = false; ///< a user pane tracked as a button
  ControlColorProcPtr colorProc = nullptr; ///< asked for the text colour
  TXNObject txn = nullptr; ///< a text view's object (owned)
  bool filled = false;     ///< a text view fills its background
  RGBColor background;
  uint32_t scrollOptions = 0; ///< a scroll view's
  MenuRef menu = nullptr;     ///< a pop-up button's own (owned)
  struct Tab {
    std::string name;
    bool enabled = true;
  };
  std::vector<Tab> tabs; ///< a tabs control's, one per step of its maximum
};

namespace {

constexpr int32_t kBarWidth = 15;   // arrows are as long as the bar is wide
constexpr int32_t kMinThumb = 16;
constexpr int32_t kSliderThumb = 11; // along the track
constexpr int32_t kTabRowHeight = 20;
constexpr int32_t kTabRowInset = 8;
constexpr int32_t kTabContentInset = 6;

// Every live control, in creation order per window (later ones in front).
std::vector<ControlRef>& AllControls() {
  static std::vector<ControlRef> all;
  return all;
}
// The focused control of each window; a window without an entry has no focus. DisposeControl takes
// its control out, so that no entry is left pointing at freed memory.
std::map<WindowRef, ControlRef>& Focus() {
  static std::map<WindowRef, ControlRef> focus;
  return focus;
}
// While a test has set a step it replaces the event loop in the tracking code; an empty function
// means the real pointer is followed.
ControlTrackStep& TestStep() { return gControlTrackStep; }

// Compares addresses and reads nothing through c, so it may be asked about a control that is
// already deleted. Code that has sent an event or called an action asks again afterwards, since a
// handler may have disposed of the control.
bool Known(ControlRef c) {
  return c != nullptr && std::find(AllControls().begin(), AllControls().end(), c) !=
                             AllControls().end();
}

// The maximum is raised first because std::clamp is undefined when its low bound lies above its
// high one. Minimum 5, maximum 3 and value 9 become 5, 5 and 5.
void Pin(Control& c) {
  if (c.maximum < c.minimum)
    c.maximum = c.minimum;
  c.value = std::clamp(c.value, c.minimum, c.maximum);
}

// Left and top count as inside, right and bottom do not, so two rectangles that share an edge
// never both claim a point. A width from 0 to 10 takes 9 but not 10.
bool Inside(const CtlRect& r, Point p) {
  return p.h >= r.left && p.h < r.right && p.v >= r.top && p.v < r.bottom;
}
bool Empty(const CtlRect& r) { return r.left >= r.right || r.top >= r.bottom; }

uint32_t gNextSerial = 1;

// The list of event types is a copy, so the one passed to RegisterControlClass need not outlive
// that call.
struct ControlClass {
  EventHandlerProcPtr handler;
  std::vector<EventTypeSpec> types;
};
std::map<std::string, ControlClass>& Classes() {
  static std::map<std::string, ControlClass> classes;
  return classes;
}

// Control bounds have 32 bits and a Rect has 16. Clamping turns 40000 into 32767, where a plain
// cast would wrap it to -25536 and turn the rectangle inside out.
Rect ToRect(const CtlRect& b) {
  auto s16 = [](int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767)); };
  return Rect{s16(b.top), s16(b.left), s16(b.bottom), s16(b.right)};
}

/// The port's text font set to the control's for f, put back afterwards.
class ControlFontScope {
public:
  // A size of 0 or less means none was set, and 13 is used. The scope must end before the port is
  // used for anything else, as the old font comes back in the destructor.
  ControlFontScope(CGrafPtr port, const Control& c) : fPort(port), fSaved(GetTextState(port)) {
    TextFont(port, c.font.font);
    TextSize(port, c.font.size > 0 ? c.font.size : 13);
    TextFace(port, c.font.style);
  }
  ~ControlFontScope() {
    TextFont(fPort, fSaved.font);
    TextSize(fPort, fSaved.size);
    TextFace(fPort, fSaved.face);
  }
  ControlFontScope(const ControlFontScope&) = delete;
  ControlFontScope& operator=(const ControlFontScope&) = delete;

private:
  CGrafPtr fPort;
  TextState fSaved;
};

/// A multi-line text as the text layout breaks it: its line ends (CR LF,
/// CR, LF) become line separators.
std::string LaidOutLines(const std::string& text) {
  // CR LF is looked for first, so that it yields one separator and not two: "a\r\nb\rc" has two
  // breaks, not three. The length in bytes changes, so offsets into the result do not fit the
  // title.
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
        ++i;
      out += "\u2028";
    } else {
      out += text[i];
    }
  }
  return out;
}

/// Static texts, group boxes and separators, in the theme's colours.
void DrawPlainKind(CGrafPtr port, const Control& c) {
  const uint32_t state = c.active ? kThemeStateActive : kThemeStateInactive;
  const Rect r = ToRect(c.bounds);
  switch (c.procID) {
  case kControlStaticTextProc: {
    ControlFontScope font(port, c);
    RGBColor saved, text;
    GetForeColor(port, &saved);
    GetThemeTextColor(c.active ? 1 : 2, &text);
    RGBForeColor(port, text);
    // Called after the theme's colour is set, so that the procedure can replace it for this text;
    // the port's former colour returns after drawing.
    if (c.colorProc)
      c.colorProc(const_cast<ControlRef>(&c), kControlMsgApplyTextColor, 32, true);
    // Without this bit in the flags the style's own just is ignored and the default applies.
    const int16_t just = c.font.flags & 0x40 ? c.font.just : static_cast<int16_t>(teFlushDefault);
    DrawThemeTextBox(port, c.multiline ? LaidOutLines(c.title) : c.title, r, c.multiline, just);
    RGBForeColor(port, saved);
    break;
  }
  case kControlGroupBoxTextTitleProc: {
    Rect box = r;
    // The frame starts 8 lower so that its top line runs through the middle of the title, which
    // has a box 16 high from the control's top. An untitled group uses its whole height.
    if (!c.title.empty())
      box.top = static_cast<int16_t>(box.top + 8);
    DrawThemePrimaryGroup(port, box, state);
    if (!c.title.empty()) {
      ControlFontScope font(port, c);
      DrawThemeTextBox(port, c.title,
                       Rect{r.top, static_cast<int16_t>(r.left + 10), static_cast<int16_t>(r.top + 16),
                            r.right},
                       false, teFlushDefault);
    }
    break;
  }
  case kControlSeparatorLineProc: DrawThemeSeparator(port, r, state); break;
  default: break;
  }
}

// The tabs' rectangles in order, each label's width and 20 more.
std::vector<CtlRect> TabRects(const Control& c) {
  // Worked out anew on each call from the present names and font; drawing, hit testing and
  // GetTabBounds share it and so agree. With bounds.left 10 and labels 30 and 40 wide, the tabs
  // span 18 to 68 and 68 to 128. A tab without a name, or a window without a port, gives a width
  // of 20.
  std::vector<CtlRect> out;
  CGrafPtr port = GetWindowPort(c.window);
  int32_t x = c.bounds.left + kTabRowInset;
  for (const Control::Tab& tab : c.tabs) {
    int32_t w = 0, h = 0;
    if (port != nullptr && !tab.name.empty()) {
      ControlFontScope font(port, c);
      if (!GetThemeTextDimensions(port, tab.name, -1, &w, &h))
        w = 0;
    }
    out.push_back(CtlRect{c.bounds.top, x, c.bounds.top + kTabRowHeight, x + w + 20});
    x += w + 20;
  }
  return out;
}

// The pane fills the bounds below the row of tabs and is drawn first, so the tabs lie over its
// upper edge.
void DrawTabs(CGrafPtr port, const Control& c, const ThemeControlLook& look) {
  const CtlRect& b = c.bounds;
  DrawThemeTabPane(port, b.left, b.top + kTabRowHeight, b.right, b.bottom, c.active);
  const std::vector<CtlRect> rects = TabRects(c);
  for (size_t i = 0; i < rects.size(); ++i) {
    const CtlRect& r = rects[i];
    // Tabs count from 1, so a value of 0 shows none of them as chosen.
    const int32_t part = static_cast<int32_t>(i) + 1;
    // The rectangles run left to right, so nothing after the first tab that starts past the edge
    // can show. A tab that merely crosses the edge is cut there.
    if (r.left >= b.right)
      break;
    DrawThemeTab(port, r.left, r.top + 2, std::min(r.right, b.right), r.bottom, c.tabs[i].name, part == c.value,
                 part == c.hilite, c.tabs[i].enabled, look);
  }
}

// A pop-up button with its own menu: the button and the chosen item's text
// inside its margins.
void DrawOwnedPopup(CGrafPtr port, const Control& c) {
  const Rect r = ToRect(c.bounds);
  const uint32_t state = !c.active ? kThemeStateInactive
                         : c.hilite != kControlNoPart ? kThemeStatePressed
                                                        : kThemeStateActive;
  DrawThemeButton(port, r, kThemePopupButton, state, 0);
  // The value may be 0, may lie past the end of a menu that has since become shorter, or may stand
  // on a separator. The button then stays without text.
  if (c.value < 1 || c.value > CountMenuItems(c.menu) || IsSeparator(c.menu, MenuItemIndex(c.value)))
    return;
  int16_t outset[4], inset[4];
  GetThemeButtonMargins(kThemePopupButton, state, 0, outset, inset);
  ControlFontScope font(port, c);
  RGBColor saved, text;
  GetForeColor(port, &saved);
  GetThemeTextColor(c.active ? 1 : 2, &text);
  RGBForeColor(port, text);
  // As used here the insets come in the order left, top, right, bottom, while Rect takes top,
  // left, bottom, right.
  const Rect inside{static_cast<int16_t>(r.top + inset[1]), static_cast<int16_t>(r.left + inset[0]),
                    static_cast<int16_t>(r.bottom - inset[3]), static_cast<int16_t>(r.right - inset[2])};
  DrawThemeTextBox(port, GetMenuItemText(c.menu, MenuItemIndex(c.value)), inside, false, teFlushDefault);
  RGBForeColor(port, saved);
}

// The longer side decides the direction, for scroll bars and sliders alike; a square counts as
// horizontal.
bool CtlVertical(const Control& c) {
  return c.bounds.bottom - c.bounds.top > c.bounds.right - c.bounds.left;
}

/// The text object's view is the text view's bounds; the destination
/// keeps its offset from the view and the view's width.
void SyncTextView(Control& c) {
  // Does nothing when the rectangles already agree, so it can run ahead of each event and each
  // drawing. A text scrolled by 40 has its destination 40 above the view; moving the view's top
  // from 0 to 100 puts the destination at 60, and it is still scrolled by 40.
  if (c.txn == nullptr)
    return;
  Rect view, dest;
  TXNGetRectBounds(c.txn, &view, &dest, nullptr);
  const Rect now = ToRect(c.bounds);
  if (view.top == now.top && view.left == now.left && view.bottom == now.bottom && view.right == now.right)
    return;
  // A view that had no area yet showed nothing to scroll to.
  const bool unplaced = view.bottom <= view.top || view.right <= view.left;
  const int32_t dv = unplaced ? 0 : dest.top - view.top, dh = unplaced ? 0 : dest.left - view.left;
  auto s16 = [](int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767)); };
  const Rect moved{s16(now.top + dv), s16(now.left + dh), s16(now.bottom + dv),
                   s16(now.left + dh + (now.right - now.left))};
  TXNSetRectBounds(c.txn, &now, &moved, false);
}
// Walks the whole tree, because moving a view also moves the text views embedded at any depth in
// it.
void SyncTextViews(Control& c) {
  SyncTextView(c);
  for (ControlRef child : c.children)
    SyncTextViews(*child);
}

/// The first text view in the tree below c.
ControlRef FirstTextView(const Control& c) {
  // Depth first: a text view nested in the first child is found before one that is the second
  // child itself. Null means there is none.
  for (ControlRef child : c.children) {
    if (child->txn != nullptr)
      return child;
    if (ControlRef inner = FirstTextView(*child))
      return inner;
  }
  return nullptr;
}

/// A scroll view's bar: along its right (vertical) or bottom edge.
CtlRect ScrollViewBar(const Control& c) {
  // When both directions are asked for, the vertical bar wins and there is no horizontal one.
  CtlRect bar = c.bounds;
  if (c.scrollOptions & kHIScrollViewOptionsVertScroll)
    bar.left = bar.right - kBarWidth;
  else
    bar.top = bar.bottom - kBarWidth;
  return bar;
}

// Rectangles that do not meet give one with its edges crossed, which Empty reports as empty and
// which differs from either input.
CtlRect Intersect(const CtlRect& a, const CtlRect& b) {
  return CtlRect{std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
                 std::min(a.right, b.right)};
}

/// The scroll bar of a scroll view, where every super view shows it: its
/// range is how far the text reaches past the view, its value how far it
/// is scrolled.
void DrawScrollView(CGrafPtr port, const Control& c) {
  if (!(c.scrollOptions & (kHIScrollViewOptionsVertScroll | kHIScrollViewOptionsHorizScroll)))
    return;
  const CtlRect bar = ScrollViewBar(c);
  CtlRect shown = bar;
  // Each super's bounds cut the bar in turn. A bar that is hidden even in part is left out
  // altogether, not drawn as a fragment.
  for (ControlRef s = c.super; s != nullptr; s = s->super)
    shown = Intersect(shown, s->bounds);
  if (!(shown == bar))
    return; // clipped away by a super view (a field that does not scroll)
  // A temporary scroll bar that lends its fields to the geometry code. Its maximum stays 0 without
  // a text view below c, which draws a bar with no thumb and inactive.
  Control probe;
  probe.bounds = bar;
  probe.procID = kControlScrollBarLiveProc;
  probe.active = c.active;
  const bool vertical = c.scrollOptions & kHIScrollViewOptionsVertScroll;
  if (ControlRef text = FirstTextView(c)) {
    Rect view, dest, laid;
    TXNGetRectBounds(text->txn, &view, &dest, &laid);
    // A text laid out 500 high in a view 200 high gives a maximum of 300 and a view size of 200;
    // scrolled down by 120, the value is 120. A text shorter than its view gives a maximum of 0.
    const int32_t shownLength = vertical ? view.bottom - view.top : view.right - view.left;
    const int32_t length = vertical ? laid.bottom - laid.top : laid.right - laid.left;
    probe.maximum = std::max(0, length - shownLength);
    probe.viewSize = shownLength;
    probe.value = std::clamp(vertical ? view.top - dest.top : view.left - dest.left, 0, probe.maximum);
  }
  // The geometry of a scroll bar is its own: lay out a stand-alone copy.
  AllControls().push_back(&probe);
  // GetScrollBarGeometry answers just for controls in the list, so the probe is entered for this
  // one call. It has to be out again before this function returns, since it lives on the stack.
  const ScrollBarGeometry g = GetScrollBarGeometry(&probe);
  AllControls().pop_back();
  ThemeScrollBarPieces p;
  auto put = [](int32_t* out, const CtlRect& r) {
    out[0] = r.left, out[1] = r.top, out[2] = r.right, out[3] = r.bottom;
  };
  put(p.bounds, bar);
  put(p.track, g.track);
  put(p.thumb, g.thumb);
  put(p.up, g.up);
  put(p.down, g.down);
  p.vertical = vertical;
  DrawThemeScrollBarPieces(port, p, kControlNoPart, c.active && probe.maximum > 0);
}

void DrawTextView(CGrafPtr port, Control& c) {
  // The bounds may have changed since the last event, and TXNDraw works from the text object's own
  // rectangles.
  SyncTextView(c);
  if (c.filled) {
    RGBColor saved;
    GetForeColor(port, &saved);
    RGBForeColor(port, c.background);
    Rgn area;
    ShapeRect(&area, ToRect(c.bounds));
    PaintRgn(port, &area);
    RGBForeColor(port, saved);
  }
  Rgn savedClip, clip, view;
  GetClip(port, &savedClip);
  ShapeRect(&view, ToRect(c.bounds));
  // The view narrows the clip already set and does not replace it, so a caller that limits drawing
  // to a smaller area still gets that limit.
  SectRgn(&savedClip, &view, &clip);
  SetClip(port, &clip);
  TXNDraw(c.txn, port);
  SetClip(port, &savedClip);
}

/// A text view's events other than drawing: clicks, focus, keys, text and
/// the wheel.
OSStatus TextViewEvent(Control& c, EventRef event) {
  // Clicks and wheel steps below are measured against the object's rectangles, so these are
  // brought up to date before the event is looked at.
  SyncTextView(c);
  switch (event->Class()) {
  case kEventClassControl:
    if (event->Kind() == kEventControlSetFocusPart) {
      uint32_t part = 0;
      event->GetParameter(kEventParamControlPart, part);
      TXNFocus(c.txn, part != kControlNoPart);
      return noErr;
    }
    if (event->Kind() == kEventControlClick) {
      HIPoint where{};
      uint32_t modifiers = 0, clicks = 1;
      event->GetParameter(kEventParamMouseLocation, where);
      event->GetParameter(kEventParamKeyModifiers, modifiers);
      event->GetParameter(kEventParamClickCount, clicks);
      // SetKeyboardFocus sends a focus event that comes back to this function and reaches
      // TXNFocus, so the object has its focus before the click places the caret. An inactive view
      // takes the click without taking the focus.
      if (c.active && GetKeyboardFocus(c.window) != &c)
        SetKeyboardFocus(c.window, &c, kControlEditTextPart);
      // Point holds v before h, hence y comes first. The click count is raised to at least 1.
      TXNClick(c.txn,
               Point{static_cast<int16_t>(std::lround(where.y)), static_cast<int16_t>(std::lround(where.x))},
               (modifiers & shiftKey) != 0, std::max<uint32_t>(clicks, 1));
      return noErr;
    }
    return eventNotHandledErr;
  case kEventClassKeyboard:
  case kEventClassTextInput: return TXNHandleEvent(c.txn, event);
  case kEventClassMouse: {
    if (event->Kind() != kEventMouseWheelMoved)
      return eventNotHandledErr;
    // The delta travels as an unsigned number and the cast below gives its sign back: a step of 1
    // scrolls 16 towards the start of the text, a step of -1 scrolls 16 towards its end.
    uint32_t delta = 0, axis = 1;
    event->GetParameter(kEventParamMouseWheelDelta, delta);
    event->GetParameter(kEventParamMouseWheelAxis, axis);
    Rect view, dest, laid;
    TXNGetRectBounds(c.txn, &view, &dest, &laid);
    const bool vertical = axis != 0;
    const int32_t lines = -static_cast<int32_t>(delta) * 16;
    const int32_t now = vertical ? view.top - dest.top : view.left - dest.left;
    // The furthest useful scroll, where the end of the text meets the end of the view. It is 0 for
    // a text that fits.
    const int32_t most = std::max(0, vertical ? (laid.bottom - laid.top) - (view.bottom - view.top)
                                              : (laid.right - laid.left) - (view.right - view.left));
    const int32_t to = std::clamp(now + lines, 0, most);
    // At either end the wheel event is passed on as not handled, so that another handler can use
    // it.
    if (to == now)
      return eventNotHandledErr;
    TXNScroll(c.txn, vertical ? to - now : 0, vertical ? 0 : to - now);
    return noErr;
  }
  default: return eventNotHandledErr;
  }
}

// The control's own drawing, the last handler of its target.
OSStatus DefinitionHandler(EventHandlerCallRef, EventRef event, void* data) {
  // NewControl installs this for drawing, and HITextViewCreate installs it a second time for the
  // text view's other events. Those branch off to TextViewEvent; drawing goes on to the switch,
  // where the text view has its own case.
  auto* c = static_cast<ControlRef>(data);
  if (Known(c) && c->txn != nullptr &&
      !(event->Class() == kEventClassControl && event->Kind() == kEventControlDraw))
    return TextViewEvent(*c, event);
  if (event->Class() == kEventClassControl && event->Kind() == kEventControlDraw && Known(c)) {
    // Without a port there is nowhere to draw, and the event still counts as handled.
    CGrafPtr port = GetWindowPort(c->window);
    if (port == nullptr)
      return noErr;
    ThemeControlLook look;
    look.active = c->active;
    look.pressed = c->hilite == kControlButtonPart;
    look.isDefault = c->isDefault;
    look.value = c->value;
    look.font = c->font.font;
    look.size = c->font.size > 0 ? c->font.size : 13;
    look.face = c->font.style;
    const CtlRect& b = c->bounds;
    switch (c->procID) {
    case kControlPushButtonProc:
      DrawThemePushButton(port, b.left, b.top, b.right, b.bottom, c->title, look);
      break;
    case kControlCheckBoxProc:
    case kControlCheckBoxAutoToggleProc:
    case kControlRadioButtonProc:
      DrawThemeCheckMark(port, b.left, b.top, b.right, b.bottom,
                         c->procID == kControlRadioButtonProc, c->title, look);
      break;
    case kControlScrollBarLiveProc: {
      const ScrollBarGeometry g = GetScrollBarGeometry(c);
      ThemeScrollBarPieces p;
      auto put = [](int32_t* out, const CtlRect& r) {
        out[0] = r.left, out[1] = r.top, out[2] = r.right, out[3] = r.bottom;
      };
      put(p.bounds, b);
      put(p.track, g.track);
      put(p.thumb, g.thumb);
      put(p.up, g.up);
      put(p.down, g.down);
      p.vertical = CtlVertical(*c);
      // A bar without a range is drawn as inactive even when the control itself is active,
      // matching TestControl, which finds no part in it.
      DrawThemeScrollBarPieces(port, p, c->hilite, c->active && c->maximum > c->minimum);
      break;
    }
    case kControlStaticTextProc:
    case kControlGroupBoxTextTitleProc:
    case kControlSeparatorLineProc: DrawPlainKind(port, *c); break;
    case kControlTextViewProc: DrawTextView(port, *c); break;
    case kControlProgressBarProc: {
      // Taken in 64 bits, since the distance between two 32-bit limits may not fit in 32. Range 10
      // to 50 with value 20 gives 0.25. A negative fraction marks the indeterminate bar, and an
      // empty range draws as 0 and is not divided by.
      const int64_t range = int64_t(c->maximum) - c->minimum;
      const double fraction =
          c->indeterminate ? -1.0 : range > 0 ? double(int64_t(c->value) - c->minimum) / double(range) : 0.0;
      DrawThemeProgressBar(port, b.left, b.top, b.right, b.bottom, fraction, c->active);
      break;
    }
    case kControlSliderProc: {
      const ScrollBarGeometry g = GetScrollBarGeometry(c);
      const int32_t bounds[4] = {b.left, b.top, b.right, b.bottom};
      const int32_t thumb[4] = {g.thumb.left, g.thumb.top, g.thumb.right, g.thumb.bottom};
      DrawThemeSliderPieces(port, bounds, thumb, CtlVertical(*c), c->hilite == kControlIndicatorPart, c->active);
      break;
    }
    case kControlScrollViewProc: DrawScrollView(port, *c); break;
    case kControlPopupButtonProc:
      if (c->menu != nullptr)
        DrawOwnedPopup(port, *c);
      break;
    case kControlTabSmallProc: DrawTabs(port, *c, look); break;
    case kControlBevelButtonLargeBevelProc: {
      const Rect r{static_cast<int16_t>(b.top), static_cast<int16_t>(b.left), static_cast<int16_t>(b.bottom),
                   static_cast<int16_t>(b.right)};
      const uint32_t state = !c->active ? kThemeStateUnavailable
                             : look.pressed ? kThemeStatePressed
                                            : kThemeStateActive;
      DrawThemeButton(port, r, kThemeBevelButton, state, c->value != 0 ? 1 : 0);
      break;
    }
    default: break;
    }
    // Kinds without a case of their own, such as user panes, paint nothing here; what they show
    // has to come from other handlers of the target.
    return noErr;
  }
  return eventNotHandledErr;
}

// The thumb's start (along the bar) for a value.
int32_t ThumbStartFor(const Control& c, const ScrollBarGeometry& g, int32_t value) {
  // Takes just the length of g.thumb, not its place, so callers first put a thumb of the right
  // length at the track's start. A track from 15 to 185 with a thumb of 20 leaves 150 to travel;
  // value 50 in a range 0 to 100 gives 15 + 75 = 90. An empty range gives the track's start and
  // avoids a division by zero.
  const bool v = CtlVertical(c);
  const int32_t trackStart = v ? g.track.top : g.track.left;
  const int32_t trackLen = v ? g.track.bottom - g.track.top : g.track.right - g.track.left;
  const int32_t thumbLen = v ? g.thumb.bottom - g.thumb.top : g.thumb.right - g.thumb.left;
  const int64_t range = int64_t(c.maximum) - c.minimum;
  if (range <= 0)
    return trackStart;
  return trackStart + static_cast<int32_t>(std::llround(double(trackLen - thumbLen) *
                                                        double(value - c.minimum) / double(range)));
}

// The default step: the loop's mouse events, in port coordinates.
bool LoopStep(WindowRef window, Point& where) {
  // Returns whether the button is still down and leaves the pointer's place in where. Release and
  // movement are the awaited events, so a step ends early when something happens.
  static const EventTypeSpec kTypes[] = {{kEventClassMouse, kEventMouseUp},
                                         {kEventClassMouse, 6 /* dragged */},
                                         {kEventClassMouse, 5 /* moved */}};
  // Event and pointer positions count from the screen. The content origin is read again at each
  // step, so a window that moves meanwhile does not shift the result.
  Rect content;
  GetWindowBounds(window, kWindowContentRgn, &content);
  EventPtr event;
  if (ReceiveNextEvent(3, kTypes, 0.02, true, event) == noErr && event) {
    HIPoint p;
    if (event->GetParameter(kEventParamMouseLocation, p)) {
      where.h = static_cast<int16_t>(std::lround(p.x) - content.left);
      where.v = static_cast<int16_t>(std::lround(p.y) - content.top);
    }
    return event->Kind() != kEventMouseUp;
  }
  // No event came within 0.02 seconds, so the pointer is asked directly. Tracking thus goes on
  // while the mouse rests, which lets a held scroll arrow repeat, and it ends even if the release
  // event went elsewhere.
  const Point g = GetGlobalMouse();
  where.h = static_cast<int16_t>(g.h - content.left);
  where.v = static_cast<int16_t>(g.v - content.top);
  return Button();
}

// A change of hilite, or of value while a press is tracked, shows at once, as
// the window's update pass does not run meanwhile: the control's bounds are erased with the port's
// background (the wrapper's eraser), the control drawn, and the part of the
// window around it (its ring and shadow too) brought on screen.
void ShowTracked(ControlRef c) {
  if (!Known(c) || !c->visible)
    return;
  CGrafPtr port = GetWindowPort(c->window);
  if (port == nullptr)
    return;
  auto s16 = [](int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767)); };
  const CtlRect& b = c->bounds;
  Rgn inside, around;
  // The area erased is exactly the control's; the two extra pixels around it are merely brought to
  // the screen.
  ShapeRect(&inside, Rect{s16(b.top), s16(b.left), s16(b.bottom), s16(b.right)});
  EraseRgn(port, &inside);
  Draw1Control(c);
  // Drawing runs the control's handlers, which may have disposed of it. As b refers into the
  // control, it must not be read again before this check.
  if (!Known(c))
    return;
  // Bounds from top 10 to bottom 30 flush 8 to 33: two more above and at the sides, three more
  // below.
  ShapeRect(&around, Rect{s16(b.top - 2), s16(b.left - 2), s16(b.bottom + 3), s16(b.right + 2)});
  FlushWindowBuffer(c->window, &around);
}

} // namespace

ControlRef NewControl(WindowRef window, const CtlRect& bounds, const std::string& title,
                      bool visible, int32_t value, int32_t minimum, int32_t maximum,
                      int16_t procID, uint32_t refCon) {
  // Other kinds give null before anything is allocated. The text view's kind is not in the list:
  // HITextViewCreate makes a user pane and changes its procID afterwards.
  switch (procID) {
  case kControlSeparatorLineProc:
  case kControlGroupBoxTextTitleProc:
  case kControlUserPaneProc:
  case kControlStaticTextProc:
  case kControlPushButtonProc:
  case kControlBevelButtonLargeBevelProc:
  case kControlCheckBoxProc:
  case kControlCheckBoxAutoToggleProc:
  case kControlRadioButtonProc:
  case kControlScrollBarLiveProc:
  case kControlPopupButtonProc:
  case kControlScrollViewProc:
  case kControlProgressBarProc:
  case kControlTabSmallProc:
  case kControlDataBrowserProc:
  case kControlSliderProc: break;
  default: return nullptr;
  }
  auto* c = new (std::nothrow) Control;
  if (c == nullptr)
    return nullptr;
  c->window = window;
  c->bounds = bounds;
  c->title = title;
  c->visible = visible;
  c->value = value;
  c->minimum = minimum;
  c->maximum = maximum;
  c->procID = procID;
  c->refCon = refCon;
  c->serial = gNextSerial++;
  // The given value may lie outside the given range, and later code relies on it being within.
  Pin(*c);
  c->target = NewEventTarget();
  static const EventTypeSpec kDraw[] = {{kEventClassControl, kEventControlDraw}};
  // Installed before the handle is given out, so handlers added later are asked ahead of it and
  // can draw in its place.
  InstallEventHandler(c->target, DefinitionHandler, 1, kDraw, c, nullptr);
  // The end of the list is the front: FindControlUnderMouse searches from there.
  AllControls().push_back(c);
  return c;
}

ControlRef CreateBevelButtonControl(WindowRef window, const CtlRect& bounds, uint16_t behavior) {
  // The range 0 to 1 gives the toggle its two states. The button starts hidden and has to be shown
  // by the caller.
  ControlRef c = NewControl(window, bounds, std::string(), false, 0, 0, 1, kControlBevelButtonLargeBevelProc, 0);
  if (c != nullptr)
    c->toggles = (behavior & kControlBehaviorToggles) != 0;
  return c;
}

// The control stays in the list through the first steps, because its handlers may still use the
// handle. The dispose event and ForgetDataBrowser can run other code, so Known is asked again
// after both.
void DisposeControl(ControlRef c) {
  if (!Known(c))
    return;
  // The handlers hear of it first, while the control is still whole.
  EventPtr gone;
  if (CreateEvent(kEventClassControl, kEventControlDispose, GetCurrentEventTime(), gone) == noErr) {
    SetEventControl(*gone, c);
    SendEventToEventTarget(gone.get(), c->target);
  }
  if (!Known(c))
    return;
  ForgetDataBrowser(c);
  if (!Known(c))
    return;
  // Loops over a copy, because each child erases itself from c->children as it goes.
  for (ControlRef child : std::vector<ControlRef>(c->children))
    DisposeControl(child);
  TXNDeleteObject(c->txn);
  c->txn = nullptr;
  // The field is cleared before the menu goes, so nothing can reach a disposed menu through the
  // control.
  if (c->menu != nullptr) {
    MenuRef menu = c->menu;
    c->menu = nullptr;
    DisposeMenu(menu);
  }
  if (c->super != nullptr)
    std::erase(c->super->children, c);
  // One pass over all windows; erase hands back the next entry, which keeps the loop valid. No
  // focus event is sent to a control that is going away.
  for (auto it = Focus().begin(); it != Focus().end();)
    it = it->second == c ? Focus().erase(it) : std::next(it);
  // From here on Known refuses the handle. It leaves the list before its target and memory are
  // released, so a lookup in between cannot find a half-deleted control.
  std::erase(AllControls(), c);
  DisposeEventTarget(c->target);
  delete c;
}

void DisposeWindowControls(WindowRef window) {
  // Outermost first; each takes its embedded ones along.
  for (;;) {
    // The search starts over after each disposal, since that removes the control and its whole
    // subtree from the list and makes the iterator invalid.
    auto it = std::find_if(AllControls().begin(), AllControls().end(),
                           [window](ControlRef c) { return c->window == window && c->super == nullptr; });
    if (it == AllControls().end())
      return;
    DisposeControl(*it);
  }
}

bool IsValidControlHandle(ControlRef c) { return Known(c); }
int16_t GetControlProcID(ControlRef c) { return Known(c) ? c->procID : 0; }
WindowRef GetControlOwner(ControlRef c) { return Known(c) ? c->window : nullptr; }
uint32_t GetControlReference(ControlRef c) { return Known(c) ? c->refCon : 0; }

void SetControlTracksPresses(ControlRef c, bool on) {
  if (Known(c))
    c->tracksPresses = on;
}

OSStatus SetControlColorProc(ControlRef c, ControlColorProcPtr proc) {
  if (!Known(c))
    return errUnknownControl;
  c->colorProc = proc;
  return noErr;
}

// The embedding bit is the one acted on; others are accepted without effect. Clearing comes before
// setting, so a bit given in both ends up set.
OSStatus HIViewChangeFeatures(ControlRef c, uint32_t toSet, uint32_t toClear) {
  if (!Known(c))
    return errUnknownControl;
  if (toClear & kControlSupportsEmbedding)
    c->noEmbedding = true;
  if (toSet & kControlSupportsEmbedding)
    c->noEmbedding = false;
  return noErr;
}

OSStatus GetControlFeatures(ControlRef c, uint32_t* features) {
  if (!Known(c) || features == nullptr)
    return errUnknownControl;
  // The answer is a single feature: live feedback, embedding or nothing. HIViewChangeFeatures can
  // take embedding away and give it back, but it cannot add it to a kind that does not embed, such
  // as a push button.
  const bool live = c->procID == kControlScrollBarLiveProc || c->procID == kControlSliderProc;
  const bool embedding = (c->procID == kControlUserPaneProc || c->procID == kControlScrollViewProc ||
                          c->procID == kControlTabSmallProc || c->embeds) &&
                         !c->noEmbedding;
  *features = live ? uint32_t{kControlSupportsLiveFeedback}
              : embedding ? uint32_t{kControlSupportsEmbedding}
                          : uint32_t{0};
  return noErr;
}

EventTargetRef GetControlEventTarget(ControlRef c) { return Known(c) ? c->target : nullptr; }

int32_t GetControlValue(ControlRef c) { return Known(c) ? c->value : 0; }
void SetControlValue(ControlRef c, int32_t v) {
  if (!Known(c))
    return;
  // A value out of range is pinned without an error. Nothing is drawn here; while a press is
  // tracked, HandleControlClick notices the change and shows it.
  c->value = v;
  Pin(*c);
}
int32_t GetControlMinimum(ControlRef c) { return Known(c) ? c->minimum : 0; }
void SetControlMinimum(ControlRef c, int32_t v) {
  if (!Known(c))
    return;
  // The new minimum wins over the old maximum: 20 set on a range of 0 to 10 gives 20 to 20. Pin
  // then moves the value along.
  c->minimum = v;
  if (c->maximum < v)
    c->maximum = v;
  Pin(*c);
}
int32_t GetControlMaximum(ControlRef c) { return Known(c) ? c->maximum : 0; }
void SetControlMaximum(ControlRef c, int32_t v) {
  if (!Known(c))
    return;
  // The mirror of SetControlMinimum: -5 set on a range of 0 to 10 gives -5 to -5.
  c->maximum = v;
  if (c->minimum > v)
    c->minimum = v;
  Pin(*c);
  // There is one tab for each step of the maximum. A larger one adds enabled tabs without names, a
  // smaller one drops the last tabs together with their names.
  if (c->procID == kControlTabSmallProc)
    c->tabs.resize(static_cast<size_t>(std::max(c->maximum, 0)));
}
int32_t GetControlViewSize(ControlRef c) { return Known(c) ? c->viewSize : 0; }
void SetControlViewSize(ControlRef c, int32_t size) {
  if (Known(c))
    c->viewSize = std::max(0, size);
}

void SetControlTitleWithCFString(ControlRef c, const std::string& utf8) {
  if (Known(c))
    c->title = utf8;
}
std::string CopyControlTitle(ControlRef c) { return Known(c) ? c->title : std::string(); }
OSStatus SetControlFontStyle(ControlRef c, const ControlFontStyleRec& style) {
  if (!Known(c))
    return errUnknownControl;
  // Fields whose bit is not set keep their earlier value, and the bits add up over calls: setting
  // the font and later just the size leaves both in force.
  if (style.flags & 1)
    c->font.font = style.font;
  if (style.flags & 2)
    c->font.style = style.style;
  if (style.flags & 4)
    c->font.size = style.size;
  if (style.flags & kControlUseJustMask)
    c->font.just = style.just;
  c->font.flags |= style.flags;
  return noErr;
}
ControlFontStyleRec GetControlFontStyle(ControlRef c) {
  return Known(c) ? c->font : ControlFontStyleRec();
}

void HiliteControl(ControlRef c, int16_t part) {
  // An unchanged part returns without drawing, so a tracking loop can call this at each step and
  // cause a redraw just when the mouse enters or leaves the part.
  if (!Known(c) || c->hilite == part)
    return;
  c->hilite = part;
  ShowTracked(c);
}
int16_t GetControlHilite(ControlRef c) { return Known(c) ? c->hilite : 0; }
OSStatus SetControlVisibility(ControlRef c, bool visible, bool draw) {
  if (!Known(c))
    return errUnknownControl;
  const bool changed = c->visible != visible;
  c->visible = visible;
  if (visible && draw)
    Draw1Control(c);
  // Sent when the state really changed, and after the field is set, so a handler that asks sees
  // the new state. Hiding erases nothing here; that is left to the window's next update.
  if (changed && c->target != nullptr) {
    EventPtr notice;
    if (CreateEvent(kEventClassControl, kEventControlVisibilityChanged, GetCurrentEventTime(), notice) == noErr) {
      SetEventControl(*notice, c);
      SendEventToEventTarget(notice.get(), c->target);
    }
  }
  return noErr;
}
bool IsControlVisible(ControlRef c) { return Known(c) && c->visible; }
OSStatus ActivateControl(ControlRef c) {
  if (!Known(c))
    return errUnknownControl;
  c->active = true;
  return noErr;
}
OSStatus DeactivateControl(ControlRef c) {
  if (!Known(c))
    return errUnknownControl;
  c->active = false;
  return noErr;
}
bool IsControlActive(ControlRef c) { return Known(c) && c->active; }

// Each tag belongs to one kind of control. A tag given to another kind passes every branch and
// ends as errDataNotSupported at the bottom.
OSStatus SetControlData(ControlRef c, int16_t part, uint32_t tag, size_t size, const void* data) {
  if (!Known(c))
    return errUnknownControl;
  if (tag == kControlTabInfoTag && c->procID == kControlTabSmallProc) {
    // For tabs the part is the tab's number from 1 to the count. It is checked before it is used
    // as an index, and just the name is taken from the record.
    if (part < 1 || static_cast<size_t>(part) > c->tabs.size() || data == nullptr ||
        size < sizeof(ControlTabInfoRecV1))
      return paramErr;
    c->tabs[static_cast<size_t>(part - 1)].name = static_cast<const ControlTabInfoRecV1*>(data)->name;
    return noErr;
  }
  if (tag == kControlStaticTextIsMultilineTag && c->procID == kControlStaticTextProc && size >= 1 &&
      data != nullptr) {
    c->multiline = *static_cast<const uint8_t*>(data) != 0;
    return noErr;
  }
  if (tag == kControlProgressBarIndeterminateTag && c->procID == kControlProgressBarProc && size >= 1 &&
      data != nullptr) {
    c->indeterminate = *static_cast<const uint8_t*>(data) != 0;
    return noErr;
  }
  if (tag == kControlPopupButtonOwnedMenuRefTag && c->procID == kControlPopupButtonProc &&
      size >= sizeof(MenuRef) && data != nullptr) {
    MenuRef menu = *static_cast<const MenuRef*>(data);
    // The control takes ownership of the menu and disposes of the one it had. Setting the same
    // menu again must not dispose of it, as the control would keep a dead handle.
    if (c->menu != nullptr && c->menu != menu)
      DisposeMenu(c->menu);
    c->menu = menu;
    return noErr;
  }
  if (tag != kControlPushButtonDefaultTag || c->procID != kControlPushButtonProc || size < 1 ||
      data == nullptr)
    return errDataNotSupported;
  c->isDefault = *static_cast<const uint8_t*>(data) != 0;
  return noErr;
}
OSStatus GetControlData(ControlRef c, int16_t part, uint32_t tag, size_t size, void* data) {
  if (!Known(c))
    return errUnknownControl;
  if (tag == kControlTabInfoTag && c->procID == kControlTabSmallProc) {
    if (part < 1 || static_cast<size_t>(part) > c->tabs.size() || data == nullptr ||
        size < sizeof(ControlTabInfoRecV1))
      return paramErr;
    auto* rec = static_cast<ControlTabInfoRecV1*>(data);
    rec->version = 1;
    rec->iconSuiteID = 0;
    rec->name = c->tabs[static_cast<size_t>(part - 1)].name;
    return noErr;
  }
  if (tag == kControlProgressBarIndeterminateTag && c->procID == kControlProgressBarProc && size >= 1 &&
      data != nullptr) {
    *static_cast<uint8_t*>(data) = c->indeterminate ? 1 : 0;
    return noErr;
  }
  // The menu handed out still belongs to the control and goes with it, so the caller must not
  // dispose of it.
  if (tag == kControlPopupButtonOwnedMenuRefTag && c->procID == kControlPopupButtonProc &&
      size >= sizeof(MenuRef) && data != nullptr) {
    *static_cast<MenuRef*>(data) = c->menu;
    return noErr;
  }
  if (tag != kControlPushButtonDefaultTag || c->procID != kControlPushButtonProc || size < 1 ||
      data == nullptr)
    return errDataNotSupported;
  *static_cast<uint8_t*>(data) = c->isDefault ? 1 : 0;
  return noErr;
}
OSStatus SetControlProperty(ControlRef c, uint32_t creator, uint32_t tag, size_t size,
                            const void* data) {
  if (!Known(c))
    return errUnknownControl;
  // No bytes at all is a valid property, stored as an empty one, and needs no data pointer.
  // Setting a pair of creator and tag again replaces the earlier bytes whatever their size.
  if (size > 0 && data == nullptr)
    return paramErr;
  const auto* bytes = static_cast<const uint8_t*>(data);
  c->properties[{creator, tag}] = std::vector<uint8_t>(bytes, bytes + size);
  return noErr;
}
OSStatus GetControlProperty(ControlRef c, uint32_t creator, uint32_t tag, size_t size,
                            void* data) {
  if (!Known(c))
    return errUnknownControl;
  auto it = c->properties.find({creator, tag});
  if (it == c->properties.end())
    return controlPropertyNotFoundErr;
  // The size must match exactly: asking 8 bytes of a property stored with 4 gives paramErr and
  // copies nothing.
  if (size != it->second.size() || (size > 0 && data == nullptr))
    return paramErr;
  std::copy(it->second.begin(), it->second.end(), static_cast<uint8_t*>(data));
  return noErr;
}
OSStatus RemoveControlProperty(ControlRef c, uint32_t creator, uint32_t tag) {
  if (!Known(c))
    return errUnknownControl;
  return c->properties.erase({creator, tag}) != 0 ? noErr : controlPropertyNotFoundErr;
}

CtlRect GetControlBounds(ControlRef c) { return Known(c) ? c->bounds : CtlRect(); }
void MoveControl(ControlRef c, int32_t h, int32_t v) {
  if (!Known(c))
    return;
  // Moves this control's bounds alone. Embedded controls keep their place in the window;
  // HIViewSetFrame is the call that takes them along.
  const int32_t w = c->bounds.right - c->bounds.left, ht = c->bounds.bottom - c->bounds.top;
  c->bounds = CtlRect{v, h, v + ht, h + w};
  SyncTextView(*c);
}
void SizeControl(ControlRef c, int32_t width, int32_t height) {
  if (!Known(c))
    return;
  // A negative size counts as 0, so the edges cannot cross.
  c->bounds.right = c->bounds.left + std::max(0, width);
  c->bounds.bottom = c->bounds.top + std::max(0, height);
  SyncTextView(*c);
}

OSStatus EmbedControl(ControlRef child, ControlRef parent) {
  // Controls made by CreateControlOfClass are user panes too and pass this test. Parent and child
  // must share a window, because their bounds count from the same port.
  if (!Known(child) || !Known(parent) ||
      (parent->procID != kControlUserPaneProc && parent->procID != kControlScrollViewProc &&
       parent->procID != kControlTabSmallProc) ||
      parent->noEmbedding || child->window != parent->window)
    return errUnknownControl;
  // Climbs from the parent to the outermost control. Meeting the child there, or as the parent
  // itself, would make a loop that the recursive walks could not leave.
  for (ControlRef p = parent; p != nullptr; p = p->super)
    if (p == child)
      return paramErr; // no cycles
  // The child leaves its old super first, so it stands in one list of children at most. Its bounds
  // count from the window and stay as they are; what changes is its frame.
  if (child->super != nullptr)
    std::erase(child->super->children, child);
  child->super = parent;
  parent->children.push_back(child);
  return noErr;
}
ControlRef GetSuperControl(ControlRef c) { return Known(c) ? c->super : nullptr; }
int32_t CountSubControls(ControlRef c) {
  return Known(c) ? static_cast<int32_t>(c->children.size()) : 0;
}
ControlRef GetIndexedSubControl(ControlRef c, int32_t index) {
  if (!Known(c) || index < 1 || index > static_cast<int32_t>(c->children.size()))
    return nullptr;
  return c->children[static_cast<size_t>(index - 1)];
}

namespace {
/// Tells the control its focus part changed.
void SendFocusPart(ControlRef c, int16_t part) {
  EventPtr event;
  // Also called for a control that just lost the focus, which a handler may have disposed of
  // meanwhile, so it looks the control up itself.
  if (!Known(c) || CreateEvent(kEventClassControl, kEventControlSetFocusPart, GetCurrentEventTime(), event) != noErr)
    return;
  SetEventControl(*event, c);
  event->SetParameter(kEventParamControlPart, static_cast<uint32_t>(part));
  SendEventToEventTarget(event.get(), c->target);
}
} // namespace

OSStatus SetKeyboardFocus(WindowRef window, ControlRef c, int16_t part) {
  // The map is changed before any event goes out, so a handler that asks for the focus gets the
  // new answer. No control, or no part, takes the focus away from the window.
  ControlRef old = GetKeyboardFocus(window);
  if (c == nullptr || part == kControlNoPart) {
    Focus().erase(window);
    if (old != nullptr)
      SendFocusPart(old, kControlNoPart);
    return noErr;
  }
  if (!Known(c) || c->window != window)
    return errUnknownControl;
  Focus()[window] = c;
  // The old control hears of its loss before the new one hears of its gain. Focusing the same
  // control again sends nothing, even with another part.
  if (old != c) {
    if (old != nullptr)
      SendFocusPart(old, kControlNoPart);
    SendFocusPart(c, part);
  }
  return noErr;
}
ControlRef GetKeyboardFocus(WindowRef window) {
  // Looked up with find, as the index operator would add an empty entry for each window asked
  // about.
  auto it = Focus().find(window);
  return it != Focus().end() ? it->second : nullptr;
}

bool AdvanceKeyboardFocus(WindowRef window, bool forward) {
  std::vector<ControlRef> order;
  // Visible, active scroll bars, pop-up buttons and list views take part, in the order they were
  // made.
  for (ControlRef c : AllControls())
    if (c->window == window && c->visible && c->active &&
        (c->procID == kControlScrollBarLiveProc || c->procID == kControlPopupButtonProc ||
         c->procID == kControlDataBrowserProc))
      order.push_back(c);
  if (order.empty())
    return false;
  ControlRef now = GetKeyboardFocus(window);
  auto it = std::find(order.begin(), order.end(), now);
  size_t index;
  // A focus outside the order, or none, starts at the first or the last. Otherwise going back adds
  // size - 1 instead of taking 1 away, which keeps the unsigned index from going below zero: from
  // 0 of three it gives (0 + 2) % 3 = 2.
  if (it == order.end())
    index = forward ? 0 : order.size() - 1;
  else
    index = (static_cast<size_t>(it - order.begin()) + (forward ? 1 : order.size() - 1)) %
            order.size();
  Focus()[window] = order[index];
  return true;
}

ScrollBarGeometry GetScrollBarGeometry(ControlRef c) {
  ScrollBarGeometry g;
  // Other kinds get an empty geometry. Hit testing, dragging and drawing all take the parts from
  // here, so what is seen and what is pressed agree.
  if (!Known(c) || (c->procID != kControlScrollBarLiveProc && c->procID != kControlSliderProc))
    return g;
  const CtlRect& b = c->bounds;
  const bool v = CtlVertical(*c);
  if (c->procID == kControlSliderProc) {
    // No arrows; the thumb is always there.
    g.track = b;
    const int32_t length = v ? b.bottom - b.top : b.right - b.left;
    // A slider shorter than its thumb gets a thumb as long as itself, which leaves no travel.
    const int32_t thumbLen = std::min(kSliderThumb, std::max(length, 0));
    // Placed at the start for the moment, just to give ThumbStartFor the thumb's length.
    g.thumb = b;
    if (v)
      g.thumb.bottom = g.thumb.top + thumbLen;
    else
      g.thumb.right = g.thumb.left + thumbLen;
    const int32_t start = ThumbStartFor(*c, g, c->value);
    if (v)
      g.thumb = {start, b.left, start + thumbLen, b.right};
    else
      g.thumb = {b.top, start, b.bottom, start + thumbLen};
    return g;
  }
  const int32_t length = v ? b.bottom - b.top : b.right - b.left;
  // A bar 200 long has arrows of 15 and a track of 170. One 20 long splits into two arrows of 10
  // with no track between them.
  const int32_t arrow = std::min(kBarWidth, length / 2);
  if (v) {
    g.up = {b.top, b.left, b.top + arrow, b.right};
    g.down = {b.bottom - arrow, b.left, b.bottom, b.right};
    g.track = {b.top + arrow, b.left, b.bottom - arrow, b.right};
  } else {
    g.up = {b.top, b.left, b.bottom, b.left + arrow};
    g.down = {b.top, b.right - arrow, b.bottom, b.right};
    g.track = {b.top, b.left + arrow, b.bottom, b.right - arrow};
  }
  const int32_t trackLen = length - 2 * arrow;
  const int64_t range = int64_t(c->maximum) - c->minimum;
  // Arrows and track are set by now, but the thumb stays empty when there is nothing to scroll or
  // no room for it. TestControl then finds no page areas either.
  if (range <= 0 || trackLen < kMinThumb)
    return g;
  int32_t thumbLen = kMinThumb;
  // The thumb is to the track as the visible part is to the whole: a track of 170, a range of 300
  // and a view of 200 give 170 * 200 / 500 = 68. A very long range stops at the least length of
  // 16, and a view size of 0 uses that length too.
  if (c->viewSize > 0)
    thumbLen = std::clamp<int32_t>(
        static_cast<int32_t>(std::llround(double(trackLen) * c->viewSize /
                                          double(range + c->viewSize))),
        kMinThumb, trackLen);
  Control probe = *c;
  g.thumb = g.track; // thumb length decides ThumbStartFor's travel
  if (v)
    g.thumb.bottom = g.thumb.top + thumbLen;
  else
    g.thumb.right = g.thumb.left + thumbLen;
  const int32_t start = ThumbStartFor(probe, g, c->value);
  if (v)
    g.thumb = {start, b.left, start + thumbLen, b.right};
  else
    g.thumb = {b.top, start, b.bottom, start + thumbLen};
  return g;
}

int16_t TestControl(ControlRef c, Point p) {
  // A hidden or inactive control has no parts. HandleControlClick uses this both to find the
  // pressed part and to see whether the mouse is still on it.
  if (!Known(c) || !c->visible || !c->active || !Inside(c->bounds, p))
    return kControlNoPart;
  switch (c->procID) {
  case kControlPushButtonProc:
  case kControlBevelButtonLargeBevelProc:
  case kControlCheckBoxProc:
  case kControlCheckBoxAutoToggleProc:
  case kControlRadioButtonProc:
  case kControlPopupButtonProc: return kControlButtonPart;
  case kControlUserPaneProc: return c->tracksPresses ? kControlButtonPart : kControlNoPart;
  case kControlTextViewProc: return kControlEditTextPart;
  case kControlDataBrowserProc: return kControlListBoxPart;
  case kControlTabSmallProc: {
    const std::vector<CtlRect> rects = TabRects(*c);
    // Tabs are cut at the control's right edge as in DrawTabs, so the hidden remainder of one does
    // not answer. A disabled tab takes the point but gives no part.
    for (size_t i = 0; i < rects.size(); ++i)
      if (Inside(rects[i], p) && p.h < c->bounds.right)
        return c->tabs[i].enabled ? static_cast<int16_t>(i + 1) : static_cast<int16_t>(kControlNoPart);
    return kControlNoPart;
  }
  // The whole slider answers as its thumb, since a press on the track makes the thumb jump there.
  case kControlSliderProc: return c->maximum > c->minimum ? kControlIndicatorPart : kControlNoPart;
  case kControlScrollBarLiveProc: {
    if (c->maximum <= c->minimum)
      return kControlNoPart;
    const ScrollBarGeometry g = GetScrollBarGeometry(c);
    if (Inside(g.up, p))
      return kControlUpButtonPart;
    if (Inside(g.down, p))
      return kControlDownButtonPart;
    if (!Empty(g.thumb) && Inside(g.thumb, p))
      return kControlIndicatorPart;
    if (Empty(g.thumb))
      return kControlNoPart;
    // What is neither arrow nor thumb is track, and the thumb's start divides it into the two page
    // areas.
    const bool before = CtlVertical(*c) ? p.v < g.thumb.top : p.h < g.thumb.left;
    return before ? kControlPageUpPart : kControlPageDownPart;
  }
  default: return kControlNoPart;
  }
}

ControlRef FindControlUnderMouse(Point where, WindowRef window, int16_t* part) {
  if (part != nullptr)
    *part = kControlNoPart;
  const auto& all = AllControls();
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    ControlRef c = *it;
    // Visibility includes the supers here, so a control in a hidden pane is passed over although
    // its own flag is set.
    if (c->window != window || !HIViewIsVisible(c) || !Inside(c->bounds, where))
      continue;
    // An embedding pane lets its children answer first, whenever they
    // were made.
    for (bool deeper = true; deeper;) {
      // Goes down one level per round, trying the last child first, and stops where no visible
      // child holds the point.
      deeper = false;
      for (auto child = c->children.rbegin(); child != c->children.rend(); ++child) {
        if ((*child)->visible && Inside((*child)->bounds, where)) {
          c = *child;
          deeper = true;
          break;
        }
      }
    }
    // A control is returned even if it has no part at the point, for example when it is inactive,
    // so the caller should look at the part before tracking.
    if (part != nullptr)
      *part = TestControl(c, where);
    return c;
  }
  return nullptr;
}

// Follows a press to its release and returns the part that counts, or none. The action and the
// handlers can dispose of the control at any step, so Known is asked before it is used again.
int16_t HandleControlClick(ControlRef c, Point where, uint32_t, ControlActionProcPtr action) {
  const int16_t pressed = TestControl(c, where);
  if (pressed == kControlNoPart)
    return kControlNoPart;
  auto read = [c](Point& p) { return TestStep() ? TestStep()(p) : LoopStep(c->window, p); };
  // A list view took the press with its click event.
  if (c->procID == kControlDataBrowserProc)
    return kControlNoPart;
  if (pressed == kControlIndicatorPart) {
    const ScrollBarGeometry g0 = GetScrollBarGeometry(c);
    const bool v = CtlVertical(*c);
    // A slider's thumb jumps under a press on its track.
    const bool jump = c->procID == kControlSliderProc && !Inside(g0.thumb, where);
    // How far into the thumb the mouse took hold, kept through the whole drag so the thumb does
    // not leap. With a thumb from 90 to 110 pressed at 95 this is 5, and a mouse at 125 puts the
    // thumb at 120. A jumping thumb is held by its middle.
    const int32_t grab = jump ? (v ? g0.thumb.bottom - g0.thumb.top : g0.thumb.right - g0.thumb.left) / 2
                         : v  ? where.v - g0.thumb.top
                              : where.h - g0.thumb.left;
    const int32_t trackStart = v ? g0.track.top : g0.track.left;
    const int32_t travel = (v ? g0.track.bottom - g0.track.top : g0.track.right - g0.track.left) -
                           (v ? g0.thumb.bottom - g0.thumb.top : g0.thumb.right - g0.thumb.left);
    HiliteControl(c, kControlIndicatorPart);
    Point p = where;
    bool placeFirst = jump; // the press itself places a jumping thumb
    // The body runs once more after the release, as down is tested at the top of the next round. A
    // jumping thumb spends its first round on the press point without waiting for the mouse.
    for (bool down = true; down && Known(c);) {
      if (placeFirst)
        placeFirst = false;
      else
        down = read(p); // the release point places the thumb too
      // The reverse of ThumbStartFor: with 150 to travel and a range of 0 to 100, a thumb 75 from
      // the track's start gives the value 50. The range is read at each step because the action
      // may change it, while the thumb's length and travel stay those of the press.
      const int32_t pos = std::clamp((v ? p.v : p.h) - grab - trackStart, 0, std::max(travel, 0));
      const int64_t range = int64_t(c->maximum) - c->minimum;
      const int32_t value =
          travel > 0 ? c->minimum + static_cast<int32_t>(std::llround(double(pos) * double(range) /
                                                                      double(travel)))
                     : c->value; // a thumb that fills its track cannot move
      // Movement too small to change the value calls no action. The action runs after the value is
      // stored and can read it from the control.
      if (value != c->value) {
        c->value = value;
        Pin(*c);
        if (action != nullptr)
          action(c, kControlIndicatorPart);
        ShowTracked(c);
      }
    }
    if (Known(c))
      HiliteControl(c, kControlNoPart);
    return kControlIndicatorPart;
  }
  if (c->procID == kControlPopupButtonProc && c->menu != nullptr) {
    // The menu opens over the button with the chosen item under the mouse.
    HiliteControl(c, kControlButtonPart);
    // The menu is placed on the screen, while the bounds count from the window's content.
    Rect content{};
    GetWindowBounds(c->window, kWindowContentRgn, &content);
    MenuRef menu = c->menu;
    const int32_t chosen =
        PopUpMenuSelect(menu, static_cast<int16_t>(content.top + c->bounds.top),
                        static_cast<int16_t>(content.left + c->bounds.left), MenuItemIndex(std::max(c->value, 0)));
    if (!Known(c))
      return kControlNoPart;
    HiliteControl(c, kControlNoPart);
    const int32_t item = chosen & 0xFFFF;
    // The menu may have been replaced while it was open, and the choice is then dropped. That
    // comparison stands before CountMenuItems because a replaced menu is already disposed of.
    if (chosen == 0 || c->menu != menu || item < 1 || item > CountMenuItems(menu))
      return kControlNoPart;
    // Pin limits the choice to the control's range, so the maximum has to reach the number of
    // items for the last ones to be selectable.
    c->value = item;
    Pin(*c);
    return kControlLabelPart;
  }
  if (c->txn != nullptr) {
    // A text view drags its selection; the click placed the caret.
    Point p = where;
    // Each step moves the selection's end to the mouse and scrolls it into view. The loop ends
    // with the release, whose own point no longer extends the selection.
    while (Known(c) && read(p)) {
      SyncTextView(*c);
      TXNDragTo(c->txn, p);
      TXNShowSelection(c->txn, true);
      ShowTracked(c);
    }
    return kControlNoPart;
  }
  // Buttons, arrows and page areas: the part counts while the mouse is on it.
  Point p = where;
  // While the mouse stays on the part the action runs at each step, which makes a held arrow go on
  // scrolling. Moving off drops the hilite and pauses the action; coming back resumes both.
  auto step = [&]() {
    const bool on = TestControl(c, p) == pressed;
    HiliteControl(c, on ? pressed : static_cast<int16_t>(kControlNoPart));
    const int32_t value = c->value;
    if (on && action != nullptr)
      action(c, pressed);
    // An action that only sets the value draws nothing by itself, so the change is shown here,
    // once the control is known to have survived.
    if (Known(c) && c->value != value)
      ShowTracked(c);
  };
  // Run once before the mouse is read, so even the shortest click calls the action.
  step();
  while (Known(c) && read(p))
    step();
  if (!Known(c))
    return kControlNoPart;
  HiliteControl(c, kControlNoPart);
  // Decided by the last point read, which is that of the release. Letting go beside the part
  // returns no part and changes no value, so a press can be abandoned.
  const int16_t released = TestControl(c, p) == pressed ? pressed : static_cast<int16_t>(kControlNoPart);
  // Other check boxes and radio buttons keep their value, and their caller sets it from the part
  // returned here.
  if (released != kControlNoPart && (c->procID == kControlCheckBoxAutoToggleProc || c->toggles))
    c->value = c->value == 0 ? 1 : 0;
  // The part of a tab is its number, so it serves as the new value directly.
  if (released != kControlNoPart && c->procID == kControlTabSmallProc) {
    c->value = released;
    Pin(*c);
  }
  return released;
}

OSStatus CreateTabsControl(WindowRef window, const CtlRect& bounds, uint16_t, uint16_t, uint16_t count,
                           ControlRef* out) {
  // The range runs from 0 to the count with value 0, so no tab is chosen at first. The tabs are
  // added here because NewControl takes the maximum without going through SetControlMaximum.
  if (out == nullptr)
    return paramErr;
  *out = NewControl(window, bounds, std::string(), false, 0, 0, count, kControlTabSmallProc, 0);
  if (*out == nullptr)
    return -108; // out of memory
  (*out)->tabs.resize(count);
  return noErr;
}

OSStatus GetTabContentRect(ControlRef c, CtlRect* content) {
  if (!Known(c) || c->procID != kControlTabSmallProc)
    return errUnknownControl;
  if (content == nullptr)
    return paramErr;
  // In the window's coordinates, like the bounds: a control 300 wide and 200 high at 0, 0 gives
  // top 26, left 6, bottom 194 and right 294.
  const CtlRect& b = c->bounds;
  *content = CtlRect{b.top + kTabRowHeight + kTabContentInset, b.left + kTabContentInset,
                     b.bottom - kTabContentInset, b.right - kTabContentInset};
  return noErr;
}

OSStatus SetTabEnabled(ControlRef c, int16_t tab, bool enabled) {
  if (!Known(c) || c->procID != kControlTabSmallProc)
    return errUnknownControl;
  if (tab < 1 || static_cast<size_t>(tab) > c->tabs.size())
    return paramErr;
  c->tabs[static_cast<size_t>(tab - 1)].enabled = enabled;
  return noErr;
}

CtlRect GetTabBounds(ControlRef c, int16_t tab) {
  if (!Known(c) || c->procID != kControlTabSmallProc || tab < 1 || static_cast<size_t>(tab) > c->tabs.size())
    return CtlRect{};
  return TabRects(*c)[static_cast<size_t>(tab - 1)];
}

void Draw1Control(ControlRef c) {
  // Drawing goes through the control's target so that installed handlers can take part in it or
  // replace it. Embedded controls are not visited here; each needs a call of its own.
  if (!Known(c) || !c->visible)
    return;
  EventPtr event;
  if (CreateEvent(kEventClassControl, kEventControlDraw, GetCurrentEventTime(), event) !=
      noErr)
    return;
  SendEventToEventTarget(event.get(), c->target);
}

// Views -------------------------------------------------------------------------------

namespace {
/// The origin frames of the control's children count from.
Point FrameOrigin(ControlRef super) {
  return super == nullptr ? Point{0, 0}
                          : Point{static_cast<int16_t>(super->bounds.top),
                                  static_cast<int16_t>(super->bounds.left)};
}
// Bounds count from the window, so a move has to be added to each control of the subtree; the
// frames inside it stay the same.
void MoveTree(ControlRef c, int32_t dh, int32_t dv) {
  c->bounds.left += dh;
  c->bounds.right += dh;
  c->bounds.top += dv;
  c->bounds.bottom += dv;
  for (ControlRef child : c->children)
    MoveTree(child, dh, dv);
}
} // namespace

CtlRect HIViewGetFrame(ControlRef c) {
  if (!Known(c))
    return CtlRect();
  const Point o = FrameOrigin(c->super);
  return CtlRect{c->bounds.top - o.v, c->bounds.left - o.h, c->bounds.bottom - o.v,
                 c->bounds.right - o.h};
}

void HIViewSetFrame(ControlRef c, const CtlRect& frame) {
  if (!Known(c))
    return;
  const Point o = FrameOrigin(c->super);
  // The distance is the wanted place in the window less the present one: frame left 10 in a super
  // at 100, with bounds.left 90, moves the tree by 20.
  MoveTree(c, frame.left + o.h - c->bounds.left, frame.top + o.v - c->bounds.top);
  // The size comes after the move and applies to this control alone; embedded ones keep theirs.
  // Text objects follow last, when all the bounds are final.
  c->bounds.right = c->bounds.left + std::max(0, frame.right - frame.left);
  c->bounds.bottom = c->bounds.top + std::max(0, frame.bottom - frame.top);
  SyncTextViews(*c);
}

ControlRef GetEventControl(EventRef event) {
  uint32_t serial = 0;
  // Goes from the number back to a live control, and a disposed one gives null.
  if (event == nullptr || !event->GetParameter(kEventParamControlRef, serial) || serial == 0)
    return nullptr;
  for (ControlRef c : AllControls())
    if (c->serial == serial)
      return c;
  return nullptr;
}

void SetEventControl(Event& event, ControlRef c) {
  // A null or disposed control is stored as 0, which GetEventControl reads as none.
  event.SetParameter(kEventParamControlRef, Known(c) ? c->serial : 0u);
}

OSStatus GetBestControlRect(ControlRef c, CtlRect* best, int16_t* baseline) {
  if (!Known(c) || best == nullptr)
    return errUnknownControl;
  int32_t width = 0, height = 0, base = 0;
  // Measures with the control's own font; a wrap of -1 asks for a single line. Without a port the
  // sizes stay 0 and the margins below still apply, so a push button then comes out 16 by 20.
  auto measure = [&](int32_t wrap) {
    CGrafPtr port = GetWindowPort(c->window);
    if (port == nullptr)
      return false;
    ControlFontScope font(port, *c);
    FontInfo info;
    GetFontInfo(port, &info);
    base = info.ascent;
    return GetThemeTextDimensions(port, c->multiline ? LaidOutLines(c->title) : c->title, wrap, &width, &height);
  };
  switch (c->procID) {
  case kControlPushButtonProc:
    // The title 8 in from either end and 2 from top and bottom; 20 high.
    measure(-1);
    // A title 50 wide and 16 high gives a button of 66 by 20. The baseline moves down by the upper
    // margin.
    width += 16;
    height = std::max(20, height + 4);
    base += 2;
    break;
  case kControlCheckBoxProc:
  case kControlCheckBoxAutoToggleProc:
  case kControlRadioButtonProc:
    measure(-1);
    // Room for the mark, and 4 more as a gap when a title follows it.
    width += c->title.empty() ? 14 : 18;
    height = std::max(18, height);
    base += (height - base) / 2;
    break;
  case kControlStaticTextProc:
    // A multi-line text is broken at the control's present width, so the width must be set before
    // the best height means anything.
    measure(c->multiline ? std::max(0, c->bounds.right - c->bounds.left) : -1);
    break;
  case kControlGroupBoxTextTitleProc:
    measure(-1);
    width += 20;
    height += 8;
    break;
  case kControlSeparatorLineProc:
    width = height = 1;
    break;
  default: return errUnknownControl;
  }
  *best = CtlRect{c->bounds.top, c->bounds.left, c->bounds.top + height, c->bounds.left + width};
  if (baseline != nullptr)
    *baseline = static_cast<int16_t>(base);
  return noErr;
}

OSStatus RegisterControlClass(const std::string& classID, EventHandlerProcPtr handler, size_t count,
                              const EventTypeSpec* list) {
  // A name already in use is refused, so a second registration cannot replace the handler of the
  // first.
  if (classID.empty() || handler == nullptr || Classes().count(classID) != 0)
    return paramErr;
  Classes()[classID] = ControlClass{handler, std::vector<EventTypeSpec>(list, list + count)};
  return noErr;
}

OSStatus UnregisterControlClass(const std::string& classID) {
  return Classes().erase(classID) != 0 ? noErr : errUnknownControl;
}

OSStatus CreateControlOfClass(const std::string& classID, WindowRef window, uint32_t features,
                              ControlRef* out) {
  return CreateControlOfClass(classID, window, features, nullptr, out);
}

OSStatus CreateControlOfClass(const std::string& classID, WindowRef window, uint32_t features,
                              const std::function<void(Event&)>& initParameters, ControlRef* out) {
  if (out == nullptr)
    return paramErr;
  *out = nullptr;
  auto it = Classes().find(classID);
  if (it == Classes().end())
    return errUnknownControl;
  ControlRef c = NewControl(window, CtlRect(), std::string(), false, 0, 0, 0, kControlUserPaneProc, 0);
  if (c == nullptr)
    return -108; // memFullErr
  // Lets GetControlFeatures report embedding. The new control has empty bounds and is hidden, so
  // the caller has to place and show it.
  c->embeds = true;
  const ControlClass& cls = it->second;
  // Added after the control's own drawing handler, with the control as its data, so the class is
  // asked first.
  InstallEventHandler(c->target, cls.handler, cls.types.size(), cls.types.data(), c, nullptr);
  EventPtr init;
  if (CreateEvent(kEventClassControl, kEventControlInitialize, GetCurrentEventTime(), init) == noErr) {
    SetEventControl(*init, c);
    init->SetParameter(kEventParamControlFeatures, features);
    // Lets the caller add parameters of its own before the class handler sees the event; the
    // control and the features are already in it.
    if (initParameters)
      initParameters(*init);
    SendEventToEventTarget(init.get(), c->target);
  }
  *out = c;
  return noErr;
}

namespace {

// The outline of the frame a size box's track would give: four one-pixel
// overlay windows, one per edge, above every other window.
class GrowOutline {
public:
  GrowOutline() = default;
  GrowOutline(const GrowOutline&) = delete;
  GrowOutline& operator=(const GrowOutline&) = delete;
  ~GrowOutline() {
    // The outline owns its windows, which is why it cannot be copied, and leaving GrowWindow by
    // any path after it is made takes them off the screen.
    for (WindowRef& edge : fEdges)
      if (edge != nullptr)
        DisposeWindow(edge);
  }

  /// Shows the outline of the global rectangle r.
  void Show(const Rect& r) {
    const int16_t l = r.left, t = r.top, rt = r.right, b = r.bottom;
    // The top and bottom edges hold the corners and the sides fit between them, so no pixel
    // belongs to two windows. For a height of 50 the sides run from 1 to 49.
    const Rect edges[4] = {
        {t, l, static_cast<int16_t>(t + 1), rt},
        {static_cast<int16_t>(b - 1), l, b, rt},
        {static_cast<int16_t>(t + 1), l, static_cast<int16_t>(b - 1), static_cast<int16_t>(l + 1)},
        {static_cast<int16_t>(t + 1), static_cast<int16_t>(rt - 1), static_cast<int16_t>(b - 1), rt},
    };
    for (int i = 0; i < 4; ++i)
      ShowEdge(fEdges[i], edges[i]);
  }

private:
  static void ShowEdge(WindowRef& edge, const Rect& r) {
    // A very small frame leaves nothing for an edge: at a height of 2 the sides are empty. The
    // window is hidden and kept for when the frame grows again.
    if (r.left >= r.right || r.top >= r.bottom) {
      if (edge != nullptr)
        HideWindow(edge);
      return;
    }
    // Made at first need and moved from then on, so a drag does not create windows at each step.
    if (edge == nullptr) {
      if (CreateNewWindow(kOverlayWindowClass, 0, r, &edge) != noErr)
        edge = nullptr;
      if (edge == nullptr)
        return; // no window system: the track goes on without an outline
    } else {
      SetWindowBounds(edge, kWindowContentRgn, r);
    }
    // Painted again after each move, since the edge may have become longer.
    if (CGrafPtr port = GetWindowPort(edge)) {
      Rect bounds;
      GetPortBounds(port, &bounds);
      RGBColor fore;
      GetForeColor(port, &fore);
      RGBForeColor(port, RGBColor{0x4040, 0x4040, 0x4040});
      Rgn rgn;
      ShapeRect(&rgn, bounds);
      PaintRgn(port, &rgn);
      RGBForeColor(port, fore);
      FlushWindowBuffer(edge, nullptr);
    }
    // Shown after the painting, so that a new edge does not appear before its colour is in.
    if (!IsWindowVisible(edge))
      ShowHide(edge, true);
  }

  WindowRef fEdges[4] = {};
};

} // namespace

// Follows the mouse and gives the new content size; the window itself is not resized here. In
// limits, left and right are the least and greatest width, top and bottom the least and greatest
// height. A size of 0 by 0 means no change, both for a mouse that ended where it started and for a
// window whose bounds cannot be had.
void GrowWindow(WindowRef window, Point start, const CtlRect& limits, int32_t* width,
                int32_t* height) {
  *width = *height = 0;
  Rect content, frame;
  if (GetWindowBounds(window, kWindowContentRgn, &content) != noErr ||
      GetWindowBounds(window, kWindowStructureRgn, &frame) != noErr)
    return;
  // The size follows the mouse's distance from its start: 300 wide, started at 500 and now at 450,
  // gives 250. With limits of 200 to 600 a mouse at 100 gives 200 and not -100. An upper limit
  // below the lower one counts as equal to it.
  const int32_t startWidth = content.right - content.left;
  const int32_t startHeight = content.bottom - content.top;
  // The content size for a mouse at p, pinned into the limits.
  auto sizeAt = [&](Point p, int32_t* w, int32_t* h) {
    *w = std::clamp<int32_t>(startWidth + (p.h - start.h), limits.left,
                             std::max(limits.left, limits.right));
    *h = std::clamp<int32_t>(startHeight + (p.v - start.v), limits.top,
                             std::max(limits.top, limits.bottom));
  };
  GrowOutline outline;
  auto show = [&](Point p) {
    int32_t w, h;
    sizeAt(p, &w, &h);
    auto s16 = [](int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767)); };
    // The frame grows by as much as the content does, which keeps the title bar and borders at
    // their thickness. Top and left stay fixed.
    outline.Show(Rect{frame.top, frame.left, s16(frame.bottom + (h - startHeight)),
                      s16(frame.right + (w - startWidth))});
  };
  Point p = start, last = start;
  show(start);
  for (;;) {
    bool down;
    if (TestStep()) {
      down = TestStep()(p);
    } else {
      // A test step works in global points as it stands, while LoopStep answers in the window's
      // coordinates, which the content origin turns back into global ones.
      Point local = p;
      down = LoopStep(window, local);
      p = Point{static_cast<int16_t>(local.v + content.top),
                static_cast<int16_t>(local.h + content.left)};
    }
    last = p;
    if (!down)
      break;
    show(p);
  }
  // Compares the mouse and not the size. A drag that moved but was pinned back to the old size
  // still returns that size.
  if (last.h == start.h && last.v == start.v)
    return;
  sizeAt(last, width, height);
}


// Text and scroll views ------------------------------------------------------------------------

OSStatus HITextViewCreate(WindowRef window, uint32_t frameOptions, ControlRef* out) {
  if (out == nullptr)
    return paramErr;
  *out = nullptr;
  // The object starts with an empty rectangle; SyncTextView gives it the real one once the control
  // has bounds.
  TXNObject object = nullptr;
  const OSStatus status = TXNNewObject(nullptr, Rect{}, frameOptions, &object, nullptr);
  if (status != noErr)
    return status;
  ControlRef c = NewControl(window, CtlRect(), std::string(), false, 0, 0, 0, kControlUserPaneProc, 0);
  if (c == nullptr) {
    // The control does not own the object until c->txn is set, so it has to be deleted here.
    TXNDeleteObject(object);
    return -108; // memFullErr
  }
  // The kind is changed after creation because NewControl does not accept it. From here on the
  // kind and txn belong together: the drawing case uses txn without a check.
  c->procID = kControlTextViewProc;
  c->txn = object;
  // Drawing is missing from this list because NewControl has installed the same handler for it;
  // naming it twice would have it handled by two entries.
  static const EventTypeSpec kTextEvents[] = {
      {kEventClassControl, kEventControlClick},      {kEventClassControl, kEventControlSetFocusPart},
      {kEventClassKeyboard, kEventRawKeyDown},       {kEventClassKeyboard, kEventRawKeyRepeat},
      {kEventClassTextInput, 1},                     {kEventClassTextInput, 2},
      {kEventClassTextInput, 3},                     {kEventClassTextInput, 6},
      {kEventClassMouse, kEventMouseWheelMoved}};
  InstallEventHandler(c->target, DefinitionHandler, sizeof kTextEvents / sizeof kTextEvents[0], kTextEvents, c,
                      nullptr);
  *out = c;
  return noErr;
}

TXNObject HITextViewGetTXNObject(ControlRef view) {
  if (!Known(view))
    return nullptr;
  // The caller may ask the object for its rectangles, so they are matched to the bounds first. The
  // object still belongs to the view and goes with it.
  SyncTextView(*view);
  return view->txn;
}

OSStatus HITextViewSetBackgroundColor(ControlRef view, const RGBColor* colour) {
  if (!Known(view) || view->txn == nullptr)
    return errUnknownControl;
  // No colour means no fill: DrawTextView then leaves what lies behind the text in place.
  view->filled = colour != nullptr;
  if (colour != nullptr)
    view->background = *colour;
  return noErr;
}

OSStatus HIScrollViewCreate(WindowRef window, uint32_t options, ControlRef* out) {
  if (out == nullptr)
    return paramErr;
  *out = NewControl(window, CtlRect(), std::string(), false, 0, 0, 0, kControlScrollViewProc, 0);
  // The view starts empty and hidden. The text it scrolls is embedded in it later, and
  // DrawScrollView looks it up at each drawing.
  if (*out == nullptr)
    return -108; // memFullErr
  (*out)->scrollOptions = options;
  return noErr;
}

// The control's own flag alone, so it can be true inside a hidden super, where HIViewIsVisible
// says false.
bool HIViewIsLatentlyVisible(ControlRef control) { return Known(control) && control->visible; }

bool HIViewIsVisible(ControlRef control) {
  if (!Known(control))
    return false;
  // One hidden control on the way up hides everything below it, whatever the flags there say.
  for (ControlRef c = control; c != nullptr; c = c->super)
    if (!c->visible)
      return false;
  return true;
}

} // namespace plat
