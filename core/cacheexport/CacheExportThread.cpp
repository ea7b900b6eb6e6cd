//===- core/cacheexport/CacheExportThread.cpp - The export worker -===//

#include "core/cacheexport/CacheExportThread.h"

#include <chrono>
#include <exception>
#include <string>
#include <thread>

#include "core/fs/FileSystemExtension.h"
#include "core/fs/FileSystemModel.h"
#include "core/nodes/Callback.h"
#include "core/nodes/Infoset.h"
#include "core/cache/CacheElement.h"
#include "core/cache/CacheRelay.h"
#include "core/cache/ChildrenInfoset.h"
#include "core/cache/InfosetKinds.h"
#include "core/cache/KelvraNode.h"
#include "core/services/CoreLifecycle.h"
#include "core/services/FoldersMonitor.h"
#include "core/cacheexport/FolderCacheExport.h"
#include "framework/support/CException.h"
#include "framework/runtime/KelvraLog.h"

namespace KelvraCore {

namespace {

using NodeRef = boost::shared_ptr<KelvraNode>;

// Does nothing with a notice. It exists so that CollectChildren has a function to register while
// it polls the folder's status itself.
void Ignore(int32_t, int32_t, const NoticeRef&, const UserDataRef&) {}

// The folder's children, listed first when they never were.
NodeList CollectChildren(const boost::shared_ptr<CacheElement>& element,
                         const std::atomic<bool>& cancel) {
  NodeList children;
  boost::shared_ptr<ChildrenInfoset> infoset = element->GetChildrenInfoset();
  // Any status but unknown counts as listed, so the stored children are used at once, without a
  // new request or a wait.
  if (infoset && infoset->GetStatus() != kStatusUnknown) {
    infoset->GetChildren(children);
    return children;
  }
  // Taken before the node is made, so that this work counts towards the waiting time too. The
  // steady clock keeps the limit independent of changes to the system time.
  const auto start = std::chrono::steady_clock::now();
  NodeRef folder = KelvraNode::MakeNode(element->GetPath(), element->GetExtensionName());
  if (!folder)
    return children;
  CallbackRef infosetCallback = MakeCallback(Ignore, UserDataRef());
  CallbackRef childrenCallback = MakeCallback(Ignore, UserDataRef());
  // Both callbacks stay registered throughout the request and the wait. The same two references
  // are needed again below to remove them.
  folder->AddInfosetCallback(infosetCallback);
  folder->AddChildrenCallback(childrenCallback);
  boost::shared_ptr<CacheElement> folderElement = folder->GetCacheElement();
  // Only a file-system folder is asked for its children. For any other model the list stays empty,
  // but the callbacks are still removed.
  if (folderElement && dynamic_cast<FileSystemModel*>(folderElement->GetModel().get())) {
    folder->RequestInfoset(kChildrenInfoset, kPriorityHigh, kLevelUnlimited, 0);
    // Looks every 20 ms and stops at the first of three events: a cancel, a good status or the end
    // of the 30 seconds. That makes at most about 1500 rounds, and a cancel is noticed within
    // roughly one sleep.
    while (!cancel.load() && folder->GetInfosetStatus(kChildrenInfoset) != kStatusGood &&
           std::chrono::steady_clock::now() - start <
               std::chrono::milliseconds(kExportChildrenWaitMs))
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Asked however the wait ended, so after a timeout the export goes on with the children the
    // folder can give at that moment.
    folder->GetChildren(&children, nullptr, CallbackRef(), 2, 4);
  }
  folder->RemoveInfosetCallback(infosetCallback);
  folder->RemoveChildrenCallback(childrenCallback);
  return children;
}

// Describes a child for the export; false when it is skipped.
bool DescribeChild(const NodeRef& node, ExportItem& item) {
  // A null node is handled here as well, so the list passed in may contain empty references.
  boost::shared_ptr<CacheElement> element = node ? node->GetCacheElement() : nullptr;
  if (!element || !element->IsLive())
    return false;
  boost::shared_ptr<ImmediateInfoset> immediate = element->GetImmediateInfoset();
  if (!immediate || immediate->IsContainer())
    return false;
  // Thumbnail pixels are the entry condition for an export. They are tested before the remaining
  // fields are filled, so a child without them costs little.
  boost::shared_ptr<ThumbnailInfoset> thumbnail = element->GetThumbnailInfoset();
  item.thumbnail = thumbnail ? thumbnail->GetThumbnail() : nullptr;
  if (!item.thumbnail)
    return false;
  item.name = node->GetPhysicalFileName();
  if (item.name.Bytes() == 0)
    return false;

  item.created = immediate->GetCreationDate();
  item.modified = immediate->GetModificationDate();
  item.size = immediate->GetSize();
  // The values are copied whatever the status, but the cookie only when it is good. The export
  // compares cookies only for good parts, so a part in any other state can't trigger a rewrite of
  // an existing entry.
  if (boost::shared_ptr<QuickMetadataInfoset> quick = element->GetQuickMetadataInfoset()) {
    item.quickMetadataGood = quick->GetStatus() == kStatusGood;
    if (item.quickMetadataGood)
      item.quickMetadataCookie = quick->GetCookie();
    item.label = quick->GetLabel();
    item.rotation = quick->GetRotation();
    item.colorMode = static_cast<int16_t>(quick->GetColorMode());
    item.width = quick->GetWidth();
    item.height = quick->GetHeight();
    item.rating = quick->GetRating();
    item.xResolution = static_cast<int32_t>(quick->GetXResolution());
    item.yResolution = static_cast<int16_t>(quick->GetYResolution());
    item.bitDepth = quick->GetBitDepth();
    item.colorProfile = quick->GetColorProfile();
    item.hasCrop = quick->HasCrop();
    item.hasRawSettings = quick->HasRawSettings();
    item.hasIngredients = quick->HasIngredients();
  }
  // The thumbnail infoset can't be null here, since without one there are no pixels and the child
  // was already skipped.
  item.thumbnailGood = thumbnail->GetStatus() == kStatusGood;
  if (item.thumbnailGood)
    item.thumbnailCookie = thumbnail->GetCookie();
  item.highQualityThumbnail = thumbnail->HasHighQualityThumbnail();
  if (boost::shared_ptr<PreviewInfoset> preview = element->GetPreviewInfoset()) {
    item.previewGood = preview->GetStatus() == kStatusGood;
    if (item.previewGood)
      item.previewCookie = preview->GetCookie();
    item.highQualityPreview = preview->HasHighQualityPreview();
    // The closure holds its own reference to the preview infoset, which keeps it alive until the
    // export asks for the pixels. Pixels of an entry that needs no new preview are never fetched.
    item.preview = [preview] { return preview->GetPreview(); };
  }
  return true;
}

// With make set, the node comes from MakeNode, otherwise from GetNode. A null result simply means
// that there is nothing to verify.
void VerifyNodeAt(const Tarvo::CString& path, const Tarvo::CString& extensionName, bool make) {
  NodeRef node =
      make ? KelvraNode::MakeNode(path, extensionName) : KelvraNode::GetNode(path, extensionName);
  if (node)
    node->VerifyExternalChanges();
}

} // namespace

void ExportFolderCache(const boost::shared_ptr<CacheElement>& element, const NodeList& nodes,
                       bool reportFailures, const std::atomic<bool>& cancel) {
  // Each early return down to the space check comes before the watcher is paused and before any
  // file is touched, and none of them raises the failure alert.
  if (!element || !element->IsLive())
    return;
  boost::shared_ptr<ExtensionModel> model = element->GetModel();
  // The cast also gives null for a null model. The shared pointer above must stay in scope, since
  // it keeps the object behind this raw pointer alive.
  auto* fsModel = dynamic_cast<FileSystemModel*>(model.get());
  if (fsModel == nullptr || !fsModel->Exists())
    return;
  const ZFileSpec folderSpec = fsModel->GetSpec();
  Tarvo::CString folderPath;
  if (folderSpec.GetFullPath(folderPath, true, false, false) != 0 || folderPath.Bytes() == 0)
    return;
  if (GetCacheRelay().CheckExportCacheSpace(folderPath))
    return;

  // The pause lasts to the end of the function, so it covers the listing of the children, the
  // writing and the verifying of the nodes below.
  PauseWatcherScope pause(FindFolderWatcher(folderSpec), true);
  NodeList children = nodes.empty() ? CollectChildren(element, cancel) : nodes;
  // Points into the local list and is advanced by the lambda below. The list must therefore
  // neither change nor go away before the export returns.
  auto next = children.begin();

  ExportOptions options;
  options.cancel = &cancel;
  options.reportFailures = reportFailures;
  if (boost::shared_ptr<ImmediateInfoset> immediate = element->GetImmediateInfoset())
    options.folderName = immediate->GetName();
  // Captures the path by reference, which works because ExportItemsToFolder runs to its end within
  // this function and does not keep the options.
  options.lowOnSpace = [&folderPath] { return GetCacheRelay().CheckExportCacheSpace(folderPath); };
  const ExportResult result = ExportItemsToFolder(
      folderPath,
      [&](ExportItem& item, bool& skip) {
        if (next == children.end())
          return false;
        // The iterator moves on before the child is described, so a skipped child is not offered a
        // second time. Returning true with skip set keeps the export going; only the end of the
        // list returns false.
        skip = !DescribeChild(*next++, item);
        return true;
      },
      options);
  if (result.failed)
    return;

  const Tarvo::CString fsName = FileSystemExtension::Instance()
                                    ? FileSystemExtension::Instance()->GetName()
                                    : Tarvo::CString();
  // Needed only when entries of an existing pair were rewritten and the files are still there.
  // These nodes are looked up, not made.
  if (!result.cancelled && !result.removedPair && result.updatedExisting) {
    VerifyNodeAt(result.indexPath, fsName, false);
    VerifyNodeAt(result.dataPath, fsName, false);
  }
  // Applies when the export created the pair: missing before and present after. It also covers a
  // cancelled export that had already written its first entry.
  if (!result.pairExistedBefore && result.pairExistsAfter)
    VerifyNodeAt(element->GetPath(), element->GetExtensionName(), true);
}

// CacheExportThread ------------------------------------------------------------------

CacheExportThread::CacheExportThread() { SetCThreadPriority(kPriority_Low); }

// The running task uses the members up to its last step, the finished handler, so they must not be
// destroyed before it has ended. Cancelling first keeps the wait short.
CacheExportThread::~CacheExportThread() {
  RequestCancel();
  while (IsRunning())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void CacheExportThread::StartExport(const boost::shared_ptr<CacheElement>& element,
                                    const NodeList& nodes, bool reportFailures) {
  {
    // The hand-over is complete before the task starts, and the lock is released by then, so Run
    // can take it straight away.
    Tarvo::CMutexLocker hold(fLock);
    fElement = element;
    fNodes = nodes;
    fReportFailures = reportFailures;
  }
  // Both flags must be set before the start. Set afterwards, the busy flag could overwrite the
  // clearing by a short run and stay true for good, and resetting the cancel flag could wipe out a
  // request meant for this export.
  fBusy.store(true);
  fCancel.store(false);
  try {
    Start(524288);
  } catch (...) {
    // Undoes the hand-over, so that a failed start leaves neither the element nor its nodes
    // referenced. The caller still gets the exception.
    Tarvo::CMutexLocker hold(fLock);
    fElement.reset();
    fNodes.clear();
    fBusy.store(false);
    throw;
  }
}

boost::shared_ptr<CacheElement> CacheExportThread::GetElement() const {
  // Returns a copy of the reference made under the lock, so the caller's element stays alive even
  // if the run ends and resets the field right after.
  Tarvo::CMutexLocker hold(fLock);
  return fElement;
}

long CacheExportThread::Run() {
  boost::shared_ptr<CacheElement> element;
  NodeList nodes;
  bool report = false;
  {
    // Works on copies, so the lock is held only for a moment and GetElement does not have to wait
    // for the whole export.
    Tarvo::CMutexLocker hold(fLock);
    element = fElement;
    nodes = fNodes;
    report = fReportFailures;
  }
  try {
    ExportFolderCache(element, nodes, report, fCancel);
  } catch (const Tarvo::CAbort&) {
    // A halt ends the export it interrupts; nothing failed.
  } catch (...) {
    // A failed export ends only itself: logged, the folder is freed below.
    std::string text = "unknown failure";
    // Throws the current exception again to sort it by type. If neither type matches, the default
    // text is what gets logged.
    try {
      throw;
    } catch (const Tarvo::CException& error) {
      text = error.Error().UTF8String();
    } catch (const std::exception& error) {
      text = error.what();
    } catch (...) {
    }
    KelvraCommon::LogString("A folder's cache export failed: %s", text.c_str());
  }
  // From here on the order matters: node references go first, then the element's job, the shared
  // fields and the thread's resources, and only then is the worker reported free.
  nodes.clear();
  if (element)
    element->SetCacheExportJob(ManagedJobRef());
  element.reset();
  {
    Tarvo::CMutexLocker hold(fLock);
    fElement.reset();
    fNodes.clear();
    fReportFailures = false;
  }
  // A failure here is swallowed, since it would otherwise leave the busy flag set and the finished
  // handler uncalled.
  try {
    CleanupThreadResources();
  } catch (...) {
  }
  // Cleared before the handler is called, so a handler that asks IsBusy already finds the worker
  // free for the next job. The handler runs on the export's own task.
  fBusy.store(false);
  if (fFinished)
    fFinished();
  return 0;
}

} // namespace KelvraCore
