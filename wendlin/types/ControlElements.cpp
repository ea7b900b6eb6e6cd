//===- wendlin/types/ControlElements.cpp - Buttons, texts, sliders, groups ===//

#include "wendlin/types/ControlElements.h"

#include <climits>
#include <cmath>
#include <utility>
#include <vector>

#include "wendlin/element/ElementMemberIDs.h"
#include "wendlin/element/WindowElementBase.h"
#include "wendlin/layout/TitleLayout.h"
#include "wendlin/properties/ComponentProperties.h"
#include "wendlin/properties/GeometryProperties.h"
#include "wendlin/properties/SharedGroups.h"
#include "wendlin/properties/TextProperties.h"
#include "wendlin/support/RuntimeError.h"

namespace Wendlin {

using NbCore::Array;
using NbCore::Error;
using NbCore::LiveComponent;
using NbCore::LiveObject;
using NbCore::MemberID;
using NbCore::String;
using NbCore::Variant;

// Names a set of properties an element can carry. Except for Childname, the object behind a name
// is shared by the living elements of one type: the first element has it made, later ones attach
// the same object, and it finds the element concerned through the owner passed to its calls.
enum class ControlGroup : uint8_t {
  Childname,
  Component,
  Container,
  Control,
  Display,
  Geometry,
  Text,
  TextSelect,
  Image,
  Title,
  Value,
  ProgressbarValue,
  Scrolling,
  BoolValue,
  RadioBoolValue,
};

/// How a type reads the arguments after the type and bounds of "add".
enum class ControlArguments : uint8_t { Text, Image, None, Progressbar, Range };

/// One simple element type: its names and flags, its groups in attaching
/// order, and the shared groups of its living instances in making order.
struct ControlClass {
  // The name scripts use in "add" and the prototype registers as a type, in lower case. The class
  // name beside it is what the element reports about itself.
  const char* typeName;
  const char* className;
  uint32_t classID;
  // Handed to ElementBase unchanged. Static texts add further bits later from their creation
  // properties.
  uint32_t kindFlags;
  const char* defaultEvent;
  // The constructor attaches in this order and the destructor removes in the same one. It does not
  // decide the order in which the groups are made.
  std::vector<ControlGroup> attach;
  ControlArguments arguments;
  /// Margins of the default title layout; negative: none.
  int32_t titleMargins = -1;
  /// Made although only some instances attach it.
  bool makesBoolValue = false;

  // Counted by the living elements: acquire answers true when the groups have to be made, and each
  // destructor gives its share back with relinquish.
  SharedGroupSet<ControlGroup> shared;

  ControlClass(const char* type, const char* name, uint32_t id, uint32_t kind, const char* event,
               std::vector<ControlGroup> order, ControlArguments reads, int32_t margins = -1, bool boolValue = false)
      : typeName(type), className(name), classID(id), kindFlags(kind), defaultEvent(event), attach(std::move(order)),
        arguments(reads), titleMargins(margins), makesBoolValue(boolValue) {}

