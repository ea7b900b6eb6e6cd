//===- core/fs/FileSystemModel.h - The model of a file or folder ===//
//
// FileSystemModel is the extension model of one item of the local file
// systems: a file, a folder, a package or a volume. The file-system
// extension makes one for every "kelvra:fs:" node and for the well-known
// locations. It answers the node operations (exists, parent, rename, new
// folder, lock, drag and drop, operators), computes the node's infosets
// into the node's cache element when the element asks, and judges cached
// infosets by their cookies.
//
// Cookies: every infoset the model writes carries a text that starts with
// the item's stamp (its content modification time in whole seconds since
// 1904) and says from which state of the item it was made; GetCacheStatus
// judges a cookie loaded from the cache against the item as it is now.
// Cookies come back from the database, so every test reads any text
// leniently and answers "out of date" for what it cannot parse.
//
// Folders list in the background on the enumeration thread, in steps
// (in progress every 16 entries after 256), giving new children a
// provisional kind from their names; no entry is opened by a listing.
// Rendition requests are answered at once where no image can exist, else
// queued on the model's extraction job, whose results come back through
// the store operations, which also derive a preview from a full-size image
// and a thumbnail from a preview.
//
// A folder's sort order and its labels and ratings are texts kept in a
// hidden file of the folder or in a per-user store (FolderDataFiles.h).
//
// Names from users and scripts: CreateNewContainer and SetName take only a
// name that can be one leaf (not "", "." or "..", no NUL, at most 255
// bytes); a "/" in a name is stored as ":" on disk. The new item must lie
// in the item's own folder, and a rename never replaces an existing item
// (-48).
//
// Threads: called from the main thread and the controller's worker
// threads. One recursive mutex guards every field that changes after
// construction; operations that only read the specification (Exists,
// GetParent, WouldAcceptDrop, Lock, the operator factories) do not take it.
// Lock order: this mutex before the cache element's; CancelRefresh lets it
// go while it waits for a stopping listing. The node registry comes before
// it (a node being made registers its interest here), so a listing makes
// its children's nodes with it left and stamps its end inside a
// ListingAftermathScope, which lets vanished children go after it. The
// mutex is taken through ModelMutexLocker: a node whose last reference
// goes under it (with a listener list's copy or a notice) ends after it.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_EXTENSIONS_FS_FILESYSTEMMODEL_H
#define CORE_EXTENSIONS_FS_FILESYSTEMMODEL_H

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "common/ZFileInformation.h"
#include "common/ZFileSpec.h"
#include "core/extensions/ExtensionModel.h"
#include "core/nodes/Callback.h"
#include "core/extraction/ExtractionModel.h"
#include "core/extraction/NewExtractor.h"
#include "core/services/KelvraURI.h"
#include "core/services/URL.h"
#include "formats/handlers/FBFileFormat.h"
#include "framework/support/CMutex.h"
#include "framework/runtime/RCObject.h"

namespace Tarvo {
class CVolEntry;
} // namespace Tarvo

namespace KelvraCore {

class CDirEnumerate;
class CoreCallback;
struct InfosetStatus;
class FolderWatcher;
/// core/operators/MetadataWriteJob.h
enum MetadataWriteAnswer : int32_t;

/// A notice callback bound to the model: it holds the model only while a
/// notice runs.
boost::shared_ptr<CoreCallback>
MakeModelNoticeCallback(const boost::shared_ptr<ExtensionModel>& model);

/// The plug-in check value that cookies depending on which handler reads a
/// file carry: the sum of the installed format plug-ins' modification dates
/// as the plug-in host read them (0 before it did). It changes whenever the
/// plug-in set does.
int32_t GetPluginCheckValue();
/// Sets it, as the plug-in host's start does (tests).
void SetPluginCheckValue(int32_t value);

/// A cookie carried over to a rewritten file: its first field becomes
/// stamp. Empty when the cookie does not have 4 (rendition), 2 or 3
/// colon-separated fields.
Tarvo::CString RestampRenditionCookie(const Tarvo::CString& cookie, const Tarvo::CString& stamp);
Tarvo::CString RestampTwoPartCookie(const Tarvo::CString& cookie, const Tarvo::CString& stamp);
Tarvo::CString RestampThreePartCookie(const Tarvo::CString& cookie, const Tarvo::CString& stamp);

/// Called with the file's path by a metadata write once the file (or its
/// sidecar) is in place and before the node's record takes the new values;
/// null but in tests that end the process at that moment. Set before any
/// write starts.
extern void (*gFileWrittenHook)(const std::string& path);

class FileSystemModel : public ExtensionModel, public ExtractionModel {
public:
  /// Work state of one infoset kind.
  enum WorkState : int32_t { kIdle = 0, kRunning = 1, kCancelRequested = 2, kDone = 3 };
  /// What the model keeps of each kind: its cookie, work state and the
  /// running request's level (0 to 4) and priority (0 to 3).
  struct KindRecord {
    Tarvo::CString cookie;
    int32_t state = kIdle;
    int16_t level = 4;
    int16_t priority = 2;
  };
  static constexpr int32_t kKindCount = 14;

