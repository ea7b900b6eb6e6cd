//===- formats/pluginruntime/RuntimeInternal.h - Records and globals -------===//
//
// The plug-in runtime's own records, its process-wide state and the
// procedures its parts call on each other. Plug-ins see the records only
// as opaque pointers (QZPluginInterface.h).
//
// The runtime has no locks but the tracked blocks' own: the host
// serialises every call. In builds with assertions a check catches a
// second thread entering while one is inside (RuntimeEntry).
//
// Records marked "runtime record" come from the host's allocateRecord
// through the tracked-block scheme and start as zero bytes; records that
// hold C++ objects construct them in place and destroy them before the
// record is freed.
//
//===----------------------------------------------------------------------===//
#ifndef FORMATS_PLUGINRUNTIME_RUNTIMEINTERNAL_H
#define FORMATS_PLUGINRUNTIME_RUNTIMEINTERNAL_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <utility>

#include "formats/pluginruntime/QZPluginInterface.h"
#include "platform/fs/PlatFS.h"

namespace Velmira::qz {

// Tracked blocks and the string pool --------------------------------------------

/// Precedes every block while block debugging is on (four pointer-sized
/// words: debug name, next older, next newer, spare).
struct BlockHeader {
  const char* name;
  BlockHeader* older;
  BlockHeader* newer;
  void* spare;
};

constexpr int32_t kPoolHeapBytes = 30000;
constexpr int32_t kSortSlots = 250;

/// Storage follows the header; a block made for one long word holds exactly
/// that word.
struct PoolHeapBlock {
  PoolHeapBlock* next;
  char* nextFree;
  int32_t bytesLeft;
  char* Storage() { return reinterpret_cast<char*>(this + 1); }
};

struct QZPoolHeap {
  PoolHeapBlock* first;
  int32_t count;
};

struct SortBlock {
  SortBlock* next;
  QZWord* slots;
  int32_t used;
  QZWord slot[kSortSlots];
};

} // namespace Velmira::qz

struct QZStringPool {
  Velmira::qz::QZPoolHeap* heap;
  int32_t words;
  Velmira::qz::SortBlock* firstSort;
  int32_t sortBlocks;
};

// Suites ------------------------------------------------------------------------------

struct QZSuite {
  QZPlugin* host;
  QZWord name;
  int32_t apiVersion;
  int32_t internalVersion;
  const void* procs;
  int32_t acquireCount;
  QZAccess* access;
};

namespace Velmira::qz {

struct SuiteKey {
  QZWord name;
  int32_t api;
  int32_t internal;
  bool operator<(const SuiteKey& o) const {
    const auto a = reinterpret_cast<uintptr_t>(name), b = reinterpret_cast<uintptr_t>(o.name);
    if (a != b)
      return a < b;
    if (api != o.api)
      return api < o.api;
    return internal < o.internal;
  }
};

struct QZSuiteSearch {
  QZSuiteSearch* next;
  QZWord name;
  int32_t apiVersion;
};

} // namespace Velmira::qz

/// General-purpose allocation (not the host's procedures).
struct QZSuiteList {
  std::map<Velmira::qz::SuiteKey, QZSuite*> primary;
  std::map<std::pair<uintptr_t, int32_t>, int32_t> highest;
  Velmira::qz::QZSuiteSearch* searches = nullptr;
  int32_t count = 0;
  int32_t changes = 0;
  QZStringPool* pool = nullptr;
  QZPluginList* plugins = nullptr;
};

struct QZSuiteListIterator {
  QZSuiteList* list;
  std::map<Velmira::qz::SuiteKey, QZSuite*>::iterator position;
  bool beforeFirst;
  int32_t changes;
};

// Property lists --------------------------------------------------------------------

struct QZProperty {
  QZProperty* next;
  uint32_t vendor;
  uint32_t key;
  uint32_t id;
  PIProperty* data;
  void* refCon;
  int32_t cacheable;
  uint8_t owned;
};

struct QZPropertyList {
  QZPropertyList* next;
  QZProperty* first;
  int32_t count;
  int32_t changes;
};

