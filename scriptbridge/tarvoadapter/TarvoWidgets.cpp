//===- scriptbridge/tarvoadapter/TarvoWidgets.cpp - Script UI in framework views ===//
#include "scriptbridge/tarvoadapter/TarvoWidgets.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "framework/drawing/CFont.h"
#include "framework/drawing/CSystemPort.h"
#include "framework/support/CArray.h"
#include "framework/runtime/CValueMessage.h"
#include "framework/runtime/FrameworkIDs.h"
#include "framework/views/CTip.h"
#include "framework/views/CView.h"
#include "framework/windows/CDesktop.h"
#include "framework/windows/CWindow.h"
#include "platform/cg/PlatCG.h"
#include "platform/win/PlatOverlay.h"
#include "scriptbridge/tarvoadapter/WendlinForTarvo.h"
#include "scriptruntime/nbcore/Error.h"
#include "wendlin/carbon/CarbonSupport.h"
#include "wendlin/carbon/ViewWidgetRegistry.h"
#include "wendlin/drawing/DrawingValues.h"
#include "wendlin/element/ElementBase.h"
#include "wendlin/element/ElementMemberIDs.h"
#include "wendlin/element/Factory.h"
#include "wendlin/support/RuntimeError.h"
#include "wendlin/types/MenuElement.h"
#include "wendlin/types/MenuElementProperties.h"
#include "wendlin/views/WindowWidget.h"