  /// The item of spec (kept cached), its file URL (the URL of its path when
  /// empty) and its well-known location (0 for an ordinary item).
  FileSystemModel(const ZFileSpec& spec, const URL& url, int32_t locationId);
  /// The same, taking spec's contents.
  FileSystemModel(ZFileSpec&& spec, const URL& url, int32_t locationId);
  /// No item: empty specification, URL, URI, paths and names.
  FileSystemModel();
  ~FileSystemModel() override;

  /// The model of a well-known location (1 desktop, 2 documents, 3 the
  /// computer, 4 pictures, 5 home); null for 0, 6 and above, and for a
  /// location whose folder was not found.
  static ExtensionModelRef MakeWellKnownModel(int32_t locationId);
  /// Whether a name from a user or a script can be one leaf: not "", "."
  /// or "..", no NUL, at most 255 bytes. "/" can: it is stored as ":".
  static bool IsLeafName(const Tarvo::CString& name);

  // ExtensionModel, in its order ------------------------------------------------------
  void Initialize() override;
  void Terminate() override;
  bool Exists() override;
  void VerifyExternalChanges() override;
  ExtensionHandlerRef GetHandler() override;
  int32_t GetCacheStatus(int32_t kind, const Tarvo::CString& nameSpace, const Tarvo::CString& name,
                         const Tarvo::CString& cookie, int32_t level) override;
  void BeginStoredRecordCheck(const StoredItemMarks& stored) override;
  void EndStoredRecordCheck() override;
  bool GetItemMarks(uint64_t& inode, uint32_t& modifiedNanoseconds, uint64_t& changeTime) override;
  void RefreshInfoset(const CacheElementRef& element, int32_t kind, const Tarvo::CString& nameSpace,
                      const Tarvo::CString& name, int32_t priority, int32_t level, int32_t extra,
                      int32_t option) override;
  /// Kind 0 with the namespace "all" cancels everything, in the order 1,
  /// 2, 13, 10, 6, 7, 8, 9, and the extraction job.
  void CancelRefresh(const CacheElementRef& element, int32_t kind, const Tarvo::CString& nameSpace,
                     const Tarvo::CString& name) override;
  void RegisterInterest(const CacheElementRef& element) override;
  void UnregisterInterest(const CacheElementRef& element) override;
  void RegisterStructuralInterest(const CacheElementRef& element) override;
  void UnregisterStructuralInterest(const CacheElementRef& element) override;
  /// "name", else "name 2" to "name 90": the first free one is made.
  Tarvo::CString CreateNewContainer(const Tarvo::CString& name) override;
  /// Throws Tarvo::CSystemError with the file system's code (-37 for a
  /// name that cannot be a leaf, -48 when the name is taken).
  Tarvo::CString SetName(const Tarvo::CString& name) override;
  Tarvo::CString GetParent() override;
  bool PhysicalFileExists() override;
  Tarvo::CString GetPhysicalFileName() override;
  bool SupportsUserSortOrder() override;
  bool SetUserSortOrder(const Tarvo::CString& order) override;
  bool GetUserSortOrder(Tarvo::CString& order) override;
  std::vector<SortCriterion> GetSortCriteria() override;
  std::vector<FilterDescription> GetFilterCriteria() override;
  /// Fills the record with a copy of the file-system extension's
  /// definition; false when the extension is not registered.
  bool GetSearchDefinition(SearchDefinition& definition) override;
  bool SupportsFlatView() override;
  /// Appends the flat view's search (every file below the folder) to what
  /// the specification holds.
  void GetFlatViewCriteria(SearchSpecification& search) override;
  /// True when the item's lock changed (or already was as asked).
  bool Lock() override;
  bool Unlock() override;
  bool SupportsLosslessRotate(int32_t angle) override;
  bool DoLosslessRotate(int32_t angle) override;
  bool WouldAcceptDrop(Tarvo::CDrop& drop) override;
  bool AddToDrag(Tarvo::CDrag& drag) override;
  OperatorRef Drop(Tarvo::CDrop& drop, const CallbackRef& listener, int32_t option, bool suppressUi,
                   const Tarvo::CString& message) override;
  OperatorRef CopyFrom(const NodeList& nodes, const CallbackRef& listener, int32_t option,
                       bool suppressUi, const Tarvo::CString& message,
                       const std::vector<Tarvo::CString>& names) override;
  OperatorRef Eject(const CallbackRef& listener, int32_t option, bool suppressUi,
                    const Tarvo::CString& message) override;
  OperatorRef LinkFrom(const NodeList& nodes, const CallbackRef& listener, int32_t option,
                       bool suppressUi, const Tarvo::CString& message,
                       const std::vector<Tarvo::CString>& names) override;
  OperatorRef MoveFrom(const NodeList& nodes, const CallbackRef& listener, int32_t option,
                       bool suppressUi, const Tarvo::CString& message,
                       const std::vector<Tarvo::CString>& names) override;
  OperatorRef RenameFolder(const KelvraNodeRef& node, const CallbackRef& listener, int32_t option,
                           bool suppressUi, const Tarvo::CString& message,
                           const Tarvo::CString& newName) override;
  OperatorRef ResolveLink(const CallbackRef& listener, int32_t option, bool suppressUi,
                          const Tarvo::CString& message) override;
  OperatorRef Publish(const NodeList& nodes, const Tarvo::CString& publishTemplate,
                      const CallbackRef& listener, int32_t option, bool suppressUi,
                      const Tarvo::CString& message) override;

