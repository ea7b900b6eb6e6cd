//===- core/services/StoreUpdater.h - Jobs that write cache elements ------===//
//
// A StoreUpdater carries one cache element to its persist operation on a
// controller thread: the element records what is pending as store-update
// flags and keeps a reference to its one job until persisting finds no
// flags left. The persist operation itself (the database row and the
// renditions) belongs to the cache element, a layer above, and is reached
// through StoreUpdateCalls, which that layer installs at start-up.
//
// ScheduleStoreUpdate is the scheduling half of the cache element's
// ScheduleStoreUpdate: the element calls it under its own mutex with its
// pending flags and job reference, so the lock order is element, then the
// store-update manager, then its queue. The job's own mutex is taken
// alone.
//
// (The updater once held its element weakly; here the job holds the
// element strongly until it runs or is cancelled, and the counts are
// lowered through StoreUpdateManager::DropPendingPreview and
// DropPendingFullsize.)
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SERVICES_STOREUPDATER_H
#define CORE_SERVICES_STOREUPDATER_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "core/services/JobManagers.h"
#include "core/services/ManagedJob.h"
#include "framework/support/CMutex.h"

namespace KelvraCore {

class CacheElement;

/// Store-update flags this layer looks at; the others pass through.
enum StoreUpdateFlags : uint32_t {
  kStoreUpdateDelete = 0x20,
  kStoreUpdatePreview = 0x40,
  kStoreUpdateFullsize = 0x100,
};

/// Installed once by the cache layer. A null persist does nothing.
struct StoreUpdateCalls {
  /// CacheElement::Persist: writes what the pending flags name; may throw.
  void (*persist)(const boost::shared_ptr<CacheElement>& element) = nullptr;
  /// CacheElement::WriteToStoreTogether: as persist for each element, in
  /// order, new records written in one statement; may throw. Null: each
  /// element is persisted alone.
  void (*persistTogether)(const std::vector<boost::shared_ptr<CacheElement>>& elements) = nullptr;
  /// What the element's update is to StoreUpdateManager::Hold: a write
  /// of an existing record, of a new one with its item content, or of a
  /// new one whose item content is not marked yet. Null: all are writes
  /// of existing records.
  enum class RecordWrite { kExisting, kNewReady, kNewWaiting };
  RecordWrite (*recordWriteOf)(const boost::shared_ptr<CacheElement>& element) = nullptr;
};
const StoreUpdateCalls& GetStoreUpdateCalls();
void SetStoreUpdateCalls(const StoreUpdateCalls& calls);

class StoreUpdater : public ManagedJob {
public:
  /// Priority 1, kind 0; queued by manager (null: the controller's store
  /// update manager, when there is a controller).
  explicit StoreUpdater(const boost::shared_ptr<CacheElement>& element, StoreUpdateManager* manager = nullptr);
  ~StoreUpdater() override = default;

  /// Takes the element out of the job and persists it; a job already
  /// taken does nothing. The updates queued behind it (up to
  /// kMostWrittenTogether in all) are taken from the queue and written
  /// with it, unless the queue is paused; while the queue is held, an
  /// existing record's update takes only existing records' updates along
  /// (StoreUpdateManager::Hold). Exceptions of persist reach the caller.
  void Run() override;
  static constexpr size_t kMostWrittenTogether = 64;
  /// Takes the element out of the job and leaves the queue; a job already
  /// taken is left alone.
  void Cancel() override;
  /// The element while the job still holds it.
  boost::shared_ptr<CacheElement> GetElement();

private:
  StoreUpdateManager* Manager() const;

  Tarvo::CMutex fMutex;
  boost::shared_ptr<CacheElement> fElement;
};

/// The scheduling of one store-update request for element, run under the
/// element's mutex. pending and job are the element's own fields. A
/// request of exactly kStoreUpdateDelete cancels a pending job (lowering
/// the counts the pending flags held) and answers true: the caller then
/// forgets the record and the image files. Any other request makes and
/// queues a job when there is none, counts a preview or full-size image
/// not yet pending, ORs the request into pending and answers false.
bool ScheduleStoreUpdate(StoreUpdateManager& manager, const boost::shared_ptr<CacheElement>& element,
                         uint32_t request, uint32_t& pending, ManagedJobRef& job);

} // namespace KelvraCore

#endif
