//===- wendlin/element/ElementBase.cpp - The base of script-UI elements ---===//
//
// The object model: construction and destruction, children, the widget,
// class ids, geometry queries, focus traversal and shortcut keys. The
// property store is in ElementPropertyValues.cpp.
//
//===----------------------------------------------------------------------===//

#include "wendlin/element/ElementBase.h"

#include <cstdio>
#include <map>

#include "wendlin/drawing/UIGraphics.h"
#include "wendlin/element/ElementMemberIDs.h"
#include "wendlin/element/FrameworkInfo.h"
#include "wendlin/element/WindowElementBase.h"
#include "wendlin/events/EventObjects.h"
#include "wendlin/geometry/GeometryValues.h"
#include "wendlin/support/RuntimeError.h"
#include "wendlin/support/ValueRoutines.h"
#include "wendlin/support/WendlinObject.h"

namespace Wendlin {

using NbCore::Array;
using NbCore::LiveObject;
using NbCore::MemberID;
using NbCore::String;
using NbCore::Variant;

namespace {

using namespace MemberIDs;

bool IsFrom(const NbCore::Message& m, const LiveObject* object) {
  return m.sender == static_cast<const NbCore::Broadcaster*>(object);
}

} // namespace

// Construction and destruction -----------------------------------------------------------------

ElementBase::ElementBase(const String& className, const String& typeName, const String& name, uint32_t kindFlags,
                         ElementBase* parent, const char* defaultEventName, WidgetCreator creator)
    : LiveObject(className, true), fTypeName(typeName), fName(name), fParent(parent), fKindFlags(kindFlags),
      fDefaultEventName(defaultEventName) {
  if (creator) {
    setClassDefault(String(), creator);
  }
  if (parent && !name.empty()) {
    Array arguments;
    arguments[0] = Variant(name);
    arguments[1].setLiveObject(this);
    Variant result;
    parent->call(kAddName, arguments, result, nullptr);
  }
  auto* target = new WnEventTarget(kParent);
  addComponent(target);
  target->release();
  logMessage("Created");
}

ElementBase::~ElementBase() {
  removeAllChildren();
  detachWidgetLogging("Error detaching widget: ");
  logMessage("Destroyed");
  if (fChildNames) {
    fChildNames->release();
  }
  if (fBoundsObject) {
    fBoundsObject->release();
  }
}

NbCore::LiveObject* ElementBase::childNames() const {
  if (!fChildNames) {
    fChildNames = new LiveObject(String(), true);
  }
  return fChildNames;
}

void ElementBase::detachWidgetLogging(const char* prefix) {
  try {
    detachWidget();
  } catch (const RuntimeError& e) {
    String text;
    e.getFullText(text);
    logWarningOrError(String(prefix) + text, true);
  }
}

int32_t ElementBase::release() {
  if (refCount() <= 1) {
    invalidate();
    tellTypeListenerReleased();
  }
  return LiveObject::release();
}

void ElementBase::invalidate() {
  if (!isAlive()) {
    return;
  }
  fAlive = false;
  removeAllChildren();
  std::vector<LiveObject*> held;
  fValues.forEach([&](uint32_t, const Variant& v) {
    if (LiveObject* live = v.getLiveObject()) {
      held.push_back(live);
    }
  });
  if ((fKindFlags & kKindBoundsObject) && fBoundsObject) {
    held.push_back(fBoundsObject);
  }
  for (LiveObject* live : held) {
    if (auto* element = static_cast<ElementBase*>(live->getAs(kElementID)); element && element != this) {
      element->invalidate();
    }
  }
  detachWidgetLogging("Error detaching widget during invalidate: ");
  LiveObject::invalidate();
}

int32_t ElementBase::clone(LiveObject*& out) {
  out = nullptr;
  return kErrCannotCopy;
}

bool ElementBase::notify(const NbCore::Message& message) {
  if (message.id == NbCore::kMsgDeleted) {
    for (int32_t i = fChildList.size() - 1; i >= 0; --i) {
      if (IsFrom(message, fChildList[i])) {
        // The child is already going: no reference to give back.
        fChildList.removeAt(i);
        break;
      }
    }
  }
  return LiveObject::notify(message);
}

// Class ids ----------------------------------------------------------------------------------

void* ElementBase::getAs(uint32_t id) {
  return const_cast<void*>(static_cast<const ElementBase*>(this)->getAs(id));
}

const void* ElementBase::getAs(uint32_t id) const {
  switch (id) {
  case kElementID: return this;
  case kContainerID:
    return ((fKindFlags & kKindContainer) || dynamic_cast<const WindowElementBase*>(this)) ? this : nullptr;
  case kNativeWidgetID: return fWidget && fWidget->hasNativeControl() ? fWidget : nullptr;
  case kNativeViewID: return fWidget ? fWidget->getNativeView() : nullptr;
  case kElementInterfaceID: return static_cast<const UIElementInterface*>(this);
  default: return LiveObject::getAs(id);
  }
}

// Small operations ---------------------------------------------------------------------------------

namespace {

/// A new value as a variant that holds the only reference.
Variant Holding(LiveObject* made) {
  Variant v;
  v.setLiveObject(made);
  made->release();
  return v;
}

} // namespace

int32_t ElementBase::setLocationXY(int32_t x, int32_t y) {
  return LiveObject::put(MemberID("locn"), Holding(new Point(x, y)), nullptr);
}

int32_t ElementBase::setSizeWH(int32_t width, int32_t height) {
  return LiveObject::put(MemberID("size"), Holding(new Dimension(width, height)), nullptr);
}

int32_t ElementBase::setFocusCycleRoot() {
  if (!(fKindFlags & kKindContainer)) {
    return kErrNotAllowed;
  }
  fKindFlags |= kKindFocusCycleRoot;
  return 0;
}

int32_t ElementBase::activateWindow(bool active) {
  if (getAs(kWindowElementID)) {
    if (auto* window = dynamic_cast<WindowElementBase*>(this)) {
      window->windowActivated(active);
      return 0;
    }
  }
  return kErrUnknownElementType;
}

String ElementBase::getDefaultEventName() const {
  return fDefaultEventName ? String(fDefaultEventName) : String();
}

ElementBase* ElementBase::getContainer() const {
  return fParent && fParent->isAlive() ? fParent : nullptr;
}

ElementBase* ElementBase::getWindowElement(bool requireAlive) {
  ElementBase* e = this;
  while (!(e->fKindFlags & kKindWindow) && e->fParent) {
    ElementBase* up = e->fParent;
    if (requireAlive && !up->isAlive()) {
      return nullptr;
    }
    e = up;
  }
  return (e->fKindFlags & kKindWindow) ? e : nullptr;
}

int32_t ElementBase::forEachChild(ChildVisitor visitor, void* userData) {
  const ElementList children = fChildList;
  for (int32_t i = 0; i < children.size(); ++i) {
    if (const int32_t code = visitor(this, children[i], i, userData)) {
      return code;
    }
  }
  return 0;
}

UIWidget* ElementBase::getLiveWidget() {
  return fWidget && fWidget->hasNativeControl() ? fWidget : nullptr;
}

void ElementBase::replaceWidget(UIWidget* inner, UIWidget* owner) {
  if (fWidget == inner) {
    fWidget = owner;
  }
}

// Widget -------------------------------------------------------------------------------------

int32_t ElementBase::initializeChildren(NbCore::Error* error) {
  createWidget();
  const ElementList children = fChildList;
  for (int32_t i = 0; i < children.size(); ++i) {
    if (const int32_t code = children[i]->initializeChildren(error)) {
      return code;
    }
  }
  return applyProperties(false);
}

void ElementBase::createWidget() {
  if (fWidget) {
    return;
  }
  ElementBase* window = getWindowElement(true);
  const Variant theme = (window ? window : this)->getCreationProperty("theme", kCreatedWithTheme);
  WidgetCreator creator = nullptr;
  if (!theme.isUndefined()) {
    creator = getClassDefault(toText(theme));
  }
  if (!creator) {
    creator = getClassDefault(String());
  }
  if (!creator) {
    throw RuntimeError(kErrNoObject);
  }
  if (UIWidget* made = creator(this, nullptr)) {
    setWidget(made);
  }
}

bool ElementBase::hasWidget() {
  return fWidget && fWidget->hasNativeControl();
}

void ElementBase::setWidget(UIWidget* widget) {
  fWidget = widget;
  if (widget && (fKindFlags & kKindDrawable)) {
    // Each attach gives the element a fresh graphics object.
    auto* graphics = new UIGraphics(this);
    Variant value;
    value.setLiveObject(graphics);
    graphics->release();
    setPropertyValue(MemberIDs::kGraphics, value, false, nullptr);
  }
}

void ElementBase::detachWidget() {
  if (!fWidget) {
    return;
  }
  if (refCount() > 0) {
    fWidget->hideNative();
    return;
  }
  UIWidget* widget = fWidget;
  fWidget = nullptr;
  delete widget;
}

int32_t ElementBase::callHandler(const String& name, const Array& arguments, Variant& result,
                                 NbCore::Error* error) {
  const String handler = name.empty() ? getDefaultEventName() : name;
  // A handler may close or release the element: it stays until the end.
  Variant hold;
  hold.setLiveObject(this);
  String eventName;
  if (!name.empty() && WnEventTarget::eventNameForHandler(name, eventName)) {
    Variant view;
    view.setLiveObject(this);
    auto* event = new WnUIEventObject(eventName, true, true, true, &view, 0);
    Variant dispatched;
    const int32_t code = dispatchEvent(event, dispatched, nullptr);
    const bool prevented = event->defaultPrevented;
    event->invalidate();
    event->release();
    if (prevented) {
      return code;
    }
  }
  logHandlerCall(handler, nullptr);
  const int32_t code = invoke(handler, arguments, result, error);
  logHandlerCall(handler, code != 0 ? "not handled" : "handled");
  return code;
}

int32_t ElementBase::callEventHandler(const String& name) {
  Variant result;
  return callHandler(name, Array(), result, nullptr);
}

int32_t ElementBase::dispatchEvent(LiveObject* event, Variant& result, NbCore::Error* error) {
  Variant hold;
  hold.setLiveObject(this);
  logEvent(event, nullptr);
  Array arguments;
  arguments[0].setLiveObject(event);
  uint32_t id = 0;
  int32_t kind = 0;
  int32_t code = getIDForName(String("dispatchEvent"), id, kind, 0);
  if (code == 0) {
    code = call(id, arguments, result, error);
  }
  auto* base = event ? static_cast<NbObjects::EventObject*>(event->getAs(NbObjects::kEventObjectID)) : nullptr;
  if (base && base->defaultPrevented) {
    logEvent(event, "default handling prevented by EventHandler");
  }
  return code;
}

// Geometry -----------------------------------------------------------------------------------

void ElementBase::getBoundsRect(NbCore::Rect& out) {
  Variant bounds;
  getPropertyValue(MemberID("bnds"), bounds);
  LiveObject* live = bounds.getLiveObject();
  if (auto* b = live ? static_cast<Bounds*>(live->getAs(kBoundsID)) : nullptr) {
    b->toRect(out);
    return;
  }
  out = NbCore::Rect();
  Variant preferred;
  get(MemberID("psiz"), preferred, nullptr);
  if (LiveObject* size = preferred.getLiveObject()) {
    Variant w, h;
    getMemberByName(size, String("width"), w);
    getMemberByName(size, String("height"), h);
    out.right = w.doGetDouble();
    out.bottom = h.doGetDouble();
  }
}

void ElementBase::getWindowBounds(NbCore::Rect& out) {
  if (fWidget) {
    try {
      fWidget->getWindowBounds(out);
      return;
    } catch (const RuntimeError& e) {
      if (e.getCode() != kErrNotSupported) {
        throw;
      }
    }
  }
  getBoundsRect(out);
  if (!fParent) {
    out.moveBy(-out.left, -out.top);
    return;
  }
  for (ElementBase* up = fParent; up && up->fParent; up = up->fParent) {
    NbCore::Rect r;
    up->getBoundsRect(r);
    out.moveBy(r.left, r.top);
  }
}

void ElementBase::getPreferredSize(int32_t& width, int32_t& height) {
  if (UIWidget* w = getLiveWidget()) {
    uint32_t pw = 0, ph = 0;
    w->getPreferredSize(pw, ph);
    width = static_cast<int32_t>(pw > INT32_MAX ? INT32_MAX : pw);
    height = static_cast<int32_t>(ph > INT32_MAX ? INT32_MAX : ph);
    return;
  }
  FrameworkInfo::get().getDefaultSizeFor(*this, width, height);
}

void ElementBase::adjustSize(int32_t width, int32_t height, int32_t& outWidth, int32_t& outHeight) {
  outWidth = width;
  outHeight = height;
}

void ElementBase::getBorderInsets(double& left, double& top, double& right, double& bottom) {
  left = top = right = bottom = 0;
  if (UIWidget* w = getLiveWidget()) {
    NbCore::Rect r;
    w->getBorderInsets(r);
    left = r.left;
    top = r.top;
    right = r.right;
    bottom = r.bottom;
  }
}

void ElementBase::collectRadioGroup(ElementList& out) {
  out.clear();
  if (!fParent) {
    return;
  }
  const ElementList siblings = fParent->fChildList;
  bool runHasThis = false;
  for (int32_t i = siblings.size() - 1; i >= 0; --i) {
    ElementBase* e = siblings[i];
    if (e->getAs(kRadioButtonElementID)) {
      out.append(e);
      runHasThis = runHasThis || e == this;
      continue;
    }
    if (runHasThis) {
      return;
    }
    out.clear();
  }
  if (!runHasThis) {
    out.clear();
  }
}

// Children -----------------------------------------------------------------------------------

void ElementBase::insertChild(ElementBase* child, int32_t index) {
  if (!child) {
    return;
  }
  fChildList.insertAt(index, child);
  child->fParent = this;
  listenTo(child);
}

namespace {

/// child's place among children, looked for from the end: the children
/// go last first when all of them do.
int32_t LastIndexOf(const ElementList& children, const ElementBase* child) {
  for (int32_t i = children.size() - 1; i >= 0; --i) {
    if (children[i] == child) {
      return i;
    }
  }
  return -1;
}

} // namespace

void ElementBase::removeChild(ElementBase* child) {
  const int32_t at = LastIndexOf(fChildList, child);
  if (at < 0) {
    return;
  }
  stopListening(child);
  Variant name;
  child->getPropertyValue(MemberID("name"), name);
  const String text = name.isUndefined() ? String() : toText(name);
  if (!text.empty()) {
    Array arguments;
    arguments[0] = Variant(text);
    Variant result;
    call(kRemoveName, arguments, result, nullptr);
  }
  if (ElementBase* window = getWindowElement(false)) {
    if (auto* w = dynamic_cast<WindowElementBase*>(window)) {
      w->forgetElement(child);
    }
  }
  const int32_t now = LastIndexOf(fChildList, child);
  if (now >= 0) {
    fChildList.removeAt(now);
  }
  child->fParent = nullptr;
  child->invalidate();
  child->release();
}

void ElementBase::removeAllChildren() {
  while (!fChildList.empty()) {
    removeChild(fChildList[fChildList.size() - 1]);
  }
}

bool ElementBase::containsElement(const ElementBase* element) const {
  for (int32_t i = 0; i < fChildList.size(); ++i) {
    if (fChildList[i] == element || fChildList[i]->containsElement(element)) {
      return true;
    }
  }
  return false;
}

ElementBase* ElementBase::searchDescendantsByProperty(uint32_t id, const Variant& value, ElementPredicate predicate,
                                                      void* argument) {
  const ElementList children = fChildList;
  for (int32_t i = 0; i < children.size(); ++i) {
    ElementBase* child = children[i];
    Variant v;
    if (child->get(id, v, nullptr) != 0 || v.isUndefined() || !sameValue(v, value)) {
      if (ElementBase* hit = child->searchDescendantsByProperty(id, value, predicate, argument)) {
        return hit;
      }
      continue;
    }
    if (!predicate || predicate(child, argument)) {
      return child;
    }
  }
  return nullptr;
}

ElementBase* ElementBase::searchDescendantsByNameOrText(const String& className, const String& text, bool byName) {
  const ElementList children = fChildList;
  const String wanted = text.toLower();
  for (int32_t i = 0; i < children.size(); ++i) {
    ElementBase* child = children[i];
    if (child->getClassName() == className) {
      Variant v;
      child->getPropertyValue(MemberID(byName ? "name" : "text"), v);
      if (!v.isUndefined() && toText(v).toLower() == wanted) {
        return child;
      }
      continue;
    }
    if (ElementBase* hit = child->searchDescendantsByNameOrText(className, text, byName)) {
      return hit;
    }
  }
  return nullptr;
}

UIWidget* ElementBase::findChildByClass(uint32_t classID, int32_t& index, ElementBase*& child) {
  for (int32_t i = index < 0 ? 0 : index; i < fChildList.size(); ++i) {
    if (fChildList[i]->getAs(classID)) {
      index = i;
      child = fChildList[i];
      return child->getLiveWidget();
    }
  }
  return nullptr;
}

// Keyboard -----------------------------------------------------------------------------------

bool ElementBase::tryFocus(ElementBase* child, bool forward) {
  if (child->fKindFlags & kKindContainer) {
    return child->moveFocus(nullptr, forward, false);
  }
  if (!(child->fKindFlags & kKindFocusable) || !child->fWidget) {
    return false;
  }
  try {
    if (!child->fWidget->isKeyboardFocusable()) {
      return false;
    }
  } catch (const RuntimeError&) {
    return false;
  }
  return child->put(kActive, Variant(true), nullptr) == 0;
}

bool ElementBase::moveFocus(ElementBase* from, bool forward, bool bubble) {
  const int32_t n = fChildList.size();
  if (!(fKindFlags & kKindContainer) || n == 0) {
    return false;
  }
  const bool root = (fKindFlags & kKindFocusCycleRoot) != 0;
  if (root) {
    bubble = false;
  }
  const int32_t step = forward ? 1 : -1;
  const int32_t fromIndex = from ? fChildList.indexOf(from) : -1;
  const bool wraps = root && fromIndex >= 0;
  int32_t i = fromIndex >= 0 ? fromIndex + step : (forward ? 0 : n - 1);
  if (wraps && (i < 0 || i >= n)) {
    i = forward ? 0 : n - 1;
  }
  const ElementList children = fChildList;
  for (int32_t visited = 0; visited < n; ++visited) {
    if (wraps ? i == fromIndex : (i < 0 || i >= n)) {
      break;
    }
    if (tryFocus(children[i], forward)) {
      return true;
    }
    i += step;
    if (wraps) {
      i = i >= n ? 0 : (i < 0 ? n - 1 : i);
    }
  }
  if (bubble && fParent) {
    if (fWidget) {
      return fWidget->moveFocusFromHere(forward, true);
    }
    return fParent->moveFocus(this, forward, true);
  }
  if (wraps) {
    return moveFocus(nullptr, forward, false);
  }
  return false;
}

namespace {

bool EnabledAndVisible(ElementBase* element, void*) {
  UIWidget* w = element->getLiveWidget();
  if (!w) {
    return false;
  }
  try {
    return w->isEnabled() && w->isVisible();
  } catch (const RuntimeError&) {
    return false;
  }
}

} // namespace

bool ElementBase::handleShortcutKey(LiveObject* keyEvent) {
  Variant key;
  if (getMemberByName(keyEvent, String("keyName"), key) != 0 || key.isUndefined()) {
    return false;
  }
  ElementBase* target = searchDescendantsByProperty(kShortcutKey, key, &EnabledAndVisible, nullptr);
  if (!target) {
    return false;
  }
  // The target may go while its handlers run.
  Variant hold;
  hold.setLiveObject(target);
  Array arguments;
  if (keyEvent) {
    arguments[0].setLiveObject(keyEvent);
  }
  Variant result;
  const int32_t code = target->callHandler("onShortcutKey", arguments, result, nullptr);
  if (code != kErrUnknownMethod) {
    return code == 0;
  }
  bool focusable = false;
  if ((target->fKindFlags & kKindFocusable) && target->fWidget) {
    try {
      focusable = target->fWidget->isKeyboardFocusable();
    } catch (const RuntimeError&) {
      focusable = false;
    }
  }
  if (focusable) {
    if (target->put(kActive, Variant(true), nullptr) != 0) {
      return false;
    }
  } else {
    ElementBase* container = target->getContainer();
    if (!container || !container->moveFocus(target, true, true)) {
      return false;
    }
  }
  if (target->fKindFlags & kKindShortcutNotifies) {
    Variant ignored;
    return target->call(kNotify, Array(), ignored, nullptr) == 0;
  }
  return true;
}

// Logging ------------------------------------------------------------------------------------

String ElementBase::describeForLog() {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, ":%lX", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(this)));
  String label = String("[") + getClassName() + String(buffer);
  if (!fName.empty()) {
    label += String(" '") + fName + String("'");
  }
  if (UIWidget* native = getLiveWidget()) {
    std::snprintf(buffer, sizeof buffer, " W:%lX->%lX", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(native)),
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(native->getNativeView())));
    label += String(buffer);
  }
  return label + String("]");
}

