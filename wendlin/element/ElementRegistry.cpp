//===- wendlin/element/ElementRegistry.cpp - Element classes and types ----===//
//
// Three process-wide tables: the class registry (class names and
// "<container>:<type>" keys to class prototypes, one reference each), the
// type listeners (told of each element of a type made and finally released)
// and the class defaults ("<class>:<key>" to widget creators, the key a theme
// name or empty). Main thread only.
//
//===----------------------------------------------------------------------===//

#include <map>

#include "wendlin/element/ElementBase.h"
#include "wendlin/support/RuntimeError.h"

namespace Wendlin {

using NbCore::Array;
using NbCore::LiveObject;
using NbCore::String;
using NbCore::Variant;

namespace {

/// The answer of the last look-up of two names, kept until a table
/// changes: a list asks the same three things for each row it adds.
template <typename T>
struct LastAnswer {
  uint64_t generation = 0; ///< 0: none
  String first;
  String second;
  T value{};

  // A hit needs the current generation and both names. The registry counts from 1, so a slot still
  // at 0 never matches. The pointer leads into the slot, which the next keep overwrites, so
  // callers copy the value at once.
  const T* find(uint64_t now, const String& a, const String& b) const {
    return generation == now && first == a && second == b ? &value : nullptr;
  }
  // Null and false are remembered like other answers, so repeated misses are cheap too.
  T keep(uint64_t now, const String& a, const String& b, T answer) {
    generation = now;
    first = a;
    second = b;
    value = answer;
    return answer;
  }
};

struct Registry {
  std::map<String, LiveObject*> classes; // one reference each
  std::map<String, NbCore::Listener*> listeners;
  std::map<String, WidgetCreator> defaults;
  /// Counts the changes to the tables, from 1.
  uint64_t generation = 1;
  LastAnswer<WidgetCreator> lastDefault;    ///< class name, key
  LastAnswer<bool> lastRegistered;          ///< container class, type
  LastAnswer<ElementBase*> lastElementType; ///< class name, type

  // Must accompany each change to classes or defaults, or the LastAnswer slots go on serving old
  // answers. One count covers both tables, so a new default also drops the remembered types.
  void changed() { ++generation; }

