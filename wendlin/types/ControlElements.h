//===- wendlin/types/ControlElements.h - Buttons, texts, sliders, groups --===//
//
// The simple element types that scripts place in windows and containers:
// "button", "checkbox", "radiobutton", "edittext", "statictext",
// "iconbutton", "image", "progressbar", "scrollbar", "slider" and the plain
// container "group". Each type is a ControlElement with its names, kind
// flags, default event and the list of property groups it answers to; the
// groups of a type are shared by its instances (made with the first,
// released with the last, a group element's child-name group aside). What
// the script passes after the type and bounds of "add" sets the text, the
// image or the range, and the creation properties set creation or kind
// bits the widgets read.
//
// Construction runs in two steps: the constructor attaches the groups,
// construct() takes the creation arguments (virtual dispatch works there).
// A construction that throws releases the half-built element.
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_TYPES_CONTROLELEMENTS_H
#define WENDLIN_TYPES_CONTROLELEMENTS_H

#include <cstdint>

#include "wendlin/element/ElementBase.h"
#include "wendlin/properties/ControlProperties.h"

namespace Wendlin {

class ChildnameProperties;
struct ControlClass;

/// Class ids of the simple element types (getAs).
constexpr uint32_t kEditTextElementID = 0x4D202028;
constexpr uint32_t kIconButtonElementID = 0x4D20202A;
constexpr uint32_t kImageElementID = 0x4D20202B;
constexpr uint32_t kProgressbarElementID = 0x4D20202F;
constexpr uint32_t kScrollbarElementID = 0x4D202031;
constexpr uint32_t kSliderElementID = 0x4D202032;

/// Creation bits of an edit text.
enum EditTextFlag : uint32_t {
  kEditEnterSignalsChange = 0x10,
  kEditBorderless = 0x20,
  kEditMultiline = 0x40,
  kEditNoEcho = 0x80,
  kEditReadOnly = 0x100,
  kEditScrolling = 0x200,
};

/// Kind bits a static text takes from its creation properties.
enum StaticTextKind : uint32_t {
  kStaticMultiline = 0x80,
  kStaticScrolling = 0x2000,
};

class ControlElement : public ElementBase {
public:
  using ElementBase::getAs;
  void* getAs(uint32_t id) override;
  const void* getAs(uint32_t id) const override;
  /// A new element of this type in parent, made from arguments (the ones
  /// after the type and bounds of "add").
  ElementBase* createElement(ElementBase* parent, const NbCore::String& typeName,
                             const NbCore::Array& arguments) override;

