//===- formats/pluginhost/ZIBClient.cpp - Image-block library client glue -===//
#include "formats/pluginhost/ZIBClient.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace ZIB_T_MT {

namespace zp = plat::zib::procs;

namespace {

// The lookup and the core procedures; written by the start and the stop on
// the main thread, read anywhere while the glue runs.
std::atomic<ZIBLookupProc> gLookup{nullptr};
// Decides what LookupProc does about a missing procedure: null while false, an exception while
// true. It is off during the start, so that InitializeClient can test for missing parts itself,
// and is turned on once the needed interfaces are there.
std::atomic<bool> gStrict{false};
// Grows with each start. It is half of the stamp on fetched tables, so tables from an earlier run
// count as stale even if the library's own counter shows the same number again.
std::atomic<uint32_t> gEpoch{0};
// Points at a counter owned by the library, not at a copy, so CurrentStamp sees each change. Null
// while the glue is stopped.
std::atomic<const std::atomic<uint32_t>*> gGeneration{nullptr};
// Passed to the library at each start and replaced by the number ZIBTerminate3 answers at each
// stop.
int32_t gStartCount = 0;
// Byte offset inside a container of the word DelVTabListGeneric::Get reads as its signature. The
// library is asked for it once at each start.
size_t gPrimaryOffset = 0;

// Looked up one by one at the start. InitializeClient goes on only if all five are present, which
// is why TZIBAutoRegister calls them without a test.
struct CoreProcs {
  zp::RegisterProcAddress registerProc = nullptr;
  zp::ReportError report = nullptr;
  zp::UnregisterInterface unregister = nullptr;
  zp::GetUnregisterCountAddr countAddr = nullptr;
  zp::IsMultiThreaded multiThreaded = nullptr;
} gCore;

// The registry's head: constant-initialised, so objects of every file may
// link themselves before main whatever the order.
LazyTerminate* gRegistry = nullptr;

// The program's callbacks as the library sees them; reset to stubs at stop.
void* NoAllocate(size_t) { return nullptr; }
void* NoReallocate(void*, size_t) { return nullptr; }
void NoRelease(void*) {}
size_t NoSize(const void*) { return 0; }
void NoReport(const char*) {}
// The stubs keep these pointers callable before a start and after a stop: an allocation then
// answers null and a release does nothing.
plat::zib::ZIBHostCallbacks gCallbacks{&NoAllocate, &NoReallocate, &NoRelease, &NoSize, &NoReport};

// The two preset errors are made during the start and deleted at the stop. They exist beforehand
// so that reporting an unknown error or a lack of memory does not require making a new error
// first.
CZIBError* gUnknownError = nullptr;
CZIBError* gOutOfMemoryError = nullptr;
// Stands in for the presets while they do not exist. It has neither a handle nor texts of its own,
// so what() answers "Invalid CZIBError".
const CZIBError gEmptyError;

// Each row pairs a method name with its procedure name; both go to the lookup. A row's position
// becomes its slot in the fetched table, so the rows and the index enumerations below must be
// changed together.
constexpr ZIBProcPair kProgressPairs[] = {{"NewNullProgress", "ZIBNewNullProgressProc"},
                                          {"NewClientProgress", "ZIBNewClientProgressProc"},
                                          {"AddRef", "ZIBAddRefProc"},
                                          {"Release", "ZIBReleaseProc"},
                                          {"Update", "ZIBUpdateProc"}};
constexpr ZIBProcPair kStreamFactoryPairs[] = {
    {"NewPositionableMemoryStream", "ZIBNewPositionableMemoryStreamProc"},
    {"NewBufferStream", "ZIBNewBufferStreamProc"},
    {"NewFileStream", "ZIBNewFileStreamProc"},
    {"NewClientSimpleStream", "ZIBNewClientSimpleStreamProc"},
    {"NewClientRewindableStream", "ZIBNewClientRewindableStreamProc"},
    {"NewClientPositionableStream", "ZIBNewClientPositionableStreamProc"},
    {"NewPositionableMacFileStream", "ZIBNewPositionableMacFileStreamProc"}};
constexpr ZIBProcPair kSharedBuffPairs[] = {{"NewBufferV3", "ZIBNewBufferV3Proc"}, {"DelUnowned", "ZIBDelUnownedProc"},
                                            {"AddRef", "ZIBAddRefProc"},           {"Release", "ZIBReleaseProc"},
                                            {"GetBuffer", "ZIBGetBufferProc"},     {"GetSize", "ZIBGetSizeProc"}};
constexpr ZIBProcPair kContainerPairs[] = {{"NewFullContainerV5", "ZIBNewFullContainerV5Proc"},
                                           {"NewContainerV2", "ZIBNewContainerV2Proc"},
                                           {"Clone", "ZIBCloneProc"},
                                           {"AddRefV2", "ZIBAddRefV2Proc"},
                                           {"Release", "ZIBReleaseProc"},
                                           {"DecrementWithoutDelete", "ZIBDecrementWithoutDeleteProc"},
                                           {"DeleteUnowned", "ZIBDeleteUnownedProc"},
                                           {"RegisterInterfaceV2", "ZIBRegisterInterfaceV2Proc"},
                                           {"RegisterInstanceV2", "ZIBRegisterInstanceV2Proc"},
                                           {"GetMethodV3", "ZIBGetMethodV3Proc"},
                                           {"GetParentMethodV2", "ZIBGetParentMethodV2Proc"},
                                           {"GetInstance", "ZIBGetInstanceProc"},
                                           {"GetInstanceByNumber", "ZIBGetInstanceByNumberProc"},
                                           {"GetSignature", "ZIBGetSignatureProc"},
                                           {"GetRefCountAddr", "ZIBGetRefCountAddrProc"},
                                           {"GetOffsetToPrimaryInstance", "ZIBGetOffsetToPrimaryInstanceProc"}};
constexpr ZIBProcPair kMemoryPairs[] = {{"Alloc", "ZIBAllocProc"},
                                        {"Realloc", "ZIBReallocProc"},
                                        {"Free", "ZIBFreeProc"},
                                        {"GetBlockSize", "ZIBGetBlockSizeProc"}};
constexpr ZIBProcPair kErrorPairs[] = {{"NewError", "ZIBNewErrorProc"},         {"GetCoreError", "ZIBGetCoreErrorProc"},
                                       {"AddRefV2", "ZIBAddRefV2Proc"},         {"Release", "ZIBReleaseProc"},
                                       {"GetMessage", "ZIBGetMessageProc"},     {"GetComponent", "ZIBGetComponentProc"},
                                       {"GetIdentifier", "ZIBGetIdentifierProc"}, {"GetErrorInfo", "ZIBGetErrorInfoProc"}};
constexpr ZIBProcPair kStringPairs[] = {{"NewStringAtom", "ZIBNewStringAtomProc"},
                                        {"DeleteStringAtom", "ZIBDeleteStringAtomProc"},
                                        {"GetText", "ZIBGetTextProc"},
                                        {"AddRefStringAtom", "ZIBAddRefStringAtomProc"}};

// YCX_PAIR(MakeString) gives {"MakeString", "YCX_MakeStringProc2"}. The last three rows are
// written out because their procedure names lack the final 2.
#define YCX_PAIR(name) {#name, "YCX_" #name "Proc2"}
constexpr ZIBProcPair kYCXPairs[] = {
    YCX_PAIR(ApplyGeneral),       YCX_PAIR(BuildDatabase),         YCX_PAIR(GetSettingsProfile),
    YCX_PAIR(GetSettingsUnsigned32), YCX_PAIR(LoadSettings),       YCX_PAIR(MakeBufferProfile),
    YCX_PAIR(MakeCalCMYK),        YCX_PAIR(MakeColorTransform),    YCX_PAIR(MakePresetList),
    YCX_PAIR(MakeProfileList),    YCX_PAIR(MakeSettings),          YCX_PAIR(MakeString),
    YCX_PAIR(MonitorProfile),     YCX_PAIR(OptimizeTransform),     YCX_PAIR(PresetListCount),
    YCX_PAIR(PresetListItemFile), YCX_PAIR(ProfileColorSpace),     YCX_PAIR(ProfileData),
    YCX_PAIR(ProfileDescription), YCX_PAIR(ProfileFromCode),       YCX_PAIR(ProfileFromDescription),
    YCX_PAIR(ProfileListCount),   YCX_PAIR(ProfileListItemDescription), YCX_PAIR(ProfileSize),
    YCX_PAIR(ProfilesEqual),      YCX_PAIR(QueryProfile),          YCX_PAIR(ReferenceProfile),
    YCX_PAIR(StringUnicode),      YCX_PAIR(UnReferencePresetList), YCX_PAIR(UnReferenceProfileList),
    YCX_PAIR(UnReferenceProfile), YCX_PAIR(UnReferenceSettings),   YCX_PAIR(UnReferenceString),
    YCX_PAIR(UnReferenceTransform), {"GetColorWorkflow", "YCX_GetColorWorkflowProc"},
    {"SetColorWorkflow", "YCX_SetColorWorkflowProc"}, {"RegisterApplication", "YCX_RegisterApplicationProc"}};
#undef YCX_PAIR

template <size_t N> constexpr size_t Count(const ZIBProcPair (&)[N]) { return N; }

// These objects begin without procedures; the first Fetch or Require fills them. Until one of
// those has succeeded, Get must not be used on them.
CZIBInterface gProgress{"ZIBProgressInterface", kProgressPairs, Count(kProgressPairs)};
CZIBInterface gStreamFactory{"ZIBStreamFactoryInterface", kStreamFactoryPairs, Count(kStreamFactoryPairs)};
CZIBInterface gSharedBuff{"ZIBSharedBuffInterface", kSharedBuffPairs, Count(kSharedBuffPairs)};
CZIBInterface gContainer{"ZIBContainerInterface", kContainerPairs, Count(kContainerPairs)};
CZIBInterface gMemory{"ZIBMemoryInterface", kMemoryPairs, Count(kMemoryPairs)};
CZIBInterface gError{"ZIBErrorInterface", kErrorPairs, Count(kErrorPairs)};
CZIBInterface gString{"ZIBStringInterface", kStringPairs, Count(kStringPairs)};
CZIBInterface gYCX{"YCXInterface2", kYCXPairs, Count(kYCXPairs)};
// Fetch copies a table into a local array of kMaxProcs entries, so a longer list of pairs would
// run past its end.
static_assert(Count(kYCXPairs) <= CZIBInterface::kMaxProcs);

// Indices into the tables.
enum { kNewNullProgress, kNewClientProgress, kProgressAddRef, kProgressRelease, kProgressUpdate };
// The row of NewClientPositionableStream in kStreamFactoryPairs, counted from 0.
enum { kNewClientPositionableStream = 5 };
// Only the rows used here are named, so the values are given by hand. Inserting a row into
// kContainerPairs shifts those after it, and these numbers must follow.
enum {
  kNewContainer = 1,
  kContainerAddRef = 3,
  kContainerRelease = 4,
  kGetMethodV3 = 9,
  kGetSignature = 13,
  kGetOffsetToPrimaryInstance = 15
};
enum { kAlloc, kRealloc, kFree, kGetBlockSize };
enum { kNewError, kGetCoreError, kErrorAddRef, kErrorRelease, kGetMessage, kGetComponent, kGetIdentifier };
enum { kNewStringAtom, kDeleteStringAtom, kGetText, kAddRefStringAtom };

/// The error interface when it is current, without throwing. A missing
/// procedure met while the error table itself is being fetched makes an
/// error that keeps its own texts.
thread_local bool tFetchingErrors = false;
// Answers whether error procedures can be called right now. The members of CZIBError ask this
// before each call into the library, so errors can still be made, copied and destroyed while the
// glue is stopped.
bool HaveErrors() {
  if (!gLookup.load() || tFetchingErrors)
    return false;
  // In strict mode a missing error procedure makes LookupProc throw a CZIBError from inside
  // gError.Fetch, and that constructor comes back here. The flag makes the inner call answer
  // false; without it the same thread would enter Fetch again while holding its lock.
  tFetchingErrors = true;
  bool current = false;
  try {
    current = gError.Fetch();
  } catch (...) {
    current = false;
  }
  tFetchingErrors = false;
  return current;
}

} // namespace

