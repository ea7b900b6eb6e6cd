//===- wendlin/properties/ListProperties.h - Members of lists and rows ----===//
//
// The property groups of list boxes, drop-down lists, tree views and their
// rows: ListBaseProperties ("itemSize", "selection"), ListNodeProperties
// ("add", "find", "items", "remove", "removeAll" of lists and tree nodes),
// ListBoxProperties ("revealItem", "columns"), ListItemProperties (the row
// members "checked", "expanded", "index", "selected", "toString",
// "valueOf", "subItems"), the narrowed component and text groups of rows,
// and the groups of a list box row's sub items. TreeViewProperties is the
// tree view's list base: its selection is gathered from the whole tree.
//
// The selection lives in the list element ("selection"), kept in step with
// the list widget; a row's "selected" goes through it.
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_PROPERTIES_LISTPROPERTIES_H
#define WENDLIN_PROPERTIES_LISTPROPERTIES_H

#include "wendlin/properties/ComponentProperties.h"
#include "wendlin/properties/TextProperties.h"
#include "wendlin/properties/UIElementProperties.h"

namespace Wendlin {

class ElementBase;

class ListBaseProperties : public UIElementProperties {
public:
  ListBaseProperties();
  using UIElementProperties::get;
  using UIElementProperties::put;
  int32_t get(NbCore::LiveObject* owner, uint32_t id, NbCore::Variant& result, NbCore::Error* error) override;
  int32_t put(NbCore::LiveObject* owner, uint32_t id, const NbCore::Variant& value, NbCore::Error* error) override;
  void initDefaults(NbCore::LiveObject* element) override;
  void fetchFromWidget(NbCore::LiveObject* element, uint32_t id, NbCore::Variant& out) override;
  bool applyToWidget(NbCore::LiveObject* element, uint32_t id, const NbCore::Variant& value) override;
  /// The largest row size with a widget, else the framework's default.
  virtual void computeItemSize(ElementBase& element, NbCore::Variant& result);
  /// A row value to select: a row of the list, or an index into its rows;
  /// undefined for none (or a disabled row). Throws 505 for other objects.
  virtual NbCore::Variant resolveSelectionTarget(ElementBase& list, const NbCore::Variant& value);

protected:
  ~ListBaseProperties() override = default;
};

class TreeViewProperties : public ListBaseProperties {
public:
  TreeViewProperties() = default;
  void fetchFromWidget(NbCore::LiveObject* element, uint32_t id, NbCore::Variant& out) override;
  bool applyToWidget(NbCore::LiveObject* element, uint32_t id, const NbCore::Variant& value) override;
  /// Any row of a tree: not tested for membership.
  NbCore::Variant resolveSelectionTarget(ElementBase& list, const NbCore::Variant& value) override;
  /// The selected rows below element, depth first, a node before its rows.
  virtual void collectSelected(ElementBase& element, NbCore::Array& out);

protected:
  ~TreeViewProperties() override = default;
};

class ListNodeProperties : public UIElementProperties {
public:
  ListNodeProperties();
  using UIElementProperties::call;
  using UIElementProperties::get;
  int32_t get(NbCore::LiveObject* owner, uint32_t id, NbCore::Variant& result, NbCore::Error* error) override;
  int32_t call(NbCore::LiveObject* owner, uint32_t id, const NbCore::Array& arguments, NbCore::Variant& result,
               NbCore::Error* error) override;
  void initDefaults(NbCore::LiveObject*) override {}
  virtual bool acceptsItemType(ElementBase& element, const NbCore::String& type);

protected:
  ~ListNodeProperties() override = default;

private:
  int32_t add(ElementBase& list, const NbCore::Array& arguments, NbCore::Variant& result);
  int32_t find(ElementBase& list, const NbCore::Array& arguments, NbCore::Variant& result);
  int32_t remove(ElementBase& list, const NbCore::Array& arguments);
};

class ListBoxProperties : public UIElementProperties {
public:
  ListBoxProperties();
  using UIElementProperties::call;
  int32_t call(NbCore::LiveObject* owner, uint32_t id, const NbCore::Array& arguments, NbCore::Variant& result,
               NbCore::Error* error) override;
  /// -33 without the widgets.
  virtual void revealItem(ElementBase& list, ElementBase& row);

protected:
  ~ListBoxProperties() override = default;
};

class ListItemProperties : public UIElementProperties {
public:
  ListItemProperties();
  using UIElementProperties::call;
  using UIElementProperties::get;
  int32_t get(NbCore::LiveObject* owner, uint32_t id, NbCore::Variant& result, NbCore::Error* error) override;
  int32_t call(NbCore::LiveObject* owner, uint32_t id, const NbCore::Array& arguments, NbCore::Variant& result,
               NbCore::Error* error) override;
  void initDefaults(NbCore::LiveObject* element) override;
  void fetchFromWidget(NbCore::LiveObject* element, uint32_t id, NbCore::Variant& out) override;
  bool applyToWidget(NbCore::LiveObject* element, uint32_t id, const NbCore::Variant& value) override;
  /// Selects the row alone in its list, or takes it out of the selection.
  virtual void setItemSelected(ElementBase& row, bool selected);

protected:
  ~ListItemProperties() override = default;
};

/// A row's component members: "properties", "parent", "type", "toSource"
/// and "enabled" only.
class ListItemComponentProperties : public ComponentProperties {
public:
  ListItemComponentProperties();

protected:
  ~ListItemComponentProperties() override = default;
};

/// A row's text members: "text" only.
class ListItemTextProperties : public TextProperties {
public:
  ListItemTextProperties();

protected:
  ~ListItemTextProperties() override = default;
};

class SubItemProperties : public UIElementProperties {
public:
  SubItemProperties();
  using UIElementProperties::call;
  using UIElementProperties::get;
  int32_t get(NbCore::LiveObject* owner, uint32_t id, NbCore::Variant& result, NbCore::Error* error) override;
  /// "toString": the text, else the image.
  int32_t call(NbCore::LiveObject* owner, uint32_t id, const NbCore::Array& arguments, NbCore::Variant& result,
               NbCore::Error* error) override;

protected:
  ~SubItemProperties() override = default;
};

class SubItemTextProperties : public TextProperties {
public:
  SubItemTextProperties() = default;
  bool applyToWidget(NbCore::LiveObject* element, uint32_t id, const NbCore::Variant& value) override;

protected:
  ~SubItemTextProperties() override = default;
};

class SubItemImageProperties : public ImageProperties {
public:
  SubItemImageProperties() = default;
  bool applyToWidget(NbCore::LiveObject* element, uint32_t id, const NbCore::Variant& value) override;

protected:
  ~SubItemImageProperties() override = default;
};

} // namespace Wendlin

#endif
