//===- core/cache/InfosetKinds.cpp - The standard infoset kinds -----===//

#include "core/cache/InfosetKinds.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "core/cachedb/PersistentStore.h"
#include "core/metadata/CreationDate.h"
#include "core/metadata/Metadata.h"
#include "core/nodes/InfosetDescriptions.h"
#include "core/services/ImageStore.h"
#include "core/cache/CacheElement.h"
#include "core/cache/CacheRelay.h"
#include "core/cache/CachedImageFiles.h"
#include "core/cache/NodeStoreAccess.h"
#include "core/cache/KelvraNode.h"
#include "formats/pixels/Pixels.h"
#include "formats/pixels/PixelsCache.h"
#include "core/cache/ExtensionLayer.h"
#include "framework/support/CMutex.h"
#include "platform/xmp/XMPClient.h"

namespace KelvraCore {

using Tarvo::CString;

namespace {

// Implements the records that hold what the cache knows about one element, split by kind. Each
// class hands its values out by name through GetPropertyValue and goes back to its initial state
// in ResetToNew, base class first. Strings, plain numbers and shared pointers are read and written
// under the element lock that Guard takes, while flag words and many counts are atomics read
// without it. Pixels and metadata are filled on first demand from the image store or the
// persistent store, and a flag then stops further lookups. Keyed pixels live in the cache relay,
// with references to them held here.
bool Is(const CString& name, const char* member) { return name.EqualsASCII(member); }

// Widening from unsigned keeps a word with its top bit set positive: 0x80000000 goes out as
// 2147483648.
InfosetValue Word(uint32_t word) { return InfosetValue(static_cast<int64_t>(word)); }
// Widening from signed keeps negative values, so an unset colour mode goes out as -1.
InfosetValue Signed(int32_t value) { return InfosetValue(static_cast<int64_t>(value)); }
// Takes a masked word as it is, so 4 counts as true just like 1.
InfosetValue InfosetKindsFlag(int bit) { return InfosetValue(bit != 0); }

/// A bit member of a word: its name and mask.
struct BitMember {
  const char* name;
  uint32_t mask;
};

/// True and the bit's value when the name is one of the table's members.
template <size_t N>
bool FindBit(const BitMember (&table)[N], const CString& name, uint32_t word, bool& value) {
  // A name that is not in the table leaves value untouched and answers false, so callers can try
  // several tables in a row or go on to other names.
  for (const BitMember& member : table) {
    if (Is(name, member.name)) {
      // With the word 0x14, "canDelete" (0x4) gives true and "canDuplicate" (0x8) gives false;
      // both are found, so the function answers true for both.
      value = (word & member.mask) != 0;
      return true;
    }
  }
  return false;
}

// These names are tried before the other immediate properties, so a name added here hides a
// property of the same name further down.
const BitMember kInfosetKindsImmediateBits[] = {
    {"isApplication", kDescApplication}, {"isContainer", kDescContainer},
    {"isDeleted", kDescDeleted},         {"isHidden", kDescHidden},
    {"isLink", kDescLink},               {"isPackage", kDescPackage},
    {"isAssortment", kDescAssortment},   {"isArbitraryCollection", kDescArbitraryCollection},
};

// These masks apply to the item's capability word, and kContentCapabilityBits applies to the item
// content's own word. No mask appears in both tables; a new one should keep to that.
const BitMember kItemCapabilityBits[] = {
    {"canCreateNewContainer", 0x2}, {"canCreateNewLink", 0x40000}, {"canDuplicate", 0x8},
    {"canBeDragSource", 0x10},      {"canBeDropTarget", 0x20},     {"canExpunge", 0x80},
    {"canGetFileUrl", 0x100},       {"canSearch", 0x8000},         {"canEject", 0x40},
    {"canSetName", 0x10000},        {"canDelete", 0x4},            {"canOpen", 0x800000},
    {"canLock", 0x1000000},
};

// These are tested against the descriptors, not the capabilities, although both sets of names are
// asked through the same ItemInfoset call.
const BitMember kItemDescriptorBits[] = {
    {"isExternalEditInProgress", kItemExternalEditInProgress},
    {"isLinkToContainer", kItemLinkToContainer},
    {"isLockedByUser", kItemLockedByUser},
    {"isNeverWritable", kItemNeverWritable},
    {"noWritePermission", kItemNoWritePermission},
    {"isPhysicalFile", kItemPhysicalFile},
};

const BitMember kContentCapabilityBits[] = {
    {"canDoGloam", 0x1},           {"canRotate", 0x4000},       {"canGetThumbnail", 0x200},
    {"canGetPreview", 0x400},      {"canGetQuickPreview", 0x100000},
    {"canGetFullSize", 0x800},     {"canGetXmp", 0x1000},       {"canSetXmp", 0x2000},
    {"canLabelOrRate", 0x20000},   {"canPublish", 0x200000},    {"possibleGloam", 0x400000},
};

/// The kind's member-type table, held here: each kind's table is made once
/// for the process, so a new infoset copies its pointer only once.
const MemberTypeTableRef& MemberTypesOf(uint32_t kind) {
  // A local static is initialised once even when several threads arrive together, and it lives on
  // afterwards, so the returned reference stays valid.
  static const std::array<MemberTypeTableRef, kInfosetKindCount> tables = [] {
    std::array<MemberTypeTableRef, kInfosetKindCount> held;
    // The kind number is the index, so the kinds have to run from 0 to kInfosetKindCount - 1
    // without gaps.
    for (uint32_t each = 0; each < kInfosetKindCount; ++each)
      held[each] = GetMemberTypeTable(each);
    return held;
  }();
  // Gives an unknown kind an empty table with static lifetime, since the function answers by
  // reference.
  static const MemberTypeTableRef none;
  return kind < kInfosetKindCount ? tables[kind] : none;
}

} // namespace

// ElementInfoset ------------------------------------------------------------------

ElementInfoset::ElementInfoset(uint32_t kind) : Infoset(kind, MemberTypesOf(kind)) {}

// For infosets known by extension and name instead of a numbered kind; the caller brings the
// member types because MemberTypesOf covers just the numbered kinds.
ElementInfoset::ElementInfoset(const CString& extensionName, const CString& infosetName,
                               const MemberTypeTableRef& memberTypes)
    : Infoset(extensionName, infosetName, memberTypes) {}

// Enters the element lock if the infoset has one; without one the guard does nothing. Guards nest
// on one thread, for example when ResetToNew calls its base class's ResetToNew, so the lock has to
// be re-entrant.
ElementInfoset::Guard::Guard(const ElementInfoset& infoset) : fLock(infoset.fElementLock) {
  if (fLock)
    fLock->Enter();
}

// Leaves on each way out of the scope, including early returns and exceptions, which keeps Enter
// and Leave paired.
ElementInfoset::Guard::~Guard() {
  if (fLock)
    fLock->Leave();
}

// Resets the state that all kinds share. Overrides call this while already holding the guard, so
// another thread that takes the lock sees either the old state or the completed reset, not a new
// cookie beside old values.
void ElementInfoset::ResetToNew() {
  Guard guard(*this);
  SetCookie(CString());
  SetStatus(kStatusUnknown);
  SetStatusCode(0);
  SetPersistent(false);
  ClearRequest();
  SetLoadPixelsWhenGood(false);
  SetAttachment(boost::shared_ptr<void>());
}

// Immediate --------------------------------------------------------------------------

namespace {
// Starts at 1, so a reader can use 0 to mean that it has not looked yet.
std::atomic<uint64_t> gSortNameKeyEpoch{1};
} // namespace

// Two equal readings mean that NoteSortNameKeyRetired was not called between them, so whoever
// remembers keys can tell cheaply whether to check them again.
uint64_t SortNameKeyEpoch() { return gSortNameKeyEpoch.load(); }
void NoteSortNameKeyRetired() { gSortNameKeyEpoch.fetch_add(1); }

// Expects the caller to hold the guard. The epoch moves just when there was a key to drop, so
// resetting infosets without keys does not make other readers check theirs again.
void ImmediateInfoset::DropSortNameKey() {
  if (!fSortNameKey)
    return;
  // The key goes before the epoch rises, so a reader that sees the new epoch and then asks for the
  // key no longer gets the dropped one.
  fSortNameKey.reset();
  NoteSortNameKeyRetired();
}

// The locked way into DropSortNameKey; the sort name itself stays, and a new key can be kept for
// it afterwards.
void ImmediateInfoset::RetireSortNameKey() {
  Guard guard(*this);
  DropSortNameKey();
}

ImmediateInfoset::ImmediateInfoset() : ElementInfoset(kImmediateInfoset) {}

void ImmediateInfoset::ResetToNew() {
  Guard guard(*this);
  ElementInfoset::ResetToNew();
  fCreationDate = fModificationDate = 0;
  fName.Clear();
  fSize = 0;
  fInode = 0;
  fModifiedNanoseconds = 0;
  fChangeTime = 0;
  fDescriptors.store(0);
  fSortName.Clear();
  // A key belongs to the sort name it was made from, so it goes together with the name.
  DropSortNameKey();
  fFileUrl.Clear();
  fDisplayPath.Clear();
  fImmutableBits.store(0);
}

// Tries the descriptor bits first, without the lock, then the guarded fields. An unknown name
// answers false instead of failing, so the caller cannot tell it from a bit that is clear.
InfosetValue ImmediateInfoset::GetPropertyValue(const CString& name) const {
  bool bit = false;
  if (FindBit(kInfosetKindsImmediateBits, name, GetDescriptors(), bit))
    return InfosetValue(bit);
  if (Is(name, "descriptors"))
    return Word(GetDescriptors());
  Guard guard(*this);
  if (Is(name, "name"))
    return InfosetValue(fName);
  // The size goes out as a signed number and is exact up to 2^63 - 1.
  if (Is(name, "size"))
    return InfosetValue(static_cast<int64_t>(fSize));
  if (Is(name, "creationDate"))
    return InfosetValue(fCreationDate);
  if (Is(name, "modificationDate"))
    return InfosetValue(fModificationDate);
  // Despite its name, this property is the sort name, a string, and not a position.
  if (Is(name, "sortIndex"))
    return InfosetValue(fSortName);
  if (Is(name, "displayPath"))
    return InfosetValue(fDisplayPath);
  if (Is(name, "fileUrl"))
    return InfosetValue(fFileUrl);
  return InfosetValue(false);
}

// The dates, size and file marks are plain fields, so even reading a single number takes the
// guard.
int64_t ImmediateInfoset::GetCreationDate() const {
  Guard guard(*this);
  return fCreationDate;
}
int64_t ImmediateInfoset::GetModificationDate() const {
  Guard guard(*this);
  return fModificationDate;
}
// The string is returned by value and copied under the guard, so the caller's copy is unaffected
// by a later SetName.
CString ImmediateInfoset::GetName() const {
  Guard guard(*this);
  return fName;
}
uint64_t ImmediateInfoset::GetSize() const {
  Guard guard(*this);
  return fSize;
}
uint64_t ImmediateInfoset::GetInode() const {
  Guard guard(*this);
  return fInode;
}
uint32_t ImmediateInfoset::GetModifiedNanoseconds() const {
  Guard guard(*this);
  return fModifiedNanoseconds;
}
uint64_t ImmediateInfoset::GetChangeTime() const {
  Guard guard(*this);
  return fChangeTime;
}
CString ImmediateInfoset::GetSortName() const {
  Guard guard(*this);
  return fSortName;
}
// Answers an empty key until KeepSortNameKey has stored one, and again once the sort name has
// changed or the key was retired.
SharedKey ImmediateInfoset::GetSortNameKey() const {
  Guard guard(*this);
  return fSortNameKey;
}
// Stores a key that the caller made from name, possibly without holding the lock. If the sort name
// has changed meanwhile, the key is refused: one made for "img 2" is not kept once the name is
// "img 10", and the answer is false.
bool ImmediateInfoset::KeepSortNameKey(const CString& name, const SharedKey& key) {
  Guard guard(*this);
  if (!(fSortName == name))
    return false;
  fSortNameKey = key;
  return true;
}
CString ImmediateInfoset::GetFileUrl() const {
  Guard guard(*this);
  return fFileUrl;
}
CString ImmediateInfoset::GetDisplayPath() const {
  Guard guard(*this);
  return fDisplayPath;
}
void ImmediateInfoset::SetCreationDate(int64_t date) {
  Guard guard(*this);
  fCreationDate = date;
}
void ImmediateInfoset::SetModificationDate(int64_t date) {
  Guard guard(*this);
  fModificationDate = date;
}
void ImmediateInfoset::SetName(const CString& name) {
  Guard guard(*this);
  fName = name;
}
void ImmediateInfoset::SetSize(uint64_t size) {
  Guard guard(*this);
  fSize = size;
}
// Sets the three marks under one guard so that they belong to the same state of the file. The
// getters lock separately, so a reader that needs a matching set has to hold the guard across its
// calls.
void ImmediateInfoset::SetFileMarks(uint64_t inode, uint32_t modifiedNanoseconds, uint64_t changeTime) {
  Guard guard(*this);
  fInode = inode;
  fModifiedNanoseconds = modifiedNanoseconds;
  fChangeTime = changeTime;
}
void ImmediateInfoset::SetSortName(const CString& name) {
  Guard guard(*this);
  // Setting the same name again keeps the key and leaves the epoch alone; only a real change makes
  // the key useless.
  if (!(fSortName == name))
    DropSortNameKey();
  fSortName = name;
}
void ImmediateInfoset::SetFileUrl(const CString& url) {
  Guard guard(*this);
  fFileUrl = url;
}
void ImmediateInfoset::SetDisplayPath(const CString& path) {
  Guard guard(*this);
  fDisplayPath = path;
}

// Item ------------------------------------------------------------------------------------

ItemInfoset::ItemInfoset() : ElementInfoset(kItemInfoset) {}

void ItemInfoset::ResetToNew() {
  Guard guard(*this);
  ElementInfoset::ResetToNew();
  fCapabilities.store(0);
  fDescriptors.store(0);
}

// Takes no guard because both words are atomic. Each call loads its word separately, so two
// properties asked for in turn may come from different moments.
InfosetValue ItemInfoset::GetPropertyValue(const CString& name) const {
  if (Is(name, "descriptors"))
    return Word(GetDescriptors());
  if (Is(name, "capabilities"))
    return Word(GetCapabilities());
  bool bit = false;
  // The two tables read different words; a name is looked up in the capabilities first and in the
  // descriptors only if it is not found there.
  if (FindBit(kItemCapabilityBits, name, GetCapabilities(), bit) ||
      FindBit(kItemDescriptorBits, name, GetDescriptors(), bit))
    return InfosetValue(bit);
  return InfosetValue(false);
}

// Item content ------------------------------------------------------------------------------

ItemContentInfoset::ItemContentInfoset() : ElementInfoset(kItemContentInfoset) {}

void ItemContentInfoset::ResetToNew() {
  Guard guard(*this);
  ElementInfoset::ResetToNew();
  fCapabilities.store(0);
  fFlags.store(0);
  fFileFormat.Clear();
  fMimeType.Clear();
  // An item counts as having one page until something else is set, so the reset value is 1 and not
  // 0.
  fPageCount.store(1);
  fDynamicMediaType.store(0);
  fTooltip.Clear();
}

// Numbers and capability bits are answered from atomics before the guard is taken; the lock is
// needed just for the three strings.
InfosetValue ItemContentInfoset::GetPropertyValue(const CString& name) const {
  if (Is(name, "hasSubContainers"))
    return InfosetKindsFlag(HasSubContainers());
  if (Is(name, "pageCount"))
    return Signed(GetPageCount());
  if (Is(name, "dynamicMediaType"))
    return Word(GetDynamicMediaType());
  if (Is(name, "capabilities"))
    return Word(GetCapabilities());
  bool bit = false;
  if (FindBit(kContentCapabilityBits, name, GetCapabilities(), bit))
    return InfosetValue(bit);
  Guard guard(*this);
  if (Is(name, "fileFormat"))
    return InfosetValue(fFileFormat);
  if (Is(name, "mimeType"))
    return InfosetValue(fMimeType);
  if (Is(name, "tooltip"))
    return InfosetValue(fTooltip);
  return InfosetValue(false);
}

CString ItemContentInfoset::GetFileFormat() const {
  Guard guard(*this);
  return fFileFormat;
}
CString ItemContentInfoset::GetMimeType() const {
  Guard guard(*this);
  return fMimeType;
}
CString ItemContentInfoset::GetTooltip() const {
  Guard guard(*this);
  return fTooltip;
}
void ItemContentInfoset::SetFileFormat(const CString& format) {
  Guard guard(*this);
  fFileFormat = format;
}
void ItemContentInfoset::SetMimeType(const CString& type) {
  Guard guard(*this);
  fMimeType = type;
}
void ItemContentInfoset::SetTooltip(const CString& tooltip) {
  Guard guard(*this);
  fTooltip = tooltip;
}

// Icon and badges ------------------------------------------------------------------------------

IconInfoset::IconInfoset() : ElementInfoset(kIconInfoset) {}

void IconInfoset::ResetToNew() {
  Guard guard(*this);
  ElementInfoset::ResetToNew();
  fIcon.reset();
  fBitmap.reset();
}

// GetIcon and GetBitmap take the guard themselves, so none is needed here.
InfosetValue IconInfoset::GetPropertyValue(const CString& name) const {
  if (Is(name, "icon"))
    return InfosetValue(GetIcon());
  if (Is(name, "bitmap"))
    return InfosetValue(GetBitmap());
  return InfosetValue(false);
}

// The guard covers the copying of the shared pointer, which must not overlap with an assignment in
// SetIcon. The icon itself is shared with the caller, not copied.
boost::shared_ptr<Tarvo::CMaskIcon> IconInfoset::GetIcon() const {
  Guard guard(*this);
  return fIcon;
}
boost::shared_ptr<Velmira::Pixels> IconInfoset::GetBitmap() const {
  Guard guard(*this);
  return fBitmap;
}
void IconInfoset::SetIcon(const boost::shared_ptr<Tarvo::CMaskIcon>& icon) {
  Guard guard(*this);
  fIcon = icon;
}
void IconInfoset::SetBitmap(const boost::shared_ptr<Velmira::Pixels>& bitmap) {
  Guard guard(*this);
  fBitmap = bitmap;
}

BadgesInfoset::BadgesInfoset() : ElementInfoset(kBadgesInfoset) {}

void BadgesInfoset::ResetToNew() {
  Guard guard(*this);
  ElementInfoset::ResetToNew();
  fBadges.clear();
}

InfosetValue BadgesInfoset::GetPropertyValue(const CString& name) const {
  if (Is(name, "badges"))
    return InfosetValue(GetBadges());
  return InfosetValue(false);
}

// Answers a copy of the whole list, so the caller can walk it without the lock while SetBadges
// replaces the original.
std::vector<Badge> BadgesInfoset::GetBadges() const {
  Guard guard(*this);
  return fBadges;
}
void BadgesInfoset::SetBadges(const std::vector<Badge>& badges) {
  Guard guard(*this);
  fBadges = badges;
}

// Pixels --------------------------------------------------------------------------------------------

boost::shared_ptr<Velmira::Pixels> PixelsInfoset::GetPixels() const {
  Guard guard(*this);
  return fPixels;
}
void PixelsInfoset::SetPixels(const boost::shared_ptr<Velmira::Pixels>& pixels) {
  Guard guard(*this);
  fPixels = pixels;
}
// The infoset refers to its element weakly and does not keep it alive; the answer is null once the
// element is gone or when no owner was set.
boost::shared_ptr<CacheElement> PixelsInfoset::GetOwner() const {
  Guard guard(*this);
  return fOwner.lock();
}
void PixelsInfoset::SetOwner(const boost::weak_ptr<CacheElement>& owner) {
  Guard guard(*this);
  fOwner = owner;
}
void PixelsInfoset::ResetToNew() {
  Guard guard(*this);
  ElementInfoset::ResetToNew();
  fPixels.reset();
  // Lets LoadFromCache look again after a reset.
  fLookedUp.store(false);
  // The owner goes too, so SetOwner has to be called again before the next lookup; without an
  // owner, LoadFromCache finds nothing and still marks the image as looked up.
  fOwner.reset();
}

// Fills the pixels from the image store on first demand. The flag is checked without the lock for
// speed and again under it, so of several threads arriving together one reads and the others wait
// for its result. A missing image is reported to the owner after the lock is released.
void PixelsInfoset::LoadFromCache() {
  if (IsLookedUp())
    return;
  int32_t code, bit;
  const char* missingCookie;
  // The kind chooses the image to load, its bit in the owner's available images and the cookie for
  // a failed load. With available images 5, the thumbnail (5 & 1) and the full size (5 & 4) are
  // tried, but the preview (5 & 2 = 0) is not.
  switch (GetKind()) {
  case kThumbnailInfoset:
    code = kCachedThumbnail, bit = 1, missingCookie = "Unavailable cache image";
    break;
  case kPreviewInfoset:
    code = kCachedPreview, bit = 2, missingCookie = "Missing cache preview";
    break;
  default:
    code = kCachedFullsize, bit = 4, missingCookie = "Missing cache fullsize";
    break;
  }
  boost::shared_ptr<CacheElement> owner;
  bool missing = false;
  {
    Guard guard(*this);
    if (IsLookedUp())
      return;
    owner = fOwner.lock();
    // A read needs an image store, a live owner that is not a container, and the image's
    // availability bit. A thumbnail also needs a record id other than 0. If a condition fails, the
    // pixels and the status stay as they are.
    const bool usable = GetImageStore() && owner &&
                        (GetKind() != kThumbnailInfoset || owner->GetRecordId() != 0) &&
                        !(owner->GetImmediateDescriptors() & kDescContainer) &&
                        (owner->GetAvailableImages() & static_cast<uint32_t>(bit));
    if (usable) {
      fPixels = LoadCachedImage(*owner, code);
      // Counts as missing just when the owner listed the image as available and the load still
      // gave nothing.
      missing = !fPixels;
    }
    // Set after the pixels because the first check above reads the flag without the lock. It is
    // also set when nothing was usable, so an image that becomes available later is not looked up
    // until the flag is cleared.
    SetLookedUp(true);
  }
  if (!missing)
    return;
  // This point is reached only after a load was tried, which required an owner, so owner is not
  // null here.
  InfosetStatus bad{CString(missingCookie), kStatusBad, kLevelLowEvenIfFail};
  // The owner's setters are called with this function's guard released.
  switch (GetKind()) {
  case kThumbnailInfoset:
    owner->SetThumbnailStatus(bad);
    break;
  case kPreviewInfoset:
    owner->SetPreviewStatus(bad);
    break;
  default:
    owner->SetFullsizeStatus(bad);
    break;
  }
}

ThumbnailInfoset::ThumbnailInfoset() : PixelsInfoset(kThumbnailInfoset) {}

void ThumbnailInfoset::ResetToNew() {
  Guard guard(*this);
  PixelsInfoset::ResetToNew();
  fFlags.store(0);
}

// Reads through GetPixels after the lookup so that the pointer is copied under the guard; null
// means that no thumbnail was found.
boost::shared_ptr<Velmira::Pixels> ThumbnailInfoset::GetThumbnail() {
  LoadFromCache();
  return GetPixels();
}

// Asking for "thumbnail" by name can read the image store and change the owner's status, hence the
// cast away from const; "hasHighQualityThumbnail" does not trigger a load.
InfosetValue ThumbnailInfoset::GetPropertyValue(const CString& name) const {
  if (Is(name, "thumbnail"))
    return InfosetValue(const_cast<ThumbnailInfoset*>(this)->GetThumbnail());
  if (Is(name, "hasHighQualityThumbnail"))
    return InfosetKindsFlag(HasHighQualityThumbnail());
  return InfosetValue(false);
}

// Keyed pixels ---------------------------------------------------------------------------

namespace {

// The map holds its nodes weakly, so stored pixels do not keep a node alive. The key must not be
// null.
boost::weak_ptr<KelvraNode> KeyOf(KelvraNode* key) { return key->weak_from_this(); }

} // namespace

KeyedPixelsInfoset::~KeyedPixelsInfoset() {
  // The relay may already be gone when an infoset is destroyed, so it is peeked at and a null
  // answer is accepted.
  if (fResident && fResident->pixels)
    if (CacheRelay* relay = PeekCacheRelay())
      relay->ReleasePixels(fResident);
  fKeyedPixels.clear();
}

void KeyedPixelsInfoset::ResetToNew() {
  Guard guard(*this);
  PixelsInfoset::ResetToNew();
  fResident.reset();
  fKeyedPixels.clear();
}

// Without a key this answers the infoset's own pixels. With one, three cases differ: pixels still
// in the relay are returned, a key stored with no pixels answers null and leaves the status alone,
// and an unknown key or pixels the relay no longer has turn the infoset bad.
boost::shared_ptr<Velmira::Pixels> KeyedPixelsInfoset::GetKeyedPixels(KelvraNode* key) {
  if (!key)
    return GetOwnPixels();
  Guard guard(*this);
  auto found = fKeyedPixels.find(KeyOf(key));
  boost::shared_ptr<Velmira::Pixels> pixels;
  if (found != fKeyedPixels.end()) {
    // An empty reference records that this node was given no pixels, which is a valid answer and
    // not a loss.
    if (!found->second)
      return pixels;
    pixels = GetCacheRelay().FindPixels(found->second);
  }
  if (!pixels) {
    // A bad status with an empty cookie marks the held state as no longer valid, so it does not
    // pass for a good answer whose pixels are gone.
    SetStatus(kStatusBad);
    SetCookie(CString());
  }
  return pixels;
}

// Replaces what is stored for one node. Unlike GetKeyedPixels it has no case for a null key, so
// the caller must pass a node.
void KeyedPixelsInfoset::SetKeyedPixels(KelvraNode* key,
                                        const boost::shared_ptr<Velmira::Pixels>& pixels) {
  Guard guard(*this);
  const boost::weak_ptr<KelvraNode> weak = KeyOf(key);
  auto found = fKeyedPixels.find(weak);
  if (found != fKeyedPixels.end()) {
    // The old reference is given back to the relay before its entry is erased, while it can still
    // be reached.
    if (found->second)
      GetCacheRelay().ReleasePixels(found->second);
    fKeyedPixels.erase(found);
  }
  // Null pixels are stored as an empty reference instead of leaving the key out; GetKeyedPixels
  // would take a key that is left out as lost and set the status to bad.
  fKeyedPixels[weak] = pixels ? GetCacheRelay().AddPixels(pixels) : InMemThumbRef();
}

// Takes no guard itself. The reference is cleared after the release, so a second call does
// nothing.
void KeyedPixelsInfoset::ReleaseResident() {
  if (fResident)
    GetCacheRelay().ReleasePixels(fResident);
  fResident.reset();
}

PreviewInfoset::PreviewInfoset() : KeyedPixelsInfoset(kPreviewInfoset) {}

void PreviewInfoset::ResetToNew() {
  Guard guard(*this);
  KeyedPixelsInfoset::ResetToNew();
  fFlags.store(0);
}

// Answers the infoset's own preview, loaded on first demand; previews stored for a particular node
// come from GetKeyedPixels.
boost::shared_ptr<Velmira::Pixels> PreviewInfoset::GetPreview() {
  LoadFromCache();
  return GetPixels();
}

InfosetValue PreviewInfoset::GetPropertyValue(const CString& name) const {
  if (Is(name, "preview"))
    return InfosetValue(const_cast<PreviewInfoset*>(this)->GetPreview());
  if (Is(name, "hasHighQualityPreview"))
    return InfosetKindsFlag(HasHighQualityPreview());
  return InfosetValue(false);
}

FullsizeInfoset::FullsizeInfoset() : KeyedPixelsInfoset(kFullsizeInfoset) {}

void FullsizeInfoset::ResetToNew() {
  Guard guard(*this);
  KeyedPixelsInfoset::ResetToNew();
  fStored.store(false);
}

// Answers the full-size pixels. When the infoset holds a memory-only wrapper, the real image is
// asked of the full-size cache, and if it is no longer there, the infoset turns bad and loses its
// cookie.
boost::shared_ptr<Velmira::Pixels> FullsizeInfoset::GetFullsize() {
  // Called before the guard is taken, because for a missing image it calls the owner, which should
  // happen without this lock held.
  LoadFromCache();
  Guard guard(*this);
  if (fPixels && IsMemoryOnlyWrapper(*fPixels)) {
    boost::shared_ptr<Velmira::Pixels> resident;
    if (!Velmira::gFullsizeCache.Exists(fPixels, &resident)) {
      SetStatus(kStatusBad);
      SetCookie(CString());
    }
    return resident;
  }
  // Pixels that are not a wrapper are returned as they stand, and so is null.
  return fPixels;
}

InfosetValue FullsizeInfoset::GetPropertyValue(const CString& name) const {
  if (Is(name, "fullsize"))
    return InfosetValue(const_cast<FullsizeInfoset*>(this)->GetFullsize());
  return InfosetValue(false);
}

// Both conditions count: pixels without data but with a longer path are not memory-only, and
// GetFullsize returns them directly.
bool IsMemoryOnlyWrapper(const Velmira::Pixels& pixels) {
  return !pixels.data && pixels.path.Bytes() == 1;
}

// Metadata ------------------------------------------------------------------------------------------

MetadataInfoset::MetadataInfoset(const ElementIdentity* identity)
    : ElementInfoset(kMetadataInfoset), fWord(reinterpret_cast<uintptr_t>(identity)) {}

void MetadataInfoset::ResetToNew() {
  Guard guard(*this);
  ElementInfoset::ResetToNew();
  // Both flags are cleared together, so the next GetMetadata reads the store again.
  SetBit(kLoaded | kFromStore, false);
  fMetadata.reset();
}

InfosetValue MetadataInfoset::GetPropertyValue(const CString& name) const {
  if (Is(name, "metadata"))
    return InfosetValue(const_cast<MetadataInfoset*>(this)->GetMetadata());
  return InfosetValue(false);
}

// The store is called under the element lock; it never takes an element
// lock itself, so the two orders cannot meet.
void MetadataInfoset::LoadFromStore() {
  // A quick check without the lock for the common case; it is repeated under the guard because
  // another thread may have finished loading in between.
  if (IsLoaded())
    return;
  Guard guard(*this);
  if (IsLoaded())
    return;
  boost::shared_ptr<Metadata> metadata;
  // Without a store, or without an identity that has a handler, the infoset still ends up marked
  // as loaded, with no metadata.
  if (PersistentStore* store = GetNodeStore(true)) {
    if (const ElementIdentity* identity = Identity(); identity && identity->handler) {
      try {
        metadata = store->LoadXMP(identity->handler->GetName(),
                                  static_cast<uint32_t>(identity->recordId.load()));
      } catch (...) {
        // A failed read counts as no metadata and is marked as loaded like the others, so it is
        // not tried again on each call.
        metadata.reset();
      }
    }
  }
  fMetadata = metadata;
  // Marks the metadata as the store's own, which later allows LetGoOfStoredMetadata to drop it.
  SetBit(kFromStore, true);
  SetLoaded(true);
}

void MetadataInfoset::LoadAllFromStore(const std::vector<boost::shared_ptr<MetadataInfoset>>& infosets) {
  PersistentStore* store = GetNodeStore(true);
  // Nothing is marked here, so each infoset still does its own read when it is asked.
  if (!store)
    return;
  // One read for each handler's rows; the rest are loaded as they stand.
  std::vector<boost::shared_ptr<MetadataInfoset>> left;
  // Leaves out null entries, infosets already loaded and those without a handler to ask the store
  // for.
  for (const auto& infoset : infosets)
    if (infoset && !infoset->IsLoaded() && infoset->Identity() && infoset->Identity()->handler)
      left.push_back(infoset);
  // Each pass takes out the infosets that share the first one's handler, so the list shrinks until
  // it is empty. Handlers A, B, A take two reads: one for both A rows and one for B.
  while (!left.empty()) {
    const boost::shared_ptr<ExtensionHandler> handler = left.front()->Identity()->handler;
    std::vector<boost::shared_ptr<MetadataInfoset>> these, others;
    std::vector<uint32_t> ids;
    for (auto& infoset : left) {
      if (infoset->Identity()->handler != handler) {
        others.push_back(std::move(infoset));
        continue;
      }
      ids.push_back(static_cast<uint32_t>(infoset->Identity()->recordId.load()));
      these.push_back(std::move(infoset));
    }
    // Swapped before the read, so that a failed read goes on to the next handler instead of trying
    // the same one forever.
    left.swap(others);
    std::vector<std::pair<uint32_t, boost::shared_ptr<Metadata>>> packets;
    try {
      store->LoadXMPs(handler->GetName(), ids, packets);
    } catch (...) {
      // After a failed read these infosets stay unloaded, and each reads its own row when asked.
      continue;
    }
    std::unordered_map<uint32_t, boost::shared_ptr<Metadata>> byId(packets.begin(), packets.end());
    for (size_t i = 0; i < these.size(); ++i) {
      MetadataInfoset& infoset = *these[i];
      Guard guard(infoset);
      // Loaded meanwhile, or moved to another row: its own read decides.
      if (infoset.IsLoaded() || static_cast<uint32_t>(infoset.Identity()->recordId.load()) != ids[i])
        continue;
      auto found = byId.find(ids[i]);
      // An id the store gave no row for is stored as having no metadata and marked as loaded, so
      // the store is not asked for it again.
      infoset.fMetadata = found != byId.end() ? found->second : boost::shared_ptr<Metadata>();
      infoset.SetBit(kFromStore, true);
      infoset.SetLoaded(true);
    }
  }
}

// Reads just the properties that reading wants, without building full metadata where that can be
// avoided. The result has one entry for each infoset in the same order; an entry stays null where
// no properties were read, whether the infoset was loaded in full, left alone or already loaded.
std::vector<std::unique_ptr<PacketProperties>> MetadataInfoset::ReadAllFromStore(
    const std::vector<boost::shared_ptr<MetadataInfoset>>& infosets, const PacketReading& reading) {
  std::vector<std::unique_ptr<PacketProperties>> read(infosets.size());
  // A reading that cannot be used falls back to loading the full metadata, and all entries of the
  // result stay null.
  if (!reading.IsUsable()) {
    LoadAllFromStore(infosets);
    return read;
  }
  PersistentStore* store = GetNodeStore(true);
  if (!store)
    return read;
  // One read for each handler's rows, as LoadAllFromStore reads them.
  std::vector<size_t> left;
  // Collects positions instead of pointers, because each result has to go back to its infoset's
  // place in the list.
  for (size_t i = 0; i < infosets.size(); ++i)
    if (infosets[i] && !infosets[i]->IsLoaded() && infosets[i]->Identity() && infosets[i]->Identity()->handler)
      left.push_back(i);
  while (!left.empty()) {
    const boost::shared_ptr<ExtensionHandler> handler = infosets[left.front()]->Identity()->handler;
    std::vector<size_t> these, others;
    std::vector<uint32_t> ids;
    for (size_t i : left) {
      if (infosets[i]->Identity()->handler != handler) {
        others.push_back(i);
        continue;
      }
      ids.push_back(static_cast<uint32_t>(infosets[i]->Identity()->recordId.load()));
      these.push_back(i);
    }
    left.swap(others);
    std::vector<std::pair<uint32_t, std::string>> packets;
    try {
      // If the store does not give raw packets, this handler's infosets are loaded as parsed
      // metadata instead, and their entries stay null.
      if (!store->LoadXMPPackets(handler->GetName(), ids, packets)) {
        std::vector<boost::shared_ptr<MetadataInfoset>> parsed;
        for (size_t i : these)
          parsed.push_back(infosets[i]);
        LoadAllFromStore(parsed);
        continue;
      }
    } catch (...) {
      continue;
    }
    // The map points into packets, which must not change while the map is in use.
    std::unordered_map<uint32_t, const std::string*> byId;
    for (const auto& [id, packet] : packets)
      byId.emplace(id, &packet);
    for (size_t k = 0; k < these.size(); ++k) {
      MetadataInfoset& infoset = *infosets[these[k]];
      const auto found = byId.find(ids[k]);
      std::unique_ptr<PacketProperties> properties;
      boost::shared_ptr<Metadata> metadata;
      if (found != byId.end()) {
        // A packet that the reading cannot handle is parsed in full instead. Both happen before
        // the guard is taken, so the element lock is not held during parsing.
        properties = reading.Read(found->second->data(), found->second->size());
        if (!properties)
          metadata.reset(new Metadata(found->second->data(), found->second->size()));
      }
      Guard guard(infoset);
      // Loaded meanwhile, or moved to another row: its own read decides.
      if (infoset.IsLoaded() || static_cast<uint32_t>(infoset.Identity()->recordId.load()) != ids[k])
        continue;
      // The properties go to the caller and the infoset stays unloaded, so a later GetMetadata
      // still reads the full packet.
      if (properties) {
        read[these[k]] = std::move(properties);
        continue;
      }
      // Reached with a parsed packet or with no row at all; a missing row is remembered as no
      // metadata.
      infoset.fMetadata = metadata;
      infoset.SetBit(kFromStore, true);
      infoset.SetLoaded(true);
    }
  }
  return read;
}

boost::shared_ptr<Metadata> MetadataInfoset::GetMetadata() {
  // Loaded and read under one hold of the lock: metadata let go of in
  // between would otherwise answer as none.
  Guard guard(*this);
  LoadFromStore();
  return fMetadata;
}

// Does not touch the store, so null can mean either no metadata or not loaded yet.
boost::shared_ptr<Metadata> MetadataInfoset::PeekMetadata() const {
  Guard guard(*this);
  return fMetadata;
}

// Clears the from-store mark because the store may hold something else, which keeps
// LetGoOfStoredMetadata from dropping the new metadata. Null is accepted too and counts as loaded.
void MetadataInfoset::SetMetadata(const boost::shared_ptr<Metadata>& metadata) {
  Guard guard(*this);
  fMetadata = metadata;
  SetBit(kFromStore, false);
  SetLoaded(true);
}

// Frees metadata that can be read from the store again. It refuses when somebody else shares it: a
// caller still holding the result of GetMetadata makes the count 2. The guard keeps the getters
// here from handing out another share between the test and the reset.
bool MetadataInfoset::LetGoOfStoredMetadata() {
  Guard guard(*this);
  if (!IsLoaded() || !IsFromStore() || !fMetadata || fMetadata.use_count() != 1)
    return false;
  fMetadata.reset();
  // With the loaded flag cleared, the next GetMetadata reads the row again instead of answering
  // null.
  SetBit(kLoaded | kFromStore, false);
  return true;
}

// Link target, raw support, quick metadata -------------------------------------------------------

LinkTargetInfoset::LinkTargetInfoset() : ElementInfoset(kLinkTargetInfoset) {}

void LinkTargetInfoset::ResetToNew() {
  Guard guard(*this);
  ElementInfoset::ResetToNew();
  fLinkTarget.Clear();
}

InfosetValue LinkTargetInfoset::GetPropertyValue(const CString& name) const {
  if (Is(name, "linkTarget"))
    return InfosetValue(GetLinkTarget());
  return InfosetValue(false);
}

CString LinkTargetInfoset::GetLinkTarget() const {
  Guard guard(*this);
  return fLinkTarget;
}
void LinkTargetInfoset::SetLinkTarget(const CString& target) {
  Guard guard(*this);
  fLinkTarget = target;
}

GloamInfoset::GloamInfoset() : ElementInfoset(kGloamInfoset) {}

void GloamInfoset::ResetToNew() {
  Guard guard(*this);
  ElementInfoset::ResetToNew();
  fRawSupportType.store(0);
}

InfosetValue GloamInfoset::GetPropertyValue(const CString& name) const {
  if (Is(name, "rawSupportType"))
    return Word(GetRawSupportType());
  return InfosetValue(false);
}

namespace {

/// The dates whose fields do not fit a packed date, by their infoset. A
/// date of the file formats and the store always fits; this table keeps
/// any other exact.
struct SpilledDates {
  // One table serves all infosets, so it needs its own lock; an element lock protects just one
  // element's state. Where both are needed, the element lock is taken first.
  std::mutex lock;
  std::unordered_map<const QuickMetadataInfoset*, XMP_DateTime> dates;
};

SpilledDates& Spilled() {
  // Allocated once and not deleted, so an infoset destroyed during process exit still finds the
  // table.
  static SpilledDates* spilled = new SpilledDates();
  return *spilled;
}

// The range is -128 to 127.
bool FitsByte(int32_t value) { return value >= INT8_MIN && value <= INT8_MAX; }

} // namespace

// Checks the ranges before writing anything, so a refused date leaves the packed one unchanged. A
// minute of 59 fits, while a minute of 200 makes it answer false and the caller has to store the
// date elsewhere.
bool QuickMetadataInfoset::PackedDate::Pack(const XMP_DateTime& date) {
  if (!FitsByte(date.month) || !FitsByte(date.day) || !FitsByte(date.hour) ||
      !FitsByte(date.minute) || !FitsByte(date.second) || !FitsByte(date.tzHour) ||
      !FitsByte(date.tzMinute) || date.tzSign < -1 || date.tzSign > 1)
    return false;
  year = date.year;
  nanoSecond = date.nanoSecond;
  month = static_cast<int8_t>(date.month);
  day = static_cast<int8_t>(date.day);
  hour = static_cast<int8_t>(date.hour);
  minute = static_cast<int8_t>(date.minute);
  second = static_cast<int8_t>(date.second);
  tzHour = static_cast<int8_t>(date.tzHour);
  tzMinute = static_cast<int8_t>(date.tzMinute);
  // The sign of the time zone takes two bits: -1 sets kWest, 1 sets kEast and 0 sets neither.
  // Building the whole byte anew also leaves out the spilled mark.
  bits = static_cast<uint8_t>((date.hasDate ? kHasDate : 0) | (date.hasTime ? kHasTime : 0) |
                              (date.hasTimeZone ? kHasTimeZone : 0) |
                              (date.tzSign < 0 ? kWest : 0) | (date.tzSign > 0 ? kEast : 0));
  return true;
}

// The reverse of Pack. Not meant for a spilled date, whose real fields are in the table and not
// here.
XMP_DateTime QuickMetadataInfoset::PackedDate::Unpack() const {
  XMP_DateTime date;
  date.year = year;
  date.month = month;
  date.day = day;
  date.hour = hour;
  date.minute = minute;
  date.second = second;
  date.hasDate = (bits & kHasDate) != 0;
  date.hasTime = (bits & kHasTime) != 0;
  date.hasTimeZone = (bits & kHasTimeZone) != 0;
  date.tzSign = static_cast<int8_t>((bits & kWest) ? -1 : (bits & kEast) ? 1 : 0);
  date.tzHour = tzHour;
  date.tzMinute = tzMinute;
  date.nanoSecond = nanoSecond;
  return date;
}

QuickMetadataInfoset::QuickMetadataInfoset() : ElementInfoset(kQuickMetadataInfoset) {}

// The table is keyed by address, so an entry left behind could be taken for the date of a later
// infoset at the same address.
QuickMetadataInfoset::~QuickMetadataInfoset() { DropSpilledDate(); }

void QuickMetadataInfoset::DropSpilledDate() {
  // Most infosets have no spilled date, and this test spares them the process-wide lock.
  if (!fBestCreationDate.Spilled())
    return;
  SpilledDates& spilled = Spilled();
  std::lock_guard<std::mutex> hold(spilled.lock);
  spilled.dates.erase(this);
  // Takes the spilled mark away together with the table entry; the mark must not stand without an
  // entry.
  fBestCreationDate = PackedDate();
}

void QuickMetadataInfoset::ResetToNew() {
  Guard guard(*this);
  ElementInfoset::ResetToNew();
  fWidth.store(0);
  fHeight.store(0);
  fRotation.store(1);
  fRating.store(0);
  fXResolution.store(0);
  fYResolution.store(0);
  fLabel.Clear();
  fColorProfile.Clear();
  fBitDepth.Clear();
  // Unset is -1, which keeps it apart from a mode of 0.
  fColorMode.store(-1);
  // Must come before the packed date is overwritten, because the mark in it tells whether there is
  // a table entry to erase.
  DropSpilledDate();
  fBestCreationDate = PackedDate();
  fDescriptors.store(0);
}

InfosetValue QuickMetadataInfoset::GetPropertyValue(const CString& name) const {
  if (Is(name, "rating"))
    return Signed(GetRating());
  if (Is(name, "width"))
    return Signed(GetWidth());
  if (Is(name, "height"))
    return Signed(GetHeight());
  if (Is(name, "rotation"))
    return Signed(GetRotation());
  if (Is(name, "colorMode"))
    return Signed(GetColorMode());
  if (Is(name, "xResolution"))
    return Word(GetXResolution());
  if (Is(name, "yResolution"))
    return Word(GetYResolution());
  if (Is(name, "descriptors"))
    return Word(GetDescriptors());
  if (Is(name, "hasCrop"))
    return InfosetKindsFlag(HasCrop());
  if (Is(name, "hasRawSettings"))
    return InfosetKindsFlag(HasRawSettings());
  // Goes out as seconds, with 0 for no usable date. The date is copied under the guard and
  // converted after the guard is released.
  if (Is(name, "bestCreationDate"))
    return InfosetValue(XMPDateTimeToSeconds(GetBestCreationDate()));
  Guard guard(*this);
  if (Is(name, "label"))
    return InfosetValue(fLabel);
  if (Is(name, "colorProfile"))
    return InfosetValue(fColorProfile);
  if (Is(name, "bitDepth"))
    return InfosetValue(fBitDepth);
  return InfosetValue(false);
}

CString QuickMetadataInfoset::GetLabel() const {
  Guard guard(*this);
  return fLabel;
}
CString QuickMetadataInfoset::GetColorProfile() const {
  Guard guard(*this);
  return fColorProfile;
}
CString QuickMetadataInfoset::GetBitDepth() const {
  Guard guard(*this);
  return fBitDepth;
}
XMP_DateTime QuickMetadataInfoset::GetBestCreationDate() const {
  Guard guard(*this);
  if (!fBestCreationDate.Spilled())
    return fBestCreationDate.Unpack();
  SpilledDates& spilled = Spilled();
  std::lock_guard<std::mutex> hold(spilled.lock);
  // The mark and the entry are set and removed together under the element lock, so the entry
  // exists here; at would throw if it did not.
  return spilled.dates.at(this);
}
void QuickMetadataInfoset::SetLabel(const CString& label) {
  Guard guard(*this);
  fLabel = label;
}
void QuickMetadataInfoset::SetColorProfile(const CString& profile) {
  Guard guard(*this);
  fColorProfile = profile;
}
void QuickMetadataInfoset::SetBitDepth(const CString& depth) {
  Guard guard(*this);
  fBitDepth = depth;
}
void QuickMetadataInfoset::SetBestCreationDate(const XMP_DateTime& date) {
  Guard guard(*this);
  PackedDate packed;
  // Packs into a local first, so the old date stays in place until it is clear which form the new
  // one takes.
  if (packed.Pack(date)) {
    // An earlier spilled entry has to go before the assignment below overwrites the mark that
    // leads to it.
    DropSpilledDate();
    fBestCreationDate = packed;
    return;
  }
  SpilledDates& spilled = Spilled();
  std::lock_guard<std::mutex> hold(spilled.lock);
  spilled.dates[this] = date;
  // Set after the entry is stored, so if the insertion throws, the mark does not point to a
  // missing entry. The other packed fields keep old values that no longer count.
  fBestCreationDate.bits = PackedDate::kSpilled;
}

// Custom -----------------------------------------------------------------------------------------------

CustomInfoset::CustomInfoset(const boost::shared_ptr<Infoset>& prototype)
    : ElementInfoset(prototype ? prototype->GetExtensionName() : CString(),
                     prototype ? prototype->GetInfosetName() : CString(),
                     prototype ? prototype->GetMemberTypes() : MemberTypeTableRef()) {}

void CustomInfoset::ResetToNew() {
  Guard guard(*this);
  ElementInfoset::ResetToNew();
  ClearMemberValues();
}

// Adds the element lock around the base class's lookup by name.
InfosetValue CustomInfoset::GetPropertyValue(const CString& name) const {
  Guard guard(*this);
  return Infoset::GetPropertyValue(name);
}

void CustomInfoset::SetMember(const CString& name, const InfosetValue& value) {
  SetMemberValue(name, value);
}

// Dates ------------------------------------------------------------------------------------------------

int64_t XMPDateTimeToSeconds(const XMP_DateTime& date) {
  // 0 stands for no date, and the failures below answer it as well.
  if (!date.hasDate)
    return 0;
  // The conversion changes its argument, so it works on a copy.
  XMP_DateTime utc = date;
  try {
    SXMPUtils::ConvertToUTCTime(&utc);
  } catch (...) {
    return 0;
  }
  // Checked before the casts to unsigned, where a year of -1 would become 18446744073709551615.
  // The day is checked against 31 whatever the month.
  if (utc.year < 1 || utc.month < 1 || utc.month > 12 || utc.day < 1 || utc.day > 31)
    return 0;
  const int64_t days = DaysSince1904(static_cast<uint64_t>(utc.year),
                                     static_cast<uint64_t>(utc.month),
                                     static_cast<uint64_t>(utc.day));
  // For example, 2 days and 03:04:05 give 172800 + 10800 + 240 + 5 = 183845.
  return days * 86400 + utc.hour * 3600 + utc.minute * 60 + utc.second;
}

} // namespace KelvraCore
