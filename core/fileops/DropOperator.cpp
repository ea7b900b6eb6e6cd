//===- core/fileops/DropOperator.cpp - Items dropped onto a folder --===//

#include "core/fileops/DropOperator.h"
#include "core/fileops/TransferPaths.h"

#include "core/extensions/ExtensionHandler.h"
#include "core/fs/FileSystemModel.h"
#include "core/cache/KelvraNode.h"
#include "core/search/CollectionOperators.h"
#include "framework/docking/CDrop.h"
#include "framework/runtime/WaitAWhile.h"
#include "platform/dnd/PlatDnd.h"

namespace KelvraCore {

using Tarvo::CString;

namespace {

// Turns a drag into transfer items and lets the MoveCopyOperator run carry them. Start reads the
// drag once into fDropped, and fReadState 1 marks that reading as done. PrepareItems then looks up
// a node for each text, fetches files where needed and leaves the usable items in fItems for
// CheckItems. It runs inside Start when node URIs were found, otherwise from
// MoveCopyOperator::Work. fPrepareFailed carries an error found during Start over to Transfer,
// which otherwise passes the items to TransferItems.
constexpr int32_t kDropCanGetFileUrl = 0x100;
constexpr int32_t kDropCanGetPreview = 0x400;
// The comparison in Work is strict: 25 drag items raise no notice, 26 do.
constexpr std::size_t kLargeDrop = 25;

std::string WithoutTrailingSlash(std::string path) {
  // The size test keeps the root path: "/photos//" becomes "/photos", while "/" stays "/".
  while (path.size() > 1 && path.back() == '/')
    path.pop_back();
  return path;
}

} // namespace

boost::shared_ptr<DropOperator> DropOperator::Create(const ZFileSpec& target, Tarvo::CDrop* drop,
                                                     const CallbackRef& callback, int32_t option,
                                                     bool uiSuppressed,
                                                     const CString& progressMessage,
                                                     int32_t purpose) {
  boost::shared_ptr<DropOperator> op(new DropOperator(target, drop, callback, option, uiSuppressed,
                                                      progressMessage, purpose));
  op->BindSelf(op);
  return op;
}

// The base gets no nodes and no names, since both lists would have to be known before the drag is
// read. The empty name list also makes CheckItems compare each item with the target folder.
DropOperator::DropOperator(const ZFileSpec& target, Tarvo::CDrop* drop,
                           const CallbackRef& callback, int32_t option, bool uiSuppressed,
                           const CString& progressMessage, int32_t purpose)
    : MoveCopyOperator(target, NodeList(), callback, option, uiSuppressed, progressMessage,
                       std::vector<CString>(), purpose),
      fDrag(drop ? drop->DragReference() : nullptr) {}

void DropOperator::Start() {
  SetProcessingStatus(kProcessingInProgress);
  SetOperationStatus(kOperationIncomplete);
  // A second Start works from the texts already in fDropped and does not touch the drag again.
  if (!fDragRead) {
    ReadDrag();
    fDragRead = true;
  }
  if (fNodeUriItems)
    PrepareItems();
  // A check that failed here still ends on the worker, with its message.
  fPrepareFailed = GetOperationStatus() == kOperationInError;
  if (fReadState == 1)
    MoveCopyOperator::Start();
}

void DropOperator::ReadDrag() {
  fReadState = 0;
  if (fDrag == nullptr)
    return;
  const uint16_t count = plat::CountDragItems(fDrag);
  fDragItemCount = count;
  // Drag items count from 1. With a count of 65535 the index wraps to 0 after the last item, and
  // the test against 0 ends the loop there.
  for (uint16_t index = 1; index <= count && index != 0 && !IsStopped(); ++index) {
    uint32_t item = 0;
    if (plat::GetDragItemReferenceNumber(fDrag, index, &item) != 0)
      continue;
    uint32_t flags = 0;
    std::vector<uint8_t> data;
    // An item that offers a node URI is taken by that flavor or not at all; the path flavor is
    // tried only when the URI flavor is absent.
    if (plat::GetFlavorFlags(fDrag, item, plat::kDragFlavorTypeNodeURI, &flags) == 0) {
      if (plat::GetFlavorData(fDrag, item, plat::kDragFlavorTypeNodeURI, &data) != 0)
        continue;
      // Clears the lowest bit of the size, so the decoder gets an even number of bytes: 7 become
      // 6.
      data.resize(data.size() & ~std::size_t(1));
      const CString text = DecodeNodeUriFlavor(data);
      if (text.IsEmpty())
        continue;
      fDropped.push_back(text);
      fNodeUriItems = true;
      continue;
    }
    if (plat::GetFlavorData(fDrag, item, plat::kDragFlavorTypeHFS, &data) != 0 || data.empty())
      continue;
    const CString path = CString::FromUTF8(
        std::string(reinterpret_cast<const char*>(data.data()), data.size()));
    ZFileSpec spec(path);
    CString cached, fresh;
    // A folder's cached path gains its "/" only once the folder is known
    // to be one: the two are compared without it.
    if (spec.IsValid() && spec.GetCachedFullPath(cached, true) == 0 &&
        spec.GetFullPath(fresh, true, false, true) == 0 &&
        WithoutTrailingSlash(cached.UTF8String()) == WithoutTrailingSlash(fresh.UTF8String()))
      fDropped.push_back(fresh);

  }
  // Set even when no item was accepted, so that an empty drop still goes through the normal run.
  fReadState = 1;
}

void DropOperator::Work() {
  // Asked here, never on the thread that handles the drop: that thread
  // is the one that would have to answer.
  if (!IsRestarting() && !fNoticeAsked) {
    fNoticeAsked = true;
    // The result is not needed here: an abort sets the stop flag, which the later loops test.
    if (fDragItemCount > kLargeDrop)
      AskConflict(kConflictCustomText, nullptr, nullptr);
  }
  MoveCopyOperator::Work();
}

void DropOperator::PrepareItems() {
  if (fPrepared || IsRestarting())
    return;
  if (fReadState == 1) {
    if (fItems.empty() && !fDropped.empty()) {
      std::vector<TransferItem> built;
      NodeList acquired;
      bool modeKnown = false;
      for (const CString& text : fDropped) {
        if (IsStopped())
          break;
        KelvraNodeRef node = KelvraNode::GetNode(text);
        if (node) {
          // The handler may know the path under a URI of its own; a node found by that URI
          // replaces the one found by path.
          if (ExtensionHandlerRef handler = node->GetExtensionHandler()) {
            const CString uri = handler->GetKelvraUriForPath(text);
            if (uri.NotEmpty())
              if (KelvraNodeRef better = KelvraNode::GetNode(uri))
                node = better;
          }
        }
        if (!node)
          continue;
        auto model = boost::dynamic_pointer_cast<FileSystemModel>(node->GetModel());
        // Fixed by the first node found, even if that item is passed over further down.
        if (!modeKnown) {
          modeKnown = true;
          fAcquisition = !model;
        }
        TransferItem item;
        item.node = node;
        if (!fAcquisition) {
          item.model = model;
          item.source = model ? model->GetSpec() : ZFileSpec(text);
          item.containerOrPreviewable =
              node->IsContainer() || node->TestCapability(kDropCanGetPreview, CallbackRef()) == 1;
        } else {
          if (node->TestCapability(kDropCanGetFileUrl, CallbackRef()) != 1)
            continue;
          acquired.push_back(node);
          item.source = node->GetFileSpec();
        }
        fNodes.push_back(node);
        built.push_back(item);
      }
      // All files are fetched by one operator, and this thread waits until it has completed.
      if (!acquired.empty() && !IsStopped()) {
        SetProgressMessage(CString("$$$/Kelvra/Core/MoveCopyOperator/Acquiring=Downloading "));
        ReportProgress(ZFileSpec(), 0, 0);
        OperatorRef acquire = KelvraNode::AcquirePhysicalFiles(acquired, CallbackRef(), 0, true,
                                                               CString(), true);
        if (acquire) {
          acquire->Start();
          while (acquire->GetProcessingStatus() != kProcessingCompleted)
            KelvraCommon::WaitAWhile(50, nullptr);
        }
        for (TransferItem& item : built)
          if (item.node->PhysicalFileExists())
            item.source = item.node->GetFileSpec();
      }
      // Decides on the state after the fetch, so an item whose file did not arrive is left out
      // here.
      for (TransferItem& item : built) {
        if (!item.node->PhysicalFileExists())
          continue;
        item.sourcePath = transfer::PathOf(item.source);
        fItems.push_back(item);
      }
      if (!fNodes.empty() && !IsStopped())
        fSidecars = KelvraNode::GetSidecars(fNodes);
    }
    CheckItems();
  }
  fPrepared = true;
}

void DropOperator::Transfer() {
  // Work calls this only while the status is not an error, so the error that Start recorded is put
  // back and nothing is carried.
  if (fPrepareFailed) {
    SetOperationStatus(kOperationInError);
    return;
  }
  if (fReadState == 1)
    TransferItems();
}

} // namespace KelvraCore
