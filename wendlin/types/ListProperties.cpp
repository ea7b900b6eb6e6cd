//===- wendlin/properties/ListProperties.cpp - Members of lists and rows --===//

#include "wendlin/types/ListProperties.h"

#include <algorithm>

#include "wendlin/element/ElementBase.h"
#include "wendlin/element/ElementMemberIDs.h"
#include "wendlin/element/FrameworkInfo.h"
#include "wendlin/element/TextMeasure.h"
#include "wendlin/geometry/GeometryValues.h"
#include "wendlin/support/RuntimeError.h"
#include "wendlin/support/ValueRoutines.h"
#include "wendlin/types/ListElements.h"
#include "wendlin/widgets/UIWidget.h"

namespace Wendlin {

using NbCore::Array;
using NbCore::Error;
using NbCore::LiveObject;
using NbCore::MemberID;
using NbCore::String;
using NbCore::Variant;

namespace {

constexpr uint32_t kRowsItemSize = MemberID("itsz");
constexpr uint32_t kRowsSelection = MemberID("slct");
constexpr uint32_t kRowsAdd = MemberID("add ");
constexpr uint32_t kRowsFind = MemberID("find");
constexpr uint32_t kRowsItems = MemberID("itms");
constexpr uint32_t kRowsRemove = MemberID("remv");
constexpr uint32_t kRowsRemoveAll = MemberID("rmal");
constexpr uint32_t kRowsReveal = MemberID("rvli");
constexpr uint32_t kRowsColumns = MemberID("cols");
constexpr uint32_t kRowChecked = MemberID("chkd");
constexpr uint32_t kRowExpanded = MemberID("expd");
constexpr uint32_t kRowIndex = MemberID("indx");
constexpr uint32_t kRowSelected = MemberID("sltd");
constexpr uint32_t kRowToString = MemberID("2str");
constexpr uint32_t kRowValueOf = MemberID("vlof");
constexpr uint32_t kRowSubItems = MemberID("subi");
constexpr uint32_t kRowImage = MemberID("imag");
constexpr uint32_t kRowToSource = MemberID("2src");

/// "List item type is required", "selection target '%1' is not a list
/// index or ListItem".
constexpr int32_t kErrItemTypeRequired = 504;
constexpr int32_t kErrBadSelectionTarget = 505;

const NbCore::LivePropertyInfo kListBaseRows[] = {{"itemSize", kRowsItemSize, kMemberReadWrite, "Dimension"},
                                                  {"selection", kRowsSelection, kMemberReadWrite, "ListItem"},
                                                  {nullptr, 0, 0, nullptr}};
const NbCore::LivePropertyInfo kListNodeRows[] = {
    {"add", kRowsAdd, kMemberMethod, "ListItem,type:string,text:string"},
    {"find", kRowsFind, kMemberMethod, "ListItem,text:string"},
    {"items", kRowsItems, kMemberReadOnly, "object;;;;true"},
    {"remove", kRowsRemove, kMemberMethod, "undefined,index:number"},
    {"removeAll", kRowsRemoveAll, kMemberMethod, "undefined"},
    {nullptr, 0, 0, nullptr}};
const NbCore::LivePropertyInfo kListBoxRows[] = {{"revealItem", kRowsReveal, kMemberMethod, "undefined,ListItem"},
                                                 {"columns", kRowsColumns, kMemberReadOnly, "Object"},
                                                 {nullptr, 0, 0, nullptr}};
const NbCore::LivePropertyInfo kListItemRows[] = {{"checked", kRowChecked, kMemberReadWrite, "boolean"},
                                                  {"expanded", kRowExpanded, kMemberReadWrite, "boolean;;;false"},
                                                  {"index", kRowIndex, kMemberReadOnly, "number"},
                                                  {"selected", kRowSelected, kMemberReadWrite, "boolean"},
                                                  {"toString", kRowToString, kMemberMethod, "string"},
                                                  {"valueOf", kRowValueOf, kMemberMethod, "number"},
                                                  {"subItems", kRowSubItems, kMemberReadOnly, "Array"},
                                                  {nullptr, 0, 0, nullptr}};
const NbCore::LivePropertyInfo kSubItemRows[] = {{"parent", MemberIDs::kParent, kMemberReadOnly, "object"},
                                                 {"toString", kRowToString, kMemberMethod, "string"},
                                                 {nullptr, 0, 0, nullptr}};
const NbCore::LivePropertyInfo kRowComponentRows[] = {
    {"properties", MemberIDs::kCreationProperties, kMemberReadWrite, "object"},
    {"parent", MemberIDs::kParent, kMemberReadOnly, "object"},
    {"toSource", kRowToSource, kMemberMethod, "string"},
    {"type", MemberIDs::kType, kMemberReadWrite, "string"},
    {"enabled", MemberIDs::kEnabled, kMemberReadWrite, "boolean;;;true"},
    {"", MemberIDs::kName, kMemberInternalReadOnly, nullptr},
    {nullptr, 0, 0, nullptr}};
const NbCore::LivePropertyInfo kRowTextRows[] = {{"text", MemberIDs::kText, kMemberReadWrite, "string"},
                                                 {nullptr, 0, 0, nullptr}};
SharedPropertyManager gListBaseShared{kListBaseRows};
SharedPropertyManager gListNodeShared{kListNodeRows};
SharedPropertyManager gListBoxShared{kListBoxRows};
SharedPropertyManager gListItemShared{kListItemRows};
SharedPropertyManager gSubItemShared{kSubItemRows};
SharedPropertyManager gRowComponentShared{kRowComponentRows};
SharedPropertyManager gRowTextShared{kRowTextRows};

ElementBase* ElementIn(const Variant& value) {
  LiveObject* live = value.getLiveObject();
  return live ? static_cast<ElementBase*>(live->getAs(kElementID)) : nullptr;
}

ListItemElement* RowIn(const Variant& value) {
  LiveObject* live = value.getLiveObject();
  return live ? static_cast<ListItemElement*>(live->getAs(kListItemElementID)) : nullptr;
}

UIWidgetListInterface* ListOf(ElementBase& element) {
  UIWidget* widget = element.getLiveWidget();
  return widget ? static_cast<UIWidgetListInterface*>(widget->getInterface(kListInterface)) : nullptr;
}

UIWidgetListItemInterface* ItemInterfaceOf(ElementBase& element) {
  UIWidget* widget = element.getLiveWidget();
  return widget ? static_cast<UIWidgetListItemInterface*>(widget->getInterface(kListItemInterface)) : nullptr;
}

bool ReadsEnabled(ElementBase& element) {
  Variant v;
  element.get(MemberIDs::kEnabled, v, nullptr);
  return !v.isUndefined() && v.getBool();
}

Variant Holding(LiveObject* object) {
  Variant v;
  v.setLiveObject(object);
  return v;
}

int32_t IndexAmong(ElementBase& parent, const ElementBase* child) {
  const ElementList& rows = parent.getChildren();
  for (int32_t i = 0; i < rows.size(); ++i) {
    if (rows[i] == child) {
      return i;
    }
  }
  return -1;
}

/// The rows a stored selection names that are still alive.
ElementList RowsOf(const Variant& selection) {
  ElementList rows;
  Array entries;
  auto take = [&](const Variant& v) {
    if (ElementBase* row = RowIn(v); row && row->isAlive()) {
      rows.append(row);
    }
  };
  if (selection.getType() == Variant::kArray && selection.getArray(entries)) {
    for (uint32_t i = 0; i < entries.length(); ++i) {
      take(entries[i]);
    }
  } else {
    take(selection);
  }
  return rows;
}

/// A rows' selection as scripts read it: null, one row, or an array.
void SelectionValue(const ElementList& rows, bool asArray, Variant& out) {
  out.setNull();
  if (rows.empty()) {
    return;
  }
  if (!asArray) {
    out.setLiveObject(rows[0]);
    return;
  }
  Array entries;
  for (int32_t i = 0; i < rows.size(); ++i) {
    entries.append(Holding(rows[i]));
  }
  out.setArray(entries);
}

void ApplySelection(ElementBase& list, const Variant& value) {
  UIWidgetListInterface* items = ListOf(list);
  if (!items) {
    return;
  }
  if (items->setSelectedItems(RowsOf(value))) {
    list.getLiveWidget()->notifyByName(String("onChange"));
  } else {
    list.rereadProperty(kRowsSelection);
  }
}

} // namespace

// List base ------------------------------------------------------------------------------------

ListBaseProperties::ListBaseProperties() : UIElementProperties("ListBaseProperties", gListBaseShared) {}

void ListBaseProperties::initDefaults(LiveObject*) {
  Variant none;
  none.setNull();
  setDefault(kRowsSelection, none);
}

int32_t ListBaseProperties::get(LiveObject* owner, uint32_t id, Variant& result, Error* error) {
  ElementBase* element = elementOf(owner);
  if (!element) {
    return noElement(owner, id, error);
  }
  const int32_t code = UIElementProperties::get(owner, id, result, error);
  if (id != kRowsItemSize) {
    return code;
  }
  if (code == kErrNotAvailable || result.isUndefined()) {
    const int32_t computed = guardDispatch(*owner, id, error, [&] {
      computeItemSize(*element, result);
      return 0;
    });
    if (computed) {
      return computed;
    }
  }
  if (LiveObject* size = result.getLiveObject()) {
    size->setAutostore(owner, kRowsItemSize);
  }
  return owner->setError(0, id, error, false);
}

int32_t ListBaseProperties::put(LiveObject* owner, uint32_t id, const Variant& value, Error* error) {
  ElementBase* element = elementOf(owner);
  if (!element) {
    return noElement(owner, id, error);
  }
  return guardDispatch(*owner, id, error, [&]() -> int32_t {
    if (id == kRowsItemSize) {
      Variant current;
      element->getPropertyValue(kRowsItemSize, current);
      Dimension* made = nullptr;
      if (current.getLiveObject() && current.getLiveObject() == value.getLiveObject()) {
        const auto* same = static_cast<const Dimension*>(current.getLiveObject()->getAs(kDimensionID));
        made = same ? new Dimension(*same) : new Dimension(value);
        made->setObjectID(current.getLiveObject()->getObjectID() + 1);
      } else {
        made = new Dimension(value);
      }
      Variant held = Holding(made);
      made->release();
      return UIElementProperties::put(owner, id, held, error);
    }
    if (id != kRowsSelection) {
      return kErrNotAvailable;
    }
    Variant resolved;
    Array entries;
    if (value.isNull()) {
      resolved.setNull();
    } else if (toArray(value, entries)) {
      Array rows;
      for (uint32_t i = 0; i < entries.length(); ++i) {
        Variant row = resolveSelectionTarget(*element, entries[i]);
        if (!row.isUndefined()) {
          rows.append(row);
        }
      }
      resolved.setArray(rows);
    } else {
      resolved = resolveSelectionTarget(*element, value);
    }
    if (resolved.isUndefined()) {
      return 0;
    }
    return UIElementProperties::put(owner, id, resolved, error);
  });
}

Variant ListBaseProperties::resolveSelectionTarget(ElementBase& list, const Variant& value) {
  ElementBase* row = nullptr;
  if (value.isObject()) {
    row = RowIn(value);
    if (!row || !list.containsElement(row)) {
      throw RuntimeError(kErrBadSelectionTarget, Variant(value.toString()));
    }
  } else {
    const int32_t index = value.getInteger();
    Variant items;
    list.get(kRowsItems, items, nullptr);
    const ElementList& rows = list.getChildren();
    if (index >= 0 && index < rows.size()) {
      row = rows[index];
    }
  }
  return row && ReadsEnabled(*row) ? Holding(row) : Variant();
}

void ListBaseProperties::computeItemSize(ElementBase& element, Variant& result) {
  int32_t width = 0;
  int32_t height = 0;
  const ElementList& rows = element.getChildren();
  if (!rows.empty() && element.getLiveWidget()) {
    for (int32_t i = rows.size() - 1; i >= 0; --i) {
      int32_t w = 0;
      int32_t h = 0;
      rows[i]->getPreferredSize(w, h);
      width = std::max(width, w);
      height = std::max(height, h);
    }
  } else {
    FrameworkInfo::get().getListItemSize(element, width, height);
  }
  uint32_t w = static_cast<uint32_t>(std::max(width, 0));
  uint32_t h = static_cast<uint32_t>(std::max(height, 0));
  toScriptSize(w, h);
  auto* size = new Dimension(static_cast<int32_t>(w), static_cast<int32_t>(h));
  result = Holding(size);
  size->release();
}

void ListBaseProperties::fetchFromWidget(LiveObject* owner, uint32_t id, Variant& out) {
  ElementBase* element = elementOf(owner);
  UIWidgetListInterface* items = element ? ListOf(*element) : nullptr;
  if (!items) {
    return;
  }
  if (id == kRowsItemSize) {
    uint32_t w = 0;
    uint32_t h = 0;
    items->getItemSize(w, h);
    toScriptSize(w, h);
    auto* size = new Dimension(static_cast<int32_t>(w), static_cast<int32_t>(h));
    out = Holding(size);
    size->release();
  } else if (id == kRowsSelection) {
    const ElementList rows = element->getChildren();
    for (int32_t i = 0; i < rows.size(); ++i) {
      if (rows[i]->getLiveWidget()) {
        rows[i]->rereadProperty(kRowSelected);
      }
    }
    ElementList selected;
    const bool multiple = items->getSelectedItems(selected);
    SelectionValue(selected, multiple, out);
  }
}

bool ListBaseProperties::applyToWidget(LiveObject* owner, uint32_t id, const Variant& value) {
  ElementBase* element = elementOf(owner);
  UIWidgetListInterface* items = element ? ListOf(*element) : nullptr;
  if (!items) {
    return false;
  }
  if (id == kRowsItemSize) {
    if (const auto* d = value.getLiveObject() ? static_cast<const Dimension*>(value.getLiveObject()->getAs(kDimensionID))
                                              : nullptr) {
      int32_t w = 0;
      int32_t h = 0;
      d->getWidthHeight(w, h);
      uint32_t nw = static_cast<uint32_t>(std::max(w, 0));
      uint32_t nh = static_cast<uint32_t>(std::max(h, 0));
      toNativeSize(nw, nh);
      items->setItemSize(nw, nh);
    }
  } else if (id == kRowsSelection) {
    ApplySelection(*element, value);
  }
  return true;
}

// Tree views -----------------------------------------------------------------------------------

void TreeViewProperties::fetchFromWidget(LiveObject* owner, uint32_t id, Variant& out) {
  ElementBase* element = elementOf(owner);
  if (id != kRowsSelection) {
    ListBaseProperties::fetchFromWidget(owner, id, out);
    return;
  }
  if (!element || !element->getLiveWidget()) {
    return;
  }
  Array selected;
  collectSelected(*element, selected);
  out.setNull();
  if (selected.length() == 1) {
    out = selected[0];
  } else if (selected.length() > 1) {
    out.setArray(selected);
  }
}

void TreeViewProperties::collectSelected(ElementBase& element, Array& out) {
  Variant items;
  if (element.get(kRowsItems, items, nullptr) != 0) {
    return;
  }
  const ElementList rows = element.getChildren();
  for (int32_t i = 0; i < rows.size(); ++i) {
    ElementBase* row = rows[i];
    if (row->getLiveWidget()) {
      row->rereadProperty(kRowSelected);
    }
    Variant selected;
    row->getPropertyValue(kRowSelected, selected);
    if (!selected.isUndefined() && selected.getBool()) {
      out.append(Holding(row));
    }
    collectSelected(*row, out);
  }
}

Variant TreeViewProperties::resolveSelectionTarget(ElementBase&, const Variant& value) {
  if (!value.isObject()) {
    return Variant();
  }
  ElementBase* row = RowIn(value);
  if (!row) {
    throw RuntimeError(kErrBadSelectionTarget, Variant(value.toString()));
  }
  return ReadsEnabled(*row) ? Holding(row) : Variant();
}

bool TreeViewProperties::applyToWidget(LiveObject* owner, uint32_t id, const Variant& value) {
  if (id != kRowsSelection) {
    return ListBaseProperties::applyToWidget(owner, id, value);
  }
  ElementBase* element = elementOf(owner);
  if (!element || !ListOf(*element)) {
    return false;
  }
  ApplySelection(*element, value);
  return true;
}

// Adding, finding and removing rows ------------------------------------------------------------

ListNodeProperties::ListNodeProperties() : UIElementProperties("ListNodeProperties", gListNodeShared) {}

int32_t ListNodeProperties::get(LiveObject* owner, uint32_t id, Variant& result, Error* error) {
  ElementBase* element = elementOf(owner);
  if (!element) {
    return noElement(owner, id, error);
  }
  if (id != kRowsItems) {
    return UIElementProperties::get(owner, id, result, error);
  }
  result.doErase();
  return guardDispatch(*owner, id, error, [&] {
    auto* rows = new ChildrenArray(element);
    result = Holding(rows);
    rows->release();
    return 0;
  });
}

bool ListNodeProperties::acceptsItemType(ElementBase& element, const String& type) {
  return element.isGenericType(type);
}

int32_t ListNodeProperties::call(LiveObject* owner, uint32_t id, const Array& arguments, Variant& result,
                                 Error* error) {
  result.doErase();
  ElementBase* element = elementOf(owner);
  if (!element) {
    return noElement(owner, id, error);
  }
  return guardDispatch(*owner, id, error, [&]() -> int32_t {
    Variant hold = Holding(element);
    switch (id) {
    case kRowsAdd: return add(*element, arguments, result);
    case kRowsFind: return find(*element, arguments, result);
    case kRowsRemove: return remove(*element, arguments);
    case kRowsRemoveAll: {
      // The rows left are measured again once, when all have gone, not
      // after each one (the element held keeps its widget).
      UIWidgetListInterface* items = ListOf(*element);
      if (items) {
        items->beginRemovals();
      }
      int32_t code = 0;
      try {
        for (int32_t i = element->getChildren().size() - 1; i >= 0 && code == 0; --i) {
          Array at;
          at[0] = Variant(static_cast<double>(i));
          code = remove(*element, at);
        }
      } catch (...) {
        if (items) {
          try {
            items->endRemovals();
          } catch (...) {
          }
        }
        throw;
      }
      if (items) {
        items->endRemovals();
      }
      return code;
    }
    default: return kErrUnknownMethod;
    }
  });
}

int32_t ListNodeProperties::add(ElementBase& list, const Array& arguments, Variant& result) {
  if (!(list.getKindFlags() & kKindHoldsRows)) {
    throw RuntimeError(kErrGeneral, Variant(String(": Can only add() to a list element")));
  }
  if (arguments.length() == 0) {
    throw RuntimeError(kErrItemTypeRequired);
  }
  String type;
  String resource;
  const bool fromResource = splitTypeWord(toText(arguments[0]), type, resource);
  if (!acceptsItemType(list, type)) {
    throw RuntimeError(kErrUnknownElementType, Variant(type));
  }
  int32_t position = -1;
  Array rowArguments;
  if (!fromResource) {
    if (!arguments[2].isUndefined()) {
      position = arguments[2].getInteger();
      if (position < 0) {
        throw RuntimeError(kErrOutOfRange, arguments[2]);
      }
    }
    for (uint32_t i = 1; i < arguments.length(); ++i) {
      rowArguments.append(arguments[i]);
    }
  }
  if (auto* rows = dynamic_cast<ListElementBase*>(&list)) {
    rows->rowComing();
  }
  ElementBase* row = list.createChild(type, rowArguments);
  Variant held = Holding(row);
  row->release();
  if (fromResource) {
    Error parseError;
    row->parseResource(resource, &parseError);
  }
  if (list.getLiveWidget()) {
    Error widgetError;
    if (const int32_t code = row->initializeChildren(&widgetError)) {
      row->invalidate();
      if (widgetError.isError()) {
        throw RuntimeError(widgetError);
      }
      throw RuntimeError(code);
    }
  }
  row->addRef();
  list.insertChild(row, position);
  result.setLiveObject(row);
  return 0;
}

int32_t ListNodeProperties::find(ElementBase& list, const Array& arguments, Variant& result) {
  if (arguments.length() == 0) {
    throw RuntimeError(kErrMissingArgument);
  }
  result.setNull();
  ElementBase* found = nullptr;
  const int32_t code = findChildByText(list, toText(arguments[0]), found);
  if (found) {
    result.setLiveObject(found);
  }
  return code;
}

int32_t ListNodeProperties::remove(ElementBase& list, const Array& arguments) {
  if (arguments.length() == 0) {
    throw RuntimeError(kErrMissingArgument);
  }
  const Variant& which = arguments[0];
  ElementBase* row = nullptr;
  const ElementList& rows = list.getChildren();
  if (which.getType() == Variant::kNumber) {
    const double index = which.doGetDouble();
    if (!(index >= 0 && index < rows.size())) {
      throw RuntimeError(kErrOutOfRange, which);
    }
    row = rows[static_cast<int32_t>(index)];
  } else if (which.isObject()) {
    row = ElementIn(which);
    if (!row || IndexAmong(list, row) < 0) {
      throw RuntimeError(kErrBadValue, which);
    }
  } else {
    Variant found;
    if (const int32_t code = find(list, arguments, found)) {
      return code;
    }
    row = ElementIn(found);
    if (!row) {
      return 0;
    }
  }
  Variant hold = Holding(row);
  row->put(kRowSelected, Variant(false), nullptr);
  // The row leaves no selection behind, even where its own "selected" was
  // already false.
  Variant selection;
  list.getPropertyValue(kRowsSelection, selection);
  if (RowsOf(selection).indexOf(row) >= 0) {
    if (auto* group = dynamic_cast<ListItemProperties*>(row->lookupComponent(kRowSelected))) {
      group->setItemSelected(*row, false);
    }
  }
  if (row->hasChildren()) {
    Variant ignored;
    if (const int32_t code = row->call(kRowsRemoveAll, Array(), ignored, nullptr)) {
      throw RuntimeError(code);
    }
  }
  if (UIWidgetListInterface* items = ListOf(list)) {
    if (UIWidget* rowWidget = row->getLiveWidget()) {
      items->removeItem(rowWidget, true);
    }
  }
  list.removeChild(row);
  return 0;
}

// List boxes -----------------------------------------------------------------------------------

ListBoxProperties::ListBoxProperties() : UIElementProperties("ListBoxProperties", gListBoxShared) {}

int32_t ListBoxProperties::call(LiveObject* owner, uint32_t id, const Array& arguments, Variant& result,
                                Error* error) {
  result.doErase();
  ElementBase* list = elementOf(owner);
  if (!list) {
    return noElement(owner, id, error);
  }
  if (id != kRowsReveal) {
    return owner->setError(kErrUnknownMethod, id, error, false);
  }
  return guardDispatch(*owner, id, error, [&]() -> int32_t {
    const Variant& which = arguments[0];
    if (which.isUndefined()) {
      return kErrMissingArgument;
    }
    ElementBase* row = nullptr;
    const ElementList& rows = list->getChildren();
    if (which.getType() == Variant::kNumber) {
      const double index = which.doGetDouble();
      if (!(index >= 0 && index < rows.size())) {
        throw RuntimeError(kErrOutOfRange, which);
      }
      row = rows[static_cast<int32_t>(index)];
    } else if (which.isObject()) {
      row = RowIn(which);
      if (!row || !list->containsElement(row)) {
        throw RuntimeError(kErrBadValue, which);
      }
    } else {
      Array first;
      first[0] = which;
      Variant found;
      list->call(kRowsFind, first, found, nullptr);
      row = ElementIn(found);
      if (!row) {
        throw RuntimeError(kErrBadValue, which);
      }
    }
    revealItem(*list, *row);
    return 0;
  });
}

void ListBoxProperties::revealItem(ElementBase& list, ElementBase& row) {
  UIWidgetListInterface* items = ListOf(list);
  UIWidget* rowWidget = row.getLiveWidget();
  if (!items || !rowWidget) {
    throw RuntimeError(kErrNoObject);
  }
  items->revealItem(rowWidget);
}

// Rows -----------------------------------------------------------------------------------------

ListItemProperties::ListItemProperties() : UIElementProperties("ListItemProperties", gListItemShared) {}

void ListItemProperties::initDefaults(LiveObject*) {
  setDefault(kRowExpanded, Variant(false));
  setDefault(kRowSelected, Variant(false));
}

int32_t ListItemProperties::get(LiveObject* owner, uint32_t id, Variant& result, Error* error) {
  ElementBase* row = elementOf(owner);
  if (!row) {
    return noElement(owner, id, error);
  }
  if (id == kRowIndex) {
    result.doErase();
    if (ElementBase* parent = row->getContainer(); parent && parent->isValid()) {
      result.setDouble(IndexAmong(*parent, row));
    }
    return owner->setError(0, id, error, false);
  }
  if (id == kRowSubItems) {
    result.doErase();
    auto* item = static_cast<ListItemElement*>(owner->getAs(kListItemElementID));
    if (!item) {
      return owner->setError(kErrNotAvailable, id, error, false);
    }
    result.setArray(item->getSubItems());
    return owner->setError(0, id, error, false);
  }
  return UIElementProperties::get(owner, id, result, error);
}

int32_t ListItemProperties::call(LiveObject* owner, uint32_t id, const Array&, Variant& result, Error* error) {
  result.doErase();
  if (!elementOf(owner)) {
    return noElement(owner, id, error);
  }
  if (id == kRowToString) {
    return owner->get(MemberIDs::kText, result, error);
  }
  if (id == kRowValueOf) {
    return owner->get(kRowIndex, result, error);
  }
  return owner->setError(kErrUnknownMethod, id, error, false);
}

void ListItemProperties::fetchFromWidget(LiveObject* owner, uint32_t id, Variant& out) {
  ElementBase* row = elementOf(owner);
  UIWidgetListItemInterface* item = row ? ItemInterfaceOf(*row) : nullptr;
  if (!item) {
    return;
  }
  switch (id) {
  case kRowChecked: out.setBool(item->isChecked()); break;
  case kRowExpanded: out.setBool(item->isExpanded()); break;
  case kRowSelected: out.setBool(item->isSelected()); break;
  default: break;
  }
}

bool ListItemProperties::applyToWidget(LiveObject* owner, uint32_t id, const Variant& value) {
  ElementBase* row = elementOf(owner);
  UIWidgetListItemInterface* item = row ? ItemInterfaceOf(*row) : nullptr;
  if (!item) {
    return false;
  }
  switch (id) {
  case kRowChecked: item->setChecked(value.getBool()); break;
  case kRowExpanded: item->setExpanded(value.getBool()); break;
  case kRowSelected: setItemSelected(*row, value.getBool()); break;
  default: break;
  }
  return true;
}

void ListItemProperties::setItemSelected(ElementBase& row, bool selected) {
  auto* item = static_cast<ListItemElement*>(row.getAs(kListItemElementID));
  ElementBase* list = row.getContainer();
  if (!list || (item && item->getItemType() == 1)) {
    return;
  }
  if (selected) {
    list->put(kRowsSelection, Holding(&row), nullptr);
    return;
  }
  Variant current;
  list->get(kRowsSelection, current, nullptr);
  ElementList rows = RowsOf(current);
  if (rows.indexOf(&row) < 0) {
    return;
  }
  bool cleared = false;
  if (UIWidgetListInterface* items = ListOf(*list)) {
    cleared = items->setSelectedItems(ElementList());
  }
  Variant rest;
  if (current.getType() != Variant::kArray) {
    rows.clear();
  }
  if (current.getType() == Variant::kArray) {
    rows.remove(&row);
    Array entries;
    for (int32_t i = 0; i < rows.size(); ++i) {
      entries.append(Holding(rows[i]));
    }
    rest.setArray(entries);
  } else {
    rest.setNull();
  }
  list->put(kRowsSelection, rest, nullptr);
  // The widget's selection went here, before the list's own put found
  // nothing left to change (with rows left, that put reports the change).
  if (cleared && rows.empty() && list->isValid()) {
    if (UIWidget* widget = list->getLiveWidget()) {
      widget->notifyByName(String("onChange"));
    }
  }
}

ListItemComponentProperties::ListItemComponentProperties()
    : ComponentProperties("ListItemComponentProperties", gRowComponentShared) {}

ListItemTextProperties::ListItemTextProperties() : TextProperties("ListItemTextProperties", gRowTextShared) {}

// Sub items ------------------------------------------------------------------------------------

SubItemProperties::SubItemProperties() : UIElementProperties("SubItemProperties", gSubItemShared) {}

int32_t SubItemProperties::get(LiveObject* owner, uint32_t id, Variant& result, Error* error) {
  ElementBase* sub = elementOf(owner);
  if (!sub) {
    return noElement(owner, id, error);
  }
  if (id == MemberIDs::kParent) {
    result.doErase();
    if (ElementBase* row = sub->getContainer()) {
      result.setLiveObject(row);
    }
    return owner->setError(0, id, error, false);
  }
  return UIElementProperties::get(owner, id, result, error);
}

int32_t SubItemProperties::call(LiveObject* owner, uint32_t id, const Array&, Variant& result, Error* error) {
  result.doErase();
  if (!elementOf(owner)) {
    return noElement(owner, id, error);
  }
  if (id != kRowToString) {
    return owner->setError(kErrUnknownMethod, id, error, false);
  }
  Variant text;
  owner->get(MemberIDs::kText, text, nullptr);
  if (!text.isUndefined() && !toText(text).empty()) {
    result = text;
    return owner->setError(0, id, error, false);
  }
  if (owner->get(kRowImage, result, nullptr) == kErrNotAvailable) {
    result.setString(String());
  }
  return owner->setError(0, id, error, false);
}

namespace {

/// The item interface of the row that holds the sub item owner stands for.
UIWidgetListItemInterface* RowInterfaceOf(LiveObject* owner, ElementBase*& sub) {
  sub = elementOf(owner);
  ElementBase* row = sub ? sub->getContainer() : nullptr;
  return row ? ItemInterfaceOf(*row) : nullptr;
}

} // namespace

bool SubItemTextProperties::applyToWidget(LiveObject* owner, uint32_t id, const Variant& value) {
  ElementBase* sub = nullptr;
  UIWidgetListItemInterface* item = RowInterfaceOf(owner, sub);
  if (!item || id != MemberIDs::kText) {
    return false;
  }
  item->setSubItemText(sub, toText(value));
  return true;
}

bool SubItemImageProperties::applyToWidget(LiveObject* owner, uint32_t id, const Variant& value) {
  ElementBase* sub = nullptr;
  UIWidgetListItemInterface* item = RowInterfaceOf(owner, sub);
  if (!item || id != kRowImage) {
    return false;
  }
  item->setSubItemImage(sub, value.getLiveObject());
  return true;
}

} // namespace Wendlin