  // Own operations, in their order ------------------------------------------------------
  /// error may be null.
  virtual void CheckForChanges(int32_t* error);
  virtual bool SetLabelsAndRatingsXml(const Tarvo::CString& xml);
  virtual bool GetLabelsAndRatingsXml(Tarvo::CString& xml);
  virtual void ComputeImmediateInfoset(const CacheElementRef& element);
  virtual void ComputeItemInfoset(const CacheElementRef& element);
  virtual void ComputeChildrenInfoset(const CacheElementRef& element, int32_t priority);
  virtual int32_t GetThumbnailCookieStatus(const Tarvo::CString& cookie, int32_t level);
  virtual int32_t GetItemContentCookieStatus(const Tarvo::CString& cookie);
  virtual int32_t GetMetadataCookieStatus(const Tarvo::CString& cookie);
  virtual int32_t GetFullsizeCookieStatus(const Tarvo::CString& cookie);
  virtual int32_t GetQuickMetadataCookieStatus(const Tarvo::CString& cookie);
  virtual int32_t GetPreviewCookieStatus(const Tarvo::CString& cookie, int32_t level);
  virtual void ComputeThumbnailInfoset(const CacheElementRef& element, int32_t priority,
                                       int32_t level);
  virtual void ComputeMetadataInfoset(const CacheElementRef& element, int32_t priority,
                                      int32_t level);
  virtual void ComputeQuickMetadataInfoset(const CacheElementRef& element, int32_t priority,
                                           int32_t level);
  /// client may be null: the model's own full-size image.
  virtual void ComputeFullsizeInfoset(const CacheElementRef& element, int32_t priority,
                                      int32_t level, KelvraNode* client);
  virtual void ComputePreviewInfoset(const CacheElementRef& element, int32_t priority,
                                     int32_t level, KelvraNode* client);
  virtual void ComputeLinkTargetInfoset(const CacheElementRef& element, bool quiet);
  virtual void ComputeGloamInfoset(const CacheElementRef& element);
  virtual void ComputeIconInfoset(const CacheElementRef& element);
  virtual void ComputeBadgesInfoset(const CacheElementRef& element);
  virtual bool IsContainer();

  // Stamps and cookies -------------------------------------------------------------------
  /// The stamp: whole seconds of the content modification time since 1904.
  void EnsureStamp();
  uint64_t GetStampSeconds();
  Tarvo::CString GetStamp();
  /// stamp ":" invisible ":" locked, each "1" or "0".
  Tarvo::CString MakeAttributeCookie(bool invisible, bool locked);
  Tarvo::CString EnsureImmediateCookie();
  Tarvo::CString EnsureItemCookie();
  Tarvo::CString EnsureChildrenCookie();
  Tarvo::CString EnsureItemContentCookie();
  /// A container: the stamp; else stamp ":" check value ":" ("1" with a
  /// format handler, else "0").
  Tarvo::CString MakeItemContentCookie();
  /// stamp ":" suffix ("0" for an empty suffix).
  Tarvo::CString MakeCookie(const Tarvo::CString& suffix) override;
  /// A cookie of the form number ":" rest whose number is not the current
  /// stamp, with the stamp in its place (a cookie of a copied or moved
  /// file); an empty cookie, one without a colon and one of the current
  /// stamp come back unchanged.
  Tarvo::CString RebaseCookie(const Tarvo::CString& cookie);
  /// stamp ":" check value ":" flags ":" suffix; flags 10 a draft with
  /// pixels, 8 a draft without, 5 a high-quality rendition with pixels or
  /// without a previous cookie, else the previous flags without 1 and 4,
  /// with 4.
  Tarvo::CString MakeRenditionCookie(const Tarvo::CString& previous, const Tarvo::CString& suffix,
                                     bool draft, bool withPixels);
  /// Splits at the first three colons; the fourth field keeps any further
  /// colons. False when there are fewer than three.
  static bool SplitCookie(const Tarvo::CString& cookie, Tarvo::CString fields[4]);
  /// A cookie of an older cache with this item's stamp in place of its
  /// first field.
  Tarvo::CString RestampCookie(const Tarvo::CString& cookie) override;
  /// The item moved or was rewritten: new specification, new stamp and
  /// attribute cookies, no item-content (nor children) cookie.
  void ResetFileSpec(const ZFileSpec& spec);
  bool HasRealName();
  /// A still image (or an item without a known kind) larger than the
  /// processing size limit.
  bool IsOverSizeLimit();
  bool CanHaveRenditions();
  /// A symbolic link to a file that exists: it shows the file's content
  /// (its kind, its pictures), as the link's cell does with the link badge
  /// over it, while what would change a file (XMP, rotation) stays off for
  /// the link.
  bool IsLinkToFile() const;
  bool IsRenditionOutOfDate(bool highQuality, const Tarvo::CString& cookie);
  /// wanted: 1 high quality, 0 draft, other values skip the draft test.
  bool IsThumbnailOutOfDate(int32_t wanted);
  bool IsPreviewOutOfDate(int32_t wanted);
  boost::shared_ptr<Velmira::Pixels> GetImportedThumbnail();
  Tarvo::CString GetMetadataDigest();