namespace Wendlin {

using NbCore::String;
using NbCore::Variant;
using Tarvo::CRectL;

#define TARVO_ALERT(text) NbCore::DebugAlert(text, __FILE__, __LINE__)

// Text -----------------------------------------------------------------------------------------

String toScriptText(const Tarvo::CString& text) {
  // Units are copied one by one because the framework hands out unsigned short and the script
  // string holds char16_t. The count returned by GetUTF16 bounds the loop, so a count of zero
  // gives an empty string.
  Tarvo::CArray<unsigned short> units;
  const unsigned long count = text.GetUTF16(units);
  std::u16string out;
  out.reserve(count);
  for (unsigned long i = 0; i < count; ++i)
    out += static_cast<char16_t>(units[i]);
  return String(std::move(out)).convertLF(3);
}

// Line ends are converted on a copy, since the argument is const. Text with no units skips the
// assignment and returns the default-constructed CString.
Tarvo::CString toFrameworkText(const String& text) {
  String copy(text);
  const std::u16string& lines = copy.convertLF(0).units();
  Tarvo::CString out;
  if (!lines.empty())
    out.AssignUTF16(reinterpret_cast<const unsigned short*>(lines.data()), lines.size());
  return out;
}

NbCore::Rect toScriptRect(const CRectL& r) {
  return NbCore::Rect{static_cast<double>(r.left), static_cast<double>(r.top), static_cast<double>(r.right),
                      static_cast<double>(r.bottom)};
}

// Each edge is cut toward zero on its own, not rounded: 10.9 becomes 10 and -10.9 becomes -10. A
// width computed from the result can therefore differ by a pixel from the truncated script width.
CRectL toFrameworkRect(const NbCore::Rect& r) {
  return CRectL(static_cast<int32_t>(std::trunc(r.left)), static_cast<int32_t>(std::trunc(r.top)),
                static_cast<int32_t>(std::trunc(r.right)), static_cast<int32_t>(std::trunc(r.bottom)));
}

// Both results are set to zero first, so a caller with no port gets 0 by 0 and an alert. Height
// comes from the font metrics alone, so it is the height of one line whatever the text holds, even
// when it is empty; only the width depends on the text.
void measureInPort(Tarvo::CSystemPort* port, const String& text, double& width, double& height) {
  width = height = 0;
  if (port == nullptr) {
    TARVO_ALERT("measureString called with no Tarvo context");
    return;
  }
  Tarvo::CFontMetrics metrics;
  port->FontMetrics(metrics);
  height = metrics.ascent + metrics.descent + metrics.leading;
  width = port->StringWidth(toFrameworkText(text), Tarvo::CTextFlags());
}

// The handler base ---------------------------------------------------------------------------

bool TarvoEventHandler::HandleCommand(const Tarvo::CCommandMessage&) { return true; }
// The two defaults differ in effect. Returning false lets the dispatcher pass a value message to
// its base class, while the true from the default HandleCommand ends dispatch, so a handler that
// wants script menus tried after it must override that method and return false.
bool TarvoEventHandler::HandleValue(const Tarvo::CValueMessage&) { return false; }

// The dispatcher -----------------------------------------------------------------------------

namespace {

// One dispatcher serves the whole process through this pointer. It is not owned here; the
// dispatcher's destructor resets it, but only if it still points at that same object.
TarvoEventDispatcher* gDispatcher = nullptr;

/// Runs one handler call; what it throws is reported and counts as not
/// handled.
template <class Call> bool Guarded(const char* what, Call call) {
  // Exceptions must stop here because the callers are framework message methods. Since a throw
  // turns into false, the dispatcher carries on with its next step, such as the script menu lookup
  // or the base class, as if the handler had declined.
  try {
    return call();
  } catch (const std::exception& e) {
    NbCore::DebugAlert(e.what(), what, 0);
  } catch (...) {
    NbCore::DebugAlert("exception in a script-UI message handler", what, 0);
  }
  return false;
}

/// The script-UI menu element a command or menu identifier names, with a
/// reference for the caller; null when the registered "MenuElement" class
/// is not the toolkit's or none is named.
MenuElement* ScriptMenuOf(Tarvo::CObjID id) {
  // The name is tested for null and zero length before the class lookup, so identifiers without a
  // name cost no factory search or text conversion.
  unsigned long length = 0;
  const char* name = id.GetName(length);
  if (name == nullptr || length == 0)
    return nullptr;
  NbCore::LiveObject* factory = NbCore::LiveObject::getFactory(String("MenuElement"));
  if (factory == nullptr || factory->getAs(kMenuElementID) == nullptr)
    return nullptr;
  // The script side knows the element by its identifier without a prefix, so the full command name
  // is converted and stripped before the search.
  const String full = toScriptText(id.GetNameString());
  return MenuElement::findMenuElement(MenuElement::stripIdPrefix(full));
}

} // namespace

TarvoEventDispatcher* currentTarvoDispatcher() { return gDispatcher; }
void setCurrentTarvoDispatcher(TarvoEventDispatcher* dispatcher) { gDispatcher = dispatcher; }

TarvoEventDispatcher::TarvoEventDispatcher(Tarvo::CExecutable* owner) : Tarvo::CExecutable(owner, false, false) {}

TarvoEventDispatcher::~TarvoEventDispatcher() {
  // Handlers are expected to have removed themselves by now. The map holds plain pointers and owns
  // neither views nor handlers, so clearing it deletes nothing.
  if (!fMap.empty()) {
    TARVO_ALERT("TarvoEventDispatcher element map non-empty");
    fMap.clear();
  }
  if (gDispatcher == this)
    gDispatcher = nullptr;
}

// A second mapping for the same view is reported but still replaces the first, so the latest
// handler gets the messages.
void TarvoEventDispatcher::addMapping(const Tarvo::CMessenger* key, TarvoEventHandler* handler) {
  if (fMap.count(key) != 0)
    TARVO_ALERT("TarvoEventDispatcher mapping already exists");
  fMap[key] = handler;
}

// The entry goes only if it still names this handler. If widget A mapped a view and widget B later
// replaced it, A's removal leaves B's entry in place.
void TarvoEventDispatcher::removeMapping(const Tarvo::CMessenger* key, TarvoEventHandler* handler) {
  auto it = fMap.find(key);
  if (it != fMap.end() && it->second == handler)
    fMap.erase(it);
}

TarvoEventHandler* TarvoEventDispatcher::findHandler(const Tarvo::CMessenger* key) const {
  auto it = fMap.find(key);
  return it != fMap.end() ? it->second : nullptr;
}

// Three steps are tried in order: the handler mapped to the sender, the script menu element named
// by the command, then the framework's own handling. The first to return true ends it. The handler
// may remove its own mapping during the call, as a dispose command does, because the pointer was
// already copied out of the map.
bool TarvoEventDispatcher::HandleCommand(const Tarvo::CCommandMessage& msg) {
  if (TarvoEventHandler* handler = findHandler(msg.Messenger()))
    if (Guarded("command", [&] { return handler->HandleCommand(msg); }))
      return true;
  const bool ran = Guarded("script menu command", [&] {
    MenuElement* menu = ScriptMenuOf(msg.ID());
    if (menu == nullptr)
      return false;
    // The status starts as a failure, and only a zero from the script's onSelect counts as
    // handled. Any other result sends the command on to the base class.
    int32_t status = -1;
    try {
      status = menu->callEventHandler(String("onSelect"));
    } catch (...) {
      // ScriptMenuOf returned a reference, so it must be released on the throwing path too. The
      // rethrow then lets Guarded report the error.
      menu->release();
      throw;
    }
    menu->release();
    return status == 0;
  });
  return ran || Tarvo::CMessenger::HandleCommand(msg);
}

bool TarvoEventDispatcher::HandleMenu(const Tarvo::CMenuMessage& msg) {
  if (TarvoEventHandler* handler = findHandler(msg.Messenger()))
    if (Guarded("menu", [&] { return handler->HandleMenu(msg); }))
      return true;
  const bool ran = Guarded("script menu update", [&] {
    MenuElement* menu = ScriptMenuOf(msg.ID());
    if (menu == nullptr)
      return false;
    int32_t status = -1;
    // The script's values are put on the message before onDisplay runs, and they stay there even
    // if onDisplay returns non-zero and the base class then gets the message as well.
    try {
      // Only what the script gave a value overrides the framework's state.
      for (const uint32_t id : {NbCore::MemberID("chkd"), MemberIDs::kEnabled}) {
        if (!menu->hasPropertyValue(id))
          continue;
        Variant value;
        menu->getPropertyValue(id, value);
        // A property can exist and still hold undefined. Passing that on would turn it into a
        // definite true or false, so it is skipped and the framework's state stands.
        if (value.getType() == Variant::kUndefined)
          continue;
        if (id == MemberIDs::kEnabled)
          msg.SetEnabled(value.getBool());
        else
          msg.SetChecked(value.getBool());
      }
      status = menu->callEventHandler(String("onDisplay"));
    } catch (...) {
      menu->release();
      throw;
    }
    menu->release();
    return status == 0;
  });
  return ran || Tarvo::CMessenger::HandleMenu(msg);
}

// Value and keyboard messages have no script menu step: if the mapped handler declines or throws,
// they go straight to the base class.
bool TarvoEventDispatcher::HandleValue(const Tarvo::CValueMessage& msg) {
  if (TarvoEventHandler* handler = findHandler(msg.Messenger()))
    if (Guarded("value", [&] { return handler->HandleValue(msg); }))
      return true;
  return Tarvo::CMessenger::HandleValue(msg);
}

bool TarvoEventDispatcher::HandleKeyboard(const Tarvo::CKeyboardMessage& msg) {
  if (TarvoEventHandler* handler = findHandler(msg.Messenger()))
    if (Guarded("keyboard", [&] { return handler->HandleKeyboard(msg); }))
      return true;
  return Tarvo::CMessenger::HandleKeyboard(msg);
}

// A dispose command is made up and dispatched first, so that a widget mapped to the child drops
// its pointer and its mapping while the object still exists. Deleting first would leave both
// pointing at freed memory.
void TarvoEventDispatcher::JustClosed(Tarvo::CExecutable* child) {
  if (child == nullptr)
    return;
  HandleCommand(Tarvo::CCommandMessage(static_cast<Tarvo::CMessenger*>(child), Tarvo::kMsg_DisposePane));
  delete child;
}

// Group attributes ---------------------------------------------------------------------------

GroupAttributeGuard::GroupAttributeGuard(plat::WindowGroupRef group, uint32_t set, uint32_t clear)
    : fGroup(group), fSaved(plat::GetWindowGroupAttributes(group)) {
  if (group != nullptr)
    throwIfOSError(plat::ChangeWindowGroupAttributes(group, set, clear));
}

// Puts back just the bits that differ. With saved 0110 and current 0011, it sets 0100 and clears
// 0001. The validity check covers a group that was disposed while the guard was alive, and errors
// are ignored because a destructor must not throw.
GroupAttributeGuard::~GroupAttributeGuard() {
  if (fGroup == nullptr || !plat::IsValidWindowGroup(fGroup))
    return;
  const uint32_t now = plat::GetWindowGroupAttributes(fGroup);
  if (now != fSaved)
    plat::ChangeWindowGroupAttributes(fGroup, fSaved & ~now, now & ~fSaved);
}

// Graphics state -----------------------------------------------------------------------------

namespace {

// Marks a colour slot as unset. The cast wraps modulo 2 to the 32nd, so the stored value is
// 4293967296; compare against this constant and not against a negative number.
constexpr uint32_t kNoThemeColour = static_cast<uint32_t>(-1000000);

/// The interface brightness of the host of the current back end.
float HostInterfaceLevel() {
  // Read afresh on each call, so brushes and pens built later follow a changed brightness. With no
  // current back end the default level is used.
  const WendlinForTarvo* backEnd = WendlinForTarvo::current();
  return backEnd != nullptr ? backEnd->interfaceLevel() : WendlinForTarvo::kDefaultInterfaceLevel;
}

NbCore::Array ListOf(std::initializer_list<Variant> values) {
  NbCore::Array out;
  for (const Variant& v : values)
    out.append(v);
  return out;
}

Variant IntValue(int32_t value) {
  Variant v;
  v.setInteger(value);
  return v;
}

Variant ArrayValue(const NbCore::Array& array) {
  Variant v;
  v.setArray(array);
  return v;
}

NbCore::LiveObject* ThemeBrush(bool active) {
  Factory* factory = Factory::get();
  return factory != nullptr ? factory->newBrush(active ? 5 : 6) : nullptr;
}

NbCore::LiveObject* ThemePen(bool active) {
  Factory* factory = Factory::get();
  return factory != nullptr ? factory->newPen(active ? 1 : 2, 1.0) : nullptr;
}

} // namespace

// Returns a new brush that the caller must release, or null when no factory exists. The colour is
// fixed at creation from the present interface level.
NbCore::LiveObject* TarvoWidgetGState::newDefaultBackgroundBrush() {
  Factory* factory = Factory::get();
  if (factory == nullptr)
    return nullptr;
  return factory->newBrush(ListOf({IntValue(0), ArrayValue(KelvraUI::GetWendlinBackgroundColor(HostInterfaceLevel()))}));
}

NbCore::LiveObject* TarvoWidgetGState::newDefaultForegroundPen() {
  Factory* factory = Factory::get();
  if (factory == nullptr)
    return nullptr;
  return factory->newPen(ListOf({IntValue(0), ArrayValue(KelvraUI::GetWendlinTextColor(HostInterfaceLevel())), IntValue(1)}));
}

// When a side is inherited, one brush or pen fills both the active and the inactive slot. Each
// slot takes its own hold, and the creation reference is released once afterwards. Sides that are
// not inherited stay empty until the getters build a theme brush or pen.
TarvoWidgetGState::TarvoWidgetGState(TarvoWidget* widget, bool inheritBackground, bool inheritForeground)
    : UIWidgetGState(widget), fTarvoWidget(widget) {
  fInheritBackground = inheritBackground ? 1 : 0;
  fInheritForeground = inheritForeground ? 1 : 0;
  fUnsetColour = kNoThemeColour;
  for (uint32_t* pair : {fBackgroundColour, fForegroundColour, fSecondBackgroundColour, fSecondForegroundColour})
    pair[0] = pair[1] = kNoThemeColour;
  if (inheritBackground) {
    if (NbCore::LiveObject* brush = newDefaultBackgroundBrush()) {
      hold(fBackgroundBrush[0], brush);
      hold(fBackgroundBrush[1], brush);
      brush->release();
    }
  }
  if (inheritForeground) {
    if (NbCore::LiveObject* pen = newDefaultForegroundPen()) {
      hold(fForegroundPen[0], pen);
      hold(fForegroundPen[1], pen);
      pen->release();
    }
  }
}

// Measuring needs the port of the live control. After the control is detached the result is 0 by
// 0, with an alert, instead of a failure.
void TarvoWidgetGState::measureText(const String& text, double& width, double& height, bool) {
  width = height = 0;
  Tarvo::CView* control = fTarvoWidget != nullptr ? fTarvoWidget->getControl() : nullptr;
  if (control == nullptr) {
    TARVO_ALERT("measureString called with no Tarvo control");
    return;
  }
  measureInPort(control->GetPort(), text, width, height);
}

// A filled slot not flagged as made here is returned unchanged. One made here is rebuilt on every
// call, which keeps it in step with the current brightness, so callers should not expect the same
// object twice. The result is borrowed: the slot keeps the reference, and the next call may
// replace it.
NbCore::LiveObject* TarvoWidgetGState::getBackgroundBrush(bool state) {
  const int i = state ? 1 : 0;
  if (fBackgroundBrush[i] != nullptr && !fMadeBackground[i])
    return fBackgroundBrush[i];
  NbCore::LiveObject* made = fInheritBackground ? newDefaultBackgroundBrush() : ThemeBrush(state);
  hold(fBackgroundBrush[i], made);
  // The slot now has its own hold, so the reference from creation is given up; keeping it would
  // leak a brush on each call.
  if (made != nullptr)
    made->release();
  fMadeBackground[i] = true;
  return fBackgroundBrush[i];
}

// Works as getBackgroundBrush does, with its own slots and flags, so a set pen and a generated
// background can be mixed.
NbCore::LiveObject* TarvoWidgetGState::getForegroundPen(bool state) {
  const int i = state ? 1 : 0;
  if (fForegroundPen[i] != nullptr && !fMadePen[i])
    return fForegroundPen[i];
  NbCore::LiveObject* made = fInheritForeground ? newDefaultForegroundPen() : ThemePen(state);
  hold(fForegroundPen[i], made);
  if (made != nullptr)
    made->release();
  fMadePen[i] = true;
  return fForegroundPen[i];
}

// The theme colour number is ignored: every one maps to the same opaque dark grey here, and to
// opaque white for the foreground, so text stays readable on the background.
void TarvoWidgetGState::convertBackgroundColour(uint32_t, ColorComponents& out) { out = {0.3f, 0.3f, 0.3f, 1.0f}; }

void TarvoWidgetGState::convertForegroundColour(uint32_t, ColorComponents& out) { out = {1.0f, 1.0f, 1.0f, 1.0f}; }

// Framework-backed widgets ---------------------------------------------------------------------

TarvoWidget::TarvoWidget(ElementBase* element, const char* controlName)
    : UIWidget(element), fControlID(controlName) {
  fGState = new TarvoWidgetGState(this, false, false);
}

TarvoWidget::~TarvoWidget() { delete fGState; }

// Takes ownership of the new state. The old one is deleted at once, so pointers from an earlier
// getGState() or its brushes must not be kept across this call.
void TarvoWidget::replaceGState(TarvoWidgetGState* state) {
  delete fGState;
  fGState = state;
}

// Returns null after an alert when no view is attached. Each caller must test the result, which is
// why the methods below fall back to zero, false or no action.
Tarvo::CView* TarvoWidget::control(const char*) const {
  if (fControl == nullptr)
    TARVO_ALERT("Widget has no Tarvo control");
  return fControl;
}

void TarvoWidget::getPreferredSize(uint32_t& width, uint32_t& height) {
  width = height = 0;
  Tarvo::CView* view = control("getPreferredSize");
  if (view == nullptr)
    return;
  const Tarvo::CPointL size = view->GetDefaultSize();
  CRectL desk;
  if (Tarvo::CDesktop* desktop = Tarvo::CDesktop::Get(true))
    desktop->GetDeskBounds(desk);
  // A view may ask for at most half the desktop in each direction. On a 1920 by 1080 desktop, a
  // default size of 1200 by 400 becomes 960 by 400. The clamp turns a negative size into 0 before
  // the cast to unsigned, where it would wrap to a huge number.
  const long halfWidth = desk.Width() / 2;
  const long halfHeight = desk.Height() / 2;
  width = static_cast<uint32_t>(std::clamp<long>(std::min<long>(size.x, halfWidth), 0, INT32_MAX));
  height = static_cast<uint32_t>(std::clamp<long>(std::min<long>(size.y, halfHeight), 0, INT32_MAX));
}

void TarvoWidget::getBorderInsets(NbCore::Rect& out) { out = NbCore::Rect{}; }

bool TarvoWidget::hasFocus() {
  Tarvo::CView* view = control("hasFocus");
  return view != nullptr && view->IsBullseye();
}

void TarvoWidget::setFocus(bool focus) {
  if (Tarvo::CView* view = control("setFocus")) {
    if (focus)
      view->BecomeBullseyeWithSelect(true);
    else
      view->RetireBullseye(true);
  }
}

void TarvoWidget::getBounds(NbCore::Rect& out) {
  out = NbCore::Rect{};
  if (Tarvo::CView* view = control("getBounds")) {
    CRectL frame;
    view->GetEnclosureView(frame);
    out = toScriptRect(frame);
  }
  // The rectangle just read also becomes the stored explicit bounds, so this getter changes state.
  // Without a control it stores an empty rectangle.
  setExplicitBounds(out);
}

void TarvoWidget::setBounds(const NbCore::Rect& bounds) {
  if (Tarvo::CView* view = control("setBounds"))
    view->SetEnclosureView(toFrameworkRect(bounds));
}

bool TarvoWidget::isEnabled() {
  Tarvo::CView* view = control("isEnabled");
  return view != nullptr && view->IsAble();
}

void TarvoWidget::setEnabled(bool enabled) {
  if (Tarvo::CView* view = control("setEnabled"))
    view->SetAble(enabled);
}

String TarvoWidget::getHelpTip() {
  Tarvo::CView* view = control("getHelpTip");
  const Tarvo::CTip* tip = view != nullptr ? view->FindTip(0, 0) : nullptr;
  return tip != nullptr ? toScriptText(tip->Text()) : String();
}

void TarvoWidget::setHelpTip(const String& tip) {
  if (Tarvo::CView* view = control("setHelpTip")) {
    // Old tips are removed first because AddTip adds to the list. An empty string therefore means
    // no tip at all.
    view->DeleteAllTips();
    if (!tip.empty())
      view->AddTip(toFrameworkText(tip), 0);
  }
}

bool TarvoWidget::isVisible() {
  Tarvo::CView* view = control("isVisible");
  return view != nullptr && view->IsVisible();
}

void TarvoWidget::setVisible(bool visible) {
  if (Tarvo::CView* view = control("setVisible"))
    view->SetVisible(visible);
}

void TarvoWidget::showOrHide(bool show) {
  if (Tarvo::CView* view = control("showOrHide")) {
    if (show)
      view->Show();
    else
      view->Hide();
  }
}

void TarvoWidget::notify(const String& eventName, const NbCore::Array&) {
  Tarvo::CView* view = control("notify");
  if (view == nullptr)
    return;
  // The event is sent from the view itself, so it takes the same route as a real click or change
  // and can come back through the dispatcher to this widget. Event names other than these two do
  // nothing.
  auto* sender = static_cast<Tarvo::CMessenger*>(view);
  if (eventName.cmp("onClick") == 0)
    view->ReceiveCommand(Tarvo::CCommandMessage(sender, fControlID));
  else if (eventName.cmp("onChange") == 0)
    view->ReceiveValue(Tarvo::CValueMessage(sender, fControlID, Tarvo::kValue_Changed));
}

// The key is the view's CMessenger base, the type the dispatcher gets from a message; with several
// base classes its address may differ from the view's own. With no current dispatcher the view is
// still stored, but its messages will not reach this widget.
void TarvoWidget::attachControl(Tarvo::CView* view) {
  fControl = view;
  if (view != nullptr)
    if (TarvoEventDispatcher* dispatcher = currentTarvoDispatcher())
      dispatcher->addMapping(static_cast<Tarvo::CMessenger*>(view), this);
}

void TarvoWidget::detachControl(bool destroy) {
  Tarvo::CView* view = fControl;
  if (view == nullptr)
    return;
  // Cleared before anything else, so a nested call during the deletion finds null and returns. The
  // mapping also goes before the delete, which keeps the dispatcher from holding a dead view.
  fControl = nullptr;
  if (TarvoEventDispatcher* dispatcher = currentTarvoDispatcher())
    dispatcher->removeMapping(static_cast<Tarvo::CMessenger*>(view), this);
  if (destroy)
    delete view;
}

// On a dispose message the widget lets go without deleting, since the sender's side destroys the
// view; JustClosed does so right after sending it. Other commands return false so that the
// dispatcher can try a script menu.
bool TarvoWidget::HandleCommand(const Tarvo::CCommandMessage& msg) {
  if (msg.ID() != Tarvo::kMsg_DisposePane.ID())
    return false;
  detachControl(false);
  return true;
}

// The system pane widget -------------------------------------------------------------------------

namespace {

/// The view and each of its super views are visible.
bool ViewIsVisible(plat::ControlRef view) {
  // One hidden view on the way up is enough to answer false. A null starting view is also not
  // visible.
  for (plat::ControlRef v = view; v != nullptr; v = plat::GetSuperControl(v))
    if (!plat::IsControlVisible(v))
      return false;
  return view != nullptr;
}

const plat::EventTypeSpec kPaneViewEvents[] = {
    {plat::kEventClassControl, plat::kEventControlVisibilityChanged},
    {plat::kEventClassControl, plat::kEventControlOwningWindowChanged},
};
const plat::EventTypeSpec kWindowEvents[] = {
    {plat::kEventClassWindow, plat::kEventWindowShown},
    {plat::kEventClassWindow, plat::kEventWindowHidden},
};

/// Depth-first over the elements' "children": the first leaf visit
/// answers true for ends the walk.
template <class Visit> bool AnyLeaf(ElementBase* element, Visit visit) {
  if (element == nullptr)
    return false;
  // The starting element itself is not visited, so an element without children gives false.
  const ElementList& children = element->getChildren();
  for (int32_t i = 0; i < children.size(); ++i) {
    ElementBase* child = children[i];
    if (child->hasChildren()) {
      if (AnyLeaf(child, visit))
        return true;
    } else if (visit(child)) {
      return true;
    }
  }
  return false;
}

} // namespace

TarvoSystemPaneWidget::TarvoSystemPaneWidget(ElementBase* element, KelvraUI::KelvraWendlinPane& pane,
                                             bool inheritBackground, bool inheritForeground)
    : TarvoWidget(element, kControlName) {
  // These references belong to the pane and are only borrowed. The overlay is the window that owns
  // the container view, and it must be known before placeAbove, the painter and applyVisibility
  // use it.
  fPaneView = pane.GetOSView();
  fContainerView = pane.GetContainerView();
  fOverlayWindow = fContainerView != nullptr ? plat::GetControlOwner(fContainerView) : nullptr;
  attachControl(&pane);
  pane.SetHostedWidget(this);

  Tarvo::CWindow* window = pane.GetWindow();
  placeAbove(window != nullptr ? window->GetOSWindow() : nullptr);

  if (fPaneView != nullptr)
    plat::InstallEventHandler(plat::GetControlEventTarget(fPaneView), &paneViewEvent, std::size(kPaneViewEvents),
                              kPaneViewEvents, this, &fPaneViewHandler);
  replaceGState(new TarvoWidgetGState(this, inheritBackground, inheritForeground));
  installWindowHandler();

  pane.RegisterActivateCallback(&paneActivated, this);
  pane.RegisterHasTargetCallback(&paneHasTarget, this);
  pane.RegisterBecomeTargetCallback(&paneBecomeTarget, this);
  pane.RegisterRemoveTargetCallback(&paneRemoveTarget, this);
  if (fOverlayWindow != nullptr)
    setWindowPainter(fOverlayWindow, &paintOverlay, this);
  // The overlay takes the pane's visibility from the start: the pane may
  // be on screen already, and its container is made visible with it.
  applyVisibility();
}

void TarvoSystemPaneWidget::paintOverlay(void* data) {
  auto* widget = static_cast<TarvoSystemPaneWidget*>(data);
  plat::WindowRef overlay = widget->fOverlayWindow;
  plat::CGrafPtr port = overlay != nullptr ? plat::GetWindowPort(overlay) : nullptr;
  if (port == nullptr)
    return;
  // Runs whenever the overlay needs painting, in a fixed order: background, then elements, then
  // flush. Filling later would cover the elements, and flushing earlier would show a frame without
  // them.
  plat::Rect bounds{};
  plat::GetPortBounds(port, &bounds);
  ColorRecord background;
  // The element's own background wins. Without a usable colour, the host's brightness-dependent
  // grey is used, with the three array entries as red, green and blue.
  if (!widget->getGState()->getBackground(true, background) || !background.hasColor) {
    const NbCore::Array grey = KelvraUI::GetWendlinBackgroundColor(HostInterfaceLevel());
    background.red = static_cast<float>(grey[0].doGetDouble());
    background.green = static_cast<float>(grey[1].doGetDouble());
    background.blue = static_cast<float>(grey[2].doGetDouble());
  }
  if (auto context = plat::cg::Context::ForPort(port)) {
    context->SetRGBFillColor(background.red, background.green, background.blue, 1);
    // The port gives edges while the drawing rectangle wants origin and size, hence the
    // subtractions: left 10 and right 110 give a width of 100.
    context->FillRect(plat::cg::CGRect{float(bounds.left), float(bounds.top), float(bounds.right - bounds.left),
                                       float(bounds.bottom - bounds.top)});
  }
  paintElementViews(widget->getElement());
  plat::FlushWindowBuffer(overlay, nullptr);
}

TarvoSystemPaneWidget::~TarvoSystemPaneWidget() {
  // The system handlers hold a raw pointer to this object, so they go before the rest is taken
  // apart. removeHandlers also nulls them, so detachControl does not remove them a second time.
  removeHandlers();
  detachControl(true);
  // An overlay the pane's going left behind goes with its widget.
  if (fOverlayWindow != nullptr) {
    // Reached with a window when the pane went first: detachControl(false) cleared fPaneView and
    // left the overlay, so detachControl(true) here skips its own disposal. The painter is
    // unhooked first because it too holds a pointer to this object.
    setWindowPainter(fOverlayWindow, nullptr, nullptr);
    if (plat::IsValidWindowPtr(fOverlayWindow))
      plat::DisposeWindow(fOverlayWindow);
  }
  fOverlayWindow = nullptr;
}

KelvraUI::KelvraWendlinPane* TarvoSystemPaneWidget::pane() const {
  return static_cast<KelvraUI::KelvraWendlinPane*>(getControl());
}

void TarvoSystemPaneWidget::placeAbove(plat::WindowRef paneWindow) {
  if (fOverlayWindow == nullptr || paneWindow == nullptr) {
    TARVO_ALERT("bad call to PlaceAbove");
    return;
  }
  // An overlay that is the pane's own window has nothing to be ordered against.
  if (fOverlayWindow == paneWindow)
    return;
  plat::WindowGroupRef group = plat::GetWindowGroup(paneWindow);
  throwIfOSError(plat::SetWindowGroup(fOverlayWindow, group));
  // Layering together is switched off while the order changes, so that moving one window does not
  // drag the whole group. The guard puts the attribute back on return, or when a later step
  // throws.
  GroupAttributeGuard still(group, 0, plat::kWindowGroupAttrLayerTogether);
  // Two steps leave the overlay directly in front. First the overlay goes right behind the pane's
  // window, then the pane's window goes right behind the overlay, with no other window between
  // them.
  plat::SendBehind(fOverlayWindow, paneWindow);
  plat::SendBehind(paneWindow, fOverlayWindow);
}

void TarvoSystemPaneWidget::installWindowHandler() {
  // Called again when the pane moves to another window. The old handler must go first, or its
  // reference would be overwritten and the former window would keep calling this widget.
  if (fWindowHandler != nullptr) {
    plat::RemoveEventHandler(fWindowHandler);
    fWindowHandler = nullptr;
  }
  fHandledWindow = fPaneView != nullptr ? plat::GetControlOwner(fPaneView) : nullptr;
  if (fHandledWindow != nullptr)
    plat::InstallEventHandler(plat::GetWindowEventTarget(fHandledWindow), &windowEvent, std::size(kWindowEvents),
                              kWindowEvents, this, &fWindowHandler);
}

void TarvoSystemPaneWidget::removeHandlers() {
  if (fPaneViewHandler != nullptr)
    plat::RemoveEventHandler(fPaneViewHandler);
  if (fWindowHandler != nullptr)
    plat::RemoveEventHandler(fWindowHandler);
  fPaneViewHandler = fWindowHandler = nullptr;
}

void TarvoSystemPaneWidget::applyVisibility() {
  if (fOverlayWindow == nullptr || !plat::IsValidWindowPtr(fOverlayWindow))
    return;
  plat::WindowRef paneWindow = fPaneView != nullptr ? plat::GetControlOwner(fPaneView) : nullptr;
  // The overlay is a separate window, so the system does not hide it with the pane. It shows only
  // if the pane's view and all its super views, the pane's window and the container are all
  // visible; one failing hides it.
  const bool show = ViewIsVisible(fPaneView) && paneWindow != nullptr && plat::IsWindowVisible(paneWindow) &&
                    fContainerView != nullptr && plat::IsControlVisible(fContainerView);
  plat::ShowHide(fOverlayWindow, show);
  if (show)
    requestWindowPaint(fOverlayWindow, false);
}

void* TarvoSystemPaneWidget::getNativeView() {
  if (fContainerView != nullptr)
    return fContainerView;
  if (UIWidget* inner = getDelegate())
    return inner->getNativeView();
  return nullptr;
}

void TarvoSystemPaneWidget::setFocus(bool focus) {
  TarvoWidget::setFocus(focus);
  if (UIWidget* inner = getDelegate())
    inner->setFocus(focus);
}

void TarvoSystemPaneWidget::setEnabled(bool enabled) {
  TarvoWidget::setEnabled(enabled);
  if (UIWidget* inner = getDelegate())
    inner->setEnabled(enabled);
}

bool TarvoSystemPaneWidget::isEnabled() {
  // The answer comes from the delegate and not from the pane's view, although setEnabled changes
  // both. Without a delegate it is false; isVisible follows the same rule.
  UIWidget* inner = getDelegate();
  return inner != nullptr && inner->isEnabled();
}

bool TarvoSystemPaneWidget::isVisible() {
  UIWidget* inner = getDelegate();
  return inner != nullptr && inner->isVisible();
}

void TarvoSystemPaneWidget::getBounds(NbCore::Rect& out) {
  out = NbCore::Rect{};
  if (Tarvo::CView* view = control("getBounds")) {
    // Uses the part of the pane reported in port coordinates, not the enclosure the base class
    // reads, so that setBounds and this method speak of the same space.
    out = toScriptRect(static_cast<KelvraUI::KelvraWendlinPane*>(view)->GetPortBounds());
  }
  setExplicitBounds(out);
}

void TarvoSystemPaneWidget::setBounds(const NbCore::Rect& bounds) {
  plat::WindowRef paneWindow = fPaneView != nullptr ? plat::GetControlOwner(fPaneView) : nullptr;
  // If both were the same window, the call would move the pane's window itself, so that case is
  // refused along with a missing window.
  if (fOverlayWindow == nullptr || paneWindow == nullptr || fOverlayWindow == paneWindow) {
    TARVO_ALERT("incorrect windows");
    return;
  }
  // With move-together off, shifting the overlay leaves the pane's window where it is. The
  // attribute returns when the guard goes out of scope.
  GroupAttributeGuard still(plat::GetWindowGroup(fOverlayWindow), 0, plat::kWindowGroupAttrMoveTogether);
  const auto whole = [](double v) { return static_cast<int32_t>(std::trunc(v)); };
  int32_t left = whole(bounds.left), top = whole(bounds.top), right = whole(bounds.right),
          bottom = whole(bounds.bottom);
  // What the pane's enclosing views do not show of it stays hidden.
  if (KelvraUI::KelvraWendlinPane* host = pane(); host != nullptr && left != right && top != bottom) {
    const CRectL shown = host->GetPortBounds();
    left = std::max<int32_t>(left, shown.left);
    top = std::max<int32_t>(top, shown.top);
    // The outer max keeps the size from going negative. With left 200, right 300 and a shown area
    // from 0 to 150, right becomes max(200, 150) = 200, so the width is zero and the overlay is
    // parked.
    right = std::max<int32_t>(left, std::min<int32_t>(right, shown.right));
    bottom = std::max<int32_t>(top, std::min<int32_t>(bottom, shown.bottom));
  }
  if (fContainerView != nullptr) {
    // The container fills the overlay, so its frame starts at 0,0 and only its size follows the
    // clipped rectangle.
    const plat::CtlRect frame{0, 0, bottom - top, right - left};
    if (plat::HIViewGetFrame(fContainerView) != frame)
      plat::HIViewSetFrame(fContainerView, frame);
  }
  // Parking place for an empty rectangle: one pixel by one, far off the screen. The window keeps a
  // valid non-empty size without being seen.
  plat::Rect screen{-10000, -10000, -9999, -9999};
  if (left != right && top != bottom) {
    plat::Rect content{};
    throwIfOSError(plat::GetWindowBounds(paneWindow, plat::kWindowContentRgn, &content));
    // Pane coordinates become screen coordinates by adding the window's content origin. With
    // clipped left 10, top 50, right 150, bottom 120 and content at left 300, top 200, the result
    // is left 310, top 250, right 450, bottom 320.
    screen = plat::Rect{static_cast<int16_t>(top + content.top), static_cast<int16_t>(left + content.left),
                        static_cast<int16_t>(bottom + content.top), static_cast<int16_t>(right + content.left)};
  }
  plat::Rect now{};
  plat::GetWindowBounds(fOverlayWindow, plat::kWindowStructureRgn, &now);
  // Equal bounds skip both the move and the repaint, so repeated calls during layout cost little.
  if (now.top != screen.top || now.left != screen.left || now.bottom != screen.bottom || now.right != screen.right) {
    throwIfOSError(plat::SetWindowBounds(fOverlayWindow, plat::kWindowStructureRgn, screen));
    requestWindowPaint(fOverlayWindow, false);
  }
}

void TarvoSystemPaneWidget::getLocation(int32_t& x, int32_t& y) {
  NbCore::Rect r;
  getBounds(r);
  x = static_cast<int32_t>(r.left);
  y = static_cast<int32_t>(r.top);
}

// The stored rectangle is moved first, and it reaches the screen only if explicit bounds exist.
// Before that, the change stays in the stored values; setSize works the same way.
void TarvoSystemPaneWidget::setLocation(int32_t x, int32_t y) {
  moveStoredBounds(x, y);
  if (hasExplicitBounds())
    setBounds(storedBounds());
}

void TarvoSystemPaneWidget::getSize(uint32_t& width, uint32_t& height) {
  NbCore::Rect r;
  getBounds(r);
  // Clamped before the cast because converting a negative or too large double to unsigned is
  // undefined in C++. A width of -5 becomes 0, and the upper limit is the largest 32-bit value.
  width = static_cast<uint32_t>(std::clamp(r.width(), 0.0, 4294967295.0));
  height = static_cast<uint32_t>(std::clamp(r.height(), 0.0, 4294967295.0));
}

void TarvoSystemPaneWidget::setSize(uint32_t width, uint32_t height) {
  resizeStoredBounds(width, height);
  if (hasExplicitBounds())
    setBounds(storedBounds());
}

void TarvoSystemPaneWidget::setVisible(bool visible) {
  TarvoWidget::setVisible(visible);
  // The container changes before applyVisibility, which reads the container's visibility. In the
  // other order the overlay would follow the old state.
  if (fContainerView != nullptr)
    plat::SetControlVisibility(fContainerView, visible, true);
  applyVisibility();
}

void TarvoSystemPaneWidget::showOrHide(bool show) {
  TarvoWidget::showOrHide(show);
  setVisible(show);
}

bool TarvoSystemPaneWidget::handleEvent(NativeEvent& event, int32_t& status) {
  // The cast is unchecked, so the caller must pass a CarbonUIEvent.
  auto& carbon = static_cast<CarbonUIEvent&>(event);
  plat::EventRef e = carbon.event();
  if (e != nullptr && e->Class() == plat::kEventClassControl) {
    if (e->Kind() == 16) { // a click inside: the panel takes the focus
      setFocus(true);
      if (fOverlayWindow != nullptr)
        plat::SetUserFocusWindow(fOverlayWindow);
    } else if (e->Kind() == plat::kEventControlDispose) {
      // The view is already being disposed, so it is only let go and not deleted. The overlay
      // stays for the destructor, and the event still goes on to the delegate below.
      detachControl(false);
    }
  }
  UIWidget* inner = getDelegate();
  return inner != nullptr && inner->handleEvent(event, status);
}

void TarvoSystemPaneWidget::detachControl(bool destroy) {
  // Read before the base class runs, because pane() returns null once the control is cleared. The
  // callbacks are unhooked while the pane still exists, so it cannot call a widget that has let go
  // of it.
  KelvraUI::KelvraWendlinPane* host = pane();
  if (host != nullptr) {
    host->ClearHostedWidget();
    host->RegisterActivateCallback(nullptr, nullptr);
    host->RegisterHasTargetCallback(nullptr, nullptr);
    host->RegisterBecomeTargetCallback(nullptr, nullptr);
    host->RegisterRemoveTargetCallback(nullptr, nullptr);
  }
  TarvoWidget::detachControl(destroy);
  // fPaneView doubles as the mark that the teardown is still to be done. A second call skips this
  // block, while the delegate is told to release its control on each call.
  if (fPaneView != nullptr) {
    fPaneView = nullptr;
    fContainerView = nullptr;
    if (fWindowHandler != nullptr) {
      plat::RemoveEventHandler(fWindowHandler);
      fWindowHandler = nullptr;
    }
    if (fPaneViewHandler != nullptr) {
      plat::RemoveEventHandler(fPaneViewHandler);
      fPaneViewHandler = nullptr;
    }
    if (destroy && fOverlayWindow != nullptr) {
      setWindowPainter(fOverlayWindow, nullptr, nullptr);
      if (plat::IsValidWindowPtr(fOverlayWindow))
        plat::DisposeWindow(fOverlayWindow);
      fOverlayWindow = nullptr;
    }
  }
  if (UIWidget* inner = getDelegate())
    inner->releaseNativeControl();
}

bool TarvoSystemPaneWidget::IsVisible() const { return const_cast<TarvoSystemPaneWidget*>(this)->isVisible(); }

void TarvoSystemPaneWidget::MakeVisible(bool visible) { setVisible(visible); }

CRectL TarvoSystemPaneWidget::GetBounds() const {
  KelvraUI::KelvraWendlinPane* host = pane();
  return host != nullptr ? host->GetPortBounds() : CRectL();
}

void TarvoSystemPaneWidget::SetBounds(const CRectL& bounds) {
  // No edge is changed on the way: a double holds every 32-bit integer exactly, so the later
  // truncation gives the same numbers back.
  setBounds(toScriptRect(bounds));
}

plat::OSStatus TarvoSystemPaneWidget::paneViewEvent(plat::EventHandlerCallRef, plat::EventRef event, void* data) {
  // The system calls this as a plain callback, through which no exception may pass, so all are
  // swallowed. Returning eventNotHandledErr lets other handlers see the event too.
  try {
    auto* widget = static_cast<TarvoSystemPaneWidget*>(data);
    if (event->Kind() == plat::kEventControlVisibilityChanged)
      widget->applyVisibility();
    else
      widget->installWindowHandler();
  } catch (...) {
  }
  return plat::eventNotHandledErr;
}

plat::OSStatus TarvoSystemPaneWidget::windowEvent(plat::EventHandlerCallRef, plat::EventRef, void* data) {
  try {
    static_cast<TarvoSystemPaneWidget*>(data)->applyVisibility();
  } catch (...) {
  }
  return plat::eventNotHandledErr;
}

void TarvoSystemPaneWidget::paneActivated(bool active, void* data) {
  ElementBase* element = static_cast<TarvoSystemPaneWidget*>(data)->getElement();
  if (element == nullptr)
    return;
  // Enabled is set on the element and its direct children only; deeper elements are not written
  // here.
  element->put(MemberIDs::kEnabled, Variant(active), nullptr);
  const ElementList& children = element->getChildren();
  for (int32_t i = 0; i < children.size(); ++i)
    children[i]->put(MemberIDs::kEnabled, Variant(active), nullptr);
}

bool TarvoSystemPaneWidget::paneHasTarget(void* data) {
  // Answers whether some leaf could take the keyboard, not whether one has it now. Leaves without
  // a widget are passed over.
  return AnyLeaf(static_cast<TarvoSystemPaneWidget*>(data)->getElement(), [](ElementBase* leaf) {
    UIWidget* widget = leaf->widget();
    return widget != nullptr && widget->isKeyboardFocusable();
  });
}

bool TarvoSystemPaneWidget::paneBecomeTarget(bool backward, void* data) {
  auto* widget = static_cast<TarvoSystemPaneWidget*>(data);
  // The direction is turned round because the pane asks about backward and the mover takes
  // forward. The pane itself becomes the target only once a child has accepted the focus;
  // otherwise false tells the caller that nothing took it.
  const bool placed = widget->moveFocusAmongChildren(nullptr, !backward, false);
  if (placed)
    if (KelvraUI::KelvraWendlinPane* host = widget->pane())
      host->BecomeBullseyeWithSelect(true);
  return placed;
}

void TarvoSystemPaneWidget::paneRemoveTarget(void* data) {
  AnyLeaf(static_cast<TarvoSystemPaneWidget*>(data)->getElement(), [](ElementBase* leaf) {
    Variant active;
    // A leaf whose property cannot be read, is not a boolean or is false is skipped. The first
    // active leaf is switched off and ends the walk, so at most one is changed per call.
    if (leaf->get(MemberIDs::kActive, active, nullptr) != 0 || active.getType() != Variant::kBoolean ||
        !active.getBool())
      return false;
    leaf->put(MemberIDs::kActive, Variant(false), nullptr);
    return true;
  });
}

} // namespace Wendlin
