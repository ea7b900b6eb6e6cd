//===- wendlin/types/CustomElement.h - Controls a script or host draws ----===//
//
// CustomElement is the element of controls whose look and behaviour come
// from a custom widget: the class "Custom" with the types "customView",
// "customButton" and "customBoundedValue", and the classes the host
// registers at run time (registerCustomType). It only chooses its property
// groups: text, image, value or boolean value, text selection and control
// properties follow from its kind flags, which for "Custom" follow from its
// type each time the type is applied. A registered container class has its
// own container group from construction on.
//
// The component, display and geometry groups are shared by every custom
// element of the process: the first makes them, the last releases them.
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_TYPES_CUSTOMELEMENT_H
#define WENDLIN_TYPES_CUSTOMELEMENT_H

#include <cstdint>

#include "wendlin/element/ElementBase.h"

namespace Wendlin {

class ContainerProperties;

class CustomElement : public ElementBase {
public:
  /// The prototype of "Custom"; registers the class and its three types.
  explicit CustomElement(WidgetCreator creator);
  /// The prototype of a registered class; registers it and its type with
  /// the listener.
  CustomElement(const NbCore::String& className, const NbCore::String& typeName, uint32_t kindFlags,
                NbCore::Listener* listener);

  /// Drops the type's groups and adds those of the kind flags ("Custom"
  /// takes them from the type first).
  void setTypeName(const NbCore::String& typeName) override;
  ElementBase* createElement(ElementBase* parent, const NbCore::String& typeName,
                             const NbCore::Array& arguments) override;

  /// The widget creator of the classes registered later.
  static void setRegisteredClassCreator(WidgetCreator creator);
  static WidgetCreator registeredClassCreator();
  /// The kind flags registerCustomType gives for its option bits.
  static uint32_t kindFlagsForOptions(uint32_t options);
  /// The live custom elements of the process.
  static int32_t liveCount();

protected:
  ~CustomElement() override;

private:
  /// An instance of a prototype's class.
  CustomElement(const NbCore::String& className, const NbCore::String& typeName, uint32_t kindFlags,
                ElementBase* parent, const NbCore::Array& arguments);
  void setUpGroups();
  void dropTypeGroups();
  void addOwnGroup(NbCore::LiveComponent*& field, NbCore::LiveComponent* group);

  ContainerProperties* fContainer = nullptr;
  NbCore::LiveComponent* fControl = nullptr;
  NbCore::LiveComponent* fImage = nullptr;
  NbCore::LiveComponent* fText = nullptr;
  NbCore::LiveComponent* fTextSelect = nullptr;
  NbCore::LiveComponent* fValue = nullptr;
};

} // namespace Wendlin

#endif
