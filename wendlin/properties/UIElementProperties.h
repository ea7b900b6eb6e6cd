//===- wendlin/properties/UIElementProperties.h - The property-group base -===//
//
// A property group is a component that serves some members of an element:
// it declares them in a static member table (rows of name, id, flags, type
// description), converts and checks what a script puts, stores it in the
// element and pushes it to the element's widget, and reads it back from the
// widget when the element asks. Groups keep no per-element values: one group
// instance serves every element of a class, and all it keeps of its own is
// the class default of each member.
//
// The flags of member-table rows and the shared property manager lie below,
// in wendlin/support/MemberTables.h, for the script classes that are no
// elements.
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_PROPERTIES_UIELEMENTPROPERTIES_H
#define WENDLIN_PROPERTIES_UIELEMENTPROPERTIES_H

#include <cstdint>

#include "scriptruntime/nbcore/Containers.h"
#include "scriptruntime/nbcore/LiveObject.h"
#include "wendlin/support/MemberTables.h"

namespace Wendlin {

class ElementBase;
class UIWidget;
class UIWidgetWindowInterface;

/// The element owner stands for; null when it is none.
ElementBase* elementOf(NbCore::LiveObject* owner);
/// The native widget of the element owner stands for; null without one.
UIWidget* nativeWidgetOf(NbCore::LiveObject* owner);
/// The window interface of the native window of element's window; null
/// without one.
UIWidgetWindowInterface* nativeWindowOf(ElementBase& element);
/// -33 for a member of an owner that is no element, recorded on the owner.
int32_t noElement(NbCore::LiveObject* owner, uint32_t id, NbCore::Error* error);

class UIElementProperties : public NbCore::LiveComponent {
public:
  using NbCore::LiveComponent::call;
  using NbCore::LiveComponent::get;
  using NbCore::LiveComponent::put;

  /// The element's value, else the widget's, else the class default. -33
  /// when owner is no element.
  int32_t get(NbCore::LiveObject* owner, uint32_t id, NbCore::Variant& result, NbCore::Error* error) override;
  /// Stores value in the element; when that counts as a change, pushes it to
  /// the widget and records whether it got there. -33 when owner is no
  /// element.
  int32_t put(NbCore::LiveObject* owner, uint32_t id, const NbCore::Variant& value, NbCore::Error* error) override;

  /// Runs once the group is made, with the first element of its class.
  virtual void initDefaults(NbCore::LiveObject* element) { (void)element; }
  virtual void setDefault(uint32_t id, const NbCore::Variant& value) { fDefaults.set(id, value); }
  /// The widget's current value of id; the base leaves out as it is.
  virtual void fetchFromWidget(NbCore::LiveObject* element, uint32_t id, NbCore::Variant& out) {
    (void)element;
    (void)id;
    (void)out;
  }
  /// Pushes value to the widget; whether it got there. The base: true.
  virtual bool applyToWidget(NbCore::LiveObject* element, uint32_t id, const NbCore::Variant& value) {
    (void)element;
    (void)id;
    (void)value;
    return true;
  }

  NbCore::Variant getDefault(uint32_t id) const { return fDefaults.find(id); }

protected:
  /// Over shared's manager (acquired here, relinquished by the destructor).
  UIElementProperties(const char* name, SharedPropertyManager& shared);
  ~UIElementProperties() override;

private:
  SharedPropertyManager& fShared;
  NbCore::SparseArray<NbCore::Variant> fDefaults;
};

} // namespace Wendlin

#endif
