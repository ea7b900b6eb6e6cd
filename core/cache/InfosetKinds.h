//===- core/cache/InfosetKinds.h - The standard infoset kinds -------===//
//
// The thirteen standard kinds of infoset and the script-defined kind, each
// a class over the Infoset base with its own fields, bit accessors and
// member lookup by name (GetPropertyValue). A cache element owns one of
// each standard kind (ChildrenInfoset, kind 6, lives in its own file) and
// any number of custom ones.
//
// Locking: every kind borrows its element's lock (ElementInfoset). Words of
// 32 bits are atomic and read without a lock (the bit accessors); strings,
// dates, pointers and vectors are written and read under the element's
// lock, and the getters answer copies. An infoset without a lock (made on
// its own, as in tests) reads and writes directly.
//
// Member lookup compares the name byte for byte with the kind's member
// names; an unknown name, an empty one or another kind's gives false.
//
// Also known as: GloamInfoset is the raw-support infoset; "immutable bits"
// are the Immediate descriptor bits that fix what an item is.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_NODES_CACHE_INFOSETKINDS_H
#define CORE_NODES_CACHE_INFOSETKINDS_H

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/smart_ptr/owner_less.hpp>
#include <boost/weak_ptr.hpp>

#include "core/nodes/Infoset.h"
#include "core/nodes/SharedKey.h"
#include "platform/xmp/XMPTypes.h"

namespace Tarvo {
class CMutex;
class CMaskIcon;
} // namespace Tarvo

namespace KelvraCore {

class CacheElement;
class ExtensionHandler;
class KelvraNode;
class PacketProperties;
class PacketReading;
struct InMemThumb;

/// The identity block of an element: its handler, row, path and path hash.
/// The path is fixed once the element is published.
struct ElementIdentity {
  boost::shared_ptr<ExtensionHandler> handler;
  Tarvo::CString path;
  // The two words side by side, leaving no padding between the pointers.
  std::atomic<int32_t> recordId{0};
  std::atomic<uint32_t> pathHash{0};
};

/// Bits of the Immediate descriptor word.
enum ImmediateDescriptorBits : uint32_t {
  kDescApplication = 0x1,
  kDescContainer = 0x4,
  kDescDeleted = 0x8,
  kDescHidden = 0x40,
  kDescLink = 0x80,
  kDescPackage = 0x400,
  kDescAssortment = 0x4000,
  kDescVolume = 0x8000,
  kDescArbitraryCollection = 0x800000,
  /// The bits that fix what an item is; a change of them is never merged.
  kImmutableDescriptorMask = 0x81C4CD,
};

/// Bits of the Item descriptor word.
enum ItemDescriptorBits : uint32_t {
  kItemExternalEditInProgress = 0x10,
  kItemLinkToContainer = 0x100,
  kItemLockedByUser = 0x200,
  kItemPhysicalFile = 0x10000,
  kItemNeverWritable = 0x40000,
  kItemNoWritePermission = 0x80000,
};

/// Bits of the Item capability word.
enum ItemCapabilityBits : uint32_t {
  kItemCanCreateNewContainer = 0x2,
  kItemCanDelete = 0x4,
  kItemCanDuplicate = 0x8,
  kItemCanBeDragSource = 0x10,
  kItemCanBeDropTarget = 0x20,
  kItemCanEject = 0x40,
  kItemCanExpunge = 0x80,
  kItemCanGetFileUrl = 0x100,
  kItemCanSearch = 0x8000,
  kItemCanSetName = 0x10000,
  kItemCanCreateNewLink = 0x40000,
  kItemCanOpen = 0x800000,
  kItemCanLock = 0x1000000,
};

/// Bits of the Item Content capability word. They share one space with the
/// Item capabilities, so that a node's capability test takes either.
enum ContentCapabilityBits : uint32_t {
  kContentCanDoGloam = 0x1,
  kContentCanGetThumbnail = 0x200,
  kContentCanGetPreview = 0x400,
  kContentCanGetFullSize = 0x800,
  kContentCanGetXmp = 0x1000,
  kContentCanSetXmp = 0x2000,
  kContentCanRotate = 0x4000,
  kContentCanLabelOrRate = 0x20000,
  kContentCanGetQuickPreview = 0x100000,
  kContentCanPublish = 0x200000,
  kContentIsPossibleGloam = 0x400000,
};

/// Base of the kinds: the borrowed element lock and the reset to the state
/// of a new infoset.
class ElementInfoset : public Infoset {
public:
  Tarvo::CMutex* GetElementLock() const { return fElementLock; }
  void SetElementLock(Tarvo::CMutex* lock) { fElementLock = lock; }
  /// Back to a new infoset of the kind: cookie empty, status 1, request
  /// state and fields at their defaults. The caller holds the element lock.
  virtual void ResetToNew();

protected:
  explicit ElementInfoset(uint32_t kind);
  ElementInfoset(const Tarvo::CString& extensionName, const Tarvo::CString& infosetName,
                 const MemberTypeTableRef& memberTypes);

