//===- core/extensions/CorePreferences.h - Settings the core reads --------===//
//
// Process-wide settings that the application shell copies from the user's
// preferences and that the core reads while it computes infosets: the
// preview size, high-quality thumbnails, keeping full-size images, the
// node-cache threshold, the processing size limit, the local-cache switch,
// the thumbnail cache's size limit, whether queued warnings are shown and
// the filter criteria that file-system folders offer. They are plain values behind accessors,
// so the core depends on no preferences code.
//
// Threads: setters run on the main thread, getters on any thread. Each
// scalar is an atomic read and written with relaxed order (a getter sees
// the old or the new value); the filter list is replaced and copied under
// one lock.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_EXTENSIONS_COREPREFERENCES_H
#define CORE_EXTENSIONS_COREPREFERENCES_H

#include <cstdint>
#include <vector>

#include "framework/text/CString.h"

namespace KelvraCore {

/// One filter that the filter panel offers.
struct FilterDescription {
  Tarvo::CString name;
  Tarvo::CString displayName;
  Tarvo::CString xmpNamespace;
  Tarvo::CString xmpProperty;
  Tarvo::CString infosetMember;
  bool isExclusive = false;
  std::vector<Tarvo::CString> closedValueList;
  int32_t filterType = 0;
};

/// Pixels on the longer side; 1024 until set.
void SetPreviewSize(unsigned long size);
unsigned long GetPreviewSize();
/// True until set.
void SetHighQualityThumbnails(bool on);
bool GetHighQualityThumbnails();
/// Whether full-size images are kept in the cache; true until set.
void SetPersistFullsizeFlag(bool on);
bool GetPersistFullsizeFlag();

/// The number of nodes above which the node model starts purging; 4000
/// until set.
void SetNodeCacheThreshold(uint32_t count);
uint32_t GetNodeCacheThreshold();
/// Back to 4000.
void ResetNodeCacheThreshold();

/// The largest file, in bytes, that the core decodes; 400 MiB until set.
void SetProcessingSizeLimit(int64_t bytes);
int64_t GetProcessingSizeLimit();

/// Whether caches are kept beside the folders they describe; false until
/// set.
void SetUseLocalCaches(bool on);
bool GetUseLocalCaches();
/// The number of thumbnails the cache keeps; 100000 until set.
void SetCacheSizeLimit(uint32_t count);
uint32_t GetCacheSizeLimit();

/// Whether warnings the core queues for the user are shown; true until
/// cleared (the user may silence them for the run).
void SetShowQueuedWarnings(bool on);
bool GetShowQueuedWarnings();

/// Replaces the whole list.
void SetFilterCriteria(const std::vector<FilterDescription>& criteria);
/// A copy of the current list.
std::vector<FilterDescription> GetFilterCriteria();

/// The raw-format handler's two non-raw-handling options as read at core
/// start-up; non-zero reads true.
bool GetFirstNonRawHandlingFlag();
bool GetSecondNonRawHandlingFlag();

} // namespace KelvraCore

#endif
