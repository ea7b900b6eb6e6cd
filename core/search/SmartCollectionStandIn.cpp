//===- core/search/SmartCollectionStandIn.cpp - Saved searches as collections ===//

#include "core/search/SmartCollectionStandIn.h"

#include "core/nodes/cache/CacheElement.h"
#include "core/nodes/cache/InfosetStatus.h"

namespace KelvraCore {

using Tarvo::CString;

// Builds the listing entry of a saved-search file from its path alone: the constructor turns the
// node URI into that path once, and renaming and the immediate refresh both start from it.
SmartCollectionModel::SmartCollectionModel(const CString& uri)
    : CollectionBaseModel(uri), fFilePath(CollectionPathForUri(uri)) {}

CString SmartCollectionModel::SetName(const CString& name) {
  return RenameCollectionFile(fFilePath, name, ".collection");
}

void SmartCollectionModel::RefreshImmediate(const CacheElementRef& element) {
  if (!element)
    return;
  CString name, extension;
  fFilePath.FileNameExtension(name, extension, true);
  element->SetName(name);
  element->SetSortName(name);
  element->SetDisplayPath(fFilePath);
  // Clears all 32 descriptor bits first, so flags from an earlier refresh cannot linger beside the
  // two added next.
  element->RemoveDescriptors(0xFFFFFFFFu);
  element->AddDescriptors(kDescContainer | kDescAssortment);
  element->SetImmediateStatus(Status(GetItemCookie(), kStatusGood));
}

} // namespace KelvraCore
