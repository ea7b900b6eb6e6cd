//===- wendlin/views/HIViewWidget.cpp - The widget of one native view -----===//
#include "wendlin/views/HIViewWidget.h"

#include <algorithm>
#include <cmath>

#include "platform/app/PlatPreferences.h"
#include "platform/cg/PlatCG.h"
#include "platform/text/PlatFont.h"
#include "platform/theme/PlatTheme.h"
#include "platform/win/PlatCursor.h"
#include "wendlin/carbon/CarbonEvents.h"
#include "wendlin/carbon/CarbonMouse.h"
#include "wendlin/carbon/WindowViewRegistry.h"
#include "wendlin/drawing/DrawingValues.h"
#include "wendlin/drawing/UIGraphics.h"
#include "wendlin/element/ElementBase.h"
#include "wendlin/element/ElementMemberIDs.h"
#include "wendlin/element/FrameworkInfo.h"
#include "wendlin/element/WindowElementBase.h"
#include "wendlin/events/EventObjects.h"
#include "wendlin/events/KeyState.h"
#include "wendlin/fonts/UIFont.h"
#include "wendlin/layout/LayoutManager.h"
#include "wendlin/object/WendlinBase.h"
#include "wendlin/support/RuntimeError.h"
#include "wendlin/support/ValueRoutines.h"
#include "wendlin/views/WindowWidget.h"

using NbCore::Array;
using NbCore::Rect;
using NbCore::String;
using NbCore::Variant;

namespace Wendlin {

namespace {


// Ties one native control to the script element it stands for. Native events arrive through the
// registry's handler, handleEvent sorts them by class, and the handlers below turn them into
// script events, focus changes and drawing. Attaching embeds and registers the control and
// installs the handler; detaching takes these back, and the destructor detaches with disposal.
// Geometry and state calls go to the control itself, and setters that change its look end by
// asking for a repaint. The graphics state resolves fonts and colours. A container control class
// and the group widget that uses it come last.
constexpr uint32_t kEventClassHIObject = plat::FourCharCode("hiob");

// Shared by the per-control handlers and the container class, so a kind added here reaches both.
// It also needs a branch in the handler of its class: handleControlEvent answers "not handled" for
// kinds it has no case for, such as 159.
const plat::EventTypeSpec kViewEvents[] = {
    {plat::kEventClassCommand, 1},
    {plat::kEventClassControl, plat::kEventControlHit},
    {plat::kEventClassControl, plat::kEventControlDraw},
    {plat::kEventClassControl, plat::kEventControlSetFocusPart},
    {plat::kEventClassControl, plat::kEventControlClick},
    {plat::kEventClassControl, 16},  // intercept subview click
    {plat::kEventClassControl, 23},  // tracking area entered
    {plat::kEventClassControl, 24},  // tracking area exited
    {plat::kEventClassControl, 151}, // value field changed
    {plat::kEventClassControl, 154}, // bounds changed
    {plat::kEventClassControl, 159}, // owning window changed
    {plat::kEventClassControl, plat::kEventControlDispose},
    {plat::kEventClassMouse, 1},
    {plat::kEventClassMouse, 2},
    {plat::kEventClassMouse, 5},
    {plat::kEventClassMouse, 6},
    {plat::kEventClassMouse, 8},
    {plat::kEventClassMouse, 9},
    {plat::kEventClassMouse, 10},
    {plat::kEventClassKeyboard, 1},
    {plat::kEventClassKeyboard, 2},
    {plat::kEventClassKeyboard, 3},
    {plat::kEventClassTextInput, 1},
    {plat::kEventClassTextInput, 2},
};

/// The preference domain of the running program.
constexpr const char* kKeyboardPreferenceDomain = "com.tovik.Kelvra";

// Tests bit 2 of the setting, so modes 2 and 3 count as on and mode 1 as off. A missing or
// non-integer preference counts as off. Nothing is cached here; the preference is asked for at
// each call.
bool fullKeyboardAccess() {
  const std::optional<plat::app::PrefValue> mode =
      plat::app::CopyPreference(kKeyboardPreferenceDomain, "AppleKeyboardUIMode");
  return mode && mode->Is(plat::app::PrefValue::Kind::Integer) && (mode->IntegerValue() & 2) != 0;
}

// Null when the element is null, has no window element, or that element does not answer for
// kContainerID; callers test the result before use.
WindowElementBase* windowElementOf(ElementBase* element) {
  ElementBase* window = element ? element->getWindowElement(false) : nullptr;
  return window ? static_cast<WindowElementBase*>(window->getAs(kContainerID)) : nullptr;
}

/// The element class test of the kinds that take focus without full
/// keyboard access.
bool isTextOrList(ElementBase* element) {
  // Without an element there is no type to compare, and the caller then depends on full keyboard
  // access alone.
  if (!element) {
    return false;
  }
  const String type = element->typeName();
  return type == String("edittext") || type == String("listbox");
}

} // namespace

// The two rectangle types order their edges differently: CtlRect is top, left, bottom, right,
// while Rect is left, top, right, bottom.
plat::CtlRect toCtl(const Rect& r) {
  // Clamping comes before the cast because converting a double outside the int32_t range is
  // undefined. With edges held to 1e9 either way, a width of at most 2e9 still fits an int32_t.
  // Fractions are cut toward zero: 10.9 gives 10 and -0.5 gives 0.
  auto whole = [](double v) { return static_cast<int32_t>(std::clamp(v, -1e9, 1e9)); };
  return plat::CtlRect{whole(r.top), whole(r.left), whole(r.bottom), whole(r.right)};
}
// Swaps the edge order back; whole coordinates survive the round trip through toCtl unchanged.
Rect fromCtl(const plat::CtlRect& r) {
  return Rect{double(r.left), double(r.top), double(r.right), double(r.bottom)};
}

// Compares exactly, without a tolerance, and includes the theme id, so equal components under
// different theme ids count as different colours.
bool sameColour(const ColorRecord& a, const ColorRecord& b) {
  return a.hasColor == b.hasColor && a.red == b.red && a.green == b.green && a.blue == b.blue &&
         a.alpha == b.alpha && a.themeId == b.themeId;
}

// Maps 0..1 to 0..65535 with rounding: 0.5 becomes 32767.5 and then 32768. Values outside the
// range are clamped first so they cannot wrap in 16 bits. Alpha is dropped, as RGBColor has no
// place for it.
plat::RGBColor rgbOf(const ColorRecord& c) {
  auto u16 = [](float v) { return static_cast<uint16_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 65535.0f)); };
  return plat::RGBColor{u16(c.red), u16(c.green), u16(c.blue)};
}

// Components of -1 lie outside the 0..1 range of a real colour, so sameColour reports a difference
// the first time a real colour is compared with this record.
ColorRecord emptyCache() {
  ColorRecord c;
  c.red = c.green = c.blue = -1.0f;
  c.alpha = 1.0f;
  c.themeId = -1;
  return c;
}

// A null object, or one that is not a UIFont, gives a default record instead of an error.
plat::ControlFontStyleRec controlFontStyleOf(NbCore::LiveObject* fontObject) {
  plat::ControlFontStyleRec style;
  auto* font = fontObject ? dynamic_cast<UIFont*>(fontObject) : nullptr;
  if (!font) {
    return style;
  }
  // The flag bits announce the fields filled in below; a field without its flag would not be taken
  // over from the record.
  style.flags = 1 | 2 | 4;
  style.font = plat::FMGetFontFamilyFromName(font->getFamily().encode());
  // Clamped before narrowing to 16 bits, then cut to a whole size: 0.5 gives 1, 12.7 gives 12 and
  // 500 gives 200.
  style.size = static_cast<int16_t>(std::clamp(font->getSize(), 1.0, 200.0));
  style.style = static_cast<int16_t>(font->getStyle() & 7);
  return style;
}

// The returned array has static storage, so callers may keep the pointer; count is purely an
// output.
const plat::EventTypeSpec* viewEventTypes(size_t& count) {
  count = sizeof kViewEvents / sizeof kViewEvents[0];
  return kViewEvents;
}

// The graphics state ------------------------------------------------------------------------------

