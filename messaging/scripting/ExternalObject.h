//===- messaging/scripting/ExternalObject.h - Native libraries for scripts -===//
//
// Scripts load native libraries with new ExternalObject("lib:name"): the
// library ("name.so", or the name as it stands when it has an extension)
// is looked up along the constructor's search folders, loaded once per
// process, initialised, and its exported functions become the object's
// methods, beside version, unload and terminate. A library may also
// define script classes of its own (CClientObject) through the host
// function table it is given (ExternalObjectAPI.h).
//
// Where libraries come from: the search folders ("searchFolders", ";"
// separated) resolve against the program's own folders, never the
// process's current folder: an entry named Plugins or Plug-Ins (with any
// leading "../") is the program's plug-in folder (lib/kelvra/plugins), one
// named Frameworks its library folder (lib/kelvra), and any other relative
// entry, "." and the first try of the bare name among them, is taken from
// the program's executable folder. A file is loaded only when the platform
// accepts it (plat::app::OpenLibrary: its real path, a regular file and
// folder of this user or root that neither group nor others may write);
// one refused is skipped with an "ExtObj:" line in the program's log.
//
// Calls: script values cross as 16-byte records converted by the
// function's declared letters; a string answered is freed with the
// library's CXFreeMem; memory running out gives -28, any other failure
// inside a call -29, and nothing from a library unwinds into the engine.
//
// Main thread only: the library cache and client registrations are
// process-wide and unguarded.
//
//===----------------------------------------------------------------------===//
#ifndef MESSAGING_SCRIPTING_EXTERNALOBJECT_H
#define MESSAGING_SCRIPTING_EXTERNALOBJECT_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "messaging/scripting/ExternalObjectAPI.h"
#include "platform/app/PlatBundle.h"
#include "scriptruntime/nbcore/LiveObject.h"
#include "scriptruntime/nbcore/Variant.h"

namespace NbObjects {

using CXInitializeFn = char* (*)(CXValue*, int32_t);
using CXTerminateFn = void (*)();
using CXGetVersionFn = int32_t (*)();
using CXFreeMemFn = void (*)(void*);
using CXMallocMemFn = void* (*)(size_t);
using CXClientInterfaceFn = int32_t (*)(int32_t, const CXHostTable*, void*);
using CXFunctionFn = int32_t (*)(CXValue*, int32_t, CXValue*);

/// The default search folders of the constructor object.
inline constexpr char kDefaultSearchFolders[] =
    "Plugins;Plug-Ins;Frameworks;.;../Plugins;../Plug-Ins;../Frameworks;../../../Plugins;../../../Plug-Ins;"
    "../../../Frameworks;../../..";

// Value records --------------------------------------------------------------------------------

/// A script value as a record by a hint letter ("a" any, "b", "d", "f", "s",
/// "u"); strings are copied with allocate (malloc when null). -28 when the
/// memory runs out.
int32_t ToClientValue(const NbCore::Variant& value, char hint, CXValue& out, CXMallocMemFn allocate);
/// A record as a script value; 125 is evaluated in the current engine, 7
/// gives up the reference it carried.
NbCore::Variant FromClientValue(const CXValue& value);
/// Reads a library's function list ("name_letters" items separated by
/// ","; the name ends at the first "_") into table; a later item of a
/// name replaces an earlier one. Answers the names in order.
std::vector<std::string> ReadSignatures(const char* list, std::map<std::string, std::string>& table);
/// Frees a record's string with release (free when null); the type becomes 0.
void FreeClientValue(CXValue& value, CXFreeMemFn release);

// Library-defined classes ----------------------------------------------------------------------

struct ClientRecord;

/// Registers a library's client entry and calls entry(0, hostTable,
/// client); -28 when it is registered already.
int32_t registerClient(CXClientInterfaceFn entry, CXMallocMemFn allocate, CXFreeMemFn release);
/// Releases the classes the library added, calls entry(1, ...) and forgets
/// it. Always 0.
int32_t unregisterClient(CXClientInterfaceFn entry);
/// The program's host function table.
const CXHostTable& ClientHostTable();

/// A script object whose members are the library's.
class CClientObject : public NbCore::LiveObject {
public:
  CClientObject(const NbCore::String& className, ClientRecord* client, const CXClassCallbacks* callbacks);
  ~CClientObject() override;

  int32_t release() override;
  void invalidate() override;
  int32_t clone(LiveObject*& out) override;
  int32_t initialize(const NbCore::Array& arguments, NbCore::Error* error) override;
  int32_t get(uint32_t id, NbCore::Variant& result, NbCore::Error* error) override;
  int32_t put(uint32_t id, const NbCore::Variant& value, NbCore::Error* error) override;
  int32_t call(uint32_t id, const NbCore::Array& arguments, NbCore::Variant& result, NbCore::Error* error) override;
  int32_t valueOf(NbCore::Variant& result) override;
  int32_t toString(NbCore::String& out) override;

