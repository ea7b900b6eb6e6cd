//===- core/cacheexport/CacheExportRegistration.h - Export worker -===//
//
// Installs the export thread as the controller's cache-export worker
// (core/services/CacheJobAccess.h). The core's start-up calls it once,
// before the first export is handed out; without it queued exports are
// dropped when they run.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SERVICES_CACHEEXPORT_CACHEEXPORTREGISTRATION_H
#define CORE_SERVICES_CACHEEXPORT_CACHEEXPORTREGISTRATION_H

namespace KelvraCore {

void RegisterCacheExportWorker();

} // namespace KelvraCore

#endif