MacOS_HIViewWidgetGState::MacOS_HIViewWidgetGState(MacOS_HIViewWidget* widget)
    : UIWidgetGState(widget), fWidget(widget) {
  fUnsetColour = uint32_t(kNoThemeColour);
  // The arrays decay to pointers in this list, so the loop writes into the members themselves and
  // not into copies. Both entries of each pair start as unset.
  for (uint32_t* pair : {fBackgroundColour, fForegroundColour, fSecondBackgroundColour, fSecondForegroundColour}) {
    pair[0] = pair[1] = fUnsetColour;
  }
}

// Without a font of its own the state looks up the application's font on each call, so this can
// throw when getDefaultFont finds none.
NbCore::LiveObject* MacOS_HIViewWidgetGState::getFont() const {
  return fFont ? fFont : getDefaultFont();
}

// The base class stores the font first, because applyControlFont reads it back through getFont.
// That call is virtual: a text field's state applies the font to its text instead.
void MacOS_HIViewWidgetGState::setFont(NbCore::LiveObject* font) {
  UIWidgetGState::setFont(font);
  applyControlFont();
}

// Measures with the font in effect, own or default. Anything but a UIFont is an error here, unlike
// in controlFontStyleOf, because there would be no size to return.
void MacOS_HIViewWidgetGState::measureText(const String& text, double& width, double& height, bool wrap) {
  auto* font = dynamic_cast<UIFont*>(getFont());
  if (!font) {
    throw RuntimeError(kErrNoObject);
  }
  font->measureText(fWidget, text, width, height, wrap);
}

// The brush is stored before the repaint is requested, so the coming paint already finds it.
void MacOS_HIViewWidgetGState::setBackgroundBrush(NbCore::LiveObject* brush, bool state) {
  UIWidgetGState::setBackgroundBrush(brush, state);
  fWidget->redraw(false);
}

void MacOS_HIViewWidgetGState::setForegroundPen(NbCore::LiveObject* pen, bool state) {
  UIWidgetGState::setForegroundPen(pen, state);
  fWidget->redraw(false);
}

void MacOS_HIViewWidgetGState::convertBackgroundColour(uint32_t id, ColorComponents& out) {
  // White is the starting value and the call's result is not tested, so a lookup that leaves the
  // colour untouched yields white. The 16-bit parts are then scaled to 0..1, with 0xFFFF giving
  // 1.0.
  plat::RGBColor c{0xFFFF, 0xFFFF, 0xFFFF};
  plat::GetThemeBrushAsColor(static_cast<int16_t>(id), &c);
  out = ColorComponents{c.red / 65535.0f, c.green / 65535.0f, c.blue / 65535.0f, 1.0f};
}

void MacOS_HIViewWidgetGState::convertForegroundColour(uint32_t id, ColorComponents& out) {
  // Same scheme as for backgrounds, but starting from black, which suits text.
  plat::RGBColor c{0, 0, 0};
  plat::GetThemeTextColor(static_cast<int16_t>(id), &c);
  out = ColorComponents{c.red / 65535.0f, c.green / 65535.0f, c.blue / 65535.0f, 1.0f};
}

// Chooses the font by the kind of window the element is in. It throws when there is no window
// element, no WendlinBase or no matching font, so a result that is returned is not null.
NbCore::LiveObject* MacOS_HIViewWidgetGState::getDefaultFont() const {
  ElementBase* element = fWidget->getElement();
  ElementBase* window = element ? element->getWindowElement(false) : nullptr;
  WendlinBase* wendlin = WendlinBase::get();
  NbCore::LiveObject* font = nullptr;
  if (window && wendlin) {
    Variant type;
    window->getPropertyValue(NbCore::MemberID("type"), type);
    // A window without a "type" property is looked up under its element type name instead.
    font = wendlin->findApplicationFont(type.isUndefined() ? window->typeName() : type.toString());
  }
  if (!font) {
    throw RuntimeError(kErrNoObject);
  }
  return font;
}

// Stores the default as the state's own font, so later getFont calls return it without a new
// lookup, and pushes it to the control as well.
void MacOS_HIViewWidgetGState::applyDefaultFont() {
  setFont(getDefaultFont());
}

// Sets the port's text colour from an explicit colour or, failing that, from the theme. False
// means the port was left alone, which colourRoutine reports as paramErr.
bool MacOS_HIViewWidgetGState::applyTextColor(bool active, plat::CGrafPtr port) {
  ColorRecord colour;
  if (!getForeground(active, colour)) {
    return false;
  }
  // An explicit colour wins over a theme id that may be set in the same record.
  if (colour.hasColor) {
    const plat::RGBColor rgb = rgbOf(colour);
    plat::RGBForeColor(port, rgb);
    return true;
  }
  // Negative ids and id 2 are not looked up; the port's colour then stays as it is.
  if (colour.themeId == 2 || colour.themeId < 0) {
    return false;
  }
  plat::RGBColor rgb;
  if (!plat::GetThemeTextColor(int16_t(colour.themeId), &rgb)) {
    return false;
  }
  plat::RGBForeColor(port, rgb);
  return true;
}

// Does nothing before a content view exists, so a font set early reaches the control only when it
// is applied again after attaching.
void MacOS_HIViewWidgetGState::applyControlFont() {
  if (plat::ControlRef view = fWidget->getContentView()) {
    throwIfOSError(plat::SetControlFontStyle(view, controlFontStyleOf(getFont())));
  }
}

// The widget ---------------------------------------------------------------------------------------

/// What the drawing interface paints into: the draw event being handled,
/// over the view's bounds in its window's port.
class MacOS_HIViewWidget::DrawSource : public DrawContextSource {
public:
  explicit DrawSource(MacOS_HIViewWidget& widget) : fWidget(widget) {}
  // Valid only while handleDraw runs: that method points fDraw at a context on its own stack and
  // puts the previous value back when it leaves.
  DrawContext* getDrawContext() override { return fWidget.fDraw; }
  NbCore::Rect viewFrame() override {
    // Read afresh on each call, so a control moved between two drawing steps is seen at its new
    // place.
    const plat::CtlRect b = plat::GetControlBounds(fWidget.getContentView());
    return NbCore::Rect{double(b.left), double(b.top), double(b.right), double(b.bottom)};
  }

private:
  // The widget owns this object through fDrawSource, so the reference does not outlive its target.
  MacOS_HIViewWidget& fWidget;
};

// Leaves the widget without a view; a subclass constructor or a later attachView call supplies
// one.
MacOS_HIViewWidget::MacOS_HIViewWidget(ElementBase* element) : UIWidget(element) {}

MacOS_HIViewWidget::~MacOS_HIViewWidget() {
  // The graphics object goes first because it was built with pointers to this widget and to the
  // draw source, and both are still whole at this point.
  fGraphics.reset();
  delete fGState;
  fGState = nullptr;
  try {
    // In a destructor this call runs this class's version even if a subclass overrides detachView,
    // so a subclass with more to release has to do that in its own destructor. Errors are caught
    // because an exception leaving a destructor would end the program.
    detachView(true);
  } catch (const RuntimeError&) {
    // The view is gone with its window.
  }
}

// Finds the native widget for a view by walking from the first registered widget down its
// delegates. Null for a null view, a missing registry or a chain without such a widget.
MacOS_HIViewWidget* MacOS_HIViewWidget::widgetOf(plat::ControlRef view) {
  ViewWidgetRegistry* registry = ViewWidgetRegistry::get();
  UIWidget* first = registry && view ? registry->findFirst(view) : nullptr;
  // An owner registered for the view stands in front of its delegate.
  for (UIWidget* w = first; w; w = w->getDelegate()) {
    if (auto* hiview = dynamic_cast<MacOS_HIViewWidget*>(w)) {
      return hiview;
    }
  }
  return nullptr;
}

// Zero without an element, so each flag test made on the result fails quietly.
uint32_t MacOS_HIViewWidget::kindFlags() {
  ElementBase* element = getElement();
  return element ? element->getKindFlags() : 0;
}