// Interfaces ------------------------------------------------------------------------------------

ZIBProc LookupProc(const char* interfaceName, const char* method, const char* procedure) {
  // Read once into a local, so the test and the call use the same pointer even if the glue is
  // stopped in between.
  const ZIBLookupProc lookup = gLookup.load(std::memory_order_acquire);
  if (!lookup)
    return nullptr;
  ZIBProc proc = lookup(interfaceName, method, procedure);
  // Strict mode turns a missing procedure into an exception, so callers of Fetch have to expect a
  // throw as well as false. Those that must not throw catch it, as HaveErrors and Current do.
  if (!proc && gStrict.load(std::memory_order_acquire))
    throw CZIBError("", "ZIB");
  return proc;
}

// Fills the table from the last row to the first and stops at the first procedure missing. For
// count 3 the index runs 2, 1, 0. After false the table may be partly filled, so callers must not
// use it.
bool GetInterfaceProcs(const ZIBProcPair* pairs, size_t count, const char* interfaceName, ZIBProc* table) {
  for (size_t i = count; i-- > 0;) {
    ZIBProc proc = LookupProc(interfaceName, pairs[i].method, pairs[i].procedure);
    if (!proc)
      return false;
    table[i] = proc;
  }
  return true;
}

// Joins both counters into one number: epoch 2 with generation 5 gives 0x0000000200000005. Zero is
// kept for "not running"; a real stamp has an epoch of at least 1 and so cannot be zero.
uint64_t CurrentStamp() {
  const std::atomic<uint32_t>* generation = gGeneration.load(std::memory_order_acquire);
  const uint32_t epoch = gEpoch.load(std::memory_order_acquire);
  if (!generation || epoch == 0)
    return 0;
  return (uint64_t(epoch) << 32) | generation->load(std::memory_order_acquire);
}

bool CZIBInterface::Fetch() {
  // The stamp is taken before the procedures are looked up. If the library's counter moves during
  // the lookup, the table is stored under the older stamp and the next Fetch loads it again.
  const uint64_t stamp = CurrentStamp();
  if (stamp == 0)
    return false;
  // The usual path, without the lock. The acquire pairs with the release store below, so a thread
  // that sees the current stamp also sees the procedures stored before it.
  if (fStamp.load(std::memory_order_acquire) == stamp)
    return true;
  std::lock_guard hold(fLock);
  // Another thread may have finished the fetch while this one waited for the lock.
  if (fStamp.load(std::memory_order_acquire) == stamp)
    return true;
  // The lookup works on a local copy, so a failed or throwing lookup does not leave a mixture of
  // old and new procedures in fProcs.
  ZIBProc table[kMaxProcs] = {};
  for (size_t i = 0; i < fCount; ++i)
    table[i] = fProcs[i].load(std::memory_order_relaxed);
  fFetches.fetch_add(1);
  const bool found = GetInterfaceProcs(fPairs, fCount, fName, table);
  if (!found) {
    // Stamp 0 matches no running state, so the next Fetch tries again and does not take the
    // failure for a loaded table.
    fProcs[0].store(nullptr, std::memory_order_relaxed);
    fStamp.store(0, std::memory_order_release);
    return false;
  }
  for (size_t i = 0; i < fCount; ++i)
    fProcs[i].store(table[i], std::memory_order_relaxed);
  // Stored last: it is what tells other threads that the procedures are ready. Storing it earlier
  // would let them call through entries that are not filled yet.
  fStamp.store(stamp, std::memory_order_release);
  return true;
}