  /// Holds the element lock, when there is one, for a scope.
  class Guard {
  public:
    explicit Guard(const ElementInfoset& infoset);
    ~Guard();
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

  private:
    Tarvo::CMutex* fLock;
  };

  static bool Bit(const std::atomic<uint32_t>& word, uint32_t mask) {
    return (word.load(std::memory_order_acquire) & mask) != 0;
  }

private:
  Tarvo::CMutex* fElementLock = nullptr;
};

/// How many kept sort-name keys have stopped being current (dropped with
/// their sort name, or left behind with the infoset or element that held
/// them). A key copied while the count read before the copy is still the
/// count stays current; nodes keep such copies (KelvraNode::GetSortNameKey).
uint64_t SortNameKeyEpoch();
/// Counts one more key that stopped being current; called after the key is
/// out of reach of new readers.
void NoteSortNameKeyRetired();

class ImmediateInfoset : public ElementInfoset {
public:
  ImmediateInfoset();
  void ResetToNew() override;
  InfosetValue GetPropertyValue(const Tarvo::CString& name) const override;

  // Bit accessors: 1 when set
  int IsApplication() const { return Bit(fDescriptors, kDescApplication); }
  int IsContainer() const { return Bit(fDescriptors, kDescContainer); }
  int IsDeleted() const { return Bit(fDescriptors, kDescDeleted); }
  int IsHidden() const { return Bit(fDescriptors, kDescHidden); }
  int IsLink() const { return Bit(fDescriptors, kDescLink); }
  int IsPackage() const { return Bit(fDescriptors, kDescPackage); }
  int IsAssortment() const { return Bit(fDescriptors, kDescAssortment); }
  int IsVolume() const { return Bit(fDescriptors, kDescVolume); }

  // Values (copies)
  int64_t GetCreationDate() const;
  int64_t GetModificationDate() const;
  Tarvo::CString GetName() const;
  uint64_t GetSize() const;
  uint32_t GetDescriptors() const { return fDescriptors.load(std::memory_order_acquire); }
  /// The item's inode and its modification time's nanoseconds, as the
  /// model last read them; an inode of 0 when they were not read.
  uint64_t GetInode() const;
  uint32_t GetModifiedNanoseconds() const;
  /// The item's change time in nanoseconds since 1970, as the model last
  /// read it; 0 when it was not read.
  uint64_t GetChangeTime() const;
  Tarvo::CString GetSortName() const;
  /// The key a reader made from the sort name for ordering items (the
  /// infoset keeps it, it does not make it), until the sort name changes;
  /// null when none is kept. An empty key records that none could be made.
  SharedKey GetSortNameKey() const;
  /// Keeps key as the sort name's key, unless the sort name is no longer
  /// `name` (it changed while the key was being made); answers whether it
  /// was kept.
  bool KeepSortNameKey(const Tarvo::CString& name, const SharedKey& key);
  /// Drops the kept key: its element no longer reads names from this
  /// infoset.
  void RetireSortNameKey();
  Tarvo::CString GetFileUrl() const;
  Tarvo::CString GetDisplayPath() const;
  /// The immutable bits of the last accepted good record.
  uint32_t GetImmutableBits() const { return fImmutableBits.load(std::memory_order_acquire); }

