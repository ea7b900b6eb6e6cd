// PtEngineStatics.h - process-wide locks, counts and texts of the download engine and its object cache.
//
// The plain data only: the request lists, bucket flags and lookup maps of
// the two work pools, the pending-image and key maps come with the engine
// and are typed there. Everything here exists before main and is destroyed
// after it.
#ifndef FETCHORA_SHELL_PTENGINESTATICS_H
#define FETCHORA_SHELL_PTENGINESTATICS_H

#include "fetchora/ptplatform/public/includes/PtMutex.h"
#include "fetchora/ptplatform/public/includes/PtSemaphore.h"
#include "fetchora/shell/PtConstString.h"

#include <bitset>
#include <string>

// One and a half times PtProcessorCount, rounded up.
int PtDefaultPoolThreadCount();

// The object cache's message texts by index 0 to 8.
class XqvExString {
public:
  enum { kCount = 9 };
  // Entry i as UTF-16, made on first use; null outside 0..8. Safe on any
  // thread; the text lives until the process ends.
  static const unsigned short* getString(int i);
  // The UTF-8 source texts.
  static const char* const kTexts[kCount];
};
extern PtConstString ExStrVec[XqvExString::kCount];

// The object cache's work pool.
struct XqvWorkPool {
  static const int ThreadCount;
  static PtMutex Mutex_;
};

// The object cache's serialising receivers: four slots, all free at start.
class XqvSerializeReceiver;
struct XqvSerializeReceiverStatics {
  static PtMutex g_Lock_;
  static std::bitset<4> g_InUse_;
  static XqvSerializeReceiver* g_Slots_[4];
};

struct XqvCacheManagerStatics {
  static PtMutex Lock_;
};

struct XqvFileReceiverBaseStatics {
  static PtMutex g_IOMutex;
};

// The engine's movie access and image locks.
extern PtSemaphore sQuickTimeSemaphore;
extern PtMutex sQuickTimeMutexLock;
extern PtMutex g_ImageLock;
extern PtMutex g_cacheLock;
// The type name given to cached images (empty).
extern std::string ObjectType;

struct PtImageThumbnailGeneratorStatics {
  static PtMutex g_genLock_;
};

// The background thumbnail pool (its start limits the count to 8).
struct PtBackgroundPool {
  static const int ThreadCount;
  static PtMutex Mutex_;
};

#endif