// For callers that cannot go on without the interface: returns with a current table or throws.
// Fetch is for those that have another way out.
void CZIBInterface::Require() {
  if (!Fetch())
    ThrowMissingInterface();
}

CZIBInterface& ProgressInterface() { return gProgress; }
CZIBInterface& StreamFactoryInterface() { return gStreamFactory; }
CZIBInterface& SharedBuffInterface() { return gSharedBuff; }
CZIBInterface& ContainerInterface() { return gContainer; }
CZIBInterface& MemoryInterface() { return gMemory; }
CZIBInterface& ErrorInterface() { return gError; }
CZIBInterface& StringInterface() { return gString; }

// Errors ----------------------------------------------------------------------------------------

CZIBError::CZIBError(int32_t coreNumber) {
  // Without a usable error interface the handle stays null and the error is empty. This
  // constructor is given a number and no texts, so it has none to keep.
  if (HaveErrors())
    fHandle = gError.Get<zp::GetCoreError>(kGetCoreError)(coreNumber);
}

CZIBError::CZIBError(const char* message, const char* component, int32_t identifier, int32_t info1,
                     int32_t info2) {
  if (HaveErrors())
    fHandle = gError.Get<zp::NewError>(kNewError)(message, component, identifier, info1, info2);
  // The texts are kept in the object when the library cannot be asked and also when it answers
  // null. An error with a handle reads its texts from the library instead.
  if (!fHandle) {
    fLocal = true;
    fMessage = message ? message : "";
    fComponent = component ? component : "";
    fIdentifier = identifier;
  }
}

CZIBError::CZIBError(const CZIBError& other)
    : fHandle(other.fHandle), fLocal(other.fLocal), fMessage(other.fMessage), fComponent(other.fComponent),
      fIdentifier(other.fIdentifier) {
  // Both copies release the handle when destroyed, so the copy needs its own count. An error that
  // carries its own texts has no handle and is copied by its members alone.
  if (fHandle && HaveErrors())
    gError.Get<zp::ErrorAddRef>(kErrorAddRef)(fHandle);
}

CZIBError& CZIBError::operator=(const CZIBError& other) {
  if (this != &other) {
    // The copy is made first and then exchanged, so a throw while copying leaves this object
    // unchanged. The old handle goes into copy, whose destructor releases it.
    CZIBError copy(other);
    std::swap(fHandle, copy.fHandle);
    std::swap(fLocal, copy.fLocal);
    std::swap(fMessage, copy.fMessage);
    std::swap(fComponent, copy.fComponent);
    std::swap(fIdentifier, copy.fIdentifier);
  }
  return *this;
}

CZIBError::~CZIBError() {
  // A handle that outlives the glue is dropped without a call, since the procedures can no longer
  // be reached.
  if (fHandle && HaveErrors())
    gError.Get<zp::ErrorRelease>(kErrorRelease)(fHandle);
}

const char* CZIBError::what() const noexcept {
  // Local texts come first, then the library's, then a fixed text, so the answer is not null for
  // an empty error or one whose library has stopped.
  if (fLocal)
    return fMessage.c_str();
  if (fHandle && HaveErrors())
    return gError.Get<zp::ErrorText>(kGetMessage)(fHandle);
  return "Invalid CZIBError";
}

std::string CZIBError::Component() const {
  if (fLocal)
    return fComponent;
  if (fHandle && HaveErrors())
    return gError.Get<zp::ErrorText>(kGetComponent)(fHandle);
  return {};
}

int32_t CZIBError::Identifier() const {
  if (fLocal)
    return fIdentifier;
  if (fHandle && HaveErrors())
    return gError.Get<zp::ErrorIdentifier>(kGetIdentifier)(fHandle);
  return 0;
}

// Answers a handle with a count added for the caller, ready to be passed to the library. It tries
// the own handle, then a new error built from the local texts, then the unknown-error preset, and
// answers null when none of these can be had.
ZIBErrorRef CZIBError::Retain() const {
  if (fHandle && HaveErrors()) {
    gError.Get<zp::ErrorAddRef>(kErrorAddRef)(fHandle);
    return fHandle;
  }
  if (fLocal && HaveErrors())
    if (ZIBErrorRef made =
            gError.Get<zp::NewError>(kNewError)(fMessage.c_str(), fComponent.c_str(), fIdentifier, 0, 0))
      return made;
  if (gUnknownError && gUnknownError->fHandle && HaveErrors()) {
    gError.Get<zp::ErrorAddRef>(kErrorAddRef)(gUnknownError->fHandle);
    return gUnknownError->fHandle;
  }
  return nullptr;
}

// The reference leads to a preset that TerminateClient deletes, so it must not be kept across a
// stop. Before a start it leads to the empty error.
const CZIBError& UnknownError() { return gUnknownError ? *gUnknownError : gEmptyError; }
const CZIBError& OutOfMemoryError() { return gOutOfMemoryError ? *gOutOfMemoryError : gEmptyError; }

void ThrowZIBError(ZIBErrorRef handle) {
  CZIBError error(handle);
  // The library's out-of-memory error becomes std::bad_alloc, so program code can catch it like
  // its own allocation failures. Guard makes the opposite change when an exception goes back to
  // the library.
  if (error.Component() == "KVV" && error.Identifier() == 1)
    throw std::bad_alloc();
  throw error;
}

void ThrowBadAlloc() { throw std::bad_alloc(); }
void ThrowMissingInterface() { throw CZIBError("Missing Interface", "ZIB"); }
void ThrowNoSignatureError() { throw CZIBError("couldn't get signature", "ZIB"); }
void ThrowInvalidContainer() { throw CZIBError("invalid container", "ZIB"); }

// Lazy termination ------------------------------------------------------------------------------

LazyTerminate::LazyTerminate() {
  // New objects are put at the head, so InitializeClient and TerminateClient meet the object built
  // last first. Both walk the list in the same direction.
  fNext = gRegistry;
  if (gRegistry)
    gRegistry->fPrev = this;
  gRegistry = this;
}

LazyTerminate::~LazyTerminate() {
  // An object without a predecessor should be the head. The extra test keeps one that is no longer
  // linked there from changing the registry.
  if (fPrev)
    fPrev->fNext = fNext;
  else if (gRegistry == this)
    gRegistry = fNext;
  if (fNext)
    fNext->fPrev = fPrev;
}

// Start and stop --------------------------------------------------------------------------------