// Puts the owner in this widget's place in the registry, so events reach the owner first. The
// widget itself can still be found through the owner's delegate chain, which is what widgetOf
// walks.
UIWidgetGState* MacOS_HIViewWidget::attachOwner(UIWidget* owner) {
  if (fView) {
    if (ViewWidgetRegistry* registry = ViewWidgetRegistry::get()) {
      registry->remove(fView, this);
      registry->add(fView, owner);
    }
  }
  return UIWidget::attachOwner(owner);
}

// Makes the owner the view's registered widget and installs the native handler if there is none.
// Requires an owner, but does nothing without a view or a registry.
void MacOS_HIViewWidget::attachEventHandler() {
  UIWidget* owner = getOwner();
  if (!owner) {
    throw RuntimeError(kErrNoObject);
  }
  ViewWidgetRegistry* registry = ViewWidgetRegistry::get();
  if (!fView || !registry) {
    return;
  }
  // Read once, before the removal below: the later comparison with the owner depends on who stood
  // first when the call began.
  UIWidget* first = registry->findFirst(fView);
  if (first == this) {
    registry->remove(fView, this);
  }
  if (first != owner) {
    registry->add(fView, owner);
  }
  // A second native handler on the same control would deliver its events twice, so the stored
  // reference guards the installation.
  if (!fHandler) {
    size_t count = 0;
    const plat::EventTypeSpec* types = viewEventTypes(count);
    throwIfOSError(plat::InstallEventHandler(plat::GetControlEventTarget(fView), ViewWidgetRegistry::getHandler(),
                                             count, types, fView, &fHandler));
  }
}

// Counterpart of attachEventHandler. Nothing happens once the view has no registered widget, so a
// repeated call is harmless. Clearing fHandler lets a later attachEventHandler install it again.
void MacOS_HIViewWidget::detachEventHandler() {
  UIWidget* owner = getOwner();
  if (!owner) {
    throw RuntimeError(kErrNoObject);
  }
  ViewWidgetRegistry* registry = ViewWidgetRegistry::get();
  if (fView && registry && registry->findFirst(fView)) {
    registry->remove(fView, owner);
    if (fHandler) {
      plat::RemoveEventHandler(fHandler);
      fHandler = nullptr;
    }
  }
}

// Requires a living element besides the view. colourRoutine uses this as its gate before it logs
// to the element or asks the state for colours.
bool MacOS_HIViewWidget::hasNativeControl() {
  ElementBase* element = getElement();
  return fView && UIWidget::hasNativeControl() && element && element->isAlive();
}

// Hides the control but keeps fView and the registration; the control itself is given up in
// detachView. Unlike hideNative, it asks for no repaint.
void MacOS_HIViewWidget::releaseNativeControl() {
  UIWidget::releaseNativeControl();
  if (fView) {
    plat::SetControlVisibility(fView, false, false);
  }
}

void MacOS_HIViewWidget::hideNative() {
  if (fView) {
    plat::SetControlVisibility(fView, false, false);
    redraw(false);
  }
}

// Prefers this widget's own state and falls back to the base class's. Callers that need the native
// state type have to test for it, as colourRoutine does with dynamic_cast.
UIWidgetGState* MacOS_HIViewWidget::getGState() {
  return fGState ? static_cast<UIWidgetGState*>(fGState) : UIWidget::getGState();
}

// Builds the drawing interface on first request and keeps it, so later calls return the same
// object, still owned by the widget. Other kinds are passed to the delegate, with null when there
// is none.
UIWidgetInterface* MacOS_HIViewWidget::getInterface(int32_t kind) {
  if (kind == kGraphicsInterface) {
    if (!fGraphics) {
      // The source has to exist before the graphics object, which takes a pointer to it.
      fDrawSource = std::make_unique<DrawSource>(*this);
      fGraphics = std::make_unique<MacOS_Graphics>(this, fDrawSource.get());
    }
    return fGraphics.get();
  }
  UIWidget* inner = getDelegate();
  return inner ? inner->getInterface(kind) : nullptr;
}

// Attaching --------------------------------------------------------------------------------------------

plat::ControlRef MacOS_HIViewWidget::getEmbeddingView() {
  // Without an element, a container or a widget for that container there is nothing to embed in,
  // and attachView then skips the embedding.
  ElementBase* element = getElement();
  ElementBase* container = element ? element->getContainer() : nullptr;
  UIWidget* widget = container ? container->widget() : nullptr;
  if (!widget) {
    return nullptr;
  }
  if (container->getKindFlags() & kKindWindow) {
    return nullptr; // the window's content
  }
  // The container's registered widget may be an owner in front of the native one, so the delegates
  // are searched for the first widget that has a frame view.
  for (UIWidget* w = widget; w; w = w->getDelegate()) {
    if (auto* hiview = dynamic_cast<MacOS_HIViewWidget*>(w)) {
      return hiview->getFrameView();
    }
  }
  // No native widget in the chain: the container's own native view is taken to be a control.
  return static_cast<plat::ControlRef>(widget->getNativeView());
}

// Tries the attached view, then the view it would be embedded in, then the window element. The
// later steps matter before attaching, when newControl needs a window to create the control in.
plat::WindowRef MacOS_HIViewWidget::getWindowRef() {
  if (fView) {
    return plat::GetControlOwner(fView);
  }
  // A view embedded in a container's view lives in that view's window (a
  // script panel's views live in the overlay window over its pane, not in
  // the framework window its window element stands for).
  if (plat::ControlRef embedding = getEmbeddingView()) {
    if (plat::WindowRef owner = plat::GetControlOwner(embedding)) {
      return owner;
    }
  }
  // Reached for elements placed directly in a window, where getEmbeddingView answers null.
  ElementBase* element = getElement();
  ElementBase* window = element ? element->getWindowElement(false) : nullptr;
  UIWidget* widget = window ? window->widget() : nullptr;
  return widget ? static_cast<plat::WindowRef>(widget->getNativeView()) : nullptr;
}

// Takes over a control: embeds and shows it if it is owned, registers this widget for it and, if
// asked, installs the event handler and colour routine. A null view is an error.
void MacOS_HIViewWidget::attachView(plat::ControlRef view, bool installHandler) {
  if (!view) {
    throw RuntimeError(kErrNoObject);
  }
  fView = view;
  // A host's control stays where the host put it, and its visibility is left alone.
  if (ownsNativeControl()) {
    if (plat::ControlRef embedding = getEmbeddingView()) {
      throwIfOSError(plat::EmbedControl(view, embedding));
    }
    plat::SetControlVisibility(view, true, false);
  }
  // Decides the coordinate system for the widget: frames relative to the parent in a compositing
  // window, port coordinates otherwise. It is read after the embedding and kept, so the geometry
  // methods need not ask again.
  fCompositing = (plat::GetWindowAttributes(plat::GetControlOwner(view)) & plat::kWindowCompositingAttribute) != 0;
  ViewWidgetRegistry* registry = ViewWidgetRegistry::get();
  // The first view attached creates the registry that later ones share.
  if (!registry) {
    registry = ViewWidgetRegistry::create();
  }
  registry->add(view, this);
  // For a host's control no handler is installed here, even if installHandler is true;
  // attachEventHandler can add one later.
  if (ownsNativeControl() && installHandler) {
    size_t count = 0;
    const plat::EventTypeSpec* types = viewEventTypes(count);
    // The handler gets the view, not the widget, as its data, so an owner that replaces this
    // widget in the registry is found without installing anything new.
    throwIfOSError(plat::InstallEventHandler(plat::GetControlEventTarget(view), ViewWidgetRegistry::getHandler(),
                                             count, types, view, &fHandler));
    plat::SetControlColorProc(view, &MacOS_HIViewWidget::colourRoutine);
  }
}

// The toolbox hands this callback only the control, so the widget is looked up through the
// registry. paramErr answers messages other than the text colour one and cases where no colour was
// set.
plat::OSStatus MacOS_HIViewWidget::colourRoutine(plat::ControlRef control, int16_t message, int16_t, bool) {
  MacOS_HIViewWidget* widget = widgetOf(control);
  if (!widget) {
    return plat::paramErr;
  }
  if (message != plat::kControlMsgApplyTextColor || !widget->hasNativeControl()) {
    return plat::paramErr;
  }
  try {
    if (ElementBase* element = widget->getElement()) {
      element->logFrameworkEvent(String("kControlMsgApplyTextColor"));
    }
    auto* state = dynamic_cast<MacOS_HIViewWidgetGState*>(widget->getGState());
    plat::WindowRef window = plat::GetControlOwner(control);
    plat::CGrafPtr port = window ? plat::GetWindowPort(window) : nullptr;
    return state && port && state->applyTextColor(widget->isActiveAndEnabled(), port) ? 0 : plat::paramErr;
  } catch (...) {
    // No exception may pass into the native caller, so each one ends as a plain error status.
    return plat::paramErr;
  }
}

