//===- wendlin/properties/WindowGlobalProperties.cpp - The class "Window" ===//

#include "wendlin/properties/WindowGlobalProperties.h"

#include "wendlin/element/ElementBase.h"
#include "wendlin/element/ElementMemberIDs.h"
#include "wendlin/element/Factory.h"
#include "wendlin/support/RuntimeError.h"
#include "wendlin/support/ValueRoutines.h"
#include "wendlin/support/WendlinObject.h"

namespace Wendlin {

using NbCore::Array;
using NbCore::Error;
using NbCore::LiveObject;
using NbCore::MemberID;
using NbCore::String;
using NbCore::Variant;

namespace {

constexpr uint32_t kGlobalAlert = MemberID("alrt");
constexpr uint32_t kGlobalCompatibility = MemberID("cmpt");
constexpr uint32_t kGlobalConfirm = MemberID("cnfm");
constexpr uint32_t kGlobalPrompt = MemberID("prmt");
constexpr uint32_t kGlobalFind = MemberID("find");
constexpr uint32_t kGlobalFrameworkName = MemberID("frmw");
constexpr uint32_t kGlobalGetResourceText = MemberID("wglt");
constexpr uint32_t kGlobalVersion = MemberID("vers");
constexpr uint32_t kGlobalCoreVersion = MemberID("cver");

const NbCore::LivePropertyInfo kGlobalRows[] = {{"alert", kGlobalAlert, 0x00ff0005, "undefined,message:string,title:string"},
                                          {"compatibility", kGlobalCompatibility, 0x00ff0081, "object"},
                                          {"confirm", kGlobalConfirm, 0x00ff0005, "boolean,message:string"},
                                          {"prompt", kGlobalPrompt, 0x00ff0005, "string,message:string"},
                                          {"find", kGlobalFind, 0x00ff0005, "object,type:string,title:string"},
                                          {"frameworkName", kGlobalFrameworkName, 0x00ff0081, "string"},
                                          {"getResourceText", kGlobalGetResourceText, 0x00ff0085, "string,text:string"},
                                          {"version", kGlobalVersion, 0x00ff0081, "string"},
                                          {"coreVersion", kGlobalCoreVersion, 0x00ff0081, "string"},
                                          {nullptr, 0, 0, nullptr}};
SharedPropertyManager gGlobalShared{kGlobalRows};

String GlobalText(const Variant& v) {
  return v.getType() == Variant::kString ? v.getString() : v.toString();
}

bool GivenArgument(const Array& arguments, uint32_t index) {
  return index < arguments.length() && !arguments[index].isUndefined();
}

/// member of window as a string; false when it cannot be read.
bool ReadWindowText(LiveObject& window, uint32_t id, String& out) {
  Variant v;
  if (window.get(id, v, nullptr) != 0) {
    return false;
  }
  out = GlobalText(v);
  return true;
}

} // namespace

WindowGlobalProperties::WindowGlobalProperties() : UIElementProperties("WindowGlobalProperties", gGlobalShared) {}

int32_t WindowGlobalProperties::get(LiveObject* owner, uint32_t id, Variant& result, Error* error) {
  result.doErase();
  if (!owner) {
    return kErrNoObject;
  }
  switch (id) {
  case kGlobalCompatibility:
  case kGlobalCoreVersion:
  case kGlobalFrameworkName:
  case kGlobalVersion:
    if (WendlinObject* wendlin = WendlinObject::current()) {
      return owner->setError(wendlin->get(id, result, error), id, error, false);
    }
    return owner->setError(kErrNotInitialized, id, error, false);
  default: return owner->setError(kErrNotAvailable, id, error, false);
  }
}

int32_t WindowGlobalProperties::put(LiveObject* owner, uint32_t id, const Variant&, Error* error) {
  return owner ? owner->setError(kErrNotAvailable, id, error, false) : kErrNotAvailable;
}

int32_t WindowGlobalProperties::call(LiveObject* owner, uint32_t id, const Array& arguments, Variant& result,
                                     Error* error) {
  result.doErase();
  if (!owner) {
    return kErrNoObject;
  }
  return guardDispatch(*owner, id, error, [&]() -> int32_t {
    Factory* factory = Factory::get();
    switch (id) {
    case kGlobalAlert: {
      if (!factory) {
        return kErrNoObject;
      }
      const String title = GivenArgument(arguments, 1) ? GlobalText(arguments[1]) : String();
      factory->alert(GlobalText(arguments[0]), title, GivenArgument(arguments, 2) && arguments[2].getBool());
      return 0;
    }
    case kGlobalConfirm: {
      if (!factory) {
        return kErrNoObject;
      }
      const bool noAsDefault = GivenArgument(arguments, 1) ? !arguments[1].getBool() : true;
      const String title = GivenArgument(arguments, 2) ? GlobalText(arguments[2]) : String();
      result.setBool(factory->confirm(GlobalText(arguments[0]), title, noAsDefault));
      return 0;
    }
    case kGlobalPrompt: {
      if (!factory) {
        return kErrNoObject;
      }
      String text = GivenArgument(arguments, 1) ? GlobalText(arguments[1]) : String();
      const String title = GivenArgument(arguments, 2) ? GlobalText(arguments[2]) : String();
      result.setNull();
      if (factory->prompt(GlobalText(arguments[0]), text, title)) {
        result.setString(text);
      }
      return 0;
    }
    case kGlobalFind: return find(owner, arguments, result);
    case kGlobalGetResourceText:
      if (WendlinObject* wendlin = WendlinObject::current()) {
        return wendlin->call(id, arguments, result, error);
      }
      return kErrNotInitialized;
    default: return kErrUnknownMethod;
    }
  });
}

int32_t WindowGlobalProperties::find(LiveObject* root, const Array& arguments, Variant& result) {
  result.setNull();
  if (!GivenArgument(arguments, 0)) {
    return kErrMissingArgument;
  }
  const bool byName = arguments.length() < 2;
  const String type = byName ? String() : GlobalText(arguments[0]);
  const String key = byName ? GlobalText(arguments[0]) : GlobalText(arguments[1]);
  const bool matchType = !byName && !type.empty() && !(type == String("null"));
  Variant children;
  if (const int32_t code = root->get(MemberIDs::kChildren, children, nullptr)) {
    return code;
  }
  LiveObject* list = children.getLiveObject();
  auto* windows = list ? static_cast<NbCore::LiveCollection*>(list->getAs(NbCore::kCollectionID)) : nullptr;
  uint32_t count = 0;
  if (windows) {
    windows->getLength(count);
  }
  for (uint32_t i = 0; i < count; ++i) {
    Variant entry;
    if (windows->getByIndex(i, entry) != 0) {
      continue;
    }
    LiveObject* window = entry.getLiveObject();
    if (!window || !window->isValid()) {
      continue;
    }
    String text;
    if (byName) {
      if (!ReadWindowText(*window, MemberIDs::kName, text) || text.ucmp(key) != 0) {
        continue;
      }
    } else {
      if (!ReadWindowText(*window, MemberIDs::kText, text) || text.ucmp(key) != 0) {
        continue;
      }
      if (matchType && (!ReadWindowText(*window, MemberIDs::kType, text) || text.ucmp(type) != 0)) {
        continue;
      }
    }
    result.setLiveObject(window);
    return 0;
  }
  if (Factory* factory = Factory::get()) {
    if (ElementBase* host = factory->findElementForHostObject(Variant(type), Variant(key))) {
      result.setLiveObject(host);
    }
  }
  return 0;
}

} // namespace Wendlin
