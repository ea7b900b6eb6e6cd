//===- core/services/ManagerStandIns.h - Managers of other subsystems -----===//
//
// STAND-IN: the job manager of another subsystem that the controller
// schedules, reduced to the queue and the calls its scheduling and counts
// make, until it lands:
//
//   FSSearchManager          waits for the file-system searches of the
//                            search and collections layer.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SERVICES_MANAGERSTANDINS_H
#define CORE_SERVICES_MANAGERSTANDINS_H

#include "core/services/JobManagers.h"

namespace KelvraCore {

class FSSearchManager : public QueuedJobManager {};

} // namespace KelvraCore

#endif
