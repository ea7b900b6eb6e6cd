//===- wendlin/types/ListElements.cpp - List boxes, drop-downs, trees, rows ===//

#include "wendlin/types/ListElements.h"

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

#include "wendlin/element/ElementMemberIDs.h"
#include "wendlin/element/FrameworkInfo.h"
#include "wendlin/geometry/GeometryValues.h"
#include "wendlin/layout/TitleLayout.h"
#include "wendlin/properties/ControlProperties.h"
#include "wendlin/properties/GeometryProperties.h"
#include "wendlin/types/ListProperties.h"
#include "wendlin/properties/SharedGroups.h"
#include "framework/runtime/HeapRoom.h"
#include "wendlin/support/RuntimeError.h"
#include "wendlin/support/ValueRoutines.h"
#include "wendlin/widgets/UIWidget.h"

namespace Wendlin {

using NbCore::Array;
using NbCore::Error;
using NbCore::LiveComponent;
using NbCore::LiveObject;
using NbCore::MemberID;
using NbCore::String;
using NbCore::Variant;

// Implements the list controls, their rows, the sub items of multi-column rows and the column
// objects of list boxes. Each class has a table of property groups that its first instance makes
// and later ones share under a count. A list is built by its constructor and then by construct(),
// which applies creation properties and feeds items through addItems and addRow into the list's
// "add " member. Rows choose their groups and sub items from their type and parent. Column titles
// and widths are stored in arrays that pass each accepted change on to the list's widget.
enum class ListGroup : uint8_t {
  Component,
  Geometry,
  Display,
  Control,
  ListBase,
  TreeView,
  ListNode,
  ListBox,
  Title,
  ListItemComponent,
  ListItemText,
  Image,
  ListItem,
  SubItem,
  SubItemText,
  SubItemImage,
};

/// One list class: its groups in attaching order and, while instances
/// live, the shared groups.
struct ListClass {
  std::vector<ListGroup> attach;
  SharedGroupSet<ListGroup> shared;

