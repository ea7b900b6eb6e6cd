//===- wendlin/views/WindowWidget.cpp - The native side of script windows -===//
#include "wendlin/views/WindowWidget.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "framework/runtime/CProcess.h"
#include "platform/cg/PlatCG.h"
#include "platform/ctl/PlatCtl.h"
#include "platform/theme/PlatTheme.h"
#include "platform/win/PlatCursor.h"
#include "platform/win/PlatWinLayer.h"
#include "scriptruntime/nbcore/Localizer.h"
#include "wendlin/carbon/CarbonEvents.h"
#include "wendlin/carbon/CarbonMouse.h"
#include "wendlin/carbon/WindowViewRegistry.h"
#include "wendlin/drawing/DrawingValues.h"
#include "wendlin/element/ElementBase.h"
#include "wendlin/element/ElementMemberIDs.h"
#include "wendlin/element/FrameworkInfo.h"
#include "wendlin/events/EventObjects.h"
#include "wendlin/fonts/UIFont.h"
#include "wendlin/geometry/GeometryValues.h"
#include "wendlin/object/WendlinBase.h"
#include "wendlin/support/RuntimeError.h"
#include "wendlin/types/WindowElement.h"
#include "wendlin/views/ButtonWidgets.h"
#include "wendlin/views/HIViewWidget.h"

using NbCore::Array;
using NbCore::Rect;
using NbCore::String;
using NbCore::Variant;

