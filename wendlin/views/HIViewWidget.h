//===- wendlin/views/HIViewWidget.h - The widget of one native view -------===//
//
// MacOS_HIViewWidget is the widget of every script-UI element that is one
// native view (a plat::ctl control): buttons, check boxes, static texts,
// panels, groups and the value controls. It embeds its view in the view of
// its container (or the window's content), keeps itself findable from the
// view (ViewWidgetRegistry) whose one shared handler hands it the view's
// events, and turns those into the element's notifications ("onClick",
// "onResize", "onActivate", "onDraw", key and mouse events). Its graphics
// state gives it theme and text colours and the control font.
//
// Frames: in a compositing window a view's frame counts from its super
// view (plat::HIViewSetFrame); without the attribute it counts from the
// port, and the widget moves it by its parent's origin.
//
// Drawing happens in the window's paint pass (MacOS_WindowWidget): each
// view gets its draw event, in which a script "onDraw" runs first, painting
// through the widget's drawing interface (MacOS_Graphics) into the window's
// port, moved to the view and clipped to it; the view's own look (the
// control's definition) follows when the script did not draw.
//
// Substitutes: the help tip is kept by the widget (the framework's tips
// belong to framework views, which these are not); there is no per-view
// clip, as a container is drawn before its children.
//
// The element owns the widget; the widget owns its view unless it wraps a
// host's one. Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_VIEWS_HIVIEWWIDGET_H
#define WENDLIN_VIEWS_HIVIEWWIDGET_H

#include <cstdint>
#include <memory>

#include "platform/ctl/PlatCtl.h"
#include "wendlin/carbon/CarbonSupport.h"
#include "wendlin/carbon/MacOSGraphics.h"
#include "wendlin/carbon/OSUIBrush.h"
#include "wendlin/carbon/ViewWidgetRegistry.h"
#include "wendlin/events/KeyState.h"
#include "wendlin/widgets/UIWidget.h"

namespace NbCore {
class LiveObject;
}

namespace Wendlin {

class MacOS_HIViewWidget;
class UIFont;

/// Set to 1 on a key event a view has offered to the key listeners.
constexpr uint32_t kWhyParameter = plat::FourCharCode("why?");

/// Sets the arrow cursor when it goes a second or more after it was made
/// (the loop's clock): around a script handler, which may have shown a
/// busy cursor.
class ScriptHandlerTimer {
public:
  ScriptHandlerTimer();
  ~ScriptHandlerTimer();
  ScriptHandlerTimer(const ScriptHandlerTimer&) = delete;
  ScriptHandlerTimer& operator=(const ScriptHandlerTimer&) = delete;

private:
  double fStart;
};

/// A script rectangle as a control's (whole pixels) and back.
plat::CtlRect toCtl(const NbCore::Rect& r);
NbCore::Rect fromCtl(const plat::CtlRect& r);

/// The next handler's answer to a native event (called once per event).
int32_t passOnNativeEvent(NativeEvent& event);
/// The key state of a native keyboard or text event; none for others.
KeyState keyStateOfNativeEvent(NativeEvent& event);

/// The element holds a function under name, a handler it can invoke.
bool canInvokeHandler(ElementBase& element, const char* name);

/// The font record the controls take from a script font.
plat::ControlFontStyleRec controlFontStyleOf(NbCore::LiveObject* font);

/// Colour caches of text views: equal records, the 16-bit colour of one,
/// and a cache that no colour equals.
bool sameColour(const ColorRecord& a, const ColorRecord& b);
plat::RGBColor rgbOf(const ColorRecord& c);
ColorRecord emptyCache();

class MacOS_HIViewWidgetGState : public UIWidgetGState {
public:
  explicit MacOS_HIViewWidgetGState(MacOS_HIViewWidget* widget);

  /// The own font, else the window type's default font.
  NbCore::LiveObject* getFont() const override;
  void setFont(NbCore::LiveObject* font) override;
  void measureText(const NbCore::String& text, double& width, double& height, bool wrap) override;
  void setBackgroundBrush(NbCore::LiveObject* brush, bool state) override;
  void setForegroundPen(NbCore::LiveObject* pen, bool state) override;
  /// Theme brushes and theme text colours through plat::theme.
  void convertBackgroundColour(uint32_t id, ColorComponents& out) override;
  void convertForegroundColour(uint32_t id, ColorComponents& out) override;

  /// The font registered for the window element's type; -33 without one.
  virtual NbCore::LiveObject* getDefaultFont() const;
  virtual void applyDefaultFont();
  virtual double getMultilineDefaultWidth() { return 200.0; }
  /// The font's record on the widget's content view.
  virtual void applyControlFont();
  /// Before a control draws its text: the foreground of that activity onto
  /// the port (a plain colour, or a theme text colour other than 2);
  /// whether one was set.
  virtual bool applyTextColor(bool active, plat::CGrafPtr port);

