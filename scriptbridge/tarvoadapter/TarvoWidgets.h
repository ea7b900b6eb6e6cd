//===- scriptbridge/tarvoadapter/TarvoWidgets.h - Script UI in framework views -===//
//
// The framework back end of the script-UI toolkit: script elements backed by
// the program's own views and windows rather than by native views of their
// own, and script panels shown inside the program's panes.
//
// TarvoEventDispatcher is the one router of the framework's command, value,
// keyboard and menu messages to the widgets that own the sending views (a
// view is mapped to the message handler of its widget) and, for commands and
// menu updates, to the script menus the message names. A handler that throws
// is reported and counts as not handled: no exception leaves the dispatcher.
//
// TarvoWidget is a script widget whose native object is a framework view;
// TarvoSystemPaneWidget binds a script group to a KelvraWendlinPane: the
// group's native views live in the pane's overlay window, which the widget
// keeps over the pane (same place, same visibility, same window group), and
// the pane's focus and activation become the elements' properties.
//
// A widget whose view goes (the framework announces the pane's disposal, or
// the container view is disposed) keeps no pointer to it; the element keeps
// its widget, now without a native control. Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTBRIDGE_TARVOADAPTER_TARVOWIDGETS_H
#define SCRIPTBRIDGE_TARVOADAPTER_TARVOWIDGETS_H

#include <cstdint>
#include <unordered_map>

#include "framework/runtime/CExecutable.h"
#include "framework/runtime/CMessage.h"
#include "framework/runtime/CObjID.h"
#include "framework/text/CString.h"
#include "platform/ctl/PlatCtl.h"
#include "platform/win/PlatWin.h"
#include "scriptbridge/pane/KelvraWendlinPane.h"
#include "wendlin/widgets/UIWidget.h"

namespace Tarvo {
class CSystemPort;
class CValueMessage;
class CView;
} // namespace Tarvo

namespace Wendlin {

/// Script text from framework text (line ends become "\n") and back.
NbCore::String toScriptText(const Tarvo::CString& text);
Tarvo::CString toFrameworkText(const NbCore::String& text);

/// A framework rectangle as script bounds and back (each side truncated
/// toward zero).
NbCore::Rect toScriptRect(const Tarvo::CRectL& rect);
Tarvo::CRectL toFrameworkRect(const NbCore::Rect& rect);

/// The size of text in the port's current font: the string width and the
/// line height. Without a port both are 0 and the fault is reported.
void measureInPort(Tarvo::CSystemPort* port, const NbCore::String& text, double& width, double& height);

/// The framework messenger every framework-backed widget carries: commands
/// count as handled, values as not.
class TarvoEventHandler : public virtual Tarvo::CMessenger {
public:
  bool HandleCommand(const Tarvo::CCommandMessage& msg) override;
  bool HandleValue(const Tarvo::CValueMessage& msg) override;
};

class TarvoEventDispatcher : public Tarvo::CExecutable {
public:
  /// An executable of owner (none: free-standing), not yet open.
  explicit TarvoEventDispatcher(Tarvo::CExecutable* owner);
  /// A map still holding entries is reported, then emptied.
  ~TarvoEventDispatcher() override;

  /// A key mapped already is reported and then mapped to handler.
  virtual void addMapping(const Tarvo::CMessenger* key, TarvoEventHandler* handler);
  /// Only when key is mapped to exactly handler.
  virtual void removeMapping(const Tarvo::CMessenger* key, TarvoEventHandler* handler);
  virtual TarvoEventHandler* findHandler(const Tarvo::CMessenger* key) const;

  bool HandleMenu(const Tarvo::CMenuMessage& msg) override;
  bool HandleCommand(const Tarvo::CCommandMessage& msg) override;
  bool HandleValue(const Tarvo::CValueMessage& msg) override;
  bool HandleKeyboard(const Tarvo::CKeyboardMessage& msg) override;
  /// The closed executable's widget lets go of it; then it is deleted.
  void JustClosed(Tarvo::CExecutable* child) override;

  std::size_t mappingCount() const { return fMap.size(); }

private:
  std::unordered_map<const Tarvo::CMessenger*, TarvoEventHandler*> fMap;
};

/// The Tarvo back end's dispatcher while one is initialised; null otherwise.
TarvoEventDispatcher* currentTarvoDispatcher();
void setCurrentTarvoDispatcher(TarvoEventDispatcher* dispatcher);

/// Removes the group's attributes clear and adds set for a scope; the saved
/// attributes come back when it ends, also on a failure.
class GroupAttributeGuard {
public:
  GroupAttributeGuard(plat::WindowGroupRef group, uint32_t set, uint32_t clear);
  ~GroupAttributeGuard();
  GroupAttributeGuard(const GroupAttributeGuard&) = delete;
  GroupAttributeGuard& operator=(const GroupAttributeGuard&) = delete;

private:
  plat::WindowGroupRef fGroup;
  uint32_t fSaved;
};

class TarvoWidget;

class TarvoWidgetGState : public UIWidgetGState {
public:
  /// Made with a default background brush and foreground pen as the two
  /// inheritance flags ask.
  TarvoWidgetGState(TarvoWidget* widget, bool inheritBackground, bool inheritForeground);
  void measureText(const NbCore::String& text, double& width, double& height, bool flag) override;
  /// The brush set for state; else a new default brush when inheriting, a
  /// theme brush otherwise.
  NbCore::LiveObject* getBackgroundBrush(bool state) override;
  NbCore::LiveObject* getForegroundPen(bool state) override;
  void convertBackgroundColour(uint32_t id, ColorComponents& out) override;
  void convertForegroundColour(uint32_t id, ColorComponents& out) override;