  // Immediate, Item, link target, raw settings ------------------------------------------------
  bool IsHiddenItem();
  bool IsListedInHiddenFile();
  bool IsSidecarFile();
  /// Whether the item is read-only; access: 0 never writable, 1 no write
  /// permission, 2 writable.
  bool CheckWriteAccess(int32_t& access);
  /// From a good Item infoset when there is one, else CheckWriteAccess.
  bool IsReadOnly(int32_t* access);

  // Format and item content ---------------------------------------------------------------------
  Velmira::FBFileFormat* GetFileFormat() override;
  void ApplyFileFormat(Velmira::FBFileFormat* format, bool force, Velmira::RawSupportType raw);
  void SetFileFormat(Velmira::FBFileFormat* format, bool force, Velmira::RawSupportType raw);
  void ComputeItemContent(const CacheElementRef& element, int32_t priority, int32_t level);
  /// 1 still image or document, 2 played by the media player, 5 the
  /// animation player, 6 a 3D model. candidate (may be null) is set for
  /// files that may carry an animated thumbnail.
  static uint32_t GetDynamicMediaTypeForFile(const ZFileSpec& spec, Velmira::FBFileFormat* format,
                                             bool* candidate);
  bool CanRotate();
  bool CanWriteXmp();
  void LoadRawDigests();
  Velmira::FBFileFormat* GetNonRawFormat();
  void EnableSidecarXmp() override;

  // Children --------------------------------------------------------------------------------------
  void ListChildrenNow(const CacheElementRef& element);
  void OnEnumerationResults(int32_t type, int32_t id);
  /// Listing notices (1, 2), and the folder watcher's codes 3 (with the
  /// names of items written in place, when its notice lists them) and 5.
  void OnEnumerationNotice(int32_t type, int32_t id, const NoticeRef& notice = NoticeRef());
  /// The children a code-3 notice names as written in place, with those
  /// of the same name under another extension, check themselves.
  void CheckWrittenChildren(const NoticeRef& notice);
  void RefreshChildSummary(FileSystemModel& child);

  // Renditions ------------------------------------------------------------------------------------
  void StoreThumbnail(bool highQuality, const boost::shared_ptr<Velmira::Pixels>& pixels,
                      const Tarvo::CString& digest) override;
  /// The node's own preview; every page stores as the node's preview.
  void StorePreview(bool highQuality, const boost::shared_ptr<Velmira::Pixels>& pixels,
                    const Tarvo::CString& digest, int32_t page, bool makeThumbnail) override;
  void StoreFullsize(const boost::shared_ptr<Velmira::Pixels>& pixels, const Tarvo::CString& digest,
                     int32_t page) override;
  /// The preview or full-size image of a client node's own job.
  void StoreClientPreview(KelvraNode* client, bool highQuality,
                          const boost::shared_ptr<Velmira::Pixels>& pixels,
                          const Tarvo::CString& digest);
  void StoreClientFullsize(KelvraNode* client, const boost::shared_ptr<Velmira::Pixels>& pixels,
                           const Tarvo::CString& digest);
  /// A client node's job ran out of tasks: its entry goes when it is still
  /// that job.
  void ReleaseClientJob(int32_t kind, KelvraNode* client, NewExtractor* job);
  void MakeThumbnailFromPreview(const boost::shared_ptr<Velmira::Pixels>& pixels,
                                const Tarvo::CString& digest);
  void MakePreviewFromFullsize(const boost::shared_ptr<Velmira::Pixels>& pixels,
                               const Tarvo::CString& digest);
  void SetCanGetQuickPreview(bool value);
  /// Sets or clears one content capability bit of a good item content infoset.
  void SetContentCapability(uint32_t bit, bool value);
  /// kind 8 or 9.
  RCPtr<NewExtractor> FindClientJob(int32_t kind, KelvraNode* client);

