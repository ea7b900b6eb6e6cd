//===- core/cache/CacheElement.h - The cache record of one node -----===//
//
// A CacheElement is the in-memory record of one node the program has looked
// at: its identity (extension handler, path, parent path, store row), one
// infoset of each standard kind and its script-defined infosets, its model,
// its three listener lists, the background jobs working for it and the
// element lock. Models fill it through the setters; status records reach
// it through the status setters, which mark what the store must write
// (MarkDirty, one store-update job per element) and tell the listeners.
// The node store reads it as a PersistentRecord. Always held by
// boost::shared_ptr (Create, CreateEmpty).
//
// Threads: the controller threads, the models' threads and the main thread
// use one element at once.
//  - The element lock (re-entrant) guards the listener lists (the parent
//    listeners too), the job slots, the dirty flags, the custom infosets and
//    every string, date, pointer and vector of its infosets; getters answer
//    copies. Flags and 32-bit words are atomic and read without it.
//  - The standard infosets' slots are read without the lock. An element
//    made by Create makes the infosets its children always use (Immediate
//    and Item) at once and any other kind when it is first asked for: the
//    first thread claims the empty slot, makes a new infoset of the kind
//    and publishes it; a thread meeting a claimed slot waits for it. The
//    record getters, cookies and statuses read an infoset not made yet as
//    the new one it would be, without making it. An element made from a
//    record fills, before it is shared, the slots of what its row holds
//    but its thumbnail, metadata and preview: those keep the row's cookie,
//    flags and the model's status apart, read as such, and are made from
//    them on first use. InstallInfoset puts one in (or empties the slot)
//    for good. A slot's infoset is kept until it is replaced so or the
//    element is destroyed.
//  - Lock order: the registry, an element's lock (a parent's before a
//    child's), the cache relay's lock, the store's and image store's locks,
//    the store-update manager's, a job queue's. The store is called under
//    the element lock (removal, loading) and never takes an element lock.
//  - Models, listeners and the relay's table are called with the element
//    lock released; a listener runs on the thread of the status setter.
//
// Also known as: PerformForegroundAction is RunForegroundAction,
// DoAuthentication is RequestAuthentication, the "pending store work" is
// the dirty flags.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_NODES_CACHE_CACHEELEMENT_H
#define CORE_NODES_CACHE_CACHEELEMENT_H

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <vector>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>

#include "core/nodes/Callback.h"
#include "core/nodes/PersistentRecord.h"
#include "core/cache/ChildrenInfoset.h"
#include "core/cache/CachedImageFiles.h"
#include "core/cache/InfosetKinds.h"
#include "core/cache/InfosetStatus.h"
#include "core/cache/ListenerList.h"
#include "core/cache/NodeStoreAccess.h"
#include "core/nodes/CompareASCIIStrings.h"
#include "core/services/ManagedJob.h"
#include "core/foldercache/FolderCache.h"
#include "framework/support/CMutex.h"

