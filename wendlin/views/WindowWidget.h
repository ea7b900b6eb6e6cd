//===- wendlin/views/WindowWidget.h - The native side of script windows ---===//
//
// MacOS_WindowWidget makes (or adopts) the plat::win window of a script
// window element: its class and boxes follow the element's type ("dialog",
// "palette", "window") and creation properties; it keeps title, bounds,
// visibility, focus, opacity, zoom and collapse in step with the element,
// runs dialogs in an app-modal loop, turns the window's events into script
// notifications and property updates, and closes with a script veto.
//
// The window paints itself: a paint pass fills the content with the
// window's background and draws the views of its elements (parents before
// children) into the port, then brings the port on screen. A redraw
// request paints at the next wait of the main loop, or at once.
//
// Clicks in the content go to the control under the mouse: it is told of
// the click, the press is tracked, and a release on it is a hit, which its
// widget sees first and the window after when the widget leaves it. Text
// input goes to the view with the keyboard focus first. The pointer's moves
// tell the views it enters and leaves.
//
// The element owns the widget; the widget owns a window it made and
// disposes of it. Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_VIEWS_WINDOWWIDGET_H
#define WENDLIN_VIEWS_WINDOWWIDGET_H

#include <cstdint>

#include "platform/ctl/PlatCtl.h"
#include "platform/win/PlatWin.h"
#include "wendlin/carbon/ViewWidgetRegistry.h"
#include "wendlin/events/KeyState.h"
#include "wendlin/widgets/UIWidget.h"

namespace Wendlin {

class MacOS_WindowWidget;

/// Paints the window of a script window widget, or a window with a painter,
/// now or at the next wait of the main loop; nothing for another window.
void requestWindowPaint(plat::WindowRef window, bool now);

/// Paints a window that holds script views but no window widget of its own
/// (the overlay window of a script panel in a framework pane).
using WindowPainter = void (*)(void* data);
/// Installs the painter of window; a null painter removes it.
void setWindowPainter(plat::WindowRef window, WindowPainter painter, void* data);
/// Draws the views of the element's children, each before its own children.
void paintElementViews(ElementBase* element);

/// The toolkit's idle event of windows.
constexpr uint32_t kEventWindowIdle = 50000;

class MacOS_WindowGState : public UIWidgetGState {
public:
  explicit MacOS_WindowGState(MacOS_WindowWidget* widget);
  void setBackgroundBrush(NbCore::LiveObject* brush, bool state) override;
  void setForegroundPen(NbCore::LiveObject* pen, bool state) override;
  void measureText(const NbCore::String& text, double& width, double& height, bool wrap) override;
  void convertBackgroundColour(uint32_t id, ColorComponents& out) override;
  void convertForegroundColour(uint32_t id, ColorComponents& out) override;

  virtual uint32_t getUserWord() const { return fUserWord; }
  virtual void setUserWord(uint32_t word) { fUserWord = word; }
  /// The font of the window's type, else of "dialog"; -33 without either.
  virtual void applyDefaultFont();
  virtual void applyBackground(bool active, bool update);

private:
  MacOS_WindowWidget* fWidget;
  uint32_t fUserWord = 0;
};

class MacOS_WindowWidget : public UIWidget {
public:
  /// A new window for element (native null) or the adopted one.
  MacOS_WindowWidget(ElementBase* element, plat::WindowRef native);
  ~MacOS_WindowWidget() override;

  // UIWidget
  UIWidgetGState* attachOwner(UIWidget* owner) override;
  void attachEventHandler() override;
  void detachEventHandler() override;
  bool hasNativeControl() override { return fWindow != nullptr; }
  UIWidgetGState* getGState() override;
  void* getNativeView() override { return fWindow; }
  UIWidgetInterface* getInterface(int32_t kind) override;
  void getPreferredSize(uint32_t& width, uint32_t& height) override;
  void getBorderInsets(NbCore::Rect& out) override { out = NbCore::Rect{0, 0, 0, 0}; }
  void getWindowBounds(NbCore::Rect& out) override;
  bool hasFocus() override;
  void setFocus(bool focus) override;
  void getBounds(NbCore::Rect& out) override;
  void setBounds(const NbCore::Rect& bounds) override;
  bool isEnabled() override { return fEnabled; }
  void setEnabled(bool enabled) override;
  NbCore::String getHelpTip() override { return fHelpTip; }
  void setHelpTip(const NbCore::String& tip) override { fHelpTip = tip; }
  void getLocation(int32_t& x, int32_t& y) override;
  void setLocation(int32_t x, int32_t y) override;
  void getSize(uint32_t& width, uint32_t& height) override;
  void setSize(uint32_t width, uint32_t height) override;
  NbCore::String getText() override { return getTitle(); }
  void setText(const NbCore::String& text) override { setTitle(text); }
  NbCore::String getTitle() override;
  void setTitle(const NbCore::String& title) override;
  NbCore::String getJustification() override { return NbCore::String(); }
  void setJustification(int32_t) override {}
  bool isVisible() override;
  void setVisible(bool visible) override { showOrHide(visible); }
  void showOrHide(bool show) override;
  void notify(const NbCore::String& eventName, const NbCore::Array& arguments) override;
  int32_t callScriptHandler(const NbCore::String& eventName, const NbCore::Array& arguments,
                            NbCore::Variant& result, bool flag) override;
  int32_t callScriptHandlerByName(const NbCore::String& eventName) override;
  bool routeNativeEvent(NativeEvent& event, int32_t& status) override;
  bool handleEvent(NativeEvent& event, int32_t& status) override;
  bool callNextHandler(NativeEvent& event, int32_t& status) override;
  void getEventKeyState(NativeEvent& event, KeyState& out) override;
  bool handleInputCharEvent(NativeEvent& event, const KeyState& keys) override;
  void hideNative() override;