  // Folder data files -------------------------------------------------------------------
  /// Stores text as the folder's data file called fileName, or in the
  /// per-user folder key; false for files and packages and on failure.
  bool WriteFolderDataFile(const Tarvo::CString& text, const Tarvo::CString& fileName,
                           const Tarvo::CString& key);
  /// The text of the folder's data file; false when there is none.
  bool ReadFolderDataFile(Tarvo::CString& text, const Tarvo::CString& fileName,
                          const Tarvo::CString& key);

  // Further operations ------------------------------------------------------------------
  /// Made under the mutex on first use; read without it afterwards.
  ZFileInformation* GetFileInformation();
  /// Whether the item existed when its information was read.
  bool ItemExists();
  /// A new entry for the item; the caller owns it. Null when none can be
  /// made.
  Tarvo::CVolEntry* MakeVolEntry(bool create);
  /// Clears the pending extraction job when it is this one.
  void ReleaseExtractionJob(NewExtractor* job) override;

  // Writing metadata (FileSystemModelWriteMetadata.cpp) --------------------------------
  /// Writes the complete XMP of metadata into the file, or into its sidecar
  /// where the file cannot hold it; mode 1 asks the handler to append it.
  /// The user's cancel reaches the caller as Tarvo::CAbort, with nothing
  /// written and no cookie changed.
  MetadataWriteAnswer WriteMetadata(const boost::shared_ptr<Metadata>& metadata, int32_t mode);
  /// Through the handler: -1 cancelled, 0 the handler cannot write this
  /// file, 1 failed, 2 written. The raw settings flags of a raw file are
  /// read again after a write.
  int32_t WriteXmpToFile(Velmira::FBFileFormat* handler, const boost::shared_ptr<Metadata>& metadata,
                         bool append, bool& rawFlag1, bool& rawFlag0);
  /// Through the XMP files library: 0 it cannot write this file, 1 failed,
  /// 2 written.
  static int32_t WriteXmpThroughXmpFiles(const ZFileSpec& spec,
                                         const boost::shared_ptr<Metadata>& metadata);
  /// The sidecar of the same base name ("name.xmp") verifies its infosets.
  void RefreshSidecarNode();
  /// Moves the item to the trash; false when it is missing or the move
  /// fails (errorText may then say why).
  bool MoveToTrash(Tarvo::CString& errorText);
  /// Moves the model's item to the trash and gives where it now lies; the
  /// file-system result (-43 when the item is missing).
  static int32_t MoveToTrash(const boost::shared_ptr<FileSystemModel>& model,
                             Tarvo::CString& trashedPath);

  // What the extraction job asks of the model --------------------------------------------------
  Tarvo::CMutex& GetExtractionMutex() override { return fMutex; }
  Velmira::RawSupportType GetRawSupportType() override;
  Velmira::FBFileFormat* GetNativeFormat() override { return GetNonRawFormat(); }
  bool NeedsThumbnail(bool highQuality) override;
  bool NeedsPreview(bool highQuality) override;
  bool NeedsMetadata() override;
  boost::shared_ptr<Metadata> GetCachedMetadata(bool& good) override;
  Velmira::PixelsPtr GetCachedPreview(bool& good, bool& highQuality) override;
  int32_t GetCachedColorMode() override;
  bool GetCachedMoviePath(Tarvo::CString& path) override;
  void GetLabelAndRating(Tarvo::CString& label, int32_t& rating) override;
  /// Stamps Metadata good with a cookie of the digest; more than one XMP
  /// thumbnail sets the page count.
  void StoreMetadata(const boost::shared_ptr<Metadata>& metadata,
                     const Tarvo::CString& digest) override;
  void StoreQuickMetadata(const QuickMetadataValues& values) override;
  void StoreQuickMetadataFromMetadata(const boost::shared_ptr<Metadata>& metadata, bool hasCrop,
                                      bool hasRawSettings, const Tarvo::CString& digest,
                                      bool force) override;
  void UpdateQuickMetadata(const Velmira::ThumbnailMetaInfo& info,
                           const Tarvo::CString& digest) override;
  /// Width and height when above 0, rotation when not 0; stamps
  /// QuickMetadata good.
  void UpdateDimensions(int32_t width, int32_t height, int32_t rotation,
                        const Tarvo::CString& digest);
  void FillMissingResults() override;
  /// The QuickMetadata status (0 without an element or infoset) and its
  /// width, height and rotation.
  int32_t GetCachedDimensions(int32_t& width, int32_t& height, int32_t& rotation);
  /// A file (not a container) with an element whose Metadata is not good.
  bool IsMetadataMissing();
  void RefreshWriteCapabilities(Velmira::FBFileFormat* format) override;
  void ClearCanGetQuickPreview() override { SetCanGetQuickPreview(false); }

