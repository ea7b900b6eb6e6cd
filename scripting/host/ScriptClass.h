//===- scripting/host/ScriptClass.h - What every script class shares ------===//
//
// KelvraScripting::ScriptClass is the base of the program's script classes:
// a live object with the class's member table and the dispatch of get, put
// and call that they all follow:
//   1. the factory instance (the one registered for the class) answers
//      what the library's base answers;
//   2. get and call start from an undefined result;
//   3. an instance whose thing has gone (IsGone) answers 2;
//   4. the class serves the ids of its table (GetMember, PutMember,
//      CallMember); other ids go to the library's base for get and put,
//      and answer 24 for call;
//   5. a thrown NbCore::Error gives its code (copied to the caller's error
//      object); anything else thrown gives 54 and an undefined result;
//   6. a non-zero code is recorded with the library (setError).
// Equality ('==', id 0x1ff10112) is a method row of the classes that
// declare it.
//
// CloneAs makes a fresh instance for the constructor call; a failed
// allocation answers -28, any other failure 32. Register makes the class's
// factory instance and hands it to the library.
//
// Main thread only.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTING_HOST_SCRIPTCLASS_H
#define SCRIPTING_HOST_SCRIPTCLASS_H

#include <cstdint>
#include <new>
#include <vector>

#include "scriptruntime/nbcore/LiveObject.h"

namespace KelvraScripting {

/// Codes the classes share.
enum : int32_t {
  kScriptGone = 2,
  kScriptBadValue = 19,
  kScriptBadArguments = 20,
  kScriptWrongType = 21,
  kScriptNoSuchMethod = 24,
  kScriptWrongClass = 26,
  kScriptIndexRange = 41,
  kScriptFailed = 54,
  kScriptCloneNoMemory = -28,
  kScriptCloneFailed = 32,
};

/// The id of the equality member "==".
constexpr uint32_t kEqualityID = 0x1ff10112;

class ScriptClass : public NbCore::LiveObject {
public:
  /// table ends with a row of zeros; it must outlive every instance.
  ScriptClass(const char* className, const NbCore::LivePropertyInfo* table);
  ~ScriptClass() override;

  bool IsFactory() const { return fFactory; }
  /// The class's member table, as given to the constructor.
  const NbCore::LivePropertyInfo* MemberTable() const { return fTable; }
  /// Turns this instance into its class's factory: no members of its own.
  void MakeFactory();

  int32_t get(uint32_t id, NbCore::Variant& result, NbCore::Error* error) final;
  int32_t put(uint32_t id, const NbCore::Variant& value, NbCore::Error* error) final;
  int32_t call(uint32_t id, const NbCore::Array& arguments, NbCore::Variant& result,
               NbCore::Error* error) final;

  /// Registers a factory instance of the class made by make (which
  /// answers a new instance); the class name joins GetRegisteredClasses.
  template <class T>
  static void Register() {
    T* factory = new T();
    factory->MakeFactory();
    NbCore::LiveObject::addFactory(factory, 0x10000);
    Registered().push_back(factory->getClassName());
    factory->release();
  }
  /// The names of the classes registered so far, in order.
  static const std::vector<NbCore::String>& GetRegisteredClasses() { return Registered(); }
  /// Removes every registered class from the library.
  static void UnregisterAll();

protected:
  /// Answered by the member hooks for an id they do not serve.
  static constexpr int32_t kNotServed = INT32_MIN;

  /// True when the instance no longer stands for anything.
  virtual bool IsGone() const { return false; }
  virtual int32_t GetMember(uint32_t id, NbCore::Variant& result);
  virtual int32_t PutMember(uint32_t id, const NbCore::Variant& value);
  virtual int32_t CallMember(uint32_t id, const NbCore::Array& arguments, NbCore::Variant& result);

  /// A fresh T for clone.
  template <class T>
  static int32_t CloneAs(NbCore::LiveObject*& out) {
    out = nullptr;
    try {
      out = new T();
      return 0;
    } catch (const std::bad_alloc&) {
      return kScriptCloneNoMemory;
    } catch (...) {
      return kScriptCloneFailed;
    }
  }

private:
  static std::vector<NbCore::String>& Registered();

  const NbCore::LivePropertyInfo* fTable;
  NbCore::LivePropertyManager fManager;
  bool fFactory = false;
};

/// Runs a member: a thrown NbCore::Error gives its code (copied to error),
/// anything else 54 and an undefined result.
template <typename F>
int32_t RunGuarded(F&& f, NbCore::Variant* result, NbCore::Error* error) {
  try {
    return f();
  } catch (const NbCore::Error& e) {
    if (error) {
      *error = e;
    }
    return e.getCode();
  } catch (...) {
    if (result) {
      result->doErase();
    }
    return kScriptFailed;
  }
}

/// The instance of T that value holds: 0, 20 when value is no live object,
/// 26 when it is one of another class.
template <class T>
int32_t GetScriptArgument(const NbCore::Variant& value, T*& out) {
  out = nullptr;
  NbCore::LiveObject* live = value.getLiveObject();
  if (!live) {
    return kScriptBadArguments;
  }
  out = dynamic_cast<T*>(live);
  return out ? 0 : kScriptWrongClass;
}

/// Stores a newly made object (the maker's only reference) in result and
/// gives the maker's reference up: the value becomes its only owner.
void SetNewObject(NbCore::Variant& result, NbCore::LiveObject* made);

} // namespace KelvraScripting

#endif
