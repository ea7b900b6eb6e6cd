//===- core/services/ManagerStandIns.cpp - Managers of other subsystems ---===//

#include "core/services/ManagerStandIns.h"

namespace KelvraCore {

// MetadataWriteJobManager -------------------------------------------------------------

MetadataWriteJobManager* MetadataWriteJobManager::GetInstance() {
  static MetadataWriteJobManager* const sInstance = new MetadataWriteJobManager();
  return sInstance;
}

} // namespace KelvraCore
