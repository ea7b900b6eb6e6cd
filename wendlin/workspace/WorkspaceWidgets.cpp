//===- wendlin/workspace/WorkspaceWidgets.cpp - Tabs and documents --------===//
#include "wendlin/workspace/WorkspaceWidgets.h"

#include "wendlin/views/ViewCreators.h"

#include <cmath>
#include <vector>

#include "platform/cg/PlatCG.h"
#include "platform/theme/PlatTheme.h"
#include "scriptruntime/nbcore/FileSpec.h"
#include "wendlin/carbon/CarbonEvents.h"
#include "wendlin/carbon/CarbonMouse.h"
#include "wendlin/carbon/CarbonSupport.h"
#include "wendlin/carbon/OSWendlin.h"
#include "wendlin/carbon/ViewWidgetRegistry.h"
#include "wendlin/carbon/WindowViewRegistry.h"
#include "wendlin/drawing/DrawingValues.h"
#include "wendlin/element/ElementBase.h"
#include "wendlin/element/ElementMemberIDs.h"
#include "wendlin/element/Factory.h"
#include "wendlin/fonts/UIFont.h"
#include "wendlin/geometry/GeometryValues.h"
#include "wendlin/images/UIImage.h"
#include "wendlin/object/UIWorkspace.h"
#include "wendlin/object/WendlinBase.h"
#include "wendlin/support/ValueRoutines.h"
#include "wendlin/types/MenuElement.h"
#include "wendlin/types/ProxyWindowElement.h"
#include "wendlin/views/WindowWidget.h"