  /// Takes the creation arguments; throws as the type says.
  virtual void construct(const NbCore::Array& arguments);

protected:
  /// The prototype (creator given, registered) or an element of parent.
  ControlElement(ControlClass& type, const NbCore::String& typeName, ElementBase* parent, WidgetCreator creator);
  ~ControlElement() override;
  /// A new element of the same class (not yet constructed).
  virtual ControlElement* make(ElementBase* parent, const NbCore::String& typeName) = 0;
  ControlClass& controlClass() const { return fClass; }
  /// Attaches a shared group of the type after construction (the toggling
  /// icon button's value).
  void attachLate(NbCore::LiveComponent* group);

private:
  ControlClass& fClass;
  ChildnameProperties* fChildNameGroup = nullptr;
  NbCore::LiveComponent* fLate = nullptr;
};

class ButtonElement : public ControlElement {
public:
  explicit ButtonElement(WidgetCreator creator);
  ButtonElement(ElementBase* parent, const NbCore::String& typeName);
  /// Marks the fresh widget as its window's default or cancel button.
  void createWidget() override;

protected:
  ~ButtonElement() override = default;
  ControlElement* make(ElementBase* parent, const NbCore::String& typeName) override {
    return new ButtonElement(parent, typeName);
  }
};

class CheckboxElement : public ControlElement {
public:
  explicit CheckboxElement(WidgetCreator creator);
  CheckboxElement(ElementBase* parent, const NbCore::String& typeName);

protected:
  ~CheckboxElement() override = default;
  ControlElement* make(ElementBase* parent, const NbCore::String& typeName) override {
    return new CheckboxElement(parent, typeName);
  }
};

class RadioButtonElement : public ControlElement {
public:
  explicit RadioButtonElement(WidgetCreator creator);
  RadioButtonElement(ElementBase* parent, const NbCore::String& typeName);

protected:
  ~RadioButtonElement() override = default;
  ControlElement* make(ElementBase* parent, const NbCore::String& typeName) override {
    return new RadioButtonElement(parent, typeName);
  }
};

class EditTextElement : public ControlElement {
public:
  explicit EditTextElement(WidgetCreator creator);
  EditTextElement(ElementBase* parent, const NbCore::String& typeName);
  void initializeProperties() override;

protected:
  ~EditTextElement() override = default;
  ControlElement* make(ElementBase* parent, const NbCore::String& typeName) override {
    return new EditTextElement(parent, typeName);
  }
};

class StaticTextElement : public ControlElement {
public:
  explicit StaticTextElement(WidgetCreator creator);
  StaticTextElement(ElementBase* parent, const NbCore::String& typeName);
  void initializeProperties() override;

protected:
  ~StaticTextElement() override = default;
  ControlElement* make(ElementBase* parent, const NbCore::String& typeName) override {
    return new StaticTextElement(parent, typeName);
  }
};

class IconButtonElement : public ControlElement {
public:
  explicit IconButtonElement(WidgetCreator creator);
  IconButtonElement(ElementBase* parent, const NbCore::String& typeName);
  /// "toggle" gives the element a boolean "value".
  void initializeProperties() override;

protected:
  ~IconButtonElement() override = default;
  ControlElement* make(ElementBase* parent, const NbCore::String& typeName) override {
    return new IconButtonElement(parent, typeName);
  }
};

class ImageElement : public ControlElement {
public:
  explicit ImageElement(WidgetCreator creator);
  ImageElement(ElementBase* parent, const NbCore::String& typeName);

protected:
  ~ImageElement() override = default;
  ControlElement* make(ElementBase* parent, const NbCore::String& typeName) override {
    return new ImageElement(parent, typeName);
  }
};

class ProgressbarElement : public ControlElement {
public:
  explicit ProgressbarElement(WidgetCreator creator);
  ProgressbarElement(ElementBase* parent, const NbCore::String& typeName);

protected:
  ~ProgressbarElement() override = default;
  ControlElement* make(ElementBase* parent, const NbCore::String& typeName) override {
    return new ProgressbarElement(parent, typeName);
  }
};

class ScrollbarElement : public ControlElement {
public:
  explicit ScrollbarElement(WidgetCreator creator);
  ScrollbarElement(ElementBase* parent, const NbCore::String& typeName);
  /// As a slider's, then the jump and step deltas.
  void construct(const NbCore::Array& arguments) override;

protected:
  ~ScrollbarElement() override = default;
  ControlElement* make(ElementBase* parent, const NbCore::String& typeName) override {
    return new ScrollbarElement(parent, typeName);
  }
};

class SliderElement : public ControlElement {
public:
  explicit SliderElement(WidgetCreator creator);
  SliderElement(ElementBase* parent, const NbCore::String& typeName);

protected:
  ~SliderElement() override = default;
  ControlElement* make(ElementBase* parent, const NbCore::String& typeName) override {
    return new SliderElement(parent, typeName);
  }
};

class GroupElement : public ControlElement {
public:
  explicit GroupElement(WidgetCreator creator);
  GroupElement(ElementBase* parent, const NbCore::String& typeName);

  /// The groups alive now, the class prototype not counted.
  static int32_t liveCount();

protected:
  ~GroupElement() override;
  ControlElement* make(ElementBase* parent, const NbCore::String& typeName) override {
    return new GroupElement(parent, typeName);
  }

private:
  bool fCounted = false;
};

/// The number value of progress bars: "minvalue" is always 0, values below
/// 0 become 0.
class ProgressbarValueProperties : public ValueProperties {
public:
  ProgressbarValueProperties() = default;
  using ValueProperties::put;
  int32_t put(NbCore::LiveObject* owner, uint32_t id, const NbCore::Variant& value, NbCore::Error* error) override;

protected:
  ~ProgressbarValueProperties() override = default;
};

/// The boolean value of radio buttons: true clears the adjacent radio
/// buttons first.
class RadioBtnBoolValueProperties : public BoolValueProperties {
public:
  RadioBtnBoolValueProperties() = default;
  using BoolValueProperties::put;
  int32_t put(NbCore::LiveObject* owner, uint32_t id, const NbCore::Variant& value, NbCore::Error* error) override;

protected:
  ~RadioBtnBoolValueProperties() override = default;
};

} // namespace Wendlin

#endif
