//===- core/search/SearchExtensions.cpp - Searches and collections at start-up ===//

#include "core/search/SearchExtensions.h"

#include "core/search/Collections.h"
#include "core/search/LinkedFiles.h"
#include "core/search/RecentFiles.h"
#include "core/search/SearchModel.h"
#include "core/query/QuerySession.h"
#include "core/services/CoreServiceHooks.h"

namespace KelvraCore {

void RegisterSearchExtensions() {
  FSSearchModel::Register();
  RegisterCollectionHandler();
  RegisterRecentFileExtension();
  RegisterLinkedFilesExtension();
  CoreServiceHooks hooks = GetCoreServiceHooks();
  hooks.pauseCollectionThreads = PauseAllCollectionThreads;
  hooks.renamePathInCollections = RenamePathInAllCollections;
  hooks.refreshRecentFiles = RefreshRecentFileNodes;
  hooks.invalidateLinkedFilesContainers = InvalidateAllLinkedFilesContainers;
  SetCoreServiceHooks(hooks);
}

void UnregisterSearchExtensions() {
  CoreServiceHooks hooks = GetCoreServiceHooks();
  hooks.pauseCollectionThreads = nullptr;
  hooks.renamePathInCollections = nullptr;
  hooks.refreshRecentFiles = nullptr;
  hooks.invalidateLinkedFilesContainers = nullptr;
  SetCoreServiceHooks(hooks);
  UnregisterLinkedFilesExtension();
  UnregisterRecentFileExtension();
  UnregisterCollectionHandler();
  SetQuerySessionModelMaker(nullptr);
}

} // namespace KelvraCore