  /// addMethod: "name_letters" (the last "_" splits) as a method; id 0 a
  /// fresh id.
  int32_t addMethod(const char* nameAndSignature, int32_t id);
  /// A property of that name; id 0 a fresh id.
  int32_t addProperty(const char* name, int32_t id);
  const std::map<std::string, std::string>& signatures() const { return fSignatures; }
  ClientRecord* client() const { return fClient; }
  int32_t clientData = 0;

private:
  const CXClassCallbacks* fCallbacks;
  ClientRecord* fClient;
  std::map<std::string, std::string> fSignatures;
};

// Libraries ------------------------------------------------------------------------------------

/// One loaded library and its six optional entry points.
class ExternalLibrary {
public:
  ExternalLibrary() = default;
  ~ExternalLibrary() { unload(); }
  ExternalLibrary(const ExternalLibrary&) = delete;
  ExternalLibrary& operator=(const ExternalLibrary&) = delete;

  /// 0, or 52 when the platform refuses the file or it does not load.
  int32_t load(const std::string& path);
  /// Null when nothing is loaded or the library has no such export.
  void* getFunction(const std::string& name) const;
  /// Unregisters its client, calls CXTerminate, forgets the entries. The
  /// library stays mapped (its code may still be referenced).
  void unload();
  /// The extensions tried for a name without one.
  static const char* libraryExtensions() { return "so"; }

  std::map<std::string, std::string> signatures;
  CXFreeMemFn freeMem = nullptr;
  CXGetVersionFn getVersion = nullptr;
  CXInitializeFn initialize = nullptr;
  CXTerminateFn terminate = nullptr;
  CXClientInterfaceFn clientInterface = nullptr;
  CXMallocMemFn mallocMem = nullptr;

private:
  void* fHandle = nullptr;
};

/// The script face of one loaded library (shared by every ExternalObject
/// that names its file).
class DynamicLibComponent : public NbCore::LiveComponent {
public:
  enum : uint32_t { kUnload = 1, kVersion = 2, kTerminate = 3, kReserved = 4 };
  explicit DynamicLibComponent(const NbCore::String& folders);
  ~DynamicLibComponent() override;

  int32_t getIDForName(const NbCore::String& name, uint32_t& id, int32_t& kind, uint32_t flags) const override;
  using NbCore::LiveComponent::call;
  using NbCore::LiveComponent::get;
  int32_t get(uint32_t id, NbCore::Variant& result, NbCore::Error* error) override;
  int32_t call(uint32_t id, const NbCore::Array& arguments, NbCore::Variant& result, NbCore::Error* error) override;
  /// Loads the library at path with the constructor's further arguments.
  int32_t initializeLibrary(const std::string& path, const NbCore::Array& arguments);
  /// Calls a function by name (24 when not exported).
  int32_t callLibraryFunction(const std::string& name, const NbCore::Array& arguments, NbCore::Variant& result);
  /// The library's CXGetVersion answer, 0 without one.
  int32_t getLibraryVersion();
  ExternalLibrary& library() { return fLibrary; }

private:
  mutable NbCore::LivePropertyManager fTable;
  ExternalLibrary fLibrary;
  bool fLoaded = false;
};

/// The constructor object "ExternalObject": searchFolders, log, search.
class ExternalObjectFactory : public NbCore::LiveObject {
public:
  enum : uint32_t { kLog = 1000001, kSearchFolders = 1000002, kSearch = 1000003 };
  ExternalObjectFactory();

  /// Registers the class (once); unregisterClass takes it back and empties
  /// the library cache.
  static void registerClass();
  static void unregisterClass();
  static ExternalObjectFactory* get();

  int32_t get(uint32_t id, NbCore::Variant& result, NbCore::Error* error) override;
  int32_t put(uint32_t id, const NbCore::Variant& value, NbCore::Error* error) override;
  int32_t call(uint32_t id, const NbCore::Array& arguments, NbCore::Variant& result, NbCore::Error* error) override;
  int32_t clone(LiveObject*& out) override;

  /// Looks spec up along folders: 0 with the file, 8 without "lib:", 48
  /// when nothing was found.
  int32_t find(const NbCore::String& spec, const NbCore::String& folders, std::string& file);
  /// A log text (with "\n") to the debugger console when log is on.
  void log(const std::string& text) const;
  bool logging = false;
  NbCore::String searchFolders = NbCore::String(kDefaultSearchFolders);
};

/// One object made by new ExternalObject(spec, ...).
class ExternalObject : public NbCore::LiveObject {
public:
  explicit ExternalObject(const NbCore::String& folders);
  int32_t initialize(const NbCore::Array& arguments, NbCore::Error* error) override;
  int32_t getIDForName(const NbCore::String& name, uint32_t& id, int32_t& kind, uint32_t flags) const override;

private:
  NbCore::String fFolders;
  DynamicLibComponent* fComponent = nullptr;
};

} // namespace NbObjects

#endif