void ElementBase::logMessage(const String& text) {
  if (isElementLogEnabled(kLogLifeCycle)) {
    writeElementLog(kLogLifeCycle, describeForLog() + String(" ") + text);
  }
}

void ElementBase::logWarningOrError(const String& text, bool isError) {
  const int32_t level = isError ? kLogError : kLogWarning;
  if (isElementLogEnabled(level)) {
    writeElementLog(level, String(isError ? "Error: " : "Warning: ") + describeForLog() + String(" ") + text);
  }
}

void ElementBase::logFrameworkEvent(const String& text) {
  if (isElementLogEnabled(kLogFramework)) {
    writeElementLog(kLogFramework, describeForLog() + String(" framework event ") + text);
  }
}

void ElementBase::logHandlerCall(const String& handler, const char* text) {
  if (isElementLogEnabled(kLogHandler)) {
    writeElementLog(kLogHandler, describeForLog() + String(" ") + handler + String(" event ") +
                                     String(text ? text : "handler called"));
  }
}

void ElementBase::logEvent(LiveObject* event, const char* text) {
  if (!isElementLogEnabled(kLogHandler)) {
    return;
  }
  auto* described = dynamic_cast<WnEventObject*>(event);
  String line = describeForLog() + String(" ") + (described ? described->describe() : String());
  if (text) {
    line += String(": event ") + String(text);
  }
  writeElementLog(kLogHandler, line);
}

