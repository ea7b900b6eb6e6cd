//===- core/cacheexport/tests/HiddenPairCount.cpp ----------------===//
//
// Counts the entries of a folder's hidden pair for the node tests, whose
// node-layer headers cannot sit beside the folder cache's.
//
//===----------------------------------------------------------------------===//
#include <string>

#include "core/foldercache/FolderCache.h"

namespace KelvraCore::test {

int HiddenPairEntryCount(const std::string& folder) {
  TFolderCacheRef cache(new TFolderCache(Tarvo::CString::FromUTF8(folder + "/.KelvraCache"),
                                         Tarvo::CString::FromUTF8(folder + "/.KelvraCacheT"),
                                         Tarvo::CString::FromUTF8(folder), true));
  cache->Load();
  return cache->IsEnabled() ? cache->GetEntryCount() : -1;
}

} // namespace KelvraCore::test