  // Writers (they take the element lock)
  void SetCreationDate(int64_t date);
  void SetModificationDate(int64_t date);
  void SetName(const Tarvo::CString& name);
  void SetSize(uint64_t size);
  void SetFileMarks(uint64_t inode, uint32_t modifiedNanoseconds, uint64_t changeTime);
  void AddDescriptors(uint32_t mask) { fDescriptors.fetch_or(mask, std::memory_order_acq_rel); }
  void RemoveDescriptors(uint32_t mask) {
    fDescriptors.fetch_and(~mask, std::memory_order_acq_rel);
  }
  void SetSortName(const Tarvo::CString& name);
  void SetFileUrl(const Tarvo::CString& url);
  void SetDisplayPath(const Tarvo::CString& path);
  void SetImmutableBits(uint32_t bits) { fImmutableBits.store(bits, std::memory_order_release); }

private:
  int64_t fCreationDate = 0;
  int64_t fModificationDate = 0;
  Tarvo::CString fName;
  uint64_t fSize = 0;
  uint64_t fInode = 0;
  uint32_t fModifiedNanoseconds = 0;
  uint64_t fChangeTime = 0;
  std::atomic<uint32_t> fDescriptors{0};
  Tarvo::CString fSortName;
  SharedKey fSortNameKey;
  Tarvo::CString fFileUrl;
  Tarvo::CString fDisplayPath;
  std::atomic<uint32_t> fImmutableBits{0};

  // Under the guard.
  void DropSortNameKey();
};

class ItemInfoset : public ElementInfoset {
public:
  ItemInfoset();
  void ResetToNew() override;
  InfosetValue GetPropertyValue(const Tarvo::CString& name) const override;

  int CanCreateNewContainer() const { return Bit(fCapabilities, kItemCanCreateNewContainer); }
  int CanDelete() const { return Bit(fCapabilities, kItemCanDelete); }
  int CanDuplicate() const { return Bit(fCapabilities, kItemCanDuplicate); }
  int CanBeDragSource() const { return Bit(fCapabilities, kItemCanBeDragSource); }
  int CanBeDropTarget() const { return Bit(fCapabilities, kItemCanBeDropTarget); }
  int CanEject() const { return Bit(fCapabilities, kItemCanEject); }
  int CanExpunge() const { return Bit(fCapabilities, kItemCanExpunge); }
  int CanGetFileUrl() const { return Bit(fCapabilities, kItemCanGetFileUrl); }
  int CanSearch() const { return Bit(fCapabilities, kItemCanSearch); }
  int CanSetName() const { return Bit(fCapabilities, kItemCanSetName); }
  int CanOpen() const { return Bit(fCapabilities, kItemCanOpen); }
  int CanLock() const { return Bit(fCapabilities, kItemCanLock); }
  int IsExternalEditInProgress() const { return Bit(fDescriptors, kItemExternalEditInProgress); }
  int IsLinkToContainer() const { return Bit(fDescriptors, kItemLinkToContainer); }
  int IsLockedByUser() const { return Bit(fDescriptors, kItemLockedByUser); }
  int IsPhysicalFile() const { return Bit(fDescriptors, kItemPhysicalFile); }
  int IsNeverWritable() const { return Bit(fDescriptors, kItemNeverWritable); }
  int HasNoWritePermission() const { return Bit(fDescriptors, kItemNoWritePermission); }

  uint32_t GetCapabilities() const { return fCapabilities.load(std::memory_order_acquire); }
  uint32_t GetDescriptors() const { return fDescriptors.load(std::memory_order_acquire); }
  void AddCapabilities(uint32_t mask) { fCapabilities.fetch_or(mask); }
  void RemoveCapabilities(uint32_t mask) { fCapabilities.fetch_and(~mask); }
  void AddDescriptors(uint32_t mask) { fDescriptors.fetch_or(mask); }
  void RemoveDescriptors(uint32_t mask) { fDescriptors.fetch_and(~mask); }

private:
  std::atomic<uint32_t> fCapabilities{0};
  std::atomic<uint32_t> fDescriptors{0};
};

class ItemContentInfoset : public ElementInfoset {
public:
  ItemContentInfoset();
  void ResetToNew() override;
  InfosetValue GetPropertyValue(const Tarvo::CString& name) const override;

  int CanDoGloam() const { return Bit(fCapabilities, kContentCanDoGloam); }
  int CanGetThumbnail() const { return Bit(fCapabilities, kContentCanGetThumbnail); }
  int CanGetPreview() const { return Bit(fCapabilities, kContentCanGetPreview); }
  int CanGetFullSize() const { return Bit(fCapabilities, kContentCanGetFullSize); }
  int CanGetXmp() const { return Bit(fCapabilities, kContentCanGetXmp); }
  int CanSetXmp() const { return Bit(fCapabilities, kContentCanSetXmp); }
  int CanRotate() const { return Bit(fCapabilities, kContentCanRotate); }
  int CanLabelOrRate() const { return Bit(fCapabilities, kContentCanLabelOrRate); }
  int CanGetQuickPreview() const { return Bit(fCapabilities, kContentCanGetQuickPreview); }
  int CanPublish() const { return Bit(fCapabilities, kContentCanPublish); }
  int IsPossibleGloam() const { return Bit(fCapabilities, kContentIsPossibleGloam); }
  int HasSubContainers() const { return Bit(fFlags, 0x20); }

