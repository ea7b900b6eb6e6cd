//===- messaging/scripting/ProxyObject.h - Properties served by functions -===//
//
// NbObjects::ProxyObject is the script class "ProxyObject": a script
// defines functions on an instance and routes the reading or writing of a
// property to one of them with __defineGetter__(propName, funcName) or
// __defineSetter__(propName, funcName); an empty or absent function name
// removes the route (and the property's id). While an accessor runs its
// route is taken out, so the accessor reaches the plain property. A route
// naming a function the object lacks leaves the property to the base.
//
// The factory (registered by the messaging script classes) carries no
// method table; every clone does. Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef MESSAGING_SCRIPTING_PROXYOBJECT_H
#define MESSAGING_SCRIPTING_PROXYOBJECT_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "scriptruntime/nbcore/LiveObject.h"

namespace NbObjects {

class ProxyObject : public NbCore::LiveObject {
public:
  enum MemberID : uint32_t { kDefineGetter = 2000, kDefineSetter = 2001 };

  /// withMethods: false for the factory.
  explicit ProxyObject(bool withMethods = false);
  ~ProxyObject() override;

  int32_t clone(NbCore::LiveObject*& out) override;
  int32_t get(uint32_t id, NbCore::Variant& result, NbCore::Error* error) override;
  int32_t put(uint32_t id, const NbCore::Variant& value, NbCore::Error* error) override;
  int32_t call(uint32_t id, const NbCore::Array& arguments, NbCore::Variant& result, NbCore::Error* error) override;

  /// The live-object option every proxy object carries.
  static constexpr int32_t kOption = 2;

private:
  using Table = std::map<std::string, NbCore::String>; // "%ld" of the id -> function name
  bool define(Table& table, const NbCore::Array& arguments);
  /// Runs the route of id in table, if usable; false when there is none.
  bool route(Table& table, uint32_t id, const NbCore::Array& arguments, NbCore::Variant& result,
             NbCore::Error* error, int32_t& code);
  bool canInvoke(const NbCore::String& function) const;

  Table fGetters;
  Table fSetters;
  std::unique_ptr<NbCore::LivePropertyManager> fMethods;
};

} // namespace NbObjects

#endif
