//===- wendlin/workspace/WorkspaceWidgets.h - Tabs and documents ----------===//
//
// The native widgets of the "tab" (a dockable palette) and "document"
// elements of a workspace, and the status bar of a document. Their views
// belong to the tab library (WorkspaceTable.h); every widget operation
// that needs the library borrows its table for the call.
//
// VYQ_TabContainerWidget is what both share: the view's registration and
// event handling, focus, location (a docked tab is always at 0, 0; a
// floating one asks the library), visibility through the group and the
// view's ancestors, the close key, the tab key, activation among the
// group's items, "onMove"/"onResize" and their "-ing" forms, and the close
// request, which an "onClose" handler returning false refuses.
// Its graphics state takes the library's palette colours for the
// background and the text unless a script set its own brush or pen.
//
// Without the library's table creation fails with 512 (the element type
// is not supported by this application). Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_WORKSPACE_WORKSPACEWIDGETS_H
#define WENDLIN_WORKSPACE_WORKSPACEWIDGETS_H

#include <cstdint>

#include "platform/ctl/PlatCtl.h"
#include "platform/loop/PlatLoop.h"
#include "wendlin/events/KeyState.h"
#include "wendlin/widgets/UIWidget.h"
#include "wendlin/widgets/UIWidgetGState.h"
#include "wendlin/workspace/WorkspaceTable.h"

namespace Wendlin {

class VYQ_TabContainerWidget;
class StatusbarUIWidget;
class UIWorkspace;

/// The element type is not supported by this application (argument: the
/// type).
constexpr int32_t kErrTypeNotSupported = 512;

/// The palette colours of the library, cached with the brush and pen made
/// of them.
class VYQPaletteColours {
public:
  ~VYQPaletteColours();
  /// A brush of "brush:palette.background", the same object while the
  /// colour stays.
  NbCore::LiveObject* background();
  /// A pen of width 1 of "brush:cs.text.label.fill-active".
  NbCore::LiveObject* text();

private:
  static NbCore::LiveObject* cached(const char* name, bool pen, VYQColourRecord& colour, NbCore::LiveObject*& made);

  VYQColourRecord fBackground;
  NbCore::LiveObject* fBackgroundBrush = nullptr;
  VYQColourRecord fText;
  NbCore::LiveObject* fTextPen = nullptr;
};

class VYQ_TabContainerGState : public UIWidgetGState {
public:
  /// The font of the window's type; -33 without a font or without the
  /// library's colour slot.
  explicit VYQ_TabContainerGState(VYQ_TabContainerWidget* widget);

  void measureText(const NbCore::String& text, double& width, double& height, bool flag) override;
  /// A brush the script set for that state, else the palette's.
  NbCore::LiveObject* getBackgroundBrush(bool state) override;
  void setBackgroundBrush(NbCore::LiveObject* brush, bool state) override;
  NbCore::LiveObject* getForegroundPen(bool state) override;
  void setForegroundPen(NbCore::LiveObject* pen, bool state) override;
  void convertBackgroundColour(uint32_t id, ColorComponents& out) override;
  void convertForegroundColour(uint32_t id, ColorComponents& out) override;

private:
  VYQ_TabContainerWidget* fTabWidget;
  VYQPaletteColours fPalette;
};

class VYQ_TabContainerWidget : public UIWidget, public UIWidgetTabInterface {
public:
  ~VYQ_TabContainerWidget() override;