  /// The entry of key; ignoreCase also finds a key that differs in case.
  LiveObject* findClass(const String& key, bool ignoreCase) const {
    if (auto it = classes.find(key); it != classes.end()) {
      return it->second;
    }
    // Reached only after the exact look-up failed. This scans the whole table, and among keys that
    // differ only in case the first in map order wins.
    if (ignoreCase) {
      const String lower = key.toLower();
      for (const auto& [k, v] : classes) {
        if (k.toLower() == lower) {
          return v;
        }
      }
    }
    return nullptr;
  }
  void setClass(const String& key, LiveObject* prototype) {
    changed();
    // Taken before the old entry is released, so setting the same prototype again under its key
    // cannot drop its last reference.
    prototype->addRef();
    LiveObject*& slot = classes[key];
    if (slot) {
      slot->release();
    }
    slot = prototype;
  }
};

// Built on the first call, so code running during static initialization can already use the
// tables.
Registry& Tables() {
  static Registry registry;
  return registry;
}

bool StartsUpperCase(const String& s) {
  return !s.empty() && s[0] >= u'A' && s[0] <= u'Z';
}

/// "<head>:<tail>", made in one piece.
String JoinKey(const std::u16string& head, const String& tail) {
  std::u16string key;
  key.reserve(head.size() + 1 + tail.length());
  key += head;
  key += u':';
  key += tail.units();
  return String(std::move(key));
}

// For type "button", a null container gives "*:button", an empty one ":button" and "Window" gives
// "Window:button".
String TypeKey(const String* container, const String& type) {
  return container ? JoinKey(container->units(), type) : JoinKey(u"*", type);
}

/// The NbCore message an element's type listener receives.
void Tell(NbCore::Listener* listener, uint32_t id, ElementBase* element) {
  if (listener) {
    listener->notify(NbCore::Message{id, nullptr, element});
  }
}

} // namespace

WidgetCreator ElementBase::setClassDefault(const String& key, WidgetCreator creator) {
  auto& defaults = Tables().defaults;
  const String full = getClassName() + String(":") + key;
  Tables().changed();
  WidgetCreator previous = nullptr;
  if (auto it = defaults.find(full); it != defaults.end()) {
    previous = it->second;
  }
  // A null creator removes the entry, after which getClassDefault answers null for this key.
  if (creator) {
    defaults[full] = creator;
  } else {
    defaults.erase(full);
  }
  return previous;
}

WidgetCreator ElementBase::getClassDefault(const String& key) const {
  Registry& r = Tables();
  if (const WidgetCreator* known = r.lastDefault.find(r.generation, getClassName(), key)) {
    return *known;
  }
  auto it = r.defaults.find(JoinKey(getClassName().units(), key));
  return r.lastDefault.keep(r.generation, getClassName(), key, it == r.defaults.end() ? nullptr : it->second);
}

// The prototype goes to two places: findElementClass reads the class table, while defineType finds
// it through the NbCore factory. A null prototype is ignored.
void ElementBase::registerElementClass(const String& className, ElementBase* prototype) {
  if (!prototype) {
    return;
  }
  Tables().setClass(className, prototype);
  LiveObject::addFactory(prototype, 0x10000);
}

void ElementBase::defineType(const String& type, const String& className, NbCore::Listener* listener,
                             const String* containerClass) {
  LiveObject* factory = LiveObject::getFactory(className);
  auto* prototype = factory ? static_cast<ElementBase*>(factory->getAs(kElementID)) : nullptr;
  if (!prototype) {
    throw RuntimeError(kErrNotAvailable, Variant(className));
  }
  const String key = TypeKey(containerClass, type);
  Registry& r = Tables();
  // Both checks come before the first change, so a throw leaves the tables as they were. The
  // comparison is exact: keys that differ in case count as different here.
  if (r.findClass(key, false)) {
    throw RuntimeError(kErrTypeRegistered, Variant(type));
  }
  r.setClass(key, prototype);
  if (listener) {
    // Stored as a bare pointer without a reference, so the listener must outlive this entry.
    r.listeners[key] = listener;
  }
}

void ElementBase::undefineType(const String& type, const String&, const String* containerClass) {
  const String key = TypeKey(containerClass, type);
  Registry& r = Tables();
  auto it = r.classes.find(key);
  if (it == r.classes.end()) {
    throw RuntimeError(kErrNotAvailable, Variant(type));
  }
  // Saved because erasing destroys the map node. The release comes last, when neither the tables
  // nor a remembered answer can still hand out the prototype.
  LiveObject* prototype = it->second;
  r.changed();
  r.classes.erase(it);
  r.listeners.erase(key);
  prototype->release();
}

namespace {

// May return the address of the caller's empty string, which must therefore outlive the result.
// Type "dialog" becomes ":dialog" for the class "Window" and "*:dialog" for others.
const String* ContainerFor(const ElementBase& prototype, const String& empty) {
  return prototype.getClassName().cmp("Window") == 0 ? &empty : nullptr;
}

} // namespace

// The only return value is 0; failures leave as the RuntimeError that defineType throws.
int32_t ElementBase::registerType(const String& type, NbCore::Listener* listener) {
  const String empty;
  defineType(type, getClassName(), listener, ContainerFor(*this, empty));
  return 0;
}

int32_t ElementBase::registerTypeIn(const String& type, const String& containerClass, NbCore::Listener* listener) {
  defineType(type, getClassName(), listener, &containerClass);
  return 0;
}

int32_t ElementBase::unregisterType(const String& type) {
  const String empty;
  undefineType(type, getClassName(), ContainerFor(*this, empty));
  return 0;
}

// Ignores case but tests just this container: a type registered under "*" is not found when asking
// for "Window".
bool ElementBase::isTypeRegistered(const String& type, const String& containerClass) const {
  Registry& r = Tables();
  if (const bool* known = r.lastRegistered.find(r.generation, containerClass, type)) {
    return *known;
  }
  return r.lastRegistered.keep(r.generation, containerClass, type,
                               r.findClass(TypeKey(&containerClass, type), true) != nullptr);
}

bool ElementBase::isGenericType(const String& type) const {
  return isTypeRegistered(type, String("*"));
}

ElementBase* ElementBase::findElementClass(const String& name) const {
  // A colon marks a type key, which is matched without regard to case. A plain class name must
  // start with A to Z and match exactly, so "button" answers null while "window:BUTTON" can find
  // "Window:button".
  const bool typeKey = name.find(u':') != String::npos;
  if (!typeKey && !StartsUpperCase(name)) {
    return nullptr;
  }
  LiveObject* live = Tables().findClass(name, typeKey);
  return live ? static_cast<ElementBase*>(live->getAs(kElementID)) : nullptr;
}

ElementBase* ElementBase::findElementType(const String& type) const {
  Registry& r = Tables();
  if (ElementBase* const* known = r.lastElementType.find(r.generation, getClassName(), type)) {
    return *known;
  }
  ElementBase* found = findElementClass(JoinKey(getClassName().units(), type));
  // The container's own entry comes first, so it overrides a generic one for the same type.
  if (!found) {
    found = findElementClass(JoinKey(u"*", type));
  }
  return r.lastElementType.keep(r.generation, getClassName(), type, found);
}

NbCore::Listener* ElementBase::getTypeListener() const {
  const auto& listeners = Tables().listeners;
  if (listeners.empty()) {
    return nullptr;
  }
  // Without a parent the name is empty and the first key is ":<type>", the form defineType makes
  // for top-level types.
  const String parentClass = fParent ? fParent->getClassName() : String();
  for (const String& key : {parentClass + String(":") + fTypeName, String("*:") + fTypeName, getClassName()}) {
    if (auto it = listeners.find(key); it != listeners.end()) {
      return it->second;
    }
  }
  return nullptr;
}

ElementBase* ElementBase::createChild(const String& type, const Array& arguments) {
  ElementBase* prototype = findElementType(type);
  ElementBase* child = prototype ? prototype->createElement(this, type, arguments) : nullptr;
  if (!child) {
    throw RuntimeError(kErrUnknownElementType, Variant(type));
  }
  // Told only once createElement has returned, because the look-up reads the child's own parent
  // and type name.
  Tell(child->getTypeListener(), kMsgElementCreated, child);
  return child;
}

void ElementBase::tellTypeListenerReleased() {
  // Looked up again at this point, not remembered from creation, so a listener whose entry has
  // been erased meanwhile hears nothing.
  Tell(getTypeListener(), kMsgElementReleased, this);
}

void ElementBase::releaseRegistry() {
  Registry& r = Tables();
  r.changed();
  // Moved out first, so that code run by the invalidations and releases below sees an empty class
  // table and cannot disturb these loops.
  const std::map<String, LiveObject*> classes = std::move(r.classes);
  r.classes.clear();
  for (const auto& [key, prototype] : classes) {
    // A prototype appears under its class name and once per type, say "Button" and "*:button".
    // Removing the factory at the first key makes this test fail at the second, so it is
    // invalidated once. A prototype that is not the current factory of its name is skipped.
    if (LiveObject::getFactory(prototype->getClassName()) == prototype) {
      LiveObject::removeFactory(prototype->getClassName());
      prototype->invalidate();
    }
  }
  // A separate pass with one release per key, so no prototype is destroyed while the first loop
  // may still meet it under another key.
  for (const auto& [key, prototype] : classes) {
    prototype->release();
  }
  r.listeners.clear();
  r.defaults.clear();
  // Counted again because a look-up during the loops may have remembered a default that has just
  // been cleared.
  r.changed();
}

} // namespace Wendlin
