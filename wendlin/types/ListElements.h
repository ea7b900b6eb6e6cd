//===- wendlin/types/ListElements.h - List boxes, drop-downs, trees, rows -===//
//
// The list element types: "listbox" (rows with optional columns and a
// header), "dropdownlist" (choices and separators) and "treeview" (nodes
// that hold further rows). Their rows are ListItemElements ("item",
// "separator", "node"), owned by the list (or node) as its children, the
// index of a row being its place among them. A list box row with more than
// one column holds one ListItemSubItem per further column, and the list box
// a columns object with the column titles and widths. Each class shares its
// property groups among its instances. Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_TYPES_LISTELEMENTS_H
#define WENDLIN_TYPES_LISTELEMENTS_H

#include <cstdint>

#include "wendlin/element/ElementBase.h"

namespace Wendlin {

struct ListClass;

/// Class ids (getAs).
constexpr uint32_t kDropDownListElementID = 0x4D202027;
constexpr uint32_t kListBoxElementID = 0x4D20202C;
constexpr uint32_t kListItemElementID = 0x4D20202D;
constexpr uint32_t kTreeViewElementID = 0x4D202034;

/// Kind bit of elements that hold rows.
constexpr uint32_t kKindHoldsRows = 0x10;

/// Creation bits of lists.
enum ListCreationFlag : uint32_t {
  kListItems = 0x10,
  kListMultiselect = 0x20,
  kListColumns = 0x40,
  kListShowHeaders = 0x80,
  kListColumnTitles = 0x100,
  kListColumnWidths = 0x200,
};

/// The groups of one list class, shared by its instances.
class ListElementBase : public ElementBase {
public:
  using ElementBase::getAs;
  void* getAs(uint32_t id) override;
  const void* getAs(uint32_t id) const override;
  /// Exactly the row types registered for this class.
  bool isGenericType(const NbCore::String& type) const override;
  /// One row per value, at the end, through the list's own "add".
  virtual void addItems(const NbCore::Array& items) = 0;

protected:
  /// A prototype (creator given) registers its class and type.
  ListElementBase(ListClass& type, const char* className, uint32_t kindFlags, const NbCore::String& typeName,
                  ElementBase* parent, WidgetCreator creator);
  ~ListElementBase() override;
  /// [items, creation properties].
  void construct(const NbCore::Array& arguments);
  /// made after construct; a construction that throws releases it.
  static ElementBase* constructed(ListElementBase* made, const NbCore::Array& arguments);
  /// Before count rows are added at once to a list that shows them: heap
  /// room for them, made ahead.
  void makeRoomForRows(uint32_t count);

public:
  /// Before a row is added: a shown list that has grown past a thousand
  /// rows, and has no room left from before, makes room for half as many
  /// rows again as it holds.
  void rowComing();

protected:
  /// Adds a row of type with text through "add".
  void addRow(const NbCore::String& type, const NbCore::Variant& text);
  ListClass& listClass() const { return fClass; }

private:
  ListClass& fClass;
  uint32_t fClassID; ///< what getAs answers itself for, from the class name
  uint32_t fRowsWithRoom = 0; ///< rows still to come into room made for them
};

class DropDownListElement : public ListElementBase {
public:
  explicit DropDownListElement(WidgetCreator creator);
  DropDownListElement(ElementBase* parent, const NbCore::String& typeName, const NbCore::Array& arguments);
  ElementBase* createElement(ElementBase* parent, const NbCore::String& typeName,
                             const NbCore::Array& arguments) override;
  void getPreferredSize(int32_t& width, int32_t& height) override;
  void initializeProperties() override;
  /// "-" makes a separator, anything else an item with its text.
  void addItems(const NbCore::Array& items) override;

protected:
  ~DropDownListElement() override = default;
};

class ListBoxElement : public ListElementBase {
public:
  explicit ListBoxElement(WidgetCreator creator);
  ListBoxElement(ElementBase* parent, const NbCore::String& typeName, const NbCore::Array& arguments);
  ElementBase* createElement(ElementBase* parent, const NbCore::String& typeName,
                             const NbCore::Array& arguments) override;
  void getPreferredSize(int32_t& width, int32_t& height) override;
  void initializeProperties() override;
  void addItems(const NbCore::Array& items) override;
  virtual int32_t getColumnCount() const { return fColumns; }
  /// A new columns object for the column count.
  virtual void createColumns();
  /// Only with "showHeaders".
  virtual void setColumnTitles(const NbCore::Array& titles);
  virtual void setColumnWidths(const NbCore::Array& widths);

protected:
  ~ListBoxElement() override;

private:
  void detachColumns();
  int32_t fColumns = 1;
};

class TreeViewElement : public ListElementBase {
public:
  explicit TreeViewElement(WidgetCreator creator);
  TreeViewElement(ElementBase* parent, const NbCore::String& typeName, const NbCore::Array& arguments);
  ElementBase* createElement(ElementBase* parent, const NbCore::String& typeName,
                             const NbCore::Array& arguments) override;
  /// Counts the top-level rows only.
  void getPreferredSize(int32_t& width, int32_t& height) override;
  void initializeProperties() override;
  /// Every initial row is a node.
  void addItems(const NbCore::Array& items) override;

protected:
  ~TreeViewElement() override = default;
};

class ListItemElement : public ElementBase {
public:
  explicit ListItemElement(WidgetCreator creator);
  /// arguments: [text, index, creation properties].
  ListItemElement(ElementBase* parent, const NbCore::String& typeName, const NbCore::Array& arguments);