namespace Wendlin {

namespace {


constexpr uint32_t kAttributesParameter = plat::FourCharCode("attr");
constexpr uint32_t kOriginChanged = 8;
constexpr uint32_t kSizeChanged = 4;
constexpr uint32_t kEventWindowZoomed = 76;

const plat::EventTypeSpec kWindowEvents[] = {
    {plat::kEventClassWindow, plat::kEventWindowActivated},
    {plat::kEventClassWindow, plat::kEventWindowDeactivated},
    {plat::kEventClassWindow, 26},
    {plat::kEventClassWindow, plat::kEventWindowBoundsChanged},
    {plat::kEventClassWindow, plat::kEventWindowClose},
    {plat::kEventClassWindow, plat::kEventWindowCollapsed},
    {plat::kEventClassWindow, plat::kEventWindowExpanded},
    {plat::kEventClassWindow, kEventWindowZoomed},
    {plat::kEventClassWindow, kEventWindowIdle},
    {plat::kEventClassWindow, plat::kEventWindowHandleContentClick},
    {plat::kEventClassControl, plat::kEventControlHit},
    {plat::kEventClassMouse, plat::kEventMouseDown},
    {plat::kEventClassMouse, plat::kEventMouseMoved},
    {plat::kEventClassMouse, plat::kEventMouseWheelMoved},
    {plat::kEventClassTextInput, plat::kEventTextInputUnicodeForKeyEvent},
    {plat::kEventClassKeyboard, plat::kEventRawKeyDown},
    {plat::kEventClassKeyboard, plat::kEventRawKeyRepeat},
    {plat::kEventClassKeyboard, plat::kEventRawKeyUp},
};

int32_t gInstances = 0;
std::vector<plat::WindowRef>* gStack = nullptr;

bool endsWith(const String& text, const char* word, std::size_t longer) {
  const String w(word);
  if (text.length() <= longer) {
    return false;
  }
  return text.toLower().substr(text.length() - w.length()) == w;
}

String typeOf(ElementBase* element) {
  Variant type;
  element->getPropertyValue(MemberIDs::kType, type);
  return type.isUndefined() ? element->typeName() : type.toString();
}


/// The pending paints of the next wait.
std::set<plat::WindowRef>& pendingPaints() {
  static std::set<plat::WindowRef> pending;
  return pending;
}
plat::RunLoopObserverRef gPaintObserver = nullptr;

struct Painter {
  WindowPainter paint;
  void* data;
};
std::map<plat::WindowRef, Painter>& windowPainters() {
  static std::map<plat::WindowRef, Painter> painters;
  return painters;
}

/// Paints window through its widget or its painter; false when it has
/// neither.
bool paintWindow(plat::WindowRef window) {
  if (MacOS_WindowWidget* widget = MacOS_WindowWidget::widgetOf(window)) {
    widget->paint();
    return true;
  }
  auto it = windowPainters().find(window);
  if (it == windowPainters().end()) {
    return false;
  }
  it->second.paint(it->second.data);
  return true;
}

void paintPending(plat::RunLoopObserverRef, void*) {
  gPaintObserver = nullptr;
  const std::set<plat::WindowRef> windows = std::move(pendingPaints());
  pendingPaints().clear();
  for (plat::WindowRef window : windows) {
    paintWindow(window);
  }
}

/// One modal level of the Wendlin object while it lives.
class ModalLevel {
public:
  ModalLevel() : fWendlin(WendlinBase::get()) {
    if (fWendlin) {
      fWendlin->changeModalDepth(1);
    }
  }
  ~ModalLevel() {
    if (fWendlin) {
      fWendlin->changeModalDepth(-1);
    }
  }
  ModalLevel(const ModalLevel&) = delete;
  ModalLevel& operator=(const ModalLevel&) = delete;

private:
  WendlinBase* fWendlin;
};

/// One step of a modal run: the framework's loop when the program has one.
void modalStep(void*) {
  if (Tarvo::CProcess* process = Tarvo::CProcess::Get()) {
    process->Execute(0);
    return;
  }
  plat::EventPtr event;
  if (plat::ReceiveNextEvent(0, nullptr, 0.05, true, event) == 0 && event) {
    plat::SendEventToEventTarget(event.get(), plat::GetEventDispatcherTarget());
  }
}

/// Draws frame and the views inside it that hold content, down to content
/// (the panes and scroll view around an edit text's text view).
bool paintViewChain(plat::ControlRef frame, plat::ControlRef content) {
  if (frame == content) {
    plat::Draw1Control(content);
    return true;
  }
  bool holds = false;
  for (plat::ControlRef inner = content; inner && !holds; inner = plat::GetSuperControl(inner)) {
    holds = inner == frame;
  }
  if (!holds || !plat::IsControlVisible(frame)) {
    return false;
  }
  plat::Draw1Control(frame);
  const int32_t count = plat::CountSubControls(frame);
  for (int32_t i = 1; i <= count; ++i) {
    if (paintViewChain(plat::GetIndexedSubControl(frame, i), content)) {
      break;
    }
  }
  return true;
}

/// Draws the views of the element's children, each before its own children.
void paintViews(ElementBase* element) {
  const ElementList children = element->getChildren();
  for (int32_t i = 0; i < children.size(); ++i) {
    ElementBase* child = children[i];
    UIWidget* widget = child->widget();
    MacOS_HIViewWidget* view = nullptr;
    for (UIWidget* w = widget; w && !view; w = w->getDelegate()) {
      view = dynamic_cast<MacOS_HIViewWidget*>(w);
    }
    if (!view && widget && widget->getInterface(kTabInterface) && widget->hasNativeControl()) {
      // A workspace's tab or document: a view of the tab library's, drawn
      // after the views that hold it, before its children.
      auto* control = static_cast<plat::ControlRef>(widget->getNativeView());
      plat::ControlRef root = control;
      while (plat::ControlRef super = plat::GetSuperControl(root)) {
        root = super;
      }
      if (plat::IsControlVisible(control) && paintViewChain(root, control)) {
        paintViews(child);
      }
      continue;
    }
    if (!view || !view->getContentView() || !plat::IsControlVisible(view->getOutermostView()) ||
        !plat::IsControlVisible(view->getContentView())) {
      continue;
    }
    paintViewChain(view->getOutermostView(), view->getContentView());
    paintViews(child);
  }
}

} // namespace

void setWindowPainter(plat::WindowRef window, WindowPainter painter, void* data) {
  if (painter) {
    windowPainters()[window] = Painter{painter, data};
  } else {
    windowPainters().erase(window);
    pendingPaints().erase(window);
  }
}

void paintElementViews(ElementBase* element) {
  if (element) {
    paintViews(element);
  }
}

void requestWindowPaint(plat::WindowRef window, bool now) {
  if (!window || (!MacOS_WindowWidget::widgetOf(window) && windowPainters().count(window) == 0)) {
    return;
  }
  if (now) {
    pendingPaints().erase(window);
    paintWindow(window);
    return;
  }
  pendingPaints().insert(window);
  if (!gPaintObserver) {
    gPaintObserver = plat::AddBeforeWaitingObserver(&paintPending, nullptr);
  }
}

// The window interface -------------------------------------------------------------------------------

class MacOS_WindowWidget::WindowInterface : public UIWidgetWindowInterface {
public:
  WindowInterface(ElementBase* element, MacOS_WindowWidget& widget)
      : UIWidgetWindowInterface(element), fWidget(widget) {}
  UIWidget* getCancelButton() override { return fWidget.getCancelButton(); }
  void setCancelButton(UIWidget* button) override { fWidget.setCancelButton(button); }
  UIWidget* getDefaultButton() override { return fWidget.getDefaultButton(); }
  void setDefaultButton(UIWidget* button) override { fWidget.setDefaultButton(button); }
  void getFrameBounds(Rect& out) override { fWidget.getFrameBounds(out); }
  void setFrameBounds(const Rect& bounds) override { fWidget.setFrameBounds(bounds); }
  void getFrameLocation(int32_t& x, int32_t& y) override { fWidget.getFrameLocation(x, y); }
  void setFrameLocation(int32_t x, int32_t y) override { fWidget.setFrameLocation(x, y); }
  bool isMaximized() override { return fWidget.isMaximized(); }
  void setMaximized(bool on) override { fWidget.setMaximized(on); }
  bool isMinimized() override { return fWidget.isMinimized(); }
  void setMinimized(bool on) override { fWidget.setMinimized(on); }
  double getOpacity() override { return fWidget.getOpacity(); }
  void setOpacity(double opacity) override { fWidget.setOpacity(opacity); }
  void close() override { fWidget.close(); }
  void updateWindow() override { fWidget.paint(); }
  int32_t showModal() override { return fWidget.showModal(); }
  void endModal(int32_t result) override { fWidget.endModal(result); }
  void processEvents() override { fWidget.processEvents(); }

private:
  MacOS_WindowWidget& fWidget;
};

// The graphics state --------------------------------------------------------------------------------

MacOS_WindowGState::MacOS_WindowGState(MacOS_WindowWidget* widget) : UIWidgetGState(widget), fWidget(widget) {
  fUnsetColour = uint32_t(kNoThemeColour);
  ElementBase* element = widget->getElement();
  const String type = element ? typeOf(element) : String();
  uint32_t brushes[2] = {5, 6};
  if (type == String("dialog")) {
    brushes[0] = 49;
    brushes[1] = 2;
  } else if (type == String("palette")) {
    brushes[0] = 7;
    brushes[1] = 8;
  }
  fBackgroundColour[1] = fSecondBackgroundColour[1] = brushes[0];
  fBackgroundColour[0] = fSecondBackgroundColour[0] = brushes[1];
  fForegroundColour[1] = fSecondForegroundColour[1] = 1;
  fForegroundColour[0] = fSecondForegroundColour[0] = 2;
}

void MacOS_WindowGState::setBackgroundBrush(NbCore::LiveObject* brush, bool state) {
  UIWidgetGState::setBackgroundBrush(brush, state);
  if (state == fWidget->hasFocus()) {
    applyBackground(state, true);
  }
}

void MacOS_WindowGState::setForegroundPen(NbCore::LiveObject* pen, bool state) {
  UIWidgetGState::setForegroundPen(pen, state);
  if (state == fWidget->hasFocus()) {
    applyBackground(state, true);
  }
}

void MacOS_WindowGState::measureText(const String& text, double& width, double& height, bool wrap) {
  auto* font = dynamic_cast<UIFont*>(getFont());
  if (!font) {
    throw RuntimeError(kErrNoObject);
  }
  font->measureText(fWidget, text, width, height, wrap);
}

void MacOS_WindowGState::convertBackgroundColour(uint32_t id, ColorComponents& out) {
  // The theme's window backgrounds: the movable modal and dialog ones are
  // the dialog background, the utility and modeless ones theirs.
  int16_t brush = static_cast<int16_t>(id);
  if (id == 49 || id == 2) {
    brush = 1;
  } else if (id == 7 || id == 8) {
    brush = 4;
  } else if (id == 5 || id == 6) {
    brush = 3;
  }
  plat::RGBColor c{0xFFFF, 0xFFFF, 0xFFFF};
  plat::GetThemeBrushAsColor(brush, &c);
  out = ColorComponents{c.red / 65535.0f, c.green / 65535.0f, c.blue / 65535.0f, 1.0f};
}

void MacOS_WindowGState::convertForegroundColour(uint32_t id, ColorComponents& out) {
  plat::RGBColor c{0, 0, 0};
  plat::GetThemeTextColor(static_cast<int16_t>(id), &c);
  out = ColorComponents{c.red / 65535.0f, c.green / 65535.0f, c.blue / 65535.0f, 1.0f};
}

void MacOS_WindowGState::applyDefaultFont() {
  ElementBase* element = fWidget->getElement();
  WendlinBase* wendlin = WendlinBase::get();
  NbCore::LiveObject* font = wendlin && element ? wendlin->findApplicationFont(typeOf(element)) : nullptr;
  if (!font) {
    throw RuntimeError(kErrNoObject);
  }
  setFont(font);
}

void MacOS_WindowGState::applyBackground(bool, bool update) {
  if (update) {
    requestWindowPaint(fWidget->getWindowRef(), false);
  }
}

// Construction ------------------------------------------------------------------------------------

MacOS_WindowWidget::MacOS_WindowWidget(ElementBase* element, plat::WindowRef native)
    : UIWidget(element), fInterface(new WindowInterface(element, *this)) {
  if (gInstances++ == 0) {
    gStack = new std::vector<plat::WindowRef>;
  }
  try {
    if (native) {
      if (ViewWidgetRegistry::get() && ViewWidgetRegistry::get()->findFirst(native)) {
        throw RuntimeError(kErrBadValue);
      }
      setOwnsNative(false);
      attachWindow(native);
    } else {
      createWindow();
    }
    fGState = new MacOS_WindowGState(this);
    fGState->applyDefaultFont();
  } catch (...) {
    detachWindow(true);
    delete fGState;
    delete fInterface;
    if (--gInstances == 0) {
      delete gStack;
      gStack = nullptr;
    }
    throw;
  }
}

MacOS_WindowWidget::~MacOS_WindowWidget() {
  delete fGState;
  fGState = nullptr;
  detachWindow(true);
  delete fInterface;
  if (--gInstances == 0) {
    delete gStack;
    gStack = nullptr;
  }
}

void MacOS_WindowWidget::createWindow() {
  ElementBase* element = getElement();
  const String type = typeOf(element);
  bool closeBox = false;
  bool minimizeBox = false;
  bool zoomBox = false;
  uint32_t windowClass = plat::kDocumentWindowClass;
  const bool dialog = endsWith(type, "dialog", 5);
  if (dialog) {
    windowClass = plat::kMovableModalWindowClass;
  } else if (endsWith(type, "palette", 6)) {
    windowClass = plat::kFloatingWindowClass;
    closeBox = true;
  } else if (endsWith(type, "window", 5)) {
    closeBox = minimizeBox = zoomBox = true;
  }
  const uint32_t flags = element->getCreationFlags();
  const NbCore::HashTable& table = element->getCreationProperties();
  auto boolOf = [&](const char* name) {
    const Variant* v = table.find(name, false);
    return v && v->getBool();
  };
  if ((flags & kWindowCloseButton) && !boolOf("closeButton")) {
    closeBox = false;
  }
  if (flags & kWindowMaximizeButton) {
    zoomBox = boolOf("maximizeButton");
  }
  if (flags & kWindowMinimizeButton) {
    minimizeBox = boolOf("minimizeButton");
  }
  if (const Variant* key = table.find("closeOnKey", false)) {
    fCloseKey.parseShortcut(key->toString());
  }
  const bool borderless = (flags & kWindowBorderless) != 0;
  uint32_t attributes = plat::kWindowStandardHandlerAttribute | plat::kWindowCompositingAttribute;
  if (!borderless && !dialog) {
    attributes |= closeBox ? plat::kWindowCloseBoxAttribute : 0;
    attributes |= minimizeBox ? plat::kWindowCollapseBoxAttribute : 0;
    attributes |= zoomBox ? plat::kWindowFullZoomAttribute : 0;
  }
  if (flags & kWindowResizeable) {
    attributes |= plat::kWindowResizableAttribute | plat::kWindowLiveResizeAttribute;
  }
  if (borderless) {
    if (dialog) {
      windowClass = plat::kSimpleWindowClass;
    } else {
      attributes |= plat::kWindowNoTitleBarAttribute;
    }
  }
  plat::WindowRef window = nullptr;
  throwIfOSError(plat::CreateNewWindow(windowClass, attributes, plat::Rect{0, 0, 20, 40}, &window));
  if (windowClass == plat::kFloatingWindowClass) {
    plat::SetWindowActivationScope(window, 2);
  }
  if (borderless && dialog) {
    plat::SetWindowModality(window, plat::kWindowModalityAppModal, nullptr);
  }
  attachWindow(window);
  fNotYetShown = true;
}

void MacOS_WindowWidget::attachWindow(plat::WindowRef window) {
  fWindow = window;
  ViewWidgetRegistry* registry = ViewWidgetRegistry::get();
  if (!registry) {
    registry = ViewWidgetRegistry::create();
  }
  registry->add(window, this);
  fCompositing = (plat::GetWindowAttributes(window) & plat::kWindowCompositingAttribute) != 0;
  plat::Rect structure;
  plat::Rect content;
  plat::GetWindowBounds(window, plat::kWindowStructureRgn, &structure);
  plat::GetWindowBounds(window, plat::kWindowContentRgn, &content);
  fFrameInsetX = structure.left - content.left;
  fFrameInsetY = structure.top - content.top;
  if (ownsNativeControl()) {
    throwIfOSError(plat::InstallEventHandler(plat::GetWindowEventTarget(window), ViewWidgetRegistry::getHandler(),
                                             sizeof kWindowEvents / sizeof kWindowEvents[0], kWindowEvents,
                                             window, &fWindowHandler));
  }
}

void MacOS_WindowWidget::detachWindow(bool dispose) {
  if (!fWindow) {
    return;
  }
  plat::WindowRef window = fWindow;
  fWindow = nullptr;
  pendingPaints().erase(window);
  if (gStack) {
    std::erase(*gStack, window);
  }
  if (ViewWidgetRegistry* registry = ViewWidgetRegistry::get()) {
    registry->remove(window, getOwner() ? getOwner() : this);
  }
  if (ownsNativeControl()) {
    if (fWindowHandler) {
      plat::RemoveEventHandler(fWindowHandler);
      fWindowHandler = nullptr;
    }
    if (dispose) {
      // The views go with their window; their widgets let go of them.
      plat::DisposeWindowControls(window);
      plat::DisposeWindow(window);
    }
  }
}

MacOS_WindowWidget* MacOS_WindowWidget::widgetOf(plat::WindowRef window) {
  ViewWidgetRegistry* registry = ViewWidgetRegistry::get();
  for (UIWidget* w = registry ? registry->findFirst(window) : nullptr; w; w = w->getDelegate()) {
    if (auto* own = dynamic_cast<MacOS_WindowWidget*>(w)) {
      return own;
    }
  }
  return nullptr;
}

const std::vector<plat::WindowRef>& MacOS_WindowWidget::scriptWindowStack() {
  static const std::vector<plat::WindowRef> none;
  return gStack ? *gStack : none;
}

bool MacOS_WindowWidget::isDialogWindow() const {
  auto* element = const_cast<MacOS_WindowWidget*>(this)->getElement();
  auto* window = element ? static_cast<WindowElementBase*>(element->getAs(kContainerID)) : nullptr;
  return window && window->isDialog();
}

// UIWidget ----------------------------------------------------------------------------------------------

UIWidgetGState* MacOS_WindowWidget::attachOwner(UIWidget* owner) {
  if (fWindow && ViewWidgetRegistry::get()) {
    ViewWidgetRegistry::get()->remove(fWindow, this);
    ViewWidgetRegistry::get()->add(fWindow, owner);
  }
  return UIWidget::attachOwner(owner);
}

void MacOS_WindowWidget::attachEventHandler() {
  if (!getOwner()) {
    throw RuntimeError(kErrNoObject);
  }
  if (fWindow && !fWindowHandler) {
    throwIfOSError(plat::InstallEventHandler(plat::GetWindowEventTarget(fWindow), ViewWidgetRegistry::getHandler(),
                                             sizeof kWindowEvents / sizeof kWindowEvents[0], kWindowEvents,
                                             fWindow, &fWindowHandler));
  }
}

void MacOS_WindowWidget::detachEventHandler() {
  if (!getOwner()) {
    throw RuntimeError(kErrNoObject);
  }
  if (fWindow && ViewWidgetRegistry::get() && ViewWidgetRegistry::get()->findFirst(fWindow)) {
    ViewWidgetRegistry::get()->remove(fWindow, getOwner());
    if (fWindowHandler) {
      plat::RemoveEventHandler(fWindowHandler);
      fWindowHandler = nullptr;
    }
  }
}

UIWidgetGState* MacOS_WindowWidget::getGState() {
  return fGState ? static_cast<UIWidgetGState*>(fGState) : UIWidget::getGState();
}

UIWidgetInterface* MacOS_WindowWidget::getInterface(int32_t kind) {
  if (kind == kWindowInterface) {
    return fInterface;
  }
  UIWidget* inner = getDelegate();
  return inner ? inner->getInterface(kind) : nullptr;
}

void MacOS_WindowWidget::getPreferredSize(uint32_t& width, uint32_t& height) {
  int32_t w = 0;
  int32_t h = 0;
  if (ElementBase* element = getElement()) {
    FrameworkInfo::get().getDefaultSizeFor(*element, w, h);
  }
  width = static_cast<uint32_t>(std::max(0, w));
  height = static_cast<uint32_t>(std::max(0, h));
}

void MacOS_WindowWidget::getWindowBounds(Rect& out) {
  Rect b;
  getBounds(b);
  out = Rect{0, 0, b.right - b.left, b.bottom - b.top};
}

bool MacOS_WindowWidget::hasFocus() {
  return fWindow && plat::ActiveWindow() == fWindow && plat::GetUserFocusWindow() == fWindow;
}

void MacOS_WindowWidget::setFocus(bool focus) {
  if (!fWindow) {
    return;
  }
  if (focus) {
    if (plat::IsWindowVisible(fWindow)) {
      plat::SelectWindow(fWindow);
      plat::SetUserFocusWindow(fWindow);
    }
  } else if (plat::GetUserFocusWindow() == fWindow) {
    plat::SetUserFocusWindow(nullptr);
  }
}

Rect MacOS_WindowWidget::regionBounds(uint16_t region) const {
  plat::Rect r{};
  if (fWindow) {
    plat::GetWindowBounds(fWindow, region, &r);
  }
  return qdRectToRect(r);
}

void MacOS_WindowWidget::setRegionBounds(uint16_t region, const Rect& bounds) {
  if (fWindow) {
    throwIfOSError(plat::SetWindowBounds(fWindow, region, rectToQDRect(bounds)));
    requestWindowPaint(fWindow, false);
  }
}

void MacOS_WindowWidget::getBounds(Rect& out) {
  out = regionBounds(plat::kWindowContentRgn);
}

void MacOS_WindowWidget::setBounds(const Rect& bounds) {
  setRegionBounds(plat::kWindowContentRgn, bounds);
}

void MacOS_WindowWidget::setEnabled(bool enabled) {
  fEnabled = enabled;
}

void MacOS_WindowWidget::getLocation(int32_t& x, int32_t& y) {
  Rect b;
  getBounds(b);
  x = static_cast<int32_t>(b.left);
  y = static_cast<int32_t>(b.top);
}

void MacOS_WindowWidget::setLocation(int32_t x, int32_t y) {
  if (fWindow) {
    plat::MoveWindow(fWindow, static_cast<int16_t>(x), static_cast<int16_t>(y), false);
  }
}

void MacOS_WindowWidget::getSize(uint32_t& width, uint32_t& height) {
  Rect b;
  getBounds(b);
  width = static_cast<uint32_t>(std::max(0.0, b.right - b.left));
  height = static_cast<uint32_t>(std::max(0.0, b.bottom - b.top));
}

void MacOS_WindowWidget::setSize(uint32_t width, uint32_t height) {
  if (fWindow) {
    plat::SizeWindow(fWindow, static_cast<int16_t>(std::min<uint32_t>(width, 32767)),
                     static_cast<int16_t>(std::min<uint32_t>(height, 32767)), true);
    requestWindowPaint(fWindow, false);
  }
}

String MacOS_WindowWidget::getTitle() {
  return fWindow ? String(plat::CopyWindowTitle(fWindow).c_str()) : String();
}

void MacOS_WindowWidget::setTitle(const String& title) {
  if (fWindow) {
    plat::SetWindowTitle(fWindow, title.encode());
  }
}

bool MacOS_WindowWidget::isVisible() {
  return fWindow && plat::IsWindowVisible(fWindow);
}

void MacOS_WindowWidget::hideNative() {
  if (fWindow && plat::IsWindowVisible(fWindow)) {
    showOrHide(false);
  }
}

void MacOS_WindowWidget::moveToStackEnd() {
  if (gStack) {
    std::erase(*gStack, fWindow);
    gStack->push_back(fWindow);
  }
}

void MacOS_WindowWidget::showOrHide(bool show) {
  if (!fWindow) {
    return;
  }
  if (show) {
    if (isDialogWindow()) {
      showModal();
      return;
    }
    plat::ShowWindow(fWindow);
    fNotYetShown = false;
    moveToStackEnd();
    plat::SelectWindow(fWindow);
    paint();
    return;
  }
  if (gStack) {
    std::erase(*gStack, fWindow);
  }
  if (plat::ActiveWindow() == fWindow && plat::GetUserFocusWindow() == fWindow) {
    plat::WindowRef last = gStack && !gStack->empty() ? gStack->back() : nullptr;
    if (last && plat::IsWindowVisible(last)) {
      plat::SelectWindow(last);
      plat::SetUserFocusWindow(last);
    } else {
      plat::HideWindow(fWindow);
      plat::SetUserFocusWindow(nullptr);
    }
  }
  plat::HideWindow(fWindow);
}

// Default and cancel buttons ---------------------------------------------------------------------

namespace {
UIWidgetButtonInterface* buttonOf(UIWidget* widget) {
  return widget ? static_cast<UIWidgetButtonInterface*>(widget->getInterface(kButtonInterface)) : nullptr;
}
} // namespace

void MacOS_WindowWidget::setCancelButton(UIWidget* button) {
  if (UIWidgetButtonInterface* old = buttonOf(fCancelButton)) {
    old->setCancelMark(false);
  }
  fCancelButton = nullptr;
  if (UIWidgetButtonInterface* now = buttonOf(button)) {
    fCancelButton = button;
    now->setCancelMark(true);
  }
}

void MacOS_WindowWidget::setDefaultButton(UIWidget* button) {
  if (UIWidgetButtonInterface* old = buttonOf(fDefaultButton)) {
    old->setDefaultMark(false);
  }
  fDefaultButton = nullptr;
  if (UIWidgetButtonInterface* now = buttonOf(button)) {
    fDefaultButton = button;
    now->setDefaultMark(true);
  }
}

namespace {
// Whether held is button or reaches it through its delegates.
bool holds(UIWidget* held, UIWidget* button) {
  for (UIWidget* w = held; w; w = w->getDelegate()) {
    if (w == button) {
      return true;
    }
  }
  return false;
}
} // namespace

void MacOS_WindowWidget::markCancelButton(UIWidget* button, bool on) {
  if (on) {
    if (!holds(fCancelButton, button)) {
      fCancelButton = button;
    }
  } else if (holds(fCancelButton, button)) {
    fCancelButton = nullptr;
  }
}

void MacOS_WindowWidget::markDefaultButton(UIWidget* button, bool on) {
  if (on) {
    if (!holds(fDefaultButton, button)) {
      fDefaultButton = button;
    }
  } else if (holds(fDefaultButton, button)) {
    fDefaultButton = nullptr;
  }
}

// Frame, zoom, collapse, opacity --------------------------------------------------------------

void MacOS_WindowWidget::getFrameBounds(Rect& out) {
  out = regionBounds(plat::kWindowStructureRgn);
}

void MacOS_WindowWidget::setFrameBounds(const Rect& bounds) {
  setRegionBounds(plat::kWindowStructureRgn, bounds);
}

void MacOS_WindowWidget::getFrameLocation(int32_t& x, int32_t& y) {
  Rect b;
  getFrameBounds(b);
  x = static_cast<int32_t>(b.left);
  y = static_cast<int32_t>(b.top);
}

void MacOS_WindowWidget::setFrameLocation(int32_t x, int32_t y) {
  // The window manager's frame is known once the window was shown: the
  // insets are read again.
  if (fWindow) {
    plat::Rect structure{};
    plat::Rect content{};
    plat::GetWindowBounds(fWindow, plat::kWindowStructureRgn, &structure);
    plat::GetWindowBounds(fWindow, plat::kWindowContentRgn, &content);
    fFrameInsetX = structure.left - content.left;
    fFrameInsetY = structure.top - content.top;
  }
  setLocation(x - fFrameInsetX, y - fFrameInsetY);
}

bool MacOS_WindowWidget::isMaximized() {
  return fZoomed && !(fWindow && plat::IsWindowCollapsed(fWindow));
}

void MacOS_WindowWidget::setMaximized(bool on) {
  if (!fWindow || on == fZoomed) {
    return;
  }
  if (on) {
    Rect screen;
    FrameworkInfo::get().getScreenBounds(screen);
    plat::Rect content{};
    plat::GetWindowBounds(fWindow, plat::kWindowContentRgn, &content);
    plat::SetWindowUserState(fWindow, content);
    plat::SetWindowStandardState(fWindow, rectToQDRect(screen));
    throwIfOSError(plat::ZoomWindow(fWindow, plat::inZoomOut, false));
  } else {
    throwIfOSError(plat::ZoomWindow(fWindow, plat::inZoomIn, false));
  }
  fZoomed = on;
}

bool MacOS_WindowWidget::isMinimized() {
  return fWindow && plat::IsWindowCollapsable(fWindow) && plat::IsWindowCollapsed(fWindow);
}

void MacOS_WindowWidget::setMinimized(bool on) {
  if (!fWindow) {
    return;
  }
  if (on) {
    if (plat::IsWindowCollapsable(fWindow) && !plat::IsWindowCollapsed(fWindow)) {
      throwIfOSError(plat::CollapseWindow(fWindow, true));
    }
  } else {
    throwIfOSError(plat::CollapseWindow(fWindow, false));
  }
}

double MacOS_WindowWidget::getOpacity() {
  return fWindow ? plat::GetWindowAlpha(fWindow) : 1.0;
}

void MacOS_WindowWidget::setOpacity(double opacity) {
  if (fWindow) {
    throwIfOSError(plat::SetWindowAlpha(fWindow, static_cast<float>(opacity)));
  }
}

// Closing and modal runs ------------------------------------------------------------------------

void MacOS_WindowWidget::close() {
  fClosing = true;
  notifyByName(String("onClose"));
}

int32_t MacOS_WindowWidget::showModal() {
  if (++fModalCount <= 0) {
    return 0;
  }
  ModalLevel level;
  NbCore::DialogModality modality;
  fNotYetShown = false;
  moveToStackEnd();
  plat::ShowWindow(fWindow);
  plat::SelectWindow(fWindow);
  updateProperty(MemberIDs::kVisible);
  paint();
  plat::WindowRef window = fWindow;
  throwIfOSError(plat::RunAppModalLoopForWindow(window, &modalStep, nullptr));
  if (fWindow == window) {
    updateProperty(MemberIDs::kVisible);
  }
  --fModalCount;
  return 0;
}

void MacOS_WindowWidget::endModal(int32_t result) {
  ElementBase* element = getElement();
  if (auto* window = element ? static_cast<WindowElementBase*>(element->getAs(kContainerID)) : nullptr) {
    window->setModalResult(result);
  }
  if (fModalCount <= 0) {
    --fModalCount;
  } else if (fWindow) {
    plat::QuitAppModalLoopForWindow(fWindow);
  }
  showOrHide(false);
}

void MacOS_WindowWidget::processEvents() {
  ModalLevel level;
  // The level disables the other windows; the pumping one stays as it was.
  ElementBase* element = getElement();
  if (auto* own = element ? static_cast<WindowElement*>(element->getAs(kWindowElementID)) : nullptr) {
    if (WindowElement::forgetDisabledWindow(own)) {
      own->put(MemberIDs::kEnabled, Variant(true), nullptr);
    }
  }
  const bool outer = fModalCount++ == 0;
  plat::WindowRef window = fWindow;
  if (outer && window) {
    throwIfOSError(plat::BeginAppModalStateForWindow(window));
  }
  struct EndState {
    plat::WindowRef window;
    bool outer;
    ~EndState() {
      if (outer && window) {
        plat::EndAppModalStateForWindow(window);
      }
    }
  } end{window, outer};
  for (;;) {
    plat::EventPtr event;
    const int32_t status = plat::ReceiveNextEvent(0, nullptr, 0, true, event);
    if (status == plat::eventLoopTimedOutErr || status == plat::eventLoopQuitErr) {
      break;
    }
    throwIfOSError(status);
    if (event) {
      const int32_t sent = plat::SendEventToEventTarget(event.get(), plat::GetEventDispatcherTarget());
      if (sent != 0 && sent != plat::eventNotHandledErr) {
        throwIfOSError(sent);
      }
    }
  }
  --fModalCount;
}

// Painting ---------------------------------------------------------------------------------------------

void MacOS_WindowWidget::paint() {
  plat::CGrafPtr port = fWindow ? plat::GetWindowPort(fWindow) : nullptr;
  ElementBase* element = getElement();
  if (!port || !element) {
    return;
  }
  plat::Rect bounds{};
  plat::GetPortBounds(port, &bounds);
  // A script "onDraw" that handles the pass stands for the background (the
  // widget lives on: only the end of a show or the element deletes it).
  const bool scripted = canInvokeHandler(*element, "onDraw") && callScriptHandlerByName(String("onDraw")) == 0;
  ColorRecord background;
  getGState()->getBackground(hasFocus() || plat::IsWindowHilited(fWindow), background);
  if (auto context = scripted ? nullptr : plat::cg::Context::ForPort(port)) {
    context->SetRGBFillColor(background.red, background.green, background.blue, 1);
    context->FillRect(plat::cg::CGRect{float(bounds.left), float(bounds.top), float(bounds.right - bounds.left),
                                       float(bounds.bottom - bounds.top)});
  }
  paintViews(element);
  if (fWindow) {
    plat::FlushWindowBuffer(fWindow, nullptr);
  }
}

// Events ---------------------------------------------------------------------------------------------------

int32_t MacOS_WindowWidget::callScriptHandler(const String& eventName, const Array& arguments, Variant& result,
                                              bool flag) {
  ScriptHandlerTimer timer;
  return UIWidget::callScriptHandler(eventName, arguments, result, flag);
}

int32_t MacOS_WindowWidget::callScriptHandlerByName(const String& eventName) {
  ScriptHandlerTimer timer;
  return UIWidget::callScriptHandlerByName(eventName);
}

bool MacOS_WindowWidget::routeNativeEvent(NativeEvent& event, int32_t& status) {
  auto* carbon = dynamic_cast<CarbonUIEvent*>(&event);
  ViewWidgetRegistry* registry = ViewWidgetRegistry::get();
  return carbon && registry && fWindow && registry->dispatch(fWindow, *carbon, status);
}

bool MacOS_WindowWidget::callNextHandler(NativeEvent& event, int32_t& status) {
  status = passOnNativeEvent(event);
  return true;
}

void MacOS_WindowWidget::getEventKeyState(NativeEvent& event, KeyState& out) {
  out = keyStateOfNativeEvent(event);
}

bool MacOS_WindowWidget::handleEvent(NativeEvent& event, int32_t& status) {
  auto& carbon = static_cast<CarbonUIEvent&>(event);
  plat::EventRef e = carbon.event();
  status = plat::eventNotHandledErr;
  if (!e) {
    return false;
  }
  switch (e->Class()) {
  case plat::kEventClassControl:
    status = handleControlHit(carbon);
    break;
  case plat::kEventClassKeyboard:
    status = handleRawKey(carbon);
    break;
  case plat::kEventClassMouse:
    status = handleMouse(carbon);
    break;
  case plat::kEventClassTextInput:
    status = handleTextInput(carbon);
    break;
  case plat::kEventClassWindow:
    status = handleWindowEvent(carbon);
    break;
  default:
    break;
  }
  return status == 0;
}

int32_t MacOS_WindowWidget::handleWindowEvent(CarbonUIEvent& event) {
  ElementBase* element = getElement();
  auto* window = element ? static_cast<WindowElementBase*>(element->getAs(kContainerID)) : nullptr;
  switch (event.event()->Kind()) {
  case 26:
  case plat::kEventWindowBoundsChanged: {
    const int32_t status = event.passOn();
    handleBoundsChange(event);
    return status;
  }
  case plat::kEventWindowClose:
    return handleCloseRequest(event);
  case kEventWindowZoomed:
    fZoomed = !fZoomed;
    [[fallthrough]];
  case plat::kEventWindowCollapsed:
  case plat::kEventWindowExpanded: {
    const int32_t status = event.passOn();
    updateProperty(NbCore::MemberID("mxmz"));
    updateProperty(NbCore::MemberID("mnmz"));
    return status;
  }
  case plat::kEventWindowActivated:
  case plat::kEventWindowDeactivated: {
    const bool active = event.event()->Kind() == plat::kEventWindowActivated;
    const int32_t status = event.passOn();
    if (active && fWindow) {
      plat::SetUserFocusWindow(fWindow);
    }
    if (window) {
      window->windowActivated(active);
    }
    if (fGState) {
      fGState->applyBackground(active, true);
    }
    return status;
  }
  case kEventWindowIdle:
    return callScriptHandlerByName(String("onIdle")) == 0 ? 0 : plat::eventNotHandledErr;
  case plat::kEventWindowHandleContentClick:
    return handleContentClick(event);
  default:
    return plat::eventNotHandledErr;
  }
}

int32_t MacOS_WindowWidget::handleBoundsChange(CarbonUIEvent& event) {
  plat::EventRef e = event.event();
  plat::Rect current{};
  if (!plat::GetEventRectParameter(e, plat::kEventParamCurrentBounds, &current)) {
    throw RuntimeError(kErrNoObject);
  }
  uint32_t attributes = 0;
  if (!e->GetParameter(kAttributesParameter, attributes)) {
    plat::Rect original{};
    if (plat::GetEventRectParameter(e, plat::kEventParamOriginalBounds, &original)) {
      if (original.left != current.left || original.top != current.top) {
        attributes |= kOriginChanged;
      }
      if (original.right - original.left != current.right - current.left ||
          original.bottom - original.top != current.bottom - current.top) {
        attributes |= kSizeChanged;
      }
    }
  }
  const bool final = e->Kind() == plat::kEventWindowBoundsChanged;
  const int32_t left = current.left;
  const int32_t top = current.top;
  const int32_t width = current.right - current.left;
  const int32_t height = current.bottom - current.top;
  auto put = [this](uint32_t id, NbCore::LiveObject* value) {
    Variant v;
    v.setLiveObject(value);
    value->release();
    return setElementProperty(id, v);
  };
  if (attributes & kOriginChanged) {
    const bool changed = put(MemberIDs::kLocation, new Point(left, top));
    put(MemberIDs::kFrameLocation, new Point(left + fFrameInsetX, top + fFrameInsetY));
    if ((changed || final) && !fNotYetShown) {
      callScriptHandlerByName(String(final ? "onMove" : "onMoving"));
    }
  }
  if (attributes & kSizeChanged) {
    const bool changed = put(MemberIDs::kSize, new Dimension(width, height));
    put(MemberIDs::kFrameSize, new Dimension(width - 2 * fFrameInsetX, height - fFrameInsetY));
    if ((changed || final) && !fNotYetShown) {
      callScriptHandlerByName(String(final ? "onResize" : "onResizing"));
    }
    requestWindowPaint(fWindow, false);
  }
  return 0;
}

int32_t MacOS_WindowWidget::handleCloseRequest(CarbonUIEvent&) {
  ElementBase* element = getElement();
  auto* window = element ? static_cast<WindowElementBase*>(element->getAs(kContainerID)) : nullptr;
  if (!window) {
    return 0;
  }
  Variant hold;
  hold.setLiveObject(element);
  if (fWindow) {
    plat::SetKeyboardFocus(fWindow, nullptr, plat::kControlNoPart);
    plat::SetUserFocusWindow(nullptr);
  }
  Variant answer;
  const int32_t code = callScriptHandler(String("onClose"), Array(), answer, false);
  if (code == 0 && !answer.isUndefined() && !answer.getBool()) {
    fClosing = false;
    window->setModalResult(0);
    return 0;
  }
  if (window->isDialog()) {
    endModal(window->getModalResult());
  } else {
    Variant ignored;
    element->call(MemberIDs::kHide, Array(), ignored, nullptr);
  }
  return 0;
}

int32_t MacOS_WindowWidget::handleControlHit(CarbonUIEvent& event) {
  plat::EventRef e = event.event();
  if (e->Kind() != plat::kEventControlHit || fClosing) {
    return plat::eventNotHandledErr;
  }
  plat::ControlRef control = plat::GetEventControl(e);
  MacOS_HIViewWidget* widget = control ? MacOS_HIViewWidget::widgetOf(control) : nullptr;
  if (!widget) {
    return plat::eventNotHandledErr;
  }
  ElementBase* element = getElement();
  auto* window = element ? static_cast<WindowElementBase*>(element->getAs(kContainerID)) : nullptr;
  auto same = [widget](UIWidget* button) {
    for (UIWidget* w = button; w; w = w->getDelegate()) {
      if (w == widget) {
        return true;
      }
    }
    return false;
  };
  if (window && fCancelButton && same(fCancelButton)) {
    fClosing = true;
    window->setModalResult(2);
  } else if (window && fDefaultButton && same(fDefaultButton)) {
    fClosing = true;
    window->setModalResult(1);
  }
  if (fClosing) {
    notifyByName(String("onClose"));
  }
  return plat::eventNotHandledErr;
}

int32_t MacOS_WindowWidget::handleTextInput(CarbonUIEvent& event) {
  plat::EventRef e = event.event();
  if (e->Kind() != plat::kEventTextInputUnicodeForKeyEvent) {
    return plat::eventNotHandledErr;
  }
  // The view with the keyboard focus sees text first.
  if (plat::ControlRef focus = fWindow ? plat::GetKeyboardFocus(fWindow) : nullptr) {
    const int32_t status = plat::SendEventToEventTarget(e, plat::GetControlEventTarget(focus));
    if (status == 0) {
      return 0;
    }
  }
  const KeyState keys = keyStateFromEvent(*e);
  return handleInputCharEvent(event, keys) ? 0 : plat::eventNotHandledErr;
}

int32_t MacOS_WindowWidget::handleRawKey(CarbonUIEvent& event) {
  plat::EventRef e = event.event();
  if (plat::ControlRef focus = fWindow ? plat::GetKeyboardFocus(fWindow) : nullptr) {
    if (plat::SendEventToEventTarget(e, plat::GetControlEventTarget(focus)) == 0) {
      return 0;
    }
  }
  uint32_t why = 0;
  if (e->GetParameter(kWhyParameter, why) && why == 1) {
    return plat::eventNotHandledErr;
  }
  const KeyState keys = keyStateFromEvent(*e);
  if (keys.hasKey()) {
    KeyboardEventNotifier notifier(keys, getElement());
    if (notifier.prevented) {
      return 0;
    }
  }
  return event.passOn();
}

int32_t MacOS_WindowWidget::handleMouse(CarbonUIEvent& event) {
  plat::EventRef e = event.event();
  if (e->Kind() == plat::kEventMouseWheelMoved && fWindow) {
    // The view under the pointer turns its wheel.
    plat::HIPoint where;
    plat::Rect content{};
    if (e->GetParameter(plat::kEventParamMouseLocation, where) &&
        plat::GetWindowBounds(fWindow, plat::kWindowContentRgn, &content) == 0) {
      const plat::Point local{static_cast<int16_t>(std::lround(where.y) - content.top),
                              static_cast<int16_t>(std::lround(where.x) - content.left)};
      if (plat::ControlRef under = plat::FindControlUnderMouse(local, fWindow, nullptr)) {
        return plat::SendEventToEventTarget(e, plat::GetControlEventTarget(under));
      }
    }
    return plat::eventNotHandledErr;
  }
  if (e->Kind() == plat::kEventMouseMoved && fWindow) {
    // Views hear the pointer enter and leave them.
    plat::HIPoint where;
    plat::Rect content{};
    if (e->GetParameter(plat::kEventParamMouseLocation, where) &&
        plat::GetWindowBounds(fWindow, plat::kWindowContentRgn, &content) == 0) {
      const plat::Point local{static_cast<int16_t>(std::lround(where.y) - content.top),
                              static_cast<int16_t>(std::lround(where.x) - content.left)};
      plat::ControlRef under = plat::FindControlUnderMouse(local, fWindow, nullptr);
      if (under != fUnderMouse) {
        for (auto [view, kind] : {std::pair{fUnderMouse, 24u}, std::pair{under, 23u}}) {
          if (view && plat::IsValidControlHandle(view)) {
            plat::EventPtr crossing;
            plat::CreateEvent(plat::kEventClassControl, kind, 0, crossing);
            plat::SetEventControl(*crossing, view);
            crossing->SetParameter(plat::kEventParamMouseLocation, where);
            plat::SendEventToEventTarget(crossing.get(), plat::GetControlEventTarget(view));
          }
        }
        fUnderMouse = under;
      }
    }
    return plat::eventNotHandledErr;
  }
  if (e->Kind() != plat::kEventMouseDown) {
    return plat::eventNotHandledErr;
  }
  const int32_t status = event.passOn();
  if (fWindow && plat::IsWindowVisible(fWindow)) {
    plat::SetUserFocusWindow(fWindow);
  }
  return status;
}

int32_t MacOS_WindowWidget::handleContentClick(CarbonUIEvent& event) {
  plat::EventRef e = event.event();
  plat::HIPoint where;
  plat::Rect content{};
  if (!fWindow || !e->GetParameter(plat::kEventParamMouseLocation, where) ||
      plat::GetWindowBounds(fWindow, plat::kWindowContentRgn, &content) != 0) {
    return plat::eventNotHandledErr;
  }
  const plat::Point local{static_cast<int16_t>(std::lround(where.y) - content.top),
                          static_cast<int16_t>(std::lround(where.x) - content.left)};
  int16_t part = 0;
  plat::ControlRef control = plat::FindControlUnderMouse(local, fWindow, &part);
  if (!control) {
    return plat::eventNotHandledErr;
  }
  plat::WindowRef window = fWindow;
  {
    // A widget view above the one under the mouse may take its click.
    WindowViewRegistry::Routing routing(window, e);
    plat::ControlRef taker = WindowViewRegistry::interceptingView(
        control, e, [](plat::ControlRef v) { return MacOS_HIViewWidget::widgetOf(v) != nullptr; });
    if (!taker || !plat::IsValidWindowPtr(window)) {
      return 0;
    }
    if (taker != control) {
      control = taker;
      part = 1;
    }
  }
  if (part == plat::kControlNoPart) {
    return plat::eventNotHandledErr;
  }
  // The view under the mouse hears the press first; a listener that takes
  // it keeps the control from tracking it.
  if (MacOS_HIViewWidget::widgetOf(control)) {
    uint32_t keys = 0;
    uint32_t clicks = 1;
    e->GetParameter(plat::kEventParamKeyModifiers, keys);
    e->GetParameter(plat::kEventParamClickCount, clicks);
    plat::EventPtr press = makeMouseEventAt(plat::kEventMouseDown, control, where, 1, clicks, keys);
    if (plat::SendEventToEventTarget(press.get(), plat::GetControlEventTarget(control)) == 0 ||
        !plat::IsValidControlHandle(control) || !plat::IsValidWindowPtr(window)) {
      return 0;
    }
  }
  plat::EventTargetRef windowTarget = plat::GetWindowEventTarget(window);
  plat::EventPtr click;
  throwIfOSError(plat::CreateEvent(plat::kEventClassControl, plat::kEventControlClick, 0, click));
  plat::SetEventControl(*click, control);
  {
    // Where, in port coordinates, with the keys and the count (a text view
    // places its caret there).
    uint32_t keys = 0;
    uint32_t clicks = 1;
    e->GetParameter(plat::kEventParamKeyModifiers, keys);
    e->GetParameter(plat::kEventParamClickCount, clicks);
    click->SetParameter(plat::kEventParamMouseLocation, plat::HIPoint{float(local.h), float(local.v)});
    click->SetParameter(plat::kEventParamKeyModifiers, keys);
    click->SetParameter(plat::kEventParamClickCount, clicks);
  }
  plat::SendEventToEventTarget(click.get(), plat::GetControlEventTarget(control));
  if (!plat::IsValidControlHandle(control)) {
    return 0;
  }
  uint32_t modifiers = 0;
  e->GetParameter(plat::kEventParamKeyModifiers, modifiers);
  MacOS_HIViewWidget* tracked = MacOS_HIViewWidget::widgetOf(control);
  part = plat::HandleControlClick(control, local, modifiers, tracked ? tracked->liveTrackingAction() : nullptr);
  if (!plat::IsValidControlHandle(control)) {
    return 0;
  }
  if (part == plat::kControlNoPart) {
    if ((tracked = MacOS_HIViewWidget::widgetOf(control))) {
      tracked->trackingEndedWithoutHit();
    }
    return 0;
  }
  plat::EventPtr hit;
  throwIfOSError(plat::CreateEvent(plat::kEventClassControl, plat::kEventControlHit, 0, hit));
  plat::SetEventControl(*hit, control);
  hit->SetParameter(plat::kEventParamControlPart, uint32_t(part));
  // The hit goes on to the window when the control's handlers leave it.
  if (plat::SendEventToEventTarget(hit.get(), plat::GetControlEventTarget(control)) == plat::eventNotHandledErr &&
      plat::IsValidWindowPtr(window)) {
    plat::SendEventToEventTarget(hit.get(), windowTarget);
  }
  requestWindowPaint(window, false);
  return 0;
}

bool MacOS_WindowWidget::handleInputCharEvent(NativeEvent& event, const KeyState& keys) {
  ElementBase* element = getElement();
  if (fCloseKey.hasKey() && fCloseKey.equals(keys)) {
    close();
    return true;
  }
  if (isDialogWindow() && keys.getCharCode() == 13 && fDefaultButton) {
    fDefaultButton->notifyByName(String("onClick"));
    return true;
  }
  if (isDialogWindow() && keys.getCharCode() == 27) {
    if (fCancelButton) {
      fCancelButton->notifyByName(String("onClick"));
    } else if (element) {
      Array arguments;
      arguments[0].setInteger(2);
      Variant ignored;
      element->call(MemberIDs::kClose, arguments, ignored, nullptr);
    }
    return true;
  }
  return UIWidget::handleInputCharEvent(event, keys);
}

// Synthetic events ------------------------------------------------------------------------------------

void MacOS_WindowWidget::sendWindowEvent(uint32_t kind, uint32_t attributes) {
  if (!fWindow) {
    return;
  }
  plat::EventPtr event;
  throwIfOSError(plat::CreateEvent(plat::kEventClassWindow, kind, 0, event));
  if (attributes) {
    event->SetParameter(kAttributesParameter, attributes);
  }
  plat::Rect content{};
  plat::GetWindowBounds(fWindow, plat::kWindowContentRgn, &content);
  plat::SetEventRectParameter(*event, plat::kEventParamCurrentBounds, content);
  // The window is the event's direct object, by its serial.
  const int32_t status = plat::SendEventToEventTarget(event.get(), plat::GetWindowEventTarget(fWindow));
  if (status != 0 && status != plat::eventNotHandledErr) {
    throwIfOSError(status);
  }
}

void MacOS_WindowWidget::notify(const String& eventName, const Array&) {
  if (eventName == String("onMove")) {
    sendWindowEvent(plat::kEventWindowBoundsChanged, kOriginChanged);
  } else if (eventName == String("onResize")) {
    sendWindowEvent(plat::kEventWindowBoundsChanged, kSizeChanged);
  } else if (eventName == String("onClose")) {
    sendWindowEvent(plat::kEventWindowClose, 0);
  } else if (eventName == String("onDraw")) {
    paint();
  } else if (eventName == String("onIdle")) {
    // Sent at once: the queue's routing takes only input to windows.
    sendWindowEvent(kEventWindowIdle, 0);
  }
}

} // namespace Wendlin