  uint32_t GetCapabilities() const { return fCapabilities.load(std::memory_order_acquire); }
  uint32_t GetFlags() const { return fFlags.load(std::memory_order_acquire); }
  Tarvo::CString GetFileFormat() const;
  Tarvo::CString GetMimeType() const;
  /// The MIME type's UTF-8 bytes, for a reader holding the element lock
  /// (CacheElement::ReadInfosets): no copy of the string is taken.
  std::string_view MimeTypeView() const { return fMimeType.UTF8View(); }
  int32_t GetPageCount() const { return fPageCount.load(std::memory_order_acquire); }
  uint32_t GetDynamicMediaType() const { return fDynamicMediaType.load(std::memory_order_acquire); }
  Tarvo::CString GetTooltip() const;

  void AddCapabilities(uint32_t mask) { fCapabilities.fetch_or(mask); }
  void RemoveCapabilities(uint32_t mask) { fCapabilities.fetch_and(~mask); }
  void AddFlags(uint32_t mask) { fFlags.fetch_or(mask); }
  void RemoveFlags(uint32_t mask) { fFlags.fetch_and(~mask); }
  void SetFileFormat(const Tarvo::CString& format);
  void SetMimeType(const Tarvo::CString& type);
  void SetPageCount(int32_t count) { fPageCount.store(count, std::memory_order_release); }
  void SetDynamicMediaType(uint32_t type) {
    fDynamicMediaType.store(type, std::memory_order_release);
  }
  void SetTooltip(const Tarvo::CString& tooltip);

private:
  std::atomic<uint32_t> fCapabilities{0};
  std::atomic<uint32_t> fFlags{0};
  Tarvo::CString fFileFormat;
  Tarvo::CString fMimeType;
  std::atomic<int32_t> fPageCount{1};
  std::atomic<uint32_t> fDynamicMediaType{0};
  Tarvo::CString fTooltip;
};

class IconInfoset : public ElementInfoset {
public:
  IconInfoset();
  void ResetToNew() override;
  InfosetValue GetPropertyValue(const Tarvo::CString& name) const override;

  boost::shared_ptr<Tarvo::CMaskIcon> GetIcon() const;
  boost::shared_ptr<Velmira::Pixels> GetBitmap() const;
  void SetIcon(const boost::shared_ptr<Tarvo::CMaskIcon>& icon);
  void SetBitmap(const boost::shared_ptr<Velmira::Pixels>& bitmap);

private:
  boost::shared_ptr<Tarvo::CMaskIcon> fIcon;
  boost::shared_ptr<Velmira::Pixels> fBitmap;
};

class BadgesInfoset : public ElementInfoset {
public:
  BadgesInfoset();
  void ResetToNew() override;
  InfosetValue GetPropertyValue(const Tarvo::CString& name) const override;

  std::vector<Badge> GetBadges() const;
  void SetBadges(const std::vector<Badge>& badges);

private:
  std::vector<Badge> fBadges;
};

/// Kinds 7 to 9: pixels loaded on demand from the image store.
class PixelsInfoset : public ElementInfoset {
public:
  boost::shared_ptr<Velmira::Pixels> GetPixels() const;
  void SetPixels(const boost::shared_ptr<Velmira::Pixels>& pixels);
  bool IsLookedUp() const { return fLookedUp.load(std::memory_order_acquire); }
  void SetLookedUp(bool done) { fLookedUp.store(done, std::memory_order_release); }
  boost::shared_ptr<CacheElement> GetOwner() const;
  void SetOwner(const boost::weak_ptr<CacheElement>& owner);
  void ResetToNew() override;
  /// The one look into the image store (until the looked-up flag is
  /// cleared): a file-backed buffer of the owner's cached file when its
  /// cached-image flags promise one. A promised file that is missing turns
  /// the infoset bad through the owner's status setter. Call it without
  /// the element lock.
  void LoadFromCache();

protected:
  explicit PixelsInfoset(uint32_t kind) : ElementInfoset(kind) {}

