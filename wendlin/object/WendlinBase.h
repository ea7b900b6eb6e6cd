//===- wendlin/object/WendlinBase.h - The toolkit's global object ---------===//
//
// WendlinBase is the root object of the script-UI toolkit, which scripts see
// as the global "Wendlin": the version and framework name, the application
// fonts, the workspaces, the compatibility switches (which scripts may add
// but never change), "newFont", "newImage", "Alignment", "environment" and
// "events" through the groups that startUp adds, and the trace log.
//
// For native code it is the hub of the toolkit: the sink of every log line
// (stamped with a line count, the indentation and the seconds since
// start-up, written to standard error for warnings and errors and, when
// enabled, to a log callback and a log file), the table of named resources
// such as theme brushes, the counter of modal runs and the source of the
// shut-down broadcast 'WnXt' that fonts and images listen to.
//
// The class is abstract: the platform makes exactly one instance of its
// subclass, runs startUp, answers isStarted and runs shutDown. The first
// instance made is the process-wide object that get() answers. Main thread
// only.
//
//===----------------------------------------------------------------------===//
#ifndef WENDLIN_OBJECT_WENDLINBASE_H
#define WENDLIN_OBJECT_WENDLINBASE_H

#include <chrono>
#include <cstdint>
#include <memory>

#include "scriptruntime/nbcore/FileSpec.h"
#include "scriptruntime/nbcore/LiveObject.h"
#include "wendlin/support/ValueRoutines.h"
#include "wendlin/support/WendlinObject.h"

namespace Wendlin {

class ResourceNameService;
struct ResourceTable;

/// The compatibility switches: a script may add one, never change one.
class CompatibilityDict : public NbCore::LiveObject {
public:
  CompatibilityDict();
  using NbCore::LiveObject::put;
  /// A member that reads other than undefined is refused with 1 ("Cannot
  /// redefine <name>").
  int32_t put(uint32_t id, const NbCore::Variant& value, NbCore::Error* error) override;

protected:
  ~CompatibilityDict() override = default;
};

class WendlinBase : public WendlinObject {
public:
  using ModalCallback = void (*)(int32_t depth, void* context);
  using LogCallback = void (*)(const NbCore::String& line, void* context);

  WendlinBase();

  /// The Wendlin object cannot be copied: 22.
  int32_t clone(NbCore::LiveObject*& out) override;
  int32_t get(uint32_t id, NbCore::Variant& result, NbCore::Error* error) override;
  int32_t put(uint32_t id, const NbCore::Variant& value, NbCore::Error* error) override;
  int32_t call(uint32_t id, const NbCore::Array& arguments, NbCore::Variant& result, NbCore::Error* error) override;

  int32_t getProperty(const NbCore::String& name, NbCore::Variant& result, NbCore::Error* error) override;
  int32_t callMethod(const NbCore::String& name, const NbCore::Array& arguments, NbCore::Variant& result,
                     NbCore::Error* error) override;
  virtual int32_t startUp(ModalCallback modalCallback, void* modalContext, NbCore::Error* error);
  virtual int32_t shutDown(NbCore::Error* error);
  /// 501 before start-up.
  virtual int32_t registerResourceTable(const ResourceTable* table, NbCore::Error* error);
  /// Makes a font of specification (font text, or an object literal with
  /// "{") and keeps it under name, lower-cased.
  virtual int32_t defineApplicationFont(const NbCore::String& name, const NbCore::String& specification,
                                        NbCore::Error* error);
  /// Keeps a copy of value under "kind:name".
  virtual int32_t registerNamedResource(const NbCore::String& kind, const NbCore::String& name,
                                        const NbCore::Variant& value);
  virtual int32_t setInvokeScriptObjMethodFunction(ScriptMethodHook hook, void* context);
  /// Null removes the workspace of that name.
  virtual int32_t putWorkspace(NbCore::LiveObject* workspace, const NbCore::String& name);
  virtual int32_t configureMenuIds(const NbCore::String& first, const NbCore::String& second,
                                   const NbCore::String& third, NbCore::Error* error);
  /// A switch the host defines: true, and no script can change it.
  virtual int32_t defineCompatibilityFlag(const NbCore::String& name, NbCore::Error* error);
  virtual bool isStarted() const = 0;
  /// The factory's version word of the core (true) or the toolkit; 0
  /// before start-up.
  virtual int32_t getVersion(bool core);
  virtual const ResourceTable* getBuiltInResourceTable();
  NbCore::LiveObject* findApplicationFont(const NbCore::String& name) override;
  bool findNamedResource(const NbCore::String& kind, const NbCore::String& name, NbCore::Variant& out) override;
  virtual NbCore::LiveObject* getCurrentWorkspace() { return fCurrentWorkspace; }
  virtual int32_t setCurrentWorkspace(NbCore::LiveObject* workspace);
  virtual void changeModalDepth(int32_t delta);
  /// Answers the previous callback.
  virtual LogCallback setLogCallback(LogCallback callback, void* context);
  /// Deletes an existing file of that path first.
  virtual int32_t openLogFile(const NbCore::String& path);
  /// Null closes the log file.
  virtual int32_t setLogFile(const NbCore::FileSpec* specification);
  virtual NbCore::File* getLogFile() { return fLogFile.get(); }
  /// Answers the previous mask.
  virtual int32_t setLogLevel(int32_t mask);
  /// Every bit of level is on, and a log file or callback is there.
  virtual bool isLogEnabled(int32_t level) const;
  virtual int32_t changeLogIndent(bool increase);
  virtual int32_t writeLog(int32_t level, const NbCore::String& text);
  virtual void setResourceNameService(ResourceNameService* service) { fResourceNameService = service; }
  /// 20 without a name; the resource string of the name, "" when none.
  virtual int32_t getResourceText(const NbCore::Array& arguments, NbCore::Variant& result);

  int32_t modalDepth() const { return fModalDepth; }
  int32_t logLevel() const { return fLogLevel; }
  CompatibilityDict* compatibility() const { return fCompatibility; }
  bool isCompatibilityFlagOn(const NbCore::String& name) const override;
  /// "%d.%d.%d" of a version word, "d" added when bit 31 is set.
  static NbCore::String versionText(uint32_t word);

  /// The Wendlin object while one exists; null otherwise.
  static WendlinBase* get();

protected:
  ~WendlinBase() override;
  /// Where warnings, errors and enabled lines go besides the log file.
  virtual void writeToStandardError(const NbCore::String& line);

private:
  int32_t fModalDepth = 0;
  ResourceNameService* fResourceNameService = nullptr;
  ModalCallback fModalCallback = nullptr;
  void* fModalContext = nullptr;
  bool fMenusConfigured = false;
  NbCore::HashTable fApplicationFonts;
  NbCore::HashTable fNamedResources;
  NbCore::HashTable fWorkspaces;
  NbCore::LiveObject* fCurrentWorkspace = nullptr;
  std::chrono::steady_clock::time_point fStartTime = std::chrono::steady_clock::now();
  int32_t fLogLineCount = 0;
  LogCallback fLogCallback = nullptr;
  void* fLogContext = nullptr;
  std::unique_ptr<NbCore::FileSpec> fLogFileSpec;
  std::unique_ptr<NbCore::File> fLogFile;
  int32_t fLogLevel = 0;
  int32_t fLogIndent = 0;
  CompatibilityDict* fCompatibility = nullptr;
  std::vector<NbCore::LiveComponent*> fGroups;
};

} // namespace Wendlin

#endif