  explicit ListClass(std::vector<ListGroup> order) : attach(std::move(order)) {}
  LiveComponent* group(ListGroup kind) const { return shared.group(kind); }
};

namespace {

using LG = ListGroup;

constexpr uint32_t kListAdd = MemberID("add ");
constexpr uint32_t kListItemSize = MemberID("itsz");
constexpr uint32_t kListColumnsMember = MemberID("cols");
constexpr uint32_t kListTitles = MemberID("ttls");
constexpr uint32_t kListWidths = MemberID("pfws");

// The order in each table is the order in which the groups are made, given their defaults and
// attached.
ListClass gDropDownClass{
    {LG::Component, LG::Geometry, LG::Display, LG::Control, LG::ListBase, LG::ListNode, LG::Title}};
ListClass gListBoxClass{
    {LG::Component, LG::Geometry, LG::Display, LG::Control, LG::ListBase, LG::ListBox, LG::ListNode}};
ListClass gTreeViewClass{{LG::Component, LG::Geometry, LG::Display, LG::Control, LG::TreeView, LG::ListNode}};
/// The node group comes last and only on nodes.
ListClass gListItemClass{{LG::ListItemComponent, LG::ListItemText, LG::Image, LG::ListItem, LG::ListNode}};
ListClass gSubItemClass{{LG::SubItem, LG::SubItemText, LG::SubItemImage}};

// A new ListGroup value needs a case here: AcquireListGroups uses the result without a null check.
LiveComponent* NewListGroup(ListGroup kind) {
  switch (kind) {
  case LG::Component: return new ComponentProperties;
  case LG::Geometry: return new GeometryProperties;
  case LG::Display: return new DisplayProperties;
  case LG::Control: return new ControlProperties;
  case LG::ListBase: return new ListBaseProperties;
  case LG::TreeView: return new TreeViewProperties;
  case LG::ListNode: return new ListNodeProperties;
  case LG::ListBox: return new ListBoxProperties;
  case LG::Title: return new TitleProperties;
  case LG::ListItemComponent: return new ListItemComponentProperties;
  case LG::ListItemText: return new ListItemTextProperties;
  case LG::Image: return new ImageProperties;
  case LG::ListItem: return new ListItemProperties;
  case LG::SubItem: return new SubItemProperties;
  case LG::SubItemText: return new SubItemTextProperties;
  case LG::SubItemImage: return new SubItemImageProperties;
  }
  return nullptr;
}

/// The first instance makes the class's groups; every instance attaches
/// them in order (a row its node group only while it is a node).
void AcquireListGroups(ListClass& type, ElementBase* element, bool attachNode) {
  // True only for the first instance, whose element also serves to put the defaults of the new
  // groups. All groups are made here, the node group too, even if this first row does not attach
  // it.
  if (type.shared.acquire()) {
    for (ListGroup kind : type.attach) {
      LiveComponent* group = NewListGroup(kind);
      type.shared.add(kind, group);
      // The title group gets its layout through setupTitleLayout in place of initDefaults.
      if (kind == LG::Title) {
        auto* layout = new TitleLayout(7, 6, 0, 0, NbCore::Rect{0, 0, 0, 0}, INT32_MIN, 0);
        static_cast<TitleProperties*>(group)->setupTitleLayout(element, layout);
        layout->release();
      } else {
        static_cast<UIElementProperties*>(group)->initDefaults(element);
      }
    }
  }
  element->reserveComponents(type.attach.size());
  for (ListGroup kind : type.attach) {
    if (kind == LG::ListNode && &type == &gListItemClass && !attachNode) {
      continue;
    }
    element->addComponent(type.group(kind));
  }
}

// nodeAttached counts only for rows, where it must say whether the node group is attached at this
// moment. For the other classes the test on gListItemClass fails and the argument has no effect.
// The groups come off the element before the class count is given up.
void ReleaseListGroups(ListClass& type, ElementBase* element, bool nodeAttached) {
  for (ListGroup kind : type.attach) {
    if (kind == LG::ListNode && &type == &gListItemClass && !nodeAttached) {
      continue;
    }
    element->removeComponent(type.group(kind));
  }
  type.shared.relinquish();
}

// A missing creation property reads as false.
bool ListCreationTrue(const ElementBase& element, const char* name) {
  const Variant* v = element.getCreationProperties().find(name, false);
  return v && v->getBool();
}

bool ListCreationArray(const ElementBase& element, const char* name, Array& out) {
  const Variant* v = element.getCreationProperties().find(name, false);
  return v && toArray(*v, out);
}

// Null while the list has no live widget or the widget does not offer the interface, so callers
// must test the result.
UIWidgetListInterface* ListInterfaceOf(ElementBase& element) {
  UIWidget* widget = element.getLiveWidget();
  return widget ? static_cast<UIWidgetListInterface*>(widget->getInterface(kListInterface)) : nullptr;
}

/// Item size, rows counted (or not), through the widget's frame for it.
void ListPreferredSize(ElementBase& list, bool countRows, bool readStoredWhenEmpty, int32_t& width,
                       int32_t& height) {
  uint32_t w = 0;
  uint32_t h = 0;
  Variant size;
  UIWidget* widget = list.getLiveWidget();
  // An empty list with a widget looks at the stored item size only, and asks the widget for its
  // own size if none is stored. In the other cases the item size is read through get().
  if (readStoredWhenEmpty && !list.hasChildren() && widget) {
    list.getPropertyValue(kListItemSize, size);
    if (size.isUndefined()) {
      widget->getPreferredSize(w, h);
    }
  } else {
    list.get(kListItemSize, size, nullptr);
  }
  if (const auto* d = size.getLiveObject() ? static_cast<const Dimension*>(size.getLiveObject()->getAs(kDimensionID))
                                           : nullptr) {
    int32_t dw = 0;
    int32_t dh = 0;
    d->getWidthHeight(dw, dh);
    // Negative extents become 0 before the conversion, since -1 would otherwise turn into a huge
    // unsigned size.
    w = static_cast<uint32_t>(std::max(dw, 0));
    h = static_cast<uint32_t>(std::max(dh, 0));
  }
  if (UIWidgetListInterface* items = ListInterfaceOf(list)) {
    // Copies are converted because w and h are still needed in script units. The widget is given
    // the size of one item, so this has to come before the height is multiplied by the rows.
    uint32_t nw = w;
    uint32_t nh = h;
    toNativeSize(nw, nh);
    items->setItemSize(nw, nh);
  }
  if (countRows) {
    // An empty list still gets the height of one row. Ten rows of height 16 give 160. The product
    // is formed in 64 bits and capped, so that many rows cannot wrap it round to a small height.
    const uint64_t rows = std::max<int32_t>(1, list.getChildren().size());
    h = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{h} * rows, UINT32_MAX));
  }
  toNativeSize(w, h);
  // With a widget, the frame around the content comes from the widget itself; without one, the
  // base class adjusts the size. Both branches leave a native size that is converted back to
  // script units below.
  if (widget) {
    uint32_t fw = 0;
    uint32_t fh = 0;
    widget->getFrameSizeForContent(w, h, fw, fh);
    w = fw;
    h = fh;
  } else {
    int32_t aw = 0;
    int32_t ah = 0;
    list.ElementBase::adjustSize(static_cast<int32_t>(std::min<uint32_t>(w, INT32_MAX)),
                                 static_cast<int32_t>(std::min<uint32_t>(h, INT32_MAX)), aw, ah);
    w = static_cast<uint32_t>(std::max(aw, 0));
    h = static_cast<uint32_t>(std::max(ah, 0));
  }
  toScriptSize(w, h);
  width = static_cast<int32_t>(std::min<uint32_t>(w, INT32_MAX));
  height = static_cast<int32_t>(std::min<uint32_t>(h, INT32_MAX));
}

} // namespace

