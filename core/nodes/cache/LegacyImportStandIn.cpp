//===- core/nodes/cache/LegacyImportStandIn.cpp - Services of the import --===//

#include "core/nodes/cache/LegacyImportStandIn.h"

#include <atomic>

namespace KelvraCore {
inline namespace legacy_import_standin {

namespace {
LabelsAndRatingsFile gDefaultLabels;
std::atomic<LabelsAndRatingsFile*> gLabels{nullptr};
std::atomic<PageLayoutIngredientsReader> gReader{nullptr};
} // namespace

LabelsAndRatingsFile& LabelsAndRatingsFile::GetInstance() {
  LabelsAndRatingsFile* labels = gLabels.load();
  return labels ? *labels : gDefaultLabels;
}

void LabelsAndRatingsFile::SetInstance(LabelsAndRatingsFile* instance) { gLabels.store(instance); }

int32_t ReadPageLayoutIngredients(const Tarvo::CString& path, bool& hasIngredients) {
  hasIngredients = false;
  PageLayoutIngredientsReader reader = gReader.load();
  return reader ? reader(path, hasIngredients) : 0;
}

void SetPageLayoutIngredientsReader(PageLayoutIngredientsReader reader) { gReader.store(reader); }

} // namespace legacy_import_standin
} // namespace KelvraCore
