//===- wendlin/element/Factory.cpp - The toolkit's way to the platform ----===//

#include "wendlin/element/Factory.h"

#include "scriptruntime/nbcore/Localizer.h"
#include "wendlin/element/ElementBase.h"
#include "wendlin/events/EventObjects.h"

namespace Wendlin {

using NbCore::String;
using NbCore::Variant;

namespace {

Factory* gFactory = nullptr;

constexpr struct {
  int32_t code;
  const char* text;
} kErrorTexts[] = {
    {501, "Wendlin is not initialized"},
    {502, "UI element type '%1' is unknown or invalid in this context"},
    {503, "UI element type is required"},
    {504, "List item type is required"},
    {505, "selection target '%1' is not a list index or ListItem"},
    {506, "Error creating UI framework control for '%1'"},
    {507, "Error setting initial bounds for '%1'"},
    {508, "Error setting initial text for '%1'"},
    {509, "Invalid image data"},
    {510, "Invalid font name '%1'"},
    {511, "Invalid font style '%1'"},
    {512, "Element type '%1' is not supported by this application"},
    {513, "Unknown alignment '%1'"},
    {514, "Invalid alignment combination: offending value is '%1'"},
    {515, "Cannot set %1 property for this element type"},
    {516, "Cannot change registration of existing type '%1'"},
};


WnEventObject* RegisterClass(WnEventObject* prototype) {
  prototype->prepareAsClass();
  NbCore::LiveObject::addFactory(prototype, kScriptUIRealm);
  return prototype;
}

String OrDefault(const String& title, const char* fallback) {
  return title.empty() ? String(fallback) : title;
}

} // namespace

Factory::Factory(ResourceNameService* resourceNames, const FrameworkInfo* frameworkInfo, uint32_t flags) {
  fEventClass = RegisterClass(new WnEventObject);
  fUiEventClass = RegisterClass(new WnUIEventObject);
  gFactory = this;
  fPlatformRecord = new PlatformRecord{resourceNames, frameworkInfo, flags};
  for (const auto& entry : kErrorTexts) {
    NbCore::Error::defineError(entry.code, String(entry.text));
  }
}

Factory::~Factory() {
  for (const auto& entry : kErrorTexts) {
    NbCore::Error::undefineError(entry.code);
  }
  for (WnEventObject* prototype : {fEventClass, fUiEventClass}) {
    if (NbCore::LiveObject::getFactory(prototype->getClassName()) == prototype) {
      prototype->unregisterClass();
    }
    prototype->release();
  }
  delete fPlatformRecord;
  fPlatformRecord = nullptr;
  if (gFactory == this) {
    gFactory = nullptr;
  }
}

Factory* Factory::get() {
  return gFactory;
}

void Factory::alert(const String& message, const String& title, bool errorIcon) {
  NbCore::Dialogs::alert(OrDefault(title, "Script Alert"), message, errorIcon);
}

bool Factory::confirm(const String& message, const String& title, bool noAsDefault) {
  return NbCore::Dialogs::confirm(OrDefault(title, "Script Alert"), message, noAsDefault);
}

bool Factory::prompt(const String& message, String& text, const String& title) {
  Variant result;
  NbCore::Dialogs::prompt(OrDefault(title, "Script Prompt"), message, text, result);
  if (result.getType() == Variant::kNull) {
    return false;
  }
  text = result.toString();
  return true;
}

} // namespace Wendlin
