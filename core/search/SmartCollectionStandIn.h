//===- core/search/SmartCollectionStandIn.h - Saved searches as collections ===//
//
// STAND-IN until smart collections land (the saved-search file, its
// search node and icon): the least the collections root needs to list a
// ".collection" file and rename it. Its node is a container named after
// the file, with no children.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SEARCH_SMARTCOLLECTIONSTANDIN_H
#define CORE_SEARCH_SMARTCOLLECTIONSTANDIN_H

#include "core/search/Collections.h"

namespace KelvraCore {

class SmartCollectionModel : public CollectionBaseModel {
public:
  explicit SmartCollectionModel(const Tarvo::CString& uri);
  Tarvo::CString SetName(const Tarvo::CString& name) override;
  void RefreshImmediate(const CacheElementRef& element) override;

private:
  const Tarvo::CString fFilePath;
};

} // namespace KelvraCore

#endif