  /// The host's grey at the interface brightness, and its text colour.
  static NbCore::LiveObject* newDefaultBackgroundBrush();
  static NbCore::LiveObject* newDefaultForegroundPen();

private:
  TarvoWidget* fTarvoWidget;
  bool fMadeBackground[2] = {false, false};
  bool fMadePen[2] = {false, false};
};

class TarvoWidget : public UIWidget, public TarvoEventHandler {
public:
  /// controlName: the command identifier's name of the control.
  TarvoWidget(ElementBase* element, const char* controlName);
  /// Does not detach the control.
  ~TarvoWidget() override;

  bool hasNativeControl() override { return fControl != nullptr; }
  UIWidgetGState* getGState() override { return fGState; }
  /// The control's default size, at most half the desktop each way.
  void getPreferredSize(uint32_t& width, uint32_t& height) override;
  void getBorderInsets(NbCore::Rect& out) override;
  bool hasFocus() override;
  void setFocus(bool focus) override;
  void getBounds(NbCore::Rect& out) override;
  void setBounds(const NbCore::Rect& bounds) override;
  bool isEnabled() override;
  void setEnabled(bool enabled) override;
  NbCore::String getHelpTip() override;
  void setHelpTip(const NbCore::String& tip) override;
  void setJustification(int32_t) override {}
  bool isVisible() override;
  void setVisible(bool visible) override;
  void showOrHide(bool show) override;
  /// "onClick" and "onChange" reach the control as its own messages would.
  void notify(const NbCore::String& eventName, const NbCore::Array& arguments) override;

  virtual void attachControl(Tarvo::CView* view);
  virtual void detachControl(bool destroy);
  Tarvo::CView* getControl() const { return fControl; }
  Tarvo::CView* getView() const { return fControl; }
  Tarvo::CObjID getControlID() const { return fControlID; }
  /// The framework's dispose-pane notice detaches the control.
  bool HandleCommand(const Tarvo::CCommandMessage& msg) override;

protected:
  /// The control, reporting when there is none.
  Tarvo::CView* control(const char* operation) const;
  void replaceGState(TarvoWidgetGState* state);

private:
  Tarvo::CView* fControl = nullptr;
  TarvoWidgetGState* fGState = nullptr;
  Tarvo::CObjID fControlID;
};

/// The widget of a script group shown in a KelvraWendlinPane; the group's
/// own widget (of the container view) is its delegate.
class TarvoSystemPaneWidget : public TarvoWidget, public KelvraUI::WendlinHostedWidget {
public:
  static constexpr const char* kControlName = "Wendlin/ObjIDs/SystemPane";

  TarvoSystemPaneWidget(ElementBase* element, KelvraUI::KelvraWendlinPane& pane, bool inheritBackground,
                        bool inheritForeground);
  /// Removes its handlers; a pane still attached is deleted, and the
  /// overlay window disposed of.
  ~TarvoSystemPaneWidget() override;

  void* getNativeView() override;
  void setFocus(bool focus) override;
  void setEnabled(bool enabled) override;
  bool isEnabled() override;
  bool isVisible() override;
  void getBounds(NbCore::Rect& out) override;
  /// Places the overlay window over bounds (the pane window's content
  /// coordinates); an empty rectangle parks it at (-10000, -10000), 1 by 1.
  void setBounds(const NbCore::Rect& bounds) override;
  void getLocation(int32_t& x, int32_t& y) override;
  void setLocation(int32_t x, int32_t y) override;
  void getSize(uint32_t& width, uint32_t& height) override;
  void setSize(uint32_t width, uint32_t height) override;
  void setVisible(bool visible) override;
  void showOrHide(bool show) override;
  bool handleEvent(NativeEvent& event, int32_t& status) override;
  void detachControl(bool destroy) override;

  // What the pane asks of its hosted widget.
  bool IsVisible() const override;
  void MakeVisible(bool visible) override;
  Tarvo::CRectL GetBounds() const override;
  void SetBounds(const Tarvo::CRectL& bounds) override;

  plat::WindowRef overlayWindow() const { return fOverlayWindow; }
  plat::ControlRef containerView() const { return fContainerView; }
  KelvraUI::KelvraWendlinPane* pane() const;
  /// Shows the overlay exactly when the pane's view, its window and the
  /// container are visible.
  void applyVisibility();

private:
  void placeAbove(plat::WindowRef paneWindow);
  void installWindowHandler();
  void removeHandlers();

  static void paintOverlay(void* widget);
  static plat::OSStatus paneViewEvent(plat::EventHandlerCallRef call, plat::EventRef event, void* widget);
  static plat::OSStatus windowEvent(plat::EventHandlerCallRef call, plat::EventRef event, void* widget);
  static void paneActivated(bool active, void* widget);
  static bool paneHasTarget(void* widget);
  static bool paneBecomeTarget(bool forward, void* widget);
  static void paneRemoveTarget(void* widget);

  plat::WindowRef fOverlayWindow = nullptr;
  plat::EventHandlerRef fPaneViewHandler = nullptr;
  plat::EventHandlerRef fWindowHandler = nullptr;
  plat::ControlRef fContainerView = nullptr;
  plat::ControlRef fPaneView = nullptr;
  /// The window the window handler is installed on.
  plat::WindowRef fHandledWindow = nullptr;
};

} // namespace Wendlin

#endif
