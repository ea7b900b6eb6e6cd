//===- wendlin/types/CustomElement.cpp - Controls a script or host draws --===//

#include "wendlin/types/CustomElement.h"

#include "wendlin/properties/ComponentProperties.h"
#include "wendlin/properties/ControlProperties.h"
#include "wendlin/properties/GeometryProperties.h"
#include "wendlin/properties/TextProperties.h"
#include "wendlin/support/RuntimeError.h"

namespace Wendlin {

using NbCore::Array;
using NbCore::LiveComponent;
using NbCore::String;

namespace {

// Builds elements whose property groups are chosen by testing bits of their kind flags. A
// prototype registers its class and types, and its createElement makes instances that start from
// its flags. Either way setUpGroups attaches the groups shared by the process, adds a container
// group if the flags ask for one, and ends in setTypeName, which makes the groups that depend on
// the type. The shared groups are counted without a lock, so elements must be made and destroyed
// on one thread.
constexpr uint32_t kCustomBaseFlags = 0x404;

struct Shared {
  int32_t live = 0;
  ComponentProperties* component = nullptr;
  DisplayProperties* display = nullptr;
  GeometryProperties* geometry = nullptr;
};

Shared& SharedGroups() {
  static Shared shared;
  return shared;
}

WidgetCreator& RegisteredCreator() {
  static WidgetCreator creator = nullptr;
  return creator;
}

/// The bits "Custom" adds to 0x404 for a type.
uint32_t TypeBits(const String& type) {
  if (type == String("customView")) {
    // With 0x404 this makes 0xE04, from which setTypeName adds a control group (0x4) and an image
    // group (0x200).
    return 0xA00;
  }
  if (type == String("customButton")) {
    // Together 0x18F4C: control (0x4), text (0x40), image (0x200) and, through 0x10000 without
    // 0x20000 or 0x40000, a boolean value.
    return 0x18B48;
  }
  if (type == String("customBoundedValue")) {
    // Together 0x48D04: control and, through 0x40000, a number value, but neither text nor image.
    return 0x48900;
  }
  return 0;
}

} // namespace

CustomElement::CustomElement(WidgetCreator creator)
    : ElementBase(String("Custom"), String("customView"), String(), kCustomBaseFlags, nullptr, "onClick", creator) {
  setUpGroups();
  registerElementClass(getClassName(), this);
  for (const char* type : {"customBoundedValue", "customButton", "customView"}) {
    defineType(String(type), getClassName(), nullptr, nullptr);
  }
}

CustomElement::CustomElement(const String& className, const String& typeName, uint32_t kindFlags,
                             NbCore::Listener* listener)
    : ElementBase(className, typeName, String(), kindFlags, nullptr, "", RegisteredCreator()) {
  setUpGroups();
  registerElementClass(getClassName(), this);
  defineType(typeName, getClassName(), listener, nullptr);
}

CustomElement::CustomElement(const String& className, const String& typeName, uint32_t kindFlags,
                             ElementBase* parent, const Array& arguments)
    : ElementBase(className, typeName, String(), kindFlags, parent, "", nullptr) {
  if (putElementArgument(0, arguments)) {
    initializeProperties();
  }
  setUpGroups();
}

CustomElement::~CustomElement() {
  logMessage(String("Begin destruction"));
  dropTypeGroups();
  Shared& shared = SharedGroups();
  removeComponent(shared.display);
  removeComponent(shared.geometry);
  if (fContainer) {
    removeComponent(fContainer);
    fContainer = nullptr;
  }
  removeComponent(shared.component);
  // The shared groups are off this element by now. At zero the references from their creation are
  // given up and the pointers cleared, so that a later first element makes fresh groups.
  if (--shared.live == 0) {
    shared.component->release();
    shared.display->release();
    shared.geometry->release();
    shared = Shared{};
  }
}

// The element that finds the count at 0 makes the shared groups, and their defaults are put
// through it. Prototypes are counted like instances.
void CustomElement::setUpGroups() {
  Shared& shared = SharedGroups();
  if (shared.live++ == 0) {
    shared.component = new ComponentProperties;
    shared.display = new DisplayProperties;
    shared.geometry = new GeometryProperties;
    shared.component->initDefaults(this);
    shared.display->initDefaults(this);
    shared.geometry->initDefaults(this);
  }
  addComponent(shared.component);
  if (getKindFlags() & kKindContainer) {
    fContainer = new ContainerProperties;
    addComponent(fContainer);
    fContainer->release();
    // Its layout manager is put through the group just added.
    fContainer->initDefaults(this);
  }
  addComponent(shared.geometry);
  addComponent(shared.display);
  setTypeName(typeName());
}

// Null fields are skipped, so the first setTypeName of a new element can call this before it has
// any type group.
void CustomElement::dropTypeGroups() {
  for (LiveComponent** field : {&fControl, &fImage, &fText, &fTextSelect, &fValue}) {
    if (*field) {
      removeComponent(*field);
      *field = nullptr;
    }
  }
}

// The group must derive from UIElementProperties, as the cast is unchecked. The field only
// remembers the group for dropTypeGroups and holds no reference of its own.
void CustomElement::addOwnGroup(LiveComponent*& field, LiveComponent* group) {
  static_cast<UIElementProperties*>(group)->initDefaults(this);
  field = group;
  addComponent(group);
  // The attachment keeps the group; removing it frees it.
  group->release();
}

void CustomElement::setTypeName(const String& type) {
  dropTypeGroups();
  if (getClassName() == String("Custom")) {
    setKindFlags(kCustomBaseFlags | TypeBits(type));
  }
  const uint32_t flags = getKindFlags();
  if (flags & 0x4) {
    addOwnGroup(fControl, new ControlProperties);
  }
  if (flags & 0x40) {
    addOwnGroup(fText, new TextProperties);
  }
  if (flags & 0x1000) {
    addOwnGroup(fTextSelect, new TextSelectProperties);
  }
  if (flags & 0x200) {
    addOwnGroup(fImage, new ImageProperties);
  }
  // One field holds the value group, so a number value wins when the flags also carry 0x10000.
  if (flags & (0x20000 | 0x40000)) {
    addOwnGroup(fValue, new ValueProperties);
  } else if (flags & 0x10000) {
    addOwnGroup(fValue, new BoolValueProperties);
  }
}

ElementBase* CustomElement::createElement(ElementBase* parent, const String& typeName, const Array& arguments) {
  return new CustomElement(getClassName(), typeName, getKindFlags(), parent, arguments);
}

void CustomElement::setRegisteredClassCreator(WidgetCreator creator) {
  RegisteredCreator() = creator;
}

WidgetCreator CustomElement::registeredClassCreator() {
  return RegisteredCreator();
}

// Only bit 0x1 changes the starting flags; the others add to them. Options 0x2 | 0x10 give 0x400 |
// 0x4 | 0x40000 = 0x40404, hence a control and a number value group. No option gives 0x200, so a
// registered type gets no image group.
uint32_t CustomElement::kindFlagsForOptions(uint32_t options) {
  uint32_t flags = (options & 0x1) ? 0xC02 : 0x400;
  if (options & 0x2) {
    flags |= 0x4;
  }
  if (options & 0x4) {
    flags |= 0x40;
  }
  if (options & 0x8) {
    flags |= 0x1000;
  }
  if (options & 0x10) {
    flags |= 0x40000;
  }
  if (options & 0x20) {
    flags |= 0x10000;
  }
  return flags;
}

int32_t CustomElement::liveCount() {
  return SharedGroups().live;
}

// Registering a custom type makes its prototype, so it lives with the
// custom element rather than with the rest of the element registry.
int32_t ElementBase::registerCustomType(const String& className, const String& type, uint32_t options,
                                        NbCore::Listener* listener, NbCore::Error* error) {
  // Only a RuntimeError becomes a return code; any other exception passes on to the caller.
  try {
    // Refused before the prototype is made: a prototype registers its
    // class before its type.
    if (isTypeRegistered(type, String("*"))) {
      throw RuntimeError(kErrTypeRegistered, NbCore::Variant(type));
    }
    // The registry keeps the prototype.
    (new CustomElement(className, type, CustomElement::kindFlagsForOptions(options), listener))->release();
    return 0;
  } catch (const RuntimeError& e) {
    if (error) {
      *error = e;
    }
    return e.getCode();
  }
}

} // namespace Wendlin