void ElementBase::logProperty(uint32_t id, const Variant& value) {
  if (!isElementLogEnabled(kLogProperty)) {
    return;
  }
  String name;
  if (getNameForID(id, name, 0x10000) != 0) {
    return;
  }
  String text = value.toString();
  if (text.length() > 100) {
    text = text.substr(0, 30) + String(" ... ") + text.substr(text.length() - 60);
  }
  writeElementLog(kLogProperty, describeForLog() + String(" property '") + name + String("' = ") + text);
}

// ChildrenArray ------------------------------------------------------------------------------

ChildrenArray::ChildrenArray(ElementBase* owner)
    : LiveArray(String("Collection"), MemberID("lnth"), true), fOwner(owner), fOwnerChildNames(nullptr) {
  if (!owner) {
    return;
  }
  listenTo(owner);
  fOwnerChildNames = owner->lookupComponent(MemberID("adnm"));
  if (fOwnerChildNames) {
    fOwnerChildNames->addRef();
  }
  const ElementList& children = owner->getChildren();
  putLength(static_cast<uint32_t>(children.size()));
  for (int32_t i = children.size() - 1; i >= 0; --i) {
    Variant v;
    v.setLiveObject(children[i]);
    putByIndex(static_cast<uint32_t>(i), v);
  }
}