  UIWidgetGState* attachOwner(UIWidget* owner) override;
  bool hasNativeControl() override { return fView != nullptr; }
  UIWidgetGState* getGState() override;
  void* getNativeView() override { return fView; }
  UIWidgetInterface* getInterface(int32_t kind) override;
  /// The library sizes its views: always 0 x 0.
  void getPreferredSize(uint32_t& width, uint32_t& height) override;
  bool hasFocus() override;
  void setFocus(bool focus) override;
  void getBounds(NbCore::Rect& out) override;
  void setBounds(const NbCore::Rect& bounds) override;
  bool isEnabled() override;
  void setEnabled(bool enabled) override;
  /// (0, 0) unless floating; then the library's, (0, 0) when that fails.
  void getLocation(int32_t& x, int32_t& y) override;
  /// Floating: the library first; stores (0, 0) when that fails.
  void setLocation(int32_t x, int32_t y) override;
  NbCore::String getText() override { return getTitle(); }
  void setText(const NbCore::String& text) override { setTitle(text); }
  /// The library's size limits first.
  void setSize(uint32_t width, uint32_t height) override;
  bool isVisible() override;
  void setVisible(bool visible) override { showOrHide(visible); }
  void showOrHide(bool show) override;
  bool handleEvent(NativeEvent& event, int32_t& status) override;
  bool callNextHandler(NativeEvent& event, int32_t& status) override;
  bool handleInputCharEvent(NativeEvent& event, const KeyState& keys) override;

  using UIWidget::getElement;
  void requestClose() override { notifyByName(NbCore::String("onClose")); }

  // Own operations
  virtual void attachNativeView();
  virtual void detachNativeView(bool dispose);
  virtual plat::ControlRef getGroupView();
  /// The group's holder when the library says it floats, else null.
  virtual plat::ControlRef getFloatingGroup();
  virtual UIWorkspace* getWorkspace();
  virtual UIWidget* getWindowWidget();
  virtual void setNeedsRedraw();
  virtual bool isGroupHidden();
  virtual bool isHiddenInHierarchy();
  virtual bool isActive();
  /// The subclasses' own library events; declines here.
  virtual bool handleLibraryEvent(NativeEvent& event, int32_t& status);
  virtual void activate();
  virtual void onMoved(bool final);
  virtual void onResized(bool final);
  virtual bool requestRelayout(bool relayout);
  /// The "onClose" handler's answer; closing is allowed when it fails or
  /// answers nothing.
  virtual bool canClose();
  virtual void onShown() {}
  virtual bool handleCloseKey(const KeyState& keys);
  virtual bool handleTabKey(const KeyState& keys);
  /// A 0 becomes 1, also in the element's minimum; the subclasses hand
  /// the limits to the library.
  virtual void applySizeLimits(uint32_t, uint32_t) {}

  const KeyState& closeKey() const { return fCloseKey; }

protected:
  explicit VYQ_TabContainerWidget(ElementBase* element);
  /// The event types the handler takes; subclasses add theirs.
  virtual void eventTypes(std::vector<plat::EventTypeSpec>& out) const;
  /// The placement of the element's name in its workspace, (0, 0) without
  /// a name; -33 with a name but no workspace.
  void placementOf(int32_t& first, int32_t& second);
  /// The creation property "closeOnKey", when given, becomes the close key.
  void readCloseKey();
  void makeGState() { fGState = new VYQ_TabContainerGState(this); }
  /// 512 with type when the library's table cannot be borrowed.
  static void requireLibrary(const char* type);
  NbCore::String libraryString(int32_t slot, int32_t which);
  void setLibraryString(int32_t slot, int32_t which, const NbCore::String& text);
  void sizeLimits(uint32_t width, uint32_t height, VYQPoint& size, VYQPoint& minimum, VYQPoint& maximum);
  /// A named event through the element's handler.
  void sendNamed(const char* name) { callScriptHandlerByName(NbCore::String(name)); }

  plat::ControlRef fView = nullptr;

private:
  KeyState fCloseKey;
  UIWidgetGState* fGState = nullptr;
  plat::EventHandlerRef fHandler = nullptr;
};

class VYQ_TabWidget : public VYQ_TabContainerWidget {
public:
  /// 512 ("tab") without the library; nothing survives a failure.
  explicit VYQ_TabWidget(ElementBase* element);
  ~VYQ_TabWidget() override;

  NbCore::String getHelpTip() override;
  void setHelpTip(const NbCore::String& tip) override;
  UIImage* getImage() override { return nullptr; }
  void setImage(UIImage* image) override;
  void getSize(uint32_t& width, uint32_t& height) override;
  NbCore::String getTitle() override;
  void setTitle(const NbCore::String& title) override;
  void showOrHide(bool show) override;
  /// Only "onClose" does anything: the library's close event.
  void notify(const NbCore::String& eventName, const NbCore::Array& arguments) override;
  bool handleLibraryEvent(NativeEvent& event, int32_t& status) override;

