//===- formats/pluginruntime/Runtime.cpp - Start-up and host procedures ----===//
#include "formats/pluginruntime/RuntimeInternal.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

#include "formats/pluginruntime/QZBundle.h"
#include "formats/pluginruntime/QZFileSpecs.h"

namespace Velmira::qz {

// Holds the runtime's shared state in g and starts it up, shuts it down and supplies its default
// host procedures. QZStartupRuntime picks the host table, fills its gaps and runs StartupSteps,
// which builds the string pool, the lists, the suites and the built-in adapter; UndoStartup clears
// these again if a step fails. Starts are counted, and only the shutdown that matches the first
// start takes things down. Allocation, notification and error reports go through Host(), so the
// host table has to stay in place until the last list and the pool are freed.
Globals g;

// Thread check ------------------------------------------------------------------------

namespace {
#ifndef NDEBUG
// The thread now inside the runtime; a default id means none. Both variables exist only in builds
// without NDEBUG.
std::atomic<std::thread::id> sOwner{};
thread_local int tDepth = 0;
#endif
} // namespace

RuntimeEntry::RuntimeEntry() {
#ifndef NDEBUG
  // Nested entries on the same thread, such as a plug-in calling back into a suite, only raise the
  // depth; the outermost one claims ownership.
  if (tDepth++ > 0)
    return;
  std::thread::id none{};
  // The exchange succeeds only while no thread owns the runtime. Different threads may enter one
  // after another, but an overlap aborts the process.
  if (!sOwner.compare_exchange_strong(none, std::this_thread::get_id())) {
    std::fprintf(stderr, "plug-in runtime: two threads inside the runtime at once\n");
    std::abort();
  }
#endif
}

RuntimeEntry::~RuntimeEntry() {
#ifndef NDEBUG
  // Only the outermost exit gives up ownership, so a nested return does not let another thread in
  // early.
  if (--tDepth == 0)
    sOwner.store(std::thread::id{});
#endif
}

// Default host procedures ------------------------------------------------------------------

namespace {

// A negative size is refused before it could turn into a huge unsigned one, and size 0 asks for
// one byte because malloc(0) may return null, which would look like a failure.
void* SystemAllocate(int32_t size, void*) { return size < 0 ? nullptr : std::malloc(size ? size : 1); }
void SystemFree(void* block, void*) { std::free(block); }
// Size 0 is raised to 1 because realloc with 0 may free the block. A negative size answers null
// and leaves the old block untouched.
void* SystemReallocate(void* block, int32_t size, void*) {
  if (size < 0)
    return nullptr;
  return std::realloc(block, size ? size : 1);
}
void NotifyNothing(int32_t, void*, void*) {}
void DoNothingProc() {}
void TerminateProcess() { std::exit(0); }
void ReportNothing(QZErr, void*) {}
QZBool NeverDefer(QZPlugin*) { return 0; }

bool EndsWith(const std::string& s, const char* tail) {
  const std::size_t n = std::strlen(tail);
  // The length test comes first because s.size() - n is unsigned and would wrap for a string
  // shorter than the tail.
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

} // namespace

/// Kind 0: leave out ".SYM" and ".xSYM" files and names in parentheses.
QZBool DefaultFilterItem(int32_t kind, const void* item) {
  // A yes for kQZFilterAddFile means the file is left out. Kinds without a case,
  // kQZFilterFindPlugin among them, answer 0.
  switch (kind) {
  case kQZFilterAddFile: {
    if (item == nullptr)
      return 0;
    const std::string name = SpecName(*static_cast<const QZPlatformFileSpecification*>(item));
    // The minimum length asks for at least one character before the suffix: "a.SYM" is left out,
    // while a file named just ".SYM" is not.
    if (name.size() >= 5 && EndsWith(name, ".SYM"))
      return 1;
    if (name.size() >= 6 && EndsWith(name, ".xSYM"))
      return 1;
    // The empty test guards front() and back(). "()" is left out, but a single "(" is not, since
    // its last character is not ")".
    return !name.empty() && name.front() == '(' && name.back() == ')';
  }
  case kQZFilterPlainStartup:
    return 1;
  default:
    return 0;
  }
}

// Fills only null entries and writes into the table it is given, so the host's own procedures
// survive and a second call changes nothing. hostData, stringPool, findPlugins and getPluginAccess
// get no default and may stay null.
void ResetDefaults(QZHostProcs& p) {
  if (!p.allocateBlock) p.allocateBlock = SystemAllocate;
  if (!p.freeBlock) p.freeBlock = SystemFree;
  if (!p.reallocateBlock) p.reallocateBlock = SystemReallocate;
  if (!p.allocateRecord) p.allocateRecord = SystemAllocate;
  if (!p.freeRecord) p.freeRecord = SystemFree;
  if (!p.reallocateRecord) p.reallocateRecord = SystemReallocate;
  if (!p.notify) p.notify = NotifyNothing;
  if (!p.spare1) p.spare1 = DoNothingProc;
  if (!p.terminate) p.terminate = TerminateProcess;
  if (!p.reportError) p.reportError = ReportNothing;
  if (!p.spare2) p.spare2 = DoNothingProc;
  if (!p.allocateStringPool) p.allocateStringPool = DefaultAllocateStringPool;
  if (!p.freeStringPool) p.freeStringPool = DefaultFreeStringPool;
  if (!p.makeWord) p.makeWord = DefaultMakeWord;
  if (!p.filterItem) p.filterItem = DefaultFilterItem;
  if (!p.deferStartup) p.deferStartup = NeverDefer;
}

// Before start-up and after shutdown g.host is null; the runtime's own table then serves, so
// callers always get usable procedures.
QZHostProcs& Host() {
  if (g.host == nullptr) {
    ResetDefaults(g.ownHost);
    return g.ownHost;
  }
  return *g.host;
}

// Hands the same code back, so a caller can report and return in one statement.
QZErr ReportError(QZErr error) {
  QZHostProcs& h = Host();
  h.reportError(error, h.hostData);
  return error;
}

void Notify(int32_t kind, void* data) {
  QZHostProcs& h = Host();
  h.notify(kind, data, h.hostData);
}

QZErr AllocateRecordRaw(int32_t size, const char* label, void** out) {
  *out = nullptr;
  // The block is taken into a local first, so *out stays null unless the allocation succeeded and
  // the record has been zeroed.
  void* p = nullptr;
  if (QZErr err = AllocateTrackedBlock(Host().allocateRecord, size, label, &p))
    return err;
  std::memset(p, 0, static_cast<std::size_t>(size));
  *out = p;
  return 0;
}

// Pairs with AllocateRecordRaw: records go back through freeRecord, not freeBlock, since a host
// may serve the two from different allocators.
QZErr FreeRecord(void* record) { return FreeTrackedBlock(Host().freeRecord, record); }

QZErr Intern(QZStringPool* pool, const char* string, QZWord* word) {
  *word = nullptr;
  // A null pool selects the runtime's own. Words are compared by address, so strings meant to
  // match must come from the same pool.
  return Host().makeWord(pool ? pool : g.pool, string, word);
}

QZBool StringsEqual(const char* a, const char* b) {
  // Null equals nothing, not even another null.
  return a != nullptr && b != nullptr && std::strcmp(a, b) == 0;
}

uint32_t TickCount() {
  timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  // Counts sixtieths of a second: 1.5 s gives 60 + 500000000 / 16666667 = 60 + 29 = 89. The
  // fraction never reaches 60, so the count does not run backwards at a full second. It wraps
  // after about 828 days, so compare ticks by unsigned difference.
  return static_cast<uint32_t>(uint64_t(ts.tv_sec) * 60 + uint64_t(ts.tv_nsec) / 16666667);
}

// The Basic suite ----------------------------------------------------------------------

namespace {

QZErr BasicAcquireSuite(const char* name, int32_t version, const void** procs) {
  RuntimeEntry in;
  if (procs)
    *procs = nullptr;
  if (name == nullptr)
    return kQZBadParameter;
  // Acquire and release both pass internal version 0, so a pair names the suite in the same way.
  return AcquireSuiteVersion(g.suites, name, version, 0, procs);
}

QZErr BasicReleaseSuite(const char* name, int32_t version) {
  RuntimeEntry in;
  if (name == nullptr)
    return kQZBadParameter;
  return ReleaseSuiteVersion(g.suites, name, version, 0);
}

QZErr BasicAllocateBlock(int32_t size, void** block) {
  RuntimeEntry in;
  if (block == nullptr)
    return kQZBadParameter;
  return AllocateTrackedBlock(Host().allocateBlock, size, "", block);
}

QZErr BasicFreeBlock(void* block) {
  RuntimeEntry in;
  if (block == nullptr)
    return kQZBadParameter;
  return FreeTrackedBlock(Host().freeBlock, block);
}

QZErr BasicReallocateBlock(void* block, int32_t size, void** out) {
  RuntimeEntry in;
  // Cleared before the parameter check, so the caller finds null here even when block is the bad
  // argument.
  if (out)
    *out = nullptr;
  if (block == nullptr || out == nullptr)
    return kQZBadParameter;
  return ReallocateTrackedBlock(Host().reallocateBlock, block, size, "", out);
}

QZErr BasicDoNothing() { return 0; }

// The Runtime suite -----------------------------------------------------------------------

QZErr GetRuntimeStringPool(QZStringPool** out) { return *out = g.pool, 0; }
// These getters store the current pointer and answer 0 through the comma operator. They do not
// test out, so it must not be null, and what they return stays owned by the runtime.
QZErr GetRuntimeSuiteList(QZSuiteList** out) { return *out = g.suites, 0; }
QZErr GetRuntimeFileList(QZFileList** out) { return *out = g.files, 0; }
QZErr GetRuntimePluginList(QZPluginList** out) { return *out = g.plugins, 0; }
QZErr GetRuntimeAdapterList(QZAdapterList** out) { return *out = g.adapters, 0; }
QZErr GetRuntimeHostProcs(QZHostProcs** out) { return *out = g.host, 0; }
QZErr GetRuntimePluginsFolder(QZPlatformFileSpecification* out) {
  std::memcpy(out, &g.pluginsFolder, sizeof *out);
  return 0;
}

QZErr GetRuntimeHostFileSpec(QZPlatformFileSpecification* out) {
  RuntimeEntry in;
  *out = QZPlatformFileSpecification();
  // The path is read while the main bundle is still held, and the bundle is released on success
  // and failure alike. Going through SpecFromRef also enters the folder in the specification
  // table, so the result can be turned back into a reference.
  QZBundleRef main = BundleMain();
  plat::fs::Ref ref;
  int16_t err = BundlePath(main).empty() ? -43 : plat::fs::MakeRef(BundlePath(main).c_str(), ref, nullptr);
  BundleRelease(main);
  if (err == 0)
    err = SpecFromRef(ref, *out);
  if (err != 0)
    return ReportError(kQZCantFindHostFile);
  return 0;
}

} // namespace

// Filled by position: the order must follow the fields of QZBasicSuite, as plug-ins call through
// these slots.
const QZBasicSuite kBasicSuite = {BasicAcquireSuite,   BasicReleaseSuite,   StringsEqual,
                                  BasicAllocateBlock,  BasicFreeBlock,      BasicReallocateBlock,
                                  BasicDoNothing};

const QZRuntimeSuite kRuntimeSuite = {GetRuntimeStringPool,  GetRuntimeSuiteList,
                                      GetRuntimeFileList,    GetRuntimePluginList,
                                      GetRuntimeAdapterList, GetRuntimeHostProcs,
                                      GetRuntimePluginsFolder, GetRuntimeHostFileSpec};

// Start-up and shut-down ----------------------------------------------------------------------

namespace {

// The order must match the fields of Words, because StartupSteps fills that record by index.
// "About" stands at both 6 and 13, since each position feeds its own field.
const char* const kFixedWords[kWordCount] = {
    "QZ Properties", "Acquire",       "Release",          "QZ Interface",  "Startup",
    "Shutdown",      "About",         "QZ Adapters",      "Start up",      "Shut down",
    "Dispose info",  "Find property", "Flush",            "About",         "Acquire Suite",
    "Release Suite", "Register plugins", "Load plugin",   "Release plugin", "Send message",
    "QZ Access",     "Reload",        "Unload",           "Ravelo 2 Adapter", "QZ Flush Access",
    "QZ Cache",      "Plug-in Purge"};

struct RuntimeSuiteEntry {
  const char* name;
  int32_t version;
  const void* procs;
};

QZErr RegisterRuntimeSuites() {
  const RuntimeSuiteEntry entries[] = {
      {kQZAccessSuite, 3, &kAccessSuite},
      {kQZAdaptersSuite, 3, &kAdaptersSuite},
      {kQZBasicSuite, 4, &kBasicSuite},
      {kQZBlocksSuite, 2, &kBlocksSuite},
      {kQZBlockDebugSuite, 2, &kBlockDebugSuite},
      {kQZCachesSuite, 2, &kCachesSuite},
      {kQZFilesSuite, 3, &kFilesSuite},
      {kQZInterfaceSuite, 2, &kInterfaceSuite},
      {kQZPluginsSuite, 4, &kPluginsSuite},
      {kQZPluginsSuite, 5, &kPluginsSuite},
      {kQZPropertiesSuite, 2, &kPropertiesSuite},
      {kQZPropertiesSuite, 3, &kPropertiesSuite},
      {kQZRuntimeSuite, 5, &kRuntimeSuite},
      {kQZStringsSuite, 2, &kStringsSuite},
      {kQZSuitesSuite, 2, &kSuitesSuite},
      {kQZMacResourceChainSuite, 1, &kResourceChainSuite},
  };
  // Some tables appear under two versions, as the Plug-ins suite does under 4 and 5, so that
  // callers asking for either get the same procedures. An error leaves the earlier suites in the
  // list for UndoStartup to free.
  for (const auto& e : entries) {
    QZSuite* suite = nullptr;
    if (QZErr err = AddSuite(g.suites, nullptr, e.name, e.version, 1, e.procs, &suite))
      return err;
  }
  return 0;
}

/// Undoes a failed start-up from step 4 on.
void UndoStartup() {
  // Each part is tested first, so this works whichever step failed. The Basic suite is released
  // before the suite list goes, because the release looks it up in that list.
  if (g.basic) {
    ReleaseSuiteVersion(g.suites, kQZBasicSuite, 4, 0);
    g.basic = nullptr;
  }
  if (g.suites) {
    FreeSuiteList(g.suites);
    g.suites = nullptr;
  }
  if (g.plugins) {
    DropAccesses();
    FreePluginList(g.plugins);
    g.plugins = nullptr;
  }
  if (g.adapters) {
    FreeAdapterList(g.adapters);
    g.adapters = nullptr;
  }
  if (g.files) {
    FreeFileList(g.files);
    g.files = nullptr;
  }
  // A pool supplied by the host is only forgotten, never freed.
  if (g.pool && !g.poolFromHost)
    Host().freeStringPool(g.pool);
  g.pool = nullptr;
  g.builtInAdapter = nullptr;
  // The words point into the pool and must not outlive it.
  g.words = Words();
}

// Stops at the first error and leaves what it has built in g for UndoStartup. The pool comes first
// because the words and most lists are made from it, and the plug-in list precedes the suite list,
// which takes it as an argument.
QZErr StartupSteps(const QZPlatformFileSpecification* folder) {
  QZHostProcs& h = Host();
  if (h.stringPool) {
    g.pool = h.stringPool;
    g.poolFromHost = true;
  } else {
    g.poolFromHost = false;
    if (QZErr err = h.allocateStringPool(&g.pool))
      return err;
  }
  // Treats Words as a plain array of kWordCount words, so that record may hold nothing but QZWord
  // fields.
  QZWord* words = reinterpret_cast<QZWord*>(&g.words);
  for (int i = 0; i < kWordCount; ++i)
    if (h.makeWord(g.pool, kFixedWords[i], &words[i]) != 0)
      break; // the remaining words stay unset; start-up goes on

  if (QZErr err = AllocateFileList(&g.files))
    return err;
  if (QZErr err = AllocateAdapterList(g.pool, &g.adapters))
    return err;
  if (QZErr err = AllocatePluginList(g.pool, &g.plugins))
    return err;
  if (QZErr err = AllocateSuiteList(g.pool, g.plugins, &g.suites))
    return err;
  if (g.suites == nullptr)
    return ReportError(kQZOutOfMemory);
  if (QZErr err = RegisterRuntimeSuites())
    return err;
  if (folder)
    if (QZErr err = AddFiles(g.files, folder))
      return err;
  // Adapter and plug-in refer to each other: the adapter is added without a plug-in, the plug-in
  // is then added under the adapter's name, and the link back is set last.
  if (QZErr err = AddAdapter(g.adapters, nullptr, "Ravelo 2 Adapter", 1, &g.builtInAdapter))
    return err;
  QZPlugin* plugin = nullptr;
  if (QZErr err = QZAddHostPlugin(g.plugins, BuiltInAdapterMain, nullptr, "Ravelo 2 Adapter",
                                  nullptr, &plugin, "Ravelo 2 Adapter Plugin"))
    return err;
  g.builtInAdapter->plugin = plugin;
  // Kept in a local until the acquire succeeds, so a set g.basic always means there is a use to
  // release.
  const void* basic = nullptr;
  if (QZErr err = AcquireSuiteVersion(g.suites, kQZBasicSuite, 4, 0, &basic))
    return err;
  g.basic = static_cast<const QZBasicSuite*>(basic);
  return 0;
}

} // namespace

} // namespace Velmira::qz

using namespace Velmira::qz;

extern "C" QZErr QZStartupRuntime(QZHostProcs* procs, const QZPlatformFileSpecification* folder,
                                  int32_t options) {
  RuntimeEntry in;
  // A repeated start only counts; its procs, folder and options are ignored.
  if (g.startCount != 0) {
    ++g.startCount;
    return 0;
  }
  if (procs) {
    // The table is kept by address, not copied, so the host must keep it alive until the final
    // shutdown.
    g.host = procs;
  } else {
    g.ownHost = QZHostProcs();
    g.host = &g.ownHost;
  }
  ResetDefaults(*g.host);
  g.state = kRunning;
  // Switched on before StartupSteps so that its allocations are made with debugging already
  // active.
  if (options & 1)
    if (QZErr err = SetBlockDebugging(1))
      return err;
  if (QZErr err = StartupSteps(folder)) {
    UndoStartup();
    g.host = nullptr;
    return err;
  }
  // Set only after every step succeeded, so a failed start can be tried again.
  g.startCount = 1;
  return 0;
}

extern "C" QZErr QZShutdownRuntime() {
  RuntimeEntry in;
  // After three starts, two shutdowns only lower the count and the third does the work below. With
  // no start outstanding the call answers 0.
  if (g.startCount > 1) {
    --g.startCount;
    return 0;
  }
  if (g.startCount == 0)
    return 0;
  if (QZErr err = DisposeAdapterInfo())
    return err;
  ShutDownBuiltInAdapter();
  // From here each pointer is cleared once its part is gone. An error returns with startCount
  // still 1, so a later call can skip the finished parts and go on.
  if (g.basic) {
    if (QZErr err = ReleaseSuiteVersion(g.suites, kQZBasicSuite, 4, 0))
      return err;
    g.basic = nullptr;
  }
  if (g.plugins) {
    DropAccesses();
    if (QZErr err = FreePluginList(g.plugins))
      return err;
    g.plugins = nullptr;
  }
  if (g.adapters) {
    if (QZErr err = FreeAdapterList(g.adapters))
      return err;
    g.adapters = nullptr;
    g.builtInAdapter = nullptr;
  }
  if (g.files) {
    if (QZErr err = FreeFileList(g.files))
      return err;
    g.files = nullptr;
  }
  if (g.suites) {
    if (QZErr err = FreeSuiteList(g.suites))
      return err;
    g.suites = nullptr;
  }
  if (g.pool) {
    if (!g.poolFromHost)
      if (QZErr err = Host().freeStringPool(g.pool))
        return err;
    g.pool = nullptr;
  }
  g.words = Words();
  g.currentPlugin = nullptr;
  // Cleared after the frees above, which use the host's procedures; from now on Host() falls back
  // to the runtime's own table.
  g.host = nullptr;
  g.startCount = 0;
  return 0;
}