  MacOS_HIViewWidget* widget() const { return fWidget; }

private:
  MacOS_HIViewWidget* fWidget;
};

class MacOS_HIViewWidget : public UIWidget {
public:
  /// The mouse flags.
  enum : uint32_t { kMouseTracking = 1, kMouseInside = 2 };

  explicit MacOS_HIViewWidget(ElementBase* element);
  ~MacOS_HIViewWidget() override;

  // UIWidget
  UIWidgetGState* attachOwner(UIWidget* owner) override;
  void attachEventHandler() override;
  void detachEventHandler() override;
  bool hasNativeControl() override;
  void releaseNativeControl() override;
  UIWidgetGState* getGState() override;
  void* getNativeView() override { return getFrameView(); }
  UIWidgetInterface* getInterface(int32_t kind) override;
  void getMinimumSize(uint32_t& width, uint32_t& height) override;
  void getPreferredSize(uint32_t& width, uint32_t& height) override;
  void getBorderInsets(NbCore::Rect& out) override;
  void getWindowBounds(NbCore::Rect& out) override;
  bool hasFocus() override;
  void setFocus(bool focus) override;
  void getBounds(NbCore::Rect& out) override;
  void setBounds(const NbCore::Rect& bounds) override;
  bool isEnabled() override;
  void setEnabled(bool enabled) override;
  NbCore::String getHelpTip() override;
  void setHelpTip(const NbCore::String& tip) override;
  bool getValue() override;
  void setValue(bool value) override;
  NbCore::String getText() override { return getTitle(); }
  void setText(const NbCore::String& text) override { setTitle(text); }
  NbCore::String getJustification() override;
  void setJustification(int32_t justification) override;
  NbCore::String getTitle() override;
  void setTitle(const NbCore::String& title) override;
  bool isVisible() override;
  void setVisible(bool visible) override;
  void showOrHide(bool show) override { setVisible(show); }
  void notify(const NbCore::String& eventName, const NbCore::Array& arguments) override;
  bool isKeyboardFocusable() override;
  int32_t callScriptHandler(const NbCore::String& eventName, const NbCore::Array& arguments,
                            NbCore::Variant& result, bool flag) override;
  int32_t callScriptHandlerByName(const NbCore::String& eventName) override;
  bool routeNativeEvent(NativeEvent& event, int32_t& status) override;
  bool handleEvent(NativeEvent& event, int32_t& status) override;
  bool callNextHandler(NativeEvent& event, int32_t& status) override;
  void getEventKeyState(NativeEvent& event, KeyState& out) override;
  bool handleInputCharEvent(NativeEvent& event, const KeyState& keys) override;
  void hideNative() override;

  // Own operations, in slot order
  virtual void attachView(plat::ControlRef view, bool installHandler);
  virtual void detachView(bool dispose);
  virtual plat::ControlRef getContentView() { return fView; }
  virtual plat::ControlRef getFrameView() { return fView; }
  /// The outermost view of the widget's own, drawn first (the content
  /// view, or panes that hold it).
  virtual plat::ControlRef getOutermostView() { return fView; }
  /// The control the view embeds in; null for the window's content.
  virtual plat::ControlRef getEmbeddingView();
  virtual plat::WindowRef getWindowRef();
  /// Where the parent's frames start in port coordinates (0, 0 in
  /// compositing windows and for children of the window).
  virtual plat::Point getParentOrigin();
  virtual bool isCompositing() const { return fCompositing; }
  virtual int32_t handleControlEvent(CarbonUIEvent& event);
  virtual int32_t handleDraw(CarbonUIEvent& event);
  /// The widget's own look, drawn inside the draw event when the script's
  /// "onDraw" did not draw (its graphics interface works then); true when
  /// it drew. The control's definition draws when none does.
  virtual bool drawOwnLook(CarbonUIEvent& event) {
    (void)event;
    return false;
  }
  virtual int32_t handleBoundsChanged(CarbonUIEvent& event);
  virtual int32_t handleHit(CarbonUIEvent& event, int32_t part);
  virtual int32_t handleCommandEvent(CarbonUIEvent&) { return plat::eventNotHandledErr; }
  /// The mouse event to the element's listeners (dispatchMouseEvent).
  virtual int32_t handleMouseEvent(CarbonUIEvent& event);
  virtual int32_t handleScrollWheel(CarbonUIEvent&, bool, int32_t) { return plat::eventNotHandledErr; }
  /// A "scrollwheel" event with the negated delta through the element;
  /// unless a listener prevents the default, handleScrollWheel.
  virtual int32_t handleWheel(CarbonUIEvent& event);
  virtual int32_t handleTextInputEvent(CarbonUIEvent& event);
  virtual int32_t handleKeyboardEvent(CarbonUIEvent& event);
  virtual int32_t handleTrackingAreaEvent(CarbonUIEvent& event);
  virtual int32_t handleValueFieldChanged(CarbonUIEvent&) { return plat::eventNotHandledErr; }
  /// The view is drawn again at the window's next paint (now: at once).
  virtual void redraw(bool now);
  virtual bool isActiveAndEnabled();
  /// Runs the element's "onDraw" through its graphics object when it has
  /// one and the element a handler; true when the handler drew without
  /// error (its failures are the element's, the view's look follows).
  virtual bool runScriptDraw();
  virtual void commitPendingEdit() {}
  virtual bool isNonCompositing() const { return !fCompositing; }
  /// The routine the control calls while it tracks a press (live
  /// tracking); null without one.
  virtual plat::ControlActionProcPtr liveTrackingAction() { return nullptr; }
  /// A tracked press ended outside its part (no hit follows).
  virtual void trackingEndedWithoutHit() {}
  /// bounds moved by getParentOrigin.
  virtual NbCore::Rect getFrameRect(const NbCore::Rect& bounds);
  /// Sets the justification bits of style from a name ("left", "center",
  /// "right"); false for another name (left then).
  virtual bool applyJustification(plat::ControlFontStyleRec& style, const NbCore::String& name);