struct QZPropertyListIterator {
  QZPropertyList* list;
  QZProperty* current;
  int32_t changes;
};

// File lists -------------------------------------------------------------------------

struct QZFile {
  QZFile* next;
  plat::fs::Ref ref;
  QZBundleRef bundle;
  uint8_t isPlugin;
  int32_t zero;
  uint32_t creationDate;
  uint32_t modificationDate;
  uint16_t finderFlags;
  uint32_t fileType;
  uint32_t creator;
  QZPropertyList* chain;
  int32_t generation;
};

namespace Velmira::qz {

/// A file's chain after its PiPLs were read and none was found.
inline QZPropertyList* const kChainReadEmpty = reinterpret_cast<QZPropertyList*>(~uintptr_t(0));
inline bool IsRealChain(const QZPropertyList* c) { return c != nullptr && c != kChainReadEmpty; }

struct QZSeenFolder {
  QZSeenFolder* next;
  QZPlatformFileSpecification spec;
  uint64_t device;
  uint64_t inode;
};

} // namespace Velmira::qz

struct QZFileList {
  QZFile* first;
  QZFile* last;
  int32_t count;
  int32_t changes;
  Velmira::qz::QZSeenFolder* seen;
  int32_t seenCount;
};

struct QZFileListIterator {
  QZFileList* list;
  QZFile* current;
  int32_t changes;
};

// Plug-ins -----------------------------------------------------------------------------

namespace Velmira::qz {
enum PluginFlags : uint32_t {
  kStarted = 1,
  kBroken = 2,
  kProvidesSuite = 4,
  kAccessBusy = 8,
  kInterfaceBusy = 16,
  kSkipShutdown = 32,
  kStartedOK = 64,
};
} // namespace Velmira::qz

struct QZPlugin {
  QZPlugin* next;
  QZWord name;
  QZBundleRef bundle;
  QZEntryProc hostEntry;
  QZResourceFileRecord* hostResourceFile;
  QZPropertyList* chain;
  uint32_t flags;
  void* globals;
  QZAdapter* adapter;
  void* pluginData;
  void* adapterInfo;
  void* accessData;
};

struct QZPluginList {
  QZPlugin* first;
  int32_t count;
  int32_t changes;
  QZStringPool* pool;
  uint8_t changed;
};

struct QZPluginListIterator {
  QZPluginList* list;
  QZPlugin* current;
  int32_t changes;
};

// Accesses ------------------------------------------------------------------------------

namespace Velmira::qz {
struct QZFileAccess {
  QZFileAccess* next;
  int32_t useCount;
  QZResourceFileRecord resources;
  QZBundleRef bundle;
};
} // namespace Velmira::qz

struct QZAccess {
  QZAccess* next;
  QZPlugin* plugin;
  QZEntryProc entry;
  int32_t count;
  uint32_t lastUse;
  Velmira::qz::QZFileAccess* fileAccess;
};

// Adapters ------------------------------------------------------------------------------

namespace Velmira::qz {
/// Set on an adapter added by a plug-in without 'adpt': its plug-ins are not
/// full plug-ins.
constexpr uint32_t kAdapterNotFull = 1;
} // namespace Velmira::qz

struct QZAdapter {
  QZAdapter* next;
  QZWord name;
  int32_t version;
  uint32_t flags;
  QZPlugin* plugin;
  int32_t started;
};

struct QZAdapterList {
  QZAdapter* first;
  int32_t count;
  int32_t changes;
  QZStringPool* pool;
};

struct QZAdapterListIterator {
  QZAdapterList* list;
  QZAdapter* current;
  int32_t changes;
};

