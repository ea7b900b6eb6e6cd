//===- formats/handlers/pdf/KobrelBinding.cpp - Reaching the PDF engine ---===//

#include "formats/handlers/pdf/KobrelBinding.h"

#include <dlfcn.h>
#include <pthread.h>

#include <mutex>

#include "formats/handlers/pdf/KobrelBindingTesting.h"
#include "platform/app/PlatBundle.h"

using kobrel::HFT;
using kobrel::HFTRecord;

namespace Velmira {

// Loads the PDF engine with dlopen, starts it on a thread and fills that thread's record with the
// function tables other code calls through. A start runs the exported entry points, has the
// library make the thread's storage, then bootstraps: the Core table comes first, and the other
// tables are looked up through it. Calls then go through KobrelEntry, which turns a missing table
// or entry into an exception that the start and stop code catches. The loaded library and the
// count of started threads are shared by the whole process, while records belong to threads.
kobrel::TaskStorageIndex gHFTAddrs = {0, 0};

namespace {

constexpr int32_t kNotFound = 0x40000001;
// Newest first: GetRequestedHFT stops at the first entry older than the version asked for, so the
// descending order must be kept.
constexpr unsigned long kFallbackVersions[] = {0x50001, 0x50000, 0x40005, 0x40000, 0x20003, 0x20002, 0x20001};

std::mutex gPathLock;
std::string gLibraryPath;  // empty: the frameworks folder's
void* kobrelBundle = nullptr; // the loaded library while any thread has it started
int gStartedThreads = 0;      // under the PDF handler's mutex

thread_local void* tStartArguments[2] = {nullptr, nullptr};

void* Symbol(const char* name) { return kobrelBundle ? ::dlsym(kobrelBundle, name) : nullptr; }

int32_t StartLibrary(void* arguments) {
  using InitFriends = int32_t (*)(void*, void*);
  auto start = reinterpret_cast<InitFriends>(Symbol("KobrelInitFriends"));
  if (start == nullptr)
    return kNotFound;
  void** pair = static_cast<void**>(arguments);
  return start(pair[0], pair[1]);
}

HFT GetCoreTable() {
  auto get = reinterpret_cast<HFT (*)()>(Symbol("KobrelGetCoreHFT"));
  return get ? get() : nullptr;
}

// Zero means failure here, the reverse of StartLibrary, so a missing symbol also reports as a
// failed allocation.
int32_t MakeThreadData(kobrel::TaskStorageIndex* index, size_t size) {
  auto make = reinterpret_cast<int32_t (*)(kobrel::TaskStorageIndex*, size_t)>(Symbol("KobrelInitThreadLocalData"));
  return make ? make(index, size) : 0;
}

kobrel::Atom AtomOf(const char* name) { return KobrelCall<kobrel::Atom>(kCoreHFT, 5, name); }

HFT CoreTable(kobrel::Atom atom, unsigned long version) {
  return KobrelCall<HFT>(kCoreHFT, 10, atom, uintptr_t(version));
}

intptr_t TableVersion(HFT table) { return KobrelCall<intptr_t>(kOmbrelSupportHFT, 103, table); }

// Also runs after a failed start, where the count keeps the library loaded for other threads.
// Clearing the handle makes the next start load it again.
void UnloadWhenUnused() {
  if (gStartedThreads == 0 && kobrelBundle != nullptr) {
    ::dlclose(kobrelBundle);
    kobrelBundle = nullptr;
  }
}

} // namespace

// Takes effect at the next load; a library already loaded stays in use.
void SetKobrelLibraryPath(const std::string& path) {
  std::lock_guard<std::mutex> guard(gPathLock);
  gLibraryPath = path;
}

std::string KobrelLibraryPath() {
  std::lock_guard<std::mutex> guard(gPathLock);
  return gLibraryPath.empty() ? plat::app::MainBundle().frameworks + "/libkobrel.so" : gLibraryPath;
}

int KobrelStartedThreads() { return gStartedThreads; }

namespace kobrel_detail {
// The calling thread's record as the tests set it (KobrelBindingTesting.cpp).
thread_local HFTRecord* tTestRecord = nullptr;
} // namespace kobrel_detail

HFTRecord* GetHFTLocations() {
  if (kobrel_detail::tTestRecord != nullptr)
    return kobrel_detail::tTestRecord;
  if (!gHFTAddrs.made)
    return nullptr;
  return static_cast<HFTRecord*>(::pthread_getspecific(pthread_key_t(gHFTAddrs.key)));
}

// Only a negative entry is refused by number, since a table carries no length here; callers must
// pass an entry the table has.
void* KobrelEntry(int table, int entry) {
  HFTRecord* record = GetHFTLocations();
  if (record == nullptr || table < 0 || table >= kobrel::kHFTPairCount || record->pairs[table].table == nullptr ||
      entry < 0)
    throw _miExceptionInfo{0};
  void* function = record->pairs[table].table[entry];
  if (function == nullptr)
    throw _miExceptionInfo{0};
  return function;
}

void miThrowExceptionToHandler() { throw _miExceptionInfo{0}; }

KobrelSequence::KobrelSequence() {
  KobrelCall<void>(kCoreHFT, 2, int32_t(0), &miThrowExceptionToHandler);
}

KobrelSequence::~KobrelSequence() {
  if (fOpen) {
    // An exception leaving a destructor would terminate the program, so an error raised while
    // ending the sequence is dropped.
    try {
      KobrelCall<void>(kCoreHFT, 4);
    } catch (...) {
    }
  }
}

void KobrelSequence::Complete() {
  if (fOpen) {
    // Cleared before the call, so that if entry 3 throws, the destructor does not end the sequence
    // a second time with entry 4.
    fOpen = false;
    KobrelCall<void>(kCoreHFT, 3);
  }
}

void KobrelSequence::Fail() {
  if (fOpen) {
    fOpen = false;
    KobrelCall<void>(kCoreHFT, 4);
  }
}

int16_t GetRequestedHFT(const char* name, unsigned long version, unsigned long* gotVersion, HFT* table) {
  *gotVersion = 0;
  *table = nullptr;
  const kobrel::Atom atom = AtomOf(name);
  HFTRecord* record = GetHFTLocations();
  HFT unversioned = nullptr;
  // TableVersion calls through the OmbrelSupport table, so this route is taken only once the
  // record holds that table at 0x60000 or later.
  if (record != nullptr && record->pairs[kOmbrelSupportHFT].version >= 0x60000) {
    HFT t = CoreTable(atom, version);
    if (t != nullptr) {
      const intptr_t v = TableVersion(t);
      if (v != -1) {
        *table = t;
        *gotVersion = (unsigned long)v;
        return v != 0 ? 1 : 0;
      }
      // A version of -1 leaves the table unidentified; it is kept as a last resort while the known
      // versions are tried.
      unversioned = t;
    }
  }
  for (unsigned long entry : kFallbackVersions) {
    // A request for 0x40000 tries 0x50001, 0x50000, 0x40005 and 0x40000, then stops at 0x20003. A
    // request for 0x60000 stops at once.
    if (entry < version)
      break;
    if (HFT t = CoreTable(atom, entry)) {
      *table = t;
      *gotVersion = entry;
      return 1;
    }
  }
  if (version > kFallbackVersions[0] && unversioned != nullptr) {
    *table = unversioned;
    *gotVersion = 0x50001;
    return 1;
  }
  return 0;
}

int32_t KobrelInitCommon(void* startArguments, const KobrelInitOps* ops, long threadDataSize) {
  const int32_t started = ops->start(startArguments);
  if (started != 0)
    return started;
  if (ops->makeThreadData(&gHFTAddrs, size_t(threadDataSize)) == 0)
    return 1;
  HFTRecord* record = GetHFTLocations();
  if (record == nullptr)
    return 1;
  // Must precede every lookup below, because AtomOf and CoreTable call through this pair.
  record->pairs[kCoreHFT] = {ops->getCoreTable(), 0x20000};
  if (record->pairs[kCoreHFT].table == nullptr)
    return 1;

  HFT support = CoreTable(AtomOf("OmbrelSupport"), 0x60000);
  record->pairs[kOmbrelSupportHFT].table = support;
  if (support != nullptr) {
    record->pairs[kOmbrelSupportHFT].version = 0x60000;
    record->pairs[kOmbrelSupportHFT].version = uintptr_t(TableVersion(support));
  }

  struct Wanted {
    int pair;
    const char* name;
    unsigned long version;
  };
  // Order matters for the first two rows: they replace the bootstrap tables, and the later lookups
  // run through the replacements.
  static const Wanted wanted[] = {
      {kOmbrelSupportHFT, "OmbrelSupport", 0x80000}, {kCoreHFT, "Core", 0x50000},
      {kKobrelLibraryHFT, "KobrelLibrary", 0x60000}, {kCosHFT, "Cos", 0x60000},
      {kPDModelHFT, "PDModel", 0x60000},             {kPDFEditWriteHFT, "PDFEditWrite", 0x60000},
      {kPDFEditReadHFT, "PDFEditRead", 0x60000},     {kPDSysFontHFT, "PDSysFont", 0x40000},
      {kPagePDEContentHFT, "PagePDEContent", 0x60000}, {kPDSWriteHFT, "PDSWrite", 0x60000},
      {kPDSReadHFT, "PDSRead", 0x60000},             {kZQExtraHFT, "ZQExtra", 0x60000},
      {kPDMetadataHFT, "PDMetadata", 0x60000},
  };
  for (const Wanted& w : wanted) {
    unsigned long got = 0;
    HFT table = nullptr;
    if (!GetRequestedHFT(w.name, w.version, &got, &table))
      return 1;
    record->pairs[w.pair] = {table, got};
  }
  return 0;
}

// The record's first word is the stop function, which receives the record itself as its argument.
void KobrelTermCommon(void* record) {
  auto stop = *static_cast<void (**)(void*)>(record);
  if (stop != nullptr)
    stop(record);
}

int32_t KobrelInitAndLoadFriendsHFT(void* startRecord, void* startData) {
  if (kobrelBundle == nullptr) {
    const std::string path = KobrelLibraryPath();
    kobrelBundle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (kobrelBundle == nullptr)
      return kNotFound;
  }
  // Stays in force when either required symbol is missing from the library.
  int32_t status = kNotFound;
  try {
    if (Symbol("KobrelGetCoreHFT") != nullptr && Symbol("KobrelInitThreadLocalData") != nullptr) {
      tStartArguments[0] = startRecord;
      tStartArguments[1] = startData;
      static const KobrelInitOps ops = {&StartLibrary, &GetCoreTable, &MakeThreadData};
      status = KobrelInitCommon(tStartArguments, &ops, long(sizeof(HFTRecord)));
      if (status == 0) {
        HFTRecord* record = GetHFTLocations();
        unsigned long got = 0;
        HFT table = nullptr;
        // These two are fetched only after the common start succeeded, which also guarantees a
        // non-null record. Missing either one turns the success into kNotFound.
        for (int pair : {int(kKobrelPrivHFT), int(kPDFEditPrivateHFT)}) {
          if (!GetRequestedHFT(pair == kKobrelPrivHFT ? "KobrelPriv" : "PDFEditPrivate", 0x50000, &got, &table)) {
            status = kNotFound;
            break;
          }
          record->pairs[pair] = {table, got};
        }
      }
    }
  } catch (const _miExceptionInfo&) {
    status = 1;
  }
  // Counted only when everything succeeded, so a failed start must not be paired with a stop.
  if (status == 0)
    ++gStartedThreads;
  else
    UnloadWhenUnused();
  return status;
}

void KobrelTermAndUnloadFriendsHFT() {
  try {
    // If this entry is missing, the exception skips the stop call, but the thread is still
    // uncounted below.
    void* stop = KobrelEntry(kKobrelPrivHFT, 24);
    void* record[1] = {stop};
    KobrelTermCommon(record);
  } catch (const _miExceptionInfo&) {
  }
  if (gStartedThreads > 0)
    --gStartedThreads;
  // Comes after the stop call, whose code lives in the library being unloaded.
  UnloadWhenUnused();
}

} // namespace Velmira