  // Own operations
  virtual void attachWindow(plat::WindowRef window);
  virtual void detachWindow(bool dispose);
  virtual plat::WindowRef getWindowRef() const { return fWindow; }
  virtual MacOS_WindowGState* getWindowGState() { return fGState; }

  // The window interface's operations
  virtual UIWidget* getCancelButton() { return fCancelButton; }
  virtual void setCancelButton(UIWidget* button);
  virtual UIWidget* getDefaultButton() { return fDefaultButton; }
  virtual void setDefaultButton(UIWidget* button);
  virtual void getFrameBounds(NbCore::Rect& out);
  virtual void setFrameBounds(const NbCore::Rect& bounds);
  virtual void getFrameLocation(int32_t& x, int32_t& y);
  virtual void setFrameLocation(int32_t x, int32_t y);
  virtual bool isMaximized();
  virtual void setMaximized(bool on);
  virtual bool isMinimized();
  virtual void setMinimized(bool on);
  virtual double getOpacity();
  virtual void setOpacity(double opacity);
  virtual void close();
  virtual int32_t showModal();
  virtual void endModal(int32_t result);
  virtual void processEvents();

  /// Fills the content with the background and draws every view, then
  /// brings the port on screen.
  virtual void paint();
  virtual int32_t handleWindowEvent(CarbonUIEvent& event);
  virtual int32_t handleBoundsChange(CarbonUIEvent& event);
  virtual int32_t handleCloseRequest(CarbonUIEvent& event);
  virtual int32_t handleControlHit(CarbonUIEvent& event);
  virtual int32_t handleTextInput(CarbonUIEvent& event);
  virtual int32_t handleMouse(CarbonUIEvent& event);
  virtual int32_t handleRawKey(CarbonUIEvent& event);
  virtual int32_t handleContentClick(CarbonUIEvent& event);

  bool isClosing() const { return fClosing; }
  int32_t modalCount() const { return fModalCount; }
  bool notYetShown() const { return fNotYetShown; }
  bool isDialogWindow() const;
  /// The widget of a script window; null for other windows.
  static MacOS_WindowWidget* widgetOf(plat::WindowRef window);
  /// A button of the window took (ON) or gave up its cancel or default
  /// mark: it becomes the window's cancel or default button, or stops
  /// being it. The button's own mark is left as it is.
  void markCancelButton(UIWidget* button, bool on);
  void markDefaultButton(UIWidget* button, bool on);
  /// The windows in the order they were last shown (the last one latest).
  static const std::vector<plat::WindowRef>& scriptWindowStack();

private:
  class WindowInterface;

  void createWindow();
  /// The bounds of a window region (content or structure), global.
  NbCore::Rect regionBounds(uint16_t region) const;
  void setRegionBounds(uint16_t region, const NbCore::Rect& bounds);
  /// A window event of kind to the window's target (attributes and the
  /// current bounds with it).
  void sendWindowEvent(uint32_t kind, uint32_t attributes);
  void moveToStackEnd();

  WindowInterface* fInterface;
  plat::WindowRef fWindow = nullptr;
  bool fCompositing = false;
  plat::EventHandlerRef fWindowHandler = nullptr;
  MacOS_WindowGState* fGState = nullptr;
  int32_t fFrameInsetX = 0;
  int32_t fFrameInsetY = 0;
  KeyState fCloseKey;
  int32_t fModalCount = 0;
  bool fClosing = false;
  bool fZoomed = false;
  bool fEnabled = true;
  UIWidget* fCancelButton = nullptr;
  UIWidget* fDefaultButton = nullptr;
  bool fNotYetShown = false;
  NbCore::String fHelpTip;
  plat::ControlRef fUnderMouse = nullptr;
};

} // namespace Wendlin

#endif