  const ZFileSpec& GetSpec() const override { return Spec(); }
  /// The file a link to a file leads to (the item itself otherwise, and
  /// when the link leads nowhere).
  ZFileSpec GetContentSpec() const override;
  /// POSIX path without a trailing separator.
  const Tarvo::CString& GetFullPath() const { return fFullPath; }
  const Tarvo::CString& GetName() const { return fName; }
  const Tarvo::CString& GetDisplayName() const { return fDisplayName; }
  /// The node URI: "kelvra:fs:" and the file URL.
  Tarvo::CString GetURI() const;
  int32_t GetLocationId() const { return fLocationId; }
  /// Copy of the record of one kind (0 to 13).
  KindRecord GetKindRecord(int32_t kind);
  /// The pending extraction job's task bits; the tests and the extraction
  /// job's owner read them.
  void SetExtractionJob(const RCPtr<NewExtractor>& job);
  RCPtr<NewExtractor> GetExtractionJob();
  void SetEnumerator(const RCPtr<CDirEnumerate>& enumerator);
  void SetKindState(int32_t kind, int32_t state);

protected:
  friend class ComputerModel;
  friend class LabelsAndRatingsFile;

  /// Every status the listings give the Children infoset passes here;
  /// entries is the count of entries the running listing has processed.
  virtual void StampChildren(const CacheElementRef& element, const InfosetStatus& status,
                             int32_t entries);
  /// The Children status of a listing that failed with error (logged).
  InfosetStatus FailedListing(int32_t error) const;
  /// Whether the item is locked.
  bool IsLocked() const;
  /// Whether the item can never be written.
  bool IsReadOnly() const;
  mutable Tarvo::CMutex fMutex;

private:
  /// One of a kind's numbers, read and written in its bits of the kind's
  /// byte.
  class KindNumber {
  public:
    KindNumber(uint8_t& bits, unsigned shift, unsigned mask)
        : fBits(bits), fShift(shift), fMask(mask) {}
    operator int32_t() const { return static_cast<int32_t>((fBits >> fShift) & fMask); }
    const KindNumber& operator=(int32_t value) const {
      fBits = static_cast<uint8_t>((fBits & ~(fMask << fShift)) |
                                   ((static_cast<unsigned>(value) & fMask) << fShift));
      return *this;
    }
    const KindNumber& operator=(const KindNumber& other) const {
      return *this = static_cast<int32_t>(other);
    }

  private:
    uint8_t& fBits;
    unsigned fShift;
    unsigned fMask;
  };
  /// A kind's cookie, read and written where the model keeps it.
  class KindCookie {
  public:
    KindCookie(FileSystemModel& model, int32_t kind) : fModel(model), fKind(kind) {}
    operator const Tarvo::CString&() const { return fModel.KindCookieText(fKind); }
    const KindCookie& operator=(const Tarvo::CString& text) const {
      fModel.SetKindCookie(fKind, text);
      return *this;
    }
    const KindCookie& operator=(const KindCookie& other) const {
      return *this = static_cast<const Tarvo::CString&>(other);
    }
    bool IsEmpty() const { return fModel.KindCookieText(fKind).IsEmpty(); }