bool InitializeClient(ZIBLookupProc lookup) {
  // 1.
  if (gLookup.load())
    return true;
  if (!lookup)
    return false;
  // 2. The lookup and the five core procedures.
  gLookup.store(lookup, std::memory_order_release);
  // Undoes what a partial start has set. The lookup is cleared before the presets are deleted, so
  // their destructors find no error interface and make no call to the library.
  auto fail = [] {
    gLookup.store(nullptr, std::memory_order_release);
    gGeneration.store(nullptr, std::memory_order_release);
    delete gUnknownError;
    delete gOutOfMemoryError;
    gUnknownError = gOutOfMemoryError = nullptr;
    return false;
  };
  // The core procedures are looked up under the interface name "ZIB", with the same string as
  // method and as procedure.
  auto core = [](const char* name) { return LookupProc("ZIB", name, name); };
  gCore.registerProc = reinterpret_cast<zp::RegisterProcAddress>(core("ZIBRegisterProcAddress"));
  gCore.report = reinterpret_cast<zp::ReportError>(core("ZIBReportError"));
  gCore.unregister = reinterpret_cast<zp::UnregisterInterface>(core("ZIBUnregisterInterface"));
  gCore.countAddr = reinterpret_cast<zp::GetUnregisterCountAddr>(core("ZIBGetUnregisterCountAddr"));
  gCore.multiThreaded = reinterpret_cast<zp::IsMultiThreaded>(core("ZIBIsMultiThreaded"));
  if (!gCore.registerProc || !gCore.report || !gCore.unregister || !gCore.countAddr || !gCore.multiThreaded)
    return fail();
  // 3.
  gStrict.store(false, std::memory_order_release);
  // The counter and the new epoch have to be in place before the first Fetch. With either one
  // missing CurrentStamp answers 0, and Fetch would fail for each interface.
  gGeneration.store(gCore.countAddr(), std::memory_order_release);
  gEpoch.fetch_add(1, std::memory_order_acq_rel);
  if (!gGeneration.load())
    return fail();
  // 4. The container interface (its absence throws) and the offset to the
  // primary instance.
  // (Errors thrown out of a failed start keep their own texts: the
  // library they would name is no longer reachable.)
  if (!gContainer.Fetch()) {
    // Runs before the throw, so the exception is built without the library and keeps its own text.
    fail();
    ThrowMissingInterface();
  }
  gPrimaryOffset = gContainer.Get<zp::GetOffsetToPrimaryInstance>(kGetOffsetToPrimaryInstance)();
  // 5. The error interface and the presets.
  if (!gError.Fetch())
    return fail();
  // Made only after the error interface has been fetched, because this constructor gets its handle
  // from it and would otherwise yield an empty error.
  gUnknownError = new CZIBError(int32_t(0));
  gOutOfMemoryError = new CZIBError(int32_t(1));
  if (gUnknownError->IsEmpty())
    return fail();
  // 6. Strings, then memory (its absence throws).
  if (!gString.Fetch())
    return fail();
  // Fetched here because DelVTabListGeneric::Get allocates its tables through gMemory without
  // fetching it first.
  if (!gMemory.Fetch()) {
    fail();
    ThrowMissingInterface();
  }
  // 7.
  gStrict.store(true, std::memory_order_release);
  // 8. Start every registered object; on failure terminate those before.
  for (LazyTerminate* object = gRegistry; object; object = object->fNext) {
    bool started = false;
    try {
      started = object->Start();
    } catch (...) {
      started = false;
    }
    if (!started) {
      // Ends just the objects that had started. The one that failed is not terminated, so its
      // Start has to clean up after itself, as TZIBAutoRegister::Start does with its atom.
      for (LazyTerminate* earlier = gRegistry; earlier != object; earlier = earlier->fNext)
        earlier->Terminate();
      gStrict.store(false, std::memory_order_release);
      return fail();
    }
  }
  // 9. No purge clients: the host offers no cache interface.
  return true;
}

void TerminateClient() {
  if (!gLookup.load())
    return;
  // The objects are ended while the lookup and the counter are still set, because they release
  // atoms, registrations and tables through the library.
  for (LazyTerminate* object = gRegistry; object; object = object->fNext)
    object->Terminate();
  // Deleted before the lookup is cleared, so the destructors can still hand their handles back.
  delete gUnknownError;
  delete gOutOfMemoryError;
  gUnknownError = gOutOfMemoryError = nullptr;
  gStrict.store(false, std::memory_order_release);
  gLookup.store(nullptr, std::memory_order_release);
  gGeneration.store(nullptr, std::memory_order_release);
}

bool IsClientStarted() { return gLookup.load() != nullptr; }

ZIBLookupProc StartClient(void* (*allocate)(size_t), void* (*reallocate)(void*, size_t), void (*release)(void*),
                          size_t (*size)(const void*), void (*report)(const char*)) {
  ++gStartCount;
  // Set before the library is initialised, since they are passed to it there. A missing report
  // function is replaced by a stub, so the pointer is not null.
  gCallbacks = {allocate, reallocate, release, size, report ? report : &NoReport};
  ZIBLookupProc lookup = plat::zib::ZIBInitialize3(nullptr, gCallbacks, gStartCount);
  if (!lookup)
    return nullptr;
  // The lookup is answered only if the glue has started as well; a null means that one of the two
  // steps failed.
  return InitializeClient(lookup) ? lookup : nullptr;
}

void StopClient() {
  // The glue goes first: it returns its objects through library procedures, which must still be
  // there. When it is not running this does nothing.
  TerminateClient();
  gCallbacks = {&NoAllocate, &NoReallocate, &NoRelease, &NoSize, &NoReport};
  gStartCount = plat::zib::ZIBTerminate3();
}

// String atoms ----------------------------------------------------------------------------------

ZIBObjectPair::ZIBObjectPair(const char* text) {
  gString.Require();
  // Null text is treated as an empty string. An atom of 0 means that none could be made and is
  // reported as a lack of memory; elsewhere 0 marks a pair that holds nothing.
  fAtom = gString.Get<zp::NewStringAtom>(kNewStringAtom)(text ? text : "");
  if (fAtom == 0)
    ThrowBadAlloc();
  // The text belongs to the library and is valid through the atom, so the pointer must not be used
  // after Reset.
  fText = gString.Get<zp::GetAtomText>(kGetText)(fAtom);
}

std::string ZIBObjectPair::AddressText(const void* address) {
  // Room for "0x", 16 digits and the terminator. The width is fixed, so address 0x1000 gives
  // "0x0000000000001000". Live objects have different addresses, which makes the text usable as a
  // name for one of them.
  char text[2 + 16 + 1];
  std::snprintf(text, sizeof text, "0x%016llx",
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(address)));
  return text;
}

ZIBObjectPair ZIBObjectPair::ForAddress(const void* address) { return ZIBObjectPair(AddressText(address).c_str()); }

ZIBObjectPair::ZIBObjectPair(const ZIBObjectPair& other) : fAtom(other.fAtom), fText(other.fText) {
  // Both pairs delete the atom in Reset, so the copy needs a reference of its own. The text
  // pointer can be shared because it comes from the same atom.
  if (fAtom && gString.Fetch())
    gString.Get<zp::AddRefStringAtom>(kAddRefStringAtom)(fAtom);
}

ZIBObjectPair& ZIBObjectPair::operator=(const ZIBObjectPair& other) {
  if (this != &other) {
    ZIBObjectPair copy(other);
    std::swap(fAtom, copy.fAtom);
    std::swap(fText, copy.fText);
  }
  return *this;
}

ZIBObjectPair::~ZIBObjectPair() { Reset(); }

// Runs from the destructor, so exceptions, such as those Fetch may throw in strict mode, are
// swallowed. The members are cleared whatever happened, which makes a second Reset harmless and
// leaves the pair ready for a new value.
void ZIBObjectPair::Reset() {
  if (fAtom) {
    try {
      if (gString.Fetch())
        gString.Get<zp::DeleteStringAtom>(kDeleteStringAtom)(fAtom);
    } catch (...) {
    }
  }
  fAtom = 0;
  fText = nullptr;
}

// Method tables ---------------------------------------------------------------------------------

namespace {

// Holds a spin lock for the length of a scope, so an exception also gives it back. The lock does
// not know its owner: a thread that takes the same flag twice waits for itself forever.
struct SpinHold {
  explicit SpinHold(std::atomic_flag& flag) : fFlag(flag) {
    while (fFlag.test_and_set(std::memory_order_acquire)) {
    }
  }
  ~SpinHold() { fFlag.clear(std::memory_order_release); }
  std::atomic_flag& fFlag;
};

// Size of a table with room for count procedures after its head. A count of 0 is taken as 1, and
// the loop in Get that constructs the entries uses the same rule.
constexpr size_t TableBytes(size_t count) {
  return offsetof(ZIBVTabGeneric, methods) + sizeof(std::atomic<ZIBProc>) * (count ? count : 1);
}

} // namespace

DelVTabListGeneric::~DelVTabListGeneric() = default; // tables belong to the library's memory

