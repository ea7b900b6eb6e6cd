//===- core/search/FolderSyncTesting.h - A stand-in volume root -----------===//
//
// How tests give the synchronisation walks of core/search/FolderSync.h a
// volume of their own. Only the tests include it, besides the file that
// implements it.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SEARCH_FOLDERSYNCTESTING_H
#define CORE_SEARCH_FOLDERSYNCTESTING_H

#include <mutex>
#include <string>

#include "core/search/FolderSync.h"

namespace KelvraCore {

/// The walk takes the folder at path for a volume's root, whose "Volumes"
/// folder it never enters; empty (the start) gives back the real volumes.
void SetSyncVolumeRootForTesting(const std::string& path);

/// What the setters above change, which the implementation reads.
extern std::mutex gSyncVolumeRootLock;
extern std::string gSyncVolumeRoot;

} // namespace KelvraCore

#endif
