//===- core/extensions/CorePreferences.cpp - Settings the core reads ------===//

#include "core/extensions/CorePreferences.h"

#include <atomic>
#include <mutex>

#include "core/services/CoreSettings.h"

namespace KelvraCore {

namespace {

// Serves both as the initial value and for ResetNodeCacheThreshold, so the two cannot drift apart.
constexpr uint32_t kDefaultNodeCacheThreshold = 4000;
// The cast makes the multiplication 64-bit. 400 MiB is 419430400 and would fit an int, but a limit
// of 4096 MiB would not.
constexpr int64_t kDefaultProcessingSizeLimit = int64_t(400) * 1024 * 1024;

// The settings are independent of each other. With relaxed order a reader may see the new value of
// one beside the old value of another, so no code may rely on two of them changing together.
std::atomic<unsigned long> gPreviewSize{1024};
std::atomic<bool> gHighQualityThumbnails{true};
std::atomic<bool> gPersistFullsize{true};
std::atomic<uint32_t> gNodeCacheThreshold{kDefaultNodeCacheThreshold};
std::atomic<int64_t> gProcessingSizeLimit{kDefaultProcessingSizeLimit};
std::atomic<bool> gUseLocalCaches{false};
std::atomic<uint32_t> gCacheSizeLimit{100000};
std::atomic<bool> gShowQueuedWarnings{true};

// A local static is built on first use, so the accessors also work during the static
// initialisation of other files.
std::mutex& FilterMutex() {
  static std::mutex mutex;
  return mutex;
}
// Hands out the list itself; the caller must hold FilterMutex for as long as it uses the
// reference.
std::vector<FilterDescription>& Filters() {
  static std::vector<FilterDescription> filters;
  return filters;
}

} // namespace

void SetPreviewSize(unsigned long size) { gPreviewSize.store(size, std::memory_order_relaxed); }
unsigned long GetPreviewSize() { return gPreviewSize.load(std::memory_order_relaxed); }

void SetHighQualityThumbnails(bool on) {
  gHighQualityThumbnails.store(on, std::memory_order_relaxed);
}
bool GetHighQualityThumbnails() { return gHighQualityThumbnails.load(std::memory_order_relaxed); }

void SetPersistFullsizeFlag(bool on) { gPersistFullsize.store(on, std::memory_order_relaxed); }
bool GetPersistFullsizeFlag() { return gPersistFullsize.load(std::memory_order_relaxed); }

void SetNodeCacheThreshold(uint32_t count) {
  gNodeCacheThreshold.store(count, std::memory_order_relaxed);
}
uint32_t GetNodeCacheThreshold() { return gNodeCacheThreshold.load(std::memory_order_relaxed); }
void ResetNodeCacheThreshold() { SetNodeCacheThreshold(kDefaultNodeCacheThreshold); }

void SetProcessingSizeLimit(int64_t bytes) {
  gProcessingSizeLimit.store(bytes, std::memory_order_relaxed);
}
int64_t GetProcessingSizeLimit() { return gProcessingSizeLimit.load(std::memory_order_relaxed); }

void SetUseLocalCaches(bool on) { gUseLocalCaches.store(on, std::memory_order_relaxed); }
bool GetUseLocalCaches() { return gUseLocalCaches.load(std::memory_order_relaxed); }

void SetCacheSizeLimit(uint32_t count) { gCacheSizeLimit.store(count, std::memory_order_relaxed); }
uint32_t GetCacheSizeLimit() { return gCacheSizeLimit.load(std::memory_order_relaxed); }

void SetShowQueuedWarnings(bool on) { gShowQueuedWarnings.store(on, std::memory_order_relaxed); }
bool GetShowQueuedWarnings() { return gShowQueuedWarnings.load(std::memory_order_relaxed); }

void SetFilterCriteria(const std::vector<FilterDescription>& criteria) {
  // Copied before the lock is taken, so the lock covers only a swap. Being declared before the
  // guard, this vector is destroyed after the unlock, and the old list is freed outside the lock
  // too.
  std::vector<FilterDescription> copy(criteria);
  std::lock_guard<std::mutex> hold(FilterMutex());
  Filters().swap(copy);
}

std::vector<FilterDescription> GetFilterCriteria() {
  std::lock_guard<std::mutex> hold(FilterMutex());
  // The returned copy is complete before the guard releases the lock.
  return Filters();
}

bool GetFirstNonRawHandlingFlag() { return GetFirstNonRawHandling() != 0; }
bool GetSecondNonRawHandlingFlag() { return GetSecondNonRawHandling() != 0; }

} // namespace KelvraCore