// Asks the container for each method in the order of the pairs. Under fStrict the first missing
// method ends the loop and makes the table invalid; otherwise the missing entry stays null and the
// table remains usable, so the caller has to test it.
bool DelVTabListGeneric::Fill(ZIBVTabGeneric& table, ZIBContainer object) {
  auto getMethod = gContainer.Get<zp::GetMethodV3>(kGetMethodV3);
  bool valid = true;
  for (size_t i = 0; i < fCount; ++i) {
    ZIBProc proc = getMethod(object, fPairs[i].method, fPairs[i].procedure, fStrict);
    table.methods[i].store(proc, std::memory_order_relaxed);
    if (!proc && fStrict) {
      valid = false;
      break;
    }
  }
  table.valid = valid;
  // Set for an invalid table too. Get then remembers the failure and does not ask the library
  // again until the stamp changes.
  table.stamp = CurrentStamp();
  return valid;
}

// Finds the method table for the kind of object given. Containers with the same signature share
// one table, so the library is asked for the methods once per signature and stamp, not once per
// object.
const ZIBVTabGeneric* DelVTabListGeneric::Get(ZIBContainer object) {
  gContainer.Require();
  uintptr_t signature = 0;
  // Copied with memcpy because the word lies at an offset known only at run time. A null object
  // skips this and ends in the same exception as a signature of 0.
  if (object)
    std::memcpy(&signature, reinterpret_cast<const char*>(object) + gPrimaryOffset, sizeof signature);
  if (!signature)
    ThrowNoSignatureError();
  const uint64_t stamp = CurrentStamp();
  // Held until the return, so two threads cannot add a table for the same signature or fill one at
  // the same time.
  SpinHold hold(fSpin);
  ZIBVTabGeneric* table = fHead;
  while (table && table->signature != signature)
    table = table->next;
  if (!table) {
    // The block comes from the library's memory, so Terminate has to give it back through the
    // library's Free and not with delete.
    void* block = gMemory.Get<zp::Alloc>(kAlloc)(TableBytes(fCount));
    if (!block)
      throw std::bad_alloc();
    table = static_cast<ZIBVTabGeneric*>(block);
    table->next = fHead;
    table->signature = signature;
    table->stamp = 0;
    table->valid = false;
    // The block is raw memory, so the atomic entries have to be constructed in place before Fill
    // may store into them.
    for (size_t i = 0; i < (fCount ? fCount : 1); ++i)
      new (&table->methods[i]) std::atomic<ZIBProc>(nullptr);
    fHead = table;
    ++fTables;
    Fill(*table, object);
  } else if (table->stamp != stamp) {
    // The table is refilled in place and not replaced, so pointers handed out earlier remain valid
    // and show the new procedures.
    Fill(*table, object);
  }
  // An invalid table stays in the list but is answered as null; Require turns that into an
  // exception.
  return table->valid ? table : nullptr;
}

const ZIBVTabGeneric& DelVTabListGeneric::Require(ZIBContainer object) {
  const ZIBVTabGeneric* table = Get(object);
  if (!table)
    ThrowInvalidContainer();
  return *table;
}

void DelVTabListGeneric::Terminate() {
  SpinHold hold(fSpin);
  // Without the memory interface the blocks cannot be given back, and the list is merely emptied.
  // In the loop, next is read before the release because it lies inside the block being freed.
  auto release = gMemory.Fetch() ? gMemory.Get<zp::Free>(kFree) : nullptr;
  while (fHead) {
    ZIBVTabGeneric* next = fHead->next;
    if (release)
      release(fHead);
    fHead = next;
  }
  fTables = 0;
}

// Forgets the tables without freeing them, unlike Terminate. It makes no call to the library, so
// it does not need one that can still be reached.
void DelVTabListGeneric::Detach() {
  SpinHold hold(fSpin);
  fHead = nullptr;
  fTables = 0;
}

namespace {

// The position of a row is the index into methods[] used by the stream functions below, so a
// change of order here has to be made there too.
constexpr ZIBProcPair kDataStorePairs[] = {{"GetBlock", "ZIBDataStoreGetBlockProcV2"}};
constexpr ZIBProcPair kSizedDataStorePairs[] = {{"GetSize", "ZIBSizedDataStoreGetSizeProc"}};
constexpr ZIBProcPair kDataBlockStreamPairs[] = {{"GetNextBlock", "ZIBDataBlockStreamGetNextBlockProc"},
                                                 {"Rewind", "ZIBDataBlockStreamRewindProc"}};
constexpr ZIBProcPair kSimpleStreamPairs[] = {{"Read", "ZIBSimpleStreamReadProc"},
                                              {"Write", "ZIBSimpleStreamWriteProc"}};
constexpr ZIBProcPair kRewindableStreamPairs[] = {
    {"CreateIndependentlyRewindableStream", "ZIBRewindableStreamCreateIndependentlyRewindableStreamProc"},
    {"Rewind", "ZIBRewindableStreamRewindProc"}};
constexpr ZIBProcPair kPositionableStreamPairs[] = {
    {"CreateIndependentlyPositionableStream", "ZIBPositionableStreamCreateIndependentlyPositionableStreamProc"},
    {"Mark", "ZIBPositionableStreamMarkProc"},
    {"Seek", "ZIBPositionableStreamSeekProc"}};

// The number after each array of pairs must equal its rows, since nothing checks it here: a larger
// one would make Fill read past the array.
DelVTabListGeneric gDataStoreMethods{1, kDataStorePairs, 1, true};
DelVTabListGeneric gSizedDataStoreMethods{1, kSizedDataStorePairs, 1, true};
DelVTabListGeneric gDataBlockStreamMethods{1, kDataBlockStreamPairs, 2, true};
DelVTabListGeneric gSimpleStreamMethods{2, kSimpleStreamPairs, 2, true};
DelVTabListGeneric gRewindableStreamMethods{2, kRewindableStreamPairs, 2, true};
DelVTabListGeneric gPositionableStreamMethods{3, kPositionableStreamPairs, 3, true};

// Library calls answer null for success. Any other value is an error handle, which is turned into
// an exception.
void Check(ZIBErrorRef error) {
  if (error)
    ThrowZIBError(error);
}

} // namespace

DelVTabListGeneric& DataStoreMethods() { return gDataStoreMethods; }
DelVTabListGeneric& SizedDataStoreMethods() { return gSizedDataStoreMethods; }
DelVTabListGeneric& DataBlockStreamMethods() { return gDataBlockStreamMethods; }
DelVTabListGeneric& SimpleStreamMethods() { return gSimpleStreamMethods; }
DelVTabListGeneric& RewindableStreamMethods() { return gRewindableStreamMethods; }
DelVTabListGeneric& PositionableStreamMethods() { return gPositionableStreamMethods; }

uint32_t StreamRead(ZIBContainer stream, void* buffer, uint32_t count) {
  const ZIBVTabGeneric& t = gSimpleStreamMethods.Require(stream);
  uint32_t read = 0;
  Check(reinterpret_cast<zp::StreamRead>(t.methods[0].load())(stream, buffer, count, &read));
  // The number of bytes the library reports, which starts at 0 and may be less than count. Callers
  // that need an exact amount have to compare.
  return read;
}

void StreamWrite(ZIBContainer stream, const void* buffer, uint32_t count) {
  const ZIBVTabGeneric& t = gSimpleStreamMethods.Require(stream);
  Check(reinterpret_cast<zp::StreamWrite>(t.methods[1].load())(stream, buffer, count));
}

void StreamRewind(ZIBContainer stream) {
  const ZIBVTabGeneric& t = gRewindableStreamMethods.Require(stream);
  // Entry 1, because entry 0 of the rewindable methods creates a second stream. The positionable
  // methods are laid out alike, with Mark at 1 and Seek at 2.
  Check(reinterpret_cast<zp::StreamRewind>(t.methods[1].load())(stream));
}