// Creates the control hidden, with an empty rectangle and the value 0 in the range 0..maximum.
// attachView shows it later and setBounds gives it its place. A failed creation throws, so the
// result is not null.
plat::ControlRef MacOS_HIViewWidget::newControl(int16_t procID, int32_t maximum) {
  plat::ControlRef view = plat::NewControl(getWindowRef(), plat::CtlRect(), std::string(), false, 0, 0, maximum,
                                           procID, 0);
  if (!view) {
    throw RuntimeError(kErrNoObject);
  }
  return view;
}

// The order matters: the view is attached before the default font is applied, because
// applyControlFont skips a widget without a content view.
void MacOS_HIViewWidget::attachWithDefaultFont(plat::ControlRef view, bool installHandler) {
  attachView(view, installHandler);
  auto* state = new MacOS_HIViewWidgetGState(this);
  setGState(state);
  state->applyDefaultFont();
}

void MacOS_HIViewWidget::detachView(bool dispose) {
  if (!fView) {
    // With no view left, the owner is still told, except when disposing.
    if (!dispose && getOwner()) {
      getOwner()->onAttached();
    }
    return;
  }
  plat::ControlRef view = fView;
  // Cleared before anything is released: a dispose event that comes back during the steps below
  // then finds no view to detach a second time.
  fView = nullptr;
  if (ViewWidgetRegistry* registry = ViewWidgetRegistry::get()) {
    if (registry->findFirst(view)) {
      // The entry belongs to the owner if one was attached, otherwise to this widget; the removal
      // has to name the same one.
      registry->remove(view, getOwner() ? getOwner() : this);
    }
  }
  if (ownsNativeControl()) {
    if (fHandler) {
      plat::RemoveEventHandler(fHandler);
      fHandler = nullptr;
    }
    if (dispose) {
      // The window must be read while the control still exists. redraw cannot be used after the
      // disposal because fView is already null, so the repaint is requested from the window
      // directly.
      const plat::WindowRef window = plat::GetControlOwner(view);
      plat::DisposeControl(view);
      requestWindowPaint(window, false);
      return;
    }
  }
  // The owner hears about a detached control only if it was not disposed here.
  if (!dispose && getOwner()) {
    getOwner()->onAttached();
  }
}

// Geometry -----------------------------------------------------------------------------------------

plat::Point MacOS_HIViewWidget::getParentOrigin() {
  ElementBase* element = getElement();
  ElementBase* container = element ? element->getContainer() : nullptr;
  // No shift is needed if frames are already relative to the parent, or if the parent is the
  // window's content, whose origin is the port's.
  if (fCompositing || !container || (container->getKindFlags() & kKindWindow)) {
    return plat::Point{0, 0};
  }
  plat::ControlRef host = getEmbeddingView();
  if (!host) {
    return plat::Point{0, 0};
  }
  const plat::CtlRect b = plat::GetControlBounds(host);
  // Point takes the vertical value first: a host at left 20, top 40 gives v = 40 and h = 20.
  return plat::Point{static_cast<int16_t>(b.top), static_cast<int16_t>(b.left)};
}

// Turns bounds relative to the container into port coordinates. With a host at left 20, top 40,
// the bounds 5, 5, 105, 25 (left, top, right, bottom) become 25, 45, 125, 65.
Rect MacOS_HIViewWidget::getFrameRect(const Rect& bounds) {
  const plat::Point o = getParentOrigin();
  Rect r = bounds;
  r.moveBy(o.h, o.v);
  return r;
}

// Returns the control's current place relative to its container, or the stored bounds when there
// is no view.
void MacOS_HIViewWidget::getBounds(Rect& out) {
  if (!fView) {
    out = storedBounds();
    return;
  }
  plat::CtlRect frame = fCompositing ? plat::HIViewGetFrame(fView) : plat::GetControlBounds(fView);
  out = fromCtl(frame);
  if (!fCompositing) {
    const plat::Point o = getParentOrigin();
    // Undoes the shift of getFrameRect: a control at port position 25, 45 in a host at 20, 40
    // reports 5, 5.
    out.moveBy(-o.h, -o.v);
  }
  // Reading has a side effect: the measured rectangle is also handed to setExplicitBounds.
  setExplicitBounds(out);
}

// Does nothing without a view, so bounds given before attaching have to be set again afterwards.
void MacOS_HIViewWidget::setBounds(const Rect& bounds) {
  if (!fView) {
    return;
  }
  if (fCompositing) {
    plat::HIViewSetFrame(fView, toCtl(bounds));
  } else {
    // The shift to port coordinates is made before the conversion to whole numbers, and the size
    // is taken from the converted edges, so position and size agree.
    const plat::CtlRect r = toCtl(getFrameRect(bounds));
    plat::MoveControl(fView, r.left, r.top);
    plat::SizeControl(fView, r.right - r.left, r.bottom - r.top);
  }
  redraw(false);
}

void MacOS_HIViewWidget::getWindowBounds(Rect& out) {
  // Port coordinates are the window content's.
  if (fView) {
    // Port coordinates are wanted here, so the parent's origin is not subtracted as in getBounds.
    out = fromCtl(plat::GetControlBounds(fView));
  } else {
    out = storedBounds();
  }
}

void MacOS_HIViewWidget::getMinimumSize(uint32_t& width, uint32_t& height) {
  width = height = 0;
}

void MacOS_HIViewWidget::getPreferredSize(uint32_t& width, uint32_t& height) {
  plat::CtlRect best;
  int16_t baseline = 0;
  // An answer with no width or no height counts as no answer, and the framework's default size for
  // the element is used instead.
  if (fView && plat::GetBestControlRect(fView, &best, &baseline) == 0 && best.right != best.left &&
      best.bottom != best.top) {
    // Negative differences are raised to 0 first; cast directly, -1 would become 4294967295.
    width = static_cast<uint32_t>(std::max(0, best.right - best.left));
    height = static_cast<uint32_t>(std::max(0, best.bottom - best.top));
    return;
  }
  ElementBase* element = getElement();
  int32_t w = 0;
  int32_t h = 0;
  if (element) {
    FrameworkInfo::get().getDefaultSizeFor(*element, w, h);
  }
  // The size stays 0 by 0 if there is no element to look up.
  width = static_cast<uint32_t>(std::max(0, w));
  height = static_cast<uint32_t>(std::max(0, h));
}

// Only elements with the tab-focus flag need room for a focus ring; others get zero insets. A
// failed theme lookup is raised as an OS error.
void MacOS_HIViewWidget::getBorderInsets(Rect& out) {
  out = Rect{0, 0, 0, 0};
  if (kindFlags() & kKindTabFocus) {
    int32_t outset = 0;
    if (!plat::GetThemeMetric(plat::kThemeMetricFocusRectOutset, true, &outset)) {
      throwIfOSError(-50);
    }
    // The ring may overlap the edge by one unit: an outset of 4 gives an inset of 3 on each side.
    const double side = outset - 1;
    out = Rect{side, side, side, side};
  }
}

// State ----------------------------------------------------------------------------------------------

bool MacOS_HIViewWidget::isEnabled() {
  // A widget without a view counts as disabled, and therefore as not focusable.
  return fView && plat::IsControlActive(fView);
}

void MacOS_HIViewWidget::setEnabled(bool enabled) {
  if (fView) {
    throwIfOSError(enabled ? plat::ActivateControl(fView) : plat::DeactivateControl(fView));
    redraw(false);
  }
}

bool MacOS_HIViewWidget::isVisible() {
  return fView && plat::IsControlVisible(fView);
}