  private:
    FileSystemModel& fModel;
    int32_t fKind;
  };
  /// A kind's cookie and numbers where the model keeps them, to be read and
  /// changed in place (under fMutex).
  struct KindSlot {
    KindCookie cookie;
    KindNumber state;
    KindNumber level;
    KindNumber priority;
  };
  KindSlot Kind(int32_t kind) {
    uint8_t& bits = fKindNumbers[kind];
    return {KindCookie(*this, kind), KindNumber(bits, 0, 3), KindNumber(bits, 2, 7),
            KindNumber(bits, 5, 7)};
  }
  /// The kinds' cookies up to the children's, which every listed item
  /// keeps, are kept in the model; the renditions' and the metadata's
  /// after it, which an item shown from its stored row leaves to its
  /// element, in a block made with the first that is not empty.
  static constexpr int32_t kKeptCookies = 7;
  const Tarvo::CString& KindCookieText(int32_t kind) const;
  void SetKindCookie(int32_t kind, const Tarvo::CString& text);
  /// Good when the cookie is the kind's own (mine), which the record then
  /// shares with the caller's text; else bad.
  int32_t ShareIfSame(const KindSlot& record, const Tarvo::CString& mine,
                      const Tarvo::CString& cookie);
  void CancelKind(int32_t kind);
  void TerminateLocked();
  Tarvo::CString UriForPath(const Tarvo::CString& path) const;
  /// The URL's text without its password, taken from the URI's kept text.
  Tarvo::CString FileUrlText();
  /// CanRotate and CanWriteXmp with what the caller already worked out:
  /// the item's lowered extension and whether it has a real name (null:
  /// worked out here, when needed).
  bool CanRotate(const std::string* lowerExtension, const bool* realName);
  bool CanWriteXmp(const std::string* lowerExtension);
  CacheElementRef ElementOr(const CacheElementRef& element);
  RCPtr<NewExtractor> EnsureExtractionJobLocked();
  /// A job of a client node's own (kind 8 or 9).
  RCPtr<NewExtractor> MakeClientJobLocked(int32_t kind, KelvraNode* client);
  /// The client jobs of previews or full-size images; null when there are
  /// none and make is false (under fMutex).
  std::map<KelvraNode*, RCPtr<NewExtractor>>* ClientJobsLocked(bool previews, bool make);
  /// Withdraws and drops every job: the jobs hold the model.
  void DropJobsLocked();
  void StampNoRenditions(const CacheElementRef& element, int32_t kind);
  void ApplyProvisionalKind(FileSystemModel& child, bool& recheck);
  /// One listed entry, whose contents go to its model; asynchronous: the
  /// background listing's extra steps.
  void ProcessEntry(const CacheElementRef& element, ZFileSpec&& entry, bool asynchronous,
                    bool& rawCandidate, bool& recheck);
  void StartListing(const CacheElementRef& element);
  /// The constructors' work once fFirstSpec is the item's.
  void SettleFromSpec(const URL& url);
  bool IsRawHandler(Velmira::FBFileFormat* format) const;
  /// A FIFO, socket or device: never opened.
  bool IsSpecialItem();
  /// GetFileFormat for a caller that has just found whether the item is
  /// special.
  Velmira::FBFileFormat* GetFileFormat(bool special);
  /// Whether the item's handler is the JPEG one whatever the raw
  /// converter's check of its first bytes says, so that the check can wait
  /// until its answer is asked for.
  bool TakesJpegWhateverItsBytes();
  /// ApplyFileFormat, with the raw converter's answer left to RawSupport.
  void ApplyFormat(Velmira::FBFileFormat* format, bool force, Velmira::RawSupportType raw, bool rawPending);
  /// fRawSupport, asked of the raw converter first when it is pending.
  Velmira::RawSupportType RawSupport();
  /// Folders, items without a name of their own and files over the size
  /// limit: their Metadata and QuickMetadata are stamped, never read.
  bool HasNoMetadataOfItsOwn();
  void StampNoMetadata(const CacheElementRef& element);

  /// What the whole-second stamp cannot tell: the modification time to the
  /// nanosecond and the inode, read (lstat) with the item's information.
  struct ChangeMarks {
    int64_t seconds = 0;
    uint64_t inode = 0;
    /// Below 10^9.
    int32_t nanoseconds = 0;
    /// The change time in nanoseconds since 1970.
    uint64_t changeTime = 0;
    bool found = false;
  };
  static ChangeMarks ReadChangeMarks(const Tarvo::CString& path);
  /// The marks read with the item's information, kept apart in the model
  /// (their numbers beside others of their size) so that it pads less.
  ChangeMarks KeptChangeMarks() const {
    return {fMarkSeconds, fMarkInode, fMarkNanoseconds, fMarkChangeTime, fMarksFound};
  }
  void KeepChangeMarks(const ChangeMarks& marks);
  /// path's bytes in a string the calling thread reuses: good until the
  /// thread's next call, for handing straight to one system call.
  static const std::string& PathText(const Tarvo::CString& path);