namespace KelvraCore {

class BasicResultSet;
class CacheMessageData;
class ExtensionHandler;
class ExtensionModel;
class InfosetBlocks;
class KelvraNode;
class MessageData;
namespace detail {
template <class T, class Ending> class CompactCount;
} // namespace detail

/// Parts of the row the store-update job writes.
enum DirtyFlags : uint32_t {
  kDirtyRecord = 0x1,
  kDirtyItemContent = 0x2,
  kDirtyMetadata = 0x4,
  kDirtyThumbnail = 0x8,
  kDirtyCookies = 0x10,
  kDirtyRemove = 0x20, // handled at once, never kept
  kDirtyPreview = 0x40,
  kDirtyQuickMetadata = 0x80,
  kDirtyFullsize = 0x100,
};

/// Cached image files, as the available-images column keeps them.
enum CachedImageFlags : uint32_t {
  kHasCachedThumbnail = 1,
  kHasCachedPreview = 2,
  kHasCachedFullsize = 4,
};

/// Actions run on the main thread.
enum ForegroundAction : int32_t { kAuthenticateAction = 1 };

class CacheElement : public PersistentRecord,
                     public boost::enable_shared_from_this<CacheElement> {
public:
  /// Thrown by SetImmediateStatus while interest is being registered and a
  /// good record changes what the item is.
  class ImmutablePropertiesChanged {};

  /// A copy of a list of callbacks, in their order.
  using CallbackList = std::vector<CallbackRef>;

  // Creation -------------------------------------------------------------------
  /// A complete element; without a model the handler makes one, and
  /// without one the element is not live.
  static boost::shared_ptr<CacheElement> Create(const boost::shared_ptr<ExtensionHandler>& handler,
                                                const Tarvo::CString& path,
                                                const boost::shared_ptr<ExtensionModel>& model);
  /// Every field at its default, no infosets, not live.
  static boost::shared_ptr<CacheElement> CreateEmpty();
  /// An element from the store's row (positioned on it): identity, stored
  /// fields, cookies and cached-image flags; the model then says which
  /// stored cookies are still current. Without a model (none given, the
  /// handler makes none) the element is not live. Exceptions of the row
  /// and of the model pass through. A row whose path is asked, byte for
  /// byte, shares that text.
  static boost::shared_ptr<CacheElement> CreateFromRecord(const boost::shared_ptr<ExtensionHandler>& handler,
                                                          BasicResultSet& row,
                                                          const boost::shared_ptr<ExtensionModel>& model,
                                                          const Tarvo::CString& asked = Tarvo::CString());
  /// A text equal byte for byte to one this thread lately read from a row
  /// or was given here takes that one's shared record; otherwise it is kept
  /// as the latest. The texts of an element built from a row are shared so,
  /// and a model made for a listed child gives its texts first.
  static void ShareRecentText(Tarvo::CString& text);
  /// Releases the children first; terminates the model unless suspended.
  ~CacheElement() override;
  CacheElement(const CacheElement&) = delete;
  CacheElement& operator=(const CacheElement&) = delete;

  // PersistentRecord, in slot order ----------------------------------------------
  Tarvo::CString GetPath() const override;
  int32_t GetRecordId() const override { return fIdentity.recordId.load(); }
  Tarvo::CString GetExtensionName() const override;
  uint32_t GetPathHash() const override;
  Tarvo::CString GetName() const override;
  Tarvo::CString GetParentPath() const override;
  uint32_t GetParentPathHash() const override;
  int64_t GetCreated() const override;
  boost::shared_ptr<void> GetEmptyPointer() const override { return {}; }
  int64_t GetModified() const override;
  uint64_t GetSize() const override;
  uint64_t GetInode() const override;
  uint32_t GetModifiedNanoseconds() const override;
  uint64_t GetChangeTime() const override;
  Tarvo::CString GetSortName() const override;
  Tarvo::CString GetDisplayPath() const override;
  Tarvo::CString GetFileUrl() const override;
  uint32_t GetImmediateDescriptors() const override;
  uint32_t GetCapabilities() const override;
  uint32_t GetItemFlags() const override;
  Tarvo::CString GetFileFormat() const override;
  Tarvo::CString GetMimeType() const override;
  uint32_t GetContentCapabilities() const override;
  uint32_t GetContentThumbDescriptors() const override;
  int32_t GetPageCount() const override;
  Tarvo::CString GetTooltip() const override;
  uint32_t GetMediaType() const override;
  Tarvo::CString GetLinkTargetPath() const override;
  int32_t GetWidth() const override;
  int32_t GetHeight() const override;
  int32_t GetRotation() const override;
  int32_t GetRating() const override;
  uint32_t GetAvailableImages() const override { return fCachedImages.load(); }
  int32_t GetColorMode() const override;
  Tarvo::CString GetLabel() const override;
  Tarvo::CString GetColorProfile() const override;
  uint32_t GetXResolution() const override;
  uint32_t GetYResolution() const override;
  XMP_DateTime GetBestCreated() const override;
  Tarvo::CString GetBitDepth() const override;
  Tarvo::CString GetEmptyString() const override { return Tarvo::CString(); }
  Tarvo::CString GetImmediateCookie() const override { return CookieOf(kImmediateInfoset); }
  Tarvo::CString GetItemCookie() const override { return CookieOf(kItemInfoset); }
  Tarvo::CString GetItemContentCookie() const override { return CookieOf(kItemContentInfoset); }
  Tarvo::CString GetChildrenCookie() const override { return CookieOf(kChildrenInfoset); }
  Tarvo::CString GetThumbnailCookie() const override { return CookieOf(kThumbnailInfoset); }
  Tarvo::CString GetPreviewCookie() const override { return CookieOf(kPreviewInfoset); }
  Tarvo::CString GetFullsizeCookie() const override { return CookieOf(kFullsizeInfoset); }
  Tarvo::CString GetMetadataCookie() const override { return CookieOf(kMetadataInfoset); }
  Tarvo::CString GetQuickMetadataCookie() const override {
    return CookieOf(kQuickMetadataInfoset);
  }
  boost::shared_ptr<Metadata> GetMetadata() const override;
  boost::shared_ptr<Velmira::Pixels> GetThumbnailPixels() const override;
  boost::shared_ptr<Velmira::Pixels> GetFullsizePixels() const override;
  boost::shared_ptr<Velmira::Pixels> GetPreviewPixels() const override;

  // Setters: one field of one infoset ------------------------------------------------
  void SetCreationDate(int64_t date);
  void SetModificationDate(int64_t date);
  void SetName(const Tarvo::CString& name);
  void SetSortName(const Tarvo::CString& name);
  void SetDisplayPath(const Tarvo::CString& path);
  void SetFileUrl(const Tarvo::CString& url);
  void SetSize(uint64_t size);
  void SetFileMarks(uint64_t inode, uint32_t modifiedNanoseconds, uint64_t changeTime);
  /// For an element built from a record written before the store kept an
  /// item's inode: when its Immediate infoset was judged current, takes
  /// the marks from the model and writes them into the record. Once the
  /// element is shared.
  void StampUnrecordedItemMarks();
  /// Before the element's file is rewritten: its stored record drops its
  /// metadata and quick-metadata cookies at once (not deferred), so that a
  /// process ended before the new values are stored leaves a record the
  /// next start reads from the file again. Nothing without a record.
  void ForgetStoredMetadataCookies();
  void AddDescriptors(uint32_t mask);
  void RemoveDescriptors(uint32_t mask);
  void AddCapabilities(uint32_t mask);
  void RemoveCapabilities(uint32_t mask);
  void AddItemFlags(uint32_t mask);
  void RemoveItemFlags(uint32_t mask);
  void SetFileFormat(const Tarvo::CString& format);
  void SetMimeType(const Tarvo::CString& type);
  /// 0 or less is ignored.
  void SetPageCount(int32_t count);
  void SetDynamicMediaType(const uint32_t& type);
  void AddContentCapabilities(uint32_t mask);
  void RemoveContentCapabilities(uint32_t mask);
  void RemoveContentFlags(uint32_t mask);
  void SetHasSubContainers(bool has);
  void SetIcon(const boost::shared_ptr<Tarvo::CMaskIcon>& icon);
  void SetBitmap(const boost::shared_ptr<Velmira::Pixels>& bitmap);
  void SetHasHighQualityThumbnail(bool has);
  void SetHasHighQualityPreview(bool has);
  /// Also marks the metadata loaded.
  void SetMetadata(const boost::shared_ptr<Metadata>& metadata);
  /// Lets go of good metadata the store's row holds as it is (read from
  /// the row, no write of it pending) when nobody else holds it; the next
  /// reader reads the row again. True when let go.
  bool LetGoOfStoredMetadata();
  void SetLinkTarget(const Tarvo::CString& target);
  void SetRawSupportType(uint32_t type);
  void SetWidth(int32_t width);
  void SetHeight(int32_t height);
  void SetRotation(int32_t rotation);
  void SetRating(int32_t rating);
  void SetXResolution(uint32_t resolution);
  void SetYResolution(uint32_t resolution);
  void SetColorMode(const int32_t& mode);
  void SetLabel(const Tarvo::CString& label);
  void SetColorProfile(const Tarvo::CString& profile);
  void SetBitDepth(const Tarvo::CString& depth);
  void SetHasCrop(bool has);
  void SetHasRawSettings(bool has);
  void SetHasIngredients(bool has);
  void SetBestCreationDate(const XMP_DateTime& date);

  // Infosets ---------------------------------------------------------------------------
  boost::shared_ptr<ImmediateInfoset> GetImmediateInfoset() const;
  boost::shared_ptr<ItemInfoset> GetItemInfoset() const;
  boost::shared_ptr<ItemContentInfoset> GetItemContentInfoset() const;
  boost::shared_ptr<IconInfoset> GetIconInfoset() const;
  boost::shared_ptr<BadgesInfoset> GetBadgesInfoset() const;
  boost::shared_ptr<ChildrenInfoset> GetChildrenInfoset() const;
  boost::shared_ptr<ThumbnailInfoset> GetThumbnailInfoset() const;
  boost::shared_ptr<PreviewInfoset> GetPreviewInfoset() const;
  boost::shared_ptr<FullsizeInfoset> GetFullsizeInfoset() const;
  boost::shared_ptr<MetadataInfoset> GetMetadataInfoset() const;
  boost::shared_ptr<LinkTargetInfoset> GetLinkTargetInfoset() const;
  boost::shared_ptr<GloamInfoset> GetGloamInfoset() const;
  boost::shared_ptr<QuickMetadataInfoset> GetQuickMetadataInfoset() const;
  /// Kinds 1 to 13 (namespace and name ignored) or a custom infoset (kind
  /// 0); empty for other kinds.
  InfosetRef GetInfoset(int32_t kind, const Tarvo::CString& extensionName,
                        const Tarvo::CString& name) const;
  /// The status of that infoset; kStatusInvalid when there is none. A
  /// standard kind's is read in its slot, without taking the infoset.
  int32_t GetInfosetStatus(int32_t kind, const Tarvo::CString& extensionName,
                           const Tarvo::CString& name) const;
  InfosetRef FindCustomInfoset(const Tarvo::CString& extensionName,
                               const Tarvo::CString& name) const;
  /// The element's custom infoset of the prototype's namespace and name,
  /// made when missing.
  InfosetRef AddCustomInfoset(const InfosetRef& prototype);
  /// A copy of the custom infosets, in key order.
  std::vector<InfosetRef> GetCustomInfosets() const;
  /// The infosets a reader of several of them at once sees: each as its
  /// getter answers it (made when it may be), null for an empty slot or a
  /// kind not asked for.
  struct InfosetsRead {
    const ImmediateInfoset* immediate = nullptr;
    const ItemContentInfoset* itemContent = nullptr;
    const QuickMetadataInfoset* quickMetadata = nullptr;
    MetadataInfoset* metadata = nullptr;
  };
  /// Calls read with the infosets of the kinds asked (bit 1 << kind of
  /// Immediate, Item Content, Quick Metadata and Metadata) under the
  /// element lock, held once for all: no share of each is taken, and none
  /// is replaced meanwhile. read must not keep them past the call, nor
  /// wait for a thread that takes this element's lock.
  template <class Read> void ReadInfosets(uint32_t kinds, Read&& read) const {
    Tarvo::CMutexLocker hold(fLock);
    read(RawInfosets(kinds));
  }

  // Identity and state ---------------------------------------------------------------------
  const ElementIdentity& GetIdentity() const { return fIdentity; }
  boost::shared_ptr<ExtensionHandler> GetHandler() const { return fIdentity.handler; }
  /// The handler's name: the namespace of the custom infosets.
  Tarvo::CString GetHandlerName() const;
  boost::shared_ptr<ExtensionModel> GetModel() const;
  void SetModel(const boost::shared_ptr<ExtensionModel>& model);
  void SetRecordId(int32_t id) { fIdentity.recordId.store(id); }
  /// For a temporary element before it is shared: another's handler,
  /// record identifier, path and path hash.
  void CopyIdentityFrom(const CacheElement& other);
  /// Puts an infoset of a standard kind into its slot; it borrows the given
  /// lock (this element's when null).
  void InstallInfoset(uint32_t kind, const boost::shared_ptr<ElementInfoset>& infoset,
                      Tarvo::CMutex* lock);

  bool IsLive() const { return fLive.load(); }
  /// The live flag's address, for fetching ahead only.
  const void* LiveFlagAddress() const { return &fLive; }
  void SetLive(bool live) { fLive.store(live); }
  bool IsSuspended() const { return fSuspended.load(); }
  void SetSuspended(bool suspended) { fSuspended.store(suspended); }
  bool HasInterest() const { return fInterest.load(); }
  void SetInterest(bool interest) { fInterest.store(interest); }
  bool IsRegistering() const { return fRegistering.load(); }
  void SetRegistering(bool registering) { fRegistering.store(registering); }
  bool IsDetached() const { return fDetached.load(); }
  void SetDetached(bool detached) { fDetached.store(detached); }
  bool WasMoved() const { return (fOnceMarks.load() & kMovedMark) != 0; }
  bool IsRelayHeld() const { return fRelayHeld.load(); }
  void SetRelayHeld(bool held) { fRelayHeld.store(held); }
  uint32_t GetDirtyFlags() const { return fDirtyFlags.load(); }
  void SetCachedImageFlags(uint32_t flags) { fCachedImages.store(flags); }
  Tarvo::CMutex& GetLock() const { return fLock; }

  // Listeners -------------------------------------------------------------------------------
  /// Appends an infoset listener (the interest registration's list).
  void AddListener(const CallbackRef& callback);
  CallbackList GetListeners() const;
  /// Whether any infoset listener is there to be told of a change.
  bool HasListeners() const;
  /// Appends a structural listener; the first one registers structural
  /// interest with the model (after the lock).
  void RegisterStructuralInterest(const CallbackRef& callback);
  CallbackList GetStructuralListeners() const;
  /// The children infoset of each container that lists this element.
  void AddParentCallback(const CallbackRef& callback);
  void RemoveParentCallback(const CallbackRef& callback);
  CallbackList GetParentCallbacks() const;

  void NotifyListeners(int32_t event, int32_t value, const boost::shared_ptr<MessageData>& data);
  void NotifyStructuralListeners(int32_t event, int32_t value,
                                 const boost::shared_ptr<MessageData>& data);
  void NotifyParentListeners(int32_t event, int32_t value,
                             const boost::shared_ptr<MessageData>& data);

  // Jobs ----------------------------------------------------------------------------------------
  ManagedJobRef GetStoreUpdateJob() const;
  /// Slot 7, 8 or 9: the load-to-memory job of the thumbnail, preview or
  /// full size.
  ManagedJobRef GetLoadJob(int32_t kind) const;
  void SetLoadJob(int32_t kind, const ManagedJobRef& job);
  void SetCacheExportJob(const ManagedJobRef& job);
  ManagedJobRef GetCacheExportJob() const;
  /// Empties the four job slots without cancelling (closing).
  void ClearJobSlots();

  // Store work and legacy cache files -----------------------------------------------------
  /// Records store work and queues one store-update job; 0x20 alone removes
  /// the row and the given cached files at once.
  void MarkDirty(uint32_t flags, const Tarvo::CString& thumbnailPath = Tarvo::CString(),
                 const Tarvo::CString& previewPath = Tarvo::CString(),
                 const Tarvo::CString& fullsizePath = Tarvo::CString());
  /// The store-update job's work on a controller thread: writes what the
  /// dirty flags name (rows, then cached image files) until none are left,
  /// then frees the job slot. Nothing without a node store; nothing more
  /// once the cache volume is full. Store and image-store calls run
  /// without the element lock; store exceptions pass to the caller, after
  /// the marks not yet written are put back and the slot is freed (a halt's
  /// Tarvo::CAbort queues a new job at once, any other failure leaves the
  /// work to the next mark).
  void WriteToStore();
  /// WriteToStore for each element, in order, except that the new records
  /// among them that take their item content are inserted in one
  /// statement (each alone when the store cannot). A failure of one
  /// element leaves the others to be written; the first failure passes to
  /// the caller at the end, and a halt's Tarvo::CAbort at once, after the
  /// elements not yet written are given their marks back and queued again.
  static void WriteToStoreTogether(const std::vector<boost::shared_ptr<CacheElement>>& elements);
  void RemoveFromStore();
  void ForgetFullsize();
  void SetInfosetCookie(int32_t kind, const Tarvo::CString& extensionName,
                        const Tarvo::CString& name, const Tarvo::CString& cookie);
  void OpenLegacyFolderCache();
  RCPtr<TFolderCache> GetFolderCache() const;
  /// Brings the item's entry of its folder's legacy cache into the element:
  /// quick metadata, thumbnail and preview under the entry's cookies when
  /// the model confirms them (newer caches), or as placeholders that are
  /// produced again at once, with the rating and label going to the
  /// folder's labels and ratings (older caches). Nothing for containers,
  /// while the cache volume is full, or for a writable file changed since
  /// the entry was made (its Item infoset is refreshed instead).
  void ImportLegacyEntry(const RCPtr<TFolderCache>& cache, const RCPtr<TFolderCacheEntry>& entry);
  /// The item's entry of its folder's legacy cache, carried to the node
  /// factory with a new child; empty when none.
  RCPtr<TFolderCacheEntry> GetLegacyEntry() const;
  void SetLegacyEntry(const RCPtr<TFolderCacheEntry>& entry);
  void RemoveExportedCache();
  bool IsExportedCacheRemoved() const {
    return (fOnceMarks.load() & kExportedCacheRemovedMark) != 0;
  }
  Tarvo::CString GetCachedMoviePath();

  // Status records ----------------------------------------------------------------------------
  void SetImmediateStatus(const InfosetStatus& status);
  void SetItemStatus(const InfosetStatus& status);
  void SetItemContentStatus(const InfosetStatus& status);
  void SetIconStatus(const InfosetStatus& status);
  void SetBadgesStatus(const InfosetStatus& status);
  void SetFullsizeStatus(const InfosetStatus& status);
  void SetMetadataStatus(const InfosetStatus& status);
  void SetLinkTargetStatus(const InfosetStatus& status);
  void SetGloamStatus(const InfosetStatus& status);
  void SetQuickMetadataStatus(const InfosetStatus& status);
  /// A listing's progress: status 3 publishes the children added so far
  /// and the changes (code 3), status 4 commits the listing (code 3 for the
  /// children not found again, which leave the cache on the file system,
  /// then code 4), status 2 abandons it (code 1) keeping the last list.
  void SetChildrenStatus(const InfosetStatus& status);
  /// A listing found a child (type 1 container, 2 item): a child whose
  /// node is still live keeps node and model; otherwise a node is made,
  /// with the stored row of the child when the store knows one (else
  /// recordId when not 0). Answers the child's model; empty while the
  /// list is complete or when no node can be made. The node factory runs
  /// without this element's lock.
  boost::shared_ptr<ExtensionModel> AddChild(const Tarvo::CString& uri,
                                             const boost::shared_ptr<ExtensionModel>& model,
                                             int32_t type, int32_t recordId);

  // Cached images -------------------------------------------------------------------------------
  /// Kinds 7, 8 and 9: makes the infoset's pixels resident in its pixel
  /// cache, at once when they are in memory, else by one load job per kind
  /// (a repeat at priority 2 or more re-queues it at that priority).
  void LoadPixelsToMemory(int32_t kind, int32_t priority);
  void LoadPixelsToMemoryIfGood(int32_t kind, int32_t priority, bool skip);
  /// The load job's work: decodes into the pixel cache without the element
  /// lock; a missing file turns the infoset bad, success is announced
  /// (code 2), any other failure changes nothing.
  void FinishLoadToMemory(int32_t kind);
  /// A good image whose promised cached file is gone turns bad.
  void VerifyCachedImage(int32_t kind);
  /// The full-size image, the element's own (null key; kept in the
  /// full-size pixel cache behind a wrapper when images are not kept on
  /// disk) or a key node's. Nothing while the cache volume is full.
  void SetFullsize(boost::shared_ptr<Velmira::Pixels> pixels, KelvraNode* key);
  /// Thumbnail and preview records: a new good image is marked for the
  /// store (not a preview that was "Imported") and loaded into memory
  /// when asked.
  void SetThumbnailStatus(const InfosetStatus& status);
  void SetPreviewStatus(const InfosetStatus& status);

  // Cache-entry copies and direct setters ---------------------------------------------------------
  /// The copied item at newPath gets a row and cached images from this
  /// element's; a folder copies its image files' entries. Store errors
  /// leave the copy without an entry.
  void CopyCacheEntry(const Tarvo::CString& newPath, const boost::shared_ptr<ExtensionModel>& model);
  void CopyChildCacheEntries(const Tarvo::CString& newFolderPath,
                             const boost::shared_ptr<ExtensionModel>& model);
  /// While the cache volume is full the pixels are dropped and the
  /// caller's pointer emptied. No status change, no notice.
  void SetThumbnail(boost::shared_ptr<Velmira::Pixels>& pixels);
  void SetPreview(KelvraNode* key, boost::shared_ptr<Velmira::Pixels>& pixels);

  // Renames and moves -------------------------------------------------------------------------------
  /// The model renames the item; the row, cached images and (for a
  /// folder) the stored descendants follow under the new URI, and this
  /// element is left out of service. Answers the node of the new URI, or
  /// empty. Errors of the model's rename reach the caller with nothing in
  /// the cache changed. progress hears code 2 before each descendant
  /// folder and may stop the walk by setting the cancel byte.
  boost::shared_ptr<KelvraNode> Rename(const Tarvo::CString& newName, const CallbackRef& progress);
  /// The item was moved to newPath: its row, images and descendants
  /// follow, and this element is emptied (moved flag set).
  void MoveTo(const Tarvo::CString& newPath, const boost::shared_ptr<ExtensionModel>& newModel);
  /// Rewrites every stored folder below oldPath to lie below the carrier.
  void MoveDescendants(const Tarvo::CString& oldPath, const CacheElement& carrier,
                       const CallbackRef& progress);
  /// The stored children of oldPath leave the relay and the node table.
  void ForgetChildren(const CacheElement& carrier, const Tarvo::CString& oldPath);

  // Requests, interest and status dispatch --------------------------------------------------------
  /// Passes the request to the model unless it is current or already
  /// pending (raises pass). Kind 0 with the namespace "all" (exactly) asks
  /// for every infoset.
  void RequestInfoset(int32_t kind, const Tarvo::CString& extensionName, const Tarvo::CString& name,
                      int32_t priority, int32_t level, int32_t extra, bool load, int32_t option);
  /// Sets one member of the infoset of that kind (and namespace and name,
  /// for kind 0) by its name, without changing the status. A listed name
  /// given a value of another type, and for kinds 1 to 3 any unlisted
  /// name given no Boolean, throws boost::bad_get; nothing has changed
  /// then. Children and unknown kinds take nothing.
  void SetPropertyValue(int32_t kind, const Tarvo::CString& extensionName,
                        const Tarvo::CString& name, const Tarvo::CString& property,
                        const InfosetValue& value);
  /// The record to the setter of its kind; custom infosets here.
  void SetInfosetStatus(int32_t kind, const Tarvo::CString& extensionName,
                        const Tarvo::CString& name, const InfosetStatus& status);
  /// The first interest registers with the model and the relay.
  void RegisterInterest(const CallbackRef& callback);
  /// Clears the interest whatever other listeners remain, and forgets a
  /// pending children request (its answers are no longer stored). While
  /// the interest is one no listener brought (the relay's, or an empty
  /// registration's), a listener only leaves the list.
  void UnregisterInterest(const CallbackRef& callback);
  /// A node going away: the relay lets go, the listeners stay; a pending
  /// children request is forgotten as by UnregisterInterest.
  void DropInterest();
  /// The last structural listener leaving queues the children's trim.
  void UnregisterStructuralInterest(const CallbackRef& callback);
  /// Queues (or raises) the export of a physical folder's cache file.
  void ExportCache(int32_t priority, const std::vector<boost::shared_ptr<KelvraNode>>* nodes,
                   bool force);

  // Reset, cancellation and invalidation ---------------------------------------------------------
  void CancelRefresh(int32_t kind, const Tarvo::CString& extensionName,
                     const Tarvo::CString& name);
  void ResetInfoset(int32_t kind, const Tarvo::CString& extensionName,
                    const Tarvo::CString& name);
  /// Takes the element out of service (once).
  void Invalidate();
  /// Invalidates a live element and leaves it not suspended.
  void Purge();
  /// Drops the children of an element nobody watches structurally.
  void TrimChildren();
  void SetReleaseTime(double time);
  double GetReleaseTime() const;

  // Foreground actions ---------------------------------------------------------------------------
  /// Authentication by the model on the main thread: at once there,
  /// posted from any other thread. Nothing for an element that is not live.
  void RequestAuthentication();
  /// Main thread: action 1 on a live element with a model authenticates.
  void RunForegroundAction(int32_t action, int32_t argument);

private:
  template <class T, class Ending> friend class detail::CompactCount;
  CacheElement();
  /// Makes the standard infosets in blocks, where the element itself was made.
  void Construct(const boost::shared_ptr<ExtensionHandler>& handler, const Tarvo::CString& path,
                 const boost::shared_ptr<ExtensionModel>& model, InfosetBlocks& blocks);
  void ConstructFromRecord(const boost::shared_ptr<ExtensionHandler>& handler, BasicResultSet& row,
                           const boost::shared_ptr<ExtensionModel>& model, const Tarvo::CString& asked);
  /// A row's thumbnail, metadata and preview values (in KeptIndex order),
  /// kept for the infosets' first use.
  struct KeptRow {
    std::array<Tarvo::CString, 3> cookies;
    std::array<uint32_t, 3> flags{};
    std::array<int8_t, 3> statuses{kStatusUnknown, kStatusUnknown, kStatusUnknown};
  };
  /// Sets the made infosets' statuses and fills in kept's (its cookies
  /// given) from the model's answers.
  void AskModelAboutCookies(ExtensionModel& model, KeptRow& kept);
  /// A thumbnail, metadata or preview infoset with the row's cookie and
  /// flags, its status and lock still to be given.
  boost::shared_ptr<ElementInfoset> MakeFromRow(uint32_t kind, const Tarvo::CString& cookie,
                                                uint32_t flags) const;
  /// The infoset made on first use from the values kept of its row, lent
  /// this element's lock.
  boost::shared_ptr<ElementInfoset> MakeKept(uint32_t kind) const;
  /// The kept values of a kind's row while its slot is not made (word: a
  /// load of fOnDemand taken before the slot was read), else null.
  const KeptRow* KeptFor(uint32_t kind, uint32_t word) const {
    return (word & KeptBit(kind)) != 0 ? fKept.get() : nullptr;
  }
  /// Whether a request (not a script-defined one) for a kind still kept of
  /// its row asks nothing more of anybody; one that does makes the infoset.
  bool AnswersFromRow(int32_t kind, const Tarvo::CString& extensionName, const Tarvo::CString& name,
                      int32_t level, int32_t extra, bool load) const;
  static size_t KeptIndex(uint32_t kind) {
    return kind == kThumbnailInfoset ? 0 : kind == kMetadataInfoset ? 1 : 2;
  }
  Tarvo::CString CookieOf(uint32_t kind) const;
  boost::shared_ptr<CacheElement> Self() const;
  void SetCommonStatus(ElementInfoset* infoset, int32_t kind, const InfosetStatus& status,
                       uint32_t dirtyFlags);
  void SetImageStatus(PixelsInfoset* infoset, int32_t kind, const InfosetStatus& status);
  boost::shared_ptr<PixelsInfoset> PixelsOf(int32_t kind) const;
  /// Removes every copy of the callback; an emptied list gives back its
  /// block.
  static void RemoveCallback(CallbackList& list, const CallbackRef& callback);
  void Notify(ListenerList CacheElement::*list, int32_t event, int32_t value,
              const boost::shared_ptr<MessageData>& data);
  void CancelLoadJobLocked(int32_t kind);
  void WritePixelsToStore(int32_t kind, PersistentStore& store);
  /// Puts marks back and frees the job slot; with requeue, a new job is
  /// queued for the marks.
  void GiveBackMarks(uint32_t marks, bool requeue);
  /// The dirty flags taken for a write; with none, the job slot is freed.
  uint32_t TakeMarksForWrite();
  /// Writes the taken marks, then those marked meanwhile, until none are
  /// left (WriteToStore's loop).
  void WriteMarks(PersistentStore& store, uint32_t taken);
  boost::shared_ptr<CacheElement> MakeMoveCarrier(const Tarvo::CString& newPath, bool withItem);
  void ResetChildrenLocked();
  /// Interest lost: a pending children request is forgotten (lock held).
  void ForgetChildrenRequestLocked();
  template <class T> boost::shared_ptr<T> Kind(uint32_t kind) const;
  /// ReadInfosets' infosets (lock held).
  InfosetsRead RawInfosets(uint32_t kinds) const;
  /// The infoset in a standard kind's slot, for use while the element lives:
  /// made when it may be and is not yet; null for an empty slot.
  template <class T> T* Raw(uint32_t kind) const { return static_cast<T*>(SlotOf(kind)); }
  /// The infoset in the slot only when it was made; null otherwise.
  template <class T> T* Peek(uint32_t kind) const {
    const std::atomic<ElementInfoset*>* slot = SlotFor(kind, false);
    ElementInfoset* infoset = slot ? slot->load(std::memory_order_acquire) : nullptr;
    return IsClaim(infoset) ? nullptr : static_cast<T*>(infoset);
  }
  ElementInfoset* SlotOf(uint32_t kind) const {
    const std::atomic<ElementInfoset*>* slot = SlotFor(kind, false);
    ElementInfoset* infoset = slot ? slot->load(std::memory_order_acquire) : nullptr;
    return infoset && !IsClaim(infoset) ? infoset : MakeSlot(kind);
  }
  /// The owning pointer of the slot's infoset (made when it may be).
  const boost::shared_ptr<ElementInfoset>& SlotRef(uint32_t kind) const;
  /// The kinds a listed item seldom uses (icon, badges, children,
  /// preview, full size, link target, gloam) keep their slots in a block
  /// made with the first of them.
  static constexpr bool IsSeldomKind(uint32_t kind) {
    return kind != 1 && kind != 2 && kind != 3 && kind != 7 && kind != 10 && kind != 13;
  }
  /// A standard kind's place in fSlots or in the block's slots.
  static constexpr size_t SlotIndex(uint32_t kind) {
    constexpr uint8_t kIndex[14] = {0, 0, 1, 2, 0, 1, 2, 3, 3, 4, 4, 5, 6, 5};
    return kIndex[kind];
  }
  struct SeldomSlots {
    std::array<boost::shared_ptr<ElementInfoset>, 7> owners;
    std::array<std::atomic<ElementInfoset*>, 7> published{};
  };
  /// The block of the seldom-used kinds' slots; null when it is not made
  /// and make is false.
  SeldomSlots* Seldom(bool make) const;
  /// A standard kind's published slot; null for a seldom-used kind whose
  /// block is not made and make is false.
  std::atomic<ElementInfoset*>* SlotFor(uint32_t kind, bool make) const {
    if (!IsSeldomKind(kind))
      return &fSlots[SlotIndex(kind)];
    SeldomSlots* seldom = Seldom(make);
    return seldom ? &seldom->published[SlotIndex(kind)] : nullptr;
  }
  /// A standard kind's owner (its block made for a seldom-used one).
  boost::shared_ptr<ElementInfoset>& OwnerFor(uint32_t kind) const {
    if (!IsSeldomKind(kind))
      return fInfosets[SlotIndex(kind)];
    return Seldom(true)->owners[SlotIndex(kind)];
  }
  /// Each owner, of the block too when it is made.
  template <class F> void ForEachOwner(F each) const {
    for (const auto& owner : fInfosets)
      each(owner);
    if (SeldomSlots* seldom = Seldom(false))
      for (const auto& owner : seldom->owners)
        each(owner);
  }
  /// A share of the slot's infoset (made when it may be). The children's
  /// slot, which the relay's close empties while other threads take its
  /// infoset, is read as one with the emptying.
  InfosetRef TakeSlot(uint32_t kind) const;
  /// Whether the slot is still to be made on first use: a reader answers
  /// what a new infoset of the kind would.
  bool MakesOnDemand(uint32_t kind) const {
    return (fOnDemand.load(std::memory_order_acquire) & OnDemandBit(kind)) != 0;
  }
  /// The slot's bit in fOnDemand, and the bit saying that the infoset made
  /// on first use is made from the values kept of its row (fKept).
  static constexpr uint32_t OnDemandBit(uint32_t kind) { return 1u << (kind - 1); }
  static constexpr uint32_t KeptBit(uint32_t kind) { return 1u << (kind - 1 + 16); }
  /// The status read in the slot: for one not made yet, the kept row's or a
  /// new infoset's; kStatusInvalid for an empty slot.
  int32_t PeekStatus(uint32_t kind) const;
  /// The infoset in the slot, not read; when there is none, null and the
  /// status PeekStatus answers in unmadeStatus.
  const ElementInfoset* PeekSlot(uint32_t kind, int32_t& unmadeStatus) const;
  /// A thread making the slot's infoset holds this mark in it meanwhile.
  static ElementInfoset* Claim() { return reinterpret_cast<ElementInfoset*>(uintptr_t{1}); }
  static bool IsClaim(const ElementInfoset* infoset) { return infoset == Claim(); }
  /// The slow path of SlotOf: waits for a claimed slot, makes one still
  /// to be made.
  ElementInfoset* MakeSlot(uint32_t kind) const;
  /// A new infoset of a standard kind as Create makes it, lent this
  /// element's lock.
  boost::shared_ptr<ElementInfoset> MakeNewInfoset(uint32_t kind) const;
  /// Claims a slot that is not being made (waiting for one that is).
  ElementInfoset* ClaimSlot(uint32_t kind) const;
  using CustomInfosetMap = std::map<Tarvo::CString, InfosetRef, CompareASCIIStrings>;
  /// What only folders, items of a legacy cache and items a script gave
  /// infosets of its own use: the legacy caches, the cache export job, the
  /// structural listeners and the time the last of them left, and the
  /// script-defined infosets.
  struct RareParts {
    RCPtr<TFolderCache> folderCache;
    RCPtr<TFolderCacheEntry> legacyEntry;
    ManagedJobRef cacheExportJob;
    CallbackList structuralListeners;
    double releaseTime = 0;
    // Made with the first script-defined infoset.
    std::unique_ptr<CustomInfosetMap> customInfosets;
  };
  /// The rare parts, made when make is true; null otherwise when none was
  /// set (lock held).
  RareParts* Rare(bool make) const;
  /// The structural listeners, an empty list for none (lock held).
  const CallbackList& StructuralListeners() const;
  using LoadJobs = std::array<ManagedJobRef, 3>;
  /// The kind's load job slot, its block made (lock held).
  ManagedJobRef& LoadJobSlot(int32_t kind);
  /// Lets go of the load jobs' block once every slot is empty (lock held).
  void DropEmptyLoadJobs();
  /// The script-defined infosets, an empty table for none (lock held).
  const CustomInfosetMap& CustomInfosets() const;

  // Identity block
  ElementIdentity fIdentity;
  Tarvo::CString fParentPath;
  mutable std::atomic<uint32_t> fParentPathHash{0};
  // One bit for each slot (kind 1 in bit 0) still to be made on first use,
  // and sixteen bits higher one for each of those to be made from fKept;
  // beside the word above, so that neither leaves padding after it.
  mutable std::atomic<uint32_t> fOnDemand{0};
  // Standard infosets in SlotIndex order: their owners, written by the
  // thread holding the slot's claim (or before the element is shared), and
  // the published pointers read without the lock. An owner replaced while
  // the element is shared is swapped and read by the atomic shared-pointer
  // calls. The seldom-used kinds' are in the block, published once and
  // kept until the element is destroyed.
  mutable std::array<boost::shared_ptr<ElementInfoset>, 6> fInfosets;
  mutable std::array<std::atomic<ElementInfoset*>, 6> fSlots{};
  mutable std::atomic<SeldomSlots*> fSeldom{nullptr};
  // An element from a row: its thumbnail's, metadata's and preview's
  // cookies, flags and statuses, set before the element is shared and
  // never changed; null when all three would be new ones.
  std::unique_ptr<const KeptRow> fKept;
  boost::shared_ptr<ExtensionModel> fModel;
  std::atomic<bool> fSuspended{false};
  std::atomic<bool> fInterest{false};
  // Guarded by fLock: the interest was turned on by a listener's
  // RegisterInterest (not by an empty one or the relay).
  bool fInterestFromListener = false;
  std::atomic<bool> fRegistering{false};
  std::atomic<bool> fLive{true};
  std::atomic<bool> fDetached{false};
  std::atomic<bool> fRelayHeld{false};
  // Marks set once and never cleared, as bits.
  static constexpr uint8_t kMovedMark = 1, kExportedCacheRemovedMark = 2;
  std::atomic<uint8_t> fOnceMarks{0};
  // A listed item's listener is its node's and its parent callback its
  // folder's: one each, kept in place.
  ListenerList fListeners;
  ListenerList fParentCallbacks;
  // Guarded by fLock: made with the first of its parts that is set.
  mutable std::unique_ptr<RareParts> fRare;
  ManagedJobRef fStoreUpdateJob;
  // Guarded by fLock: the thumbnail's, preview's and full size's jobs of
  // loading pixels into memory, made with the first and let go of once
  // all are done.
  std::unique_ptr<LoadJobs> fLoadJobs;
  std::atomic<uint32_t> fDirtyFlags{0};
  std::atomic<uint32_t> fCachedImages{0};
  mutable Tarvo::CMutex fLock;
};

using CacheElementRef = boost::shared_ptr<CacheElement>;

/// While one lives on a thread, what a listing's status records do after
/// the container's lock (the vanished children unhooked, purged and let
/// go, the trim timer started, the structural notices sent) waits, in its
/// order, until the outermost scope on that thread ends. A model opens one
/// before it takes its own lock around a listing: that work takes the node
/// registry, which is taken before a model's lock when a node is made.
class ListingAftermathScope {
public:
  ListingAftermathScope();
  ~ListingAftermathScope();
  ListingAftermathScope(const ListingAftermathScope&) = delete;
  ListingAftermathScope& operator=(const ListingAftermathScope&) = delete;
  /// Runs the work now when no scope lives on the calling thread, else
  /// keeps it for the outermost scope's end.
  static void RunOrKeep(std::function<void()> work);
};

/// The CRC-32 (zlib, initial 0) of the text's UTF-8 bytes.
uint32_t PathHashOf(const Tarvo::CString& text);

} // namespace KelvraCore

#endif