// Lists ------------------------------------------------------------------------------------------

namespace {

// Any name other than the first two counts as a tree view, so a further list class would need its
// own case here.
uint32_t ListClassID(const String& className) {
  return className == String("ListBox") ? kListBoxElementID
         : className == String("DropDownList") ? kDropDownListElementID
                                               : kTreeViewElementID;
}

} // namespace

ListElementBase::ListElementBase(ListClass& type, const char* className, uint32_t kindFlags, const String& typeName,
                                 ElementBase* parent, WidgetCreator creator)
    : ElementBase(String(className), typeName, String(), kindFlags, parent, "onChange", creator), fClass(type),
      fClassID(ListClassID(getClassName())) {
  // The groups are attached before the prototype is registered, so the registry receives an
  // element that already has them.
  AcquireListGroups(type, this, false);
  // Only prototypes come with a creator; ordinary instances pass null and register nothing.
  if (creator) {
    registerElementClass(getClassName(), this);
    defineType(typeName, getClassName(), nullptr, nullptr);
  }
}

ListElementBase::~ListElementBase() {
  logMessage(String("Begin destruction"));
  ReleaseListGroups(fClass, this, true);
}

void* ListElementBase::getAs(uint32_t id) {
  return id == fClassID ? this : ElementBase::getAs(id);
}

const void* ListElementBase::getAs(uint32_t id) const {
  return id == fClassID ? this : ElementBase::getAs(id);
}

bool ListElementBase::isGenericType(const String& type) const {
  return isTypeRegistered(type, getClassName());
}

// Runs once the constructors are done, so initializeProperties, addItems and the cast below reach
// the real list type. Argument 0 may hold an array of items and argument 1 the creation
// properties. Items named in the creation properties are added first, and those of argument 0
// follow them.
void ListElementBase::construct(const Array& arguments) {
  Array items;
  const bool hasItems = toArray(arguments[0], items);
  if (putElementArgument(1, arguments)) {
    // A list box makes its columns object inside initializeProperties. Without creation properties
    // that step is skipped, so the branch below makes the object instead.
    initializeProperties();
  } else if (auto* box = dynamic_cast<ListBoxElement*>(this)) {
    box->createColumns();
  }
  if (hasItems) {
    addItems(items);
  }
}

// Takes over the reference of a freshly made list. If construct() throws, that reference is
// released and the exception goes on; otherwise it passes to the caller.
ElementBase* ListElementBase::constructed(ListElementBase* made, const Array& arguments) {
  try {
    made->construct(arguments);
  } catch (...) {
    made->release();
    throw;
  }
  return made;
}

namespace {

// What a row takes: its element, widget, values and the list's entry for
// it (about 1.7 KB); a few hundred rows take their room as they go.
constexpr uint32_t kRowsWorthRoom = 512;
// At this figure 512 rows ask for 917504 bytes, and the 64 MiB cap is reached from 37450 rows on.
constexpr std::size_t kHeapPerRow = 1792;
// The most room made, and made present, at once.
constexpr std::size_t kMostRoom = std::size_t{64} << 20;
// A list that grows a row at a time makes room once it holds this many
// rows, and then each time it has grown by half, for half as many again.
constexpr int32_t kRowsBeforeGrowingRoom = 1024;

} // namespace