void MacOS_HIViewWidget::setVisible(bool visible) {
  if (fView) {
    throwIfOSError(plat::SetControlVisibility(fView, visible, false));
    redraw(false);
  }
}

// Chooses between the active and inactive colours when drawing. Either a highlighted window or the
// active window is enough, but the control itself has to be enabled too.
bool MacOS_HIViewWidget::isActiveAndEnabled() {
  plat::WindowRef window = getWindowRef();
  return isEnabled() && window && (plat::IsWindowHilited(window) || plat::ActiveWindow() == window);
}

NbCore::String MacOS_HIViewWidget::getHelpTip() {
  return fHelpTip;
}

void MacOS_HIViewWidget::setHelpTip(const String& tip) {
  fHelpTip = tip;
}

// Reduces the control's number to a bool: each nonzero value reads as true, so a control with more
// than two states loses the difference here.
bool MacOS_HIViewWidget::getValue() {
  return fView && plat::GetControlValue(fView) != 0;
}

void MacOS_HIViewWidget::setValue(bool value) {
  if (fView) {
    // Writes exactly 0 or 1.
    plat::SetControlValue(fView, static_cast<int32_t>(static_cast<uint8_t>(value)));
    redraw(false);
  }
}

NbCore::String MacOS_HIViewWidget::getTitle() {
  return fView ? String(plat::CopyControlTitle(fView).c_str()) : String();
}

void MacOS_HIViewWidget::setTitle(const String& title) {
  if (fView) {
    // Mnemonic marks are removed before the title reaches the control, so getTitle returns the
    // text without them.
    plat::SetControlTitleWithCFString(fView, stripMnemonics(title).encode());
    redraw(false);
  }
}

NbCore::String MacOS_HIViewWidget::getJustification() {
  const int16_t just = fView ? plat::GetControlFontStyle(fView).just : 0;
  // The control's codes are 1 for center and -1 for right; other values, and a missing view, read
  // as left.
  return String(just == 1 ? "center" : just == -1 ? "right" : "left");
}

// Builds a style that carries only a justification. For an unknown name it returns false after the
// style was already reset, so a caller with a name from outside has to test the result.
bool MacOS_HIViewWidget::applyJustification(plat::ControlFontStyleRec& style, const String& name) {
  style = plat::ControlFontStyleRec();
  style.flags = plat::kControlUseJustMask;
  if (name == String("left")) {
    style.just = 0;
  } else if (name == String("center")) {
    style.just = 1;
  } else if (name == String("right")) {
    style.just = -1;
  } else {
    return false;
  }
  return true;
}

void MacOS_HIViewWidget::setJustification(int32_t justification) {
  // The text groups hand the layout's alignment codes.
  const char* name = justification == kAlignCenter ? "center" : justification == kAlignRight ? "right" : "left";
  plat::ControlFontStyleRec style;
  applyJustification(style, String(name));
  if (fView) {
    // Only the justification flag is set in this style, which leaves out the font fields.
    throwIfOSError(plat::SetControlFontStyle(fView, style));
    redraw(false);
  }
}

// Focus ------------------------------------------------------------------------------------------------

bool MacOS_HIViewWidget::isKeyboardFocusable() {
  // The element classes mark the elements that take the focus with the
  // focusable kind bit; none sets the tab-focus bit the base reads.
  if (!(kindFlags() & (kKindFocusable | kKindTabFocus)) || !isEnabled() || !isVisible()) {
    return false;
  }
  // Without full keyboard access only text fields and list boxes take the focus; with it, each
  // element that passed the checks above does.
  return fullKeyboardAccess() || isTextOrList(getElement());
}

bool MacOS_HIViewWidget::hasFocus() {
  // Any state but 0 means the stored answer holds: 1 while setFocus is at work, 2 once it is
  // settled. Focus events and setFocus refresh it, so the native calls below run only until the
  // first answer is known.
  if (fFocusCacheState != 0) {
    return fFocusCacheValue;
  }
  WindowElementBase* window = windowElementOf(getElement());
  bool focused = false;
  UIWidget* windowWidget = window ? window->widget() : nullptr;
  // With the focus in this window the control is asked directly. Otherwise the answer is whether
  // the window remembers this element as its active one.
  if (windowWidget && windowWidget->hasFocus()) {
    focused = fView && plat::GetKeyboardFocus(plat::GetControlOwner(fView)) == fView;
  } else if (window) {
    focused = window->getActiveElement() == getElement();
  }
  fFocusCacheValue = focused;
  fFocusCacheState = 2;
  return focused;
}

void MacOS_HIViewWidget::setFocus(bool take) {
  // An element that cannot take the focus is recorded as not having it, and the native focus is
  // not touched, whether the call was to take or to clear.
  if (!isKeyboardFocusable()) {
    fFocusCacheState = 2;
    fFocusCacheValue = false;
    return;
  }
  // The intended answer is stored before the native calls, because those can send focus events
  // whose handlers may ask hasFocus before this method ends.
  fFocusCacheState = 1;
  fFocusCacheValue = take;
  plat::WindowRef window = getWindowRef();
  int32_t status = 0;
  if (take) {
    // The window is brought forward first, unless it is hidden or already both active and holding
    // the user focus.
    if (window && plat::IsWindowVisible(window) &&
        !(plat::ActiveWindow() == window && plat::GetUserFocusWindow() == window)) {
      plat::SelectWindow(window);
      plat::SetUserFocusWindow(window);
    }
    // Skipped if the view already has the focus, so the focus events are not sent again.
    if (plat::GetKeyboardFocus(window) != fView) {
      status = plat::SetKeyboardFocus(window, fView, plat::kControlButtonPart);
    }
  } else if (plat::GetKeyboardFocus(window) == fView) {
    status = plat::SetKeyboardFocus(window, fView, plat::kControlNoPart);
  }
  // A refusal is logged and not thrown, as in "Setting focus: [-50] ", and the steps below still
  // run.
  if (status != 0) {
    const std::string text =
        std::string(take ? "Setting focus: [" : "Clearing focus: [") + std::to_string(status) + "] ";
    if (ElementBase* element = getElement()) {
      element->logWarningOrError(String(text.c_str()), true);
    }
  }
  // Recorded even if the window is hidden or the native call failed; hasFocus falls back on this
  // element while the window is without the focus.
  if (WindowElementBase* w = windowElementOf(getElement()); w && take) {
    w->setActiveElement(getElement());
  }
  fFocusCacheState = 2;
  redraw(false);
}

// Script handlers ------------------------------------------------------------------------------------

ScriptHandlerTimer::ScriptHandlerTimer() : fStart(plat::GetCurrentEventTime()) {}

// If the timed work took a second or longer, the arrow cursor is set; after 0.9 seconds the cursor
// is left alone. As a destructor this also runs when a handler throws.
ScriptHandlerTimer::~ScriptHandlerTimer() {
  if (plat::GetCurrentEventTime() - fStart >= 1.0) {
    plat::SetThemeCursor(plat::kThemeArrowCursor);
  }
}

int32_t MacOS_HIViewWidget::callScriptHandler(const String& eventName, const Array& arguments, Variant& result,
                                              bool flag) {
  // Lives until the return, so its destructor measures the whole handler call.
  ScriptHandlerTimer timer;
  return UIWidget::callScriptHandler(eventName, arguments, result, flag);
}

int32_t MacOS_HIViewWidget::callScriptHandlerByName(const String& eventName) {
  ScriptHandlerTimer timer;
  return UIWidget::callScriptHandlerByName(eventName);
}

// Notifications ------------------------------------------------------------------------------------

void MacOS_HIViewWidget::sendControlEvent(uint32_t kind) {
  if (!fView) {
    return;
  }
  plat::EventPtr event;
  throwIfOSError(plat::CreateEvent(plat::kEventClassControl, kind, 0, event));
  plat::SetEventControl(*event, fView);
  event->SetParameter(plat::kEventParamControlPart, uint32_t(plat::kControlButtonPart));
  // Fetched before sending, because a handler may dispose of the control and GetControlOwner could
  // no longer be asked.
  plat::WindowRef window = plat::GetControlOwner(fView);
  int32_t status = plat::SendEventToEventTarget(event.get(), plat::GetControlEventTarget(fView));
  // A hit the view leaves goes on to its window, as a click's does.
  if (status == plat::eventNotHandledErr && kind == plat::kEventControlHit && plat::IsValidWindowPtr(window)) {
    status = plat::SendEventToEventTarget(event.get(), plat::GetWindowEventTarget(window));
  }
  // An event nobody handled is a normal outcome; other nonzero statuses are thrown.
  if (status != 0 && status != plat::eventNotHandledErr) {
    throwIfOSError(status);
  }
}

