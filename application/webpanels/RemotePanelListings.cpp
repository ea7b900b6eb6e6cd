//===- application/webpanels/RemotePanelListings.cpp - Open listings ------===//
//
// The listings of the remote panel: the first ChildrenList documents of a
// container in batches of 16 items, the change callback that follows the
// container and its children with further ChildrenList and UPD documents,
// search listings that are continued in steps, and their withdrawal.
//
// A listing's mutex is held while one run of documents is built and sent,
// so the runs of the worker and of the core's threads never interleave.
//
//===----------------------------------------------------------------------===//
#include <boost/make_shared.hpp>

#include "application/shell/KelvraNodeMessage.h"
#include "application/webpanels/AppHandler.h"
#include "application/webpanels/FavoritesExtension.h"
#include "application/webpanels/RemotePanelDocuments.h"
#include "application/webpanels/RemotePanelExecutors.h"
#include "application/webpanels/RequestManager.h"
#include "core/nodes/Infoset.h"
#include "core/nodes/MessageData.h"
#include "core/cache/ChildrenInfoset.h"
#include "core/cache/InfosetKinds.h"
#include "core/cache/KelvraNode.h"
#include "core/search/SmartCollection.h"
#include "core/query/SearchSpecification.h"
#include "core/services/URL.h"
#include "formats/pixels/Pixels.h"
#include "framework/runtime/CProcessEvent.h"

