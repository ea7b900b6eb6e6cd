//===- core/cachebuild/FSCacheBuilderItems.cpp - Folders and items ===//
//
// The builder's work on the file-system models: listing the current
// folder, judging subfolders, and making one item's renditions.
//
//===----------------------------------------------------------------------===//

#include "core/cache/InfosetKinds.h"
#include "core/cachebuild/FSCacheBuilder.h"

#include <chrono>
#include <thread>

#include "common/GlobalHaltSignal.h"
#include "core/fs/FileSystemModel.h"
#include "core/extraction/NewExtractor.h"
#include "core/nodes/Infoset.h"
#include "core/cache/CacheElement.h"
#include "core/cache/InfosetStatus.h"
#include "core/cache/KelvraNode.h"
#include "core/services/KelvraURI.h"
#include "framework/support/CException.h"
#include "framework/runtime/KelvraLog.h"

namespace KelvraCore {

using Tarvo::CString;

namespace {

// Capabilities the item tests ask for.

double FSCacheBuilderItemsNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool FSCacheBuilderItemsHalted() { return KelvraCommon::GlobalHaltSignal::fHalted.load(); }

// Read each time a wait for children ends, so a new value also reaches a build that is already
// running.
std::atomic<double> gChildrenWaitLimit{kBuildChildrenWaitSeconds};

std::string FSCacheBuilderItemsPathOf(const CString& text) {
  std::string path = text.UTF8String();
  while (path.size() > 1 && path.back() == '/')
    path.pop_back();
  return path;
}

} // namespace

void SetBuildChildrenWaitLimit(double seconds) { gChildrenWaitLimit.store(seconds); }

// Folders
// ------------------------------------------------------------------------------------------

void FSCacheBuilder::AddListeners() {
  // A folder waited for over several steps comes through here each time. The flag keeps the
  // callbacks from being added twice.
  if (fListening)
    return;
  fCurrent->AddInfosetCallback(fEmptyCallback);
  fCurrent->AddChildrenCallback(fEmptyCallback);
  fListening = true;
}

void FSCacheBuilder::RemoveListeners() {
  if (!fListening)
    return;
  // The callbacks are taken off fCurrent, so this must run before fCurrent is changed or reset.
  fCurrent->RemoveInfosetCallback(fEmptyCallback);
  fCurrent->RemoveChildrenCallback(fEmptyCallback);
  fListening = false;
}

FSCacheBuilder::Listing FSCacheBuilder::ListCurrentFolder(double stepStart) {
  // The listeners keep the folder's element listened to while the builder
  // waits.
  AddListeners();
  ExtensionModelRef model = fCurrent->GetModel();
  auto* fsModel = dynamic_cast<FileSystemModel*>(model.get());
  // Without a file-system model the current folder is cleared while fPending is left alone. Run
  // then sees no current folder and reports the end instead of queueing the job.
  if (!fsModel) {
    RemoveListeners();
    fCurrent.reset();
    return Listing::kEnd;
  }
  fsModel->CheckForChanges(nullptr);
  fCurrent->RequestInfoset(kChildrenInfoset, kPriorityHigh, kLevelUnlimited, 0, 0, 0);

  const double waitStart = FSCacheBuilderItemsNow();
  bool listed = false;
  bool turnedBad = false;
  while (!fCancelled.load()) {
    const int32_t status = fCurrent->GetInfosetStatus(kChildrenInfoset);
    if (status == kStatusGood) {
      listed = true;
      break;
    }
    // An unreadable folder: asking again would only fail again.
    if (status == kStatusBad) {
      // The first bad status may date from before this request, so one alone is not believed. Bad
      // twice in a row gives the folder up, and so does a single bad after any other status. Both
      // members outlive the step, so the evidence adds up over several steps.
      if (fSawNotBad || ++fBadChecks >= 2) {
        turnedBad = true;
        break;
      }
    } else {
      fSawNotBad = true;
    }
    if (FSCacheBuilderItemsHalted()) {
      RemoveListeners();
      throw Tarvo::CAbort(true, false);
    }
    fCurrent->RequestInfoset(kChildrenInfoset, kPriorityHigh, kLevelUnlimited, 0, 0, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Measured from the start of the step, not of this wait. At 20 ms a round that is at most
    // about a hundred polls before the job gives up its turn.
    if (FSCacheBuilderItemsNow() - stepStart >= kBuildStepSeconds)
      break;
  }
  // Only time spent in this loop counts, not the time the job sits in the queue. With the 30
  // second limit and waits of about two seconds, a folder is given up after some fifteen steps.
  fWaited += FSCacheBuilderItemsNow() - waitStart;

  // A cancel is kept out of the time-out case, so it ends as kWaiting and the folder is not logged
  // as skipped.
  if (turnedBad || (!listed && !fCancelled.load() && fWaited >= gChildrenWaitLimit.load())) {
    KelvraCommon::LogString(turnedBad ? "BuildCache skips a folder that cannot be listed\n"
                                      : "BuildCache skips a folder whose children never came\n");
    RemoveListeners();
    // Also resets the wait and the bad checks, so the next folder starts with its full allowance.
    NextFolder();
    return Listing::kSkipped;
  }
  if (!listed)
    return Listing::kWaiting; // asked again in the next step

  fChildren = std::make_unique<NodeList>();
  fExportList.clear();
  fCurrent->GetChildren(fChildren.get(), nullptr, CallbackRef(), 2, 4);
  // A separate copy is needed because BuildStep erases handled children from fChildren, while the
  // export at the end wants the whole folder.
  if (fExport && !fChildren->empty())
    fExportList = *fChildren;
  RemoveListeners();
  return Listing::kListed;
}

void FSCacheBuilder::ConsiderSubfolder(const NodeRef& child) {
  // The flag is separate from the pointer so that an empty desktop node is also looked up only
  // once.
  if (!fDesktopKnown) {
    fDesktop = KelvraNode::GetDesktopNode();
    fDesktopKnown = true;
  }
  if (fDesktop && fCurrent == fDesktop) {
    ExtensionModelRef model = child->GetModel();
    auto* fsModel = dynamic_cast<FileSystemModel*>(model.get());
    if (!fsModel || !fsModel->GetSpec().IsFileSystemObject())
      return;
  }
  const std::string path = FSCacheBuilderItemsPathOf(child->GetFilePath());
  // Tested before FirstVisit, so a mount root that is left out is not recorded as visited.
  if (path.empty() || fMounts.IsOtherMountRoot(path, RootPath()))
    return;
  // FirstVisit records the folder as well as testing it. Since this happens when the folder is
  // pushed, two links to one folder put it on the stack once.
  if (!fVisited.FirstVisit(path))
    return;
  fPending.push_back(child);
}

// Items
// -----------------------------------------------------------------------------------------------

void FSCacheBuilder::HandleItem(const NodeRef& child) {
  if (!child)
    return;
  boost::shared_ptr<FileSystemModel> model =
      boost::dynamic_pointer_cast<FileSystemModel>(child->GetModel());
  boost::shared_ptr<CacheElement> element = child->GetCacheElement();
  // Such a child gets no renditions, but BuildStep still counts it as processed.
  if (!model || !element)
    return;
  // Every way out of the block below must take this callback off again.
  child->AddInfosetCallback(fEmptyCallback);
  try {
    // When both infosets are good the model is only asked to look for changes; otherwise the item
    // infoset is requested. The content request that follows is made in both cases.
    if (child->GetInfosetStatus(kItemInfoset) == kStatusGood &&
        child->GetInfosetStatus(kItemContentInfoset) == kStatusGood)
      model->CheckForChanges(nullptr);
    else
      child->RequestInfoset(kItemInfoset, kPriorityNormal, kLevelUnlimited);
    child->RequestInfoset(kItemContentInfoset, kPriorityNormal, kLevelUnlimited);

    if (KelvraCommon::GetLogLevel() > 0) {
      const std::string path = child->GetKelvraURI().GetURL().GetPath().UTF8String();
      // A path containing '%' is not put into the log; a fixed message stands in for it.
      if (path.find('%') != std::string::npos)
        KelvraCommon::LogString(CString("Processing Model: Special Character\n"));
      else
        KelvraCommon::LogString(CString::FromUTF8("Processing model: " + path + "\n"));
    }

    const ExtractionModelPtr extraction = model;
    if (fFullsize) {
      element->VerifyCachedImage(kFullsizeInfoset);
      // A full-size image still good after the check of the cached one is not made again. The
      // preview and thumbnail blocks follow the same pattern.
      if (child->GetInfosetStatus(kFullsizeInfoset) != kStatusGood) {
        if (model->IsOverSizeLimit()) {
          // No extractor runs for a file over the limit. Its status is set to good, with a cookie
          // that tells the reason.
          element->SetFullsizeStatus(InfosetStatus(CString("ExceedSizeLimit"), kStatusGood, 2));
        } else {
          RCPtr<NewExtractor> extractor(new NewExtractor(extraction));
          extractor->ExtractFullsize();
        }
      }
    }

    element->VerifyCachedImage(kPreviewInfoset);
    if (child->GetInfosetStatus(kPreviewInfoset) != kStatusGood) {
      if (model->IsOverSizeLimit()) {
        element->SetPreviewStatus(InfosetStatus(CString("ExceedSizeLimit"), kStatusGood, 2));
      } else {
        RCPtr<NewExtractor> extractor(new NewExtractor(extraction));
        uint32_t mode = NewExtractor::kRenderedPreview;
        // The quick preview needs both draft quality and a capability answer of exactly 1. Any
        // other answer keeps the rendered preview.
        if (fQuality == 1 && child->TestCapability(KelvraCore::kContentCanGetQuickPreview, CallbackRef()) == 1)
          mode = NewExtractor::kQuickPreview;
        extractor->SetPreviewOptions(mode);
        extractor->ExtractPreview();
      }
    }

    element->VerifyCachedImage(kThumbnailInfoset);
    // Metadata comes with the thumbnail extraction, so missing metadata alone is enough to run it,
    // even when the thumbnail is good.
    if (child->GetInfosetStatus(kThumbnailInfoset) != kStatusGood ||
        child->GetInfosetStatus(kMetadataInfoset) != kStatusGood) {
      if (model->IsOverSizeLimit()) {
        element->SetThumbnailStatus(InfosetStatus(
            model->MakeRenditionCookie(CString(), CString(), false, false), kStatusGood, 2));
      } else {
        RCPtr<NewExtractor> extractor(new NewExtractor(extraction));
        // The request is the metadata value plus exactly one thumbnail kind. Draft quality falls
        // back to the high-quality kind when the capability answer is not 1.
        uint32_t request = NewExtractor::kThumbnailMetadata;
        if (fQuality == 1)
          request += child->TestCapability(KelvraCore::kContentCanGetThumbnail, CallbackRef()) == 1
                         ? NewExtractor::kDraftThumbnail
                         : NewExtractor::kHighQualityThumbnail;
        else
          request += NewExtractor::kHighQualityThumbnail;
        extractor->SetThumbnailOptions(request);
        extractor->ExtractThumbnail();
      }
    }
  } catch (const Tarvo::CAbort&) {
    // A halt has to reach BuildStep, which then keeps this child for the next step. The handler
    // below would swallow it and the child would count as handled.
    child->RemoveInfosetCallback(fEmptyCallback);
    throw;
  } catch (...) {
    // The item is skipped and counts as handled.
  }
  // Reached after success and after a swallowed exception alike. A CSystemError from the block
  // above therefore costs one item and does not end the build.
  child->RemoveInfosetCallback(fEmptyCallback);
}

} // namespace KelvraCore
