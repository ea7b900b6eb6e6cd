//===- scripting/model/ScriptExtension.h - Extensions written in scripts ===//
//
// A script can add a node-URI extension of its own: a scheme whose nodes,
// models and file operations are script functions. To the core it is an
// ordinary extension handler and model:
//
//   ScriptExtensionHandler  a core handler over one script object (an
//                           "ExtensionHandler" object or a plain object
//                           with a "name"); each operation it overrides
//                           calls the script method of a fixed name and
//                           turns the answer back ("makeModel" always
//                           gives a ScriptExtensionModel around its answer);
//   ScriptExtensionModel    a core model over one script object (the
//                           answer of "makeModel", or an "ExtensionModel"
//                           object), with the script's private data;
//   ExtensionHandler,       the script classes scripts make; their method
//   ExtensionModel          members are functions kept in a function holder
//                           (a plain script object of each instance);
//   SidecarResults          the object through which a script answers the
//                           sidecar question (never made by scripts).
//
// Ownership: an "ExtensionHandler" object whose initialize made its adapter
// and that adapter hold each other, and so do an "ExtensionModel" object
// and its own adapter. The scripting stop parts every such pair
// (PartScriptExtensions): the adapters drop their script values, so
// neither side outlives the engine, and the core's handler list lets the
// script handlers go.
//
// Threads: the core calls the adapters on the main thread, where the
// engine runs. A call that arrives on another thread is posted to the main
// thread and waited for; the wait ends with the operation's default when
// scripting stops or no process runs a loop to serve it. No script runs
// off the main thread.
//
//===----------------------------------------------------------------------===//
#ifndef SCRIPTING_MODEL_SCRIPTEXTENSION_H
#define SCRIPTING_MODEL_SCRIPTEXTENSION_H

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "core/extensions/ExtensionHandler.h"
#include "core/extensions/ExtensionModel.h"
#include "framework/text/CString.h"
#include "scripting/host/ScriptClass.h"

namespace KelvraUI {
class ModelRenameServices;
} // namespace KelvraUI

namespace KelvraScripting {

class CacheElement;

class ScriptExtensionHandler : public KelvraCore::ExtensionHandler {
public:
  /// name is not checked here; script holds a live object or a plain
  /// object, which the handler holds.
  ScriptExtensionHandler(const NbCore::String& name, const NbCore::Variant& script);
  ~ScriptExtensionHandler() override;

  Tarvo::CString GetKelvraUriForPath(const Tarvo::CString& path) override;
  KelvraCore::ExtensionModelRef MakeModel(const Tarvo::CString& uri) override;
  Tarvo::CString GetKelvraUriForSearch(const KelvraCore::KelvraNodeRef& container,
                                       const KelvraCore::SearchSpecification& search) override;
  KelvraCore::OperatorRef AcquirePhysicalFiles(const KelvraCore::NodeList& nodes,
                                               const KelvraCore::CallbackRef& listener, int32_t option,
                                               bool suppressUi, const Tarvo::CString& message,
                                               bool recurse) override;
  KelvraCore::OperatorRef SetXMP(const KelvraCore::NodeList& nodes, const KelvraCore::CallbackRef& listener,
                                 const std::vector<Tarvo::CString>& packets, int32_t option, bool suppressUi,
                                 const Tarvo::CString& message) override;
  KelvraCore::OperatorRef MoveToTrash(const KelvraCore::NodeList& nodes, const KelvraCore::CallbackRef& listener,
                                      int32_t option, bool suppressUi, const Tarvo::CString& message) override;
  KelvraCore::OperatorRef Rotate(const KelvraCore::NodeList& nodes, const KelvraCore::CallbackRef& listener,
                                 int32_t rotation, int32_t option, bool suppressUi,
                                 const Tarvo::CString& message) override;
  KelvraCore::OperatorRef SetRatings(const std::vector<KelvraCore::KelvraNodeRef>& nodes, int32_t rating,
                                     const KelvraCore::CallbackRef& listener, int32_t option, bool suppressUi,
                                     const Tarvo::CString& message) override;
  KelvraCore::OperatorRef SetLabels(const std::vector<KelvraCore::NodeLabel>& labels,
                                    const KelvraCore::CallbackRef& listener, int32_t option, bool suppressUi,
                                    const Tarvo::CString& message) override;
  KelvraCore::OperatorRef Duplicate(const KelvraCore::NodeList& nodes, const KelvraCore::CallbackRef& listener,
                                    int32_t option, bool suppressUi, const Tarvo::CString& message) override;
  /// Hands the script a new SidecarResults over callback; its answer comes
  /// through that object.
  void GetSidecars(const KelvraCore::NodeList& nodes, const std::vector<Tarvo::CString>& extensions,
                   const KelvraCore::CallbackRef& callback);
  using KelvraCore::ExtensionHandler::GetSidecars;

