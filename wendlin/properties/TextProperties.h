//===- wendlin/properties/TextProperties.h - Texts, titles and images -----===//
//
// The groups of what controls show: TextProperties ("text", "justify",
// "characters"; a "&" in a text of an element with mnemonics sets its
// shortcut key), TextSelectProperties (the selected text of an edit field;
// writing it replaces the selection), TitleProperties ("title" and the
// "titleLayout" of controls with a title beside them), ImageProperties
// ("image", also "icon", made by "newImage" from anything but an image) and
// ScrollingProperties ("stepdelta", "jumpdelta").
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_PROPERTIES_TEXTPROPERTIES_H
#define WENDLIN_PROPERTIES_TEXTPROPERTIES_H

#include "wendlin/properties/UIElementProperties.h"

namespace Wendlin {

class TitleLayout;

/// Line ends of a widget's text as scripts read them: "\r\n" and "\r"
/// become "\n".
NbCore::String textRead(const NbCore::String& text);

class TextProperties : public UIElementProperties {
public:
  TextProperties();
  using UIElementProperties::get;
  using UIElementProperties::put;
  int32_t put(NbCore::LiveObject* owner, uint32_t id, const NbCore::Variant& value, NbCore::Error* error) override;
  void initDefaults(NbCore::LiveObject* element) override;
  void fetchFromWidget(NbCore::LiveObject* element, uint32_t id, NbCore::Variant& out) override;
  bool applyToWidget(NbCore::LiveObject* element, uint32_t id, const NbCore::Variant& value) override;

protected:
  /// A group over a narrower table of the same members.
  TextProperties(const char* name, SharedPropertyManager& shared) : UIElementProperties(name, shared) {}
  ~TextProperties() override = default;
};

class TextSelectProperties : public UIElementProperties {
public:
  TextSelectProperties();
  using UIElementProperties::get;
  using UIElementProperties::put;
  int32_t put(NbCore::LiveObject* owner, uint32_t id, const NbCore::Variant& value, NbCore::Error* error) override;
  void initDefaults(NbCore::LiveObject* element) override;
  void fetchFromWidget(NbCore::LiveObject* element, uint32_t id, NbCore::Variant& out) override;
  bool applyToWidget(NbCore::LiveObject* element, uint32_t id, const NbCore::Variant& value) override;

protected:
  ~TextSelectProperties() override = default;
};

class TitleProperties : public UIElementProperties {
public:
  TitleProperties();
  using UIElementProperties::get;
  using UIElementProperties::put;
  /// "titleLayout": this element's own copy of the class default.
  int32_t get(NbCore::LiveObject* owner, uint32_t id, NbCore::Variant& result, NbCore::Error* error) override;
  int32_t put(NbCore::LiveObject* owner, uint32_t id, const NbCore::Variant& value, NbCore::Error* error) override;
  void fetchFromWidget(NbCore::LiveObject* element, uint32_t id, NbCore::Variant& out) override;
  bool applyToWidget(NbCore::LiveObject* element, uint32_t id, const NbCore::Variant& value) override;
  /// Once per element class, with its default title layout or none.
  virtual void setupTitleLayout(NbCore::LiveObject* element, TitleLayout* layout);
  virtual void renewObjectId(NbCore::LiveObject* element, uint32_t id, NbCore::LiveObject* made);

protected:
  ~TitleProperties() override;

private:
  NbCore::LivePropertyManager* fRows;
};

class ImageProperties : public UIElementProperties {
public:
  ImageProperties();
  using UIElementProperties::get;
  using UIElementProperties::put;
  int32_t put(NbCore::LiveObject* owner, uint32_t id, const NbCore::Variant& value, NbCore::Error* error) override;
  bool applyToWidget(NbCore::LiveObject* element, uint32_t id, const NbCore::Variant& value) override;

protected:
  ~ImageProperties() override = default;
};

class ScrollingProperties : public UIElementProperties {
public:
  ScrollingProperties();
  using UIElementProperties::get;
  using UIElementProperties::put;
  int32_t put(NbCore::LiveObject* owner, uint32_t id, const NbCore::Variant& value, NbCore::Error* error) override;
  void initDefaults(NbCore::LiveObject* element) override;
  void fetchFromWidget(NbCore::LiveObject* element, uint32_t id, NbCore::Variant& out) override;
  bool applyToWidget(NbCore::LiveObject* element, uint32_t id, const NbCore::Variant& value) override;

protected:
  ~ScrollingProperties() override = default;
};

} // namespace Wendlin

#endif
