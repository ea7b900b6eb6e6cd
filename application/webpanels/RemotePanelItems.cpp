//===- application/webpanels/RemotePanelItems.cpp - Single-item requests ---===//
//
// Cache updates of one node or of a batch, link resolution and renames.
// Cache updates send nothing: fresh infosets reach the client through the
// open listing that holds the item. A rename refuses a name that is not a
// plain leaf ("", ".", "..", "/" or NUL in it) with error 5 and renames
// nothing; companion files follow the renamed item.
//
//===----------------------------------------------------------------------===//
#include <boost/make_shared.hpp>

#include "application/shell/ApplicationRequests.h"
#include "application/shell/PApplication.h"
#include "application/webpanels/RemotePanelDocuments.h"
#include "application/webpanels/RemotePanelExecutors.h"
#include "application/webpanels/RequestManager.h"
#include "core/nodes/Infoset.h"
#include "core/nodes/MessageData.h"
#include "core/cache/CacheElement.h"
#include "core/cache/InfosetKinds.h"
#include "core/cache/KelvraNode.h"
#include "core/services/KelvraController.h"
#include "framework/support/CException.h"
#include "framework/runtime/CProcessEvent.h"

namespace KelvraUI {

using KelvraCore::KelvraNode;
using KelvraCore::KelvraNodeRef;
using Tarvo::CString;

bool IsAcceptableLeafName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// Cache updates ---------------------------------------------------------------------------

void ExecuteCacheUpdate(const KelvraNodeRef& node, const AppRequest::RequestInfoset& entry) {
  const int32_t kind = entry.kind;
  if (kind == 0 || !node)
    return;
  auto infoset = node->GetInfoset(kind);
  const int32_t status = infoset ? infoset->GetStatus() : 0;
  const bool pending = infoset && infoset->IsRequestPending();
  const auto pendingLevel =
      static_cast<KelvraCore::InfosetRequestLevel>(infoset ? infoset->GetRequestedLevel() : 0);
  const std::string quality = RequestManager::GetSettings().thumbnailQuality;
  constexpr KelvraCore::InfosetRequestPriority kPriority = KelvraCore::kPriorityNormal;
  constexpr KelvraCore::InfosetRequestLevel kDraft = KelvraCore::kLevelLowEvenIfLowQuality;
  constexpr KelvraCore::InfosetRequestLevel kFull = KelvraCore::kLevelUnlimited;
  const auto infosetKind = static_cast<KelvraCore::InfosetKind>(kind);
  if (kind != KelvraCore::kThumbnailInfoset && kind != KelvraCore::kPreviewInfoset) {
    if (status != KelvraCore::kStatusGood)
      node->RequestInfoset(infosetKind, kPriority, kFull);
    return;
  }
  if (kind == KelvraCore::kPreviewInfoset) {
    KelvraCore::InfosetRequestLevel level = kFull;
    if (pending)
      level = pendingLevel;
    else if (!HighQualityPreview(*node))
      level = quality == "draft" ? kDraft : kFull;
    node->RequestInfoset(infosetKind, kPriority, level);
    return;
  }
  if (pending) {
    if (entry.quality == 3 && pendingLevel != kDraft)
      return;
    node->RequestInfoset(infosetKind, kPriority, pendingLevel);
    return;
  }
  auto pixels = infoset ? infoset->GetPropertyValue(CString("thumbnail")) : KelvraCore::InfosetValue(false);
  const auto* image = boost::get<boost::shared_ptr<Velmira::Pixels>>(&pixels);
  const bool hasImage = image != nullptr && *image;
  if (entry.quality == 3) {
    if (!hasImage)
      node->RequestInfoset(infosetKind, kPriority, kDraft);
    return;
  }
  const bool full = HighQualityThumbnail(*node) == 1 || (hasImage && quality == "proof") ||
                    (!hasImage && status == KelvraCore::kStatusGood);
  node->RequestInfoset(infosetKind, kPriority, full ? kFull : kDraft);
}

void ExecuteBatchCacheUpdate(const AppRequestRef& request) {
  if (request->infosets.empty())
    return;
  AppRequest::RequestInfoset entry = *request->infosets.front();
  // The whole batch is queued before extraction goes on.
  KelvraCore::HaltCoreComponent(1);
  try {
    auto cost = request->nodeCosts.begin();
    for (const CString& uri : request->nodeUris) {
      const int32_t value = cost != request->nodeCosts.end() ? *cost++ : 0;
      if (KelvraNodeRef node = KelvraNode::GetNode(uri)) {
        entry.quality = value;
        ExecuteCacheUpdate(node, entry);
      }
    }
  } catch (...) {
    KelvraCore::ResumeCoreComponent(1);
    throw;
  }
  KelvraCore::ResumeCoreComponent(1);
}

// Links ---------------------------------------------------------------------------------------

namespace {

void OnLinkChange(int32_t, int32_t, const KelvraCore::NoticeRef& notice, const KelvraCore::UserDataRef& data) {
  auto request = boost::static_pointer_cast<ResolveLinkRequest>(data);
  const auto* cache = dynamic_cast<const KelvraCore::CacheMessageData*>(notice.get());
  if (!request || cache == nullptr || request->kind != kResolveLink || !request->linkNode)
    return;
  if (cache->GetInfosetKind() != KelvraCore::kLinkTargetInfoset || cache->GetChangeKind() != KelvraCore::kChangeUpdated)
    return;
  KelvraNodeRef link = request->linkNode;
  if (link->GetInfosetStatus(KelvraCore::kLinkTargetInfoset) != KelvraCore::kStatusGood)
    return;
  link->RemoveInfosetCallback(request->callback);
  if (request->cancelled.load())
    return;
  CString target;
  if (auto infoset = boost::dynamic_pointer_cast<KelvraCore::LinkTargetInfoset>(
          link->GetInfoset(KelvraCore::kLinkTargetInfoset)))
    target = infoset->GetLinkTarget();
  KelvraNodeRef resolved = target.IsEmpty() ? KelvraNodeRef() : KelvraNode::GetNode(target);
  if (!resolved || !link->GetInfoset(KelvraCore::kImmediateInfoset))
    return;
  SendReply(request->clientName,
            LinkResponseDocument(request->uri.UTF8String(), resolved->GetURI().UTF8String(),
                                 ImmediateBlock(*resolved, 1)),
            0);
}

} // namespace

void ExecuteResolveLink(const AppRequestRef& request) {
  auto link = boost::static_pointer_cast<ResolveLinkRequest>(request);
  KelvraNodeRef node = KelvraNode::GetNode(request->uri);
  if (!node)
    return;
  // The callback holds the request until it answers.
  link->callback = KelvraCore::MakeCallback(&OnLinkChange, link);
  link->linkNode = node;
  node->AddInfosetCallback(link->callback);
  ResolveLinkMessage message;
  message.node = node;
  message.argument = link->callback;
  if (PApplication* app = PApplication::Get())
    Tarvo::CMessageEvent::Post(message, app, Tarvo::CMessageEvent::kRouteTarget, 1);
}

// Renames ---------------------------------------------------------------------------------------

namespace {

bool IsWriteProtected(const KelvraNodeRef& node) {
  auto item = boost::dynamic_pointer_cast<KelvraCore::ItemInfoset>(node->GetInfoset(KelvraCore::kItemInfoset));
  if (!item || item->GetStatus() != KelvraCore::kStatusGood)
    return true; // not yet known to be writable
  return item->IsLockedByUser() || item->IsNeverWritable() || item->HasNoWritePermission();
}

void SplitName(const std::string& name, std::string& base, std::string& extension) {
  const size_t dot = name.find_last_of('.');
  if (dot == std::string::npos || dot == 0) {
    base = name;
    extension.clear();
  } else {
    base = name.substr(0, dot);
    extension = name.substr(dot + 1);
  }
}

} // namespace

void ExecuteRenameNode(const AppRequestRef& request) {
  int32_t err = 5;
  std::string result;
  const std::string newName = request->argument.UTF8String();
  try {
    KelvraNodeRef node = KelvraNode::GetNode(request->uri);
    if (!node) {
      err = 4;
    } else if (IsAcceptableLeafName(newName)) {
      KelvraCore::SidecarMapRef companions;
      if (!node->IsContainer())
        companions = KelvraNode::GetSidecars(KelvraCore::NodeList{node});
      KelvraNodeRef renamed = node->Rename(request->argument, KelvraCore::CallbackRef());
      if (renamed && companions) {
        auto found = companions->find(node);
        if (found != companions->end()) {
          std::string newBase, newExtension;
          SplitName(newName, newBase, newExtension);
          for (const CString& uri : found->second) {
            KelvraNodeRef companion = KelvraNode::GetNode(uri);
            if (!companion)
              continue;
            std::string base, extension;
            SplitName(companion->GetPhysicalFileName().UTF8String(), base, extension);
            const std::string target = extension.empty() ? newBase : newBase + "." + extension;
            if (!IsAcceptableLeafName(target))
              continue;
            const bool locked = IsWriteProtected(companion);
            if (locked)
              companion->Unlock();
            KelvraNodeRef moved = companion->Rename(CString::FromUTF8(target), KelvraCore::CallbackRef());
            if (locked && moved)
              moved->Lock();
          }
        }
      }
      if (renamed) {
        err = 0;
        result = renamed->GetURI().UTF8String();
      }
    }
  } catch (const Tarvo::CSystemError& error) {
    switch (error.Code()) {
    case -48: err = 1; break;
    case -1402: err = 2; break;
    case -5000: err = 3; break;
    default: {
      err = 5;
      CString text;
      error.GetError(text);
      result = text.UTF8String();
    }
    }
  } catch (...) {
    err = 5;
  }
  if (err != 0 && err != 5)
    result.clear();
  SendReply(request->clientName,
            RenameResultDocument(request->uri.UTF8String(), newName, err, result), 0);
}

} // namespace KelvraUI