  uint32_t mouseFlags() const { return fMouseFlags; }
  /// The draw context of the draw event being handled; null outside one.
  DrawContext* getDrawContext() const { return fDraw; }
  /// Without compositing: limits draw to what the view, its nearest
  /// clipping container and every ancestor's frame view leave of the port.
  void clipToAncestors(DrawContext& draw);
  /// Takes the click of a subview that the window is routing: 0 unless
  /// the element is a container (-9874).
  virtual int32_t interceptSubviewClick(const plat::Event& event);
  /// The widget of a view, through the registry; null when none.
  static MacOS_HIViewWidget* widgetOf(plat::ControlRef view);
  /// The colour routine of the views: their graphics state's text colour
  /// (kControlMsgApplyTextColor); -50 for other messages, views without a
  /// widget, or when no colour was set.
  static plat::OSStatus colourRoutine(plat::ControlRef control, int16_t message, int16_t depth, bool isColorDevice);

protected:
  void setGState(MacOS_HIViewWidgetGState* state) { fGState = state; }
  void setCompositing(bool on) { fCompositing = on; }
  /// The element's kind flags (0 without an element).
  uint32_t kindFlags();
  /// Sends a control event of kind to the view's target; throws a status
  /// other than 0 and not-handled.
  void sendControlEvent(uint32_t kind);
  /// On a hit after the control tracked a press of this view: "mouseup"
  /// (unless the last state was one) and, when no listener took it,
  /// "click"; true when a listener took one.
  bool sendHitMouseEvents();
  /// A new hidden control of the kind in the element's window; -33 when
  /// none can be made.
  plat::ControlRef newControl(int16_t procID, int32_t maximum);
  /// attachView, then a graphics state of the view's own with the window
  /// type's font.
  void attachWithDefaultFont(plat::ControlRef view, bool installHandler);
  /// Fills the view with the colour record's colour (the brush of a
  /// graphics state); its children are drawn over it afterwards.
  void fillBackground(const ColorRecord& colour);

private:
  class DrawSource;

  plat::ControlRef fView = nullptr;
  MacOS_HIViewWidgetGState* fGState = nullptr;
  std::unique_ptr<DrawSource> fDrawSource;
  std::unique_ptr<MacOS_Graphics> fGraphics;
  DrawContext* fDraw = nullptr;
  plat::EventHandlerRef fHandler = nullptr;
  uint32_t fMouseFlags = 0;
  int32_t fFocusCacheState = 0;
  bool fFocusCacheValue = false;
  bool fCompositing = false;
  NbCore::String fHelpTip;
};

/// The one container view class of the toolkit, registered once per
/// process: an embedding view whose events reach the widgets registered
/// for it.
class ContainerControl {
public:
  static constexpr const char* kClassID = "com.tovik.wendlin.containerControl";
  /// Registers the class; the first call makes the process's one.
  static ContainerControl* get();
  /// Unregisters the class.
  static void destroy();
  /// A new hidden view of the class in window; features 0 still embeds.
  plat::ControlRef createView(plat::WindowRef window, const uint32_t* features);

private:
  ContainerControl();
  ~ContainerControl();
  static plat::OSStatus handler(plat::EventHandlerCallRef call, plat::EventRef event, void* view);
};

/// The widget of a script group: a container view of its own, or a host's
/// view it wraps. It paints its background only where the parent does not
/// show through.
class OS_GroupWidget : public MacOS_HIViewWidget {
public:
  OS_GroupWidget(ElementBase* element, plat::ControlRef hostView);
  ~OS_GroupWidget() override;
  int32_t handleDraw(CarbonUIEvent& event) override;
};

/// The event types the shared handler is installed for on every view.
const plat::EventTypeSpec* viewEventTypes(size_t& count);

} // namespace Wendlin

#endif