// Called with the number of rows about to be added, before the first of them. Smaller batches, and
// lists without a live widget, leave the count of prepared rows as it was.
void ListElementBase::makeRoomForRows(uint32_t count) {
  if (count >= kRowsWorthRoom && getLiveWidget()) {
    Tarvo::MakeHeapRoom(std::min(std::size_t{count} * kHeapPerRow, kMostRoom), Tarvo::HeapPages::Present);
    fRowsWithRoom = count;
  }
}

void ListElementBase::rowComing() {
  // Rows announced through makeRoomForRows use up their count here, so a large batch does not set
  // off further growth on its way.
  if (fRowsWithRoom > 0) {
    --fRowsWithRoom;
    return;
  }
  const int32_t rows = getChildren().size();
  if (rows >= kRowsBeforeGrowingRoom && getLiveWidget()) {
    // With 1024 rows this prepares 512 more, and the next 512 calls only count down. rows is at
    // least 1024 here, so the half is never 0.
    fRowsWithRoom = static_cast<uint32_t>(rows / 2);
    Tarvo::MakeHeapRoom(std::min(std::size_t{fRowsWithRoom} * kHeapPerRow, kMostRoom), Tarvo::HeapPages::Present);
  }
}

// Rows go through the list's own "add " member, with the type and the text as its arguments. The
// result and the return code are not looked at, so a row that is refused by code does not stop the
// loop in addItems.
void ListElementBase::addRow(const String& type, const Variant& text) {
  Array arguments;
  arguments.append(Variant(type));
  arguments.append(text);
  Variant ignored;
  call(kListAdd, arguments, ignored, nullptr);
}

namespace {

// The row types the lists' addItems make, made once.
enum class RowKind : uint8_t { Item, Separator, Node };

// Returns references to function statics, which stay valid, so filling a long list does not build
// a type name for each row.
const String& RowType(RowKind kind) {
  static const String item("item");
  static const String separator("separator");
  static const String node("node");
  return kind == RowKind::Item ? item : kind == RowKind::Separator ? separator : node;
}

/// The class name is the element base's; the constructors set it here.
struct ListNames {
  const char* className;
  const char* typeName;
  uint32_t kind;
};
constexpr ListNames kDropDownNames{"DropDownList", "dropdownlist", 0x01008D14};
constexpr ListNames kListBoxNames{"ListBox", "listbox", 0x00008C14};
constexpr ListNames kTreeViewNames{"TreeView", "treeview", 0x00008414};

} // namespace

DropDownListElement::DropDownListElement(WidgetCreator creator)
    : ListElementBase(gDropDownClass, kDropDownNames.className, kDropDownNames.kind, String(kDropDownNames.typeName), nullptr, creator) {}

DropDownListElement::DropDownListElement(ElementBase* parent, const String& typeName, const Array&)
    : ListElementBase(gDropDownClass, kDropDownNames.className, kDropDownNames.kind, typeName, parent, nullptr) {}

ElementBase* DropDownListElement::createElement(ElementBase* parent, const String& typeName, const Array& arguments) {
  return constructed(new DropDownListElement(parent, typeName, arguments), arguments);
}

// Sized for a single row: a drop-down with twenty items is no higher than one with two. When empty
// it may use the stored item size or the widget's own.
void DropDownListElement::getPreferredSize(int32_t& width, int32_t& height) {
  ListPreferredSize(*this, false, true, width, height);
}

// The base class goes first. Items from the creation properties are added here, before any that
// construct() takes from the arguments.
void DropDownListElement::initializeProperties() {
  ListElementBase::initializeProperties();
  Array items;
  if (ListCreationArray(*this, "items", items)) {
    addCreationFlags(kListItems);
    addItems(items);
  }
}

void DropDownListElement::addItems(const Array& items) {
  makeRoomForRows(items.length());
  for (uint32_t i = 0; i < items.length(); ++i) {
    // The entry is turned into text first, so whatever converts to "-" becomes a separator.
    // Entries "Open", "-", "Quit" give an item, a separator and an item.
    const String text = toText(items[i]);
    static const String separatorText("-");
    addRow(RowType(text == separatorText ? RowKind::Separator : RowKind::Item), Variant(text));
  }
}

ListBoxElement::ListBoxElement(WidgetCreator creator)
    : ListElementBase(gListBoxClass, kListBoxNames.className, kListBoxNames.kind, String(kListBoxNames.typeName), nullptr, creator) {}