uint64_t StreamMark(ZIBContainer stream) {
  const ZIBVTabGeneric& t = gPositionableStreamMethods.Require(stream);
  uint64_t position = 0;
  Check(reinterpret_cast<zp::StreamMark>(t.methods[1].load())(stream, &position));
  return position;
}

void StreamSeek(ZIBContainer stream, int64_t offset, int32_t origin) {
  const ZIBVTabGeneric& t = gPositionableStreamMethods.Require(stream);
  Check(reinterpret_cast<zp::StreamSeek>(t.methods[2].load())(stream, offset, origin));
}

// Auto-registration -----------------------------------------------------------------------------

bool TZIBAutoRegister::Start() {
  // The object registers its procedure under the text of its own address, which differs for each
  // live object. The atom is kept because Terminate needs the same text to undo the registration.
  auto* atom = new ZIBObjectPair(ZIBObjectPair::ForAddress(this));
  if (!gCore.registerProc(atom->Text(), fMethod, fProcedure, fProc)) {
    delete atom;
    return false;
  }
  // Set only after the library has accepted the registration, so a non-null fAtom means that there
  // is something to undo.
  fAtom = atom;
  return true;
}

void TZIBAutoRegister::Terminate() {
  if (!fAtom)
    return;
  // The text comes from the atom, so the registration is undone before the atom is deleted.
  // Clearing the pointer lets the object be started again and makes a second Terminate do nothing.
  gCore.unregister(fAtom->Text());
  delete fAtom;
  fAtom = nullptr;
}

// Colour-conversion option names ----------------------------------------------------------------

const char* const QRM_CCO_keys::kNames[kCount] = {
    "QRMCCOPromoteDeviceGrayToSeparationBlack", "QRMCCOPromoteDeviceNUndefinedColorants",
    "QRMCCOPromoteDeviceNUndefinedProcess",     "QRMCCOPromoteSpotOnlyToNChannel",
    "QRMCCOPromoteNoneToSynthesizedSpot",       "QRMCCODefaultGrayProfile",
    "QRMCCODefaultLabProfile",                  "QRMCCODefaultRGBProfile",
    "QRMCCODefaultCMYKProfile",                 "QRMCCOUseNewellBlending",
    "QRMCCOProfilePolicy",                      "QRMCCODICProfilePolicy",
    "QRMCCODisableSameCsColorConv",             "QRMCCOFastColorTransform",
    "QRMCCOOPPMixingRenderIntent",              "QRMCCOOPPMixingBPC",
    "QRMCCOPreserveBlack",                      "QRMCCOPreservePrimariesK",
    "QRMCCOPreservePrimariesCMYK",              "QRMCCOMapGrayToK",
    "QRMCCOInkList"};

// Makes one atom for each name, at the same index. A failure leaves as an exception from the
// constructor of ZIBObjectPair, which InitializeClient counts as a failed start.
bool QRM_CCO_keys::Start() {
  for (size_t i = 0; i < kCount; ++i)
    fAtoms[i] = ZIBObjectPair(kNames[i]);
  return true;
}

void QRM_CCO_keys::Terminate() {
  for (ZIBObjectPair& atom : fAtoms)
    atom.Reset();
}

void QRM_CCO_keys::Detach() {
  for (ZIBObjectPair& atom : fAtoms)
    new (&atom) ZIBObjectPair(); // forget without releasing
}

namespace {
QRM_CCO_keys gCCOKeys;
}
QRM_CCO_keys& CCOKeys() { return gCCOKeys; }

// Program objects -------------------------------------------------------------------------------

ZIBClientPositionableStream* ZIBClientPositionableStream::CreateIndependentlyPositionableStream() {
  // This version only throws. A request that arrives through EntryCreateRewindable ends in Guard,
  // which passes an error handle back to the library.
  throw UnknownError();
}

void CZIBStreamTerminate::Add(CZIBVirtualClientBase* object) {
  std::lock_guard hold(fLock);
  fLive.insert(object);
}

// Answers true to just one caller for each object added. Whoever gets true has the right to delete
// the object, which keeps EntryDelete, Terminate and a failed wrap from deleting it twice.
bool CZIBStreamTerminate::Remove(CZIBVirtualClientBase* object) {
  std::lock_guard hold(fLock);
  return fLive.erase(object) != 0;
}

size_t CZIBStreamTerminate::Live() {
  std::lock_guard hold(fLock);
  return fLive.size();
}

void CZIBStreamTerminate::Terminate() {
  // Takes out one object at a time and deletes it after the lock is released. A destructor may
  // lead to Add or Remove, which take the same lock, and may change the set, so no iterator is
  // kept across the delete.
  for (;;) {
    CZIBVirtualClientBase* object = nullptr;
    {
      std::lock_guard hold(fLock);
      if (fLive.empty())
        return;
      object = *fLive.begin();
      // Erased before the delete, so a later EntryDelete for the same object finds nothing to
      // remove and leaves it alone.
      fLive.erase(fLive.begin());
    }
    delete object;
  }
}

// Forgets the objects without deleting them, so a later Terminate finds nothing to do.
void CZIBStreamTerminate::Detach() {
  std::lock_guard hold(fLock);
  fLive.clear();
}

namespace {

CZIBStreamTerminate gSimpleTerminate{2};
CZIBStreamTerminate gRewindableTerminate{2};
CZIBStreamTerminate gPositionableTerminate{3};

/// Runs f inside the guard that turns exceptions into library errors.
template <class F> ZIBErrorRef Guard(F f) noexcept {
  try {
    f();
    return nullptr;
  } catch (const CZIBError& e) {
    return e.Retain();
  } catch (const std::bad_alloc&) {
    return OutOfMemoryError().Retain();
  } catch (...) {
    return UnknownError().Retain();
  }
}

// The cast from void* is right only if the pointer began as a ZIBClientPositionableStream*.
// WrapPositionableStream passes exactly that type.
ZIBClientPositionableStream* AsStream(void* client) { return static_cast<ZIBClientPositionableStream*>(client); }

ZIBErrorRef EntryRead(void* client, void* buffer, uint32_t count, uint32_t* read) {
  // Set to 0 before the work, so that after an exception the library finds a defined count beside
  // the error. The entries for Mark and for creating a stream prepare their results in the same
  // way.
  if (read)
    *read = 0;
  return Guard([&] {
    const uint32_t n = AsStream(client)->Read(buffer, count);
    if (read)
      *read = n;
  });
}
ZIBErrorRef EntryWrite(void* client, const void* buffer, uint32_t count) {
  return Guard([&] { AsStream(client)->Write(buffer, count); });
}
// Serves both the rewindable and the positionable creation slot, since a positionable stream can
// do the work of either. The new stream is handed to WrapPositionableStream, which answers a null
// container when the stream factory is not available.
ZIBErrorRef EntryCreateRewindable(void* client, ZIBContainer* created) {
  if (created)
    *created = nullptr;
  return Guard([&] {
    auto* s = AsStream(client)->CreateIndependentlyPositionableStream();
    ZIBContainer c = WrapPositionableStream(s);
    if (created)
      *created = c;
  });
}
ZIBErrorRef EntryRewind(void* client) {
  return Guard([&] { AsStream(client)->Rewind(); });
}
ZIBErrorRef EntryMark(void* client, uint64_t* position) {
  if (position)
    *position = 0;
  return Guard([&] {
    const uint64_t p = AsStream(client)->Mark();
    if (position)
      *position = p;
  });
}
ZIBErrorRef EntrySeek(void* client, int64_t offset, int32_t origin) {
  return Guard([&] { AsStream(client)->Seek(offset, origin); });
}
void EntryDelete(void* client) {
  try {
    auto* s = AsStream(client);
    // The stream is deleted only if it is still registered. If Terminate has already deleted it,
    // the pointer serves merely as a key that is no longer found.
    if (gPositionableTerminate.Remove(s))
      delete s;
  } catch (...) {
  }
}

bool EntryProgressUpdate(void* client, float fraction, const char* text, int32_t value) {
  // This entry has no error handle to answer with, so an exception from the program's progress
  // object is reported as false.
  try {
    return static_cast<ZIBClientProgress*>(client)->Update(fraction, text, value);
  } catch (...) {
    return false;
  }
}
// The library calls this when it is finished with the progress object; the delete here is the
// counterpart of handing the object over in WrapProgress.
void EntryProgressRelease(void* client) {
  try {
    delete static_cast<ZIBClientProgress*>(client);
  } catch (...) {
  }
}

} // namespace

