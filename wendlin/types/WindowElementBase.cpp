//===- wendlin/types/WindowElementBase.cpp - The base of window elements --===//

#include "wendlin/element/WindowElementBase.h"

#include "wendlin/element/ElementMemberIDs.h"
#include "wendlin/geometry/GeometryValues.h"
#include "wendlin/layout/LayoutManager.h"
#include "wendlin/properties/ComponentProperties.h"
#include "wendlin/support/RuntimeError.h"
#include "wendlin/support/ValueRoutines.h"

namespace Wendlin {

using NbCore::Array;
using NbCore::Error;
using NbCore::LiveObject;
using NbCore::MemberID;
using NbCore::String;
using NbCore::Variant;

namespace {

constexpr uint32_t kDefaultElement = MemberID("dflt");
constexpr uint32_t kCancelElement = MemberID("cncl");
constexpr uint32_t kCenter = MemberID("cntr");
constexpr uint32_t kCompatibility = MemberID("cmpt");

// Counts the windows alive, up in the constructor and down in the destructor. A window becomes the
// root only when it takes the count from 0 to 1, so once the root is destroyed no new one is
// chosen until the others are gone too.
int32_t gWindows = 0;
// A plain pointer that takes no reference; the root's destructor clears it.
WindowElementBase* gRoot = nullptr;

bool HoldsObject(ElementBase& window, uint32_t id) {
  Variant v;
  window.get(id, v, nullptr);
  return v.isObject();
}

// Tests for undefined only, so an explicit null counts as a value here, while HoldsObject wants a
// real object.
bool HasValue(ElementBase& window, uint32_t id) {
  Variant v;
  window.get(id, v, nullptr);
  return !v.isUndefined();
}

} // namespace

WindowElementBase::WindowElementBase(const String& typeName, const String& name, uint32_t kindFlags,
                                     const char* defaultEventName, const char* defaultElementName,
                                     WidgetCreator creator)
    : ElementBase(String("Window"), typeName, name, kindFlags, nullptr, defaultEventName, creator),
      fDefaultElementName(defaultElementName ? defaultElementName : "ok") {
  // The post-increment compares the count from before this window.
  if (gWindows++ == 0) {
    // The window-wide group of the root comes with the Window class object.
    gRoot = this;
    return;
  }
  // The root can be null while windows still exist; a window made then stays unlisted.
  if (gRoot) {
    // Every later window is listed under the root; the list holds its own
    // reference.
    auto* container = dynamic_cast<ContainerProperties*>(gRoot->lookupComponent(MemberID("add ")));
    if (container) {
      addRef();
      container->insertChild(*gRoot, this);
    }
  }
}

WindowElementBase::~WindowElementBase() {
  fCenterRelativeTo.doErase();
  if (gRoot == this) {
    gRoot = nullptr;
  }
  --gWindows;
}

WindowElementBase* WindowElementBase::rootWindow() {
  return gRoot;
}

int32_t WindowElementBase::windowCount() {
  return gWindows;
}

void* WindowElementBase::getAs(uint32_t id) {
  // The pointer leaves untyped, so the caller must cast it back to exactly WindowElementBase.
  return id == kContainerID ? this : ElementBase::getAs(id);
}

const void* WindowElementBase::getAs(uint32_t id) const {
  return id == kContainerID ? this : ElementBase::getAs(id);
}

void WindowElementBase::invalidate() {
  if (!isAlive()) {
    return;
  }
  // Read once before the base call and used again after it, so that both halves agree even if
  // gRoot changes in between.
  const bool root = gRoot == this;
  if (root) {
    // The listed windows: scripts may still hold them.
    const ElementList& children = getChildren();
    // The references must be taken before ElementBase::invalidate runs, so that the listed windows
    // outlast whatever it does to the children. Children that are not windows are left alone.
    for (int32_t i = 0; i < children.size(); ++i) {
      if (dynamic_cast<WindowElementBase*>(children[i])) {
        children[i]->addRef();
      }
    }
  }
  ElementBase::invalidate();
  if (root) {
    releaseRegistry();
  }
}

void WindowElementBase::setTypeName(const String& typeName) {
  // "dialog" itself has six characters and passes. The flag is set even when the name is
  // unchanged; the property is written only on a change.
  fIsDialogFlag = typeName.length() > 5 && endsWith(typeName, "dialog");
  if (!(typeName == this->typeName())) {
    setPropertyValue(MemberIDs::kType, Variant(typeName), false, nullptr);
  }
}

// Turns a RuntimeError from createWidget into a returned code; other exceptions pass through.
// error may be null.
int32_t WindowElementBase::initializeChildren(Error* error) {
  try {
    createWidget();
    return 0;
  } catch (const RuntimeError& e) {
    if (error) {
      *error = e;
    }
    return e.getCode();
  }
}

ElementBase* WindowElementBase::createElement(ElementBase*, const String&, const Array&) {
  throw RuntimeError(kErrNoObject);
}

// The arguments are the type word with an optional resource, the text, the bounds, and from index
// 3 on those for putElementArgument. An undefined text or bounds is skipped, and a put that fails
// throws its code with the offending argument.
int32_t WindowElementBase::initialize(const Array& arguments, Error* error) {
  if (arguments[0].isUndefined()) {
    throw RuntimeError(kErrMissingArgument);
  }
  String type, resource;
  const bool hasResource = splitTypeWord(arguments[0].toString(), type, resource);
  // The lookup key is the type behind a colon, as in ":dialog". It comes before setTypeName, so an
  // unknown type leaves the element's type as it was.
  if (!findElementClass(String(":") + type)) {
    throw RuntimeError(kErrBadValue, Variant(String(": Invalid Window type specification (") + type + String(")")));
  }
  setTypeName(type);
  // The listener hears of the element once its type is set, but before resource, text and bounds
  // are applied.
  if (NbCore::Listener* listener = getTypeListener()) {
    NbCore::Message message{kMsgElementCreated, nullptr, this};
    listener->notify(message);
  }
  if (hasResource) {
    // A brace anywhere marks the text as the resource itself; without one it goes to
    // loadResourceText, where a nonzero result is an error.
    if (resource.find(u'{') != String::npos) {
      parseResource(resource, error);
    } else if (const int32_t code = loadResourceText(resource)) {
      throw RuntimeError(kErrBadValue, Variant(String(": Invalid resource format. Error: ") + Error::textOfCode(code) +
                                               String(" in '") + resource + String("'")));
    }
  }
  if (!arguments[1].isUndefined()) {
    if (const int32_t code = put(MemberIDs::kText, arguments[1], nullptr)) {
      throw RuntimeError(code, arguments[1]);
    }
  }
  if (!arguments[2].isUndefined()) {
    if (const int32_t code = put(MemberIDs::kBounds, arguments[2], nullptr)) {
      throw RuntimeError(code, arguments[2]);
    }
  }
  if (putElementArgument(3, arguments)) {
    initializeProperties();
  }
  return 0;
}

// The order matters: applyInitialLayout stores the size and may set fCenterPending, so centering
// comes last. The first nonzero code ends the sequence and leaves a pending centering pending.
int32_t WindowElementBase::prepareWindow(Error* error) {
  resolveDefaultAndCancel();
  if (const int32_t code = applyInitialLayout(error)) {
    return code;
  }
  if (const int32_t code = applyProperties(false)) {
    return code;
  }
  return centerIfPending(error);
}

void WindowElementBase::resolveDefaultAndCancel() {
  ElementBase* defaultCandidate = nullptr;
  ElementBase* cancelCandidate = nullptr;
  const bool needDefault = !HasValue(*this, kDefaultElement);
  const bool needCancel = !HasValue(*this, kCancelElement);
  if (isDialog()) {
    const String button("Button");
    // The search with false runs only when the one with true found nothing.
    auto find = [&](const char* wanted) {
      ElementBase* hit = searchDescendantsByNameOrText(button, String(wanted), true);
      return hit ? hit : searchDescendantsByNameOrText(button, String(wanted), false);
    };
    if (needDefault) {
      defaultCandidate = find(fDefaultElementName);
    }
    if (needCancel) {
      cancelCandidate = find("cancel");
    }
  }
  // Null is stored when there is no candidate, as in a window that is not a dialog, so HasValue
  // then keeps a later call from searching again.
  auto store = [&](uint32_t id, ElementBase* candidate) {
    Variant v;
    v.setNull();
    if (candidate) {
      v.setLiveObject(candidate);
    }
    put(id, v, nullptr);
  };
  if (needDefault) {
    store(kDefaultElement, defaultCandidate);
  }
  if (needCancel) {
    store(kCancelElement, cancelCandidate);
  }
}

int32_t WindowElementBase::applyInitialLayout(Error* error) {
  try {
    Error layoutError;
    if (const int32_t code = layoutElement(*this, 0, false, &layoutError)) {
      // The detailed error is preferred; the bare code is thrown only when the layout filled in
      // none.
      if (layoutError.isError()) {
        throw RuntimeError(layoutError);
      }
      throw RuntimeError(code);
    }
    if (hasPropertyValue(MemberIDs::kBounds)) {
      return 0;
    }
    Variant preferred;
    get(MemberIDs::kPreferredSize, preferred, nullptr);
    Variant size;
    // The variant takes its reference before release drops the creator's; the other order would
    // destroy the object first.
    auto* dimension = new Dimension(preferred);
    size.setLiveObject(dimension);
    dimension->release();
    put(MemberIDs::kSize, size, nullptr);
    if (!hasPropertyValue(MemberIDs::kLocation) && !hasPropertyValue(MemberIDs::kFrameLocation)) {
      fCenterPending = true;
    }
    return 0;
  } catch (const RuntimeError& e) {
    if (error) {
      *error = e;
    }
    return e.getCode();
  }
}

int32_t WindowElementBase::centerIfPending(Error* error) {
  if (!fCenterPending) {
    return 0;
  }
  Array arguments;
  arguments[0] = fCenterRelativeTo;
  Variant result;
  const int32_t code = call(kCenter, arguments, result, error);
  // Cleared even when the call failed, so a failed centering is not retried. A request made during
  // the call is dropped as well.
  fCenterPending = false;
  fCenterRelativeTo.doErase();
  return code;
}

void WindowElementBase::requestCenter(const Variant& relativeTo) {
  fCenterPending = true;
  fCenterRelativeTo = relativeTo;
}

bool WindowElementBase::hasDefaultAndCancel() {
  return isDialog() && HoldsObject(*this, kDefaultElement) && HoldsObject(*this, kCancelElement);
}

// Clears the held pointers that are element or lie inside it. It must run while element still
// contains its descendants, since containsElement decides.
void WindowElementBase::forgetElement(ElementBase* element) {
  if (!element) {
    return;
  }
  auto inside = [&](ElementBase* held) {
    return held && (held == element || element->containsElement(held));
  };
  if (inside(fDefaultElement)) {
    fDefaultElement = nullptr;
  }
  if (inside(fCancelElement)) {
    fCancelElement = nullptr;
  }
  if (inside(fActiveElement)) {
    fActiveElement = nullptr;
  }
}

int32_t WindowElementBase::loadResourceText(const String&) {
  return kErrBadValue;
}

// Each missing link, be it the root, the switches object or the named member, reads as off.
bool WindowElementBase::isCompatibilitySwitchOn(const String& name) {
  if (!gRoot) {
    return false;
  }
  Variant switches;
  gRoot->get(kCompatibility, switches, nullptr);
  LiveObject* object = switches.getLiveObject();
  Variant on;
  return object && getMemberByName(object, name, on) == 0 && on.getBool();
}

} // namespace Wendlin
