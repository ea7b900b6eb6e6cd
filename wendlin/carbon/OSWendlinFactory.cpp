//===- wendlin/carbon/OSWendlinFactory.cpp - The platform's factory -------===//

#include "wendlin/carbon/OSWendlinFactory.h"

#include <cstring>

#include "wendlin/carbon/MacOSResourceNameService.h"
#include "wendlin/carbon/MacOSUIFont.h"
#include "wendlin/carbon/MacOSUIImage.h"
#include "wendlin/carbon/OSUIBrush.h"
#include "wendlin/carbon/OSWendlin.h"
#include "wendlin/carbon/WidgetCreators.h"
#include "wendlin/types/ControlElements.h"
#include "wendlin/types/CustomElement.h"
#include "wendlin/types/ListElements.h"
#include "wendlin/types/PanelElement.h"
#include "wendlin/types/WindowElement.h"

namespace Wendlin {

namespace {

// Supplies the toolkit with this platform's objects: constructing the factory defines its error
// texts and registers the element prototypes, and later calls make fonts, images, brushes and
// pens. Each prototype joins an element class with the widget creator that widgetKindOf finds
// under the same name. The player's prototype comes from a static slot that must be filled before
// the factory is made. Objects of the host are reached through its callback, and without one the
// answer is null.
struct ErrorText {
  int32_t code;
  const char* text;
};
// The constructor and the destructor both walk this table, so a new row is defined and undefined
// without further changes. %1 marks the place of an argument.
constexpr ErrorText kErrorTexts[] = {
    {517, "Incompatible version of VYQ '%1'"},
    {518, "Drawing function recursion error"},
    {519, "A VimblePlayer with advanced features is already active"},
};

// Gives every element constructor the same plain function type, so that the table below can hold
// them side by side.
template <typename Element>
ElementBase* Make(WidgetCreator creator) {
  return new Element(creator);
}

struct Prototype {
  // Also the key for widgetKindOf and for the "EditText" and "Custom" tests in registerPrototypes,
  // so the spelling must agree in all three places.
  const char* elementClass;
  ElementBase* (*make)(WidgetCreator creator);
};

// In the order the element classes are registered; "Window" first, so that
// it is the root window.
constexpr Prototype kPrototypes[] = {
    {"Window", &Make<WindowElement>},
    {"Button", &Make<ButtonElement>},
    {"Checkbox", &Make<CheckboxElement>},
    {"Custom", &Make<CustomElement>},
    {"DropDownList", &Make<DropDownListElement>},
    {"EditText", &Make<EditTextElement>},
    {"Group", &Make<GroupElement>},
    {"IconButton", &Make<IconButtonElement>},
    {"Image", &Make<ImageElement>},
    {"ListBox", &Make<ListBoxElement>},
    {"ListItem", &Make<ListItemElement>},
    {"Panel", &Make<PanelElement>},
    {"Progressbar", &Make<ProgressbarElement>},
    {"RadioButton", &Make<RadioButtonElement>},
    {"Scrollbar", &Make<ScrollbarElement>},
    {"Slider", &Make<SliderElement>},
    {"StaticText", &Make<StaticTextElement>},
    {"TreeView", &Make<TreeViewElement>},
};

struct PlayerPrototype {
  OS_WendlinFactory::PrototypeMaker make = nullptr;
  WidgetCreator creator = nullptr;
};
PlayerPrototype& Player() {
  // Made on first use, so setPlayerPrototype may be called even while other static objects are
  // being set up.
  static PlayerPrototype player;
  return player;
}

} // namespace

void OS_WendlinFactory::setPlayerPrototype(PrototypeMaker make, WidgetCreator creator) {
  Player() = PlayerPrototype{make, creator};
}

OS_WendlinFactory::OS_WendlinFactory(MacOS_ResourceNameService* names, const HostCallbacks* callbacks)
    : Factory(names, &fInfo, 0x10000), fNames(names), fCallbacks(callbacks) {
  for (const ErrorText& entry : kErrorTexts) {
    NbCore::Error::defineError(entry.code, NbCore::String(entry.text));
  }
  registerPrototypes();
}

OS_WendlinFactory::~OS_WendlinFactory() {
  for (const ErrorText& entry : kErrorTexts) {
    NbCore::Error::undefineError(entry.code);
  }
}

void OS_WendlinFactory::registerPrototypes() {
  for (const Prototype& prototype : kPrototypes) {
    // The element model keeps the prototype.
    prototype.make(widgetKindOf(prototype.elementClass).create)->release();
    // Tested inside the loop to place the player's class right after "EditText" in the
    // registration order; without a maker the step is skipped.
    if (std::strcmp(prototype.elementClass, "EditText") == 0 && Player().make) {
      Player().make(Player().creator)->release();
    }
    if (std::strcmp(prototype.elementClass, "Custom") == 0) {
      // The creator of the custom classes scripts register later.
      CustomElement::setRegisteredClassCreator(widgetKindOf("Custom").create);
    }
  }
}

int32_t OS_WendlinFactory::getVersion(bool core) {
  // One byte for each part of the version: 0x5030D is 5, 3, 0x0D = 13, and 0x50129 is 5, 1, 0x29 =
  // 41.
  return core ? 0x5030D : 0x50129;
}

NbCore::LiveObject* OS_WendlinFactory::createFont(const NbCore::Array& arguments) {
  return new MacOS_UIFont(arguments);
}

NbCore::LiveObject* OS_WendlinFactory::newImage(const NbCore::Array& arguments) {
  return new MacOS_UIImage(arguments, fNames);
}

NbCore::LiveObject* OS_WendlinFactory::newBrush(const NbCore::Array& arguments) {
  return new OS_UIBrush(arguments);
}

NbCore::LiveObject* OS_WendlinFactory::newBrush(int32_t theme) {
  return new OS_UIBrush(theme);
}

NbCore::LiveObject* OS_WendlinFactory::newPen(const NbCore::Array& arguments) {
  return new OS_UIPen(arguments);
}

NbCore::LiveObject* OS_WendlinFactory::newPen(int32_t theme, double lineWidth) {
  return new OS_UIPen(theme, lineWidth);
}

ElementBase* OS_WendlinFactory::findHostElement(const NbCore::Variant& host, const NbCore::Variant& data) {
  return createHostObject(host, data);
}

ElementBase* OS_WendlinFactory::createHostObject(const NbCore::Variant& first, const NbCore::Variant& second) {
  if (!fCallbacks || !fCallbacks->createHostObject) {
    return nullptr;
  }
  // The callback takes the arguments in reverse: createHostObject(a, b) calls it with (b, a,
  // userData). Swapping them back would still compile, as both are Variants.
  NbCore::LiveObject* object = fCallbacks->createHostObject(second, first, fCallbacks->userData);
  // The host may answer with an object that is no element; getAs decides, and null is passed on.
  return object ? static_cast<ElementBase*>(object->getAs(kElementID)) : nullptr;
}

} // namespace Wendlin
