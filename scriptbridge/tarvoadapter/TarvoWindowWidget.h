//===- scriptbridge/tarvoadapter/TarvoWindowWidget.h - Script windows in frames -===//
//
// TarvoWindowWidget is the native side of a script window element whose
// window is one of the program's framework windows. It maps the element's
// window operations to the framework window, runs script dialogs in the
// framework's nested loop, turns the window's move, resize, close-box and
// activation messages (which reach it through the dispatcher) into script
// events, and keeps the process-wide stack of the script windows shown.
//
// The window belongs to the framework: the widget deletes it only when a
// modal run ends or the widget goes while still attached. A nested loop
// leaves its modal state also when an error passes. Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTBRIDGE_TARVOADAPTER_TARVOWINDOWWIDGET_H
#define SCRIPTBRIDGE_TARVOADAPTER_TARVOWINDOWWIDGET_H

#include <cstdint>

#include "framework/runtime/CKeyboardMod.h"
#include "scriptbridge/tarvoadapter/TarvoWidgets.h"

namespace Tarvo {
class CWindow;
} // namespace Tarvo

namespace Wendlin {

class TarvoWindowWidget;

class TarvoWindowGState : public UIWidgetGState {
public:
  explicit TarvoWindowGState(TarvoWindowWidget* widget);
  void measureText(const NbCore::String& text, double& width, double& height, bool flag) override;
  /// The brush or pen set for state, else a new default one.
  NbCore::LiveObject* getBackgroundBrush(bool state) override;
  NbCore::LiveObject* getForegroundPen(bool state) override;
  void convertBackgroundColour(uint32_t id, ColorComponents& out) override;
  void convertForegroundColour(uint32_t id, ColorComponents& out) override;

private:
  TarvoWindowWidget* fWindowWidget;
};

class TarvoWindowWidget : public UIWidget, public UIWidgetWindowInterface, public TarvoEventHandler {
public:
  /// Attached to window; a visible window joins the active window stack.
  TarvoWindowWidget(ElementBase* element, Tarvo::CWindow* window);
  /// Detaches with destroy (a window still attached is deleted).
  ~TarvoWindowWidget() override;

  // Widget operations
  bool hasNativeControl() override { return fWindow != nullptr; }
  UIWidgetInterface* getInterface(int32_t kind) override;
  void* getNativeView() override;
  UIWidgetGState* getGState() override { return fGState; }
  void getPreferredSize(uint32_t& width, uint32_t& height) override;
  bool hasFocus() override;
  void setFocus(bool focus) override;
  void getBounds(NbCore::Rect& out) override;
  void setBounds(const NbCore::Rect& bounds) override;
  bool isEnabled() override;
  /// Disabling remembers the focus holder, enabling gives it the focus back.
  void setEnabled(bool enabled) override;
  NbCore::String getHelpTip() override { return NbCore::String(); }
  void setHelpTip(const NbCore::String&) override {}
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
  void setVisible(bool visible) override;
  /// A dialog runs modally; other windows join or leave the stack.
  void showOrHide(bool show) override;
  void notify(const NbCore::String& eventName, const NbCore::Array& arguments) override;

  // Window interface
  /// Not served: -33.
  UIWidget* getCancelButton() override;
  /// Only a framework widget whose control is a push button counts.
  void setCancelButton(UIWidget* button) override;
  UIWidget* getDefaultButton() override;
  void setDefaultButton(UIWidget* button) override;
  void getFrameBounds(NbCore::Rect& out) override;
  /// Moves the frame to the rectangle's corner; the size stays.
  void setFrameBounds(const NbCore::Rect& bounds) override;
  void getFrameLocation(int32_t& x, int32_t& y) override;
  void setFrameLocation(int32_t x, int32_t y) override;
  bool isMaximized() override;
  void setMaximized(bool maximized) override;
  bool isMinimized() override;
  void setMinimized(bool minimized) override;
  void close() override;
  int32_t showModal() override;
  void endModal(int32_t result) override;

  // Framework messages (through the dispatcher)
  bool HandleCommand(const Tarvo::CCommandMessage& msg) override;
  bool HandleKeyboard(const Tarvo::CKeyboardMessage& msg) override;
  bool HandleValue(const Tarvo::CValueMessage& msg) override;

  void attachWindow(Tarvo::CWindow* window);
  void detachWindow(bool destroy);
  Tarvo::CWindow* getWindow() const { return fWindow; }

  /// The active window stack, oldest first.
  static int32_t activeWindowCount();
  /// Reports an empty stack.
  static void removeActiveWindow(Tarvo::CWindow* window);
  static void pushActiveWindow(Tarvo::CWindow* window);
  /// The painter of the framework window: the script's views over the
  /// framework's.
  static void paintScriptViews(void* data);
  /// The framework window's post-draw hook: the script's views again over
  /// what it has just drawn, before that goes on screen.
  static void paintAfterFrameworkDraw(Tarvo::CWindow& window, void* data);

private:
  Tarvo::CWindow* window(const char* operation) const;
  bool isDialogElement();

  Tarvo::CWindow* fWindow = nullptr;
  // The window as a messenger, taken while it lived: a window the framework
  // destroyed already cannot be converted to its messenger base any more.
  Tarvo::CMessenger* fWindowMessenger = nullptr;
  /// The framework window's own window while the script's views are
  /// painted in it.
  plat::WindowRef fPaintedWindow = nullptr;
  TarvoWindowGState* fGState = nullptr;
  uint32_t fCloseKey = 0;
  Tarvo::CKeyboardMod fCloseKeyModifiers;
};

} // namespace Wendlin

#endif
