//===- core/cachebuild/FSCacheBuilder.cpp - Building a folder tree ===//

#include "core/cachebuild/FSCacheBuilder.h"

#include <chrono>
#include <thread>
#include <vector>

#include "common/GlobalHaltSignal.h"
#include "common/ZFileSpec.h"
#include "core/extensions/CorePreferences.h"
#include "core/nodes/Infoset.h"
#include "core/cache/BuildCacheOperator.h"
#include "core/cache/CacheElement.h"
#include "core/cache/CacheRelay.h"
#include "core/cache/KelvraNode.h"
#include "core/services/CacheJobAccess.h"
#include "core/services/KelvraController.h"
#include "framework/support/CException.h"
#include "framework/runtime/KelvraLog.h"

namespace KelvraCore {

using Tarvo::CString;

namespace {

using NodeRef = FSCacheBuilder::NodeRef;

std::atomic<uint32_t> gFlushedJobs{0};

// A steady clock keeps a change of the system time from stretching or cutting a step.
double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool Halted() { return KelvraCommon::GlobalHaltSignal::fHalted.load(); }

// Does nothing when called. It gives the builder something to register on a node, because being
// listened to is all the builder needs.
void Ignore(int32_t, int32_t, const NoticeRef&, const UserDataRef&) {}

/// The next store update the cache elements queued.
ManagedJobRef NextStoreUpdate() {
  // Without a controller the returned reference is empty, which FlushStoreUpdates takes to mean
  // that no update is left.
  KelvraController* controller = GetKelvraController();
  return controller ? controller->GetStoreUpdateManager()->GetNextJob() : ManagedJobRef();
}

std::string PathOf(const CString& text) {
  std::string path = text.UTF8String();
  // The size test keeps the root path "/" whole, while "/a//" becomes "/a".
  while (path.size() > 1 && path.back() == '/')
    path.pop_back();
  return path;
}

CString FullPathOf(const ZFileSpec& spec) {
  CString path;
  // A nonzero result is a failure and gives an empty path.
  if (spec.GetFullPath(path, true, false, false) != 0)
    return CString();
  return path;
}

ManagedJobRef MakeBuilder(const NodeRef& root, const boost::shared_ptr<BuildCacheOperator>& op,
                          bool exportCache, bool fullsize, int32_t quality, int32_t priority) {
  return ManagedJobRef(new FSCacheBuilder(root, op, exportCache, fullsize, quality, priority));
}

} // namespace

void RegisterCacheBuilder() {
  BuildCacheCalls calls;
  calls.makeBuilder = MakeBuilder;
  SetBuildCacheCalls(calls);
}

FSCacheBuilder::FSCacheBuilder(const NodeRef& root, const boost::shared_ptr<BuildCacheOperator>& op,
                               bool exportCache, bool fullsize, int32_t quality, int32_t priority)
    : ManagedJob(priority, GetCacheBuilderJobManager(), 0), fOperator(op), fRoot(root),
      fCurrent(root), fExport(exportCache), fFullsize(fullsize), fQuality(quality),
      fEmptyCallback(MakeCallback(Ignore, UserDataRef())) {
  // Marking the root as visited keeps a link somewhere below it from pushing the root a second
  // time.
  if (fRoot)
    fVisited.FirstVisit(RootPath());
}

FSCacheBuilder::~FSCacheBuilder() {
  // The listeners are still on when the last step ended while waiting for children, for example
  // after a cancel. They sit on fCurrent, so they must come off before it is released.
  if (fListening && fCurrent)
    RemoveListeners();
  ResetNodeCacheThreshold();
}

std::string FSCacheBuilder::RootPath() {
  // The path is worked out once and kept, since ConsiderSubfolder asks for it for each subfolder
  // it checks against the mounts.
  if (!fRootPathKnown && fRoot) {
    fRootPath = PathOf(fRoot->GetFilePath());
    fRootPathKnown = true;
  }
  return fRootPath;
}

// One step ----------------------------------------------------------------------------------------

void FSCacheBuilder::Run() {
  if (!fCurrent)
    return;
  bool retry = false;
  bool error = false;
  try {
    // Store updates come before the folder's own work. If they use up their two seconds, BuildStep
    // is not called at all and the job queues itself to go on flushing in its next turn.
    if (FlushStoreUpdates())
      BuildStep();
    else
      retry = !fCancelled.load();
  } catch (const Tarvo::CAbort&) {
    // A halt is not an error: BuildStep has already dropped the children it handled, so the job
    // can be queued again and resume there.
    retry = true;
  } catch (const Tarvo::CSystemError&) {
    // Setting the flag keeps the job from being queued again below, even when there is no operator
    // to tell.
    fCancelled.store(true);
    error = true;
  } catch (...) {
    KelvraCommon::LogString("BuildCache threw unexpectedly\n");
  }

  const bool lowDisk = GetCacheRelay().IsCacheVolumeFull();
  if (fOperator && (lowDisk || error)) {
    // Neither an error nor a full disk is a success.
    fOperator->ReportFailure(fProcessed.load());
    return;
  }
  // A folder that is still current means work is left: the step ran out of time, is waiting for
  // children, or has just moved on to the next folder.
  if (!fCancelled.load() && (retry || fCurrent) && !lowDisk) {
    QueueCacheBuilder(ManagedJobRef(this), true);
    return;
  }
  if (fOperator && !fCancelled.load())
    fOperator->ReportProgress(CString(), fProcessed.load(), true);
  KelvraCommon::LogString("Build cache completed successfully\n");
  ResetNodeCacheThreshold();
}

bool FSCacheBuilder::FlushStoreUpdates() {
  const double start = Now();
  for (;;) {
    ManagedJobRef job = NextStoreUpdate();
    if (!job.get())
      return true;
    job->Run();
    // fetch_add returns the old count, so the volume is checked after the 1st, 11th, 21st job and
    // so on. The count is shared by all builders in the process.
    if (gFlushedJobs.fetch_add(1) % 10 == 0)
      GetCacheRelay().CheckCacheVolumeSpace();
    if (Halted() && !fCancelled.load())
      throw Tarvo::CAbort(true, false);
    if (fCancelled.load())
      return false;
    // The clock is read only after a job has run, so each call makes progress and one long job can
    // overrun the limit. The result is false even if that job was the last; the next call finds
    // the queue empty and returns true.
    if (Now() - start >= kBuildStepSeconds)
      return false;
  }
}

CString FSCacheBuilder::GetFolderLabel() {
  if (!fCurrent || !fRoot)
    return CString();
  const bool currentIsRoot = fCurrent == fRoot;
  const ZFileSpec rootSpec = fRoot->GetFileSpec();
  // Three cases follow: for the root itself both paths stay empty; below a volume root there is no
  // parent path and the folder's own file path is used; otherwise both are full paths taken from
  // the file specs.
  const bool rootIsVolume = !currentIsRoot && rootSpec.IsVolume();
  const CString rootParent =
      currentIsRoot || rootIsVolume ? CString() : FullPathOf(rootSpec.GetParentContainerSpec());
  const CString currentPath = currentIsRoot  ? CString()
                              : rootIsVolume ? fCurrent->GetFilePath()
                                             : FullPathOf(fCurrent->GetFileSpec());
  return BuildFolderLabel(currentIsRoot, fRoot->GetName(), rootIsVolume, rootParent,
                          fCurrent->GetName(), currentPath);
}

int FSCacheBuilder::BuildStep() {
  const double stepStart = Now();
  int items = 0;
  CString text("$$$/Kelvra/Core/Cache/Caching=Caching ^U^1^U");
  text.ConvertZString();
  text.ReplaceHatParam(1, GetFolderLabel());
  if (fOperator && !fCancelled.load())
    fOperator->ReportProgress(text, fProcessed.load(), false);

  // A list left from an earlier step means that step was cut short, so the folder is not listed
  // again and work resumes at the front of what remains.
  if (!fChildren) {
    switch (ListCurrentFolder(stepStart)) {
    case Listing::kListed: break;
    case Listing::kWaiting:
    case Listing::kSkipped:
    case Listing::kEnd: return 0;
    }
  }
  if (fCancelled.load())
    return 0;

  // The children handled in this step leave the list when the step is cut
  // short, so that a later step starts at the first one not handled.
  NodeList& children = *fChildren;
  auto next = children.begin();
  // Erasing from a std::list leaves next valid, and it becomes the new front. With five children
  // and a cut after the third, the last two remain.
  auto dropHandled = [&] { children.erase(children.begin(), next); };
  const ExtensionHandlerRef folderHandler = fCurrent->GetExtensionHandler();
  bool stopped = false;
  while (next != children.end() && !GetCacheRelay().IsCacheVolumeFull()) {
    const NodeRef child = *next;
    // Only a container with the same extension handler as the current folder is walked into. A
    // container of another handler is treated as an item.
    if (child && child->IsContainer() && child->GetExtensionHandler() == folderHandler) {
      ConsiderSubfolder(child);
    } else {
      try {
        HandleItem(child);
      } catch (const Tarvo::CAbort&) {
        // Here next still points at the child that was interrupted, so it stays in the list and is
        // tried again.
        dropHandled();
        throw;
      }
      if (fProcessed.fetch_add(1) % 10 == 0)
        GetCacheRelay().CheckCacheVolumeSpace();
      ++items;
    }
    // Advancing before the checks below makes dropHandled count this child as done.
    ++next;
    if (Halted()) {
      dropHandled();
      throw Tarvo::CAbort(true, false);
    }
    if (fCancelled.load()) {
      // The list is not trimmed here, because Run does not queue a cancelled build again.
      stopped = true;
      break;
    }
    if (Now() - stepStart >= kBuildStepSeconds) {
      dropHandled();
      return items;
    }
    try {
      // The result is not needed: if updates remain, they are taken up again after the next child
      // or before the next step.
      FlushStoreUpdates();
    } catch (const Tarvo::CAbort&) {
      dropHandled();
      throw;
    }
    if (Halted()) {
      dropHandled();
      throw Tarvo::CAbort(true, false);
    }
    if (fCancelled.load()) {
      stopped = true;
      break;
    }
  }
  // A cancelled step leaves before the export, so a partly handled folder is not exported.
  if (stopped || fCancelled.load())
    return items;
  if (GetCacheRelay().IsCacheVolumeFull()) {
    dropHandled(); // Run ends the build
    return items;
  }

  // Reached only when no child is left, possibly several steps after the listing.
  if (fExport && !fExportList.empty()) {
    const CString path = FullPathOf(fCurrent->GetFileSpec());
    if (GetCacheRelay().CheckExportCacheSpace(path))
      throw Tarvo::CSystemError(-34); // disk full: Run ends the build
    if (boost::shared_ptr<CacheElement> element = fCurrent->GetCacheElement()) {
      const std::vector<NodeRef> nodes(fExportList.begin(), fExportList.end());
      element->ExportCache(2, &nodes, true);
    }
    fExportList.clear();
  }
  NextFolder();
  return items;
}

// Folders
// ------------------------------------------------------------------------------------------

void FSCacheBuilder::NextFolder() {
  // A null list is what makes the next BuildStep list the new folder. ListCurrentFolder has
  // already removed the listeners from the old one, so clearing fListening loses none.
  fChildren.reset();
  fExportList.clear();
  fWaited = 0;
  fSawNotBad = false;
  fBadChecks = 0;
  fListening = false;
  if (fPending.empty()) {
    fCurrent.reset();
    return;
  }
  // Subfolders pushed as a, b, c are taken as c, b, a, and whatever c pushes is taken before b.
  fCurrent = fPending.back();
  fPending.pop_back();
}

} // namespace KelvraCore
