//===- core/nodes/cache/LegacyImportStandIn.h - Labels of the import ------===//
//
// STAND-IN until search and collections land the labels-and-ratings file
// of folders: the least the import of legacy folder-cache entries calls of
// it (its instance, SetRating and SetLabel). It lives in an inline
// namespace of its own, so it never links in place of the real one.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_NODES_CACHE_LEGACYIMPORTSTANDIN_H
#define CORE_NODES_CACHE_LEGACYIMPORTSTANDIN_H

#include <cstdint>

#include "framework/text/CString.h"

namespace KelvraCore {
inline namespace legacy_import_standin {

/// Records ratings and labels of files in their folder's labels-and-ratings
/// data. The default instance records nothing; tests install their own.
class LabelsAndRatingsFile {
public:
  virtual ~LabelsAndRatingsFile() = default;
  static LabelsAndRatingsFile& GetInstance();
  /// Installs (or with null removes) the instance; not owned.
  static void SetInstance(LabelsAndRatingsFile* instance);
  /// An empty file argument does nothing.
  virtual void SetRating(const Tarvo::CString& file, int32_t rating) { (void)file, (void)rating; }
  virtual void SetLabel(const Tarvo::CString& file, const Tarvo::CString& label) {
    (void)file, (void)label;
  }
};

} // namespace legacy_import_standin
} // namespace KelvraCore

#endif