  boost::shared_ptr<Velmira::Pixels> fPixels;
  boost::weak_ptr<CacheElement> fOwner;
  // Last, so that a kind's own word takes the room after it.
  std::atomic<bool> fLookedUp{false};
};

class ThumbnailInfoset : public PixelsInfoset {
public:
  ThumbnailInfoset();
  void ResetToNew() override;
  InfosetValue GetPropertyValue(const Tarvo::CString& name) const override;

  /// After LoadFromCache; may be empty.
  boost::shared_ptr<Velmira::Pixels> GetThumbnail();
  int HasHighQualityThumbnail() const { return Bit(fFlags, 0x20000); }
  uint32_t GetFlags() const { return fFlags.load(std::memory_order_acquire); }
  void AddFlags(uint32_t mask) { fFlags.fetch_or(mask); }
  void RemoveFlags(uint32_t mask) { fFlags.fetch_and(~mask); }

private:
  // In the room the base leaves after its flag.
  std::atomic<uint32_t> fFlags{0};
};

/// Pixels kept for a key node (a rendition for one view, a page), in the
/// cache relay's pixel list. Keyed by the node's lasting identity, so a
/// node made later at a freed address never finds another node's pixels.
using KeyedPixels = std::map<boost::weak_ptr<KelvraNode>, boost::shared_ptr<InMemThumb>,
                             boost::owner_less<boost::weak_ptr<KelvraNode>>>;

/// The preview and the full-size image: pixels of their own and pixels by
/// key node. Destruction hands the resident entry back to the relay.
class KeyedPixelsInfoset : public PixelsInfoset {
public:
  ~KeyedPixelsInfoset() override;
  void ResetToNew() override;
  /// Null key: the plain getter. Otherwise the key's pixels from the relay;
  /// a key never set, or pixels the relay evicted, turn the infoset bad
  /// (cookie cleared) and answer none.
  boost::shared_ptr<Velmira::Pixels> GetKeyedPixels(KelvraNode* key);
  /// Replaces the key's entry (the old one leaves the relay); empty pixels
  /// keep the key with no entry. Caller holds the element lock.
  void SetKeyedPixels(KelvraNode* key, const boost::shared_ptr<Velmira::Pixels>& pixels);
  /// Releases the resident entry from the relay. Caller holds the lock.
  void ReleaseResident();

protected:
  explicit KeyedPixelsInfoset(uint32_t kind) : PixelsInfoset(kind) {}
  virtual boost::shared_ptr<Velmira::Pixels> GetOwnPixels() = 0;

  boost::shared_ptr<InMemThumb> fResident;
  KeyedPixels fKeyedPixels;
};

class PreviewInfoset : public KeyedPixelsInfoset {
public:
  PreviewInfoset();
  void ResetToNew() override;
  InfosetValue GetPropertyValue(const Tarvo::CString& name) const override;

  /// After LoadFromCache; may be empty.
  boost::shared_ptr<Velmira::Pixels> GetPreview();
  boost::shared_ptr<Velmira::Pixels> GetPreview(KelvraNode* key) { return GetKeyedPixels(key); }
  int HasHighQualityPreview() const { return Bit(fFlags, 0x400000); }
  uint32_t GetFlags() const { return fFlags.load(std::memory_order_acquire); }
  void AddFlags(uint32_t mask) { fFlags.fetch_or(mask); }
  void RemoveFlags(uint32_t mask) { fFlags.fetch_and(~mask); }

protected:
  boost::shared_ptr<Velmira::Pixels> GetOwnPixels() override { return GetPreview(); }

private:
  std::atomic<uint32_t> fFlags{0};
};

class FullsizeInfoset : public KeyedPixelsInfoset {
public:
  FullsizeInfoset();
  void ResetToNew() override;
  InfosetValue GetPropertyValue(const Tarvo::CString& name) const override;