ListBoxElement::ListBoxElement(ElementBase* parent, const String& typeName, const Array&)
    : ListElementBase(gListBoxClass, kListBoxNames.className, kListBoxNames.kind, typeName, parent, nullptr) {}

ElementBase* ListBoxElement::createElement(ElementBase* parent, const String& typeName, const Array& arguments) {
  return constructed(new ListBoxElement(parent, typeName, arguments), arguments);
}

// The height covers all rows, and the item size is read through get() even when the list is empty.
void ListBoxElement::getPreferredSize(int32_t& width, int32_t& height) {
  ListPreferredSize(*this, true, false, width, height);
}

void ListBoxElement::initializeProperties() {
  ListElementBase::initializeProperties();
  // This flag has to be set before the titles are handled below: setColumnTitles ignores them
  // without it.
  if (ListCreationTrue(*this, "showHeaders")) {
    addCreationFlags(kListShowHeaders);
  }
  // A value that is no number, is not above 1 or is NaN leaves fColumns alone. The upper bound is
  // tested on the double, before the conversion to an integer, so 1e12 ends as 4096.
  if (const Variant* n = getCreationProperties().find("numberOfColumns", false);
      n && n->getType() == Variant::kNumber && n->doGetDouble() > 1) {
    addCreationFlags(kListColumns);
    fColumns = n->doGetDouble() >= 4096 ? 4096 : n->getInteger();
  }
  // Comes after the column count is known, since the arrays are made with a fixed length, and
  // before titles and widths, which are written into them. Items come last, because a row reads
  // the column count when it is made.
  createColumns();
  Array values;
  if (ListCreationArray(*this, "columnTitles", values)) {
    addCreationFlags(kListColumnTitles);
    setColumnTitles(values);
  }
  if (ListCreationArray(*this, "columnWidths", values)) {
    addCreationFlags(kListColumnWidths);
    setColumnWidths(values);
  }
  if (ListCreationTrue(*this, "multiselect")) {
    addCreationFlags(kListMultiselect);
  }
  if (ListCreationArray(*this, "items", values)) {
    addCreationFlags(kListItems);
    addItems(values);
  }
}

// Unlike a drop-down, entries are passed on as they are, and "-" makes an ordinary item.
void ListBoxElement::addItems(const Array& items) {
  makeRoomForRows(items.length());
  for (uint32_t i = 0; i < items.length(); ++i) {
    addRow(RowType(RowKind::Item), items[i]);
  }
}

// A script may still hold the columns object when the list goes, so its link to the list is cut
// while the stored property can still be read.
ListBoxElement::~ListBoxElement() {
  detachColumns();
}

void ListBoxElement::detachColumns() {
  Variant held;
  getPropertyValue(kListColumnsMember, held);
  // Before the first createColumns the property holds no such object, and nothing happens.
  if (auto* columns = dynamic_cast<ListBoxColumns*>(held.getLiveObject())) {
    columns->detachList();
  }
}

void ListBoxElement::createColumns() {
  // A columns object a script kept must not reach the list after it goes.
  detachColumns();
  setPropertyValue(kListColumnsMember, Variant(), false, nullptr);
  auto* columns = new ListBoxColumns(this, fColumns);
  Variant value;
  value.setLiveObject(columns);
  // The variant keeps the object alive from here on; the reference from new is given up so that
  // the property ends up as its owner.
  columns->release();
  setPropertyValue(kListColumnsMember, value, false, nullptr);
}

namespace {

void PutColumnValues(ListBoxElement& list, uint32_t which, const Array& values) {
  Variant columns;
  list.getPropertyValue(kListColumnsMember, columns);
  LiveObject* object = columns.getLiveObject();
  Variant array;
  // Without a columns object, or when it refuses the member, the values are dropped silently.
  if (!object || object->get(which, array, nullptr) != 0) {
    return;
  }
  auto* entries = dynamic_cast<NbCore::LiveArray*>(array.getLiveObject());
  // Surplus values are harmless: with two columns and three titles, putByIndex refuses index 2 and
  // its code is ignored. With fewer values than columns, the remaining entries keep what they had.
  for (uint32_t i = 0; entries && i < values.length(); ++i) {
    entries->putByIndex(i, values[i]);
  }
}

} // namespace

void ListBoxElement::setColumnTitles(const Array& titles) {
  if (getCreationFlags() & kListShowHeaders) {
    PutColumnValues(*this, kListTitles, titles);
  }
}

void ListBoxElement::setColumnWidths(const Array& widths) {
  PutColumnValues(*this, kListWidths, widths);
}

