//===- wendlin/object/UIWorkspace.cpp - The script's workspace ------------===//

#include "wendlin/object/UIWorkspace.h"

#include "wendlin/element/ElementBase.h"
#include "wendlin/element/ElementMemberIDs.h"
#include "wendlin/element/FrameworkInfo.h"
#include "wendlin/geometry/GeometryValues.h"
#include "wendlin/object/WendlinBase.h"
#include "wendlin/support/MemberTables.h"
#include "wendlin/support/RuntimeError.h"
#include "wendlin/support/ValueRoutines.h"
#include "wendlin/widgets/UIWidget.h"

namespace Wendlin {

using NbCore::Array;
using NbCore::Error;
using NbCore::LiveObject;
using NbCore::MemberID;
using NbCore::Rect;
using NbCore::String;
using NbCore::Variant;

namespace {

// The add, remove and findElement codes serve twice: scripts reach call() through them, and the
// same codes are sent on to the window. Changing one therefore changes both sides.
constexpr uint32_t kAddMember = MemberID("add ");
constexpr uint32_t kBoundsMember = MemberID("bnds");
constexpr uint32_t kFindElementMember = MemberID("fdel");
constexpr uint32_t kLocationMember = MemberID("locn");
constexpr uint32_t kNameMember = MemberID("name");
constexpr uint32_t kRemoveMember = MemberID("remv");
constexpr uint32_t kSizeMember = MemberID("size");

// Rows marked read-only are answered in get() and method rows in call(), so a new row also needs a
// case there or it ends in kErrNotAvailable. The null row ends the table and must stay last.
const NbCore::LivePropertyInfo kWorkspaceRows[] = {{"add", kAddMember, kMemberMethod, "object,type:string,title:string,optional:any"},
                                          {"bounds", kBoundsMember, kMemberReadOnly, "Bounds"},
                                          {"findElement", kFindElementMember, kMemberMethod, "object,name:string"},
                                          {"location", kLocationMember, kMemberReadOnly, "Point"},
                                          {"name", kNameMember, kMemberReadOnly, "string"},
                                          {"remove", kRemoveMember, kMemberMethod, "undefined,object"},
                                          {"size", kSizeMember, kMemberReadOnly, "Dimension"},
                                          {nullptr, 0, 0, nullptr}};
// Shared by all workspaces: each constructor acquires it once and each destructor relinquishes it
// once, and the two must stay paired.
SharedPropertyManager gWorkspaceManager{kWorkspaceRows};

/// Answers a new geometry value, the result keeping the only reference.
void AnswerValue(LiveObject* value, Variant& result) {
  // The result has to take hold of the value before the creator's reference is released; the other
  // way round the value could be destroyed first.
  result.setLiveObject(value);
  value->release();
}

// Null for a value that holds no object and for an object that is not an element. The pointer is
// borrowed: no reference is taken for the caller.
ElementBase* WorkspaceElementIn(const Variant& value) {
  LiveObject* object = value.getLiveObject();
  return object ? static_cast<ElementBase*>(object->getAs(kElementID)) : nullptr;
}

// After this returns, arguments[0] exists. The error carries the whole, empty argument list as its
// value.
void RequireArgument(const Array& arguments) {
  if (arguments.length() == 0) {
    Variant all;
    all.setArray(arguments);
    throw RuntimeError(kErrMissingArgument, all);
  }
}

/// Calls member id of target; a failure is thrown with target's error.
void CallOrThrow(LiveObject* target, uint32_t id, const Array& arguments, Variant& result) {
  Error error;
  if (target->call(id, arguments, result, &error) != 0) {
    throw RuntimeError(error);
  }
}

} // namespace

// The record doubles as the sign that the workspace is live: once detach() has dropped it, members
// that need a window throw kErrNoObject.
UIWorkspace::UIWorkspace(const String& name) : LiveObject(String("Workspace"), true) {
  fProperties = gWorkspaceManager.acquire();
  fEntry = new WorkspaceRecord;
  fEntry->name = name;
  if (WendlinBase* wendlin = WendlinBase::get()) {
    listenTo(wendlin);
    fListenedTo = wendlin;
  }
}

// The table pointer is cleared before the manager is told, so the object never points at a table
// it has given up.
UIWorkspace::~UIWorkspace() {
  detach();
  fProperties = nullptr;
  gWorkspaceManager.relinquish();
}

// Script references may outlive the shutdown, so the window is given up here rather than in the
// destructor, where detach() runs again and finds nothing left to do.
bool UIWorkspace::notify(const NbCore::Message& message) {
  if (message.id == kMsgWendlinExit) {
    detach();
    return true;
  }
  return LiveObject::notify(message);
}

void UIWorkspace::detach() {
  if (fEntry) {
    WorkspaceRecord* entry = fEntry;
    // Cleared before the window is released, so code that the release calls back into sees a
    // detached workspace and not a record about to be deleted.
    fEntry = nullptr;
    if (entry->window) {
      entry->window->release();
    }
    delete entry;
  }
  if (fListenedTo) {
    stopListening(fListenedTo);
    fListenedTo = nullptr;
  }
}

String UIWorkspace::getName() const {
  return fEntry ? fEntry->name : String();
}

// Asked for anew at each call and independent of the record, so bounds, location and size still
// answer after detach().
Rect UIWorkspace::getBounds() const {
  Rect bounds;
  FrameworkInfo::get().getScreenBounds(bounds);
  return bounds;
}

void UIWorkspace::getLocation(double& x, double& y) const {
  const Rect bounds = getBounds();
  x = bounds.left;
  y = bounds.top;
}

// A screen from left 100 to right 1380 gives a width of 1280, whatever its location.
void UIWorkspace::getSize(double& width, double& height) const {
  const Rect bounds = getBounds();
  width = bounds.right - bounds.left;
  height = bounds.bottom - bounds.top;
}

ElementBase* UIWorkspace::createWindow() {
  return nullptr;
}

// The window is made on first use and then kept in the record. A null from createWindow() is not
// remembered as a failure, so the next call tries again.
ElementBase* UIWorkspace::getWindow() {
  if (!fEntry) {
    return nullptr;
  }
  if (!fEntry->window) {
    // createWindow gives its reference to the record.
    fEntry->window = createWindow();
  }
  return fEntry->window;
}

// A detached workspace throws kErrNoObject whatever the caller passed; code is used only when the
// record exists but there is no window.
ElementBase* UIWorkspace::requireWindow(int32_t code) {
  if (!fEntry) {
    throw RuntimeError(kErrNoObject);
  }
  ElementBase* window = getWindow();
  if (!window) {
    throw RuntimeError(code);
  }
  return window;
}

ElementBase* UIWorkspace::add(const Array& arguments) {
  RequireArgument(arguments);
  ElementBase* window = requireWindow(kErrNotSupported);
  // (type, title, properties) become the window's (type, bounds, title,
  // properties), the bounds left undefined.
  Array forwarded;
  // With ("button", "OK", options) the four slots become "button", undefined, "OK", options. A
  // lone type still gets its undefined bounds slot.
  forwarded.resize(arguments.length() + 1);
  forwarded[0] = arguments[0];
  for (uint32_t i = 1; i < arguments.length(); ++i) {
    forwarded[i + 1] = arguments[i];
  }
  Variant result;
  CallOrThrow(window, kAddMember, forwarded, result);
  ElementBase* element = WorkspaceElementIn(result);
  // The call can succeed and still answer something that is not an element; that is reported with
  // the requested type as the error's value.
  if (!element) {
    throw RuntimeError(kErrUnknownElementType, arguments[0]);
  }
  return element;
}

// Only the first argument is passed on; further ones are ignored.
void UIWorkspace::remove(const Array& arguments) {
  RequireArgument(arguments);
  ElementBase* window = requireWindow(kErrNotSupported);
  Array forwarded;
  forwarded[0] = arguments[0];
  Variant ignored;
  CallOrThrow(window, kRemoveMember, forwarded, ignored);
}

ElementBase* UIWorkspace::findElement(const Array& arguments) {
  RequireArgument(arguments);
  ElementBase* window = requireWindow(kErrNoObject);
  Array forwarded;
  // The window receives text whatever type the script passed, while a failed search reports the
  // original value.
  forwarded[0] = Variant(toText(arguments[0]));
  Variant result;
  CallOrThrow(window, kFindElementMember, forwarded, result);
  ElementBase* element = WorkspaceElementIn(result);
  if (!element) {
    throw RuntimeError(kErrUnknownElementType, arguments[0]);
  }
  return element;
}

// Lists the window's direct children in order. An empty type takes them all; otherwise the type's
// text must match exactly.
std::vector<WorkspaceEntry> UIWorkspace::listElements(const String& type) {
  ElementBase* window = requireWindow(kErrNoObject);
  std::vector<WorkspaceEntry> entries;
  const ElementList& children = window->getChildren();
  for (uint32_t i = 0; i < children.size(); ++i) {
    ElementBase* child = children[i];
    Variant value;
    if (!type.empty()) {
      child->get(MemberIDs::kType, value, nullptr);
      if (toText(value) != type) {
        continue;
      }
    }
    child->get(MemberIDs::kName, value, nullptr);
    entries.push_back({child, value.isUndefined() ? String() : toText(value), 1});
  }
  return entries;
}

void UIWorkspace::queryPair(const Variant&, const Variant&, int32_t& a, int32_t& b) {
  a = 0;
  b = 0;
}

// Compares the direct children only and skips those without a live widget. Null means no match,
// whereas a missing window throws.
ElementBase* UIWorkspace::findElementByNativeWindow(void* view) {
  ElementBase* window = requireWindow(kErrNoObject);
  const ElementList& children = window->getChildren();
  for (uint32_t i = 0; i < children.size(); ++i) {
    ElementBase* child = children[i];
    UIWidget* widget = child->getLiveWidget();
    if (widget && widget->getNativeView() == view) {
      return child;
    }
  }
  return nullptr;
}

// A value that is no element gives false before the window is needed, so that case does not throw
// even after detach().
bool UIWorkspace::containsElement(const Variant& value) {
  ElementBase* element = WorkspaceElementIn(value);
  if (!element) {
    return false;
  }
  return requireWindow(kErrNoObject)->containsElement(element);
}

// Empty text stands for a value outside this workspace as well as for an undefined member. The
// containment test also ensures that the element pointer used below is not null.
String UIWorkspace::elementMember(const Variant& value, uint32_t id) {
  if (!containsElement(value)) {
    return String();
  }
  Variant member;
  WorkspaceElementIn(value)->get(id, member, nullptr);
  return member.isUndefined() ? String() : toText(member);
}

String UIWorkspace::getElementType(const Variant& element) {
  return elementMember(element, MemberIDs::kType);
}

String UIWorkspace::getElementText(const Variant& element) {
  return elementMember(element, MemberIDs::kText);
}

void UIWorkspace::setConfiguration(LiveObject* target, const String& text) {
  uint32_t id = 0;
  int32_t kind = 0;
  Error error;
  // The method is looked up by name because its id belongs to the target. A failed lookup throws
  // the returned code with the name; a failed call throws the target's own error.
  if (const int32_t code = target->getIDForName(String("setConfiguration"), id, kind, 0)) {
    throw RuntimeError(code, Variant(String("setConfiguration")));
  }
  Array arguments;
  arguments[0] = Variant(text);
  Variant ignored;
  if (target->call(id, arguments, ignored, &error) != 0) {
    throw RuntimeError(error);
  }
}

int32_t UIWorkspace::get(uint32_t id, Variant& result, Error* error) {
  return guardDispatch(*this, id, error, [&]() -> int32_t {
    result.doErase();
    switch (id) {
    case kBoundsMember: {
      const Rect bounds = getBounds();
      AnswerValue(new Bounds(bounds.left, bounds.top, bounds.right, bounds.bottom), result);
      return 0;
    }
    case kLocationMember: {
      double x = 0, y = 0;
      getLocation(x, y);
      AnswerValue(new Point(x, y), result);
      return 0;
    }
    case kNameMember:
      // getName() would give empty text here, so the missing record is checked first to make the
      // script see an error instead.
      if (!fEntry) {
        throw RuntimeError(kErrNoObject);
      }
      result.setString(getName());
      return 0;
    case kSizeMember: {
      double width = 0, height = 0;
      getSize(width, height);
      AnswerValue(new Dimension(width, height), result);
      return 0;
    }
    default: return kErrNotAvailable;
    }
  });
}

int32_t UIWorkspace::call(uint32_t id, const Array& arguments, Variant& result, Error* error) {
  return guardDispatch(*this, id, error, [&]() -> int32_t {
    result.doErase();
    switch (id) {
    // No release follows, unlike in AnswerValue: add() and findElement() return borrowed pointers,
    // not new references.
    case kAddMember: result.setLiveObject(add(arguments)); return 0;
    case kFindElementMember: result.setLiveObject(findElement(arguments)); return 0;
    // The result stays erased, which matches the "undefined" return type in the member table.
    case kRemoveMember: remove(arguments); return 0;
    default: return kErrNotAvailable;
    }
  });
}

} // namespace Wendlin
