//===- wendlin/properties/ComponentProperties.h - Structural groups -------===//
//
// Three property groups give elements their structural members:
// ComponentProperties what every control has (alignment in its container,
// children, enabled state, help tip, indent, parent, window, type and
// "toSource"); ContainerProperties what makes an element a container ("add"
// and "remove" of children, and the layout members "alignChildren",
// "layout", "margins", "orientation" and "spacing", whose defaults come
// from the framework information); ChildnameProperties, one per container,
// which makes each named child a member of its container.
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_PROPERTIES_COMPONENTPROPERTIES_H
#define WENDLIN_PROPERTIES_COMPONENTPROPERTIES_H

#include <cstdint>
#include <deque>
#include <string>

#include "wendlin/properties/UIElementProperties.h"

namespace Wendlin {

class ElementBase;

class ComponentProperties : public UIElementProperties {
public:
  ComponentProperties();

  using UIElementProperties::call;
  using UIElementProperties::get;
  using UIElementProperties::put;
  int32_t get(NbCore::LiveObject* owner, uint32_t id, NbCore::Variant& result, NbCore::Error* error) override;
  int32_t put(NbCore::LiveObject* owner, uint32_t id, const NbCore::Variant& value, NbCore::Error* error) override;
  int32_t call(NbCore::LiveObject* owner, uint32_t id, const NbCore::Array& arguments, NbCore::Variant& result,
               NbCore::Error* error) override;
  void initDefaults(NbCore::LiveObject* element) override;
  void fetchFromWidget(NbCore::LiveObject* element, uint32_t id, NbCore::Variant& out) override;
  bool applyToWidget(NbCore::LiveObject* element, uint32_t id, const NbCore::Variant& value) override;
  /// A string stays; a pair of names or alignment numbers becomes a pair
  /// of names (2 gives "BOTTOM"); throws 19 for others.
  virtual void normalizeAlignment(NbCore::Variant& value, NbCore::Error* error);

protected:
  /// A group over a narrower table of the same members.
  ComponentProperties(const char* name, SharedPropertyManager& shared) : UIElementProperties(name, shared) {}
  ~ComponentProperties() override = default;
};

class ContainerProperties : public UIElementProperties {
public:
  ContainerProperties();

  using UIElementProperties::call;
  using UIElementProperties::get;
  using UIElementProperties::put;
  /// The stored value, else the framework information's default.
  int32_t get(NbCore::LiveObject* owner, uint32_t id, NbCore::Variant& result, NbCore::Error* error) override;
  int32_t put(NbCore::LiveObject* owner, uint32_t id, const NbCore::Variant& value, NbCore::Error* error) override;
  /// "add" (type or resource text, bounds, creation arguments ...) and
  /// "remove" (index, child or name).
  int32_t call(NbCore::LiveObject* owner, uint32_t id, const NbCore::Array& arguments, NbCore::Variant& result,
               NbCore::Error* error) override;
  /// Gives the container element its own layout manager; runs for every
  /// container element as it is made.
  void initDefaults(NbCore::LiveObject* element) override;

  virtual void insertChild(ElementBase& element, ElementBase* child);
  virtual void removeChild(ElementBase& element, ElementBase* child);
  virtual NbCore::String getChildName(ElementBase* child);
  virtual bool acceptsChildType(ElementBase& element, const NbCore::String& type);

protected:
  ~ContainerProperties() override = default;
};

/// The named children of one container as its members.
class ChildnameProperties : public UIElementProperties {
public:
  ChildnameProperties();

  using UIElementProperties::call;
  using UIElementProperties::get;
  int32_t get(NbCore::LiveObject* owner, uint32_t id, NbCore::Variant& result, NbCore::Error* error) override;
  /// 'adnm' (name, child) and 'rmnm' (name).
  int32_t call(NbCore::LiveObject* owner, uint32_t id, const NbCore::Array& arguments, NbCore::Variant& result,
               NbCore::Error* error) override;

protected:
  ~ChildnameProperties() override;

private:
  NbCore::LivePropertyManager* fRows;
  std::deque<std::string> fNames;
};

} // namespace Wendlin

#endif
