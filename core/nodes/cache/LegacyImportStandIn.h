//===- core/nodes/cache/LegacyImportStandIn.h - Services of the import ----===//
//
// STAND-IN until the labels-and-ratings file of folders and the linked-
// ingredients question of page-layout documents land: the least the
// import of legacy folder-cache entries calls. Replaced by the
// labels-and-ratings file (its instance, SetRating and SetLabel) and by
// reading a page-layout document's XMP with the format handlers and asking
// its metadata for linked ingredients. They live in an inline namespace of
// their own, so they never link in place of the real ones.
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

/// Reads a page-layout document's XMP: the read's result code (0 nothing
/// found; above 1 XMP read) and, when read, whether it names linked
/// ingredients. The default reader finds nothing.
using PageLayoutIngredientsReader = int32_t (*)(const Tarvo::CString& path, bool& hasIngredients);
int32_t ReadPageLayoutIngredients(const Tarvo::CString& path, bool& hasIngredients);
/// Replaces the reader (null: the default again).
void SetPageLayoutIngredientsReader(PageLayoutIngredientsReader reader);

} // namespace legacy_import_standin
} // namespace KelvraCore

#endif
