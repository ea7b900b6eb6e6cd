//===- application/content/ContentSource.cpp - The pane's items over the core ===//
#include "application/content/ContentSource.h"

#include "application/content/BrowserPanePrerequisites.h"
#include "core/nodes/Infoset.h"
#include "core/nodes/MessageData.h"
#include "core/cache/CacheElement.h"
#include "core/cache/InfosetKinds.h"
#include "core/cache/KelvraNode.h"
#include "formats/pixels/Pixels.h"
#include "formats/pixels/PixelsCache.h"

namespace KelvraUI {
namespace {

// Feeds a content pane from the node core: folder changes and listings become batches of add and
// remove items for the adapter, and thumbnails and previews are read through a node's cache
// element. A listing started by StartListing hands over the children known at that moment, and
// ApplyChildrenChanges turns a later change notice into the same kind of batch. The rendition
// queries share the helpers below, where one thumbnail flag picks the infoset, the cast and the
// pixel cache, so it has to stay the same along the whole path.
constexpr KelvraCore::InfosetRequestPriority kListingPriority = KelvraCore::kPriorityNormal;
constexpr KelvraCore::InfosetRequestLevel kListingLevel = KelvraCore::kLevelUnlimited;
// Descriptor bits of a rendition's quality.
constexpr int32_t kHasHighQualityThumbnail = 0x20000;
constexpr int32_t kHasHighQualityPreview = 0x400000;

// Whether the pixels are at hand: their samples in memory, in the shared
// pixel cache of their kind, or in the cache's file that they name (a cell
// draws those from the file). A rendition only on disk is there, not to be
// made again.
bool PixelsLoaded(const boost::shared_ptr<Velmira::Pixels>& pixels, Velmira::PixelsCache& cache) {
  if (!pixels)
    return false;
  // The cache is asked last, so pixels that have samples or name a file are settled without a
  // lookup.
  return pixels->Base() != nullptr || !pixels->path.IsEmpty() || cache.Get(pixels) != nullptr;
}

// The element's infoset of a rendition.
KelvraCore::InfosetRef RenditionInfoset(const KelvraCore::CacheElement& element, bool thumbnail) {
  if (thumbnail)
    return element.GetThumbnailInfoset();
  return element.GetPreviewInfoset();
}

// The infoset's own pixels (loaded from the cache on demand): asking the
// node for its image without a callback would settle a missing one as
// error pixels, and the cell would never ask for it to be made.
boost::shared_ptr<Velmira::Pixels> OwnPixels(const KelvraCore::InfosetRef& infoset, bool thumbnail) {
  if (!infoset)
    return boost::shared_ptr<Velmira::Pixels>();
  // The casts are unchecked: the flag must be the one the infoset was taken with, or the pointer
  // is treated as the wrong type.
  if (thumbnail)
    return boost::static_pointer_cast<KelvraCore::ThumbnailInfoset>(infoset)->GetThumbnail();
  return boost::static_pointer_cast<KelvraCore::PreviewInfoset>(infoset)->GetPreview();
}

} // namespace

// The order of the notice is kept and entries without a node are dropped: removed A, an empty
// entry, added B gives remove A, add B. Any kind of change other than kRemoved counts as an add.
// The cast is unchecked, so the notice must carry a NodeChangeList; with no data the adapter still
// gets an empty batch.
void NodeCacheContentSource::ApplyChildrenChanges(const KelvraCore::CacheMessageData& notice,
                                                  BrowserNodeAdapter& adapter) {
  BrowserItemChanges changes;
  if (auto list = boost::static_pointer_cast<KelvraCore::NodeChangeList>(notice.GetData()))
    for (const KelvraCore::NewNodeChangeInfo& change : *list)
      if (change.node)
        changes.push_back(BrowserItemChange{change.change == KelvraCore::NewNodeChangeInfo::kRemoved
                                                ? BrowserItemChange::kRemove
                                                : BrowserItemChange::kAdd,
                                            change.node});
  adapter.AddItems(changes);
}

// False means only that there is no cache element. True can still come with null pixels, when the
// element has no such infoset or the infoset yields none, so callers must test the pointer too.
bool NodeCacheContentSource::GetPixels(const BrowserNodeRef& node, bool thumbnail,
                                       boost::shared_ptr<Velmira::Pixels>& pixels) {
  pixels.reset();
  const auto element = node ? node->GetCacheElement() : boost::shared_ptr<KelvraCore::CacheElement>();
  if (!element)
    return false;
  pixels = OwnPixels(RenditionInfoset(*element, thumbnail), thumbnail);
  return true;
}

// Answers whether the question is settled, not whether pixels were found. It takes what the
// infoset already holds through GetPixels instead of going through OwnPixels, which may load from
// the cache.
bool NodeCacheContentSource::PeekPixels(const BrowserNodeRef& node, bool thumbnail,
                                        boost::shared_ptr<Velmira::Pixels>& pixels) {
  pixels.reset();
  const auto element = node ? node->GetCacheElement() : boost::shared_ptr<KelvraCore::CacheElement>();
  if (!element)
    return true;
  boost::shared_ptr<KelvraCore::PixelsInfoset> infoset;
  if (thumbnail)
    infoset = element->GetThumbnailInfoset();
  else
    infoset = element->GetPreviewInfoset();
  if (!infoset)
    return true;
  pixels = infoset->GetPixels();
  if (pixels || infoset->IsLookedUp())
    return true;
  // Reached with an infoset that holds no pixels and was not looked up yet. If the element
  // advertises a cached image of this kind the answer is false, still open; if the bit is clear
  // there is nothing to wait for and the answer is true with null pixels.
  const uint32_t promised = thumbnail ? KelvraCore::kHasCachedThumbnail : KelvraCore::kHasCachedPreview;
  return (element->GetAvailableImages() & promised) == 0;
}

uint8_t NodeCacheContentSource::TestHighQuality(const BrowserNodeRef& node, bool thumbnail) {
  if (!node)
    return 2;
  // The answer is not a plain bool: the 2 given above for a missing node also counts as true in a
  // condition.
  return node->TestDescriptor(thumbnail ? kHasHighQualityThumbnail : kHasHighQualityPreview,
                              KelvraCore::CallbackRef());
}

Tarvo::CString NodeCacheContentSource::GetPixelsCookie(const BrowserNodeRef& node,
                                                       bool thumbnail) {
  const auto element = node ? node->GetCacheElement() : boost::shared_ptr<KelvraCore::CacheElement>();
  if (!element)
    return Tarvo::CString();
  return thumbnail ? element->GetThumbnailCookie() : element->GetPreviewCookie();
}

void NodeCacheContentSource::LoadPixels(const BrowserNodeRef& node, bool thumbnail,
                                        int32_t priority) {
  // Without an element nothing is loaded, and the caller is not told.
  if (const auto element = node ? node->GetCacheElement() : boost::shared_ptr<KelvraCore::CacheElement>())
    element->LoadPixelsToMemoryIfGood(thumbnail ? KelvraCore::kThumbnailInfoset : KelvraCore::kPreviewInfoset,
                                      priority, false);
}

// An empty node leaves the facts untouched.
void NodeCacheContentSource::DescribeRenditions(const BrowserNodeRef& node, DrawnCellFacts& facts) {
  if (!node)
    return;
  const KelvraCore::CallbackRef none;
  facts.canGetThumbnail = node->TestCapability(BrowserPanePrerequisites::kCanGetThumbnail, none);
  facts.canGetPreview = node->TestCapability(BrowserPanePrerequisites::kCanGetPreview, none);
  facts.canGetQuickPreview = node->TestCapability(BrowserPanePrerequisites::kCanGetQuickPreview, none);
  facts.hasHighQualityThumbnail = node->TestDescriptor(kHasHighQualityThumbnail, none);
  facts.hasHighQualityPreview = node->TestDescriptor(kHasHighQualityPreview, none);
  const auto element = node->GetCacheElement();
  for (const bool thumbnail : {true, false}) {
    const int32_t kind = thumbnail ? KelvraCore::kThumbnailInfoset : KelvraCore::kPreviewInfoset;
    DrawnCellFacts::Rendition& r = thumbnail ? facts.thumbnail : facts.preview;
    // Reset first, because the steps below skip fields when the element or the pixels are missing,
    // and a reused facts object would keep its old size.
    r = DrawnCellFacts::Rendition();
    const KelvraCore::InfosetRef infoset =
        element ? RenditionInfoset(*element, thumbnail) : KelvraCore::InfosetRef();
    // The infoset taken tells its own status; without one the element's
    // slot does.
    r.status = infoset ? infoset->GetStatus() : node->GetInfosetStatus(kind);
    r.pending = infoset && infoset->IsRequestPending();
    // Without an infoset there is no request to report, so pending is false and the level 0.
    r.pendingLevel = infoset ? infoset->GetRequestedLevel() : 0;
    if (!element)
      continue;
    const boost::shared_ptr<Velmira::Pixels> pixels = OwnPixels(infoset, thumbnail);
    r.pixelsLoaded = PixelsLoaded(pixels, thumbnail ? Velmira::gThumbnailCache : Velmira::gPreviewCache);
    if (pixels) {
      r.width = pixels->width;
      r.height = pixels->height;
    }
  }
}

CoreContentSource::CoreContentSource(const KelvraCore::CallbackRef& callback, Watcher* watcher)
    : fCallback(callback), fWatcher(watcher) {}

// False means either no folder or a listing that is not complete yet. Without a folder the watcher
// is not told and the adapter keeps its content.
bool CoreContentSource::StartListing(BrowserNodeAdapter& adapter) {
  if (!fFolder)
    return false;
  // A copy, so every step below works on the same folder even if a call in between changes
  // fFolder.
  const BrowserNodeRef node = fFolder;
  if (fWatcher != nullptr)
    fWatcher->ListingStarting();
  node->RequestInfoset(KelvraCore::kItemInfoset, kListingPriority, kListingLevel);
  // Must come before AddItems, or the children just handed over would be cleared again.
  adapter.ClearContent();
  node->AddInfosetCallback(fCallback);
  node->RequestInfoset(KelvraCore::kItemInfoset, kListingPriority, kListingLevel);
  KelvraCore::NodeList children;
  // Starts false, so a listing counts as unfinished unless GetChildren says otherwise.
  bool complete = false;
  node->GetChildren(&children, &complete, fCallback, kListingPriority, kListingLevel);
  BrowserItemChanges changes;
  for (const BrowserNodeRef& child : children)
    if (child)
      changes.push_back(BrowserItemChange{BrowserItemChange::kAdd, child});
  adapter.AddItems(changes);
  // Told after the items are handed over, so the watcher finds the adapter already given the first
  // batch.
  if (fWatcher != nullptr)
    fWatcher->ListingStarted(adapter, complete);
  if (complete)
    node->VerifyExternalChanges();
  return complete;
}

} // namespace KelvraUI