  LiveComponent* group(ControlGroup kind) const { return shared.group(kind); }
};

namespace {

using CG = ControlGroup;
using CA = ControlArguments;

constexpr uint32_t kControlValue = MemberID("valu");
constexpr uint32_t kControlMinValue = MemberID("mnvl");
constexpr uint32_t kControlMaxValue = MemberID("mxvl");
constexpr uint32_t kControlImage = MemberID("imag");
constexpr uint32_t kControlJumpDelta = MemberID("jmpd");
constexpr uint32_t kControlStepDelta = MemberID("stpd");
constexpr uint32_t kControlTextSelection = MemberID("tslc");
// This id and the next are asked of the window, not of the control, to learn whether a button is
// its default or cancel element.
constexpr uint32_t kControlDefault = MemberID("dflt");
constexpr uint32_t kControlCancel = MemberID("cncl");

// These descriptors are not constant, since each also holds the shared groups of its type.
// ControlElement keeps a reference to one of them, so they must outlive all elements.
ControlClass gButton{"button", "Button", kButtonElementID, 0x0000854C, "onClick",
                     {CG::Component, CG::Geometry, CG::Display, CG::Control, CG::Text}, CA::Text};
ControlClass gCheckbox{"checkbox", "Checkbox", kCheckboxElementID, 0x0001854C, "onClick",
                       {CG::Component, CG::Geometry, CG::Display, CG::Control, CG::Text, CG::BoolValue}, CA::Text};
ControlClass gRadioButton{"radiobutton", "RadioButton", kRadioButtonElementID, 0x0001854C, "onClick",
                          {CG::Component, CG::Geometry, CG::Display, CG::Control, CG::Text, CG::RadioBoolValue}, CA::Text};
ControlClass gEditText{"edittext", "EditText", kEditTextElementID, 0x00009C44, "onChange",
                       {CG::Component, CG::Control, CG::Geometry, CG::Display, CG::Text, CG::TextSelect}, CA::Text};
ControlClass gStaticText{"statictext", "StaticText", kStaticTextElementID, 0x00000544, nullptr,
                         {CG::Component, CG::Geometry, CG::Display, CG::Control, CG::Text}, CA::Text};
// The 6 is the margin around the title. The closing true has the value group made for the whole
// type, though only toggle buttons attach it.
ControlClass gIconButton{"iconbutton", "IconButton", kIconButtonElementID, 0x01008704, "onClick",
                         {CG::Component, CG::Geometry, CG::Display, CG::Control, CG::Image, CG::Title}, CA::Image, 6, true};
ControlClass gImage{"image", "Image", kImageElementID, 0x01000600, "",
                    {CG::Component, CG::Geometry, CG::Display, CG::Image, CG::Title}, CA::Image, 0};
ControlClass gProgressbar{"progressbar", "Progressbar", kProgressbarElementID, 0x00040400, "",
                          {CG::Component, CG::Geometry, CG::Display, CG::ProgressbarValue}, CA::Progressbar};
ControlClass gScrollbar{"scrollbar", "Scrollbar", kScrollbarElementID, 0x00048424, "onChange",
                        {CG::Component, CG::Geometry, CG::Display, CG::Control, CG::Value, CG::Scrolling}, CA::Range};
ControlClass gSlider{"slider", "Slider", kSliderElementID, 0x00048404, "onChange",
                     {CG::Component, CG::Geometry, CG::Display, CG::Control, CG::Value}, CA::Range};
// The one type here with a container group and a child-name group, the latter made separately for
// each element.
ControlClass gGroup{"group", "Group", kGroupElementID, 0x00000C02, "",
                    {CG::Childname, CG::Component, CG::Container, CG::Geometry, CG::Display}, CA::None};

bool ControlHas(const ControlClass& type, ControlGroup kind) {
  for (ControlGroup g : type.attach) {
    if (g == kind) {
      return true;
    }
  }
  return false;
}

// Makes a new group object for each call. Childname gives null, because the element constructor
// makes that group itself and the making order below does not contain it.
LiveComponent* NewControlGroup(ControlGroup kind) {
  switch (kind) {
  case CG::Component: return new ComponentProperties;
  case CG::Container: return new ContainerProperties;
  case CG::Control: return new ControlProperties;
  case CG::Display: return new DisplayProperties;
  case CG::Geometry: return new GeometryProperties;
  case CG::Text: return new TextProperties;
  case CG::TextSelect: return new TextSelectProperties;
  case CG::Image: return new ImageProperties;
  case CG::Title: return new TitleProperties;
  case CG::Value: return new ValueProperties;
  case CG::ProgressbarValue: return new ProgressbarValueProperties;
  case CG::Scrolling: return new ScrollingProperties;
  case CG::BoolValue: return new BoolValueProperties;
  case CG::RadioBoolValue: return new RadioBtnBoolValueProperties;
  case CG::Childname: break;
  }
  return nullptr;
}

/// Component, Control, Display, Geometry, then the type's own groups.
void MakeControlGroups(ControlClass& type, ElementBase* first) {
  // The making order is the same for all types, whatever their attaching order: an edit text
  // attaches Control before Geometry, but Display is still made between them.
  static const ControlGroup kOrder[] = {CG::Component,  CG::Control, CG::Display,          CG::Geometry,
                                        CG::Container,  CG::Text,    CG::TextSelect,       CG::Image,
                                        CG::Title,      CG::Value,   CG::ProgressbarValue, CG::Scrolling,
                                        CG::BoolValue,  CG::RadioBoolValue};
  for (ControlGroup kind : kOrder) {
    // A group outside the attach list is skipped, except for the value group of a type that may
    // need it later, such as the icon button.
    if (!ControlHas(type, kind) && !(kind == CG::BoolValue && type.makesBoolValue)) {
      continue;
    }
    LiveComponent* group = NewControlGroup(kind);
    // The new group is handed over with its first reference, and nothing here releases it, unlike
    // the layout below.
    type.shared.add(kind, group);
    if (kind == CG::Title) {
      // An unset margin of -1 counts as 0, so the layout never gets a negative one. An icon button
      // has 6 on each side, an image 0.
      const int32_t m = type.titleMargins < 0 ? 0 : type.titleMargins;
      auto* layout = new TitleLayout(7, 6, 0, 0, NbCore::Rect{static_cast<double>(m), static_cast<double>(m),
                                                              static_cast<double>(m), static_cast<double>(m)},
                                     INT32_MIN, 0);
      static_cast<TitleProperties*>(group)->setupTitleLayout(first, layout);
      // Gives up this function's reference once the group has been handed the layout.
      layout->release();
    } else if (kind != CG::Container) {
      // The first element only serves to reach the defaults, which then hold for later elements
      // too. Container groups are left out because the constructor initialises them for every
      // element.
      static_cast<UIElementProperties*>(group)->initDefaults(first);
    }
  }
}

/// The creation property name is present and converts to true.
bool ControlCreationTrue(const ElementBase& element, const char* name) {
  const Variant* v = element.getCreationProperties().find(name, false);
  return v && v->getBool();
}

} // namespace

// Builds both kinds of element. With a creator it is the prototype of its type and registers class
// and type, without one it is an ordinary element under a parent. The arguments of "add" are not
// read here but in construct, once the object is complete.
ControlElement::ControlElement(ControlClass& type, const String& typeName, ElementBase* parent,
                               WidgetCreator creator)
    : ElementBase(String(type.className), typeName, String(), type.kindFlags, parent, type.defaultEvent, creator),
      fClass(type) {
  // Must come before the attaching loop, which fetches the shared groups from the set that is
  // filled here.
  if (type.shared.acquire()) {
    MakeControlGroups(type, this);
  }
  for (ControlGroup kind : type.attach) {
    if (kind == CG::Childname) {
      // This group belongs to one element alone. It is released after being added, so the
      // component list keeps it alive, and the destructor can remove it through the stored
      // pointer.
      fChildNameGroup = new ChildnameProperties;
      addComponent(fChildNameGroup);
      fChildNameGroup->initDefaults(this);
      fChildNameGroup->release();
      continue;
    }
    LiveComponent* group = type.group(kind);
    addComponent(group);
    if (kind == CG::Container) {
      // The group is shared, but its defaults must be set for each element, so this runs again for
      // every new one.
      static_cast<ContainerProperties*>(group)->initDefaults(this);
    }
  }
  if (creator) {
    registerElementClass(getClassName(), this);
    defineType(String(type.typeName), getClassName(), nullptr, nullptr);
  }
}

// Takes the groups off before giving up the share in them. The order matters: the loop asks the
// shared set for each group, and after relinquish the last element could no longer count on
// finding them there.
ControlElement::~ControlElement() {
  logMessage(String("Begin destruction"));
  for (ControlGroup kind : fClass.attach) {
    if (kind == CG::Childname) {
      removeComponent(fChildNameGroup);
      fChildNameGroup = nullptr;
    } else {
      removeComponent(fClass.group(kind));
    }
  }
  // A late group comes from the same shared set, so it too has to go before relinquish.
  if (fLate) {
    removeComponent(fLate);
  }
  fClass.shared.relinquish();
}

// Answers for the class id of the element's own type, so one implementation serves all of them: a
// button answers for kButtonElementID and passes other ids to the base. The untyped pointer was a
// ControlElement and has to be cast back as one.
void* ControlElement::getAs(uint32_t id) {
  return id == fClass.classID ? this : ElementBase::getAs(id);
}

const void* ControlElement::getAs(uint32_t id) const {
  return id == fClass.classID ? this : ElementBase::getAs(id);
}

// Creates in two steps, so that construct runs on a finished object and a type's own version, such
// as the scrollbar's, takes part.
ElementBase* ControlElement::createElement(ElementBase* parent, const String& typeName, const Array& arguments) {
  ControlElement* made = make(parent, typeName);
  try {
    made->construct(arguments);
  } catch (...) {
    // If an argument is refused, the half-made element is released here, since the caller never
    // gets to see it.
    made->release();
    throw;
  }
  return made;
}

// Attaches one group after construction and remembers it for the destructor. A null group or a
// second one is ignored, so initialising twice does not attach it twice.
void ControlElement::attachLate(LiveComponent* group) {
  if (group && !fLate) {
    fLate = group;
    addComponent(group);
  }
}

// Reads the arguments that follow type and bounds, and finds the place of the creation properties
// behind them. For a slider the values 50, 0, 200 mean value, minimum and maximum, and the
// properties come at index 3. A group has no arguments of its own, so they are at index 0.
void ControlElement::construct(const Array& arguments) {
  int32_t propertiesAt = 1;
  switch (fClass.arguments) {
  case CA::Text: putArgument(MemberIDs::kText, 0, arguments, nullptr); break;
  case CA::Image: {
    int32_t code = 0;
    // Only the image asks for the code and turns a failure into an exception that carries the
    // argument. The other types pass null and go on.
    if (putArgument(kControlImage, 0, arguments, &code) && code != 0) {
      throw RuntimeError(code, arguments[0]);
    }
    break;
  }
  case CA::None: propertiesAt = 0; break;
  case CA::Progressbar:
    // The minimum is not an argument for this type: the first place is the value and the second
    // the maximum, 100 when absent.
    put(kControlMinValue, Variant(0.0), nullptr);
    if (!putArgument(kControlMaxValue, 1, arguments, nullptr)) {
      put(kControlMaxValue, Variant(100.0), nullptr);
    }
    if (!putArgument(kControlValue, 0, arguments, nullptr)) {
      put(kControlValue, Variant(0.0), nullptr);
    }
    propertiesAt = 2;
    break;
  case CA::Range:
    // Places 1 and 2 are read before place 0, so that the limits are set when the value arrives.
    // What is missing becomes 0, 100 and 0.
    if (!putArgument(kControlMinValue, 1, arguments, nullptr)) {
      put(kControlMinValue, Variant(0.0), nullptr);
    }
    if (!putArgument(kControlMaxValue, 2, arguments, nullptr)) {
      put(kControlMaxValue, Variant(100.0), nullptr);
    }
    if (!putArgument(kControlValue, 0, arguments, nullptr)) {
      put(kControlValue, Variant(0.0), nullptr);
    }
    propertiesAt = 3;
    break;
  }
  // The creation properties are taken over first, as the initializeProperties of the types below
  // look them up. It is not called when putElementArgument answers false.
  if (putElementArgument(propertiesAt, arguments)) {
    initializeProperties();
  }
}

// The types --------------------------------------------------------------------------------------

ButtonElement::ButtonElement(WidgetCreator creator) : ControlElement(gButton, String(gButton.typeName), nullptr, creator) {}
// The pattern for the types below: this form makes an ordinary element and passes no creator, so
// nothing is registered. The one with a creator has no parent and makes the prototype.
ButtonElement::ButtonElement(ElementBase* parent, const String& typeName)
    : ControlElement(gButton, typeName, parent, nullptr) {}

// Finds out whether this button is the window's default or cancel element, makes the native
// widget, then tells the window again, so that the setting is applied now that a widget exists.
void ButtonElement::createWidget() {
  ElementBase* found = getWindowElement(true);
  // Ends as null when there is no window element or it is not a WindowElementBase. Both flags then
  // stay false, which keeps the calls at the end from using a null window.
  auto* window = found && found->getAs(kWindowElementID) ? dynamic_cast<WindowElementBase*>(found) : nullptr;
  bool isDefault = false;
  bool isCancel = false;
  if (window) {
    auto is = [&](uint32_t id) {
      Variant v;
      window->get(id, v, nullptr);
      // Compares identity, not names. The cast gives both sides the same pointer type.
      return v.getLiveObject() == static_cast<LiveObject*>(this);
    };
    // Both answers are taken before the widget is made, so they show what was set beforehand.
    isDefault = is(kControlDefault);
    isCancel = is(kControlCancel);
  }
  ElementBase::createWidget();
  if (isDefault) {
    window->setDefaultElement(this);
  }
  if (isCancel) {
    window->setCancelElement(this);
  }
}

CheckboxElement::CheckboxElement(WidgetCreator creator)
    : ControlElement(gCheckbox, String(gCheckbox.typeName), nullptr, creator) {}
CheckboxElement::CheckboxElement(ElementBase* parent, const String& typeName)
    : ControlElement(gCheckbox, typeName, parent, nullptr) {}

RadioButtonElement::RadioButtonElement(WidgetCreator creator)
    : ControlElement(gRadioButton, String(gRadioButton.typeName), nullptr, creator) {}
RadioButtonElement::RadioButtonElement(ElementBase* parent, const String& typeName)
    : ControlElement(gRadioButton, typeName, parent, nullptr) {}

namespace {

IdList TextSelectionId() {
  IdList ids;
  ids.append(kControlTextSelection);
  return ids;
}

} // namespace

EditTextElement::EditTextElement(WidgetCreator creator)
    : ControlElement(gEditText, String(gEditText.typeName), nullptr, creator) {
  // Runs in the body, after the base constructor has attached the text selection group this id
  // belongs to.
  invalidateProperties(TextSelectionId());
}
EditTextElement::EditTextElement(ElementBase* parent, const String& typeName)
    : ControlElement(gEditText, typeName, parent, nullptr) {
  invalidateProperties(TextSelectionId());
}

// Turns creation properties into creation flags. A property that is missing or not true adds
// nothing: {multiline: true, noecho: false} sets kEditMultiline alone. The bits are collected
// first and added in one call.
void EditTextElement::initializeProperties() {
  ControlElement::initializeProperties();
  uint32_t bits = 0;
  const std::pair<const char*, uint32_t> flags[] = {{"borderless", kEditBorderless},
                                                    {"enterKeySignalsOnChange", kEditEnterSignalsChange},
                                                    {"multiline", kEditMultiline},
                                                    {"noecho", kEditNoEcho},
                                                    {"readonly", kEditReadOnly},
                                                    {"scrolling", kEditScrolling}};
  for (const auto& [name, bit] : flags) {
    if (ControlCreationTrue(*this, name)) {
      bits |= bit;
    }
  }
  addCreationFlags(bits);
}

StaticTextElement::StaticTextElement(WidgetCreator creator)
    : ControlElement(gStaticText, String(gStaticText.typeName), nullptr, creator) {}
StaticTextElement::StaticTextElement(ElementBase* parent, const String& typeName)
    : ControlElement(gStaticText, typeName, parent, nullptr) {}

// Unlike the edit text, this type keeps the two options in its kind flags. It starts from the
// present flags, because setKindFlags takes the whole word and the bits from the descriptor would
// otherwise be lost.
void StaticTextElement::initializeProperties() {
  ControlElement::initializeProperties();
  uint32_t kind = getKindFlags();
  if (ControlCreationTrue(*this, "multiline")) {
    kind |= kStaticMultiline;
  }
  if (ControlCreationTrue(*this, "scrolling")) {
    kind |= kStaticScrolling;
  }
  setKindFlags(kind);
}

IconButtonElement::IconButtonElement(WidgetCreator creator)
    : ControlElement(gIconButton, String(gIconButton.typeName), nullptr, creator) {}
IconButtonElement::IconButtonElement(ElementBase* parent, const String& typeName)
    : ControlElement(gIconButton, typeName, parent, nullptr) {}

// Only a toggle button gets the value group. It was already made with the other shared groups of
// the type, so it just has to be attached, and the destructor removes it again.
void IconButtonElement::initializeProperties() {
  ControlElement::initializeProperties();
  if (ControlCreationTrue(*this, "toggle")) {
    attachLate(controlClass().group(CG::BoolValue));
  }
}

ImageElement::ImageElement(WidgetCreator creator) : ControlElement(gImage, String(gImage.typeName), nullptr, creator) {}
ImageElement::ImageElement(ElementBase* parent, const String& typeName)
    : ControlElement(gImage, typeName, parent, nullptr) {}

ProgressbarElement::ProgressbarElement(WidgetCreator creator)
    : ControlElement(gProgressbar, String(gProgressbar.typeName), nullptr, creator) {}
ProgressbarElement::ProgressbarElement(ElementBase* parent, const String& typeName)
    : ControlElement(gProgressbar, typeName, parent, nullptr) {}

ScrollbarElement::ScrollbarElement(WidgetCreator creator)
    : ControlElement(gScrollbar, String(gScrollbar.typeName), nullptr, creator) {}
ScrollbarElement::ScrollbarElement(ElementBase* parent, const String& typeName)
    : ControlElement(gScrollbar, typeName, parent, nullptr) {}

// Runs the common part first, because the jump distance is computed from the limits set there.
void ScrollbarElement::construct(const Array& arguments) {
  ControlElement::construct(arguments);
  Variant minimum;
  Variant maximum;
  get(kControlMinValue, minimum, nullptr);
  get(kControlMaxValue, maximum, nullptr);
  // A fifth of the range in whole numbers: 0 to 100 gives 20, 0 to 12 gives 2. If either limit is
  // undefined it is 20, the same as for the default range.
  const int32_t jump =
      !minimum.isUndefined() && !maximum.isUndefined() ? (maximum.getInteger() - minimum.getInteger()) / 5 : 20;
  put(kControlJumpDelta, Variant(static_cast<double>(jump)), nullptr);
  put(kControlStepDelta, Variant(1.0), nullptr);
}

SliderElement::SliderElement(WidgetCreator creator)
    : ControlElement(gSlider, String(gSlider.typeName), nullptr, creator) {}
SliderElement::SliderElement(ElementBase* parent, const String& typeName)
    : ControlElement(gSlider, typeName, parent, nullptr) {}

GroupElement::GroupElement(WidgetCreator creator) : ControlElement(gGroup, String(gGroup.typeName), nullptr, creator) {}
namespace {
// Counts ordinary group elements. The prototype's constructor does not raise it.
int32_t gLiveGroups = 0;
} // namespace

GroupElement::GroupElement(ElementBase* parent, const String& typeName)
    : ControlElement(gGroup, typeName, parent, nullptr), fCounted(true) {
  ++gLiveGroups;
}

GroupElement::~GroupElement() {
  // Lowers the count only for an element that raised it, so the prototype's end does not disturb
  // the number.
  if (fCounted)
    --gLiveGroups;
}

int32_t GroupElement::liveCount() { return gLiveGroups; }

// Value groups -----------------------------------------------------------------------------------

int32_t ProgressbarValueProperties::put(LiveObject* owner, uint32_t id, const Variant& value, Error* error) {
  Variant copy = value;
  if (id == kControlMinValue) {
    // The minimum of a progress bar is fixed: whatever is put, 0 is stored.
    copy = Variant(0.0);
  } else if (id == kControlValue || id == kControlMaxValue) {
    const double number = value.doGetDouble();
    // Negative numbers become 0, so -5 is stored as 0. A value that is no number is passed on
    // unchanged for ValueProperties to deal with.
    if (!std::isnan(number) && number < 0) {
      copy = Variant(0.0);
    }
  }
  return ValueProperties::put(owner, id, copy, error);
}

// Switching a radio button on clears the others of its run before its own value is stored. Putting
// false changes this button alone, so a run may end up with none selected.
int32_t RadioBtnBoolValueProperties::put(LiveObject* owner, uint32_t id, const Variant& value, Error* error) {
  ElementBase* element = elementOf(owner);
  if (element && id == kControlValue && value.getBool()) {
    ElementList run;
    element->collectRadioGroup(run);
    // The run comes last first; the others are cleared in child order.
    for (int32_t i = run.size() - 1; i >= 0; --i) {
      if (run[i] != element) {
        // Goes straight to the base version of put. The override here would start collecting the
        // run again for each button. Errors of the others are not reported.
        UIElementProperties::put(run[i], kControlValue, Variant(false), nullptr);
      }
    }
  }
  return BoolValueProperties::put(owner, id, value, error);
}

} // namespace Wendlin
