//===- core/nodes/cache/LegacyImportStandIn.cpp - Labels of the import ----===//

#include "core/nodes/cache/LegacyImportStandIn.h"

#include <atomic>

namespace KelvraCore {
// Hands out one process-wide labels object: the one installed by SetInstance, or a built-in
// default while none is installed.
inline namespace legacy_import_standin {

namespace {
LabelsAndRatingsFile gDefaultLabels;
std::atomic<LabelsAndRatingsFile*> gLabels{nullptr};
} // namespace

LabelsAndRatingsFile& LabelsAndRatingsFile::GetInstance() {
  // Loaded once, so the null test and the dereference see the same pointer even when SetInstance
  // runs in between.
  LabelsAndRatingsFile* labels = gLabels.load();
  return labels ? *labels : gDefaultLabels;
}

void LabelsAndRatingsFile::SetInstance(LabelsAndRatingsFile* instance) { gLabels.store(instance); }

} // namespace legacy_import_standin
} // namespace KelvraCore