namespace Velmira::qz {

// Process-wide state ----------------------------------------------------------------------

/// The fixed words, interned at start-up in this order.
struct Words {
  QZWord properties, acquire, release, interface, startup, shutdown, about, adapters, startUp,
      shutDown, disposeInfo, findProperty, flush, about2, acquireSuite, releaseSuite,
      registerPlugins, loadPlugin, releasePlugin, sendMessage, access, reload, unload,
      ravelo2Adapter, flushAccess, cache, pluginPurge;
};
constexpr int kWordCount = sizeof(Words) / sizeof(QZWord);

enum RuntimeState : int32_t { kRunning = 0, kShuttingDown = 2, kDisposing = 3 };

struct Globals {
  int32_t startCount = 0;
  QZHostProcs* host = nullptr;
  QZHostProcs ownHost = {};
  QZStringPool* pool = nullptr;
  bool poolFromHost = false;
  QZSuiteList* suites = nullptr;
  QZFileList* files = nullptr;
  QZPluginList* plugins = nullptr;
  QZAdapterList* adapters = nullptr;
  QZAdapter* builtInAdapter = nullptr;
  const QZBasicSuite* basic = nullptr;
  QZPlatformFileSpecification pluginsFolder = {};
  bool pluginsFolderRecorded = false;
  QZPlugin* currentPlugin = nullptr;
  int32_t state = kRunning;
  Words words = {};
  // Accesses and bundle records.
  QZAccess* firstAccess = nullptr;
  int32_t accessCount = 0;
  QZFileAccess* firstFileAccess = nullptr;
  int32_t fileAccessCount = 0;
  int32_t addCounter = 0;
  // Tracked blocks (for the process).
  int32_t blockDebugging = 0;
  BlockHeader* newestBlock = nullptr;
  int32_t outstandingBlocks = 0;
  // The host's resource file (for the process, opened on first use).
  QZResourceFileRecord hostResources = {-1, nullptr};
  bool hostResourcesOpened = false;
};

extern Globals g;

/// Marks the calling thread as inside the runtime for its scope. With
/// assertions on, a second thread entering while another is inside ends the
/// process with a message.
class RuntimeEntry {
public:
  RuntimeEntry();
  ~RuntimeEntry();
  RuntimeEntry(const RuntimeEntry&) = delete;
  RuntimeEntry& operator=(const RuntimeEntry&) = delete;
};

// Runtime (start-up, host procedures, Basic and Runtime suites) --------------------

/// The host table in use (the runtime's own defaults before start-up).
QZHostProcs& Host();
QZErr ReportError(QZErr error);
void Notify(int32_t kind, void* data);
QZErr AllocateRecordRaw(int32_t size, const char* label, void** out);
QZErr FreeRecord(void* record);
template <class T> QZErr AllocateRecord(const char* label, T** out) {
  void* p = nullptr;
  const QZErr err = AllocateRecordRaw(static_cast<int32_t>(sizeof(T)), label, &p);
  *out = static_cast<T*>(p);
  return err;
}
/// Interns through the host's makeWord into the given pool (null: the
/// runtime's).
QZErr Intern(QZStringPool* pool, const char* string, QZWord* word);
QZBool StringsEqual(const char* a, const char* b);
/// Sixtieths of a second since the system started.
uint32_t TickCount();
void ResetDefaults(QZHostProcs& procs);
/// The default filterItem: leaves out debug-symbol files and names in
/// parentheses (kind 0) and lets plain plug-ins start (kind 3).
QZBool DefaultFilterItem(int32_t kind, const void* item);

extern const QZBasicSuite kBasicSuite;
extern const QZRuntimeSuite kRuntimeSuite;

// Blocks and the pool ------------------------------------------------------------------

using AllocateProc = void* (*)(int32_t, void*);
using FreeProc = void (*)(void*, void*);
using ReallocateProc = void* (*)(void*, int32_t, void*);
QZErr AllocateTrackedBlock(AllocateProc proc, int32_t size, const char* name, void** out);
QZErr FreeTrackedBlock(FreeProc proc, void* block);
QZErr ReallocateTrackedBlock(ReallocateProc proc, void* block, int32_t size, const char* name,
                             void** out);
/// The Basic suite's AllocateBlock and FreeBlock without the one-thread
/// check, for the blocks of an in-process plug-in that works on the
/// caller's thread and of the host buffers that take such a block over and
/// release it on whatever thread lets them go: the tracked blocks have a
/// lock of their own.
QZErr AllocateBlockOnAnyThread(int32_t size, void** block);
QZErr FreeBlockOnAnyThread(void* block);
QZErr SetBlockDebugging(int32_t on);
QZErr DefaultAllocateStringPool(QZStringPool** pool);
QZErr DefaultFreeStringPool(QZStringPool* pool);
QZErr DefaultMakeWord(QZStringPool* pool, const char* string, QZWord* word);
extern const QZStringsSuite kStringsSuite;
extern const QZBlocksSuite kBlocksSuite;
extern const QZBlockDebugSuite kBlockDebugSuite;

// Suites -------------------------------------------------------------------------------

QZErr AllocateSuiteList(QZStringPool* pool, QZPluginList* plugins, QZSuiteList** out);
QZErr FreeSuiteList(QZSuiteList* list);
QZErr AddSuite(QZSuiteList* list, QZPlugin* host, const char* name, int32_t api,
               int32_t internal, const void* procs, QZSuite** out);
QZErr AcquireSuiteVersion(QZSuiteList* list, const char* name, int32_t api, int32_t internal,
                          const void** procs);
QZErr ReleaseSuiteVersion(QZSuiteList* list, const char* name, int32_t api, int32_t internal);
QZErr FindSuite(QZSuiteList* list, const char* name, int32_t api, int32_t internal,
                QZSuite** out);
extern const QZSuitesSuite kSuitesSuite;

// Property lists -----------------------------------------------------------------------

QZErr AllocatePropertyList(QZPropertyList** out);
QZErr FreePropertyList(QZPropertyList* list);
QZErr AddPiPLProperties(QZPropertyList* list, const PIPropertyList* pipl, void* refCon,
                        int32_t cacheable);
QZErr AddProperty(QZPropertyList* list, uint32_t vendor, uint32_t key, uint32_t id,
                  const PIProperty* source, void* refCon, int32_t cacheable, QZProperty** out);
QZErr FindProperty(QZPropertyList* list, uint32_t vendor, uint32_t key, uint32_t id,
                   QZProperty** out);
/// Checks a big-endian PiPL of size bytes (every property and export entry
/// inside it) and converts it to host order in place; false (and nothing
/// changed) when it runs past its end.
bool SwapPiPL(void* pipl, std::size_t size);
/// The property's data as a string bounded by its length ('pinm').
std::string PropertyString(const PIProperty* p);
/// Calls fn(name, version) for each entry of an 'expt' property in host
/// order, walking only inside the property's data; stops when fn answers
/// true. Entries that would run past the data end the walk.
template <class Fn> void ForEachExport(const PIProperty* p, Fn fn);
/// The first data word of a property, 0 when it has fewer than 4 bytes.
uint32_t FirstDataWord(const PIProperty* p);
uint8_t FirstDataByte(const PIProperty* p);
extern const QZPropertiesSuite kPropertiesSuite;

// Files ---------------------------------------------------------------------------------

QZErr AllocateFileList(QZFileList** out);
QZErr FreeFileList(QZFileList* list);
QZErr AddFiles(QZFileList* list, const QZPlatformFileSpecification* spec);
QZErr GetFileInfo(QZFile* file, QZFileInfo* info);
QZErr ReadFilePiPLs(QZFile* file);
extern const QZFilesSuite kFilesSuite;

// Plug-ins ------------------------------------------------------------------------------

QZErr AllocatePluginList(QZStringPool* pool, QZPluginList** out);
QZErr FreePluginList(QZPluginList* list);
QZErr AddPluginWithBundle(QZPluginList* list, QZBundleRef bundle, const PIPropertyList* pipl,
                          const char* adapterName, void* adapterInfo, QZPlugin** out);
QZErr FindPluginProperty(QZPlugin* plugin, uint32_t vendor, uint32_t key, uint32_t id,
                         const PIProperty** out);
QZErr GetPluginFileSpecification(QZPlugin* plugin, QZPlatformFileSpecification* spec);
QZErr GetPluginListChanged(QZPluginList* list, QZBool* changed);
QZErr SetPluginName(QZPlugin* plugin, const char* name);
QZErr FindPluginsInFiles();
/// The plug-in's own property (its chain only), or null.
const PIProperty* OwnProperty(QZPlugin* plugin, uint32_t key);
extern const QZPluginsSuite kPluginsSuite;

// Access and resource files ---------------------------------------------------------------

QZErr AcquirePlugin(QZPlugin* plugin, QZAccess** out);
QZErr ReleasePlugin(QZAccess* access);
QZErr GetPluginAccess(QZPlugin* plugin, QZAccess** out);
QZErr CallPlugin(QZAccess* access, QZWord caller, QZWord selector, void* message, QZErr* result);
QZErr UnloadAccess(QZAccess* access);
QZErr CloseFileAccess(QZFileAccess* record);
QZErr CloseUnusedFileAccesses(int32_t* count);
/// Forgets the accesses and bundle records still left when the plug-ins go
/// (those of host plug-ins, which are never unloaded), so that none points
/// at a freed plug-in.
void DropAccesses();
QZErr OpenBundleResourceFile(QZBundleRef bundle, int16_t* refNum);
QZErr OpenBundleResources(QZBundleRef bundle, QZResourceFileRecord* record);
QZErr CloseBundleResources(QZResourceFileRecord* record);
QZErr UseResourceFile(QZResourceFileRecord* record);
QZResourceFileRecord* HostResourceFile();
/// Whether the plug-in's adapter is the built-in one.
bool IsBuiltInAdapterPlugin(const QZPlugin* plugin);
extern const QZAccessSuite kAccessSuite;
extern const QZMacResourceChainSuite kResourceChainSuite;

// Messages and adapters ------------------------------------------------------------------

bool IsFullPlugin(const QZPlugin* plugin);
QZErr SendMessage(QZPlugin* plugin, QZWord caller, QZWord selector, void* message, QZErr* result);
QZErr SetupMessageData(QZPlugin* plugin, QZMessageData* data);
QZErr EmptyMessageData(QZPlugin* plugin, QZMessageData* data);
QZErr AllocateAdapterList(QZStringPool* pool, QZAdapterList** out);
QZErr FreeAdapterList(QZAdapterList* list);
QZErr AddAdapter(QZAdapterList* list, QZPlugin* plugin, const char* name, int32_t version,
                 QZAdapter** out);
QZErr FindAdapter(QZAdapterList* list, const char* name, QZAdapter** out);
QZErr BuiltInAdapterMain(QZWord caller, QZWord selector, void* message);
extern const QZInterfaceSuite kInterfaceSuite;
extern const QZAdaptersSuite kAdaptersSuite;

// Start-up, shut-down and purging ----------------------------------------------------------

QZErr StartupPlugin(QZPlugin* plugin);
QZErr StartupExport(QZPluginList* list, const char* name, int32_t version, int32_t* started);
QZErr DisposeAdapterInfo();
QZErr ShutDownBuiltInAdapter();
QZErr PurgePlugins(int32_t* count);
QZErr UnloadPlugins(QZUnloadFilterProc filter, int32_t* count, int mode);
QZErr FlushCaches(QZUnloadFilterProc filter, int32_t* count);
extern const QZCachesSuite kCachesSuite;

// Template bodies ------------------------------------------------------------------------

inline uint32_t ReadHostWord(const unsigned char* p) {
  uint32_t v;
  __builtin_memcpy(&v, p, 4);
  return v;
}

template <class Fn> void ForEachExport(const PIProperty* p, Fn fn) {
  if (p == nullptr || p->propertyLength < 4)
    return;
  const unsigned char* data = QZ_PROPERTY_DATA(p);
  const uint64_t length = p->propertyLength;
  const uint32_t count = ReadHostWord(data);
  uint64_t at = 4;
  for (uint32_t i = 0; i < count; ++i) {
    if (length - at < 4)
      return;
    const uint64_t entryLength = ReadHostWord(data + at);
    if (entryLength < 4 || entryLength > length - at - 4)
      return;
    const char* name = reinterpret_cast<const char*>(data + at + 4);
    const uint64_t nameRoom = entryLength - 4;
    std::string n(name, ::strnlen(name, nameRoom));
    const int32_t version = static_cast<int32_t>(ReadHostWord(data + at + 4 + nameRoom));
    if (fn(n, version))
      return;
    at += 4 + entryLength;
  }
}

} // namespace Velmira::qz

#endif
