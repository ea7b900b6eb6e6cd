//===- scriptbridge/tarvoadapter/TarvoWindowWidget.cpp - Script windows in frames ===//
#include "scriptbridge/tarvoadapter/TarvoWindowWidget.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/controls/CSystemButton.h"
#include "framework/drawing/CFont.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CWindow.h"
#include "platform/win/PlatWin.h"
#include "scriptruntime/nbcore/Error.h"
#include "scriptruntime/nbcore/Localizer.h"
#include "wendlin/element/ElementBase.h"
#include "wendlin/element/ElementMemberIDs.h"
#include "wendlin/element/FrameworkInfo.h"
#include "wendlin/element/WindowElementBase.h"
#include "wendlin/object/WendlinBase.h"
#include "wendlin/support/RuntimeError.h"
#include "wendlin/views/WindowWidget.h"

namespace Wendlin {

using NbCore::String;
using NbCore::Variant;
using Tarvo::CRectL;

// A macro rather than a function, so that __FILE__ and __LINE__ name the place that reports the
// fault.
#define TARVO_ALERT(text) NbCore::DebugAlert(text, __FILE__, __LINE__)

namespace {

// Counts the live widgets. The first one creates gActiveWindows and the last one deletes it, so
// code that can run without a widget must test the list for null.
int32_t gInstances = 0;
std::vector<Tarvo::CWindow*>* gActiveWindows = nullptr;
/// The focus holder a disable remembered (one for the process).
Tarvo::CMessenger* gRememberedFocus = nullptr;

// The local static is built on the first call, so the identifier does not depend on the order in
// which source files initialise their globals.
const Tarvo::CObjID& ActivateCommand() {
  static const Tarvo::CObjID id("Wendlin/Cmnds/Activate");
  return id;
}
const Tarvo::CObjID& DeactivateCommand() {
  static const Tarvo::CObjID id("Wendlin/Cmnds/Deactivate");
  return id;
}

// Clamps before converting, because a double outside the range of uint32_t has no defined
// conversion: -5.0 gives 0, 12.7 gives 12 and 5e9 gives 4294967295.
uint32_t Clamped(double v) { return static_cast<uint32_t>(std::clamp(v, 0.0, 4294967295.0)); }

/// The desktop's modal state while a script dialog runs.
void EnterOrLeaveModalState(bool modal) {
  // Without a desktop there is no modal state to change, and the call does nothing.
  if (Tarvo::CDesktop* desktop = Tarvo::CDesktop::Get(true)) {
    if (modal)
      desktop->EnterModalState();
    else
      desktop->LeaveModalState();
  }
}

} // namespace

// Graphics state ------------------------------------------------------------------------------

TarvoWindowGState::TarvoWindowGState(TarvoWindowWidget* widget) : UIWidgetGState(widget), fWindowWidget(widget) {}

// Both results are zeroed first, so a caller that gets the early return reads 0 by 0 and not
// leftover values.
void TarvoWindowGState::measureText(const String& text, double& width, double& height, bool) {
  width = height = 0;
  Tarvo::CWindow* window = fWindowWidget != nullptr ? fWindowWidget->getWindow() : nullptr;
  if (window == nullptr) {
    TARVO_ALERT("measureString called with no Tarvo window");
    return;
  }
  measureInPort(window->GetPort(), text, width, height);
}

// Made on first use and kept in one slot per state. The slot is taken by reference so that hold
// fills the member itself; the reference that came with the new brush is then released, leaving
// the slot's own.
NbCore::LiveObject* TarvoWindowGState::getBackgroundBrush(bool state) {
  NbCore::LiveObject*& slot = fBackgroundBrush[state ? 1 : 0];
  if (slot == nullptr) {
    NbCore::LiveObject* made = TarvoWidgetGState::newDefaultBackgroundBrush();
    hold(slot, made);
    if (made != nullptr)
      made->release();
  }
  return slot;
}

// Works as getBackgroundBrush does, with a pen. If no pen could be made the slot stays null, null
// is returned, and the next call tries again.
NbCore::LiveObject* TarvoWindowGState::getForegroundPen(bool state) {
  NbCore::LiveObject*& slot = fForegroundPen[state ? 1 : 0];
  if (slot == nullptr) {
    NbCore::LiveObject* made = TarvoWidgetGState::newDefaultForegroundPen();
    hold(slot, made);
    if (made != nullptr)
      made->release();
  }
  return slot;
}

// The colour id is ignored: every id converts to the same fixed components, here and for the
// foreground.
void TarvoWindowGState::convertBackgroundColour(uint32_t, ColorComponents& out) { out = {1.0f, 1.0f, 1.0f, 1.0f}; }

void TarvoWindowGState::convertForegroundColour(uint32_t, ColorComponents& out) { out = {0.0f, 0.0f, 0.0f, 1.0f}; }

// The widget -------------------------------------------------------------------------------

TarvoWindowWidget::TarvoWindowWidget(ElementBase* element, Tarvo::CWindow* window)
    : UIWidget(element), UIWidgetWindowInterface(element) {
  setOwnsNative(false);
  // The list must exist before the push at the end of this constructor, since pushActiveWindow
  // silently drops a window when there is no list.
  if (gInstances++ == 0)
    gActiveWindows = new std::vector<Tarvo::CWindow*>;
  attachWindow(window);
  fGState = new TarvoWindowGState(this);
  if (window != nullptr && window->IsVisible())
    pushActiveWindow(window);
}

// The window is detached first, while gActiveWindows still exists, because detachWindow takes the
// window out of that list. The window itself is deleted too, unless the framework has destroyed it
// already.
TarvoWindowWidget::~TarvoWindowWidget() {
  detachWindow(true);
  delete fGState;
  if (--gInstances == 0) {
    delete gActiveWindows;
    gActiveWindows = nullptr;
  }
}

// Gives 0 when no widget exists, since the list is then null.
int32_t TarvoWindowWidget::activeWindowCount() {
  return gActiveWindows != nullptr ? static_cast<int32_t>(gActiveWindows->size()) : 0;
}

// Does not look for duplicates: a window pushed twice has two entries, and removeActiveWindow
// takes out one per call.
void TarvoWindowWidget::pushActiveWindow(Tarvo::CWindow* window) {
  if (gActiveWindows != nullptr)
    gActiveWindows->push_back(window);
}

// The window need not be the last one pushed, so it is searched for and the earliest entry goes.
// An empty or absent list is reported; a window merely not found in a filled list is ignored.
void TarvoWindowWidget::removeActiveWindow(Tarvo::CWindow* window) {
  if (gActiveWindows == nullptr || gActiveWindows->empty()) {
    TARVO_ALERT("removeActiveTarvoWindow found empty stack");
    return;
  }
  auto it = std::find(gActiveWindows->begin(), gActiveWindows->end(), window);
  if (it != gActiveWindows->end())
    gActiveWindows->erase(it);
}

// Reports a missing window and returns null, so each caller must still test the result before
// using it.
Tarvo::CWindow* TarvoWindowWidget::window(const char*) const {
  if (fWindow == nullptr)
    TARVO_ALERT("Widget has no Tarvo window");
  return fWindow;
}

// The dynamic_cast gives null both for a missing element and for one that is not a window element,
// so either counts as no dialog.
bool TarvoWindowWidget::isDialogElement() {
  auto* element = dynamic_cast<WindowElementBase*>(UIWidget::getElement());
  return element != nullptr && element->isDialog();
}

// Installed by attachWindow with the widget as a void pointer. The cast back is right only because
// exactly a TarvoWindowWidget pointer was passed; the class has several bases, and a pointer to
// one of them could have another address.
void TarvoWindowWidget::paintScriptViews(void* data) {
  auto* widget = static_cast<TarvoWindowWidget*>(data);
  plat::WindowRef os = widget->fWindow != nullptr ? widget->fPaintedWindow : nullptr;
  if (os == nullptr || widget->UIWidget::getElement() == nullptr)
    return;
  // The framework draws its own views; the script's views are the
  // toolkit's and are drawn over them.
  paintElementViews(widget->UIWidget::getElement());
  plat::FlushWindowBuffer(os, nullptr);
}

// The same script views as in paintScriptViews, but run from the framework's own draw and without
// flushing the window buffer.
void TarvoWindowWidget::paintAfterFrameworkDraw(Tarvo::CWindow&, void* data) {
  auto* widget = static_cast<TarvoWindowWidget*>(data);
  if (widget->fWindow != nullptr && widget->fPaintedWindow != nullptr && widget->UIWidget::getElement() != nullptr)
    paintElementViews(widget->UIWidget::getElement());
}

// Makes three links back to this widget: the dispatcher mapping, the window painter and the
// post-draw hook. detachWindow must undo each of them, or a later message or repaint would reach a
// deleted widget.
void TarvoWindowWidget::attachWindow(Tarvo::CWindow* window) {
  fWindow = window;
  // The messenger pointer is kept separately because it serves as the dispatcher's key and is
  // still needed for the validity test after the window may be gone.
  fWindowMessenger = window;
  if (window != nullptr) {
    if (TarvoEventDispatcher* dispatcher = currentTarvoDispatcher())
      dispatcher->addMapping(fWindowMessenger, this);
    fPaintedWindow = window->GetOSWindow();
    if (fPaintedWindow != nullptr)
      setWindowPainter(fPaintedWindow, &paintScriptViews, this);
    // A repaint of the framework's leaves the script's views drawn.
    window->SetPostDrawHook(&paintAfterFrameworkDraw, this);
  }
}

// With destroy true the window is deleted as well; with false it is only let go, as when the
// framework is already disposing of it.
void TarvoWindowWidget::detachWindow(bool destroy) {
  Tarvo::CWindow* window = fWindow;
  Tarvo::CMessenger* messenger = fWindowMessenger;
  // Both members are cleared before anything else. If deleting the window brings a dispose-pane
  // command back here, the nested call finds no window and returns at once.
  fWindow = nullptr;
  fWindowMessenger = nullptr;
  if (window == nullptr)
    return;
  if (fPaintedWindow != nullptr) {
    setWindowPainter(fPaintedWindow, nullptr, nullptr);
    fPaintedWindow = nullptr;
  }
  // Asked through the messenger kept while the window lived: a window the
  // framework destroyed already is not read.
  if (Tarvo::CMessenger::IsValid(messenger))
    window->SetPostDrawHook(nullptr, nullptr);
  // Only the pointer value is used as a key here, so the mapping can be removed even when the
  // window no longer exists.
  if (TarvoEventDispatcher* dispatcher = currentTarvoDispatcher())
    dispatcher->removeMapping(messenger, this);
  // Searched directly and not through removeActiveWindow, which would report an empty list; a
  // window that was never shown is normal here.
  if (gActiveWindows != nullptr) {
    auto it = std::find(gActiveWindows->begin(), gActiveWindows->end(), window);
    if (it != gActiveWindows->end())
      gActiveWindows->erase(it);
  }
  // A window the framework destroyed already is not deleted twice.
  if (destroy && Tarvo::CMessenger::IsValid(messenger))
    delete window;
}

// The static_cast matters: the interface is a second base of this class, so its address can differ
// from that of the widget. Other kinds are passed to the delegate, and without one the answer is
// null.
UIWidgetInterface* TarvoWindowWidget::getInterface(int32_t kind) {
  if (kind == kWindowInterface)
    return static_cast<UIWidgetWindowInterface*>(this);
  UIWidget* inner = UIWidget::getDelegate();
  return inner != nullptr ? inner->getInterface(kind) : nullptr;
}

void* TarvoWindowWidget::getNativeView() { return fWindow != nullptr ? fWindow->GetOSContentView() : nullptr; }

// Negative defaults are raised to 0 before the conversion, since -1 as a uint32_t would become
// 4294967295.
void TarvoWindowWidget::getPreferredSize(uint32_t& width, uint32_t& height) {
  int32_t w = 0;
  int32_t h = 0;
  if (ElementBase* element = UIWidget::getElement())
    FrameworkInfo::get().getDefaultSizeFor(*element, w, h);
  width = static_cast<uint32_t>(std::max(w, 0));
  height = static_cast<uint32_t>(std::max(h, 0));
}

bool TarvoWindowWidget::hasFocus() {
  Tarvo::CWindow* w = window("hasFocus");
  return w != nullptr && w->IsActive();
}

// A visible window is selected, while a hidden one is only activated.
void TarvoWindowWidget::setFocus(bool focus) {
  Tarvo::CWindow* w = window("setFocus");
  if (w == nullptr)
    return;
  if (!focus)
    w->Deactivate();
  else if (w->IsVisible())
    w->Select();
  else
    w->Activate();
}

void TarvoWindowWidget::getBounds(NbCore::Rect& out) {
  out = NbCore::Rect{};
  if (Tarvo::CWindow* w = window("getBounds")) {
    CRectL r;
    w->GetDesktopBounds(r);
    out = toScriptRect(r);
  }
}

void TarvoWindowWidget::setBounds(const NbCore::Rect& bounds) {
  if (Tarvo::CWindow* w = window("setBounds"))
    w->SetEnclosureView(toFrameworkRect(bounds));
}

bool TarvoWindowWidget::isEnabled() {
  Tarvo::CWindow* w = window("isEnabled");
  return w != nullptr && w->IsAble();
}

// Disabling remembers the focus holder and enabling gives the focus back. There is one remembered
// holder for the process, so disabling a second window replaces what the first one stored.
void TarvoWindowWidget::setEnabled(bool enabled) {
  Tarvo::CWindow* w = window("setEnabled");
  if (w == nullptr)
    return;
  if (enabled) {
    w->Enable();
    if (gRememberedFocus != nullptr) {
      Tarvo::CMessenger* holder = gRememberedFocus;
      // Cleared before the holder takes the focus, so that it is used once. The holder may have
      // been destroyed in the meantime, hence the validity test.
      gRememberedFocus = nullptr;
      if (Tarvo::CMessenger::IsValid(holder))
        holder->BecomeBullseye(true);
    }
  } else {
    // Read before Disable, which may itself take the focus away from its holder.
    gRememberedFocus = Tarvo::CMessenger::Bullseye();
    w->Disable();
  }
}

// Goes through getBounds, then drops the fraction toward zero: a left side of -3.7 gives -3.
void TarvoWindowWidget::getLocation(int32_t& x, int32_t& y) {
  NbCore::Rect r;
  getBounds(r);
  x = static_cast<int32_t>(r.left);
  y = static_cast<int32_t>(r.top);
}

// The window is moved before the notification, so that whoever reacts to "onMove" reads the new
// position.
void TarvoWindowWidget::setLocation(int32_t x, int32_t y) {
  if (Tarvo::CWindow* w = window("setLocation")) {
    w->Move(Tarvo::CPointL(x, y));
    notifyByName(String("onMove"));
  }
}

// Sizes come from the bounds through Clamped, so a rectangle with its sides reversed gives 0 and
// not a huge unsigned number.
void TarvoWindowWidget::getSize(uint32_t& width, uint32_t& height) {
  NbCore::Rect r;
  getBounds(r);
  width = Clamped(r.width());
  height = Clamped(r.height());
}

void TarvoWindowWidget::setSize(uint32_t width, uint32_t height) {
  if (Tarvo::CWindow* w = window("setSize")) {
    w->Size(static_cast<long>(width), static_cast<long>(height));
    notifyByName(String("onResize"));
  }
}

String TarvoWindowWidget::getTitle() {
  Tarvo::CWindow* w = window("getTitle");
  if (w == nullptr)
    return String();
  Tarvo::CString title;
  w->GetTitle(title);
  return toScriptText(title);
}

void TarvoWindowWidget::setTitle(const String& title) {
  if (Tarvo::CWindow* w = window("setTitle"))
    w->SetTitle(toFrameworkText(title));
}

bool TarvoWindowWidget::isVisible() {
  Tarvo::CWindow* w = window("isVisible");
  return w != nullptr && w->IsVisible();
}

void TarvoWindowWidget::setVisible(bool visible) {
  if (Tarvo::CWindow* w = window("setVisible"))
    w->SetVisible(visible);
}

// Showing a dialog does not return until its modal run has ended, because showModal does the whole
// job, including the list entry. Other windows are only listed and shown, or unlisted and hidden.
void TarvoWindowWidget::showOrHide(bool show) {
  Tarvo::CWindow* w = window("showOrHide");
  if (show && isDialogElement()) {
    showModal();
    return;
  }
  if (w == nullptr)
    return;
  if (show) {
    pushActiveWindow(w);
    w->Show();
  } else {
    removeActiveWindow(w);
    w->Hide();
  }
}

// Turns a script event name into the value message the framework would send. HandleValue handles
// these same two messages and calls the script's handler from there. Other names are ignored.
void TarvoWindowWidget::notify(const String& eventName, const NbCore::Array&) {
  Tarvo::CWindow* w = window("notify");
  if (w == nullptr)
    return;
  // The window as a messenger is the key that attachWindow mapped, so the dispatcher can find this
  // widget from the sender.
  auto* sender = static_cast<Tarvo::CMessenger*>(w);
  if (eventName.cmp("onMove") == 0)
    w->SendValue(Tarvo::CValueMessage(sender, Tarvo::kMsg_WindowMove, Tarvo::kValue_Changed));
  else if (eventName.cmp("onResize") == 0)
    w->SendValue(Tarvo::CValueMessage(sender, Tarvo::kMsg_WindowResize, Tarvo::kValue_Changed));
}

// Window interface -------------------------------------------------------------------------

UIWidget* TarvoWindowWidget::getCancelButton() { throw RuntimeError(kErrNoObject); }
// Both getters throw, with or without a window; the buttons can be set through this interface but
// not read back.
UIWidget* TarvoWindowWidget::getDefaultButton() { throw RuntimeError(kErrNoObject); }

namespace {
/// The framework push button of a framework-backed widget; null for any
/// other widget.
const Tarvo::CPushButton* PushButtonOf(UIWidget* widget) {
  // Null passes through the cast as null, and so does a widget without a control, so callers need
  // only the one test.
  auto* tarvo = dynamic_cast<TarvoWidget*>(widget);
  return tarvo != nullptr ? dynamic_cast<const Tarvo::CPushButton*>(tarvo->getControl()) : nullptr;
}
} // namespace

// Null clears the cancel button. A widget that is not backed by a framework push button leaves the
// present setting as it is.
void TarvoWindowWidget::setCancelButton(UIWidget* button) {
  Tarvo::CWindow* w = window("setCancelButton");
  if (w == nullptr)
    return;
  if (button == nullptr) {
    w->SetDefaultCancelButton(nullptr);
  } else if (const Tarvo::CPushButton* push = PushButtonOf(button)) {
    w->SetDefaultCancelButton(push);
  }
}

void TarvoWindowWidget::setDefaultButton(UIWidget* button) {
  Tarvo::CWindow* w = window("setDefaultButton");
  if (w == nullptr)
    return;
  if (button == nullptr) {
    w->SetDefaultOKButton(nullptr);
  } else if (const Tarvo::CPushButton* push = PushButtonOf(button)) {
    w->SetDefaultOKButton(push);
  }
}

void TarvoWindowWidget::getFrameBounds(NbCore::Rect& out) {
  out = NbCore::Rect{};
  if (Tarvo::CWindow* w = window("getFrameBounds")) {
    CRectL r;
    w->GetDesktopFrame(r);
    out = toScriptRect(r);
  }
}

// Only the left and top sides are used; the frame keeps its size.
void TarvoWindowWidget::setFrameBounds(const NbCore::Rect& bounds) {
  setFrameLocation(static_cast<int32_t>(bounds.left), static_cast<int32_t>(bounds.top));
}

void TarvoWindowWidget::getFrameLocation(int32_t& x, int32_t& y) {
  NbCore::Rect r;
  getFrameBounds(r);
  x = static_cast<int32_t>(r.left);
  y = static_cast<int32_t>(r.top);
}

void TarvoWindowWidget::setFrameLocation(int32_t x, int32_t y) {
  if (Tarvo::CWindow* w = window("setFrameLocation")) {
    w->MoveFrame(Tarvo::CPointL(x, y));
    notifyByName(String("onMove"));
  }
}

bool TarvoWindowWidget::isMaximized() {
  Tarvo::CWindow* w = window("isMaximized");
  return w != nullptr && w->IsZoomed();
}

void TarvoWindowWidget::setMaximized(bool maximized) {
  if (Tarvo::CWindow* w = window("setMaximized")) {
    if (maximized)
      w->Maximize();
    else
      w->Normalize();
  }
}

bool TarvoWindowWidget::isMinimized() {
  Tarvo::CWindow* w = window("isMinimized");
  return w != nullptr && w->IsCollapsed();
}

// Restoring goes through Normalize, the same call that setMaximized(false) makes.
void TarvoWindowWidget::setMinimized(bool minimized) {
  if (Tarvo::CWindow* w = window("setMinimized")) {
    if (minimized)
      w->Minimize();
    else
      w->Normalize();
  }
}

// Sent to the window's own HandleCommand, as the close key does in HandleKeyboard, and not
// straight to this widget.
void TarvoWindowWidget::close() {
  if (Tarvo::CWindow* w = window("close"))
    w->HandleCommand(Tarvo::CCommandMessage(static_cast<Tarvo::CMessenger*>(w), Tarvo::kCmnd_Close));
}

// Runs the window's modal loop and returns when it ends. Script code can close or detach the
// window meanwhile, so after Run the code tests fWindow again and no longer uses w.
int32_t TarvoWindowWidget::showModal() {
  WendlinBase* library = WendlinBase::get();
  if (library != nullptr)
    library->changeModalDepth(1);
  // Setting the callback is the only way used here to learn the previous one, so it is set first
  // and put back if there was one. In a dialog opened from another dialog, the inner call finds
  // the outer callback, restores it and leaves installed false, so its cleanup does not remove it.
  NbCore::Dialogs::ModalityCallback previous = NbCore::Dialogs::setAppModalityCallback(&EnterOrLeaveModalState);
  bool installed = previous == nullptr;
  if (!installed)
    NbCore::Dialogs::setAppModalityCallback(previous);
  // The destructor undoes the depth and the callback on each way out: the early return without a
  // window, an exception and the normal end.
  struct Cleanup {
    WendlinBase* library;
    bool installed;
    ~Cleanup() {
      if (installed)
        NbCore::Dialogs::setAppModalityCallback(nullptr);
      // The library may have been shut down or replaced during the modal run, so the depth is
      // lowered only on the instance that was raised.
      if (library != nullptr && WendlinBase::get() == library)
        library->changeModalDepth(-1);
    }
  } cleanup{library, installed};

  // Declared after cleanup and therefore destroyed before it, so the modality ends while the
  // callback and the depth are still in place.
  NbCore::DialogModality modality;
  ElementBase* element = UIWidget::getElement();
  Tarvo::CWindow* w = window("showModal");
  if (w == nullptr)
    return 0;
  pushActiveWindow(w);
  w->Show();
  if (element != nullptr)
    element->rereadProperty(MemberIDs::kVisible);
  // On a failure only the list entry is taken back before the exception goes on; the window stays
  // attached.
  try {
    w->Run();
  } catch (...) {
    if (fWindow != nullptr)
      removeActiveWindow(fWindow);
    throw;
  }
  if (fWindow != nullptr)
    removeActiveWindow(fWindow);
  if (element != nullptr)
    element->rereadProperty(MemberIDs::kVisible);
  // A window still attached and still mapped is closed through HandleCommand. For a dialog that
  // detaches it, for any other element it calls the script's hide, so fWindow is tested once more
  // before the final detach.
  if (fWindow != nullptr) {
    auto* messenger = static_cast<Tarvo::CMessenger*>(fWindow);
    TarvoEventDispatcher* dispatcher = currentTarvoDispatcher();
    if (dispatcher != nullptr && dispatcher->findHandler(messenger) != nullptr)
      HandleCommand(Tarvo::CCommandMessage(messenger, Tarvo::kCmnd_Close));
  }
  if (fWindow != nullptr)
    detachWindow(true);
  return 0;
}

// Only marks the window as closing. The list entry and the window are dealt with in showModal
// after Run returns.
void TarvoWindowWidget::endModal(int32_t) {
  if (Tarvo::CWindow* w = window("endModal"))
    w->SetClosing(true);
}

// Framework messages ------------------------------------------------------------------------

bool TarvoWindowWidget::HandleCommand(const Tarvo::CCommandMessage& msg) {
  // Closing a dialog marks the window as closing and then detaches it; closing another window
  // calls the element's hide method and keeps the window attached, so that it can be shown again.
  const Tarvo::CObjID id = msg.ID();
  ElementBase* element = UIWidget::getElement();
  if (id == Tarvo::kID_CloseBox.ID() || id == Tarvo::kCmnd_Close.ID()) {
    const bool dialog = isDialogElement();
    if (dialog) {
      if (fWindow != nullptr)
        fWindow->SetClosing(true);
    } else if (element != nullptr) {
      Variant result;
      element->call(MemberIDs::kHide, NbCore::Array(), result, nullptr);
    }
    if (dialog && fWindow != nullptr) {
      // The dispose-pane command is handled by the branch below, which detaches without deleting.
      if (!HandleCommand(Tarvo::CCommandMessage(static_cast<Tarvo::CMessenger*>(fWindow), Tarvo::kMsg_DisposePane)))
        TARVO_ALERT("TarvoWindowWidget::HandleCommand CWindow not attached to TarvoWindowWidget");
    }
    return true;
  }
  // The framework is disposing of the window itself, so deleting it here as well would destroy it
  // twice.
  if (id == Tarvo::kMsg_DisposePane.ID()) {
    detachWindow(false);
    return true;
  }
  // The element is told of the change, but the command is still returned as not handled.
  if (id == ActivateCommand() || id == DeactivateCommand()) {
    if (element != nullptr)
      element->activateWindow(id == ActivateCommand());
    return false;
  }
  return false;
}

// Dragging a window gives tracking messages, which become "onMoving" each time the location really
// changed; the final kValue_Changed gives "onMove" even if nothing changed since. Resizing works
// alike with "onResizing" and "onResize". Phases other than the three tested count as handled and
// do nothing.
bool TarvoWindowWidget::HandleValue(const Tarvo::CValueMessage& msg) {
  const Tarvo::CObjID id = msg.ID();
  const bool move = id == Tarvo::kMsg_WindowMove.ID();
  if (!move && id != Tarvo::kMsg_WindowResize.ID())
    return false;
  const int32_t phase = msg.Kind();
  if (phase != Tarvo::kValue_Tracking && phase != Tarvo::kValue_Changed && phase != Tarvo::kValue_Stepped)
    return true;
  ElementBase* element = UIWidget::getElement();
  if (element == nullptr)
    return true;
  const uint32_t current = move ? MemberIDs::kLocation : MemberIDs::kSize;
  const uint32_t frame = move ? MemberIDs::kFrameLocation : MemberIDs::kFrameSize;
  // Refreshed before the event handler is called, so that the script reads the new place or size
  // there.
  bool changed = element->refreshPropertyChanged(current);
  // The refresh stands to the left of the || on purpose: with changed first, a true value would
  // skip it and leave the frame property stale.
  if (element->isPropertyUnmodified(frame))
    changed = element->refreshPropertyChanged(frame) || changed;
  // These two are reread only when a resize changed something, not after a move.
  if (!move && changed) {
    element->rereadProperty(NbCore::MemberID("mxmz"));
    element->rereadProperty(NbCore::MemberID("mnmz"));
  }
  if (!changed && phase == Tarvo::kValue_Tracking)
    return true;
  const bool live = phase == Tarvo::kValue_Tracking;
  element->callEventHandler(String(move ? (live ? "onMoving" : "onMove") : (live ? "onResizing" : "onResize")));
  return true;
}

// A fCloseKey of 0 means that no close key is set, and each key then counts as not handled. On a
// match the result is that of the window's own close command.
bool TarvoWindowWidget::HandleKeyboard(const Tarvo::CKeyboardMessage& msg) {
  if (fCloseKey == 0 || fWindow == nullptr || !msg.MatchesKeyCommand(fCloseKey, fCloseKeyModifiers, false))
    return false;
  return fWindow->HandleCommand(
      Tarvo::CCommandMessage(static_cast<Tarvo::CMessenger*>(fWindow), Tarvo::kCmnd_Close));
}

} // namespace Wendlin