TreeViewElement::TreeViewElement(WidgetCreator creator)
    : ListElementBase(gTreeViewClass, kTreeViewNames.className, kTreeViewNames.kind, String(kTreeViewNames.typeName), nullptr, creator) {}

TreeViewElement::TreeViewElement(ElementBase* parent, const String& typeName, const Array&)
    : ListElementBase(gTreeViewClass, kTreeViewNames.className, kTreeViewNames.kind, typeName, parent, nullptr) {}

ElementBase* TreeViewElement::createElement(ElementBase* parent, const String& typeName, const Array& arguments) {
  return constructed(new TreeViewElement(parent, typeName, arguments), arguments);
}

// Counts only the direct children of the tree; rows nested in nodes do not add to the height.
void TreeViewElement::getPreferredSize(int32_t& width, int32_t& height) {
  ListPreferredSize(*this, true, false, width, height);
}

void TreeViewElement::initializeProperties() {
  ListElementBase::initializeProperties();
  Array items;
  if (ListCreationArray(*this, "items", items)) {
    addItems(items);
  }
}

// Every entry becomes a node, so each top-level row made this way can carry the node group.
void TreeViewElement::addItems(const Array& items) {
  makeRoomForRows(items.length());
  for (uint32_t i = 0; i < items.length(); ++i) {
    addRow(RowType(RowKind::Node), items[i]);
  }
}

// Rows -------------------------------------------------------------------------------------------

ListItemElement::ListItemElement(WidgetCreator creator)
    : ElementBase(String("ListItem"), String("item"), String(), 0x40, nullptr, "", creator) {
  attachGroups();
  registerElementClass(getClassName(), this);
  // A type is defined once for each container that accepts it. Items go into all four, separators
  // only into drop-downs, and nodes into trees and other rows, which lets nodes nest.
  for (const char* container : {"DropDownList", "ListBox", "TreeView", "ListItem"}) {
    const String in(container);
    defineType(String("item"), getClassName(), nullptr, &in);
  }
  const String dropDown("DropDownList");
  defineType(String("separator"), getClassName(), nullptr, &dropDown);
  for (const char* container : {"TreeView", "ListItem"}) {
    const String in(container);
    defineType(String("node"), getClassName(), nullptr, &in);
  }
}

namespace {

// The class names a row compares, made once.
const String& ListItemClassName() {
  static const String name("ListItem");
  return name;
}

} // namespace

ListItemElement::ListItemElement(ElementBase* parent, const String& typeName, const Array& arguments)
    : ElementBase(ListItemClassName(), typeName, String(), 0x40, parent, "", nullptr) {
  if (parent) {
    static const String dropDown("DropDownList");
    static const String tree("TreeView");
    const String& kind = parent->getClassName();
    // 1 stands for a row in a drop-down, 2 for one in a tree or inside another row, 0 for the
    // rest, such as a list box row. A row without a parent skips this.
    fListKind = kind == dropDown ? 1 : (kind == tree || kind == ListItemClassName()) ? 2 : 0;
  }
  // Has to come first: it sets fItemType, which the next test reads, and attaches the groups
  // before the text is put.
  attachGroups();
  if (fItemType == 0 && parent && parent->getAs(kListBoxElementID)) {
    const int32_t columns = static_cast<ListBoxElement*>(parent->getAs(kListBoxElementID))->getColumnCount();
    // The row itself stands for the first column, so there is one sub item fewer than columns.
    // With three columns, sub items 0 and 1 are made; with one column, none.
    for (int32_t i = 0; i + 1 < columns; ++i) {
      auto* sub = new ListItemSubItem(this, i);
      Variant held;
      held.setLiveObject(sub);
      // The variant holds the sub item now, and appending it hands that hold to the row's array.
      sub->release();
      fSubItems.append(held);
    }
  }
  putArgument(MemberIDs::kText, 0, arguments, nullptr);
  // An undefined second argument leaves fCreationIndex as it is.
  if (!arguments[1].isUndefined()) {
    fCreationIndex = arguments[1].getInteger();
  }
  if (putElementArgument(2, arguments)) {
    ElementBase::initializeProperties();
  }
}

