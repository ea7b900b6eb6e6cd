//===- core/services/ManagerStandIns.h - Managers of other subsystems -----===//
//
// STAND-IN: the job managers of other subsystems that the controller
// schedules, reduced to the queue and the calls its scheduling and counts
// make, until they land:
//
//   MetadataWriteJobManager  waits for the metadata write jobs of the
//                            file and metadata operators.
//   FSSearchManager          waits for the file-system searches of the
//                            search and collections layer.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SERVICES_MANAGERSTANDINS_H
#define CORE_SERVICES_MANAGERSTANDINS_H

#include <cstdint>

#include "core/services/JobManagers.h"

namespace KelvraCore {

class MetadataWriteJobManager : public QueuedJobManager {
public:
  /// The process-wide manager, made on first use.
  static MetadataWriteJobManager* GetInstance();
};

class FSSearchManager : public QueuedJobManager {};

} // namespace KelvraCore

#endif