ChildrenArray::~ChildrenArray() {
  if (fOwnerChildNames) {
    fOwnerChildNames->release();
  }
}

int32_t ChildrenArray::getIDForName(const String& name, uint32_t& id, int32_t& kind, uint32_t flags) const {
  if (fOwner && fOwnerChildNames && fOwnerChildNames->getIDForName(name, id, kind, flags) == 0) {
    return 0;
  }
  return LiveArray::getIDForName(name, id, kind, flags);
}

int32_t ChildrenArray::getNameForID(uint32_t id, String& name, uint32_t flags) const {
  if (fOwner && fOwnerChildNames && fOwnerChildNames->getNameForID(id, name, flags) == 0) {
    return 0;
  }
  return LiveArray::getNameForID(id, name, flags);
}

int32_t ChildrenArray::get(uint32_t id, Variant& result, NbCore::Error* error) {
  String name;
  if (fOwner && fOwnerChildNames && fOwnerChildNames->getNameForID(id, name, 0) == 0 &&
      fOwnerChildNames->get(fOwner, id, result, error) == 0) {
    return 0;
  }
  return LiveArray::get(id, result, error);
}

int32_t ChildrenArray::putByIndex(uint32_t index, const Variant& value) {
  const int32_t code = LiveArray::putByIndex(index, value);
  if (code == 0 && fListening) {
    if (LiveObject* live = value.getLiveObject()) {
      listenTo(live);
    }
  }
  return code;
}

bool ChildrenArray::notify(const NbCore::Message& message) {
  if (message.id != NbCore::kMsgDeleted && message.id != NbCore::kMsgInvalidated) {
    return LiveArray::notify(message);
  }
  if (fOwner && IsFrom(message, fOwner)) {
    stopListeningToAll();
    putLength(0);
    fOwner = nullptr;
    if (fOwnerChildNames) {
      fOwnerChildNames->release();
      fOwnerChildNames = nullptr;
    }
    invalidate();
    return true;
  }
  const Array& entries = items();
  for (uint32_t i = 0; i < entries.length(); ++i) {
    if (!IsFrom(message, entries[i].getLiveObject())) {
      continue;
    }
    stopListening(message.sender);
    // Keep the entry alive until the array no longer holds it twice.
    const Variant leaving = entries[i];
    fListening = false;
    const uint32_t n = entries.length();
    for (uint32_t j = i + 1; j < n; ++j) {
      const Variant next = items()[j];
      putByIndex(j - 1, next);
    }
    putLength(n - 1);
    fListening = true;
    return true;
  }
  return false;
}

} // namespace Wendlin