  /// After LoadFromCache. A memory-only image (a wrapper whose path is one
  /// character) comes from the full-size pixel cache; once evicted the
  /// infoset turns bad with no cookie and none is answered.
  boost::shared_ptr<Velmira::Pixels> GetFullsize();
  boost::shared_ptr<Velmira::Pixels> GetFullsize(KelvraNode* key) { return GetKeyedPixels(key); }
  /// The current image was written to the store.
  bool IsStored() const { return fStored.load(std::memory_order_acquire); }
  void SetStored(bool stored) { fStored.store(stored, std::memory_order_release); }

protected:
  boost::shared_ptr<Velmira::Pixels> GetOwnPixels() override { return GetFullsize(); }

private:
  std::atomic<bool> fStored{false};
};

/// Whether the pixels are a memory-only full-size wrapper: no samples of
/// their own and the one-character path "d".
bool IsMemoryOnlyWrapper(const Velmira::Pixels& pixels);

class MetadataInfoset : public ElementInfoset {
public:
  explicit MetadataInfoset(const ElementIdentity* identity = nullptr);
  void ResetToNew() override;
  InfosetValue GetPropertyValue(const Tarvo::CString& name) const override;

  /// Reads the row's metadata from the store once (also without a store).
  void LoadFromStore();
  /// LoadFromStore for many infosets, their packets read together; one the
  /// store fails to read for stays unloaded, to be read on its own.
  static void LoadAllFromStore(const std::vector<boost::shared_ptr<MetadataInfoset>>& infosets);
  /// The properties the reading names of the stored packets of those
  /// infosets that are not loaded, read without parsing a packet whole: one
  /// entry for each infoset (null for one loaded or left). An infoset whose
  /// packet only the whole parse reads, or that has no packet, is loaded as
  /// LoadAllFromStore loads it; one the store fails to read for is left.
  static std::vector<std::unique_ptr<PacketProperties>> ReadAllFromStore(
      const std::vector<boost::shared_ptr<MetadataInfoset>>& infosets, const PacketReading& reading);
  /// After LoadFromStore; a copy taken under the element lock.
  boost::shared_ptr<Metadata> GetMetadata();
  /// Also marks the infoset loaded.
  void SetMetadata(const boost::shared_ptr<Metadata>& metadata);
  bool IsLoaded() const { return (fWord.load(std::memory_order_acquire) & kLoaded) != 0; }
  void SetLoaded(bool loaded) { SetBit(kLoaded, loaded); }
  /// The metadata held now, without loading.
  boost::shared_ptr<Metadata> PeekMetadata() const;
  /// Lets go of metadata read from the store that nobody else holds, so
  /// that the next reader reads it from the store again; metadata given by
  /// SetMetadata, or held elsewhere too, is kept. True when let go.
  bool LetGoOfStoredMetadata();

private:
  // The loaded flag, and (guarded by the lock) whether fMetadata is what
  // the store's row held, in the low bits of the identity's address, which
  // its alignment leaves clear.
  static constexpr uintptr_t kLoaded = 0x1, kFromStore = 0x2, kFlagBits = 0x3;
  static_assert(alignof(ElementIdentity) > kFlagBits, "the identity's address keeps its low bits clear");
  /// The element's identity, fixed when the infoset is made.
  const ElementIdentity* Identity() const {
    return reinterpret_cast<const ElementIdentity*>(fWord.load(std::memory_order_relaxed) &
                                                    ~kFlagBits);
  }
  bool IsFromStore() const { return (fWord.load(std::memory_order_relaxed) & kFromStore) != 0; }
  void SetBit(uintptr_t bit, bool on) {
    if (on)
      fWord.fetch_or(bit, std::memory_order_acq_rel);
    else
      fWord.fetch_and(~bit, std::memory_order_acq_rel);
  }

  std::atomic<uintptr_t> fWord;
  boost::shared_ptr<Metadata> fMetadata;
};

class LinkTargetInfoset : public ElementInfoset {
public:
  LinkTargetInfoset();
  void ResetToNew() override;
  InfosetValue GetPropertyValue(const Tarvo::CString& name) const override;

  Tarvo::CString GetLinkTarget() const;
  void SetLinkTarget(const Tarvo::CString& target);

private:
  Tarvo::CString fLinkTarget;
};

class GloamInfoset : public ElementInfoset {
public:
  GloamInfoset();
  void ResetToNew() override;
  InfosetValue GetPropertyValue(const Tarvo::CString& name) const override;

  uint32_t GetRawSupportType() const { return fRawSupportType.load(std::memory_order_acquire); }
  void SetRawSupportType(uint32_t type) { fRawSupportType.store(type); }

private:
  std::atomic<uint32_t> fRawSupportType{0};
};

class QuickMetadataInfoset : public ElementInfoset {
public:
  QuickMetadataInfoset();
  void ResetToNew() override;
  InfosetValue GetPropertyValue(const Tarvo::CString& name) const override;