// Turns an event name into its native action. "onClick" does not call the script directly: it
// sends a hit, and handleHit then runs the script's handler. The arguments are ignored, and
// unknown names are logged as a warning.
void MacOS_HIViewWidget::notify(const String& eventName, const Array&) {
  if (eventName == String("onClick")) {
    sendControlEvent(plat::kEventControlHit);
  } else if (eventName == String("onChange")) {
    sendControlEvent(151);
  } else if (eventName == String("onDraw")) {
    redraw(false);
  } else if (ElementBase* element = getElement()) {
    element->logWarningOrError(String("no notify() event matching ") + eventName, true);
  }
}

// Asks for a paint of the owning window, not of this control alone.
void MacOS_HIViewWidget::redraw(bool now) {
  if (fView) {
    requestWindowPaint(plat::GetControlOwner(fView), now);
  }
}

// Events -------------------------------------------------------------------------------------------------

bool MacOS_HIViewWidget::routeNativeEvent(NativeEvent& event, int32_t& status) {
  // Returns false without touching status if the event is of another kind, or if there is no view
  // or registry.
  auto* carbon = dynamic_cast<CarbonUIEvent*>(&event);
  ViewWidgetRegistry* registry = ViewWidgetRegistry::get();
  if (!carbon || !registry || !fView) {
    return false;
  }
  return registry->dispatch(fView, *carbon, status);
}

int32_t passOnNativeEvent(NativeEvent& event) {
  auto* carbon = dynamic_cast<CarbonUIEvent*>(&event);
  return carbon ? carbon->passOn() : plat::eventNotHandledErr;
}

// Gives an empty key state when there is no native event to read.
KeyState keyStateOfNativeEvent(NativeEvent& event) {
  auto* carbon = dynamic_cast<CarbonUIEvent*>(&event);
  return carbon && carbon->event() ? keyStateFromEvent(*carbon->event()) : KeyState();
}

// Returns true whatever the next handler answered; its result is found in status.
bool MacOS_HIViewWidget::callNextHandler(NativeEvent& event, int32_t& status) {
  status = passOnNativeEvent(event);
  return true;
}

void MacOS_HIViewWidget::getEventKeyState(NativeEvent& event, KeyState& out) {
  out = keyStateOfNativeEvent(event);
}

// Sends a native event to the handler of its class. The cast is unchecked, so callers must pass a
// CarbonUIEvent. True means status 0; with false, status still tells why. Classes without a case
// throw.
bool MacOS_HIViewWidget::handleEvent(NativeEvent& event, int32_t& status) {
  auto& carbon = static_cast<CarbonUIEvent&>(event);
  plat::EventRef e = carbon.event();
  if (!e) {
    throw RuntimeError(kErrNoObject);
  }
  switch (e->Class()) {
  case plat::kEventClassCommand:
    status = handleCommandEvent(carbon);
    break;
  case plat::kEventClassControl:
    status = handleControlEvent(carbon);
    break;
  case plat::kEventClassKeyboard:
    status = handleKeyboardEvent(carbon);
    break;
  case plat::kEventClassTextInput:
    status = handleTextInputEvent(carbon);
    break;
  case plat::kEventClassMouse:
    // Wheel moves are mouse events too, but take a separate path that offers them to the script
    // before scrolling.
    if (e->Kind() == plat::kEventMouseWheelMoved) {
      status = handleWheel(carbon);
    } else {
      status = handleMouseEvent(carbon);
    }
    break;
  default:
    throw RuntimeError(kErrNoObject);
  }
  return status == 0;
}

// Offers the wheel move to the script as "scrollwheel" and scrolls only if the script does not
// prevent it.
int32_t MacOS_HIViewWidget::handleWheel(CarbonUIEvent& event) {
  plat::EventRef e = event.event();
  // The values used if the event carries no such parameter: no movement, and an axis that is not
  // 0.
  uint32_t delta = 0;
  uint32_t axis = 1;
  e->GetParameter(plat::kEventParamMouseWheelDelta, delta);
  e->GetParameter(plat::kEventParamMouseWheelAxis, axis);
  // The delta is signed but read into an unsigned variable. Raw 3 becomes -3, and raw 0xFFFFFFFE,
  // which is -2, becomes 2.
  const int32_t negated = -static_cast<int32_t>(delta);
  ElementBase* element = getEventElement();
  if (!element) {
    return plat::eventNotHandledErr;
  }
  Variant hold;
  hold.setLiveObject(element);
  try {
    auto* wheel = new WnUIEventObject(String("scrollwheel"), false, true, true, &hold, negated);
    Variant result;
    const int32_t code = element->dispatchEvent(wheel, result, nullptr);
    // Read before invalidate and release, after which the event object may no longer be used.
    const bool prevented = wheel->defaultPrevented;
    wheel->invalidate();
    wheel->release();
    if (code == 0 && prevented) {
      return 0;
    }
  } catch (const NbCore::Error& error) {
    // A script error is logged and the event left unhandled, so the widget does not scroll after a
    // failed handler.
    String text;
    error.getFullText(text);
    element->logWarningOrError(String("handling event: ") + text, true);
    return plat::eventNotHandledErr;
  }
  return handleScrollWheel(event, axis == 0, negated);
}

// Sorts control events by kind. Where the native handler has to act first, the case calls passOn
// itself and returns that status.
int32_t MacOS_HIViewWidget::handleControlEvent(CarbonUIEvent& event) {
  plat::EventRef e = event.event();
  switch (e->Kind()) {
  case plat::kEventControlHit:
    // A hit ends the press that kEventControlClick marked as being tracked.
    fMouseFlags &= ~kMouseTracking;
    // A script that prevents the mouse events also stops the hit, so no "onClick" follows.
    if (sendHitMouseEvents()) {
      return 0;
    }
    return handleHit(event, controlPartOfEvent(*e));
  case plat::kEventControlDraw: {
    const int32_t status = handleDraw(event);
    // If neither the script nor the widget drew, the next handler paints the native look.
    return status == plat::eventNotHandledErr ? event.passOn() : status;
  }
  case plat::kEventControlSetFocusPart: {
    // The native focus change runs first, so the script's handler finds it completed. Its status
    // is returned regardless of what the script does.
    const int32_t status = event.passOn();
    const bool acquire = controlPartOfEvent(*e) != 0;
    if (ElementBase* element = getElement()) {
      element->logFrameworkEvent(String(acquire ? "kEventControlSetFocusPart: acquire"
                                                : "kEventControlSetFocusPart: lose"));
      if (element->getKindFlags() & kKindFocusable) {
        fFocusCacheValue = acquire;
        fFocusCacheState = 2;
        // The property and the focus cache are updated before the handler is called, so a script
        // that reads them sees the new state.
        updateProperty(NbCore::MemberID("actv"));
        callScriptHandlerByName(String(acquire ? "onActivate" : "onDeactivate"));
      }
    }
    return status;
  }
  case plat::kEventControlClick: {
    fMouseFlags |= kMouseTracking;
    // A click on this control may not move the keyboard focus, so a text field that holds it is
    // told to commit here. The field's change is thus reported before this control's own click.
    plat::ControlRef focus = plat::GetKeyboardFocus(getWindowRef());
    if (focus && focus != fView) {
      if (MacOS_HIViewWidget* other = widgetOf(focus)) {
        other->commitPendingEdit();
      }
    }
    // Left unhandled on purpose, so the control goes on to track the press itself.
    return plat::eventNotHandledErr;
  }
  case kEventControlInterceptSubviewClick:
    return interceptSubviewClick(*e);
  case 23:
  case 24:
    return handleTrackingAreaEvent(event);
  case 151:
    return handleValueFieldChanged(event);
  case 154:
    return handleBoundsChanged(event);
  case plat::kEventControlDispose:
    // The control is already being disposed of, so the widget only lets go of it; passing true
    // would dispose of it twice.
    detachView(false);
    return event.passOn();
  default:
    return plat::eventNotHandledErr;
  }
}

