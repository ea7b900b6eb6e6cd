//===- wendlin/properties/ElementPropertyValues.cpp - Values and states ---===//
//
// The element's property store: values by member id with their state bits,
// the path of a value between the groups, the element and the widget, the
// hidden and read-only members, the creation properties, and how hide, show,
// enable and move of a container carry over to its children.
//
//===----------------------------------------------------------------------===//

#include "wendlin/element/ElementBase.h"
#include "wendlin/element/ElementMemberIDs.h"
#include "wendlin/geometry/GeometryValues.h"
#include "wendlin/properties/UIElementProperties.h"
#include "wendlin/support/RuntimeError.h"
#include "wendlin/support/ValueRoutines.h"

namespace Wendlin {

using NbCore::Array;
using NbCore::LiveObject;
using NbCore::MemberID;
using NbCore::String;
using NbCore::Variant;

namespace {

using namespace MemberIDs;

UIElementProperties* GroupFor(const LiveObject& element, uint32_t id) {
  return dynamic_cast<UIElementProperties*>(element.lookupComponent(id));
}

/// Whether object has member name defined (a live object's member).
bool MemberDefined(LiveObject* object, const char* name) {
  Variant v;
  return object && getMemberByName(object, String(name), v) == 0 && !v.isUndefined();
}

bool IsCompleteBounds(LiveObject* object) {
  auto* b = object ? static_cast<Bounds*>(object->getAs(kBoundsID)) : nullptr;
  return b && b->isComplete();
}

/// A flag value as the containers read it: undefined counts as true.
bool FlagOf(const Variant& v) {
  return v.isUndefined() || v.getBool();
}

} // namespace

void ElementBase::setState(uint32_t id, uint32_t bit, bool on) {
  const uint32_t now = fPropertyStates.find(id);
  const uint32_t next = on ? (now | bit) : (now & ~bit);
  if (next == 0) {
    fPropertyStates.remove(id);
  } else {
    fPropertyStates.set(id, next);
  }
}

void ElementBase::invalidateProperties(const IdList& ids) {
  for (int32_t i = 0; i < ids.size(); ++i) {
    setState(ids[i], kStateInvalid | kStateVolatile, true);
  }
}

void ElementBase::setReadOnlyProperties(const IdList& ids) {
  if (ids.empty()) {
    fKindFlags &= ~kKindReadOnlyIds;
    fReadOnlyIds.erase();
    return;
  }
  fKindFlags |= kKindReadOnlyIds;
  for (int32_t i = 0; i < ids.size(); ++i) {
    fReadOnlyIds.set(ids[i], ids[i]);
  }
}

void ElementBase::setHiddenProperties(const IdList& ids) {
  if (ids.empty()) {
    fKindFlags &= ~kKindHiddenIds;
    fHiddenIds.erase();
    return;
  }
  fKindFlags |= kKindHiddenIds;
  for (int32_t i = 0; i < ids.size(); ++i) {
    fHiddenIds.set(ids[i], ids[i]);
  }
}

int32_t ElementBase::putValue(uint32_t id, const Variant& value) {
  return LiveObject::put(id, value, nullptr);
}

int32_t ElementBase::setStyleOrTheme(const String& name, const Variant& value) {
  if (name.cmp("style") == 0) {
    fCreationProperties[name] = value;
    fCreationFlags |= kCreatedWithStyle;
    return 0;
  }
  if (name.cmp("theme") == 0) {
    fCreationProperties[name] = value;
    fCreationFlags |= kCreatedWithTheme;
    return 0;
  }
  return kErrNotAvailable;
}

Variant ElementBase::getCreationProperty(const String& name, uint32_t mask) const {
  if (mask != 0 && (mask & fCreationFlags) == 0) {
    return Variant();
  }
  const Variant* v = fCreationProperties.find(name, false);
  return v ? *v : Variant();
}

// Reading and storing ------------------------------------------------------------------------------

void ElementBase::getPropertyValue(uint32_t id, Variant& out) {
  out.doErase();
  switch (id) {
  case kBounds: {
    if (fKindFlags & kKindBoundsObject) {
      if (fBoundsObject) {
        out.setLiveObject(fBoundsObject);
      }
      return;
    }
    Variant location, size;
    auto read = [&](uint32_t which, Variant& v) {
      if (isPropertyValid(which)) {
        v = fValues.find(which);
      } else {
        fetchPropertyValue(which, v);
      }
    };
    read(kLocation, location);
    read(kSize, size);
    LiveObject* p = location.getLiveObject();
    LiveObject* s = size.getLiveObject();
    if (!p || !s) {
      return;
    }
    Variant x, y, w, h;
    getMemberByName(p, String("x"), x);
    getMemberByName(p, String("y"), y);
    getMemberByName(s, String("width"), w);
    getMemberByName(s, String("height"), h);
    Bounds* b = new Bounds(x.doGetDouble(), y.doGetDouble(), x.doGetDouble() + w.doGetDouble(),
                           y.doGetDouble() + h.doGetDouble());
    out.setLiveObject(b);
    b->release();
    return;
  }
  case kChildren: {
    ChildrenArray* children = new ChildrenArray(this);
    out.setLiveObject(children);
    children->release();
    return;
  }
  case kName: out.setString(fName); return;
  case kType: out.setString(fTypeName); return;
  case kParent:
    if (fParent && fParent->isAlive()) {
      out.setLiveObject(fParent);
    } else {
      out.setNull();
    }
    return;
  case kWindow:
    if (ElementBase* w = getWindowElement(true)) {
      out.setLiveObject(w);
    } else {
      out.setNull();
    }
    return;
  case kWindowBounds: {
    NbCore::Rect r;
    getWindowBounds(r);
    Bounds* b = new Bounds(r.left, r.top, r.right, r.bottom);
    out.setLiveObject(b);
    b->release();
    return;
  }
  default:
    if (isPropertyValid(id)) {
      if (const Variant* v = fValues.lookup(id)) {
        out = *v;
      }
    } else {
      fetchPropertyValue(id, out);
    }
    return;
  }
}

bool ElementBase::hasPropertyValue(uint32_t id) {
  auto defined = [&](uint32_t which) {
    const Variant* v = fValues.lookup(which);
    return v && !v->isUndefined();
  };
  switch (id) {
  case kBounds:
    if (fKindFlags & kKindBoundsObject) {
      return IsCompleteBounds(fBoundsObject);
    }
    return defined(kLocation) && defined(kSize);
  case kChildren:
  case kGraphics:
  case kName:
  case kParent:
  case kWindow:
  case kWindowBounds: return true;
  case kFrameBounds: return IsCompleteBounds(fValues.find(kFrameBounds).getLiveObject());
  case kFrameLocation: return MemberDefined(fValues.find(kFrameBounds).getLiveObject(), "left");
  case kFrameSize: return MemberDefined(fValues.find(kFrameBounds).getLiveObject(), "width");
  case kLocation:
  case kSize:
    if (fKindFlags & kKindBoundsObject) {
      return MemberDefined(fBoundsObject, id == kLocation ? "left" : "width");
    }
    return defined(id);
  case kType: return defined(kType) || hasWidget();
  default: return defined(id);
  }
}

bool ElementBase::setPropertyValue(uint32_t id, const Variant& value, bool markModified, bool* changed) {
  const uint32_t state = fPropertyStates.find(id);
  Variant current;
  if (!(state & kStateVolatile) && !(state & kStateInvalid)) {
    getPropertyValue(id, current);
  }
  const bool differs = !sameValue(value, current);
  if (changed) {
    *changed = differs;
  }
  bool result = false;
  if (differs) {
    result = markModified;
    switch (id) {
    case kName:
      fName = toText(value);
      if (fParent) {
        Array arguments;
        arguments[0] = Variant(fName);
        arguments[1].setLiveObject(this);
        Variant ignored;
        fParent->call(kAddName, arguments, ignored, nullptr);
      }
      break;
    case kType:
      fTypeName = toText(value);
      fValues.set(kType, value);
      setTypeName(fTypeName);
      result = false;
      break;
    case kBounds:
      if (fKindFlags & kKindBoundsObject) {
        LiveObject* next = value.getLiveObject();
        if (next) {
          next->addRef();
        }
        if (fBoundsObject) {
          fBoundsObject->release();
        }
        fBoundsObject = next;
        break;
      }
      fValues.set(id, value);
      break;
    default: fValues.set(id, value); break;
    }
    logProperty(id, value);
    if (!(state & kStateVolatile)) {
      setPropertyValid(id, true);
    }
  }
  if (isPropertyUnmodified(id)) {
    setPropertyUnmodified(id, !result);
  }
  return result;
}

void ElementBase::fetchPropertyValue(uint32_t id, Variant& out) {
  if (UIElementProperties* group = GroupFor(*this, id)) {
    group->fetchFromWidget(this, id, out);
  }
}

void ElementBase::rereadProperty(uint32_t id) {
  Variant v;
  fetchPropertyValue(id, v);
  if (!v.isUndefined()) {
    setPropertyValue(id, v, false, nullptr);
  }
}

bool ElementBase::refreshPropertyChanged(uint32_t id) {
  Variant fresh;
  fetchPropertyValue(id, fresh);
  Variant old;
  const bool arrays = fresh.getType() == Variant::kArray && isPropertyValid(id);
  if (arrays) {
    getPropertyValue(id, old);
  }
  bool changed = false;
  setPropertyValue(id, fresh, false, &changed);
  if (arrays && old.getType() == Variant::kArray) {
    Array a, b;
    fresh.getArray(a);
    old.getArray(b);
    changed = a.length() != b.length();
    for (uint32_t i = 0; !changed && i < a.length(); ++i) {
      changed = !sameValue(a[i], b[i]);
    }
  }
  return changed;
}

void ElementBase::reapplyProperty(uint32_t id) {
  if (!isPropertyUnmodified(id)) {
    return;
  }
  UIElementProperties* group = GroupFor(*this, id);
  Variant value;
  if (group) {
    getPropertyValue(id, value);
  }
  if (!group || value.isUndefined()) {
    setPropertyUnmodified(id, false);
    return;
  }
  setPropertyUnmodified(id, group->applyToWidget(this, id, value));
}

int32_t ElementBase::applyProperties(bool all) {
  std::vector<uint32_t> ids;
  ids.reserve(128); // an element's members, in one block
  enumerateIDs(ids, 0x20ff0000);
  if (fKindFlags & kKindWindow) {
    ids.push_back(kFrameBounds);
  }
  for (uint32_t id : ids) {
    if (!isPropertyUnmodified(id) || (all && hasPropertyValue(id))) {
      if (UIElementProperties* group = GroupFor(*this, id)) {
        Variant value;
        getPropertyValue(id, value);
        setPropertyUnmodified(id, group->applyToWidget(this, id, value));
      }
    }
  }
  return 0;
}

void ElementBase::resetPropertyStates() {
  std::vector<uint32_t> ids;
  enumerateIDs(ids, 0x20ff0000);
  if (!(fKindFlags & kKindBoundsObject)) {
    std::erase(ids, kBounds);
  }
  if (fKindFlags & kKindWindow) {
    ids.push_back((fKindFlags & kKindBoundsObject) ? kFrameBounds : kFrameSize);
  }
  for (uint32_t id : ids) {
    if (!hasPropertyValue(id)) {
      setPropertyValid(id, false);
    }
  }
}

void ElementBase::initializeProperties() {
  const ElementList children = fChildList;
  for (int32_t i = 0; i < children.size(); ++i) {
    children[i]->initializeProperties();
  }
  Variant given;
  get(kCreationProperties, given, nullptr);
  if (given.getScriptObject()) {
    NbCore::HashTable table;
    if (!given.getObjectProperties(table, 0x64010000, nullptr)) {
      return;
    }
    std::vector<String> keys;
    table.getKeys(keys);
    for (const String& key : keys) {
      fCreationProperties[key] = *table.find(key, false);
    }
  } else if (LiveObject* live = given.getLiveObject()) {
    std::vector<String> names;
    live->enumerate(names);
    for (const String& name : names) {
      Variant v;
      if (getMemberByName(live, name, v) != 0) {
        return;
      }
      fCreationProperties[name] = v;
    }
  }
  if (fName.empty()) {
    if (const Variant* name = fCreationProperties.find("name", false)) {
      setPropertyValue(kName, *name, false, nullptr);
      fCreationFlags |= kCreatedWithName;
    }
  }
  if (!(fCreationFlags & kCreatedWithStyle) && fCreationProperties.find("style", false)) {
    fCreationFlags |= kCreatedWithStyle;
  }
  if (!(fCreationFlags & kCreatedWithTheme) && fCreationProperties.find("theme", false)) {
    fCreationFlags |= kCreatedWithTheme;
  }
}

// Dispatch -----------------------------------------------------------------------------------

int32_t ElementBase::get(uint32_t id, Variant& result, NbCore::Error* error) {
  if ((fKindFlags & kKindHiddenIds) && fHiddenIds.hasKey(id)) {
    result.doErase();
    return setError(kErrNotAvailable, id, error, false);
  }
  return LiveObject::get(id, result, error);
}

void ElementBase::reapplyToDescendants() {
  const ElementList children = fChildList;
  for (int32_t i = 0; i < children.size(); ++i) {
    ElementBase* child = children[i];
    child->reapplyProperty((child->fKindFlags & kKindBoundsObject) ? kBounds : kLocation);
    if (child->fKindFlags & (kKindContainer | kKindWindow)) {
      child->reapplyToDescendants();
    }
  }
}

int32_t ElementBase::put(uint32_t id, const Variant& value, NbCore::Error* error) {
  if ((fKindFlags & kKindHiddenIds) && fHiddenIds.hasKey(id)) {
    return setError(kErrNotAvailable, id, error, false);
  }
  if ((fKindFlags & kKindReadOnlyIds) && fReadOnlyIds.hasKey(id)) {
    return setError(kErrReadOnlyMember, id, error, false);
  }
  const bool plainContainer = (fKindFlags & (kKindContainer | kKindWindow)) == kKindContainer;
  if ((id == kLocation || id == kBounds) && plainContainer) {
    const int32_t code = LiveObject::put(id, value, error);
    if (code == 0) {
      reapplyToDescendants();
    }
    return code;
  }
  if (id == kEnabled && (fKindFlags & kKindContainer)) {
    const bool enable = value.getBool();
    Variant now;
    get(kEnabled, now, nullptr);
    const bool enabled = FlagOf(now);
    if (enabled && !enable) {
      return enableChildren(false, error);
    }
    if (!enabled && enable) {
      return enableChildren(true, error);
    }
    return 0;
  }
  return LiveObject::put(id, value, error);
}

int32_t ElementBase::enableChildren(bool enable, NbCore::Error* error) {
  const int32_t code = LiveObject::put(kEnabled, Variant(enable), error);
  if (code != 0) {
    return code;
  }
  const ElementList children = fChildList;
  if (!enable) {
    fDisabledStates.setSize(children.size());
    for (int32_t i = 0; i < children.size(); ++i) {
      if (i >= fDisabledStates.size()) {
        return setError(kErrListChanged, kEnabled, error, false);
      }
      ElementBase* child = children[i];
      Variant was;
      if (const int32_t c = child->get(kEnabled, was, error)) {
        return c;
      }
      const bool on = FlagOf(was);
      fDisabledStates.set(i, on ? 1 : 0);
      if (on) {
        if (const int32_t c = child->put(kEnabled, Variant(false), error)) {
          return c;
        }
      }
    }
    return 0;
  }
  if (!fDisabledStates.empty()) {
    const NbCore::SimpleArray<uint8_t> states = fDisabledStates;
    for (int32_t i = 0; i < states.size() && i < children.size(); ++i) {
      if (states[i]) {
        if (const int32_t c = children[i]->put(kEnabled, Variant(true), error)) {
          return c;
        }
      }
    }
    fDisabledStates.clear();
  }
  return 0;
}

int32_t ElementBase::call(uint32_t id, const Array& arguments, Variant& result, NbCore::Error* error) {
  if ((fKindFlags & kKindHiddenIds) && fHiddenIds.hasKey(id)) {
    result.doErase();
    return setError(kErrNotAvailable, id, error, false);
  }
  const bool plainContainer = (fKindFlags & (kKindContainer | kKindWindow)) == kKindContainer;
  if (plainContainer && id == kHide && fHiddenStates.empty()) {
    const ElementList children = fChildList;
    fHiddenStates.setSize(children.size());
    for (int32_t i = 0; i < children.size(); ++i) {
      Variant visible;
      if (const int32_t c = children[i]->get(kVisible, visible, error)) {
        return c;
      }
      const bool on = FlagOf(visible);
      fHiddenStates.set(i, on ? 1 : 0);
      if (on) {
        Variant ignored;
        if (const int32_t c = children[i]->call(kHide, Array(), ignored, error)) {
          return c;
        }
      }
    }
  } else if (plainContainer && id == kShow && !fHiddenStates.empty()) {
    const ElementList children = fChildList;
    const NbCore::SimpleArray<uint8_t> states = fHiddenStates;
    for (int32_t i = 0; i < states.size() && i < children.size(); ++i) {
      if (states[i]) {
        Variant ignored;
        if (const int32_t c = children[i]->call(kShow, Array(), ignored, error)) {
          return c;
        }
      }
    }
    fHiddenStates.clear();
  }
  return LiveObject::call(id, arguments, result, error);
}

} // namespace Wendlin