  int HasCrop() const { return Bit(fDescriptors, 0x100000); }
  int HasRawSettings() const { return Bit(fDescriptors, 0x200000); }
  int HasIngredients() const { return Bit(fDescriptors, 0x1000000); }

  int32_t GetWidth() const { return fWidth.load(); }
  int32_t GetHeight() const { return fHeight.load(); }
  int32_t GetRotation() const { return fRotation.load(); }
  int32_t GetRating() const { return fRating.load(); }
  uint32_t GetXResolution() const { return fXResolution.load(); }
  uint32_t GetYResolution() const { return fYResolution.load(); }
  int32_t GetColorMode() const { return fColorMode.load(); }
  uint32_t GetDescriptors() const { return fDescriptors.load(); }
  Tarvo::CString GetLabel() const;
  /// The label's UTF-8 bytes, for a reader holding the element lock
  /// (CacheElement::ReadInfosets).
  std::string_view LabelView() const { return fLabel.UTF8View(); }
  Tarvo::CString GetColorProfile() const;
  Tarvo::CString GetBitDepth() const;
  XMP_DateTime GetBestCreationDate() const;

  void SetWidth(int32_t v) { fWidth.store(v); }
  void SetHeight(int32_t v) { fHeight.store(v); }
  void SetRotation(int32_t v) { fRotation.store(v); }
  void SetRating(int32_t v) { fRating.store(v); }
  void SetXResolution(uint32_t v) { fXResolution.store(v); }
  void SetYResolution(uint32_t v) { fYResolution.store(v); }
  void SetColorMode(int32_t v) { fColorMode.store(v); }
  void AddDescriptors(uint32_t mask) { fDescriptors.fetch_or(mask); }
  void RemoveDescriptors(uint32_t mask) { fDescriptors.fetch_and(~mask); }
  void SetLabel(const Tarvo::CString& label);
  void SetColorProfile(const Tarvo::CString& profile);
  void SetBitDepth(const Tarvo::CString& depth);
  void SetBestCreationDate(const XMP_DateTime& date);
  ~QuickMetadataInfoset() override;

  /// A date in 16 bytes: its year and nanoseconds whole, the other fields
  /// in a byte each and the three flags and the zone's sign in bits. A date
  /// whose fields do not fit so is kept whole in a table beside (spilled).
  struct PackedDate {
    int32_t year = 0;
    int32_t nanoSecond = 0;
    int8_t month = 0, day = 0, hour = 0, minute = 0, second = 0, tzHour = 0, tzMinute = 0;
    uint8_t bits = 0;
    /// Whether the date fits the packed fields; packs it when it does.
    bool Pack(const XMP_DateTime& date);
    XMP_DateTime Unpack() const;
    bool Spilled() const { return (bits & kSpilled) != 0; }
    static constexpr uint8_t kHasDate = 0x1, kHasTime = 0x2, kHasTimeZone = 0x4, kWest = 0x8,
                             kEast = 0x10, kSpilled = 0x80;
  };

private:
  // Under the guard: forgets a spilled date.
  void DropSpilledDate();

  std::atomic<int32_t> fWidth{0};
  std::atomic<int32_t> fHeight{0};
  std::atomic<int32_t> fRotation{1};
  std::atomic<int32_t> fRating{0};
  std::atomic<uint32_t> fXResolution{0};
  std::atomic<uint32_t> fYResolution{0};
  Tarvo::CString fLabel;
  Tarvo::CString fColorProfile;
  Tarvo::CString fBitDepth;
  std::atomic<int32_t> fColorMode{-1};
  PackedDate fBestCreationDate;
  std::atomic<uint32_t> fDescriptors{0};
};

/// Kind 0: members stored by name in the base's member values.
class CustomInfoset : public ElementInfoset {
public:
  /// Copies the prototype's namespace, name and member-type table.
  explicit CustomInfoset(const boost::shared_ptr<Infoset>& prototype);
  void ResetToNew() override;
  /// A copy of the stored value (under the element lock), or false.
  InfosetValue GetPropertyValue(const Tarvo::CString& name) const override;
  /// Stores the member's value, whatever type it had. Caller holds the
  /// element lock.
  void SetMember(const Tarvo::CString& name, const InfosetValue& value);
};

/// The date in seconds since 1904 in universal time; 0 when it has no date
/// or cannot be converted.
int64_t XMPDateTimeToSeconds(const XMP_DateTime& date);

} // namespace KelvraCore

#endif