namespace KelvraUI {

using KelvraCore::KelvraNode;
using KelvraCore::KelvraNodeRef;
using Tarvo::CString;

namespace {

constexpr size_t kBatch = 16;

using ListingRef = boost::shared_ptr<GetChildrenRequest>;

// A null node gives an empty string instead of failing, so block builders can pass a node on
// unchecked.
std::string Uri(const KelvraNodeRef& node) { return node ? node->GetURI().UTF8String() : std::string(); }

bool HasSearchDetails(const KelvraNodeRef& node) {
  KelvraCore::SearchSpecification search;
  CString text;
  return node && node->GetSearchDetails(search, text);
}

/// Saved searches and "kelvra:pl:" items inside a plain collection are
/// not shown.
bool LeftOut(const KelvraNodeRef& container, const KelvraNodeRef& child) {
  // The filter works only under an assortment without search details, or when there is no
  // container. Under a folder that is no assortment, or under a saved search, every child is
  // listed.
  if (container && !(container->IsAssortment() && !HasSearchDetails(container)))
    return false;
  return (child->IsAssortment() && HasSearchDetails(child)) ||
         child->GetURI().UTF8String().rfind("kelvra:pl:", 0) == 0;
}

/// Sends through the listing's handler's client.
void Send(const GetChildrenRequest& listing, const std::string& text, int32_t delay) {
  SendReply(listing.clientName, text, delay);
}

bool IsFavoritesRoot(const KelvraNodeRef& node) {
  return node && boost::dynamic_pointer_cast<FavoritesRootModel>(node->GetModel()) != nullptr;
}

// Dereferences the node, so callers ask IsFavoritesRoot first. A node with another model yields an
// empty string, which adds nothing to a document.
std::string FavoritesOrder(const KelvraNodeRef& node) {
  auto model = boost::dynamic_pointer_cast<FavoritesRootModel>(node->GetModel());
  return model ? ListOrderBlock(model->GetChildOrder()) : std::string();
}

} // namespace

// Thumbnail and preview states -------------------------------------------------------

int32_t HighQualityThumbnail(KelvraNode& node) {
  // Gives three answers: 2 when there is no good thumbnail, 1 when it is flagged as high quality,
  // 0 when it is good but not flagged. Callers compare with 0 to find thumbnails worth improving,
  // so "none yet" must stay distinct from "low quality".
  auto thumbnail = node.GetInfoset(KelvraCore::kThumbnailInfoset);
  if (!thumbnail || thumbnail->GetStatus() != KelvraCore::kStatusGood)
    return 2;
  const KelvraCore::InfosetValue value = thumbnail->GetPropertyValue(CString("hasHighQualityThumbnail"));
  // The pointer form of boost::get returns null when the variant holds another type, so an absent
  // or non-bool value counts as "no" instead of throwing.
  const bool* yes = boost::get<bool>(&value);
  return yes != nullptr && *yes ? 1 : 0;
}

// Does not look at the infoset's status; both callers check for a good preview first, because
// false also means that there is no preview at all.
bool HighQualityPreview(KelvraNode& node) {
  auto preview = node.GetInfoset(KelvraCore::kPreviewInfoset);
  if (!preview)
    return false;
  const KelvraCore::InfosetValue value = preview->GetPropertyValue(CString("hasHighQualityPreview"));
  const bool* yes = boost::get<bool>(&value);
  return yes != nullptr && *yes;
}

// Returns an empty pointer when the infoset is absent or its value is no image. Every kind other
// than the thumbnail reads the "preview" property, so pass only these two kinds.
boost::shared_ptr<Velmira::Pixels> InfosetImage(KelvraNode& node, int32_t kind) {
  auto infoset = node.GetInfoset(kind);
  if (!infoset)
    return {};
  const KelvraCore::InfosetValue value =
      infoset->GetPropertyValue(CString(kind == KelvraCore::kThumbnailInfoset ? "thumbnail" : "preview"));
  const auto* pixels = boost::get<boost::shared_ptr<Velmira::Pixels>>(&value);
  return pixels != nullptr ? *pixels : boost::shared_ptr<Velmira::Pixels>();
}

// Requests a thumbnail where one is needed. The result is true only when a good thumbnail exists
// and a better one has just been requested; callers pass it on as the "up" flag of the block. A
// first request returns false, as there is nothing to improve yet.
bool ApplyThumbnailRule(KelvraNode& node, const RemotePanelSettings& settings) {
  auto thumbnail = node.GetInfoset(KelvraCore::kThumbnailInfoset);
  const int32_t status = thumbnail ? thumbnail->GetStatus() : 0;
  if (status != KelvraCore::kStatusGood) {
    // A request is already under way, and asking again would only repeat it.
    if (thumbnail && thumbnail->IsRequestPending())
      return false;
    const bool draft = node.TestCapability(KelvraCore::kContentCanGetThumbnail, KelvraCore::CallbackRef()) == 1 &&
                       HighQualityThumbnail(node) != 1;
    node.RequestInfoset(KelvraCore::kThumbnailInfoset, KelvraCore::kPriorityLow,
                        draft ? KelvraCore::kLevelLowEvenIfLowQuality : KelvraCore::kLevelUnlimited);
    return false;
  }
  // Only a good, low-quality thumbnail of a non-container gets here with 0. The capability test
  // accepts any answer but 0, while the first request above wants exactly 1 before it settles for
  // low quality.
  if (!node.IsContainer() && HighQualityThumbnail(node) == 0 &&
      node.TestCapability(KelvraCore::kContentCanGetPreview, KelvraCore::CallbackRef()) != 0 &&
      settings.thumbnailQuality == "proof") {
    node.RequestInfoset(KelvraCore::kThumbnailInfoset, KelvraCore::kPriorityLow, KelvraCore::kLevelUnlimited);
    return true;
  }
  return false;
}

// Blocks -------------------------------------------------------------------------------

std::string ListingAddBlock(const GetChildrenRequest& listing, const KelvraNodeRef& child,
                            const RemotePanelSettings& settings) {
  // Builds the add block of one child and also subscribes the listing to it. The callback is
  // attached before the states are read, so a change after the reading still reaches ChildChanged
  // and goes out as a UPD document.
  child->RequestInfoset(KelvraCore::kItemInfoset, KelvraCore::kPriorityNormal, KelvraCore::kLevelUnlimited);
  if (listing.callback)
    child->AddInfosetCallback(listing.callback);
  std::string out = AddBlockStart(Uri(child));
  for (const AppRequest::RequestInfosetRef& entry : listing.infosets) {
    const int32_t kind = entry->kind;
    if (kind == 0)
      continue;
    const bool good = child->GetInfosetStatus(kind) == KelvraCore::kStatusGood;
    bool up = false;
    if (kind == KelvraCore::kThumbnailInfoset) {
      // Containers with a good thumbnail are left alone. The rule stands to the left of "&&"
      // because its request must be made even when the thumbnail is not good.
      if (!good || !child->IsContainer())
        up = ApplyThumbnailRule(*child, settings) && good;
    } else if (kind == KelvraCore::kPreviewInfoset) {
      // Previews are never requested here. A good preview of a non-container that is not high
      // quality is withheld from the block unless the quality setting is "draft".
      if (good && !child->IsContainer() && !HighQualityPreview(*child) && settings.thumbnailQuality != "draft")
        continue;
    } else if (!good) {
      // The block still goes out with the present state; the requested infoset follows through the
      // callback once it arrives.
      child->RequestInfoset(static_cast<KelvraCore::InfosetKind>(kind), KelvraCore::kPriorityLow, KelvraCore::kLevelUnlimited);
    }
    int32_t status = 0;
    std::string cookie;
    InfosetState(*child, kind, status, cookie);
    out += InfosetBlock(kind, status, cookie, up, MemberAttributes(*child, kind, entry->members));
  }
  return out + kAddBlockEnd;
}

std::string ListingUpdDocument(const GetChildrenRequest& listing, const KelvraNodeRef& child, int32_t kind,
                               bool up, const RemotePanelSettings& settings) {
  // An empty result means there is nothing to send, either because the client did not ask for this
  // kind or because the preview is withheld. Callers must test for it.
  const AppRequest::RequestInfoset* entry = nullptr;
  for (const AppRequest::RequestInfosetRef& candidate : listing.infosets)
    if (candidate->kind == kind) {
      entry = candidate.get();
      break;
    }
  if (entry == nullptr)
    return std::string();
  // Mirrors the preview rule of ListingAddBlock. The two have to change together, or an update
  // would carry a preview that the add block held back.
  if (kind == KelvraCore::kPreviewInfoset && !child->IsContainer() &&
      child->GetInfosetStatus(kind) == KelvraCore::kStatusGood && !HighQualityPreview(*child) &&
      settings.thumbnailQuality != "draft")
    return std::string();
  int32_t status = 0;
  std::string cookie;
  InfosetState(*child, kind, status, cookie);
  return UpdDocument(Uri(child), listing.requestId,
                     InfosetBlock(kind, status, cookie, up, MemberAttributes(*child, kind, entry->members)));
}

// Undoes the subscription made by ListingAddBlock, so that no UPD document follows for a child the
// client has been told to remove.
std::string ListingRemBlock(const GetChildrenRequest& listing, const KelvraNodeRef& child) {
  if (listing.callback)
    child->RemoveInfosetCallback(listing.callback);
  return RemBlock(Uri(child));
}

namespace {

// "start" marks the first document of a run and "end" the last one. Both stand at the head of a
// document, so callers must know before adding items whether the rest will fit.
ChildrenListHeader Header(const GetChildrenRequest& listing, bool start, bool end) {
  ChildrenListHeader header;
  header.uri = listing.uri.UTF8String();
  header.requestUri = listing.requestedUri.UTF8String();
  header.requestId = listing.requestId;
  header.start = start;
  header.end = end;
  return header;
}

bool ThumbnailGood(const KelvraNodeRef& node) {
  return node->GetInfosetStatus(KelvraCore::kThumbnailInfoset) == KelvraCore::kStatusGood;
}

// Takes the base request, so it serves a listing as well as a bare request whose id has been set
// to that of the listing.
void SendMissing(const AppRequest& request) {
  ChildrenListHeader header;
  header.uri = request.uri.UTF8String();
  header.requestUri = request.requestedUri.UTF8String();
  header.requestId = request.requestId;
  header.missing = true;
  SendReply(request.clientName, ChildrenListStart(header) + kChildrenListEnd, 0);
}

/// The first documents of a listing.
void SendChildren(GetChildrenRequest& listing, const KelvraCore::NodeList& children) {
  const RemotePanelSettings settings = RequestManager::GetSettings();
  const size_t n = children.size();
  // The end flag is worked out from the raw child count. With 40 children the documents cover 16,
  // 16 and 8: 40 and then 24 remaining are above 16, so only the third, with 8 remaining, is
  // marked as the end. An empty list gives one document that is both start and end.
  std::string document = ChildrenListStart(Header(listing, true, n <= kBatch));
  bool open = true;
  bool allGood = true;
  size_t count = 0;
  for (const KelvraNodeRef& child : children) {
    if (listing.cancelled.load())
      break;
    if (child && !LeftOut(listing.node, child)) {
      // Once one thumbnail is not good the flag stays false for the rest of the listing, so the
      // remaining documents go out without delay.
      if (allGood)
        allGood = ThumbnailGood(child);
      document += ListingAddBlock(listing, child, settings);
    }
    // Left-out and null children count too; otherwise the count would drift from n and the end
    // flag would land on the wrong document.
    ++count;
    if (count % kBatch == 0) {
      // With good thumbnails throughout, the batches ending at 16, 32 and 48 use the normal delay
      // and the one ending at 64 the long one, and so on for each further 64.
      const int32_t delay = !allGood                ? 0
                            : count % 64 == 0 ? settings.throttleLongDelayGoodChildren
                                              : settings.throttleDelayGoodChildren;
      Send(listing, document + kChildrenListEnd, delay);
      open = false;
      if (count < n) {
        document = ChildrenListStart(Header(listing, false, n - count <= kBatch));
        open = true;
      }
    }
  }
  // Covers the last, partly filled document and the empty listing. A document that is still open
  // when the listing is cancelled is dropped.
  if (open && !listing.cancelled.load()) {
    if (IsFavoritesRoot(listing.node))
      document += FavoritesOrder(listing.node);
    Send(listing, document + kChildrenListEnd, allGood ? settings.throttleDelayGoodChildren : 0);
  }
  // Counts raw children, including those left out, because ExecuteGetMoreChildren skips this many
  // entries of the same raw list.
  listing.sentCount = static_cast<uint32_t>(n);
}

// Casting a null infoset gives null again, so a node without a children infoset counts as 0.
uint32_t ChildrenCount(const KelvraNodeRef& node) {
  auto infoset = boost::dynamic_pointer_cast<KelvraCore::ChildrenInfoset>(node->GetInfoset(KelvraCore::kChildrenInfoset));
  return infoset ? static_cast<uint32_t>(infoset->GetChildCount()) : 0;
}

void PostToHandler(const GetChildrenRequest& listing, int32_t noticeClass, int32_t value,
                   const KelvraCore::NoticeRef& notice) {
  // A listing without a handler drops the notice silently.
  if (listing.handler != nullptr)
    Tarvo::CMessageEvent::Post(KelvraNodeMessage(noticeClass, value, notice), listing.handler,
                               Tarvo::CMessageEvent::kRouteTarget, 0);
}

void ContainerChanged(const ListingRef& listing, const KelvraCore::CacheMessageData& data, int32_t noticeClass,
                      int32_t value, const KelvraCore::NoticeRef& notice) {
  // Other infosets of the container itself are of no interest to the listing; this callback
  // follows only its children.
  if (data.GetInfosetKind() != KelvraCore::kChildrenInfoset)
    return;
  GetChildrenRequest& L = *listing;
  const int32_t code = data.GetChangeKind();
  if (code == KelvraCore::kChangeBecameBad) {
    PostToHandler(L, noticeClass, value, notice);
    return;
  }
  if (code == KelvraCore::kChangeChildrenResetBegun) {
    // The children that can still be obtained are about to be replaced, so the listing's callback
    // is taken off them. Nothing is sent until the reset itself is reported.
    KelvraCore::NodeList children;
    bool complete = false;
    L.node->GetChildren(&children, &complete, KelvraCore::CallbackRef(), KelvraCore::kPriorityNormal,
                        KelvraCore::kLevelUnlimited);
    for (const KelvraNodeRef& child : children)
      if (child)
        child->RemoveInfosetCallback(L.callback);
    return;
  }
  if (code == KelvraCore::kChangeChildrenReset) {
    // A reset ends this listing: callbacks are taken off, the handler's entry is looked up with
    // true, and the client is told to purge. All this happens before the mutex is taken below, as
    // WithdrawListing asks the core for children.
    WithdrawListing(listing, false);
    if (auto* handler = dynamic_cast<AppHandler*>(L.handler))
      handler->FindOpenRequest(L.requestId, true);
    Send(L, PurgeChildrenDocument(L.uri.UTF8String(), L.requestedUri.UTF8String(), L.requestId), 0);
    return;
  }
  if (code != KelvraCore::kChangeUpdated && code != KelvraCore::kChangeChildrenBatch &&
      code != KelvraCore::kChangeChildrenComplete)
    return;
  // A notice without data leaves the list empty. A completion must still go on from here, since
  // its closing document is due even when it brings no changes.
  KelvraCore::NodeChangeList changes;
  if (auto list = boost::static_pointer_cast<KelvraCore::NodeChangeList>(data.GetData()))
    changes = *list;
  const RemotePanelSettings settings = RequestManager::GetSettings();
  Tarvo::CMutexLocker hold(L.mutex);
  uint32_t m = static_cast<uint32_t>(changes.size());
  // State 1 means that the next document opens a new run, state 2 that a run is in progress. Two
  // batches followed by a completion thus give start, no start, no start, and the next batch opens
  // a run again.
  ChildrenListHeader header = Header(L, L.runState == 1, false);
  if ((L.searchMode == 2 || L.searchMode == 3) && L.limit != 0) {
    // Only what fits under the limit is sent now. With a limit of 100, 90 sent and 25 changes, m
    // becomes 10; the other 15 are left for ExecuteGetMoreChildren.
    const uint32_t room = L.limit - L.sentCount;
    m = std::min(m, room);
    const uint32_t total = ChildrenCount(L.node);
    // The total is sent only when it differs from the one last reported, which resultCount
    // remembers.
    if (total != L.resultCount) {
      header.withTotal = true;
      header.total = total;
      L.resultCount = total;
    }
  }
  const bool last = code == KelvraCore::kChangeChildrenComplete;
  // Tells ExecuteGetChildren, under the same mutex, that changes were reported while it was asking
  // for the children, so that it does not send its own list on top.
  ++L.changeRuns;
  // The end flag needs both a completion and a remainder that fits into one document; a plain
  // batch never closes the run.
  header.end = last && m <= kBatch;
  L.runState = last ? 1 : 2;
  std::string document = ChildrenListStart(header);
  bool open = true;
  size_t items = 0;
  bool allGood = true;
  uint32_t taken = 0;
  auto change = changes.begin();
  for (; change != changes.end() && m > 0 && !L.cancelled.load(); ++change) {
    const KelvraNodeRef& child = change->node;
    if (child && !LeftOut(L.node, child)) {
      if (change->change == KelvraCore::NewNodeChangeInfo::kAdded) {
        if (allGood)
          allGood = ThumbnailGood(child);
        document += ListingAddBlock(L, child, settings);
        ++items;
      } else if (change->change == KelvraCore::NewNodeChangeInfo::kRemoved) {
        document += ListingRemBlock(L, child);
        ++items;
      }
    }
    // Entries that are left out are counted as taken too, which keeps batches, limit and sentCount
    // on the same raw numbering.
    ++taken;
    --m;
    if (taken % kBatch == 0) {
      Send(L, document + kChildrenListEnd, allGood ? settings.throttleDelayNewChildren : 0);
      open = false;
      items = 0;
      if (m > 0) {
        // The header is reused for further documents of this notice. Only the first may carry the
        // start flag, and the end flag is worked out again from what remains.
        header.start = false;
        header.end = last && m <= kBatch;
        document = ChildrenListStart(header);
        open = true;
      }
    }
  }
  if (open && !L.cancelled.load()) {
    // A remainder without items is worth sending only if it carries a new total or closes the run.
    if (last && IsFavoritesRoot(L.node))
      document += FavoritesOrder(L.node);
    if (items > 0 || header.withTotal || last)
      Send(L, document + kChildrenListEnd, allGood ? settings.throttleDelayNewChildren : 0);
  }
  L.sentCount += taken;
  // For mode 3 the entries beyond the limit are queued in their order, removals included, and
  // ExecuteGetMoreChildren takes them from the front. Mode 2 needs no queue because it reads the
  // children from the node again.
  if (L.searchMode == 3 && !L.cancelled.load())
    for (; change != changes.end(); ++change)
      L.results.push_back({change->change, change->node});
}

void ChildChanged(const ListingRef& listing, const KelvraNodeRef& child, const KelvraCore::CacheMessageData& data,
                  int32_t noticeClass, int32_t value, const KelvraCore::NoticeRef& notice) {
  // Works without the listing's mutex: a change leads to at most one UPD document, which is
  // complete in itself and belongs to no run.
  GetChildrenRequest& L = *listing;
  const int32_t kind = data.GetInfosetKind();
  const RemotePanelSettings settings = RequestManager::GetSettings();
  // An empty document means that the kind was not asked for or is withheld, so nothing goes out.
  auto send = [&](bool up) {
    const std::string document = ListingUpdDocument(L, child, kind, up, settings);
    if (!document.empty() && !L.cancelled.load())
      Send(L, document, 0);
  };
  switch (data.GetChangeKind()) {
  case KelvraCore::kChangeUpdated: {
    // Of a container's updates only the immediate, item and quick metadata infosets are passed on;
    // thumbnails and previews of containers end here.
    if (child->IsContainer()) {
      if (kind == KelvraCore::kImmediateInfoset || kind == KelvraCore::kItemInfoset ||
          kind == KelvraCore::kQuickMetadataInfoset)
        send(false);
      return;
    }
    if (kind == KelvraCore::kMetadataInfoset)
      return;
    if (kind == KelvraCore::kThumbnailInfoset) {
      // No preview can be had for this child, so no better thumbnail is requested and the present
      // one is reported as it is.
      if (child->TestCapability(KelvraCore::kContentCanGetPreview, KelvraCore::CallbackRef()) == 0) {
        send(false);
        return;
      }
      const bool high = HighQualityThumbnail(*child) == 1;
      // With an image at hand, a better one is requested only for "proof" quality, and the
      // document goes out only if the image has no data. Without an image, anything not known to
      // be high quality is requested again and the document always goes out.
      if (boost::shared_ptr<Velmira::Pixels> image = InfosetImage(*child, kind)) {
        bool up = false;
        if (!high && settings.thumbnailQuality == "proof") {
          child->RequestInfoset(static_cast<KelvraCore::InfosetKind>(kind), KelvraCore::kPriorityLow, KelvraCore::kLevelUnlimited);
          up = true;
        }
        if (!image->data)
          send(up);
      } else {
        bool up = false;
        if (!high) {
          child->RequestInfoset(static_cast<KelvraCore::InfosetKind>(kind), KelvraCore::kPriorityLow, KelvraCore::kLevelUnlimited);
          up = true;
        }
        send(up);
      }
      return;
    }
    if (kind == KelvraCore::kPreviewInfoset) {
      boost::shared_ptr<Velmira::Pixels> image = InfosetImage(*child, kind);
      // A preview update is announced only when the image is absent or has no data, as with
      // thumbnails.
      if (!image || !image->data)
        send(false);
      return;
    }
    send(false);
    return;
  }
  case KelvraCore::kChangeImageReloaded:
    // The "up" flag is set for a good but low-quality thumbnail under "proof". Unlike the update
    // case, no request is made here.
    send(kind == KelvraCore::kThumbnailInfoset && HighQualityThumbnail(*child) == 0 &&
         settings.thumbnailQuality == "proof");
    return;
  case KelvraCore::kChangeBecameBad:
    // These infosets are simply requested again, and their return arrives as an update. A
    // thumbnail that went bad is left to the handler, and other kinds are ignored.
    if (kind == KelvraCore::kImmediateInfoset || kind == KelvraCore::kItemInfoset ||
        kind == KelvraCore::kItemContentInfoset || kind == KelvraCore::kMetadataInfoset ||
        kind == KelvraCore::kQuickMetadataInfoset)
      child->RequestInfoset(static_cast<KelvraCore::InfosetKind>(kind), KelvraCore::kPriorityLow, KelvraCore::kLevelUnlimited);
    else if (kind == KelvraCore::kThumbnailInfoset)
      PostToHandler(L, noticeClass, value, notice);
    return;
  default: return;
  }
}

void OnListingChange(int32_t noticeClass, int32_t value, const KelvraCore::NoticeRef& notice,
                     const KelvraCore::UserDataRef& data) {
  // The cast is unchecked, so this function may only be registered with a GetChildrenRequest as
  // its data. The data is held weakly, hence the test for null once the listing is gone.
  ListingRef listing = boost::static_pointer_cast<GetChildrenRequest>(data);
  const auto* cache = dynamic_cast<const KelvraCore::CacheMessageData*>(notice.get());
  if (!listing || cache == nullptr || listing->kind != kGetChildren || !listing->node)
    return;
  KelvraNodeRef source = notice->GetSourceNode();
  if (!source)
    return;
  // One callback serves the container and all its children, so the source node decides which of
  // the two handlers applies.
  if (source == listing->node)
    ContainerChanged(listing, *cache, noticeClass, value, notice);
  else
    ChildChanged(listing, source, *cache, noticeClass, value, notice);
}

} // namespace

// Executors ------------------------------------------------------------------------------

void ExecuteGetChildren(AppHandler& handler, const AppRequestRef& request) {
  // The cast is unchecked; the caller must pass a GetChildrenRequest.
  ListingRef listing = boost::static_pointer_cast<GetChildrenRequest>(request);
  GetChildrenRequest& L = *listing;
  const std::string sent = L.uri.UTF8String();
  static const std::string kQuickSearch = "kelvra:special:quickSearch=";
  KelvraNodeRef container;
  bool rewrite = false;
  if (L.searchMode != 0 && sent.rfind(kQuickSearch, 0) == 0) {
    // For "kelvra:special:quickSearch=red%20car&quickSearchItem=kelvra&in=X" the value is "red
    // car", the item "kelvra" and the folder X, in mode 3. The name of the last parameter is not
    // looked at, and all that follows its "=" is the folder. Without the item part no container is
    // found and the listing is reported as missing.
    const std::string rest = sent.substr(kQuickSearch.size());
    const size_t amp = rest.find('&');
    const size_t item = amp == std::string::npos ? std::string::npos : rest.find("&quickSearchItem=", amp);
    if (item != std::string::npos) {
      KelvraCore::SearchSpecification search;
      search.quickSearchValue = KelvraCore::URL::Unescape(CString::FromUTF8(rest.substr(0, amp)));
      const size_t itemStart = item + std::string("&quickSearchItem=").size();
      const size_t itemEnd = rest.find('&', itemStart);
      const std::string itemName = rest.substr(itemStart, itemEnd == std::string::npos ? std::string::npos : itemEnd - itemStart);
      search.quickSearchItem = CString::FromUTF8(itemName);
      L.searchMode = itemName == "kelvra" ? 3 : 2;
      KelvraNodeRef folder;
      if (itemEnd != std::string::npos) {
        const size_t equals = rest.find('=', itemEnd);
        if (equals != std::string::npos)
          folder = KelvraNode::GetNode(CString::FromUTF8(rest.substr(equals + 1)));
      } else {
        // With no folder given the search covers the computer node, and mode 2 applies whatever
        // the item is.
        folder = KelvraNode::GetComputerNode();
        L.searchMode = 2;
      }
      if (folder)
        if ((container = folder->GetSearchNode(search))) {
          // The client's own URI is kept beside that of the search node. Documents carry both, so
          // the client can match them to what it asked for.
          L.requestedUri = L.uri;
          L.uri = container->GetURI();
        }
    }
  } else if (L.searchMode != 0 && sent.rfind("kelvra:special:querySession=", 0) == 0) {
    L.searchMode = 3;
    container = KelvraNode::GetNode(L.uri);
    rewrite = true;
  } else if (L.searchMode == 0) {
    container = KelvraNode::GetNode(L.uri);
    // The favorites get a second try only if the extension exists and the plain lookup found
    // nothing.
    if (!container && GetFavoritesExtension())
      container = KelvraNode::GetNode(L.uri, CString("favorites"));
    // A collection file is replaced by the search it describes, resolved against the node named in
    // the argument. If the file cannot be read the container becomes null and the listing is
    // reported as missing.
    if (container && container->IsCollectionFile()) {
      KelvraNodeRef target = L.argument.IsEmpty() ? KelvraNodeRef() : KelvraNode::GetNode(L.argument);
      SmartCollectionFile file(target);
      file.SetFileLocation(container->GetFilePath());
      container = file.Read() ? file.ResolveSearchNode() : KelvraNodeRef();
    }
    rewrite = true;
  }
  if (rewrite && container && container->GetURI() != L.uri) {
    L.requestedUri = L.uri;
    L.uri = container->GetURI();
  }
  if (!container) {
    // No callback has been attached and the listing is not yet among the open requests, so there
    // is nothing to undo.
    SendMissing(L);
    return;
  }
  L.node = container;
  // The callback holds the listing weakly. The listing owns the callback, so a strong reference
  // would form a cycle and neither would ever be freed.
  L.callback = KelvraCore::MakeWeakCallback(&OnListingChange, boost::weak_ptr<void>(listing));
  // Attached before the children are asked for, so that no change in between is lost.
  container->AddInfosetCallback(L.callback);
  KelvraCore::NodeList children;
  bool complete = false;
  {
    // Children the core reports while they are asked for begin a run of
    // their own. The listing's lock is not held while the core is asked.
    {
      Tarvo::CMutexLocker hold(L.mutex);
      L.runState = 1;
    }
    container->GetChildren(&children, &complete, L.callback, KelvraCore::kPriorityNormal,
                           KelvraCore::kLevelUnlimited);
    Tarvo::CMutexLocker hold(L.mutex);
    // A count above 0 means that ContainerChanged has already sent documents for this listing;
    // sending the children as well would list them twice.
    if (L.changeRuns == 0) {
      // An empty but complete container still gets a document, which tells the client that the
      // listing is finished. If it is empty and incomplete nothing is sent, and the callback
      // delivers the children later.
      if (!children.empty() || complete)
        SendChildren(L, children);
      L.runState = complete ? 0 : 1;
    }
  }
  // Done after the mutex is released, because changes found by the check come back through
  // ContainerChanged, which takes the same mutex.
  if (complete)
    container->VerifyExternalChanges();
  handler.EnterOpenRequest(listing);
}

void ExecuteGetMoreChildren(AppHandler& handler, const AppRequestRef& request) {
  // Only listings that ExecuteGetChildren has entered can be continued. An unknown id, or one of
  // another request type, is ignored.
  ListingRef listing = boost::dynamic_pointer_cast<GetChildrenRequest>(handler.FindOpenRequest(request->targetId, false));
  if (!listing)
    return;
  GetChildrenRequest& L = *listing;
  Tarvo::CMutexLocker hold(L.mutex);
  if ((L.searchMode != 2 && L.searchMode != 3) || L.complete || !L.node)
    return;
  const bool childrenGood = L.node->GetInfosetStatus(KelvraCore::kChildrenInfoset) == KelvraCore::kStatusGood;
  const uint32_t count = ChildrenCount(L.node);
  // Everything has been sent and no more is expected, so the listing is closed without a further
  // document.
  if (L.sentCount == count && childrenGood) {
    L.complete = true;
    return;
  }
  const RemotePanelSettings settings = RequestManager::GetSettings();
  std::vector<GetChildrenRequest::Result> items;
  if (L.searchMode == 2) {
    KelvraCore::NodeList children;
    bool complete = false;
    L.node->GetChildren(&children, &complete, KelvraCore::CallbackRef(), KelvraCore::kPriorityNormal,
                        KelvraCore::kLevelUnlimited);
    // Mode 2 reads the whole list again and passes over what has been sent. With 100 sent and 250
    // children, entries 100 to 249 are candidates, counted from 0.
    size_t skip = L.sentCount;
    for (const KelvraNodeRef& child : children) {
      if (skip > 0) {
        --skip;
        continue;
      }
      items.push_back({KelvraCore::NewNodeChangeInfo::kAdded, child});
    }
  } else {
    items.assign(L.results.begin(), L.results.end());
  }
  // The request's limit counts from the start of the listing, not from this step: with a limit of
  // 200 and 100 sent, up to 100 more entries go out.
  const uint32_t room = request->limit - L.sentCount;
  const size_t n = std::min<size_t>(items.size(), room);
  std::string document = ChildrenListStart(Header(L, true, n <= kBatch));
  bool open = true;
  size_t taken = 0;
  for (; taken < n && !L.cancelled.load(); ++taken) {
    const GetChildrenRequest::Result& item = items[taken];
    if (item.node) {
      if (item.change == KelvraCore::NewNodeChangeInfo::kAdded)
        document += ListingAddBlock(L, item.node, settings);
      else if (item.change == KelvraCore::NewNodeChangeInfo::kRemoved)
        document += ListingRemBlock(L, item.node);
    }
    if ((taken + 1) % kBatch == 0) {
      Send(L, document + kChildrenListEnd, 0);
      open = false;
      if (taken + 1 < n) {
        // "taken" has not been advanced yet at this point, hence the extra 1. With n = 40 and
        // taken = 31, 8 entries remain and the next document is the last.
        document = ChildrenListStart(Header(L, false, n - taken - 1 <= kBatch));
        open = true;
      }
    }
  }
  // Only entries that were taken leave the queue; those beyond the limit wait for the next step.
  if (L.searchMode == 3)
    for (size_t i = 0; i < taken && !L.results.empty(); ++i)
      L.results.pop_front();
  L.sentCount += static_cast<uint32_t>(taken);
  // Mode 2 measures against the current child count, mode 3 against the total last reported to the
  // client. While the children infoset is not good more may follow, so the listing stays open.
  const uint32_t goal = L.searchMode == 2 ? count : L.resultCount;
  if (L.sentCount >= goal && childrenGood)
    L.complete = true;
  if (open && !L.cancelled.load())
    Send(L, document + kChildrenListEnd, 0);
}

void ExecuteVerifyExternalChanges(AppHandler& handler, const AppRequestRef& request) {
  ListingRef listing = boost::dynamic_pointer_cast<GetChildrenRequest>(handler.FindOpenRequest(request->targetId, false));
  if (listing && listing->kind == kGetChildren) {
    // An open listing whose container still exists is only checked again; changes found reach the
    // client through the listing's callback.
    if (listing->node && listing->node->Exists()) {
      listing->node->VerifyExternalChanges();
      if (request->canChangeSlide) {
        const RemotePanelSettings settings = RequestManager::GetSettings();
        KelvraCore::NodeList children;
        bool complete = false;
        listing->node->GetChildren(&children, &complete, KelvraCore::CallbackRef(), KelvraCore::kPriorityNormal,
                                   KelvraCore::kLevelUnlimited);
        for (const KelvraNodeRef& child : children) {
          if (listing->cancelled.load())
            break;
          // The result is not needed, as the call is made for its requests; new thumbnails are
          // reported by ChildChanged.
          if (child)
            ApplyThumbnailRule(*child, settings);
        }
      }
      return;
    }
    // The container is gone, so the listing is closed as after a reset, but the client is told
    // that it is missing instead of being asked to purge.
    handler.FindOpenRequest(request->targetId, true);
    WithdrawListing(listing, false);
    SendMissing(*listing);
    return;
  }
  // No listing is open under this id. The answer must carry the listing's id and not that of this
  // request, or the client could not relate it to the listing.
  request->requestId = request->targetId;
  SendMissing(*request);
}

void AbandonListingMedia(const AppRequestRef& request) {
  if (!request->node)
    return;
  KelvraCore::NodeList children;
  bool complete = false;
  // Passes no callback, so asking for the children here subscribes nobody to them.
  request->node->GetChildren(&children, &complete, KelvraCore::CallbackRef(), KelvraCore::kPriorityNormal,
                             KelvraCore::kLevelUnlimited);
  for (const KelvraNodeRef& child : children)
    if (child) {
      child->CancelInfosetRequest(KelvraCore::kThumbnailInfoset);
      child->CancelInfosetRequest(KelvraCore::kPreviewInfoset);
    }
}

void WithdrawListing(const AppRequestRef& request, bool withMedia) {
  auto listing = boost::dynamic_pointer_cast<GetChildrenRequest>(request);
  if (!listing || !listing->node)
    return;
  const KelvraNodeRef& container = listing->node;
  // The container's callbacks go first, so that asking for the children below cannot start another
  // run of documents through ContainerChanged.
  if (listing->callback) {
    container->RemoveInfosetCallback(listing->callback);
    container->RemoveChildrenCallback(listing->callback);
  }
  KelvraCore::NodeList children;
  bool complete = false;
  container->GetChildren(&children, &complete, KelvraCore::CallbackRef(), KelvraCore::kPriorityNormal,
                         KelvraCore::kLevelUnlimited);
  // Only a search listing cancels the container's children request; for a plain container it is
  // left running.
  if (listing->searchMode != 0)
    container->CancelInfosetRequest(KelvraCore::kChildrenInfoset);
  for (const KelvraNodeRef& child : children) {
    if (!child)
      continue;
    // Cancelling media requests is left to the caller's choice; both calls in this file pass false
    // and only detach the callbacks.
    if (withMedia) {
      child->CancelInfosetRequest(KelvraCore::kThumbnailInfoset);
      child->CancelInfosetRequest(KelvraCore::kPreviewInfoset);
    }
    if (listing->callback)
      child->RemoveInfosetCallback(listing->callback);
  }
}

} // namespace KelvraUI