int32_t MacOS_HIViewWidget::handleBoundsChanged(CarbonUIEvent& event) {
  if (kindFlags() & 0x800000) {
    // The native handler runs first, so "size" and "onResize" refer to the finished change.
    // Elements without this flag bit leave the event alone.
    const int32_t status = event.passOn();
    updateProperty(NbCore::MemberID("size"));
    callScriptHandlerByName(String("onResize"));
    return status;
  }
  return plat::eventNotHandledErr;
}

int32_t MacOS_HIViewWidget::handleHit(CarbonUIEvent&, int32_t) {
  if (kindFlags() & kKindFocusable) {
    callScriptHandlerByName(String("onClick"));
  }
  // Containers run their handler but report the hit as not handled, so it travels on; for other
  // elements it ends here.
  return (kindFlags() & kKindContainer) ? plat::eventNotHandledErr : 0;
}

// Lets the script draw, then the widget's own look if the script did not. Not handled means
// neither drew.
int32_t MacOS_HIViewWidget::handleDraw(CarbonUIEvent& event) {
  DrawContext draw = drawContextOf(event.call(), event.event());
  // The paint pass draws into the window's port, whatever port is current.
  if (plat::WindowRef window = getWindowRef()) {
    if (plat::CGrafPtr port = plat::GetWindowPort(window)) {
      draw.port = port;
    }
  }
  // Views in a compositing window are clipped by the system; elsewhere the clip is worked out from
  // the ancestors.
  if (!isCompositing()) {
    clipToAncestors(draw);
  }
  // Restores the earlier context on each way out, including an exception, so fDraw cannot be left
  // pointing at a finished stack frame. Nested draws get their outer context back.
  struct Current {
    DrawContext*& slot;
    DrawContext* previous;
    ~Current() { slot = previous; }
  } current{fDraw, fDraw};
  fDraw = &draw;
  const bool drew = runScriptDraw() || drawOwnLook(event);
  // Closes a drawing context opened during the calls above; this has to happen while draw still
  // exists.
  if (draw.context) {
    endCGDrawing(draw);
  }
  return drew ? 0 : plat::eventNotHandledErr;
}

int32_t MacOS_HIViewWidget::interceptSubviewClick(const plat::Event& event) {
  // Only the click being routed in this window, and only by a view that is
  // no container: containers leave clicks to their children.
  std::shared_ptr<const plat::Event> routed;
  ElementBase* element = getElement();
  plat::WindowRef window = getWindowRef();
  // The events are compared by address, so a copy of the routed click or one from another window
  // does not match.
  if (!event.GetParameter(kParamRoutedEvent, routed) || !routed || !window || !element ||
      routed.get() != WindowViewRegistry::currentEvent(window) || (element->getKindFlags() & kKindContainer)) {
    return plat::eventNotHandledErr;
  }
  // Status 0 claims the click for this view, so its subviews do not get it.
  return 0;
}

namespace {

plat::CtlRect Intersect(const plat::CtlRect& a, const plat::CtlRect& b) {
  plat::CtlRect r{std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
                  std::min(a.right, b.right)};
  // Rectangles that do not meet would give reversed edges: 0..10 and 20..30 yield a start of 20
  // and an end of 10. They become an all-zero rectangle instead, which clips everything away.
  if (r.bottom < r.top || r.right < r.left) {
    r = plat::CtlRect{};
  }
  return r;
}

} // namespace

// Narrows the drawing area to what the ancestors leave visible. It starts with the view's own
// bounds and can only shrink: a view reaching from 0 to 300 in a panel that ends at 200 draws up
// to 200.
void MacOS_HIViewWidget::clipToAncestors(DrawContext& draw) {
  plat::ControlRef own = getContentView();
  if (!own) {
    return;
  }
  plat::CtlRect clip = plat::GetControlBounds(own);
  // The nearest container that clips (a panel, not a group), from this
  // element up to below the window; then every ancestor's frame view.
  bool clipViewFound = false;
  for (ElementBase* e = getElement(); e && !(e->getKindFlags() & kKindWindow); e = e->parentElement()) {
    auto* widget = dynamic_cast<MacOS_HIViewWidget*>(e->widget());
    // Elements without a native widget have no rectangle to add, but the walk goes on above them.
    if (!widget) {
      continue;
    }
    // Only the first such container contributes its content view. The search begins with this
    // element, so a panel clips to its own content.
    if (!clipViewFound && (e->getKindFlags() & kKindContainer) && !dynamic_cast<OS_GroupWidget*>(widget) &&
        widget->getContentView()) {
      clip = Intersect(clip, plat::GetControlBounds(widget->getContentView()));
      clipViewFound = true;
    }
    // Each ancestor's frame narrows the clip too, groups included; the widget's own frame is left
    // out.
    if (widget != this && widget->getFrameView()) {
      clip = Intersect(clip, plat::GetControlBounds(widget->getFrameView()));
    }
  }
  draw.clipped = true;
  draw.clip.top = int16_t(clip.top);
  draw.clip.left = int16_t(clip.left);
  draw.clip.bottom = int16_t(clip.bottom);
  draw.clip.right = int16_t(clip.right);
}

// True only if the element knows the name and its current value is a function. Failed lookups
// count as "no handler", not as errors.
bool canInvokeHandler(ElementBase& element, const char* name) {
  uint32_t id = 0;
  int32_t kind = 0;
  if (element.getIDForName(String(name), id, kind, 0) != 0) {
    return false;
  }
  Variant value;
  if (element.get(id, value, nullptr) != 0) {
    return false;
  }
  const NbCore::ScriptObject* function = value.getScriptObject();
  return function && function->isFunction();
}

// Runs the script's "onDraw" if there is one. False sends handleDraw on to the widget's own look,
// so that is also the result when the script cannot draw or callOnDraw fails.
bool MacOS_HIViewWidget::runScriptDraw() {
  ElementBase* element = getElement();
  if (!element || !element->isAlive() || !canInvokeHandler(*element, "onDraw")) {
    return false;
  }
  Variant value;
  element->get(MemberIDs::kGraphics, value, nullptr);
  NbCore::LiveObject* object = value.getLiveObject();
  auto* graphics = object ? static_cast<UIGraphics*>(object->getAs(kGraphicsID)) : nullptr;
  // Asking for the interface also creates it on the first draw, before the script begins to use
  // it.
  if (!graphics || !getInterface(kGraphicsInterface)) {
    return false;
  }
  ScriptHandlerTimer timer;
  try {
    // Only the left button's state is known here.
    return graphics->callOnDraw((fMouseFlags & kMouseInside) != 0, plat::Button(), false, false, hasFocus(),
                                currentModifiers(), currentLocks()) == 0;
  } catch (const RuntimeError&) {
    return false;
  }
}

// Translates the shared mouse dispatcher's yes or no into a native status.
int32_t MacOS_HIViewWidget::handleMouseEvent(CarbonUIEvent& event) {
  return dispatchMouseEvent(event, currentModifiers(), *this) ? 0 : plat::eventNotHandledErr;
}

// Sends the mouse events the script missed while the control tracked the press. True means a
// listener prevented one, and handleControlEvent then drops the hit.
bool MacOS_HIViewWidget::sendHitMouseEvents() {
  // The control tracked the press itself: its release reached no listener.
  const MouseState& last = lastMouseState();
  ElementBase* element = getEventElement();
  // The last recorded mouse event must belong to this very view; a hit sent by notify after
  // activity elsewhere produces no mouse events.
  if (!element || !fView || lastMouseView() != fView || (last.kind != 1 && last.kind != 2 && last.kind != 4)) {
    return false;
  }
  Variant hold;
  hold.setLiveObject(element);
  const KeyModifierState modifiers = currentModifiers();
  const KeyModeState locks = currentLocks();
  // A copy, so the shared record of the last event stays as it was.
  MouseState state(last);
  state.setTarget(element);
  // After a last kind of 1 or 4, kinds 2 and 3 are sent in that order. After 2 the release was
  // already delivered, so only kind 3 follows.
  if (last.kind != 2) {
    state.kind = 2;
    ScriptHandlerTimer timer;
    if (MouseEventNotifier(state, modifiers, locks).prevented) {
      // Preventing the release also suppresses the event that would follow it.
      return true;
    }
  }
  state.kind = 3;
  ScriptHandlerTimer timer;
  return MouseEventNotifier(state, modifiers, locks).prevented;
}