namespace Wendlin {

using NbCore::Array;
using NbCore::LiveObject;
using NbCore::MemberID;
using NbCore::Rect;
using NbCore::String;
using NbCore::Variant;

namespace {

// Drives the tabs and documents of a workspace as widgets over native views that the tab library
// creates and owns the behaviour of. A widget's constructor creates its view and attaches it to
// the view registry and an event handler; events then come through handleEvent, which deals with
// the shared ones and offers the rest to handleLibraryEvent before passing them on. Calls in the
// other direction borrow the library's table for one operation. Colours come from a brush or pen
// set by script, else from the library's palette. Detaching undoes the attachment and must come
// before the view pointer is lost.
constexpr int32_t kNotHandled = -9874;
constexpr uint32_t kActiveMember = MemberID("actv");
constexpr uint32_t kLocationMember = MemberID("locn");
constexpr uint32_t kSizeMember = MemberID("size");
constexpr uint32_t kMinimumSizeMember = MemberID("mnsz");
constexpr uint32_t kMaximumSizeMember = MemberID("mxsz");
constexpr uint32_t kMinimizedMember = MemberID("mnmz");
constexpr uint32_t kVisibleMember = MemberID("vsbl");
constexpr uint32_t kExtendedTitleMember = MemberID("xttl");

// Events of the library arrive under these classes. The close event of the first is handled for
// both kinds of widget in handleEvent; the palette class belongs to tabs and the document class to
// documents, each in its own handleLibraryEvent.
constexpr uint32_t kEventClassLibrary = plat::FourCharCode("VYdg");
constexpr uint32_t kEventLibraryClose = plat::FourCharCode("WdCl");
constexpr uint32_t kEventClassPalette = plat::FourCharCode("Vpal");
constexpr uint32_t kEventClassDocument = plat::FourCharCode("VDoc");
constexpr uint32_t kTabKeyCode = 48;

/// Runs one call of the library's table.
template <class Fn, class... Args> void TableCall(int32_t slot, Args... args) {
  // Each call borrows and returns the table by itself, and a status other than 0 throws. Code that
  // needs several answers from one borrowing uses withVYQTable directly.
  withVYQTable([&](const VYQTable& table) { table.call<Fn>(slot, args...); });
}

/// The width and height of a dimension member of element; 0 x 0 when it has
/// none.
void DimensionOf(ElementBase* element, uint32_t id, float& width, float& height) {
  // The outputs are cleared first, so a null element, an unset member, a value that is no geometry
  // object or one with fewer than two entries all end as 0 x 0. Callers treat 0 as "not given".
  width = height = 0;
  Variant value;
  if (element) {
    element->getPropertyValue(id, value);
  }
  auto* live = value.getLiveObject();
  auto* dimension = live ? dynamic_cast<GeometryValue*>(live) : nullptr;
  if (dimension && dimension->count() >= 2) {
    width = static_cast<float>(dimension->entry(0));
    height = static_cast<float>(dimension->entry(1));
  }
}

// The entries are in the order red, green, blue, alpha, as the colour argument for the factory's
// brushes and pens. The record's kind is dropped, so the caller must have checked that it is a
// colour.
Variant ColourArray(const VYQColourRecord& c) {
  Array entries;
  entries.append(Variant(double(c.red)));
  entries.append(Variant(double(c.green)));
  entries.append(Variant(double(c.blue)));
  entries.append(Variant(double(c.alpha)));
  Variant v;
  v.setArray(entries);
  return v;
}

// An exact comparison without tolerance: the records are copies of what the library handed out, so
// an unchanged palette compares equal and any change, however small, makes a new brush or pen.
bool SameColour(const VYQColourRecord& a, const VYQColourRecord& b) {
  return a.kind == b.kind && a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

/// The palette colour of name from the library; -33 for a record that is
/// no colour.
VYQColourRecord LibraryColour(const char* name) {
  VYQColourRecord colour;
  withVYQTable([&](const VYQTable& table) {
    const VYQColourRecord* record = nullptr;
    table.call<VYQ::BrushColour>(VYQ::kBrushColour, name, &record);
    if (!record || record->kind != 1) {
      throw RuntimeError(kErrNoObject);
    }
    // The record is copied while the table is still borrowed, because the pointer leads into the
    // library's own data and is not used after the table goes back.
    colour = *record;
  });
  return colour;
}

// Theme components run from 0 to 65535 and are scaled to 0 to 1, so 13107 becomes 0.2. The id is
// narrowed to 16 bits for the theme call, and alpha is fixed at 1 since theme colours carry none.
void ThemeColour(uint32_t id, bool text, ColorComponents& out) {
  plat::RGBColor c{0, 0, 0};
  if (text) {
    plat::GetThemeTextColor(static_cast<int16_t>(id), &c);
  } else {
    plat::GetThemeBrushAsColor(static_cast<int16_t>(id), &c);
  }
  out = ColorComponents{c.red / 65535.0f, c.green / 65535.0f, c.blue / 65535.0f, 1.0f};
}

/// Sends a library event about view to the view, its direct parameter the
/// view; a status other than 0 or "not handled" is an OS error.
void SendViewEvent(plat::ControlRef view, uint32_t eventClass, uint32_t kind) {
  plat::EventPtr event;
  throwIfOSError(plat::CreateEvent(eventClass, kind, 0, event));
  plat::SetEventControl(*event, view);
  const int32_t status = plat::SendEventToEventTarget(event.get(), plat::GetControlEventTarget(view));
  // "Not handled" is an ordinary outcome here: it means that no handler on the view claimed the
  // event, so it must not reach the script as an error.
  if (status != 0 && status != kNotHandled) {
    throwIfOSError(status);
  }
}

} // namespace

// Palette colours ---------------------------------------------------------------------------------

VYQPaletteColours::~VYQPaletteColours() {
  // Either pointer can be null, as a brush or pen is made at its first use. This gives up the one
  // reference that cached keeps for each.
  for (LiveObject* made : {fBackgroundBrush, fTextPen}) {
    if (made) {
      made->release();
    }
  }
}

// Asks the library for the colour at every call and makes a new object only when the colour has
// changed, so a palette change shows at the next drawing. The result is lent: the cache keeps the
// reference, and a later call may release the object, so a caller that stores it must add its own
// reference.
LiveObject* VYQPaletteColours::cached(const char* name, bool pen, VYQColourRecord& colour, LiveObject*& made) {
  const VYQColourRecord now = LibraryColour(name);
  if (made && SameColour(now, colour)) {
    return made;
  }
  Factory* factory = Factory::get();
  if (!factory) {
    throw RuntimeError(kErrNoObject);
  }
  Array arguments;
  arguments.append(Variant(0.0));
  arguments.append(ColourArray(now));
  // Pens take one argument more than brushes, here 1.0, after the 0.0 and the colour that both
  // share.
  if (pen) {
    arguments.append(Variant(1.0));
  }
  LiveObject* fresh = pen ? factory->newPen(arguments) : factory->newBrush(arguments);
  // The old object is released after the new one exists. If the factory throws, made and colour
  // still belong together and the cache stays usable.
  if (made) {
    made->release();
  }
  made = fresh;
  colour = now;
  return made;
}

LiveObject* VYQPaletteColours::background() {
  return cached("brush:palette.background", false, fBackground, fBackgroundBrush);
}

LiveObject* VYQPaletteColours::text() {
  return cached("brush:cs.text.label.fill-active", true, fText, fTextPen);
}

// The container's graphics state ------------------------------------------------------------------

VYQ_TabContainerGState::VYQ_TabContainerGState(VYQ_TabContainerWidget* widget)
    : UIWidgetGState(widget), fTabWidget(widget) {
  // The font is chosen by the type of the window element, with "dialog" standing in when there is
  // no window or its type is undefined. A widget cannot do without a font, so finding none fails
  // the construction with -33.
  ElementBase* element = widget->getElement();
  ElementBase* window = element ? element->getWindowElement(true) : nullptr;
  WendlinBase* wendlin = WendlinBase::get();
  LiveObject* font = nullptr;
  if (wendlin) {
    Variant type;
    if (window) {
      window->get(MemberIDs::kType, type, nullptr);
    }
    font = wendlin->findApplicationFont(type.isUndefined() ? String("dialog") : type.toString());
  }
  if (!font) {
    throw RuntimeError(kErrNoObject);
  }
  setFont(font);
  // All four colour pairs start at the unset id for both states. These setters are called before
  // any script can reach the state, so they need no redraw.
  const uint32_t unset = getUnsetColour();
  setBackgroundColours(unset, unset);
  setForegroundColours(unset, unset);
  setSecondBackgroundColours(unset, unset);
  setSecondForegroundColours(unset, unset);
  // Looks the slot up without calling it. A library without palette colours thus fails here, at
  // construction, and not in the middle of a later drawing.
  withVYQTable([](const VYQTable& table) { table.slot<VYQ::BrushColour>(VYQ::kBrushColour); });
}

void VYQ_TabContainerGState::measureText(const String& text, double& width, double& height, bool flag) {
  // A null font and a font object of another class both end in the -33 below, since the cast gives
  // null for either.
  auto* font = dynamic_cast<UIFont*>(getFont());
  if (!font) {
    throw RuntimeError(kErrNoObject);
  }
  font->measureText(fWidget, text, width, height, flag);
}

// The brush set for this state wins, else the palette's is used. Unlike the base, this never asks
// the container's widget, so the inherit flags have no effect on the brush of a tab or document.
LiveObject* VYQ_TabContainerGState::getBackgroundBrush(bool state) {
  if (LiveObject* own = fBackgroundBrush[state ? 1 : 0]) {
    return own;
  }
  return fPalette.background();
}

// The base stores the brush before the redraw is requested, so the painting that follows already
// finds it. A null brush brings the palette's background back.
void VYQ_TabContainerGState::setBackgroundBrush(LiveObject* brush, bool state) {
  UIWidgetGState::setBackgroundBrush(brush, state);
  fTabWidget->setNeedsRedraw();
}

// Works as getBackgroundBrush does, with the pen set for this state first and the palette's text
// pen as the fallback.
LiveObject* VYQ_TabContainerGState::getForegroundPen(bool state) {
  if (LiveObject* own = fForegroundPen[state ? 1 : 0]) {
    return own;
  }
  return fPalette.text();
}

void VYQ_TabContainerGState::setForegroundPen(LiveObject* pen, bool state) {
  UIWidgetGState::setForegroundPen(pen, state);
  fTabWidget->setNeedsRedraw();
}

void VYQ_TabContainerGState::convertBackgroundColour(uint32_t id, ColorComponents& out) {
  ThemeColour(id, false, out);
}

void VYQ_TabContainerGState::convertForegroundColour(uint32_t id, ColorComponents& out) {
  ThemeColour(id, true, out);
}

// The container -----------------------------------------------------------------------------------

VYQ_TabContainerWidget::VYQ_TabContainerWidget(ElementBase* element)
    : UIWidget(element), UIWidgetTabInterface(element) {}

VYQ_TabContainerWidget::~VYQ_TabContainerWidget() {
  // The state goes first and its pointer is cleared, so getGState falls back to the base's if
  // anything asks during the detaching. Exceptions are stopped here because one leaving a
  // destructor ends the program.
  delete fGState;
  fGState = nullptr;
  try {
    detachNativeView(true);
  } catch (...) {
    // A library that fails to dispose of a view leaves it to the library.
  }
}

// Events find their widget through the registry by view, so the entry moves from this widget to
// the owner that now wraps it. detachNativeView relies on this when it chooses whose entry to
// remove.
UIWidgetGState* VYQ_TabContainerWidget::attachOwner(UIWidget* owner) {
  if (fView) {
    if (ViewWidgetRegistry* registry = ViewWidgetRegistry::get()) {
      registry->remove(fView, this);
      if (owner) {
        registry->add(fView, owner);
      }
    }
  }
  return UIWidget::attachOwner(owner);
}

UIWidgetGState* VYQ_TabContainerWidget::getGState() {
  return fGState ? fGState : UIWidget::getGState();
}

// The tab interface is answered by this object itself; any other kind is asked of the inner
// widget, and null means that neither has it. The cast matters: with several base classes the
// interface pointer can differ from this.
UIWidgetInterface* VYQ_TabContainerWidget::getInterface(int32_t kind) {
  if (kind == kTabInterface) {
    return static_cast<UIWidgetTabInterface*>(this);
  }
  UIWidget* inner = UIWidget::getDelegate();
  return inner ? inner->getInterface(kind) : nullptr;
}

void VYQ_TabContainerWidget::getPreferredSize(uint32_t& width, uint32_t& height) {
  width = height = 0;
}

// The list decides what handleEvent gets to see, so a new case there needs its entry here. The
// assignment replaces the contents of out, which is why overrides call this first and append
// afterwards.
void VYQ_TabContainerWidget::eventTypes(std::vector<plat::EventTypeSpec>& out) const {
  out = {{plat::kEventClassControl, 154}, {plat::kEventClassControl, 157}, {plat::kEventClassControl, 23},
         {plat::kEventClassControl, 24},  {plat::kEventClassControl, 1001}, {plat::kEventClassMouse, 1},
         {plat::kEventClassMouse, 2},     {plat::kEventClassMouse, 8},      {plat::kEventClassMouse, 9},
         {plat::kEventClassMouse, 5},     {plat::kEventClassMouse, 6},      {kEventClassLibrary, kEventLibraryClose}};
}

// Needs fView set. The registry entry is made before the handler is installed, so the first event
// already finds its widget. If installing throws, the constructor's catch block calls
// detachNativeView, which takes the entry out again.
void VYQ_TabContainerWidget::attachNativeView() {
  if (!fView) {
    return;
  }
  if (ViewWidgetRegistry* registry = ViewWidgetRegistry::get()) {
    registry->add(fView, this);
  }
  std::vector<plat::EventTypeSpec> types;
  eventTypes(types);
  // The view itself is the handler's user data, and fHandler keeps the reference needed to remove
  // the handler later.
  throwIfOSError(plat::InstallEventHandler(plat::GetControlEventTarget(fView), ViewWidgetRegistry::getHandler(),
                                           types.size(), types.data(), fView, &fHandler));
  if (plat::WindowRef window = plat::GetControlOwner(fView)) {
    WindowViewRegistry::addView(window, fView);
  }
}

// Undoes attachNativeView and may be called repeatedly: without a view it does nothing. dispose is
// false when the view is already going away by itself, and true when the widget gives it up.
void VYQ_TabContainerWidget::detachNativeView(bool dispose) {
  plat::ControlRef view = fView;
  if (!view) {
    return;
  }
  // Cleared before anything else, so that a nested or later call returns at once and the view
  // cannot be disposed of twice. If a step below throws, the widget still no longer refers to the
  // view.
  fView = nullptr;
  // The view may already be gone when the widget lets go of it, so it is checked before its window
  // is asked for.
  if (plat::IsValidControlHandle(view)) {
    if (plat::WindowRef window = plat::GetControlOwner(view)) {
      WindowViewRegistry::removeView(window, view);
    }
  }
  if (ViewWidgetRegistry* registry = ViewWidgetRegistry::get()) {
    // After attachOwner the entry is in the owner's name, so it must be removed under that name.
    registry->remove(view, getOwner() ? getOwner() : this);
  }
  if (fHandler) {
    plat::RemoveEventHandler(fHandler);
    fHandler = nullptr;
  }
  // Disposal comes last, when no handler or registry entry refers to the view any more, and is
  // left out for a view this widget does not own.
  if (dispose && ownsNativeControl()) {
    TableCall<VYQ::ViewOnly>(VYQ::kDisposeView, view);
  }
}

plat::ControlRef VYQ_TabContainerWidget::getGroupView() {
  plat::ControlRef group = nullptr;
  TableCall<VYQ::ViewOfView>(VYQ::kParentGroup, fView, &group);
  return group;
}

// Looks two levels up: the view's parent is its group, and the group's parent counts only if the
// library calls it floating. Null means that the tab or document is docked or has no group, and
// then it has no position of its own.
plat::ControlRef VYQ_TabContainerWidget::getFloatingGroup() {
  plat::ControlRef group = getGroupView();
  if (!group) {
    return nullptr;
  }
  plat::ControlRef holder = nullptr;
  withVYQTable([&](const VYQTable& table) {
    table.call<VYQ::ViewOfView>(VYQ::kParentGroup, group, &holder);
    // This slot answers a bool and not a status, so it is called directly; going through call
    // would take true for error 1.
    if (holder && !table.slot<VYQ::IsFloating>(VYQ::kIsFloating)(holder)) {
      holder = nullptr;
    }
  });
  return holder;
}

UIWorkspace* VYQ_TabContainerWidget::getWorkspace() {
  ElementBase* element = getElement();
  ElementBase* window = element ? element->getWindowElement(true) : nullptr;
  return window ? static_cast<UIWorkspace*>(window->getAs(kWorkspaceID)) : nullptr;
}

UIWidget* VYQ_TabContainerWidget::getWindowWidget() {
  ElementBase* element = getElement();
  ElementBase* window = element ? element->getWindowElement(true) : nullptr;
  return window ? window->widget() : nullptr;
}

// Asks for a repaint of the whole window that holds the view. A view not yet in a window needs
// none, so nothing happens then.
void VYQ_TabContainerWidget::setNeedsRedraw() {
  if (fView) {
    if (plat::WindowRef window = plat::GetControlOwner(fView)) {
      requestWindowPaint(window, false);
    }
  }
}

// The library's flag says that the group is shown, so it is inverted here. No group and any
// failure of the library count as hidden, which lets isVisible answer false where it would
// otherwise throw.
bool VYQ_TabContainerWidget::isGroupHidden() {
  bool hidden = true;
  try {
    withVYQTable([&](const VYQTable& table) {
      plat::ControlRef group = nullptr;
      table.call<VYQ::ViewOfView>(VYQ::kParentGroup, fView, &group);
      if (group) {
        uint8_t flag = 0;
        table.call<VYQ::ViewFlag>(VYQ::kGroupFlag, group, &flag);
        hidden = flag == 0;
      }
    });
  } catch (const RuntimeError&) {
    hidden = true;
  }
  return hidden;
}

// Walks from the view to the top through the parents and stops at the first one with the hidden
// flag. A tab that is not hidden itself is therefore still reported hidden inside a hidden group.
bool VYQ_TabContainerWidget::isHiddenInHierarchy() {
  bool hidden = false;
  withVYQTable([&](const VYQTable& table) {
    plat::ControlRef view = fView;
    while (view) {
      uint8_t flag = 0;
      table.call<VYQ::ViewFlag>(VYQ::kHiddenFlag, view, &flag);
      if (flag) {
        hidden = true;
        return;
      }
      plat::ControlRef parent = nullptr;
      // Called through slot and not call, because a failing status is how the walk ends at the
      // top; call would turn it into an error.
      if (table.slot<VYQ::ViewOfView>(VYQ::kParentGroup)(view, &parent) != 0) {
        return;
      }
      view = parent;
    }
  });
  return hidden;
}

bool VYQ_TabContainerWidget::isActive() {
  return isEnabled() && fView && plat::IsControlActive(fView);
}

// Compares the focused view of the group with this one. The null check keeps a widget whose view
// is gone from matching a group in which nothing has the focus.
bool VYQ_TabContainerWidget::hasFocus() {
  plat::ControlRef group = getGroupView();
  plat::ControlRef focused = nullptr;
  if (group) {
    TableCall<VYQ::ViewOfView>(VYQ::kFocusedView, group, &focused);
  }
  return focused && focused == fView;
}

void VYQ_TabContainerWidget::setFocus(bool focus) {
  plat::ControlRef group = getGroupView();
  if (focus) {
    TableCall<VYQ::FocusView>(VYQ::kFocusView, group, fView);
  } else {
    TableCall<VYQ::ViewNumber>(VYQ::kClearFocus, group, 1);
  }
}

// The frame is also recorded with setExplicitBounds, so reading the bounds has a side effect.
// Without a view both the answer and the record are an empty rectangle.
void VYQ_TabContainerWidget::getBounds(Rect& out) {
  out = Rect{};
  if (fView) {
    const plat::CtlRect frame = plat::HIViewGetFrame(fView);
    out = Rect{double(frame.left), double(frame.top), double(frame.right), double(frame.bottom)};
  }
  setExplicitBounds(out);
}

// A rectangle with its edges crossed gives a size of 0 and not a negative number, which could not
// be converted to unsigned. Left 50 and right 30 give width 0, which sizeLimits then raises to 1
// for the library.
void VYQ_TabContainerWidget::setBounds(const Rect& bounds) {
  setLocation(static_cast<int32_t>(bounds.left), static_cast<int32_t>(bounds.top));
  setSize(static_cast<uint32_t>(std::max(0.0, bounds.right - bounds.left)),
          static_cast<uint32_t>(std::max(0.0, bounds.bottom - bounds.top)));
}

bool VYQ_TabContainerWidget::isEnabled() {
  return fView && plat::IsControlActive(fView);
}

void VYQ_TabContainerWidget::setEnabled(bool enabled) {
  if (fView) {
    throwIfOSError(enabled ? plat::ActivateControl(fView) : plat::DeactivateControl(fView));
  }
}

void VYQ_TabContainerWidget::getLocation(int32_t& x, int32_t& y) {
  x = y = 0;
  plat::ControlRef floating = getFloatingGroup();
  if (!floating) {
    return;
  }
  try {
    VYQPoint point;
    TableCall<VYQ::GetPoint>(VYQ::kGetLocation, floating, &point);
    x = static_cast<int32_t>(std::trunc(point.x));
    y = static_cast<int32_t>(std::trunc(point.y));
  } catch (const RuntimeError&) {
    x = y = 0;
  }
}

// Only a floating group can be moved. For a docked view the position is just kept by the base; for
// a floating one the base keeps x and y if the library accepted them, and 0, 0 if it refused.
void VYQ_TabContainerWidget::setLocation(int32_t x, int32_t y) {
  plat::ControlRef floating = getFloatingGroup();
  if (!floating) {
    UIWidget::setLocation(x, y);
    return;
  }
  bool placed = true;
  try {
    const VYQPoint point{float(x), float(y)};
    TableCall<VYQ::SetPoint>(VYQ::kSetLocation, floating, &point);
  } catch (const RuntimeError&) {
    placed = false;
  }
  UIWidget::setLocation(placed ? x : 0, placed ? y : 0);
}

bool VYQ_TabContainerWidget::isVisible() {
  return !(isHiddenInHierarchy() || isGroupHidden());
}

void VYQ_TabContainerWidget::showOrHide(bool show) {
  // The slot sets "hidden", so the sense is turned round: 0 shows the view and 1 hides it.
  TableCall<VYQ::ViewNumber>(VYQ::kSetHidden, fView, show ? 0 : 1);
}

// Hands the event to the handlers below and answers true with their status. Only an event of
// another kind than CarbonUIEvent gives false, and then status is untouched.
bool VYQ_TabContainerWidget::callNextHandler(NativeEvent& event, int32_t& status) {
  auto* carbon = dynamic_cast<CarbonUIEvent*>(&event);
  if (!carbon) {
    return false;
  }
  status = carbon->passOn();
  return true;
}

// True means that the event is finished and status is its result. Whatever no branch finishes goes
// first to handleLibraryEvent and then to the next handler, so leaving a case with break passes
// the event on.
bool VYQ_TabContainerWidget::handleEvent(NativeEvent& event, int32_t& status) {
  auto* carbon = dynamic_cast<CarbonUIEvent*>(&event);
  plat::EventRef e = carbon ? carbon->event() : nullptr;
  if (!e) {
    return false;
  }
  const uint32_t kind = e->Kind();
  if (e->Class() == plat::kEventClassMouse &&
      (kind == 1 || kind == 2 || kind == 5 || kind == 6 || kind == 8 || kind == 9)) {
    if (dispatchMouseEvent(*carbon, currentModifiers(), *this)) {
      status = 0;
      return true;
    }
  } else if (e->Class() == plat::kEventClassControl) {
    switch (kind) {
    case 154: {
      // The event is passed on first, so the position and size read by the two calls after it are
      // those left by the other handlers. Both are told that the change is final, so the script
      // gets onMove and onResize even if neither value changed.
      const bool handled = callNextHandler(event, status);
      onMoved(true);
      onResized(true);
      return handled;
    }
    case 157:
      if (fView && plat::IsControlVisible(fView)) {
        onShown();
      }
      break;
    case 1001:
      // The native view is going away by itself, so the widget detaches without asking the library
      // to dispose of it.
      detachNativeView(false);
      return callNextHandler(event, status);
    default: break;
    }
  } else if (e->Class() == kEventClassLibrary && kind == kEventLibraryClose) {
    // A script's refusal ends the event here, so the handlers that would close the view never see
    // it. With consent the event travels on to them.
    if (!canClose()) {
      return true;
    }
    status = 0;
  }
  if (handleLibraryEvent(event, status)) {
    return true;
  }
  return callNextHandler(event, status);
}

bool VYQ_TabContainerWidget::handleLibraryEvent(NativeEvent&, int32_t&) {
  return false;
}

// The close key is tried before Tab, so a closeOnKey that is itself Tab closes the view and does
// not move the focus.
bool VYQ_TabContainerWidget::handleInputCharEvent(NativeEvent&, const KeyState& keys) {
  return handleCloseKey(keys) || handleTabKey(keys);
}

// Only one item of a group may be active. The others are switched off first and get onDeactivate,
// then this one gets onActivate, so scripts see the old tab leave before the new one arrives.
void VYQ_TabContainerWidget::activate() {
  plat::ControlRef group = getGroupView();
  uint16_t count = 0;
  if (group) {
    TableCall<VYQ::ItemCount>(VYQ::kGroupItemCount, group, &count);
  }
  UIWorkspace* workspace = getWorkspace();
  // A group of one holds just this view, so there is nobody to deactivate.
  if (workspace && count > 1) {
    for (uint16_t i = 0; i < count; ++i) {
      plat::ControlRef item = nullptr;
      TableCall<VYQ::ItemAt>(VYQ::kGroupItem, group, i, &item);
      if (item == fView) {
        continue;
      }
      ElementBase* other = workspace->findElementByNativeWindow(item);
      UIWidget* widget = other ? other->widget() : nullptr;
      if (!widget) {
        continue;
      }
      Variant active;
      other->getPropertyValue(kActiveMember, active);
      // Items that were not active are left alone, so onDeactivate goes only to an item that had
      // been activated. The property is changed before the handler runs, and the handler therefore
      // reads false.
      if (active.getBool()) {
        widget->setElementProperty(kActiveMember, Variant(false));
        widget->callScriptHandlerByName(String("onDeactivate"));
      }
    }
  }
  if (updateProperty(kActiveMember)) {
    sendNamed("onActivate");
  }
}

// During a drag, onMoving is sent only when the stored location really changed. The final call
// sends onMove in any case, and it updates the property first so that the script reads the new
// location. onResized does the same for the size.
void VYQ_TabContainerWidget::onMoved(bool final) {
  if (updateProperty(kLocationMember) || final) {
    sendNamed(final ? "onMove" : "onMoving");
  }
}

void VYQ_TabContainerWidget::onResized(bool final) {
  if (updateProperty(kSizeMember) || final) {
    sendNamed(final ? "onResize" : "onResizing");
  }
}

// Moves the focus among the children and answers whether that worked; with false nothing is moved.
// The tab and document event handlers write the answer into the event as 1 or 0.
bool VYQ_TabContainerWidget::requestRelayout(bool relayout) {
  return relayout && moveFocusAmongChildren(nullptr, true, false);
}

// Runs the script's onClose and takes its answer. Closing is the default: a failing call,
// undefined and null all allow it, and only an answer that converts to false refuses.
bool VYQ_TabContainerWidget::canClose() {
  Variant answer;
  const int32_t code = callScriptHandler(String("onClose"), Array(), answer, false);
  if (code != 0 || answer.isUndefined() || answer.isNull()) {
    return true;
  }
  return answer.getBool();
}

bool VYQ_TabContainerWidget::handleCloseKey(const KeyState& keys) {
  // Both sides must hold a key, so a widget without a closeOnKey never takes an empty key state
  // for a match.
  if (!fCloseKey.hasKey() || !keys.hasKey() || !fCloseKey.equals(keys)) {
    return false;
  }
  requestClose();
  return true;
}

bool VYQ_TabContainerWidget::handleTabKey(const KeyState& keys) {
  if (keys.getKeyCode() != static_cast<int32_t>(kTabKeyCode)) {
    return false;
  }
  // Only the low four modifier bits count; any higher ones are ignored. Plain Tab passes true as
  // the direction and Shift-Tab false, while Tab with another of the four is not handled, so it
  // remains available to others.
  const uint32_t mask = keys.getModifierMask() & 0xF;
  if (mask != 0 && mask != kModShift) {
    return false;
  }
  ElementBase* element = getElement();
  return element && element->moveFocus(nullptr, mask == 0, true);
}

// Finds where a named tab or document was placed before, as the pair of numbers the library's
// create calls take. An element without a name gets 0, 0; a named one needs the workspace, which
// looks it up by name and creation locator.
void VYQ_TabContainerWidget::placementOf(int32_t& first, int32_t& second) {
  first = second = 0;
  ElementBase* element = getElement();
  Variant name;
  if (element) {
    element->getPropertyValue(MemberIDs::kName, name);
  }
  if (name.isUndefined() || name.isNull() || toText(name).empty()) {
    return;
  }
  UIWorkspace* workspace = getWorkspace();
  if (!workspace) {
    throw RuntimeError(kErrNoObject);
  }
  const Variant locator = element->getCreationProperty(String("locator"), 0);
  workspace->queryPair(name, locator.isUndefined() ? Variant(String()) : locator, first, second);
}

void VYQ_TabContainerWidget::readCloseKey() {
  ElementBase* element = getElement();
  const Variant key = element ? element->getCreationProperty(String("closeOnKey"), 0) : Variant();
  if (!key.isUndefined() && !key.isNull()) {
    fCloseKey.parseShortcut(key.toString());
  }
}

// The library is told first. If it refuses by throwing, the base does not record a size that the
// view never got.
void VYQ_TabContainerWidget::setSize(uint32_t width, uint32_t height) {
  applySizeLimits(width, height);
  UIWidget::setSize(width, height);
}

// Borrows the table and returns it at once, just to learn whether there is a library. The failure
// is reported as an unsupported type with the name the script used, which says more to its author
// than -33.
void VYQ_TabContainerWidget::requireLibrary(const char* type) {
  try {
    detail::takeBackVYQTable(detail::lendVYQTable());
  } catch (const RuntimeError&) {
    throw RuntimeError(kErrTypeNotSupported, Variant(String(type)));
  }
}

// which selects the string, and the numbering differs by slot: for tabs 0 is the title and 1 the
// help tip; for documents 0 is the title, 1 the document name and 2 the help tip.
String VYQ_TabContainerWidget::libraryString(int32_t slot, int32_t which) {
  std::string text;
  TableCall<VYQ::GetString>(slot, fView, which, &text);
  return String(text.c_str());
}

void VYQ_TabContainerWidget::setLibraryString(int32_t slot, int32_t which, const String& text) {
  // The encoded text is held in a local because the library gets a bare pointer into it, which
  // must stay valid for the whole call.
  const std::string utf8 = text.encode();
  TableCall<VYQ::SetString>(slot, fView, which, utf8.c_str());
}

// Zero never reaches the library as a size or minimum: width 0 becomes 1, and a minimum of 200 x 0
// becomes 200 x 1. A maximum that is not set stays 0. The size is not fitted between the limits
// here.
void VYQ_TabContainerWidget::sizeLimits(uint32_t width, uint32_t height, VYQPoint& size, VYQPoint& minimum,
                                        VYQPoint& maximum) {
  size = VYQPoint{width ? float(width) : 1.0f, height ? float(height) : 1.0f};
  DimensionOf(getElement(), kMinimumSizeMember, minimum.x, minimum.y);
  minimum.x = minimum.x != 0 ? minimum.x : 1;
  minimum.y = minimum.y != 0 ? minimum.y : 1;
  DimensionOf(getElement(), kMaximumSizeMember, maximum.x, maximum.y);
}

// Tabs --------------------------------------------------------------------------------------------

VYQ_TabWidget::VYQ_TabWidget(ElementBase* element) : VYQ_TabContainerWidget(element) {
  // Comes before the try block, as nothing has been created yet that would need undoing.
  requireLibrary("tab");
  try {
    int32_t first = 0, second = 0;
    placementOf(first, second);
    readCloseKey();
    const VYQPoint a{100, 100}, b{100, 100}, c{100, 20}, d{4000, 4000}, e{100, 100};
    // The order matters from here on: creation fills fView, the tab is hidden until showOrHide
    // shows it, and attaching needs the view. Inside this constructor the virtual eventTypes is
    // already the tab's, so the palette events are installed too.
    TableCall<VYQ::CreateTab>(VYQ::kCreateTab, first, second, "", &a, &b, &c, &d, &e, 0, 1, &fView);
    TableCall<VYQ::ViewNumber>(VYQ::kSetHidden, fView, 1);
    attachNativeView();
    makeGState();
  } catch (...) {
    // The destructor does not run for a constructor that throws.
    try {
      // A second failure is swallowed so that the first one is reported. The base destructor,
      // which does run, finds fView cleared and does nothing more to the view.
      detachNativeView(true);
    } catch (...) {
    }
    throw;
  }
}

VYQ_TabWidget::~VYQ_TabWidget() {
  if (fMenu) {
    fMenu->release();
  }
}

// These kinds come on top of the shared ones and are told apart in handleLibraryEvent; a kind
// without a case there is passed to the next handler.
void VYQ_TabWidget::eventTypes(std::vector<plat::EventTypeSpec>& out) const {
  VYQ_TabContainerWidget::eventTypes(out);
  for (uint32_t kind : {plat::FourCharCode("PlWa"), plat::FourCharCode("PlZf"), plat::FourCharCode("VPMc"),
                        plat::FourCharCode("VPDf"), plat::FourCharCode("PGPD"), plat::FourCharCode("VPsf"),
                        plat::FourCharCode("VPcl"), plat::FourCharCode("VPdi")}) {
    out.push_back({kEventClassPalette, kind});
  }
}

String VYQ_TabWidget::getHelpTip() {
  return libraryString(VYQ::kGetTabString, 1);
}

void VYQ_TabWidget::setHelpTip(const String& tip) {
  setLibraryString(VYQ::kSetTabString, 1, tip);
}

// Native image 0 becomes icon 0 and native image 3 becomes icon 1. A null image, or one without a
// variant, leaves the icon concerned as it was.
void VYQ_TabWidget::setImage(UIImage* image) {
  if (!image) {
    return;
  }
  if (const void* normal = image->getNativeImage(0)) {
    TableCall<VYQ::SetIcon>(VYQ::kSetTabIcon, fView, 0, normal);
  }
  if (const void* second = image->getNativeImage(3)) {
    TableCall<VYQ::SetIcon>(VYQ::kSetTabIcon, fView, 1, second);
  }
}

void VYQ_TabWidget::getSize(uint32_t& width, uint32_t& height) {
  VYQPoint size;
  TableCall<VYQ::GetPoint>(VYQ::kGetTabSize, fView, &size);
  // Negative sizes are raised to 0 before the conversion, as they have no unsigned value; 120.9
  // becomes 120.
  width = static_cast<uint32_t>(std::max(0.0f, std::trunc(size.x)));
  height = static_cast<uint32_t>(std::max(0.0f, std::trunc(size.y)));
}

String VYQ_TabWidget::getTitle() {
  return libraryString(VYQ::kGetTabString, 0);
}

void VYQ_TabWidget::setTitle(const String& title) {
  setLibraryString(VYQ::kSetTabString, 0, title);
}

void VYQ_TabWidget::showOrHide(bool show) {
  if (show) {
    // Showing takes two steps: this one for tabs, and then the base's, which clears the hidden
    // flag that the constructor set.
    TableCall<VYQ::ViewNumber>(VYQ::kShowTab, fView, 1);
  } else {
    TableCall<VYQ::ViewNumber>(VYQ::kSetHidden, fView, 1);
  }
  VYQ_TabContainerWidget::showOrHide(show);
}

// Closing from the program is sent to the view as the library's own close event. It returns
// through handleLibraryEvent, so the script's onClose is asked on this path just as when the user
// closes the tab.
void VYQ_TabWidget::notify(const String& eventName, const Array&) {
  if (eventName == String("onClose") && fView) {
    SendViewEvent(fView, kEventClassPalette, plat::FourCharCode("VPcl"));
  }
}

bool VYQ_TabWidget::handleLibraryEvent(NativeEvent& event, int32_t& status) {
  // handleEvent has already ruled out other event classes and null events, so the cast and the use
  // of e need no check. Another caller would have to do the same.
  auto& carbon = static_cast<CarbonUIEvent&>(event);
  plat::EventRef e = carbon.event();
  if (e->Class() != kEventClassPalette) {
    return false;
  }
  const uint32_t kind = e->Kind();
  if (kind == plat::FourCharCode("VPDf")) {
    applySizeProperty();
    return true;
  }
  if (kind == plat::FourCharCode("VPMc")) {
    refreshMinimized();
    return true;
  }
  if (kind == plat::FourCharCode("VPcl")) {
    const bool allowed = canClose();
    status = 0;
    // A refusal counts as handled and stops the event. Consent answers false, so handleEvent
    // passes it on and the library carries out the closing.
    return !allowed;
  }
  if (kind == plat::FourCharCode("VPsf")) {
    plat::HIPoint where;
    plat::Rect bounds;
    // Without the mouse position or the rectangle there is no place for the menu, so the event is
    // left to the next handler.
    if (!e->GetParameter(plat::kEventParamMouseLocation, where) ||
        !plat::GetEventRectParameter(e, plat::FourCharCode("boun"), &bounds)) {
      return false;
    }
    const Rect area{double(bounds.left), double(bounds.top), double(bounds.right), double(bounds.bottom)};
    return showMenu(float(where.x), float(where.y), area);
  }
  if (kind == plat::FourCharCode("PGPD")) {
    plat::SetEventParameter(e, plat::FourCharCode("ansr"), std::string());
    status = 0;
    return true;
  }
  if (kind == plat::FourCharCode("PlWa")) {
    activate();
    return true;
  }
  if (kind == plat::FourCharCode("PlZf")) {
    // Tells the library whether the focus found a place among the tab's children.
    plat::SetEventParameter(e, plat::kEventParamDirectObject, uint32_t(requestRelayout(true) ? 1 : 0));
    return true;
  }
  return false;
}

void VYQ_TabWidget::setMenu(LiveObject* menu) {
  // The new menu is retained before the old one is released; setting the same menu again would
  // otherwise free it in between if this was the last reference.
  if (menu) {
    menu->addRef();
  }
  if (fMenu) {
    fMenu->release();
  }
  fMenu = menu;
  TableCall<VYQ::MenuFlag>(VYQ::kSetTabMenuFlag, fView, 0, menu ? 1 : 0);
}

bool VYQ_TabWidget::isTabActive() {
  uint8_t flag = 0;
  TableCall<VYQ::ViewFlag>(VYQ::kGetTabFlag, fView, &flag);
  return flag != 0;
}

void VYQ_TabWidget::setTabActive(bool active) {
  TableCall<VYQ::SetFlag>(VYQ::kSetTabFlag, fView, uint8_t(active ? 1 : 0));
}

void VYQ_TabWidget::applySizeLimits(uint32_t width, uint32_t height) {
  VYQPoint size, minimum, maximum;
  sizeLimits(width, height, size, minimum, maximum);
  // The call takes the size twice, between the minimum and the maximum; both places get the same
  // value.
  TableCall<VYQ::SizeLimits>(VYQ::kSetTabSizeLimits, fView, &minimum, &size, &size, &maximum);
}

bool VYQ_TabWidget::refreshMinimized() {
  return updateProperty(kMinimizedMember);
}

// Sends the size member of the element to the library again. Without such a member the size reads
// 0 x 0 and goes out as 1 x 1, because sizeLimits allows no zero.
void VYQ_TabWidget::applySizeProperty() {
  float width = 0, height = 0;
  DimensionOf(getElement(), kSizeMember, width, height);
  applySizeLimits(static_cast<uint32_t>(width), static_cast<uint32_t>(height));
}

// False, for no menu, an object that is no menu element or a menu that fails to open, lets the
// event go on to the next handler. No exception may leave from here, as the call comes from event
// handling.
bool VYQ_TabWidget::showMenu(float x, float y, const Rect&) {
  auto* menu = fMenu ? static_cast<ElementBase*>(fMenu->getAs(kElementID)) : nullptr;
  auto* widget = menu ? dynamic_cast<UIWidgetMenu*>(menu->widget()) : nullptr;
  if (!widget) {
    return false;
  }
  try {
    widget->popUp(static_cast<int32_t>(x), static_cast<int32_t>(y));
    return true;
  } catch (...) {
    return false;
  }
}

// Documents ---------------------------------------------------------------------------------------

VYQ_DocumentWidget::VYQ_DocumentWidget(ElementBase* element)
    : VYQ_TabContainerWidget(element), UIWidgetDocumentInterface(element) {
  requireLibrary("document");
  try {
    int32_t first = 0, second = 0;
    placementOf(first, second);
    readCloseKey();
    TableCall<VYQ::CreateDocument>(VYQ::kCreateDocument, first, second, &fView);
    attachNativeView();
    makeGState();
  } catch (...) {
    try {
      // Named with its class to show which version runs: in a constructor the call reaches this
      // class's version and never that of a class derived from it.
      VYQ_DocumentWidget::detachNativeView(true);
    } catch (...) {
    }
    throw;
  }
}

VYQ_DocumentWidget::~VYQ_DocumentWidget() {
  try {
    // Must happen here and not be left to the base destructor, where the override is no longer
    // reached and the status bar's handler would stay installed. The base then finds no view and
    // skips its part.
    VYQ_DocumentWidget::detachNativeView(true);
  } catch (...) {
  }
}

void VYQ_DocumentWidget::eventTypes(std::vector<plat::EventTypeSpec>& out) const {
  VYQ_TabContainerWidget::eventTypes(out);
  // Adds the control draw event, with which handleLibraryEvent paints the document's background;
  // tabs do not ask for it.
  out.push_back({plat::kEventClassControl, 4});
  for (uint32_t kind : {plat::FourCharCode("DcZf"), plat::FourCharCode("DcTg"), plat::FourCharCode("DDcl")}) {
    out.push_back({kEventClassDocument, kind});
  }
}

UIWidgetInterface* VYQ_DocumentWidget::getInterface(int32_t kind) {
  if (kind == kDocumentInterface) {
    return static_cast<UIWidgetDocumentInterface*>(this);
  }
  return VYQ_TabContainerWidget::getInterface(kind);
}

bool VYQ_DocumentWidget::hasFocus() {
  plat::ControlRef front = nullptr;
  // Both questions share one borrowing, so the front document is asked of the group that was just
  // found to be in front.
  withVYQTable([&](const VYQTable& table) {
    plat::ControlRef group = nullptr;
    table.call<VYQ::FrontGroup>(VYQ::kFrontDocumentGroup, &group);
    table.call<VYQ::ViewOfView>(VYQ::kFrontDocument, group, &front);
  });
  return front && front == fView;
}

// A document takes the focus by being selected. Giving it up does nothing, since another document
// has to be selected for that.
void VYQ_DocumentWidget::setFocus(bool focus) {
  if (focus) {
    TableCall<VYQ::ViewOnly>(VYQ::kSelectDocument, fView);
  }
}

void VYQ_DocumentWidget::getBounds(Rect& out) {
  VYQRect r;
  TableCall<VYQ::GetRect>(VYQ::kGetDocumentBounds, fView, &r);
  // The library answers an origin and a size, while Rect holds edges: x 10 with width 200 gives
  // left 10 and right 210. The sum is made in double to avoid float rounding.
  out = Rect{r.x, r.y, double(r.x) + r.width, double(r.y) + r.height};
  setExplicitBounds(out);
}

String VYQ_DocumentWidget::getHelpTip() {
  return libraryString(VYQ::kGetDocumentString, 2);
}

void VYQ_DocumentWidget::setHelpTip(const String& tip) {
  setLibraryString(VYQ::kSetDocumentString, 2, tip);
}

String VYQ_DocumentWidget::getTitle() {
  return libraryString(VYQ::kGetDocumentString, 0);
}

void VYQ_DocumentWidget::setTitle(const String& title) {
  setLibraryString(VYQ::kSetDocumentString, 0, title);
  Variant extended;
  if (ElementBase* element = getElement()) {
    element->getPropertyValue(kExtendedTitleMember, extended);
  }
  // While the script has set no extended title, the document name follows the title. Once it is
  // set, a new title leaves the name alone.
  if (extended.isUndefined()) {
    setLibraryString(VYQ::kSetDocumentString, 1, title);
  }
}

bool VYQ_DocumentWidget::isVisible() {
  // A document counts as invisible until it has been shown once, whatever the library says about
  // its view.
  return !fNotYetShown && VYQ_TabContainerWidget::isVisible();
}

void VYQ_DocumentWidget::showOrHide(bool show) {
  if (show) {
    // Selecting brings the document to the front. The flag is cleared only afterwards, so a failed
    // selection leaves the document reported as not shown.
    TableCall<VYQ::ViewOnly>(VYQ::kSelectDocument, fView);
    fNotYetShown = false;
  } else {
    TableCall<VYQ::ViewNumber>(VYQ::kSetHidden, fView, 1);
  }
  VYQ_TabContainerWidget::showOrHide(show);
}

void VYQ_DocumentWidget::notify(const String& eventName, const Array&) {
  if (eventName == String("onClose") && fView) {
    SendViewEvent(fView, kEventClassDocument, plat::FourCharCode("DDcl"));
  }
}

void VYQ_DocumentWidget::detachNativeView(bool dispose) {
  // The status bar lies inside the document's view, so its handler is removed while that view
  // still exists. An error there is swallowed, because the document itself must still be detached.
  if (fStatusBar) {
    if (UIWidget* inner = fStatusBar->getDelegate()) {
      try {
        inner->detachEventHandler();
      } catch (const RuntimeError&) {
      }
    }
    fStatusBar = nullptr;
  }
  VYQ_TabContainerWidget::detachNativeView(dispose);
}

bool VYQ_DocumentWidget::handleLibraryEvent(NativeEvent& event, int32_t& status) {
  auto& carbon = static_cast<CarbonUIEvent&>(event);
  plat::EventRef e = carbon.event();
  const uint32_t kind = e->Kind();
  if (e->Class() == plat::kEventClassControl && kind == plat::kEventControlDraw) {
    status = fillDocumentBackground();
    // Only a successful fill ends the drawing. With an error the event goes on, and the next
    // handler may draw the view.
    return status == 0;
  }
  if (e->Class() != kEventClassDocument) {
    return false;
  }
  if (kind == plat::FourCharCode("DcTg")) {
    // Starts at 0, so an event that carries no such parameter is meant to deactivate the document.
    uint32_t active = 0;
    e->GetParameter(plat::FourCharCode("IzTg"), active);
    setActiveState(active != 0);
    return true;
  }
  if (kind == plat::FourCharCode("DcZf")) {
    plat::SetEventParameter(e, plat::kEventParamDirectObject, uint32_t(requestRelayout(true) ? 1 : 0));
    return true;
  }
  if (kind == plat::FourCharCode("DDcl")) {
    const bool allowed = canClose();
    status = 0;
    if (allowed) {
      // Happens only with the script's consent and before the event is passed on, so the element
      // already reads as invisible when the library closes the view.
      setElementProperty(kVisibleMember, Variant(false));
    }
    return !allowed;
  }
  return false;
}

// Answers a status and does not throw: a missing view, window, port or drawing context each give
// paramErr, which the caller takes as "not drawn".
int32_t VYQ_DocumentWidget::fillDocumentBackground() {
  plat::WindowRef window = fView ? plat::GetControlOwner(fView) : nullptr;
  plat::CGrafPtr port = window ? plat::GetWindowPort(window) : nullptr;
  auto context = port ? plat::cg::Context::ForPort(port) : nullptr;
  if (!context) {
    return plat::paramErr;
  }
  ColorRecord colour;
  colour.hasColor = true;
  // isActive picks which of the two state backgrounds is used, so an inactive document can be
  // painted in a different colour.
  getGState()->getBackground(isActive(), colour);
  const plat::CtlRect b = plat::GetControlBounds(fView);
  context->SetRGBFillColor(colour.red, colour.green, colour.blue, colour.alpha);
  context->FillRect(plat::cg::CGRect{float(b.left), float(b.top), float(b.right - b.left), float(b.bottom - b.top)});
  return 0;
}

String VYQ_DocumentWidget::getDocumentName() {
  return libraryString(VYQ::kGetDocumentString, 1);
}

void VYQ_DocumentWidget::setDocumentName(const String& name) {
  setLibraryString(VYQ::kSetDocumentString, 1, name);
}

bool VYQ_DocumentWidget::isModified() {
  uint8_t flag = 0;
  TableCall<VYQ::ViewFlag>(VYQ::kGetModified, fView, &flag);
  return flag != 0;
}

void VYQ_DocumentWidget::setModified(bool modified) {
  TableCall<VYQ::SetFlag>(VYQ::kSetModified, fView, uint8_t(modified ? 1 : 0));
}

NbCore::FileSpec* VYQ_DocumentWidget::getFile() {
  throw RuntimeError(kErrNotSupported);
}

void VYQ_DocumentWidget::setFile(NbCore::FileSpec* file) {
  VYQFileRecord record;
  if (file) {
    // Files here are paths; none has the system's file reference.
    throw RuntimeError(48);
  }
  // Reached only with a null file: the record still says "not present", which is how the proxy
  // icon is taken away.
  TableCall<VYQ::ProxyFile>(VYQ::kSetProxyFile, fView, &record);
}

// Wraps the library's status bar view in a group element of the workspace's window, so that
// scripts can use it like any other group. Null means that the document has no bar, or that the
// workspace or platform object cannot be found.
ElementBase* VYQ_DocumentWidget::getStatusBar() {
  plat::ControlRef bar = nullptr;
  TableCall<VYQ::ViewOfView>(VYQ::kStatusBarView, fView, &bar);
  if (!bar) {
    return nullptr;
  }
  UIWorkspace* workspace = getWorkspace();
  auto* wendlin = dynamic_cast<OSWendlin*>(WendlinBase::get());
  if (!workspace || !wendlin) {
    return nullptr;
  }
  ElementBase* window = workspace->getWindow();
  ElementBase* group = wendlin->wrapView(window, String("group"), bar, String());
  if (!group) {
    return nullptr;
  }
  UIWidget* inner = group->widget();
  // The wrapper is made while the group's own widget can still be asked for its graphics state,
  // which the constructor links to the new one. The inner widget then gets its owner, and its
  // event handler is installed last.
  fStatusBar = new StatusbarUIWidget(group);
  if (inner) {
    inner->attachOwner(fStatusBar);
    inner->attachEventHandler();
  }
  return group;
}

// The property is set before the script is called, so the handler reads the new state.
void VYQ_DocumentWidget::setActiveState(bool active) {
  setElementProperty(kActiveMember, Variant(active));
  sendNamed(active ? "onActivate" : "onDeactivate");
}

void VYQ_DocumentWidget::applySizeLimits(uint32_t width, uint32_t height) {
  VYQPoint size, minimum, maximum;
  sizeLimits(width, height, size, minimum, maximum);
  // The limits go out before the size, so the library judges the new size by the new limits and
  // not by the old ones. A failure leaves out the remaining calls, but the table is still given
  // back.
  withVYQTable([&](const VYQTable& table) {
    table.call<VYQ::TwoFloats>(VYQ::kSetDocumentWidthLimits, fView, minimum.x, maximum.x);
    table.call<VYQ::TwoFloats>(VYQ::kSetDocumentHeightLimits, fView, minimum.y, maximum.y);
    table.call<VYQ::TwoFloats>(VYQ::kSetDocumentSizeFirst, fView, size.x, size.y);
    table.call<VYQ::TwoFloats>(VYQ::kSetDocumentSize, fView, size.x, size.y);
  });
}

// The status bar ----------------------------------------------------------------------------------

LiveObject* StatusbarUIWidgetGState::getBackgroundBrush(bool state) {
  // Answers from this outer state without asking the inner one, so the bar gets the palette's
  // background until a brush is set here.
  if (LiveObject* own = fBackgroundBrush[state ? 1 : 0]) {
    return own;
  }
  return fPalette.background();
}

LiveObject* StatusbarUIWidgetGState::getForegroundPen(bool state) {
  if (LiveObject* own = fForegroundPen[state ? 1 : 0]) {
    return own;
  }
  return fPalette.text();
}

void StatusbarUIWidgetGState::setBackgroundBrush(LiveObject* brush, bool state) {
  // The brush is kept here for the getter above and also passed to the inner state, which draws
  // the group's own control. Storing it in one place only would let the two disagree.
  hold(fBackgroundBrush[state ? 1 : 0], brush);
  if (fDelegate) {
    fDelegate->setBackgroundBrush(brush, state);
  }
}

void StatusbarUIWidgetGState::setForegroundPen(LiveObject* pen, bool state) {
  hold(fForegroundPen[state ? 1 : 0], pen);
  if (fDelegate) {
    fDelegate->setForegroundPen(pen, state);
  }
}

void StatusbarUIWidgetGState::convertBackgroundColour(uint32_t id, ColorComponents& out) {
  // The inner state's conversion is preferred, so ids mean the same for the bar as for the group
  // it wraps; the theme is used when no state is linked.
  if (fDelegate) {
    fDelegate->convertBackgroundColour(id, out);
  } else {
    ThemeColour(id, false, out);
  }
}

void StatusbarUIWidgetGState::convertForegroundColour(uint32_t id, ColorComponents& out) {
  if (fDelegate) {
    fDelegate->convertForegroundColour(id, out);
  } else {
    ThemeColour(id, true, out);
  }
}

StatusbarUIWidget::StatusbarUIWidget(ElementBase* group) : UIWidget(group), fGState(new StatusbarUIWidgetGState(this)) {
  UIWidget* inner = group ? group->widget() : nullptr;
  UIWidgetGState* theirs = inner ? inner->getGState() : nullptr;
  // The dummy state is shared by all widgets that have none of their own. Linking it would make it
  // forward on behalf of one status bar for everyone, so it is left out.
  if (theirs && theirs != DummyWidgetGState::get()) {
    theirs->linkTo(fGState);
  }
}

StatusbarUIWidget::~StatusbarUIWidget() {
  delete fGState;
}

// The factory's choice ----------------------------------------------------------------------------

UIWidget* makeWorkspaceWidget(ElementBase* element) {
  ElementBase* container = element ? element->getContainer() : nullptr;
  if (!container || container->getClassName() != String("Workspace")) {
    return nullptr;
  }
  const String type = element->typeName();
  if (type == String("tab")) {
    return new VYQ_TabWidget(element);
  }
  if (type == String("document")) {
    return new VYQ_DocumentWidget(element);
  }
  return nullptr;
}

// Hands the choice above to the factory side. It has to run before workspace elements are created,
// or they are made without it.
void installWorkspaceWidgets() {
  setWorkspaceWidgetMaker(&makeWorkspaceWidget);
}

} // namespace Wendlin
