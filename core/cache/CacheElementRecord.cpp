//===- core/cache/CacheElementRecord.cpp - An element from its row --===//
//
// The element of a path the store holds a row for: every stored field and
// cookie comes back from the row, and the model then tells, infoset by
// infoset, whether each stored cookie is still current. Current infosets
// start good, so the node shows its thumbnail, preview and metadata at
// once; stale ones start with the model's status and are asked for again
// on request. Icon, badges, link target and raw support are not stored and
// start unknown.
//
// Construction runs on the caller's thread before the element is shared;
// nothing here takes a lock or notifies anybody, and the infosets are lent
// the element's lock once it is built.
//
//===----------------------------------------------------------------------===//

#include "core/cache/CacheElement.h"

#include <algorithm>
#include <array>
#include <cstring>


#include "core/cachedb/ResultSets.h"
#include "core/nodes/CompactShared.h"
#include "core/nodes/RecentTexts.h"
#include "core/cache/ExtensionLayer.h"

namespace KelvraCore {

using Tarvo::CString;

namespace {

// The row keeps one word of four infosets' flags; each takes its own bits.
constexpr uint32_t kContentFlagBits = 0x20;          // hasSubContainers
constexpr uint32_t kThumbnailFlagBits = 0x20000;     // hasHighQualityThumbnail
constexpr uint32_t kCacheElementRecordQuickMetadataBits = 0x1300000;   // crop, raw settings, ingredients
constexpr uint32_t kPreviewFlagBits = 0x400000;      // hasHighQualityPreview

/// The last distinct texts this thread read from rows or was given. A
/// folder's rows repeat many texts (the folder's path, a file format, a
/// MIME type, a bit depth), one row repeats some of its own (a name as its
/// sort name, cookies of the same stamp), and a listed child's model has
/// made its name, path and URL just before its row is read.
using RowTexts = RecentTexts<16>;

RowTexts& Recent() {
  thread_local RowTexts texts;
  return texts;
}

/// The text of the row's column, sharing a record with a recent equal one.
CString Read(void (BasicResultSet::*getter)(CString&), BasicResultSet& row) {
  CString text;
  (row.*getter)(text);
  Recent().Share(text);
  return text;
}

/// The cookies of each kind this thread read last from rows. A folder's
/// items are stamped within a few seconds, each stamp giving one cookie of
/// a kind, but come in no order of their times: between two items of a
/// stamp come others, whose own names, paths and cookies would push the
/// stamp's cookies out of the texts above before they are met again.
enum RowCookie : std::size_t {
  kItemCookie,
  kItemContentCookie,
  kQuickMetadataCookie,
  kChildrenCookie,
  kThumbnailCookie,
  kMetadataCookie,
  kPreviewCookie,
  kFullsizeCookie,
  kRowCookies
};

using RowCookieTexts = std::array<RecentTexts<32>, kRowCookies>;

RowCookieTexts& RecentCookies() {
  thread_local RowCookieTexts texts;
  return texts;
}

/// The cookie of the row's column, sharing a record with a recent equal
/// cookie of its kind, or else with a recent equal text.
CString ReadCookie(void (BasicResultSet::*getter)(CString&), BasicResultSet& row, RowCookie kind) {
  CString text;
  (row.*getter)(text);
  if (!RecentCookies()[kind].Share(text))
    Recent().Share(text);
  return text;
}

void StoreCookie(Infoset& infoset, void (BasicResultSet::*getter)(CString&), BasicResultSet& row) {
  infoset.SetCookie(Read(getter, row));
}

void StoreCookie(Infoset& infoset, void (BasicResultSet::*getter)(CString&), BasicResultSet& row,
                 RowCookie kind) {
  infoset.SetCookie(ReadCookie(getter, row, kind));
}

} // namespace

void CacheElement::ShareRecentText(CString& text) { Recent().Share(text); }

boost::shared_ptr<CacheElement>
CacheElement::CreateFromRecord(const boost::shared_ptr<ExtensionHandler>& handler, BasicResultSet& row,
                               const boost::shared_ptr<ExtensionModel>& model, const CString& asked) {
  boost::shared_ptr<CacheElement> element = MakeCompactShared<CacheElement>();
  element->ConstructFromRecord(handler, row, model, asked);
  // Lent only now: a node being made builds its element under the node
  // registry's lock, and the element's lock comes after the registry's
  // only once the element is shared.
  element->ForEachOwner([&element](const boost::shared_ptr<ElementInfoset>& infoset) {
    if (infoset)
      infoset->SetElementLock(&element->fLock);
  });
  boost::weak_ptr<CacheElement> self(element);
  for (uint32_t kind : {kThumbnailInfoset, kPreviewInfoset, kFullsizeInfoset})
    if (auto* pixels = element->Peek<PixelsInfoset>(kind))
      pixels->SetOwner(self);
  return element;
}

void CacheElement::ConstructFromRecord(const boost::shared_ptr<ExtensionHandler>& handler,
                                       BasicResultSet& row,
                                       const boost::shared_ptr<ExtensionModel>& model,
                                       const CString& asked) {
  fIdentity.handler = handler;

  uint32_t id = 0;
  row.GetPath(fIdentity.path);
  if (fIdentity.path.Bytes() == asked.Bytes() && asked.Bytes() > 0 &&
      std::memcmp(fIdentity.path.UTF8Bytes(), asked.UTF8Bytes(), asked.Bytes()) == 0)
    fIdentity.path = asked;
  row.GetId(id);
  fIdentity.recordId.store(static_cast<int32_t>(id));
  fParentPath = Read(&BasicResultSet::GetParentPath, row);

  uint32_t contentThumbDescriptors = 0;
  row.GetContentThumbDescriptors(contentThumbDescriptors);

  auto install = [this](uint32_t kind, const boost::shared_ptr<ElementInfoset>& infoset) {
    OwnerFor(kind) = infoset;
    SlotFor(kind, true)->store(infoset.get(), std::memory_order_relaxed);
  };

  {
    auto immediate = MakeCompactShared<ImmediateInfoset>();
    uint64_t number = 0;
    uint32_t word = 0;
    immediate->SetName(Read(&BasicResultSet::GetName, row));
    row.GetCreatedOrig(number);
    immediate->SetCreationDate(static_cast<int64_t>(number));
    row.GetModifiedOrig(number);
    immediate->SetModificationDate(static_cast<int64_t>(number));
    row.GetSize(number);
    immediate->SetSize(number);
    uint32_t nanoseconds = 0;
    uint64_t changeTime = 0;
    row.GetInode(number);
    row.GetModifiedNanoseconds(nanoseconds);
    row.GetChangeTime(changeTime);
    immediate->SetFileMarks(number, nanoseconds, changeTime);
    row.GetImmediateDescriptors(word);
    immediate->AddDescriptors(word);
    immediate->SetImmutableBits(word & kImmutableDescriptorMask);
    immediate->SetSortName(Read(&BasicResultSet::GetSortName, row));
    immediate->SetDisplayPath(Read(&BasicResultSet::GetDisplayPath, row));
    immediate->SetFileUrl(Read(&BasicResultSet::GetFileUrl, row));
    StoreCookie(*immediate, &BasicResultSet::GetImmediateCookie, row);
    install(kImmediateInfoset, immediate);
  }
  {
    auto item = MakeCompactShared<ItemInfoset>();
    uint32_t word = 0;
    row.GetCapabilities(word);
    item->AddCapabilities(word);
    row.GetDescriptors(word);
    item->AddDescriptors(word);
    StoreCookie(*item, &BasicResultSet::GetItemCookie, row, kItemCookie);
    install(kItemInfoset, item);
  }
  {
    auto content = MakeCompactShared<ItemContentInfoset>();
    uint32_t word = 0;
    row.GetContentCapabilities(word);
    content->AddCapabilities(word);
    content->AddFlags(contentThumbDescriptors & kContentFlagBits);
    content->SetFileFormat(Read(&BasicResultSet::GetDocKind, row));
    content->SetMimeType(Read(&BasicResultSet::GetMimeType, row));
    row.GetPageCount(word);
    content->SetPageCount(static_cast<int32_t>(word));
    content->SetTooltip(Read(&BasicResultSet::GetTooltip, row));
    row.GetMediaType(word);
    content->SetDynamicMediaType(word);
    StoreCookie(*content, &BasicResultSet::GetItemContentCookie, row, kItemContentCookie);
    install(kItemContentInfoset, content);
  }
  {
    auto quick = MakeCompactShared<QuickMetadataInfoset>();
    int32_t value = 0;
    uint32_t word = 0;
    row.GetRating(value);
    quick->SetRating(value);
    row.GetRotation(word);
    quick->SetRotation(static_cast<int32_t>(word));
    row.GetWidth(word);
    quick->SetWidth(static_cast<int32_t>(word));
    row.GetHeight(word);
    quick->SetHeight(static_cast<int32_t>(word));
    quick->SetLabel(Read(&BasicResultSet::GetLabel, row));
    row.GetColorMode(value);
    quick->SetColorMode(value);
    row.GetXResolution(word);
    quick->SetXResolution(word);
    row.GetYResolution(word);
    quick->SetYResolution(word);
    quick->SetColorProfile(Read(&BasicResultSet::GetColorProfile, row));
    quick->SetBitDepth(Read(&BasicResultSet::GetBitDepth, row));
    XMP_DateTime created;
    row.GetCreated(created);
    quick->SetBestCreationDate(created);
    quick->AddDescriptors(contentThumbDescriptors & kCacheElementRecordQuickMetadataBits);
    StoreCookie(*quick, &BasicResultSet::GetQuickMetadataCookie, row, kQuickMetadataCookie);
    install(kQuickMetadataInfoset, quick);
  }
  // The row keeps nothing of these kinds (nor, without their cookies, of
  // the children or the full size): they are made new when first asked
  // for.
  uint32_t onDemand = 0;
  auto later = [&onDemand](uint32_t kind) { onDemand |= OnDemandBit(kind); };
  for (uint32_t kind : {kIconInfoset, kBadgesInfoset, kLinkTargetInfoset, kGloamInfoset})
    later(kind);
  if (CString cookie = ReadCookie(&BasicResultSet::GetChildrenCookie, row, kChildrenCookie); cookie.IsEmpty()) {
    later(kChildrenInfoset);
  } else {
    auto children = MakeCompactShared<ChildrenInfoset>(fIdentity.path, handler, nullptr);
    children->SetCookie(cookie);
    install(kChildrenInfoset, children);
  }
  {
    uint32_t available = 0;
    row.GetAvailableImages(available);
    fCachedImages.store(available);
  }
  // The thumbnail, metadata and preview wait for the model's word on their
  // cookies; a listed item seldom needs them made.
  KeptRow kept;
  kept.cookies[KeptIndex(kThumbnailInfoset)] = ReadCookie(&BasicResultSet::GetThumbnailCookie, row, kThumbnailCookie);
  kept.cookies[KeptIndex(kMetadataInfoset)] = ReadCookie(&BasicResultSet::GetMetadataCookie, row, kMetadataCookie);
  kept.cookies[KeptIndex(kPreviewInfoset)] = ReadCookie(&BasicResultSet::GetPreviewCookie, row, kPreviewCookie);
  kept.flags[KeptIndex(kThumbnailInfoset)] = contentThumbDescriptors & kThumbnailFlagBits;
  kept.flags[KeptIndex(kPreviewInfoset)] = contentThumbDescriptors & kPreviewFlagBits;
  constexpr uint32_t kKeptKinds[] = {kThumbnailInfoset, kMetadataInfoset, kPreviewInfoset};
  const CString fullsizeCookie = ReadCookie(&BasicResultSet::GetFullsizeCookie, row, kFullsizeCookie);
  auto installFullsize = [&] {
    auto fullsize = MakeCompactShared<FullsizeInfoset>();
    fullsize->SetCookie(fullsizeCookie);
    install(kFullsizeInfoset, fullsize);
  };
  if (!fullsizeCookie.IsEmpty())
    installFullsize();
  fOnDemand.store(onDemand, std::memory_order_release);

  if (handler && handler->GetPrototypes().size() > 13) {
    for (const InfosetRef& prototype : handler->GetPrototypes())
      if (prototype && prototype->GetKind() == kCustomInfoset)
        AddCustomInfoset(prototype);
  }

  // A model the element makes itself is initialised here, as for a fresh
  // element; a given one belongs to its caller.
  if (model) {
    fModel = model;
  } else if (handler) {
    if (ExtensionModelRef made = handler->MakeModel(fIdentity.path)) {
      fModel = made;
      made->Initialize();
    }
  }
  if (!fModel) {
    // Not looked up in the image store, unlike a new one.
    if (fullsizeCookie.IsEmpty())
      installFullsize();
    for (uint32_t kind : kKeptKinds)
      install(kind, MakeFromRow(kind, kept.cookies[KeptIndex(kind)], kept.flags[KeptIndex(kind)]));
    fLive.store(false);
    return;
  }
  // A full size without a cookie is what a new one is: looked up already.
  if (fullsizeCookie.IsEmpty())
    fOnDemand.fetch_or(OnDemandBit(kFullsizeInfoset), std::memory_order_acq_rel);
  {
    // Cookies stamp whole seconds only: a file replaced or rewritten with
    // its time kept shows in its size, its inode, the nanoseconds of its
    // time or its change time.
    auto immediate = boost::static_pointer_cast<ImmediateInfoset>(OwnerFor(kImmediateInfoset));
    StoredItemMarks stored;
    if (immediate) {
      stored.size = immediate->GetSize();
      stored.inode = immediate->GetInode();
      stored.modifiedNanoseconds = immediate->GetModifiedNanoseconds();
      stored.changeTime = immediate->GetChangeTime();
    }
    fModel->BeginStoredRecordCheck(stored);
    AskModelAboutCookies(*fModel, kept);
    fModel->EndStoredRecordCheck();
  }
  // Kept only when one of them is not what a new one is.
  uint32_t deferred = 0;
  bool keep = false;
  for (uint32_t kind : kKeptKinds) {
    const size_t i = KeptIndex(kind);
    deferred |= OnDemandBit(kind) | KeptBit(kind);
    keep = keep || kept.cookies[i].NotEmpty() || kept.flags[i] != 0 ||
           kept.statuses[i] != kStatusUnknown;
  }
  if (keep)
    fKept = std::make_unique<const KeptRow>(std::move(kept));
  else
    deferred &= (1u << 16) - 1;
  fOnDemand.fetch_or(deferred, std::memory_order_acq_rel);
}

void CacheElement::StampUnrecordedItemMarks() {
  auto immediate = GetImmediateInfoset();
  // A record judged current that predates the marks (or the change time):
  // the item it was judged by gives them, so that a later run compares
  // them too.
  if (!immediate || immediate->GetStatus() != kStatusGood ||
      (immediate->GetInode() != 0 && immediate->GetChangeTime() != 0) || immediate->IsContainer())
    return;
  const boost::shared_ptr<ExtensionModel> model = GetModel();
  uint64_t inode = 0, changeTime = 0;
  uint32_t nanoseconds = 0;
  if (!model || !model->GetItemMarks(inode, nanoseconds, changeTime) || inode == 0)
    return;
  immediate->SetFileMarks(inode, nanoseconds, changeTime);
  MarkDirty(kDirtyRecord);
}

boost::shared_ptr<ElementInfoset> CacheElement::MakeFromRow(uint32_t kind, const CString& cookie,
                                                         uint32_t flags) const {
  boost::shared_ptr<ElementInfoset> made;
  if (kind == kThumbnailInfoset) {
    auto thumbnail = MakeCompactShared<ThumbnailInfoset>();
    thumbnail->AddFlags(flags);
    made = thumbnail;
  } else if (kind == kPreviewInfoset) {
    auto preview = MakeCompactShared<PreviewInfoset>();
    preview->AddFlags(flags);
    made = preview;
  } else {
    made = MakeCompactShared<MetadataInfoset>(&fIdentity);
  }
  made->SetCookie(cookie);
  return made;
}

namespace {

/// What a stale image or metadata infoset starts with beside its status:
/// it is not looked for in the image store (not read from the store).
void SetRowStatus(ElementInfoset& infoset, uint32_t kind, int32_t status) {
  infoset.SetStatus(status);
  if (status == kStatusGood)
    return;
  if (kind == kMetadataInfoset)
    static_cast<MetadataInfoset&>(infoset).SetLoaded(true);
  else
    static_cast<PixelsInfoset&>(infoset).SetLookedUp(true);
}

} // namespace

boost::shared_ptr<ElementInfoset> CacheElement::MakeKept(uint32_t kind) const {
  const size_t i = KeptIndex(kind);
  boost::shared_ptr<ElementInfoset> made = MakeFromRow(kind, fKept->cookies[i], fKept->flags[i]);
  SetRowStatus(*made, kind, fKept->statuses[i]);
  made->SetElementLock(&fLock);
  if (kind != kMetadataInfoset)
    static_cast<PixelsInfoset&>(*made).SetOwner(Self());
  return made;
}

// Statuses taken from the model are not announced: nobody listens yet.
void CacheElement::AskModelAboutCookies(ExtensionModel& model, KeptRow& kept) {
  const CString none;
  auto ask = [&](uint32_t kind, int32_t level) {
    return model.GetCacheStatus(static_cast<int32_t>(kind), none, none,
                                OwnerFor(kind)->GetCookie(), level);
  };
  for (uint32_t kind : {kImmediateInfoset, kItemInfoset, kItemContentInfoset, kQuickMetadataInfoset})
    OwnerFor(kind)->SetStatus(ask(kind, kLevelLowEvenIfLowQuality));

  auto askKept = [&](uint32_t kind, int32_t level) {
    return model.GetCacheStatus(static_cast<int32_t>(kind), none, none,
                                kept.cookies[KeptIndex(kind)], level);
  };
  // Thumbnail and preview: full quality first, then the quicker level.
  auto askImage = [&](uint32_t kind) {
    int32_t status = askKept(kind, kLevelUnlimited);
    if (status != kStatusGood)
      status = askKept(kind, kLevelLowEvenIfLowQuality);
    kept.statuses[KeptIndex(kind)] = static_cast<int8_t>(status);
  };
  askImage(kThumbnailInfoset);
  kept.statuses[KeptIndex(kMetadataInfoset)] =
      static_cast<int8_t>(askKept(kMetadataInfoset, kLevelLowEvenIfLowQuality));
  askImage(kPreviewInfoset);
  if (auto* made = Peek<FullsizeInfoset>(kFullsizeInfoset)) {
    auto& fullsize = *made;
    if (fullsize.GetCookie().IsEmpty()) {
      fullsize.SetLookedUp(true);
    } else {
      const int32_t status = ask(kFullsizeInfoset, kLevelUnlimited);
      fullsize.SetStatus(status);
      if (status != kStatusGood)
        fullsize.SetLookedUp(true);
      // An image of this cookie is on disk, whatever the model says of it.
      fullsize.SetStored(true);
    }
  }
}

} // namespace KelvraCore
