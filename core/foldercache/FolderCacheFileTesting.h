//===- core/foldercache/FolderCacheFileTesting.h - Folder cache file faults ===//
//
// How tests make the writes of core/foldercache/FolderCacheFile.h
// fail. Only the tests include it, besides the file that implements it.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SERVICES_FOLDERCACHE_FOLDERCACHEFILETESTING_H
#define CORE_SERVICES_FOLDERCACHE_FOLDERCACHEFILETESTING_H

#include <atomic>

#include "core/foldercache/FolderCacheFile.h"

namespace KelvraCore {

/// When set, every write, length change and extension of a folder cache
/// file first asks hook, and a nonzero answer fails the call with that
/// error (-34 from Extend makes it answer false); null: none.
void SetFolderCacheFaultHookForTesting(FolderCacheFile::FaultHook hook);

/// What the setters above change, which the implementation reads.
extern std::atomic<FolderCacheFile::FaultHook> gFolderCacheFaultHook;

} // namespace KelvraCore

#endif