  /// The item's ZFileSpec: read on any thread without the mutex. A listing or a
  /// write that finds the file anew (ResetFileSpec) puts a new one in place
  /// of the one shown; as a reader may still hold the one before, each one
  /// stays until the model goes.
  const ZFileSpec& Spec() const { return *fSpecShown.load(std::memory_order_acquire); }
  struct LaterSpec {
    LaterSpec(const ZFileSpec& made, std::unique_ptr<LaterSpec> shownBefore)
        : spec(made), before(std::move(shownBefore)) {}
    ZFileSpec spec;
    std::unique_ptr<LaterSpec> before;
    ~LaterSpec() { // one by one: a long list would end in a deep recursion
      for (std::unique_ptr<LaterSpec> next = std::move(before); next;)
        next = std::move(next->before);
    }
  };
  ZFileSpec fFirstSpec;
  std::atomic<const ZFileSpec*> fSpecShown{&fFirstSpec};
  /// The ZFileSpecs put in place after the first, the newest first (under fMutex).
  std::unique_ptr<LaterSpec> fLaterSpecs;
  std::unique_ptr<ZFileInformation> fFileInfo;
  CacheElementRef fElement;
  uint64_t fStampSeconds = 0;
  /// KeptChangeMarks' fields.
  int64_t fMarkSeconds = 0;
  uint64_t fMarkInode = 0;
  uint64_t fMarkChangeTime = 0;
  /// The cookies of kinds 0 to 6, and of 7 to 13 once one of those is
  /// set; their numbers, a byte each, are further down.
  Tarvo::CString fKindCookies[kKeptCookies];
  std::unique_ptr<Tarvo::CString[]> fLaterKindCookies;
  /// The model's URL: the URI's own, which is the same URL without its
  /// password, unless the URL has one (then kept apart, whole).
  const URL& TheURL() const { return fPasswordURL ? *fPasswordURL : fURI.PeekURL(); }
  /// Set once by the constructor, only for a URL with a password.
  std::unique_ptr<const URL> fPasswordURL;
  /// Set once by the constructor; mutable only for the text it caches
  /// (read and cached under fMutex).
  mutable KelvraURI fURI;
  Tarvo::CString fName;
  Tarvo::CString fFullPath;
  Tarvo::CString fDisplayName;
  Tarvo::CString fStamp;
  bool fStampValid = false;
  bool fEnumerationFailed = false;
  bool fRawCandidateFlag = false;
  bool fRecheckFlag = false;
  bool fTerminated = false;
  bool fAnimatedHint = false;
  // The flags sit together, between fields of 8 bytes, so that the model,
  // which every listed item has, pads no further.
  bool fInfoFound = false;
  /// Set while a stored record whose size, inode or modification
  /// nanoseconds differ from the file's is judged: every cookie of it is
  /// bad.
  bool fStoredRecordStale = false;
  bool fDigestsRead = false;
  bool fMediaCandidate = false;
  bool fMarksFound = false;
  /// Each kind's work state (bits 0 and 1), level (bits 2 to 4) and
  /// priority (bits 5 to 7): idle, 4 and 2 at first.
  static constexpr uint8_t kFirstKindNumbers = kIdle | 4 << 2 | 2 << 5;
  uint8_t fKindNumbers[kKindCount] = {
      kFirstKindNumbers, kFirstKindNumbers, kFirstKindNumbers, kFirstKindNumbers,
      kFirstKindNumbers, kFirstKindNumbers, kFirstKindNumbers, kFirstKindNumbers,
      kFirstKindNumbers, kFirstKindNumbers, kFirstKindNumbers, kFirstKindNumbers,
      kFirstKindNumbers, kFirstKindNumbers};
  /// 0 to 5.
  int8_t fLocationId = 0;
  /// The listed folder's write access (0 to 2), worked out once per
  /// listing (-1 until then).
  int8_t fListingFolderAccess = -1;
  int32_t fListedEntries = 0;
  /// What a watched or listed folder keeps (its folder's watcher, the
  /// model's notice callback that the watcher and the listings call, and
  /// the running listing) and the jobs of client nodes' own previews and
  /// full-size images: a listed file has none of them.
  struct Seldom {
    boost::shared_ptr<FolderWatcher> watcher;
    boost::shared_ptr<CoreCallback> callback;
    RCPtr<CDirEnumerate> enumerator;
    std::map<KelvraNode*, RCPtr<NewExtractor>> previewJobs;
    std::map<KelvraNode*, RCPtr<NewExtractor>> fullsizeJobs;
  };
  /// Made with the first of them and let go of once all are gone (under
  /// fMutex).
  std::unique_ptr<Seldom> fSeldom;
  Seldom& SeldomToWrite();
  void TrimSeldomLocked();
  /// The running listing, or null.
  CDirEnumerate* EnumeratorLocked() const;
  /// Forgets the running listing and hands it back.
  RCPtr<CDirEnumerate> TakeEnumeratorLocked();
  /// Removes the callback from the watcher and drops both.
  void DropFolderLinksLocked();
  Velmira::FBFileFormat* fFileFormat = nullptr;
  Velmira::RawSupportType fRawSupport = Velmira::kRawNone;
  /// fRawSupport is not known yet: the handler is the JPEG one whatever
  /// the raw converter's check says (RawSupport asks it at first need).
  bool fRawSupportPending = false;
  /// KeptChangeMarks' nanoseconds.
  int32_t fMarkNanoseconds = 0;
  RCPtr<NewExtractor> fExtractionJob;
  Tarvo::CString fRenderDigest;
  Tarvo::CString fMetadataDigest;
};

} // namespace KelvraCore

#endif
