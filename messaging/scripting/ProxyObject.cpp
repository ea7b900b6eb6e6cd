//===- messaging/scripting/ProxyObject.cpp - Properties served by functions ===//

#include "messaging/scripting/ProxyObject.h"

#include <new>

namespace NbObjects {

using NbCore::Array;
using NbCore::Error;
using NbCore::LiveObject;
using NbCore::String;
using NbCore::Variant;

namespace {

constexpr NbCore::LivePropertyInfo kMethods[] = {
    {"__defineGetter__", ProxyObject::kDefineGetter, 0xc5, "boolean,propName:string,funcName:string"},
    {"__defineSetter__", ProxyObject::kDefineSetter, 0xc5, "boolean,propName:string,funcName:string"},
    {nullptr, 0, 0, nullptr}};

std::string Key(uint32_t id) {
  return std::to_string(static_cast<long>(id));
}

} // namespace

ProxyObject::ProxyObject(bool withMethods) : LiveObject(String("ProxyObject"), true) {
  if (withMethods) {
    fMethods = std::make_unique<NbCore::LivePropertyManager>(kMethods);
    fProperties = fMethods.get();
  }
}

ProxyObject::~ProxyObject() {
  fProperties = nullptr;
}

int32_t ProxyObject::clone(LiveObject*& out) {
  ProxyObject* copy = nullptr;
  try {
    copy = new ProxyObject(true);
  } catch (const std::bad_alloc&) {
    return -28;
  }
  out = copy;
  return 0;
}

bool ProxyObject::canInvoke(const String& function) const {
  uint32_t id = 0;
  int32_t kind = 0;
  if (getIDForName(function, id, kind, 0) != 0) {
    return false;
  }
  Variant value;
  if (const_cast<ProxyObject*>(this)->LiveObject::get(id, value, nullptr) != 0) {
    return false;
  }
  const NbCore::ScriptObject* object = value.getScriptObject();
  return object && object->isFunction();
}

bool ProxyObject::route(Table& table, uint32_t id, const Array& arguments, Variant& result, Error* error,
                        int32_t& code) {
  String name;
  if (getNameForID(id, name, 0) != 0) {
    return false;
  }
  auto it = table.find(Key(id));
  if (it == table.end() || it->second.empty() || !canInvoke(it->second)) {
    return false;
  }
  // Out of the table while it runs: the accessor reaches the plain member.
  const String function = it->second;
  table.erase(it);
  code = invoke(function, arguments, result, error);
  table.emplace(Key(id), function);
  return true;
}

int32_t ProxyObject::get(uint32_t id, Variant& result, Error* error) {
  int32_t code = 0;
  if (route(fGetters, id, Array(), result, error, code)) {
    return code;
  }
  return LiveObject::get(id, result, error);
}

int32_t ProxyObject::put(uint32_t id, const Variant& value, Error* error) {
  Array arguments;
  arguments.append(value);
  Variant ignored;
  int32_t code = 0;
  if (route(fSetters, id, arguments, ignored, error, code)) {
    return code;
  }
  return LiveObject::put(id, value, error);
}

bool ProxyObject::define(Table& table, const Array& arguments) {
  if (arguments.length() == 0) {
    return false;
  }
  const String property = arguments[0].toString();
  const String function = arguments.length() > 1 ? arguments[1].toString() : String();
  uint32_t id = 0;
  int32_t kind = 0;
  const bool known = getIDForName(property, id, kind, 0) == 0;
  if (!function.empty()) {
    if (!known && createIDForName(property, id) != 0) {
      return false;
    }
    table[Key(id)] = function;
    return true;
  }
  if (known) {
    table.erase(Key(id));
    deleteID(id);
  }
  return true;
}

int32_t ProxyObject::call(uint32_t id, const Array& arguments, Variant& result, Error* error) {
  switch (id) {
  case kDefineGetter:
  case kDefineSetter:
    result.setBool(define(id == kDefineGetter ? fGetters : fSetters, arguments));
    setError(0, id, nullptr, false);
    return 0;
  default: {
    const int32_t code = LiveObject::call(id, arguments, result, error);
    setError(code, id, nullptr, false);
    return code;
  }
  }
}

} // namespace NbObjects