CZIBStreamTerminate& SimpleStreamTerminate() { return gSimpleTerminate; }
CZIBStreamTerminate& RewindableStreamTerminate() { return gRewindableTerminate; }
CZIBStreamTerminate& PositionableStreamTerminate() { return gPositionableTerminate; }

ZIBContainer WrapPositionableStream(ZIBClientPositionableStream* stream) {
  if (!stream)
    return nullptr;
  // The stream is the wrapper's to dispose of: without a current factory it is deleted and null is
  // answered. The caller must not use or delete the stream after that.
  if (!gStreamFactory.Fetch()) {
    delete stream;
    return nullptr;
  }
  // Registered before the library sees it, because EntryDelete deletes only registered streams and
  // may be called while the creation is still running.
  gPositionableTerminate.Add(stream);
  ZIBContainer created = nullptr;
  ZIBErrorRef error = gStreamFactory.Get<zp::NewClientPositionableStream>(kNewClientPositionableStream)(
      stream, &EntryRead, &EntryWrite, &EntryCreateRewindable, &EntryRewind, &EntryCreateRewindable, &EntryMark,
      &EntrySeek, &EntryDelete, &created);
  if (error) {
    // The library may have called EntryDelete before it reported the error. Remove tells whether
    // the stream is still there to delete.
    if (gPositionableTerminate.Remove(stream))
      delete stream;
    ThrowZIBError(error);
  }
  return created;
}

// Does nothing for a null container or when the interface is not current, so callers need no test
// of their own. ReleaseContainer and ReleaseProgress follow the same rule.
void AddRefContainer(ZIBContainer container) {
  if (container && gContainer.Fetch())
    gContainer.Get<zp::ContainerAddRef>(kContainerAddRef)(container);
}
void ReleaseContainer(ZIBContainer container) {
  if (container && gContainer.Fetch())
    gContainer.Get<zp::ContainerRelease>(kContainerRelease)(container);
}
void ReleaseProgress(ZIBProgress progress) {
  if (progress && gProgress.Fetch())
    gProgress.Get<zp::ProgressRelease>(kProgressRelease)(progress);
}

ZIBProgress WrapProgress(ZIBClientProgress* progress) {
  ZIBProgress made = nullptr;
  if (progress && gProgress.Fetch())
    made = gProgress.Get<zp::NewClientProgress>(kNewClientProgress)(progress, &EntryProgressUpdate,
                                                                     &EntryProgressRelease);
  // A missing interface, a null progress object and a refusal by the library all end here: the
  // object is deleted and an exception thrown. Unlike WrapPositionableStream, this function does
  // not answer null.
  if (!made) {
    delete progress;
    throw CZIBError("couldn't construct CZIBProgress", "ZIB");
  }
  return made;
}

// The colour engine -----------------------------------------------------------------------------

namespace {
// Points at gYCX after a successful fetch and is null after a failed one.
std::atomic<CZIBInterface*> gYCXTable{nullptr};
}

// Returns true or throws a KVVException; it does not return false. An exception from a strict
// lookup is caught and replaced, so callers meet a single type of failure.
bool CYCX::EnsureInitialized() {
  bool ok = false;
  try {
    ok = gYCX.Fetch();
  } catch (...) {
    ok = false;
  }
  if (!ok) {
    gYCXTable.store(nullptr, std::memory_order_release);
    throw KVVException("couldn't init CYCX");
  }
  gYCXTable.store(&gYCX, std::memory_order_release);
  return true;
}

// The table is brought up to date first, which costs little while the stamp is unchanged. The name
// is then sought in kYCXPairs, whose index is also the slot in gYCX. An unknown name gives null.
ZIBProc CYCX::Proc(const char* method) {
  EnsureInitialized();
  for (size_t i = 0; i < gYCX.Count(); ++i)
    if (std::strcmp(kYCXPairs[i].method, method) == 0)
      return gYCX.Proc(i);
  return nullptr;
}

} // namespace ZIB_T_MT

// The graphics manager and the font engine ------------------------------------------------------

