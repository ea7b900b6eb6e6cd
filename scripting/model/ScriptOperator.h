//===- scripting/model/ScriptOperator.h - Operators written in scripts ---===//
//
// A script can hand the program a long operation of its own, which the
// program then runs like its own operators: modal, with a progress
// dialog, or in the background.
//
// KelvraScripting::Operator is a core operator whose operations call the
// script methods of the same name ("getOperationStatus", "start",
// "resolveConflict", ...) on the script object it serves and turn the
// answers into the core's values through the word tables below. It also
// keeps the operator fields that only script operators have (conflict
// kind, description, error target, resolve method and policy, result,
// time-out, cancel request).
//
// "ModalOperator" and "ProgressOperator" (OperatorBase, script class
// "Operator", which is never registered) are what scripts make: each owns
// one Operator serving itself, shows its fields as members and keeps the
// script's functions in a function holder object.
//
// Ownership: an OperatorBase owns its Operator. What the program is handed
// (GetCoreOperator, CreateScriptOperator) is a handle whose last copy
// gives up a hold on the script object; so the pair lives while the
// script or any runner, dialog or list still holds it, and both go once
// the run has ended and nothing holds them. An Operator made for a plain
// script object holds that object itself.
//
// Threads: the operations may be called on any thread (a background
// runner polls them), but the engine belongs to the main thread. A call
// from another thread is posted to the main thread and waited for; the
// wait ends early, answering the default, when the operator's cancel is
// requested or no process runs a loop to serve it.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTING_MODEL_SCRIPTOPERATOR_H
#define SCRIPTING_MODEL_SCRIPTOPERATOR_H

#include <atomic>
#include <cstdint>
#include <mutex>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>

#include "core/services/Operator.h"
#include "framework/text/CString.h"
#include "scripting/host/ScriptClass.h"

namespace KelvraScripting {

/// The script words of the core's values, by value; a value outside its
/// table reads "invalid". From a word: its value, or -1 when none equals.
enum class OperatorWords { kType, kPurpose, kOperationStatus, kProcessingStatus, kConflictType, kResolveMethod,
                           kResolvePolicy, kConflictMessage };
const char* OperatorWord(OperatorWords table, int32_t value);
int32_t OperatorWordValue(OperatorWords table, const NbCore::Variant& word);

class Operator : public KelvraCore::Operator, public boost::enable_shared_from_this<Operator> {
public:
  /// Serves script, holding it (strong) or not (the OperatorBase that owns
  /// this operator).
  Operator(NbCore::LiveObject* script, bool hold);
  /// Serves a plain script object, which it holds.
  explicit Operator(const NbCore::Variant& script);
  ~Operator() override;

  int32_t GetOperationStatus() const override;
  double GetPercentageComplete() const override;
  int32_t GetProcessingStatus() const override;
  Tarvo::CString GetProgressMessage() const override;
  uint64_t GetTotalBytesTransferred() const override;
  KelvraCore::OperatorConflictInfo GetConflictInfo() const override;
  uint32_t GetTotalNodeCount() const override;
  uint32_t GetProcessedNodeCount() const override;
  int32_t GetType() const override;
  int32_t GetPurpose() const override;
  void Start() override;
  void Stop() override;
  bool Resume() override;
  void ResolveConflict(int32_t type, int32_t resolution, int32_t scope) override;
  /// True when the UI is shown: the inverse of the script's answer.
  bool GetUIPolicy() const;

  /// What the core's own getters answer (the members of an OperatorBase
  /// write through the setters and read the script operations).
  int32_t CoreType() const { return KelvraCore::Operator::GetType(); }
  KelvraCore::OperatorConflictInfo CoreConflictInfo() const { return KelvraCore::Operator::GetConflictInfo(); }

  // The fields of script operators. Main thread, except the cancel flag.
  int32_t conflictType = 1;
  Tarvo::CString description;
  boost::shared_ptr<KelvraCore::KelvraNode> errorTarget;
  int32_t resolveMethod = 1;
  int32_t resolvePolicy = 1;
  Tarvo::CString result;
  int32_t timeout = 0;
  std::atomic<bool> cancelRequested{false};
  KelvraCore::NodeList& Sources() { return fNodes; }
  boost::shared_ptr<KelvraCore::KelvraNode>& Target() { return fTargetNode; }
  std::vector<Tarvo::CString>& NewNames() { return fNames; }

  /// The owner ends: no more calls reach it.
  void ForgetScript();
  /// True when the operator serves that plain script object (same object)
  /// or that live object.
  bool Serves(const NbCore::Variant& plain, const NbCore::LiveObject* live) const;

private:
  /// Calls the script's method on the main thread; undefined when it
  /// cannot be called.
  NbCore::Variant Call(const char* name, const NbCore::Array& arguments) const;
  NbCore::Variant CallHere(const char* name, const NbCore::Array& arguments) const;

  mutable std::mutex fLock; // guards the script value across threads
  NbCore::Variant fScript;
  NbCore::LiveObject* fOwner = nullptr; // not held
};

/// A handle of a new operator serving the live object (held by it).
boost::shared_ptr<KelvraCore::Operator> CreateScriptOperator(NbCore::LiveObject* script);
/// The same for a plain script object.
boost::shared_ptr<KelvraCore::Operator> CreateScriptOperator(const NbCore::Variant& script);

class OperatorBase : public ScriptClass {
public:
  explicit OperatorBase(const char* className);
  ~OperatorBase() override;

  /// A handle of this object's operator: while it lives, so do this
  /// object and its operator.
  boost::shared_ptr<KelvraCore::Operator> GetCoreOperator();
  Operator* GetOperator() const { return fOperator.get(); }

  int32_t initialize(const NbCore::Array& arguments, NbCore::Error* error) override;

protected:
  int32_t GetMember(uint32_t id, NbCore::Variant& result) override;
  int32_t PutMember(uint32_t id, const NbCore::Variant& value) override;
  /// Sets the class's own UI and type after the shared steps.
  virtual void Finish() = 0;

private:
  int32_t Fill(const NbCore::Array& arguments);

  boost::shared_ptr<Operator> fOperator;
  NbCore::Variant fFunctions;
};

class ModalOperator : public OperatorBase {
public:
  ModalOperator();
  int32_t clone(NbCore::LiveObject*& out) override { return CloneAs<ModalOperator>(out); }

protected:
  void Finish() override;
};

class ProgressOperator : public OperatorBase {
public:
  ProgressOperator();
  int32_t clone(NbCore::LiveObject*& out) override { return CloneAs<ProgressOperator>(out); }

protected:
  void Finish() override;
};

} // namespace KelvraScripting

#endif
