//===- core/cacheexport/CacheExportRegistration.cpp - Export worker ===//

#include "core/cacheexport/CacheExportRegistration.h"

#include "core/services/CacheJobAccess.h"
#include "core/cacheexport/CacheExportThread.h"

namespace KelvraCore {

namespace {

/// The export thread behind the worker interface.
class ExportThreadWorker final : public CacheExportWorker {
public:
  // The handler is installed during construction, before a caller can start an export, because the
  // thread reads it without a lock when a run ends.
  explicit ExportThreadWorker(std::function<void()> finished) {
    fThread.SetFinishedHandler(std::move(finished));
  }
  void StartExport(const boost::shared_ptr<CacheElement>& element, const NodeList& nodes,
                   bool reportFailures) override {
    fThread.StartExport(element, nodes, reportFailures);
  }
  void RequestCancel() override { fThread.RequestCancel(); }
  bool IsRunning() const override { return fThread.IsRunning(); }
  bool IsBusy() const override { return fThread.IsBusy(); }
  boost::shared_ptr<CacheElement> GetElement() const override { return fThread.GetElement(); }

private:
  // Destroying the worker destroys this member, whose destructor cancels a running export and
  // waits for it.
  CacheExportThread fThread;
};

// Each call allocates a new worker, and nothing here keeps or deletes it.
CacheExportWorker* MakeWorker(std::function<void()> finished) {
  return new ExportThreadWorker(std::move(finished));
}

} // namespace

// Registers only the factory; no thread object exists until it is called.
void RegisterCacheExportWorker() {
  CacheExportCalls calls;
  calls.makeWorker = MakeWorker;
  SetCacheExportCalls(calls);
}

} // namespace KelvraCore