int32_t ListItemElement::initializeChildren(NbCore::Error* error) {
  // The earlier value is kept so that nested calls do not clear the flag too soon. The guard's
  // destructor puts it back on every way out, an exception included.
  const bool outer = fApplyingOwn;
  fApplyingOwn = true;
  struct Restore {
    bool& flag;
    bool value;
    ~Restore() { flag = value; }
  } restore{fApplyingOwn, outer};
  return ElementBase::initializeChildren(error);
}

void ListItemElement::attachGroups() {
  setItemType(typeName());
  // The type must be set before this call, as only nodes take the node group. fHasNodeGroup then
  // records what was attached, and the destructor relies on it to remove the same set.
  AcquireListGroups(gListItemClass, this, fItemType == 2);
  fHasNodeGroup = fItemType == 2;
}

ListItemElement::~ListItemElement() {
  logMessage(String("Begin destruction"));
  // The widgets go while the row still has its sub items and groups.
  detachWidget();
  // Backwards, so that taking one out does not shift the positions still to be visited.
  for (int32_t i = static_cast<int32_t>(fSubItems.length()) - 1; i >= 0; --i) {
    removeSubItem(i);
  }
  ReleaseListGroups(gListItemClass, this, fHasNodeGroup);
}

void* ListItemElement::getAs(uint32_t id) {
  return id == kListItemElementID ? this : ElementBase::getAs(id);
}

const void* ListItemElement::getAs(uint32_t id) const {
  return id == kListItemElementID ? this : ElementBase::getAs(id);
}

// Two row objects are equal when the base comparison agrees, both have the same list kind and
// parent, and their indices match.
bool ListItemElement::operator==(const LiveObject& other) const {
  if (!LiveObject::operator==(other)) {
    return false;
  }
  const auto* row = static_cast<const ListItemElement*>(other.getAs(kListItemElementID));
  if (!row || row->fListKind != fListKind || row->parentElement() != parentElement()) {
    return false;
  }
  Variant mine;
  Variant theirs;
  // get() is not const, hence the casts. The index is read at the time of the comparison, so it
  // reflects where the rows are then.
  const_cast<ListItemElement*>(this)->get(MemberID("indx"), mine, nullptr);
  const_cast<ListItemElement*>(row)->get(MemberID("indx"), theirs, nullptr);
  return mine == theirs;
}

// The node group comes off before the type changes and goes back on only if the new type is a
// node. fHasNodeGroup must follow each step, or the destructor would remove the wrong set of
// groups.
void ListItemElement::setTypeName(const String& typeName) {
  if (fHasNodeGroup) {
    removeComponent(gListItemClass.group(LG::ListNode));
    fHasNodeGroup = false;
  }
  setItemType(typeName);
  if (fItemType == 2 && gListItemClass.group(LG::ListNode)) {
    addComponent(gListItemClass.group(LG::ListNode));
    fHasNodeGroup = true;
  }
}

// Sets 0 for an item, 1 for a separator and 2 for a node. An unknown name leaves the previous type
// in place. A node also gets the kind flags 0x50 in place of the 0x40 given at construction.
void ListItemElement::setItemType(const String& typeName) {
  static const String item("item");
  static const String separator("separator");
  static const String node("node");
  if (typeName.ucmp(item) == 0) {
    fItemType = 0;
  } else if (typeName.ucmp(separator) == 0) {
    fItemType = 1;
  } else if (typeName.ucmp(node) == 0) {
    fItemType = 2;
    setKindFlags(0x50);
  }
}

ElementBase* ListItemElement::createElement(ElementBase* parent, const String& typeName, const Array& arguments) {
  const String type = typeName;
  return new ListItemElement(parent, type, arguments);
}

// Goes depth first: the children give up their widgets before this row does, and child rows do the
// same for their own children.
void ListItemElement::detachWidget() {
  forEachChild(
      [](ElementBase*, ElementBase* child, int32_t, void*) -> int32_t {
        child->detachWidget();
        return 0;
      },
      nullptr);
  ElementBase::detachWidget();
}

bool ListItemElement::isGenericType(const String& type) const {
  return isTypeRegistered(type, getClassName());
}

void ListItemElement::removeSubItem(int32_t index) {
  if (index < 0 || static_cast<uint32_t>(index) >= fSubItems.length()) {
    return;
  }
  // Keeps the sub item alive while the array is rebuilt without it, so that it can still be
  // invalidated afterwards.
  Variant held = fSubItems[index];
  Array rest;
  for (uint32_t i = 0; i < fSubItems.length(); ++i) {
    if (static_cast<int32_t>(i) != index) {
      rest.append(fSubItems[i]);
    }
  }
  // Taking index 1 out of three leaves the old 0 and 2, now at positions 0 and 1. The sub items'
  // own fColumn values are not touched here.
  fSubItems = rest;
  if (LiveObject* sub = held.getLiveObject()) {
    sub->invalidate();
  }
}