  /// The dependency lists (the core keeps none of its own).
  std::vector<Tarvo::CString>& GetDependencies() { return fDependencies; }
  std::vector<Tarvo::CString>& GetInfosetDependencies() { return fInfosetDependencies; }
  /// The script object (main thread).
  NbCore::Variant GetScript() const;
  /// Drops the script object: every later call answers its default.
  void ForgetScript();

private:
  NbCore::Variant CallDirect(const char* name, const NbCore::Array& arguments);
  KelvraCore::OperatorRef CallChecked(const char* name, const NbCore::Array& arguments);

  mutable std::mutex fLock; // the script value
  NbCore::Variant fScript;
  std::vector<Tarvo::CString> fDependencies;
  std::vector<Tarvo::CString> fInfosetDependencies;
};

class ScriptExtensionModel : public KelvraCore::ExtensionModel {
public:
  /// Writes "path" on the script object and makes the private data.
  ScriptExtensionModel(const Tarvo::CString& path, const NbCore::Variant& script);
  ~ScriptExtensionModel() override;

  /// True when a script method ran (main thread).
  bool CallScriptMethod(const char* name, const NbCore::Array& arguments, NbCore::Variant* result);
  const Tarvo::CString& GetPath() const { return fPath; }
  /// The script object it serves (main thread).
  NbCore::Variant GetScriptObject() const;
  NbCore::Variant GetPrivateData() const;
  void SetPrivateData(const NbCore::Variant& value);
  /// Drops the script object, the private data and the interest object.
  void ForgetScript();

  void Initialize() override;
  void Terminate() override;
  bool Exists() override;
  void VerifyExternalChanges() override;
  KelvraCore::ExtensionHandlerRef GetHandler() override;
  int32_t GetCacheStatus(int32_t kind, const Tarvo::CString& nameSpace, const Tarvo::CString& name,
                         const Tarvo::CString& cookie, int32_t level) override;
  void RefreshInfoset(const KelvraCore::CacheElementRef& element, int32_t kind, const Tarvo::CString& nameSpace,
                      const Tarvo::CString& name, int32_t priority, int32_t level, int32_t extra,
                      int32_t option) override;
  void CancelRefresh(const KelvraCore::CacheElementRef& element, int32_t kind, const Tarvo::CString& nameSpace,
                     const Tarvo::CString& name) override;
  void RegisterInterest(const KelvraCore::CacheElementRef& element) override;
  void UnregisterInterest(const KelvraCore::CacheElementRef& element) override;
  void RegisterStructuralInterest(const KelvraCore::CacheElementRef& element) override;
  void UnregisterStructuralInterest(const KelvraCore::CacheElementRef& element) override;
  Tarvo::CString CreateNewContainer(const Tarvo::CString& name) override;
  Tarvo::CString SetName(const Tarvo::CString& name) override;
  Tarvo::CString GetParent() override;
  bool PhysicalFileExists() override;
  Tarvo::CString GetPhysicalFileName() override;
  bool NeedAuthentication() override;
  void Authenticate() override;
  bool SupportsUserSortOrder() override;
  bool SetUserSortOrder(const Tarvo::CString& order) override;
  bool GetUserSortOrder(Tarvo::CString& order) override;
  std::vector<KelvraCore::SortCriterion> GetSortCriteria() override;
  std::vector<KelvraCore::FilterDescription> GetFilterCriteria() override;
  bool GetSearchDefinition(KelvraCore::SearchDefinition& definition) override;
  bool GetSearchDetails(KelvraCore::SearchSpecification& search, Tarvo::CString& text) override;
  bool Lock() override;
  bool Unlock() override;
  bool SupportsLosslessRotate(int32_t angle) override;
  bool DoLosslessRotate(int32_t angle) override;
  bool WouldAcceptDrop(Tarvo::CDrop& drop) override;
  bool AddToDrag(Tarvo::CDrag& drag) override;
  KelvraCore::OperatorRef Drop(Tarvo::CDrop& drop, const KelvraCore::CallbackRef& listener, int32_t option,
                               bool suppressUi, const Tarvo::CString& message) override;
  KelvraCore::OperatorRef CopyFrom(const KelvraCore::NodeList& nodes, const KelvraCore::CallbackRef& listener,
                                   int32_t option, bool suppressUi, const Tarvo::CString& message,
                                   const std::vector<Tarvo::CString>& names) override;
  KelvraCore::OperatorRef Eject(const KelvraCore::CallbackRef& listener, int32_t option, bool suppressUi,
                                const Tarvo::CString& message) override;
  KelvraCore::OperatorRef LinkFrom(const KelvraCore::NodeList& nodes, const KelvraCore::CallbackRef& listener,
                                   int32_t option, bool suppressUi, const Tarvo::CString& message,
                                   const std::vector<Tarvo::CString>& names) override;
  KelvraCore::OperatorRef MoveFrom(const KelvraCore::NodeList& nodes, const KelvraCore::CallbackRef& listener,
                                   int32_t option, bool suppressUi, const Tarvo::CString& message,
                                   const std::vector<Tarvo::CString>& names) override;
  KelvraCore::OperatorRef ResolveLink(const KelvraCore::CallbackRef& listener, int32_t option, bool suppressUi,
                                      const Tarvo::CString& message) override;
  /// Renames the nodes through the script's "rename".
  KelvraCore::OperatorRef Rename(const KelvraCore::NodeList& nodes, const KelvraCore::CallbackRef& listener,
                                 int32_t option, bool suppressUi, const Tarvo::CString& message,
                                 const std::vector<Tarvo::CString>& names);

private:
  bool Truth(const char* name, const NbCore::Array& arguments, bool otherwise);
  Tarvo::CString Text(const char* name, const NbCore::Array& arguments);
  void Interest(const char* name, const KelvraCore::CacheElementRef& element);
  KelvraCore::OperatorRef Operator(const char* name, const NbCore::Array& arguments);
  /// The script's operator of that name, asked on the main thread with the
  /// nodes, the option arguments and the new names (plain texts when
  /// plainNames, else a live array of them).
  KelvraCore::OperatorRef NodesOperator(const char* name, const KelvraCore::NodeList& nodes, int32_t option,
                                        bool suppressUi, const Tarvo::CString& message,
                                        const std::vector<Tarvo::CString>& names, bool plainNames);
  /// The same with the option arguments alone.
  KelvraCore::OperatorRef OptionsOperator(const char* name, int32_t option, bool suppressUi,
                                          const Tarvo::CString& message);