  void setMenu(NbCore::LiveObject* menu) override;
  bool isTabActive() override;
  void setTabActive(bool active) override;
  void applySizeLimits(uint32_t width, uint32_t height) override;
  virtual bool refreshMinimized();
  virtual void applySizeProperty();
  /// False without a menu.
  virtual bool showMenu(float x, float y, const NbCore::Rect& bounds);

protected:
  void eventTypes(std::vector<plat::EventTypeSpec>& out) const override;

private:
  NbCore::LiveObject* fMenu = nullptr;
};

class VYQ_DocumentWidget : public VYQ_TabContainerWidget, public UIWidgetDocumentInterface {
public:
  /// 512 ("document") without the library.
  explicit VYQ_DocumentWidget(ElementBase* element);
  ~VYQ_DocumentWidget() override;

  using VYQ_TabContainerWidget::getElement;
  UIWidgetInterface* getInterface(int32_t kind) override;
  bool hasFocus() override;
  /// Focus off does nothing.
  void setFocus(bool focus) override;
  void getBounds(NbCore::Rect& out) override;
  NbCore::String getHelpTip() override;
  void setHelpTip(const NbCore::String& tip) override;
  NbCore::String getTitle() override;
  /// Also the extended title while the element has none of its own.
  void setTitle(const NbCore::String& title) override;
  /// False until first shown.
  bool isVisible() override;
  void showOrHide(bool show) override;
  void notify(const NbCore::String& eventName, const NbCore::Array& arguments) override;
  void detachNativeView(bool dispose) override;
  bool handleLibraryEvent(NativeEvent& event, int32_t& status) override;

  NbCore::String getDocumentName() override;
  void setDocumentName(const NbCore::String& name) override;
  bool isModified() override;
  void setModified(bool modified) override;
  /// -36.
  NbCore::FileSpec* getFile() override;
  /// 48 for a file without a reference.
  void setFile(NbCore::FileSpec* file) override;
  ElementBase* getStatusBar() override;
  virtual void setActiveState(bool active);
  void applySizeLimits(uint32_t width, uint32_t height) override;
  /// The control draw event: the view's bounds filled with the background
  /// of the current state (opaque black when the state gives none); 0, or
  /// the failure when the view's window has no port to draw into.
  int32_t fillDocumentBackground();

protected:
  void eventTypes(std::vector<plat::EventTypeSpec>& out) const override;

private:
  StatusbarUIWidget* fStatusBar = nullptr;
  bool fNotYetShown = true;
};

class StatusbarUIWidgetGState : public UIWidgetGState {
public:
  explicit StatusbarUIWidgetGState(UIWidget* widget) : UIWidgetGState(widget) {}
  /// A brush the script set for that state, else the palette's.
  NbCore::LiveObject* getBackgroundBrush(bool state) override;
  NbCore::LiveObject* getForegroundPen(bool state) override;
  /// Kept for the state, then passed on to the group's state.
  void setBackgroundBrush(NbCore::LiveObject* brush, bool state) override;
  void setForegroundPen(NbCore::LiveObject* pen, bool state) override;
  void convertBackgroundColour(uint32_t id, ColorComponents& out) override;
  void convertForegroundColour(uint32_t id, ColorComponents& out) override;

private:
  VYQPaletteColours fPalette;
};

/// Put in front of the group element made around a document's status-bar
/// view: everything but the graphics state goes to the group's widget.
class StatusbarUIWidget : public UIWidget {
public:
  explicit StatusbarUIWidget(ElementBase* group);
  ~StatusbarUIWidget() override;
  UIWidgetGState* getGState() override { return fGState; }

private:
  StatusbarUIWidgetGState* fGState;
};

/// The widget of a "tab" or "document" inside a workspace; null for other
/// types or containers.
UIWidget* makeWorkspaceWidget(ElementBase* element);
/// Lets the panel widgets make these for a workspace's tabs and documents.
void installWorkspaceWidgets();

} // namespace Wendlin

#endif