// Sub items --------------------------------------------------------------------------------------

ListItemSubItem::ListItemSubItem(ListItemElement* row, int32_t column)
    : ElementBase(String(), String(), String(), 0x40, row, "", nullptr), fColumn(column) {
  // The flag is of no effect for this class, here as in the destructor: sub items have no node
  // group.
  AcquireListGroups(gSubItemClass, this, false);
}

ListItemSubItem::~ListItemSubItem() {
  ReleaseListGroups(gSubItemClass, this, true);
}

// Sub items are made only by their row's constructor, so this offers no element.
ElementBase* ListItemSubItem::createElement(ElementBase*, const String&, const Array&) {
  return nullptr;
}

// Columns ----------------------------------------------------------------------------------------

namespace {

const NbCore::LivePropertyInfo kColumnRows[] = {{"titles", kListTitles, kMemberReadOnly, "Array"},
                                                {"preferredWidths", kListWidths, kMemberReadOnly, "Array"},
                                                {nullptr, 0, 0, nullptr}};
SharedPropertyManager gColumnsShared{kColumnRows};

} // namespace

// Both arrays are made with the same count, so titles and widths have an entry for each column.
// The object owns one reference to each of them.
ListBoxColumns::ListBoxColumns(ListBoxElement* list, int32_t count) : LiveObject(String(), true) {
  fProperties = gColumnsShared.acquire();
  fTitles = new ListBoxColTitles(list, count);
  fWidths = new ListBoxColPreferredWidths(list, count);
}

void ListBoxColumns::detachList() {
  static_cast<ListBoxColumnArray*>(fTitles)->detachList();
  static_cast<ListBoxColumnArray*>(fWidths)->detachList();
}

ListBoxColumns::~ListBoxColumns() {
  fTitles->release();
  fWidths->release();
  // The shared property table is let go before its count is given up, as the last user may free
  // it.
  fProperties = nullptr;
  gColumnsShared.relinquish();
}

int32_t ListBoxColumns::get(uint32_t id, Variant& result, Error* error) {
  // The result is emptied first, so a failed read leaves no old value in it.
  result.doErase();
  if (id == kListTitles || id == kListWidths) {
    result.setLiveObject(id == kListTitles ? fTitles : fWidths);
    return 0;
  }
  return setError(kErrNotAvailable, id, error, false);
}

// A negative count gives empty arrays. Titles start as empty strings and widths as undefined. The
// base class's functions are named outright, because this class's putLength changes nothing and
// its putByIndex could reach the widget during construction.
ListBoxColumnArray::ListBoxColumnArray(ListBoxElement* list, int32_t count, bool titles)
    : LiveArray(), fList(list), fCount(static_cast<uint32_t>(std::max(count, 0))), fTitles(titles) {
  LiveArray::putLength(fCount);
  for (uint32_t i = 0; i < fCount; ++i) {
    LiveArray::putByIndex(i, titles ? Variant(String()) : Variant());
  }
}

// The length is fixed to the number of columns; a request to change it is ignored and still
// reports success.
int32_t ListBoxColumnArray::putLength(uint32_t) {
  return 0;
}

// The value is stored first and then handed to the widget. Without a list or a live widget it is
// only stored, and the call still succeeds. An index outside the columns is refused before
// anything changes.
int32_t ListBoxColumnArray::putByIndex(uint32_t index, const Variant& value) {
  if (index >= fCount) {
    return kErrNotAvailable;
  }
  if (const int32_t code = LiveArray::putByIndex(index, value)) {
    return code;
  }
  UIWidgetListInterface* items = fList ? ListInterfaceOf(*fList) : nullptr;
  if (!items) {
    return 0;
  }
  if (fTitles) {
    items->setColumnTitle(static_cast<int32_t>(index), toText(value));
  } else if (value.getType() == Variant::kNumber) {
    // A width of -5 reaches the widget as 0, while the array keeps -5. A width that is no number
    // is stored but not sent.
    items->setColumnWidth(static_cast<int32_t>(index), static_cast<uint32_t>(std::max(value.getInteger(), 0)));
  }
  return 0;
}

} // namespace Wendlin