  const Tarvo::CString fPath;
  mutable std::mutex fLock; // the values below, read across threads
  NbCore::Variant fScript;
  NbCore::LiveObject* fLive = nullptr; // held through fScript
  CacheElement* fInterest = nullptr;   // held
  KelvraCore::CacheElementRef fInterestElement;
  NbCore::Variant fPrivateData;
};

/// The script class "SidecarResults": one member, "mastersAndSidecars".
class SidecarResults : public ScriptClass {
public:
  using ResultMap = std::map<KelvraCore::KelvraNodeRef, std::vector<Tarvo::CString>>;
  explicit SidecarResults(const KelvraCore::CallbackRef& callback);

  const boost::shared_ptr<ResultMap>& GetResults() const { return fResults; }

protected:
  int32_t PutMember(uint32_t id, const NbCore::Variant& value) override;

private:
  boost::shared_ptr<ResultMap> fResults;
  KelvraCore::CallbackRef fCallback;
};

/// The script class "ExtensionHandler".
class ExtensionHandler : public ScriptClass {
public:
  ExtensionHandler();
  explicit ExtensionHandler(const KelvraCore::ExtensionHandlerRef& handler);
  ~ExtensionHandler() override;

  const KelvraCore::ExtensionHandlerRef& GetCoreHandler() const { return fHandler; }
  /// The adapter drops this object (the scripting stop).
  void ForgetCoreHandler() { fHandler.reset(); }

  int32_t clone(NbCore::LiveObject*& out) override { return CloneAs<ExtensionHandler>(out); }
  int32_t initialize(const NbCore::Array& arguments, NbCore::Error* error) override;

protected:
  int32_t GetMember(uint32_t id, NbCore::Variant& result) override;
  int32_t PutMember(uint32_t id, const NbCore::Variant& value) override;

private:
  NbCore::Variant fFunctions;
  KelvraCore::ExtensionHandlerRef fHandler;
};

/// The script class "ExtensionModel".
class ExtensionModel : public ScriptClass {
public:
  ExtensionModel();
  explicit ExtensionModel(const KelvraCore::ExtensionModelRef& model);
  ~ExtensionModel() override;

  const KelvraCore::ExtensionModelRef& GetCoreModel() const { return fModel; }
  void ForgetCoreModel() { fModel.reset(); }

  int32_t clone(NbCore::LiveObject*& out) override { return CloneAs<ExtensionModel>(out); }
  int32_t initialize(const NbCore::Array& arguments, NbCore::Error* error) override;

protected:
  int32_t GetMember(uint32_t id, NbCore::Variant& result) override;
  int32_t PutMember(uint32_t id, const NbCore::Variant& value) override;

private:
  NbCore::Variant fFunctions;
  KelvraCore::ExtensionModelRef fModel;
};

/// Parts every script extension from its adapter (the scripting stop's step).
void PartScriptExtensions();
/// Installs the app methods and the stop step that serve these classes.
void InstallScriptExtensions();
/// The batch rename's way to a scripted model's own rename; one for the
/// program, which its entry hands to the application object.
KelvraUI::ModelRenameServices& GetScriptModelRenames();

} // namespace KelvraScripting

#endif