// Tracks whether the mouse is over the view; runScriptDraw passes this on to the script.
int32_t MacOS_HIViewWidget::handleTrackingAreaEvent(CarbonUIEvent& event) {
  fMouseFlags &= ~kMouseTracking;
  if (event.event()->Kind() == 23) {
    fMouseFlags |= kMouseInside;
    // Entering with the button held counts as tracking again, as when a press is dragged out of
    // the view and back.
    if (plat::Button()) {
      fMouseFlags |= kMouseTracking;
    }
    plat::SetThemeCursor(plat::kThemeArrowCursor);
  } else {
    fMouseFlags &= ~(kMouseInside | kMouseTracking);
  }
  return 0;
}

// Offers keys to the script first; if it prevents the event, the native handlers do not see it.
int32_t MacOS_HIViewWidget::handleKeyboardEvent(CarbonUIEvent& event) {
  const KeyState keys = keyStateFromEvent(*event.event());
  if (keys.hasKey()) {
    KeyboardEventNotifier notifier(keys, getEventElement());
    if (notifier.prevented) {
      return 0;
    }
  }
  // The mark is set on the event itself, so it travels along when the event is passed on.
  plat::SetEventParameter(event.event(), kWhyParameter, uint32_t(1));
  return event.passOn();
}

int32_t MacOS_HIViewWidget::handleTextInputEvent(CarbonUIEvent& event) {
  // Only typed characters are handled; other text input kinds go on to the next handler.
  if (event.event()->Kind() == plat::kEventTextInputUnicodeForKeyEvent) {
    const KeyState keys = keyStateFromEvent(*event.event());
    return handleInputCharEvent(event, keys) ? 0 : plat::eventNotHandledErr;
  }
  return plat::eventNotHandledErr;
}

bool MacOS_HIViewWidget::handleInputCharEvent(NativeEvent& event, const KeyState& keys) {
  const bool tab = keys.getKeyCode() == 48;
  const bool plain = keys.hasNoModifiers();
  const bool shiftOnly = keys.modifiersEqual(kModShift);
  // Tab moves the focus forward and Shift-Tab backward. With Command, Option or Control the key is
  // treated like any other.
  if (tab && (plain || shiftOnly)) {
    // A container consumes the key without moving the focus.
    if (kindFlags() & kKindContainer) {
      return true;
    }
    moveFocusFromHere(!shiftOnly, true);
    return true;
  }
  return UIWidget::handleInputCharEvent(event, keys);
}

// The container view class ------------------------------------------------------------------------

namespace {
ContainerControl* gContainerControl = nullptr;
} // namespace

// Creates the one instance on first use. If the registration throws, the pointer is not assigned,
// so the next call tries again.
ContainerControl* ContainerControl::get() {
  if (!gContainerControl) {
    gContainerControl = new ContainerControl;
  }
  return gContainerControl;
}

// Harmless without an instance. Resetting the pointer lets a later get register the class anew.
void ContainerControl::destroy() {
  delete gContainerControl;
  gContainerControl = nullptr;
}

ContainerControl::ContainerControl() {
  size_t count = 0;
  const plat::EventTypeSpec* types = viewEventTypes(count);
  // The class adds its own three events to the shared list, because views of this class get no
  // handler of their own.
  std::vector<plat::EventTypeSpec> all = {{plat::kEventClassControl, plat::kEventControlInitialize},
                                          {plat::kEventClassControl, plat::kEventControlHitTest},
                                          {plat::kEventClassControl, 101}};
  all.insert(all.end(), types, types + count);
  throwIfOSError(plat::RegisterControlClass(kClassID, &handler, all.size(), all.data()));
}

// Gives the class id back, so a new instance can register it again.
ContainerControl::~ContainerControl() {
  plat::UnregisterControlClass(kClassID);
}

// A null features pointer means no features. Creation errors are thrown, and the new view is
// neither embedded nor registered yet.
plat::ControlRef ContainerControl::createView(plat::WindowRef window, const uint32_t* features) {
  plat::ControlRef view = nullptr;
  throwIfOSError(plat::CreateControlOfClass(kClassID, window, features ? *features : 0, &view));
  return view;
}

// Receives the events of all views of the class. Creation is accepted at once, and hit testing and
// kind 101 are left to the system; the rest goes to the registry under the view it came for.
plat::OSStatus ContainerControl::handler(plat::EventHandlerCallRef call, plat::EventRef event, void* view) {
  if (event->Class() == plat::kEventClassControl) {
    switch (event->Kind()) {
    case plat::kEventControlInitialize:
      return 0;
    case plat::kEventControlHitTest:
    case 101:
      return plat::eventNotHandledErr;
    default:
      break;
    }
  }
  (void)kEventClassHIObject;
  // Every other event is offered to the widgets of the view.
  return ViewWidgetRegistry::getHandler()(call, event, view);
}

// Groups ------------------------------------------------------------------------------------------------

namespace {
class OS_GroupWidgetGState : public MacOS_HIViewWidgetGState {
public:
  explicit OS_GroupWidgetGState(MacOS_HIViewWidget* group) : MacOS_HIViewWidgetGState(group) {}
};
} // namespace

// Wraps a host's view if one is given, otherwise creates a container view of its own.
OS_GroupWidget::OS_GroupWidget(ElementBase* element, plat::ControlRef hostView) : MacOS_HIViewWidget(element) {
  if (hostView) {
    // Must come before attachView, which would otherwise embed and show the host's view as if it
    // were owned.
    setOwnsNative(false);
    attachView(hostView, true);
  } else {
    // No handler is requested because the container class already routes its views' events to the
    // registry; a second one would deliver them twice.
    attachView(ContainerControl::get()->createView(getWindowRef(), nullptr), false);
  }
  setGState(new OS_GroupWidgetGState(this));
}

OS_GroupWidget::~OS_GroupWidget() = default;

// A script's drawing replaces the background. Otherwise the group fills itself with its colour.
int32_t OS_GroupWidget::handleDraw(CarbonUIEvent& event) {
  if (MacOS_HIViewWidget::handleDraw(event) == 0) {
    return 0;
  }
  ColorRecord colour;
  const bool own = getGState()->getBackground(isActiveAndEnabled(), colour);
  // Without a colour of its own the group leaves the event unhandled here, so that the system can
  // paint what belongs there.
  if (isCompositing() && !own) {
    return plat::eventNotHandledErr;
  }
  fillBackground(colour);
  return 0;
}

// Paints the content view's rectangle in one colour. Without a view, window, port or explicit
// colour nothing is painted; a record that names only a theme id is not resolved here.
void MacOS_HIViewWidget::fillBackground(const ColorRecord& colour) {
  plat::ControlRef view = getContentView();
  plat::WindowRef window = view ? plat::GetControlOwner(view) : nullptr;
  plat::CGrafPtr port = window ? plat::GetWindowPort(window) : nullptr;
  if (!port || !colour.hasColor) {
    return;
  }
  const plat::CtlRect b = plat::GetControlBounds(view);
  auto context = plat::cg::Context::ForPort(port);
  if (!context) {
    return;
  }
  // Children are drawn after their container, so they stay on top.
  context->BeginPath();
  // Turns edges into origin and size: left 20, top 40, right 220, bottom 140 becomes origin 20, 40
  // and size 200 by 100.
  context->AddRect(plat::cg::CGRect{float(b.left), float(b.top), float(b.right - b.left), float(b.bottom - b.top)});
  context->Clip();
  context->SetRGBFillColor(colour.red, colour.green, colour.blue, colour.alpha);
  context->FillRect(plat::cg::CGRect{float(b.left), float(b.top), float(b.right - b.left), float(b.bottom - b.top)});
}

} // namespace Wendlin
