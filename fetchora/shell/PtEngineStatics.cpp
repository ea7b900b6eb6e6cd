// PtEngineStatics.cpp - the engine's and object cache's process-wide objects with their initial values.
#include "fetchora/shell/PtEngineStatics.h"

#include "fetchora/ptplatform/public/includes/PtPlatform.h"

#include <mutex>

// Defines the locks, slots, thread counts and message texts that the engine and its object cache
// share. Both pool sizes come from one helper that rounds one and a half times the processor count
// up in integer arithmetic: 3 processors give 10 / 2 = 5, and 4 give 13 / 2 = 6. The message texts
// start as UTF-8 and are converted one at a time, under a lock, when first asked for.
int PtDefaultPoolThreadCount()
{
  return (3 * PtProcessorCount() + 1) / 2;
}

const char* const XqvExString::kTexts[XqvExString::kCount] = {
    "Existing Cache file is unsupported or corrupt!",
    "Cachable failied to Verify -- not inserted into cache!",
    "Factory Class for the specified type Not Found!",
    "Asynchronous File Entry Read I//O Operation Failed!",
    "Asynchronous File Entry Write I//O Operation Failed!",
    "Asynchronous File Extent Write I//O Operation Failed!",
    "Asynchronous File Entry Header Write I//O Operation Failed!",
    "Asynchronous File Extent Header Write I//O Operation Failed!",
    "Asynchronous File Delete Header Write I//O Operation Failed!",
};

PtConstString ExStrVec[XqvExString::kCount];

const unsigned short* XqvExString::getString(int i)
{
  if (i < 0 || i >= kCount)
    return nullptr;
  // Filled on first use by whichever cache thread asks first.
  static std::mutex lock;
  std::lock_guard<std::mutex> guard(lock);
  // An entry is assigned only while it is empty, so a pointer handed out earlier stays valid when
  // the same text is asked for again.
  if (ExStrVec[i].isEmpty())
    ExStrVec[i] = PtConstString(kTexts[i]);
  return ExStrVec[i].ucs2();
}

// Computed by a call during start-up, so a static initialiser in another source file may still
// read 0 here.
const int XqvWorkPool::ThreadCount = PtDefaultPoolThreadCount();
PtMutex XqvWorkPool::Mutex_;

PtMutex XqvSerializeReceiverStatics::g_Lock_;
std::bitset<4> XqvSerializeReceiverStatics::g_InUse_{0xF};
XqvSerializeReceiver* XqvSerializeReceiverStatics::g_Slots_[4] = {};

PtMutex XqvCacheManagerStatics::Lock_;
PtMutex XqvFileReceiverBaseStatics::g_IOMutex;

PtSemaphore sQuickTimeSemaphore(0);
PtMutex sQuickTimeMutexLock;
PtMutex g_ImageLock;
PtMutex g_cacheLock;
std::string ObjectType;

PtMutex PtImageThumbnailGeneratorStatics::g_genLock_;

const int PtBackgroundPool::ThreadCount = PtDefaultPoolThreadCount();
PtMutex PtBackgroundPool::Mutex_;