  using ElementBase::getAs;
  void* getAs(uint32_t id) override;
  const void* getAs(uint32_t id) const override;
  /// Same kind of list, same parent and same index.
  bool operator==(const NbCore::LiveObject& other) const override;
  /// Moves the node members with the type.
  void setTypeName(const NbCore::String& typeName) override;
  ElementBase* createElement(ElementBase* parent, const NbCore::String& typeName,
                             const NbCore::Array& arguments) override;
  /// The rows' widgets first.
  void detachWidget() override;
  bool isGenericType(const NbCore::String& type) const override;

  virtual void removeSubItem(int32_t index);
  /// 0 item, 1 separator, 2 node.
  virtual int32_t getItemType() const { return fItemType; }
  /// 0 list box, 1 drop-down list, 2 tree view.
  virtual int32_t getListKind() const { return fListKind; }
  virtual bool isPlainItem() const { return fItemType == 0; }
  virtual int32_t getCreationIndex() const { return fCreationIndex; }
  virtual const NbCore::Array& getSubItems() const { return fSubItems; }
  virtual void setItemType(const NbCore::String& typeName);

  /// Makes the row's widget (which measures the row in its list), then
  /// applies the row's properties to it.
  int32_t initializeChildren(NbCore::Error* error) override;
  /// Within initializeChildren: the properties the widget is given are the
  /// ones it was made with.
  bool isApplyingOwnProperties() const { return fApplyingOwn; }

protected:
  ~ListItemElement() override;

private:
  void attachGroups();
  bool fApplyingOwn = false;
  int32_t fListKind = 0;
  int32_t fItemType = 0;
  int32_t fCreationIndex = -1;
  NbCore::Array fSubItems;
  bool fHasNodeGroup = false;
};

/// The cell of a list box row in a further column.
class ListItemSubItem : public ElementBase {
public:
  ListItemSubItem(ListItemElement* row, int32_t column);
  /// Sub items are made by their row only: null.
  ElementBase* createElement(ElementBase* parent, const NbCore::String& typeName,
                             const NbCore::Array& arguments) override;
  int32_t column() const { return fColumn; }

protected:
  ~ListItemSubItem() override;

private:
  int32_t fColumn;
};

/// "titles" and "preferredWidths" of a list box.
class ListBoxColumns : public NbCore::LiveObject {
public:
  ListBoxColumns(ListBoxElement* list, int32_t count);
  int32_t get(uint32_t id, NbCore::Variant& result, NbCore::Error* error) override;
  /// The list box goes: the arrays no longer reach its widget.
  void detachList();

protected:
  ~ListBoxColumns() override;

private:
  NbCore::LiveObject* fTitles;
  NbCore::LiveObject* fWidths;
};

/// An array of one entry per column whose length never changes; entries
/// put reach the list widget.
class ListBoxColumnArray : public NbCore::LiveArray {
public:
  ListBoxColumnArray(ListBoxElement* list, int32_t count, bool titles);
  int32_t putLength(uint32_t length) override;
  /// 2 at or beyond the column count.
  int32_t putByIndex(uint32_t index, const NbCore::Variant& value) override;
  void detachList() { fList = nullptr; }

protected:
  ~ListBoxColumnArray() override = default;

private:
  ListBoxElement* fList;
  uint32_t fCount;
  bool fTitles;
};

class ListBoxColTitles : public ListBoxColumnArray {
public:
  ListBoxColTitles(ListBoxElement* list, int32_t count) : ListBoxColumnArray(list, count, true) {}

protected:
  ~ListBoxColTitles() override = default;
};

class ListBoxColPreferredWidths : public ListBoxColumnArray {
public:
  ListBoxColPreferredWidths(ListBoxElement* list, int32_t count) : ListBoxColumnArray(list, count, false) {}

protected:
  ~ListBoxColPreferredWidths() override = default;
};

} // namespace Wendlin

#endif
