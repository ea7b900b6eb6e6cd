//===- wendlin/properties/ComponentProperties.cpp - Structural groups -----===//

#include "wendlin/properties/ComponentProperties.h"

#include "wendlin/element/ElementBase.h"
#include "wendlin/element/ElementMemberIDs.h"
#include "wendlin/element/FrameworkInfo.h"
#include "wendlin/geometry/GeometryValues.h"
#include "wendlin/layout/LayoutManager.h"
#include "wendlin/support/RuntimeError.h"
#include "wendlin/support/ValueRoutines.h"
#include "wendlin/support/WendlinObject.h"

namespace Wendlin {

using NbCore::Array;
using NbCore::Error;
using NbCore::LiveObject;
using NbCore::MemberID;
using NbCore::String;
using NbCore::Variant;

namespace {

// Implements three groups of scriptable element members, each backed by a row table and by
// overrides that serve the members by ID. The get, put and call overrides resolve the owner to its
// ElementBase and return an error code when there is none. Puts then run inside guardDispatch,
// because bad values are reported by throwing; a case first normalises a copy of the value, and
// UIElementProperties stores it. A container answers unset layout members with framework defaults
// and changes its child list through virtual hooks. Child names live in the element's childNames
// object, while each ChildnameProperties instance keeps its own row table for them.
constexpr uint32_t kAlignment = MemberID("alin");
constexpr uint32_t kHelpTip = MemberID("htip");
constexpr uint32_t kIndent = MemberID("indt");
constexpr uint32_t kToSource = MemberID("2src");
constexpr uint32_t kAdd = MemberID("add ");
constexpr uint32_t kAlignChildren = MemberID("alch");
constexpr uint32_t kLayout = MemberID("laot");
constexpr uint32_t kMargins = MemberID("mrgn");
constexpr uint32_t kOrientation = MemberID("ornt");
constexpr uint32_t kRemove = MemberID("remv");
constexpr uint32_t kSpacing = MemberID("spcg");
constexpr uint32_t kFind = MemberID("find");

using MemberIDs::kBounds;
using MemberIDs::kChildren;
using MemberIDs::kCreationProperties;
using MemberIDs::kEnabled;
using MemberIDs::kName;
using MemberIDs::kParent;
using MemberIDs::kType;
using MemberIDs::kWindow;

// A row holds the script name, the member ID, the access kind and a type text; the row with the
// null name ends the table. The kName row has an empty name and an internal kind, so code asks for
// it by ID, as getChildName does.
const NbCore::LivePropertyInfo kComponentRows[] = {
    {"alignment", kAlignment, kMemberReadWrite, "string;;;center"},
    {"children", kChildren, kMemberReadOnly, "object;;;;true"},
    {"properties", kCreationProperties, kMemberReadWrite, "object"},
    {"enabled", kEnabled, kMemberReadWrite, "boolean;;;true"},
    {"helpTip", kHelpTip, kMemberReadWrite, "string"},
    {"indent", kIndent, kMemberReadWrite, "number;0;;0"},
    {"parent", kParent, kMemberReadOnly, "object"},
    {"window", kWindow, kMemberReadOnly, "object"},
    {"toSource", kToSource, kMemberMethod, "string"},
    {"type", kType, kMemberReadWrite, "string"},
    {"", kName, kMemberInternalReadOnly, nullptr},
    {nullptr, 0, 0, nullptr}};
SharedPropertyManager gComponentShared{kComponentRows};

// "children" uses the same ID as in kComponentRows, here as a second name, and both groups answer
// it with a ChildrenArray over the element.
const NbCore::LivePropertyInfo kContainerRows[] = {
    {"add", kAdd, kMemberMethod, "object,type:string,bounds:object,optional:any"},
    {"alignChildren", kAlignChildren, kMemberReadWrite, "string;;;center"},
    {"children", kChildren, kMemberSecondName, "object;;;;true"},
    {"layout", kLayout, kMemberReadWrite, "LayoutManager"},
    {"margins", kMargins, kMemberReadWrite, "number"},
    {"orientation", kOrientation, kMemberReadWrite, "string"},
    {"remove", kRemove, kMemberMethod, "undefined,index:number"},
    {"spacing", kSpacing, kMemberReadWrite, "number"},
    {nullptr, 0, 0, nullptr}};
SharedPropertyManager gContainerShared{kContainerRows};

// These rows serve twice: for the shared manager, and as the starting content of each group's own
// fRows, to which call adds child names.
const NbCore::LivePropertyInfo kChildnameRows[] = {{"", MemberIDs::kAddName, kMemberInternalMethod, nullptr},
                                                   {"", MemberIDs::kRemoveName, kMemberInternalMethod, nullptr},
                                                   {nullptr, 0, 0, nullptr}};
SharedPropertyManager gChildnameShared{kChildnameRows};



// Wraps a newly made object and gives up the maker's reference, so that the Variant's own
// reference keeps it alive. Pass only a reference that the caller owns; a borrowed pointer would
// be released once too often.
Variant LiveValue(LiveObject* object) {
  Variant v;
  v.setLiveObject(object);
  object->release();
  return v;
}

} // namespace

// ComponentProperties ------------------------------------------------------------------------

ComponentProperties::ComponentProperties() : UIElementProperties("ComponentProperties", gComponentShared) {}

void ComponentProperties::initDefaults(LiveObject*) {
  setDefault(kEnabled, Variant(true));
  setDefault(kHelpTip, Variant(String()));
}

// Children, parent, window, type and name are worked out from the element at each read; other IDs
// go to the base group.
int32_t ComponentProperties::get(LiveObject* owner, uint32_t id, Variant& result, Error* error) {
  ElementBase* element = elementOf(owner);
  if (!element) {
    result.doErase();
    return noElement(owner, id, error);
  }
  switch (id) {
  case kChildren:
    result.doErase();
    return guardDispatch(*owner, id, error, [&] {
      // A new array object is made for each read, so two reads of "children" give two different
      // objects.
      auto* children = new ChildrenArray(element);
      result = LiveValue(children);
      return 0;
    });
  case kParent:
    // Null is set first, so an element without a container reads as null and not as undefined. The
    // window case does the same.
    result.setNull();
    if (ElementBase* parent = element->getContainer()) {
      result.setLiveObject(parent);
    }
    return 0;
  case kWindow:
    result.setNull();
    if (ElementBase* window = element->getWindowElement(false)) {
      result.setLiveObject(window);
    }
    return 0;
  case kType: result.setString(element->typeName()); return 0;
  case kName: result.setString(element->elementName()); return 0;
  default: return UIElementProperties::get(owner, id, result, error);
  }
}

// Text, and whatever toArray can't turn into an array, ends up as a string; otherwise the first
// two entries become names. Errors are thrown, so a caller needs a guard, as put has with
// guardDispatch.
void ComponentProperties::normalizeAlignment(Variant& value, Error*) {
  Array entries;
  if (value.getType() == Variant::kString || !toArray(value, entries)) {
    value.setString(value.toString());
    return;
  }
  if (entries.length() < 2) {
    throw RuntimeError(kErrBadValue, value);
  }
  WendlinObject* wendlin = WendlinObject::current();
  Variant values;
  // The Alignment object is fetched before the entries are looked at, so a pair made of two
  // strings also fails with kErrNoObject when it can't be had.
  if (!wendlin || wendlin->getProperty(String("Alignment"), values, nullptr) != 0 || !values.getLiveObject()) {
    throw RuntimeError(kErrNoObject);
  }
  // This pointer is borrowed from values, which therefore has to outlive the loop.
  LiveObject* names = values.getLiveObject();
  for (uint32_t i = 0; i < 2; ++i) {
    Variant& entry = entries[i];
    if (entry.getType() == Variant::kString) {
      continue;
    }
    const double number = entry.doGetDouble();
    // A NaN is the one number that differs from itself; it is refused here, before the conversion
    // to an integer code.
    if (entry.getType() != Variant::kNumber || number != number) {
      throw RuntimeError(kErrBadValue, entry);
    }
    // The number doubles as a member ID in the Alignment object, and the member found must hold
    // that same number. For 2, the member with ID 2 equals 2 and its name "BOTTOM" replaces the
    // entry. For 2.5, the integer code names a member whose whole value can't equal 2.5, so the
    // entry is refused.
    const uint32_t code = static_cast<uint32_t>(entry.getInteger());
    Variant member;
    String name;
    if (names->get(code, member, nullptr) != 0 || member.doGetDouble() != number ||
        names->getNameForID(code, name, 0x10000) != 0) {
      throw RuntimeError(kErrBadValue, entry);
    }
    entry.setString(name);
  }
  // The value is replaced only after both entries have passed; a throw in the loop leaves it as it
  // came.
  value.setArray(entries);
}

// Each case adjusts the copy in stored, and the base put at the end keeps that copy. Members
// derived from the element itself are refused, whatever the value.
int32_t ComponentProperties::put(LiveObject* owner, uint32_t id, const Variant& value, Error* error) {
  ElementBase* element = elementOf(owner);
  if (!element) {
    return noElement(owner, id, error);
  }
  return guardDispatch(*owner, id, error, [&]() -> int32_t {
    Variant stored = value;
    switch (id) {
    case kChildren:
    case kParent:
    case kWindow:
    case kName: return kErrNotAvailable;
    case kAlignment: normalizeAlignment(stored, error); break;
    case kCreationProperties: {
      LiveObject* live = toLiveObject(value);
      if (!live) {
        return kErrWrongKind;
      }
      // LiveValue drops the reference that toLiveObject handed over, leaving the one in stored.
      stored = LiveValue(live);
      break;
    }
    case kEnabled: stored.setBool(value.getBool()); break;
    // Null clears the tip to an empty string instead of storing the text form of null.
    case kHelpTip: stored.setString(value.isNull() ? String() : value.toString()); break;
    case kIndent: {
      const double number = toNumber(value, true);
      // Only whole numbers pass: 12 survives the trip through int64_t unchanged, while 12.5 comes
      // back as 12 and is thrown out.
      if (number != static_cast<double>(static_cast<int64_t>(number))) {
        throw RuntimeError(kErrOutOfRange, value);
      }
      stored.setDouble(number);
      break;
    }
    case kType: {
      // The type can be set just once, and only before a widget exists, since the widget has been
      // made for the type the element had.
      if (element->hasPropertyValue(kType) || element->widget()) {
        throw RuntimeError(kErrGeneral, Variant(String("Can not redefine an element's type")));
      }
      // The element takes the stored type as its type name.
      stored.setString(value.toString());
      break;
    }
    default: break;
    }
    return UIElementProperties::put(owner, id, stored, error);
  });
}

// "toSource" is the one method of this group. It joins the type name and whatever writeProperties
// appends to the text: a type "button" with the properties "a:1" gives "button { a:1 }".
int32_t ComponentProperties::call(LiveObject* owner, uint32_t id, const Array& arguments, Variant& result,
                                  Error* error) {
  result.doErase();
  if (id != kToSource) {
    return owner ? owner->setError(kErrUnknownMethod, id, error, false) : kErrUnknownMethod;
  }
  ElementBase* element = elementOf(owner);
  if (!element) {
    return noElement(owner, id, error);
  }
  (void)arguments;
  Variant type;
  get(owner, kType, type, nullptr);
  String text = type.toString() + String(" { ");
  element->writeProperties(text);
  text += String(" }");
  result.setString(text);
  return 0;
}

// Without a widget, or for another ID, out keeps what the caller put into it.
void ComponentProperties::fetchFromWidget(LiveObject* owner, uint32_t id, Variant& out) {
  UIWidget* widget = nativeWidgetOf(owner);
  if (widget && id == kEnabled) {
    out.setBool(widget->isEnabled());
  }
}

// False means that there is no native widget to take the value. With a widget the answer is true,
// also for members such as "indent" that have no widget call here.
bool ComponentProperties::applyToWidget(LiveObject* owner, uint32_t id, const Variant& value) {
  UIWidget* widget = nativeWidgetOf(owner);
  if (!widget) {
    return false;
  }
  if (id == kEnabled) {
    widget->setEnabled(value.getBool());
  } else if (id == kHelpTip) {
    widget->setHelpTip(value.toString());
  }
  return true;
}

// ContainerProperties ------------------------------------------------------------------------

ContainerProperties::ContainerProperties() : UIElementProperties("ContainerProperties", gContainerShared) {}

// The manager is put on the element itself and not set as a group default, because each
// AutoLayoutManager is built for one particular element.
void ContainerProperties::initDefaults(LiveObject* owner) {
  if (ElementBase* element = elementOf(owner)) {
    element->put(kLayout, LiveValue(new AutoLayoutManager(element)), nullptr);
  }
}

// A stored value wins. When the base group yields undefined, the default is asked from
// FrameworkInfo at that moment and returned without being stored, so the next read asks again.
int32_t ContainerProperties::get(LiveObject* owner, uint32_t id, Variant& result, Error* error) {
  ElementBase* element = elementOf(owner);
  if (!element) {
    result.doErase();
    return noElement(owner, id, error);
  }
  if (id == kChildren) {
    auto* children = new ChildrenArray(element);
    result = LiveValue(children);
    return 0;
  }
  if (const int32_t code = UIElementProperties::get(owner, id, result, error)) {
    return code;
  }
  if (result.isUndefined()) {
    const FrameworkInfo& info = FrameworkInfo::get();
    String text;
    switch (id) {
    case kAlignChildren:
      info.getDefaultAlignChildren(*element, text);
      result.setString(text);
      break;
    case kMargins: {
      int32_t l = 0, t = 0, r = 0, b = 0;
      info.getDefaultMargins(*element, l, t, r, b);
      // The four sides are made unsigned first because toScriptRect converts them in place as
      // unsigned values; Margins then takes them back as signed ones.
      uint32_t x = clampToUnsigned(l), y = clampToUnsigned(t), w = clampToUnsigned(r), h = clampToUnsigned(b);
      toScriptRect(x, y, w, h);
      result = LiveValue(new Margins(static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(w),
                                     static_cast<int32_t>(h)));
      break;
    }
    case kOrientation:
      info.getDefaultOrientation(*element, text);
      result.setString(text);
      break;
    case kSpacing: {
      int32_t rows = 0, columns = 0;
      info.getDefaultSpacing(*element, rows, columns);
      uint32_t first = clampToUnsigned(rows), second = clampToUnsigned(columns);
      toScriptSize(first, second);
      Variant orientation;
      // This read comes back through the element's get, so an orientation that was never set
      // arrives here as the framework's default.
      element->get(kOrientation, orientation, nullptr);
      // The orientation picks which number of the pair is the spacing, and letter case doesn't
      // matter. If the converted pair is 10 and 5, "Row" or an undefined orientation gives 10 and
      // "column" gives 5.
      const bool row = orientation.isUndefined() || orientation.toString().toLower().cmp("row") == 0;
      result.setInteger(row ? first : second);
      break;
    }
    default: break;
    }
  }
  // Stored margins and margins just built from the defaults both pass here, so either kind is tied
  // to this element and member before the caller gets it.
  if (id == kMargins) {
    if (LiveObject* margins = result.getLiveObject()) {
      margins->setAutostore(element, kMargins);
    }
  }
  return 0;
}

// Values are brought into their stored form here. Orientation names are kept as text without a
// check against known names.
int32_t ContainerProperties::put(LiveObject* owner, uint32_t id, const Variant& value, Error* error) {
  ElementBase* element = elementOf(owner);
  if (!element) {
    return noElement(owner, id, error);
  }
  return guardDispatch(*owner, id, error, [&]() -> int32_t {
    Variant stored = value;
    switch (id) {
    case kChildren: return kErrNotAvailable;
    case kAlignChildren: {
      Array entries;
      if (value.getType() == Variant::kString || !toArray(value, entries)) {
        stored.setString(value.toString());
        break;
      }
      // An array must have exactly two entries, and each is stored as text. A single string takes
      // the branch above and stays a string.
      if (entries.length() != 2) {
        throw RuntimeError(kErrBadValue, value);
      }
      entries[0] = Variant(entries[0].toString());
      entries[1] = Variant(entries[1].toString());
      stored.setArray(entries);
      break;
    }
    case kLayout:
      // Accepted are null, a live object, or a script object that isn't a function; a number or a
      // string ends in kErrNotAnObject.
      if (!value.isNull() && !value.getLiveObject() &&
          !(value.getScriptObject() && !value.getScriptObject()->isFunction())) {
        return kErrNotAnObject;
      }
      break;
    case kMargins: {
      Variant current;
      element->getPropertyValue(kMargins, current);
      LiveObject* given = value.getLiveObject();
      // Assigning the margins object that is already stored copies it with the copy constructor;
      // other input is interpreted by the constructor that takes a Variant. Either way the element
      // stores a new Margins object and not the one given.
      auto* margins = given && given == current.getLiveObject() && given->getAs(kMarginsID)
                          ? new Margins(*static_cast<Margins*>(given->getAs(kMarginsID)))
                          : new Margins(value);
      stored = LiveValue(margins);
      break;
    }
    case kOrientation: stored.setString(value.toString()); break;
    case kSpacing: stored.setInteger(value.getInteger()); break;
    default: break;
    }
    return UIElementProperties::put(owner, id, stored, error);
  });
}

// Called by "add" once the child is fully set up. The index -1 names no particular position in the
// list.
void ContainerProperties::insertChild(ElementBase& element, ElementBase* child) {
  element.insertChild(child, -1);
}

void ContainerProperties::removeChild(ElementBase& element, ElementBase* child) {
  element.removeChild(child);
}

// A child whose name is undefined gives an empty string.
String ContainerProperties::getChildName(ElementBase* child) {
  Variant name;
  child->get(kName, name, nullptr);
  return name.isUndefined() ? String() : name.toString();
}

// Asked by "add" before anything is created; a derived group can override it to allow other types.
bool ContainerProperties::acceptsChildType(ElementBase& element, const String& type) {
  return element.isGenericType(type);
}

namespace {

/// The index of child among element's children; -1 when it is none.
int32_t IndexOf(ElementBase& element, LiveObject* child) {
  // Children are compared by identity, after conversion to LiveObject so that both pointers have
  // the same type. Grandchildren aren't searched.
  const ElementList& children = element.getChildren();
  for (int32_t i = 0; i < children.size(); ++i) {
    if (static_cast<LiveObject*>(children[i]) == child) {
      return i;
    }
  }
  return -1;
}

} // namespace

// Creates and inserts a child, or finds one by index, object or name and removes it. The result is
// erased at the start, so it stays undefined unless "add" succeeds.
int32_t ContainerProperties::call(LiveObject* owner, uint32_t id, const Array& arguments, Variant& result,
                                  Error* error) {
  result.doErase();
  ElementBase* element = elementOf(owner);
  if (id != kAdd && id != kRemove) {
    return owner ? owner->setError(kErrUnknownMethod, id, error, false) : kErrUnknownMethod;
  }
  if (!element) {
    return noElement(owner, id, error);
  }
  // Handlers that the new child's set-up runs may release the container.
  Variant hold;
  hold.setLiveObject(element);
  return guardDispatch(*owner, id, error, [&]() -> int32_t {
    if (id == kAdd) {
      if (!(element->getKindFlags() & kKindContainer)) {
        throw RuntimeError(kErrGeneral, Variant(String(": Can only add() to a container element")));
      }
      if (arguments.length() == 0) {
        throw RuntimeError(503);
      }
      String type, resource;
      // The first argument is either a bare type word or a type followed by resource text;
      // hasResource tells the two apart and decides below how the child is filled.
      const bool hasResource = splitTypeWord(arguments[0].toString(), type, resource);
      if (!acceptsChildType(*element, type)) {
        throw RuntimeError(kErrUnknownElementType, Variant(type));
      }
      Array creation;
      if (!hasResource) {
        // Arguments 0 and 1 are the type and the bounds, so creation arguments start at 2:
        // add("button", undefined, "OK") passes on just "OK". With resource text they are left
        // out, as the text describes the child.
        for (uint32_t i = 2; i < arguments.length(); ++i) {
          creation.append(arguments[i]);
        }
      }
      ElementBase* child = element->createChild(type, creation);
      if (!child) {
        return 0;
      }
      // Until it is inserted, the child is ours alone; a failure gives it back.
      try {
        if (hasResource) {
          child->parseResource(resource, error);
        }
        // Children are initialised now only if the container already has its widget; otherwise
        // this step is skipped.
        if (element->hasWidget()) {
          if (const int32_t code = child->initializeChildren(error)) {
            throw RuntimeError(code);
          }
        }
        // Bounds come after the resource text and the initialisation, so an explicit argument is
        // applied last.
        if (!arguments[1].isUndefined()) {
          if (const int32_t code = child->put(kBounds, arguments[1], nullptr)) {
            throw RuntimeError(code, arguments[1]);
          }
        }
      } catch (...) {
        child->release();
        throw;
      }
      // Insertion comes after all steps that can fail in the block above, so a child whose set-up
      // failed doesn't show up in the list.
      insertChild(*element, child);
      result.setLiveObject(child);
      return 0;
    }
    if (arguments.length() == 0) {
      Variant all;
      all.setArray(arguments);
      throw RuntimeError(kErrMissingArgument, all);
    }
    const Variant& which = arguments[0];
    ElementBase* child = nullptr;
    if (which.getType() == Variant::kNumber) {
      // Valid indices run from 0 to the count less one: with three children, 0 to 2.
      const int32_t index = toIntegerInRange(which, 0, element->getChildren().size() - 1);
      child = element->getChildren()[index];
    } else if (LiveObject* live = which.getLiveObject()) {
      const int32_t index = IndexOf(*element, live);
      if (index < 0) {
        throw RuntimeError(kErrBadValue, which);
      }
      child = element->getChildren()[index];
    } else {
      Variant found;
      // A name is first looked up as a member of the container. If that fails, the element's own
      // find method gets the same arguments, and its failure shows as a result without a live
      // object.
      if (getMemberByName(element, which.toString(), found) != 0) {
        Variant ignored;
        found.doErase();
        element->call(kFind, arguments, found, nullptr);
        if (!found.getLiveObject()) {
          throw RuntimeError(kErrBadValue, which);
        }
      }
      if (LiveObject* live = found.getLiveObject()) {
        // The lookup may yield an object that isn't a direct child, such as one deeper in the
        // tree, and that is refused.
        const int32_t index = IndexOf(*element, live);
        if (index < 0) {
          throw RuntimeError(kErrBadValue, which);
        }
        child = element->getChildren()[index];
      }
    }
    if (child) {
      removeChild(*element, child);
      result.doErase();
    }
    return 0;
  });
}

// ChildnameProperties ------------------------------------------------------------------------

ChildnameProperties::ChildnameProperties()
    : UIElementProperties("ChildnameProperties", gChildnameShared), fRows(new NbCore::LivePropertyManager(kChildnameRows)) {
  // Replaces the shared table with one of this instance's own, because the child names registered
  // later belong to a single container.
  fProperties = fRows;
}

ChildnameProperties::~ChildnameProperties() {
  // The base destructor runs after this body, so it must not find a pointer to the deleted table.
  // The texts in fNames are destroyed after the body too, and thus outlive the rows that point at
  // them.
  fProperties = nullptr;
  delete fRows;
}

// The ID goes straight to the childNames object, which holds the children under their names.
int32_t ChildnameProperties::get(LiveObject* owner, uint32_t id, Variant& result, Error* error) {
  result.doErase();
  ElementBase* element = elementOf(owner);
  if (!element) {
    return kErrNotAvailable;
  }
  return element->childNames()->get(id, result, error);
}

// Keeps childNames and fRows in step: childNames maps a name to an ID and a child, and fRows makes
// that ID known as a member of this group.
int32_t ChildnameProperties::call(LiveObject* owner, uint32_t id, const Array& arguments, Variant& result,
                                  Error* error) {
  result.doErase();
  ElementBase* element = elementOf(owner);
  if (!element || (id != MemberIDs::kAddName && id != MemberIDs::kRemoveName)) {
    return kErrUnknownMethod;
  }
  LiveObject* names = element->childNames();
  const String name = arguments[0].toString();
  uint32_t nameID = 0;
  int32_t kind = 0;
  const bool known = names->getIDForName(name, nameID, kind, 0x10000) == 0;
  if (id == MemberIDs::kRemoveName) {
    if (!known) {
      return kErrUnknownMethod;
    }
    // The child is replaced by an undefined value before its ID goes, so the names object no
    // longer refers to it.
    names->put(nameID, Variant(), error);
    names->deleteID(nameID);
    return 0;
  }
  if (known) {
    // Adding a name that is already taken drops the old entry first, so the later child replaces
    // the earlier one.
    names->deleteID(nameID);
  }
  if (const int32_t code = names->createIDForName(name, nameID)) {
    return code;
  }
  if (const int32_t code = names->put(nameID, arguments[1], error)) {
    return code;
  }
  // Removal doesn't take rows out of fRows, so an ID that comes back finds its row and isn't
  // registered twice. New texts go into a deque because push_back there leaves existing strings in
  // place, and with them the addresses that older rows hold.
  if (!fRows->findByID(nameID)) {
    // createIDForName gives only the ID; this second lookup supplies the kind needed for the row.
    names->getIDForName(name, nameID, kind, 0x10000);
    // The table keeps the name's address: the text lives with the group.
    fNames.push_back(name.encode());
    fRows->registerProperty(fNames.back().c_str(), nameID, 0x00FF0000u | static_cast<uint32_t>(kind), nullptr);
  }
  return 0;
}

} // namespace Wendlin