namespace ZIB_T_MT {

namespace {

// QRM_PAIR(Kind) gives {"Kind", "QRMKindProc"}, and TY_PAIR(Check) gives {"Check", "TYCheckProc"}.
#define QRM_PAIR(method) {#method, "QRM" #method "Proc"}
#define TY_PAIR(method) {#method, "TY" #method "Proc"}
constexpr ZIBProcPair kQRMObjectPairs[] = {QRM_PAIR(AddRef), QRM_PAIR(Release), QRM_PAIR(Kind)};
// NewDisplayListPort has to remain the first row, because the template Make below calls slot 0 of
// whichever table it is given.
constexpr ZIBProcPair kQRMDisplayListPairs[] = {QRM_PAIR(NewDisplayListPort), QRM_PAIR(Options), QRM_PAIR(Bytes),
                                                QRM_PAIR(Play),               QRM_PAIR(Stream),  QRM_PAIR(Records)};
constexpr ZIBProcPair kQRMPortPairs[] = {
    QRM_PAIR(SetColor), QRM_PAIR(MoveTo),    QRM_PAIR(LineTo),   QRM_PAIR(CurveTo),   QRM_PAIR(ClosePath),
    QRM_PAIR(Fill),     QRM_PAIR(Stroke),    QRM_PAIR(Clip),     QRM_PAIR(Save),      QRM_PAIR(Restore),
    QRM_PAIR(DrawImage), QRM_PAIR(DrawText), QRM_PAIR(SetMatrix), QRM_PAIR(Error),    QRM_PAIR(Flags)};
constexpr ZIBProcPair kQRMRasterPairs[] = {QRM_PAIR(Image), QRM_PAIR(SetOutputProfile), QRM_PAIR(SetDefaultProfile),
                                           QRM_PAIR(GetDefaultProfile)};
constexpr ZIBProcPair kQRMImagePairs[] = {QRM_PAIR(RowBytes), QRM_PAIR(BaseAddress), QRM_PAIR(Bounds),
                                          QRM_PAIR(BitsPerPixel)};
constexpr ZIBProcPair kQRMNewColorSpacePairs[] = {QRM_PAIR(NewColorSpace)};
constexpr ZIBProcPair kQRMNewImagePairs[] = {QRM_PAIR(NewImage)};
constexpr ZIBProcPair kQRMNewRasterPortPairs[] = {QRM_PAIR(NewRasterPort)};
constexpr ZIBProcPair kQRMColorProfilePairs[] = {QRM_PAIR(NewColorProfile)};
constexpr ZIBProcPair kTYFontSetPairs[] = {TY_PAIR(NewFontSet), TY_PAIR(FontCount), TY_PAIR(HasFamily)};
constexpr ZIBProcPair kTYBasePairs[] = {TY_PAIR(Check), TY_PAIR(Release), TY_PAIR(AddRef)};
#undef QRM_PAIR
#undef TY_PAIR

template <size_t N> constexpr size_t PairCount(const ZIBProcPair (&)[N]) { return N; }
// These checks compare the number of rows with the slot lists. They do not notice two rows that
// have changed places, so the order must be kept by hand.
static_assert(PairCount(kQRMDisplayListPairs) == QRMDisplayListSlot::kCount);
static_assert(PairCount(kQRMPortPairs) == QRMPortSlot::kCount);
static_assert(PairCount(kQRMRasterPairs) == QRMRasterSlot::kCount);
static_assert(PairCount(kQRMImagePairs) == QRMImageSlot::kCount);
static_assert(PairCount(kTYFontSetPairs) == TYFontSetSlot::kCount);
static_assert(PairCount(kTYBasePairs) == TYBaseSlot::kCount);

CZIBInterface gQRMObject{"QRMObjectInterface", kQRMObjectPairs, PairCount(kQRMObjectPairs)};
CZIBInterface gQRMDisplayList{"QRMDisplayListPortInterface", kQRMDisplayListPairs, PairCount(kQRMDisplayListPairs)};
CZIBInterface gQRMPort{"QRMPortInterface", kQRMPortPairs, PairCount(kQRMPortPairs)};
CZIBInterface gQRMRaster{"QRMRasterPortInterface", kQRMRasterPairs, PairCount(kQRMRasterPairs)};
CZIBInterface gQRMImage{"QRMImageInterface", kQRMImagePairs, PairCount(kQRMImagePairs)};
CZIBInterface gQRMNewColorSpace{"QRMNewColorSpaceInterface", kQRMNewColorSpacePairs,
                                PairCount(kQRMNewColorSpacePairs)};
CZIBInterface gQRMNewImage{"QRMNewImageInterface", kQRMNewImagePairs, PairCount(kQRMNewImagePairs)};
CZIBInterface gQRMNewRasterPort{"QRMNewRasterPortInterface", kQRMNewRasterPortPairs,
                                PairCount(kQRMNewRasterPortPairs)};
CZIBInterface gQRMColorProfile{"QRMColorProfileInterface", kQRMColorProfilePairs, PairCount(kQRMColorProfilePairs)};
CZIBInterface gTYFontSet{"TYFontSetInterface", kTYFontSetPairs, PairCount(kTYFontSetPairs)};
CZIBInterface gTYBase{"TYBaseInterface", kTYBasePairs, PairCount(kTYBasePairs)};

// Turns both kinds of failure, an answer of false and a strict lookup's exception, into null. This
// lets the noexcept release functions use it.
CZIBInterface* Current(CZIBInterface& table) {
  try {
    return table.Fetch() ? &table : nullptr;
  } catch (...) {
    return nullptr;
  }
}

// Slots of kQRMObjectPairs, in the same order as its rows.
enum { kQRMAddRef, kQRMRelease, kQRMKind };

} // namespace

// These functions answer the table as it stands, without fetching it, so the caller has to call
// Fetch or Require before using a procedure.
CZIBInterface& QRMObjectInterface() { return gQRMObject; }
CZIBInterface& QRMDisplayListPortInterface() { return gQRMDisplayList; }
CZIBInterface& QRMPortInterface() { return gQRMPort; }
CZIBInterface& QRMRasterPortInterface() { return gQRMRaster; }
CZIBInterface& QRMImageInterface() { return gQRMImage; }
CZIBInterface& TYFontSetInterface() { return gTYFontSet; }
CZIBInterface& TYBaseInterface() { return gTYBase; }

// Unlike the functions above, these fetch the table and answer null when it is not current, so the
// result can be used as soon as it has been tested.
CZIBInterface* GetQRMDisplayListPortProcs() { return Current(gQRMDisplayList); }
CZIBInterface* GetQRMPortProcs() { return Current(gQRMPort); }
CZIBInterface* GetQRMRasterPortProcs() { return Current(gQRMRaster); }
CZIBInterface* GetQRMImageProcs() { return Current(gQRMImage); }
CZIBInterface* GetTYFontSetProcs() { return Current(gTYFontSet); }
CZIBInterface* GetTYBaseProcs() { return Current(gTYBase); }

void ThrowIfQRMError(int32_t code) {
  if (code == 0)
    return;
  // Lack of memory becomes std::bad_alloc, as in ThrowZIBError. Other codes are carried as the
  // error's identifier, where the catcher can read them.
  if (code == plat::zib::kQRMOutOfMemory)
    ThrowBadAlloc();
  throw CZIBError("graphics manager error", "QRM", code);
}

CQRMObjectBase& CQRMObjectBase::operator=(CQRMObjectBase&& other) noexcept {
  // Without this test, assigning an object to itself would release what it holds. Otherwise the
  // old object is released and the other side emptied by Detach, so that one owner remains.
  if (this != &other) {
    ReleaseObject();
    fObject = other.Detach();
  }
  return *this;
}

void CQRMObjectBase::ReleaseObject() noexcept {
  // Detached first, so the wrapper is empty even when the interface has gone and the release
  // cannot be made.
  QRMObject o = Detach();
  if (!o)
    return;
  if (CZIBInterface* table = Current(gQRMObject))
    table->Get<plat::zib::qrmprocs::Release>(kQRMRelease)(o);
}

namespace {
// Calls the table's first procedure, which takes the address of the result after its other
// arguments. NewQRMImage, for instance, passes four values and then &made. The result is wrapped
// only after the error code has been checked, so a failed call yields no owner.
template <class F, class... A> CQRMObjectBase Make(CZIBInterface& table, A... args) {
  table.Require();
  QRMObject made = nullptr;
  ThrowIfQRMError(table.Get<F>(0)(args..., &made));
  return CQRMObjectBase(made);
}
} // namespace

CQRMObjectBase NewQRMColorSpace(int32_t family, uint32_t flags) {
  return Make<plat::zib::qrmprocs::NewColorSpace>(gQRMNewColorSpace, family, flags);
}
CQRMObjectBase NewQRMImage(QRMColorSpace space, const int32_t* bounds, int32_t bitsPerPixel,
                           QRMColorProfile profile) {
  return Make<plat::zib::qrmprocs::NewImage>(gQRMNewImage, space, bounds, bitsPerPixel, profile);
}
CQRMObjectBase NewQRMRasterPort(QRMImage image) {
  return Make<plat::zib::qrmprocs::NewRasterPort>(gQRMNewRasterPort, image);
}
CQRMObjectBase NewQRMDisplayListPort(ZIBContainer stream, uint32_t options) {
  return Make<plat::zib::qrmprocs::NewDisplayListPort>(gQRMDisplayList, stream, options);
}
CQRMObjectBase NewQRMColorProfile(int32_t intent, plat::colour::YCX_Profile profile, int32_t blackPoint, bool flag) {
  return Make<plat::zib::qrmprocs::NewColorProfile>(gQRMColorProfile, intent, profile, blackPoint, flag);
}

TYFontSet NewTYFontSet(int32_t kind) {
  gTYFontSet.Require();
  TYFontSet set = nullptr;
  // This procedure takes the address of the result first and the kind second, the reverse of what
  // Make passes, so it is called directly.
  ThrowIfQRMError(gTYFontSet.Get<plat::zib::typrocs::NewFontSet>(TYFontSetSlot::kNewFontSet)(&set, kind));
  if (set) {
    gTYBase.Require();
    // An answer of 0 from Check turns the result into null, so callers have to expect a null set
    // even though no exception was thrown.
    if (gTYBase.Get<plat::zib::typrocs::Check>(TYBaseSlot::kCheck)(set) == 0)
      set = nullptr; // not one of the engine's: nothing to release
  }
  return set;
}

void ReleaseTYFontSet(TYFontSet set) noexcept {
  if (!set)
    return;
  // The set is released through the base interface, not the one that created it. When that
  // interface is not current, nothing is called.
  if (CZIBInterface* table = Current(gTYBase))
    table->Get<plat::zib::typrocs::Release>(TYBaseSlot::kRelease)(set);
}

} // namespace ZIB_T_MT
