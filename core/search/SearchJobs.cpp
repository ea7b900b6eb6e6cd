//===- core/search/SearchJobs.cpp - The jobs that run a search ------------===//

#include "core/search/SearchJobs.h"

#include "core/cache/CacheElement.h"
#include "core/cache/InfosetStatus.h"
#include "common/GlobalHaltSignal.h"
#include "core/search/FolderSync.h"
#include "core/search/OsSearch.h"
#include "core/search/SearchModel.h"
#include "core/services/CoreSettings.h"
#include "core/services/KelvraController.h"

namespace KelvraCore {

namespace {

JobManager* SearchManager() {
  KelvraController* controller = GetKelvraController();
  return controller ? controller->GetFSSearchManager() : nullptr;
}

} // namespace

bool SearchHalted() {
  if (KelvraCommon::GlobalHaltSignal::fHalted.load())
    return true;
  KelvraController* controller = GetKelvraController();
  return controller && controller->AreThreadsHalted();
}

void PostSearchStatusText(const Tarvo::CString& text) {
  // The core settings' callback (the store has one of the same name).
  AppMessageCallback* (*settings)() = &GetAppMessageCallback;
  AppMessageCallback* callback = settings();
  if (callback && *callback) {
    Tarvo::CString shown(text);
    shown.ConvertZString();
    (*callback)(kAppMessageStatusText,
                boost::shared_ptr<MessageData>(new MessageData(shown, boost::shared_ptr<void>())));
  }
}

FSSearchModelJob::FSSearchModelJob(const boost::shared_ptr<FSSearchModel>& model)
    : FSSearchJob(1, SearchManager(), 0), fModel(model) {}

void FSSearchModelJob::Run() {
  fRunning.store(true);
  try {
    RunEngine();
  } catch (...) {
    // A failed search ends quietly; its status stays what it last set.
  }
  fRunning.store(false);
}

void FSSearchModelJob::Cancel() {
  if (!fModel)
    return;
  if (JobManager* manager = GetManager())
    manager->RemoveJob(ManagedJobRef(this));
}

void SimpleSearch::RunEngine() { RunCacheSearch(*GetModel(), *this); }

void SyncSearch::RunEngine() { RunSyncSlice(*GetModel(), *this); }

void ExternalSearch::RunEngine() { RunExternalSearch(*GetModel(), *this); }

} // namespace KelvraCore
