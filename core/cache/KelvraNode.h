//===- core/cache/KelvraNode.h - The handle of one browsable item ---===//
//
// A KelvraNode is how every part of the program sees one item named by a
// node URI: a file, folder, volume, collection, search result or special
// location. It holds the item's extension handler and cache element (whose
// infosets answer every property, whose model does every operation) and
// the bookkeeping of its listeners; the URI is the element's path.
//
// Identity: for one registry key at most one node is registered, so two
// requests for the same item answer the same object and pointer equality
// is item identity. The registry holds plain pointers and owns no node; a
// node lives while anybody holds a boost::shared_ptr to it (a node with
// listeners holds itself through its internal callbacks). The key is the
// handler's canonical URI, with A to Z lowered only where the handler's
// URIs ignore letter case (file-system items by their volume's rule).
//
// Answers: tests answer 0 no, 1 yes, 2 not yet (the infoset holding the
// answer has not been loaded). Getters never block: they answer from the
// current infoset; a callback argument also requests the infoset and
// registers the callback, which later hears the change on the thread that
// produced it. Only WaitForInfoset and GetSidecars block.
//
// Threads: any thread. The registry mutex guards every look-up, insertion
// and removal and is held while a node that is not yet registered is made
// and while a dying node unhooks itself from its element; lock order: the
// registry mutex, then the relay's and the element's locks. The node mutex
// guards the listener lists and internal callbacks; it is never held while
// the element or a listener is called.
//
// Also known as (the cache element's names): AddCallback is
// RegisterInterest, RemoveCallback UnregisterInterest, ReleaseInterest
// DropInterest, AddChildrenCallback / RemoveChildrenCallback are
// RegisterStructuralInterest / UnregisterStructuralInterest,
// SetInfosetProperty is SetPropertyValue, Reload is ResetInfoset,
// ReloadPixelsIfGood is LoadPixelsToMemoryIfGood, a page's image
// (GetPageImage) is GetPreview / GetFullsize with a key node. Of the node:
// KelvraNode::Make is MakeNodeForElement, LookUpLiveNode is FindNode,
// ForgetNodePath is RemoveFromNodeCache.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_NODES_CACHE_KELVRANODE_H
#define CORE_NODES_CACHE_KELVRANODE_H

#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/smart_ptr/detail/spinlock.hpp>

#include "core/extensions/ExtensionTypes.h"
#include "core/nodes/Callback.h"
#include "core/nodes/Infoset.h"
#include "core/nodes/InfosetValue.h"
#include "core/nodes/SharedKey.h"
#include "core/cache/ListenerList.h"
#include "framework/support/CMutex.h"
#include "framework/text/CString.h"
#include "platform/xmp/XMPTypes.h"

class ZFileSpec;

namespace Tarvo {
class CMaskIcon;
class CVolEntry;
} // namespace Tarvo

namespace Velmira {
class Pixels;
}

namespace KelvraCore {

class CacheElement;
class Infoset;
class KelvraURI;
class Metadata;
class Opener;
class PacketProperties;
class PacketReading;

class NodeRegistry;

class KelvraNode : public boost::enable_shared_from_this<KelvraNode> {
public:
  using NodeRef = boost::shared_ptr<KelvraNode>;

  ~KelvraNode();
  KelvraNode(const KelvraNode&) = delete;
  KelvraNode& operator=(const KelvraNode&) = delete;

  // Factories and registry --------------------------------------------------------
  /// The node of the URI (or of a path its handler turns into one); an
  /// empty extension name finds the handler by prefix. The null node for
  /// no URI or no handler; an empty pointer as well when the Immediate
  /// infoset is not good within 2 ms (time spent authenticating aside).
  static NodeRef GetNode(const Tarvo::CString& uri,
                         const Tarvo::CString& extensionName = Tarvo::CString());
  /// Finds or makes the node without waiting.
  static NodeRef MakeNode(const Tarvo::CString& uri, const Tarvo::CString& extensionName);
  /// Finds or makes the node of a URI whose handler, element and model the
  /// caller has. Kind hint 2 (an item that is no container) takes the URI
  /// as given; below 2 a "kelvra:fs:" URI is made canonical first.
  /// uriHash, when given, is the URI's HashCode32, which the caller worked
  /// out.
  static NodeRef MakeNodeForElement(const Tarvo::CString& uri, const ExtensionHandlerRef& handler,
                                    uint32_t kindHint,
                                    const boost::shared_ptr<CacheElement>& element,
                                    const ExtensionModelRef& model,
                                    std::optional<uint32_t> uriHash = std::nullopt);
  /// Starts fetching the registry's entries of a key with this HashCode32
  /// (a URI that is its own key), for a MakeNodeForElement to come; no
  /// other effect.
  static void PrefetchRegistryEntries(uint32_t keyHash);
  /// The registered node of the URI, or empty; never makes one.
  static NodeRef FindNode(const Tarvo::CString& uri);
  /// Takes the URI's entry out of the registry (the node lives on).
  static void RemoveFromNodeCache(const Tarvo::CString& uri);
  /// Reads from the store, together, the stored metadata of those nodes
  /// that have not read theirs yet; GetMetadata then answers it at once.
  static void LoadStoredMetadata(const std::vector<NodeRef>& nodes);
  /// The properties the reading names of the stored metadata of those nodes
  /// that have not read theirs yet, read together and without parsing each
  /// packet whole (MetadataInfoset::ReadAllFromStore): one entry for each
  /// node, null where the node's metadata is loaded instead (GetMetadata
  /// then answers it) or not read.
  static std::vector<std::unique_ptr<PacketProperties>> ReadStoredProperties(const std::vector<NodeRef>& nodes,
                                                                             const PacketReading& reading);
  /// Lets go of the metadata read from the store that nobody else holds
  /// (CacheElement::LetGoOfStoredMetadata); GetMetadata reads it again.
  void LetGoOfStoredMetadata();
  static void ClearNodeCache();
  static uint32_t GetNodeCount();
  /// The registered nodes, bucket by bucket. The pointers may only be used
  /// while the caller holds the registry mutex (LockRegistry).
  static void GetAllNodes(std::vector<KelvraNode*>& out);
  /// After the whole cache was purged: every registered node gets a fresh
  /// element made from its old one (same path, model and listeners).
  static void ReconnectAllNodes();
  /// The registry mutex, for callers of GetAllNodes.
  static Tarvo::CMutex& LockRegistry();
  /// Node layer start-up: the infoset description table and the node
  /// getters of the metadata readers.
  static void Initialize();
  /// Releases the description table, the well-known nodes and every
  /// registry entry; nodes held elsewhere stay valid but are not found.
  static void Shutdown();
  /// Always empty.
  static const NodeRef& NullNode();

  // Well-known nodes --------------------------------------------------------------
  /// The nodes of the URIs the file-system extension gives its well-known
  /// locations (see FileSystemCalls.h); empty while it is not registered.
  static NodeRef GetComputerNode();
  static NodeRef GetHomeNode();
  static NodeRef GetDesktopNode();
  bool IsComputerNode();
  bool IsDesktopNode();

  // Identity and accessors --------------------------------------------------------
  NodeRef GetSharedPtr() { return weak_from_this().lock(); }
  /// The element's path; empty without an element.
  Tarvo::CString GetURI() const;
  KelvraURI GetKelvraURI() const;
  /// Has an element and the element is live.
  bool IsLive() const;
  /// Where IsLive reads first, for fetching ahead only.
  const void* IsLiveAddress() const { return &fElement; }
  boost::shared_ptr<CacheElement> GetCacheElement() const;
  ExtensionModelRef GetModel() const;
  ExtensionHandlerRef GetExtensionHandler() const { return fHandler; }
  /// "fileSystem", "collection" ...; empty without a handler.
  Tarvo::CString GetExtensionName() const;
  /// The display path ends with ".collection" (exact case).
  bool IsCollectionFile() const;
  /// From the file URL; empty on any failure.
  ZFileSpec GetFileSpec() const;
  /// A new volume entry of the file the caller owns; null on any failure.
  Tarvo::CVolEntry* GetVolEntry() const;
  /// The applications that open the item, rebuilt on each call (kept by
  /// the node until the next call).
  const std::vector<Opener*>& GetOpeners();
  /// The application that opens the item by default; null when the node
  /// has no path or none is found.
  Opener* GetDefaultOpener();
  /// The item's movie file in the image store; empty without one.
  Tarvo::CString GetCachedMoviePath();
  void DeleteFolderCacheFiles();
  void ExportCache(int32_t level);

  // Other nodes --------------------------------------------------------------------
  NodeRef GetParent();
  NodeRef CreateNewContainer(const Tarvo::CString& name);
  /// The node of the search's results inside this container, as the
  /// model's handler names it; empty when not live or none.
  NodeRef GetSearchNode(const SearchSpecification& search);

  // Forwarded to the model (checked ones answer false when not live) -------------
  bool Exists();
  void VerifyExternalChanges();
  bool PhysicalFileExists();
  Tarvo::CString GetPhysicalFileName();
  bool SupportsUserSortOrder();
  bool SetUserSortOrder(const Tarvo::CString& order);
  bool GetUserSortOrder(Tarvo::CString& order);
  bool SupportsContentsXML();
  bool GetContentsXML(Tarvo::CString& xml);
  bool SupportsFlatView();
  std::vector<SortCriterion> GetSortCriteria();
  std::vector<FilterDescription> GetFilterCriteria();
  bool GetSearchDefinition(SearchDefinition& definition);
  bool GetSearchDetails(SearchSpecification& search, Tarvo::CString& text);
  void GetFlatViewCriteria(SearchSpecification& search);
  bool WouldAcceptDrop(Tarvo::CDrop& drop);
  bool AddToDrag(Tarvo::CDrag& drag);
  bool Lock();
  bool Unlock();
  Tarvo::CString GetDisplayMode();
  Tarvo::CString GetDisplayPath();

  /// Renames the item through its model; the cache entry follows. The
  /// node of the new URI, or empty (no element, the model refused).
  /// Errors of the model's rename reach the caller.
  NodeRef Rename(const Tarvo::CString& newName, const CallbackRef& progress);

  // Operations that start operators ------------------------------------------------
  // Each asks this node's model, its handler or (for a selection) the
  // handler of the first node's URI for an operator, with the arguments
  // unchanged; the caller starts it. Empty when the model or handler has no
  // such operation, or when there is nothing to do. The base value is
  // stored in the operator's base (callers pass 0); suppressUi runs it
  // without dialogs; message is its first progress message.
  OperatorRef CopyFrom(const NodeList& nodes, const CallbackRef& callback, int32_t base,
                       bool suppressUi, const Tarvo::CString& message,
                       const std::vector<Tarvo::CString>& names);
  OperatorRef MoveFrom(const NodeList& nodes, const CallbackRef& callback, int32_t base,
                       bool suppressUi, const Tarvo::CString& message,
                       const std::vector<Tarvo::CString>& names);
  OperatorRef LinkFrom(const NodeList& nodes, const CallbackRef& callback, int32_t base,
                       bool suppressUi, const Tarvo::CString& message,
                       const std::vector<Tarvo::CString>& names);
  OperatorRef RemoveFrom(const NodeList& nodes, const CallbackRef& callback, int32_t base,
                         bool suppressUi, const Tarvo::CString& message,
                         const std::vector<Tarvo::CString>& names);
  OperatorRef RenameFolder(const NodeRef& folder, const CallbackRef& callback, int32_t base,
                           bool suppressUi, const Tarvo::CString& message,
                           const Tarvo::CString& newName);
  OperatorRef Drop(Tarvo::CDrop& drop, const CallbackRef& callback, int32_t base, bool suppressUi,
                   const Tarvo::CString& message);
  OperatorRef Eject(const CallbackRef& callback, int32_t base, bool suppressUi,
                    const Tarvo::CString& message);
  /// Empty for no nodes, without asking the model.
  OperatorRef Publish(const NodeList& nodes, const Tarvo::CString& settings,
                      const CallbackRef& callback, int32_t base, bool suppressUi);
  OperatorRef SetRatings(const std::vector<NodeRef>& nodes, int32_t rating,
                         const CallbackRef& callback, int32_t base, bool suppressUi,
                         const Tarvo::CString& message);
  OperatorRef SetLabels(const std::vector<NodeLabel>& labels, const CallbackRef& callback,
                        int32_t base, bool suppressUi, const Tarvo::CString& message);
  OperatorRef Rotate(const NodeList& nodes, const CallbackRef& callback, int32_t rotation,
                     int32_t base, bool suppressUi, const Tarvo::CString& message);
  /// Selections go whole to the handler of the first node's URI; empty
  /// for no nodes or no handler.
  static OperatorRef Duplicate(const NodeList& nodes, const CallbackRef& callback, int32_t base,
                               bool suppressUi, const Tarvo::CString& message);
  static OperatorRef AcquirePhysicalFiles(const NodeList& nodes, const CallbackRef& callback,
                                          int32_t base, bool suppressUi,
                                          const Tarvo::CString& message, bool recurse);
  static OperatorRef SetXMP(const NodeList& nodes, const CallbackRef& callback,
                            const std::vector<Tarvo::CString>& packets, int32_t base,
                            bool suppressUi, const Tarvo::CString& message);
  static OperatorRef MoveToTrash(const NodeList& nodes, const CallbackRef& callback, int32_t base,
                                 bool suppressUi, const Tarvo::CString& message);
  /// Builds (or exports) the cache of a live container that is no
  /// assortment; quality 1 draft, 2 otherwise. Empty for anything else.
  OperatorRef BuildCache(bool exportCache, bool fullsize, int32_t quality,
                         const CallbackRef& callback, int32_t base, bool suppressUi,
                         const Tarvo::CString& message);

  // Infoset requests, waits and listeners -------------------------------------------
  boost::shared_ptr<Infoset> GetInfoset(int32_t kind) const;
  boost::shared_ptr<Infoset> GetInfoset(int32_t kind, const Tarvo::CString& extensionName,
                                        const Tarvo::CString& name) const;
  /// 0 when there is no such infoset, else its status 1 to 4.
  int32_t GetInfosetStatus(int32_t kind) const;
  int32_t GetInfosetStatus(int32_t kind, const Tarvo::CString& extensionName,
                           const Tarvo::CString& name) const;
  void RequestInfoset(InfosetKind kind, InfosetRequestPriority priority, InfosetRequestLevel level,
                      int32_t page = 0, int32_t loadPixels = 0, int32_t modelArgument = 0);
  void RequestInfoset(InfosetKind kind, const Tarvo::CString& extensionName, const Tarvo::CString& name,
                      InfosetRequestPriority priority, InfosetRequestLevel level, int32_t page,
                      int32_t loadPixels, int32_t modelArgument);
  void ReloadInfoset(int32_t kind);
  void ReloadInfoset(int32_t kind, const Tarvo::CString& extensionName, const Tarvo::CString& name);
  void CancelInfosetRequest(int32_t kind);
  /// Sets (cookie, status, code 0, not persistent) on this node's infoset
  /// of the given one's kind and names.
  void SetInfosetStatus(const Infoset& infoset, int32_t status, const Tarvo::CString& cookie);
  /// Sets one member by name; see CacheElement::SetPropertyValue.
  void SetInfosetProperty(const Infoset& infoset, const Tarvo::CString& property,
                          const InfosetValue& value);
  /// Requests the infoset and blocks until it is good; also ends when the
  /// element retires or dies, when the infoset turns bad after being
  /// unknown or in progress during this wait, after 30 seconds, and on the
  /// main thread when Escape or Ctrl-period is held (the request is then
  /// cancelled). The caller reads the status afterwards.
  void WaitForInfoset(int32_t kind, const Tarvo::CString& extensionName, const Tarvo::CString& name,
                      int32_t level);
  void WaitForInfoset(int32_t kind);
  void AddInfosetCallback(const CallbackRef& callback);
  void RemoveInfosetCallback(const CallbackRef& callback);
  void AddChildrenCallback(const CallbackRef& callback);
  void RemoveChildrenCallback(const CallbackRef& callback);
  /// 0 when the node is not live.
  int32_t GetChildrenCallbackCount();

  // Tests and simple properties ---------------------------------------------------
  uint8_t TestCapability(int32_t capability, const CallbackRef& callback);
  uint8_t TestDescriptor(const int32_t& descriptor, const CallbackRef& callback);
  bool IsApplication() const;
  bool IsContainer() const;
  bool IsHidden() const;
  bool IsLink() const;
  bool IsPackage() const;
  bool IsAssortment() const;
  bool IsVolume() const;
  /// With the bit set and a list given, the model fills in the members.
  bool IsArbitraryCollection(std::list<Tarvo::CString>* members);
  // Copies taken under the element lock.
  Tarvo::CString GetName() const;
  Tarvo::CString GetSortName() const;
  /// The ordering key a reader made from the sort name and kept with the
  /// node (ImmediateInfoset::GetSortNameKey); null when none is kept. The
  /// node holds a copy while it is current (SortNameKeyEpoch), so that a
  /// reader ordering many nodes need not reach each one's element.
  SharedKey GetSortNameKey() const;
  /// Keeps key as the key of the sort name `name`, unless the name changed;
  /// answers the key, kept or not.
  SharedKey KeepSortNameKey(const Tarvo::CString& name, std::string_view key) const;
  Tarvo::CString GetFilePath() const;
  Tarvo::CString GetFileUrl() const;
  bool GetCreationDate(XMP_DateTime* out, const CallbackRef& callback);
  bool GetModificationDate(XMP_DateTime* out, const CallbackRef& callback);
  uint64_t GetSize(const CallbackRef& callback);
  bool GetTooltip(Tarvo::CString* out, const CallbackRef& callback);
  bool GetMimeType(Tarvo::CString* out, const CallbackRef& callback);

  // Getters for content, images, metadata and children --------------------------
  /// A valid ItemContent infoset of type 0 gets the type the file-system
  /// extension derives from the file and its handler, which is stored.
  bool GetDynamicMediaType(uint32_t* out, const CallbackRef& callback);
  bool GetPageCount(uint32_t* out, const CallbackRef& callback);
  bool GetBadges(std::vector<Badge>* out, const CallbackRef& callback);
  bool GetIcon(boost::shared_ptr<Tarvo::CMaskIcon>* out, const CallbackRef& callback);
  bool GetBitmap(boost::shared_ptr<Velmira::Pixels>* out, const CallbackRef& callback);
  bool GetChildren(NodeList* out, bool* complete, const CallbackRef& callback, int32_t priority,
                   int32_t level);
  bool GetRotation(int32_t* out, const CallbackRef& callback);
  bool GetDimensions(int32_t* width, int32_t* height, const CallbackRef& callback);
  bool GetResolution(uint32_t* x, uint32_t* y, const CallbackRef& callback);
  bool GetRating(int32_t* out, const CallbackRef& callback);
  bool GetLabel(Tarvo::CString* out, const CallbackRef& callback);
  bool GetColorProfile(Tarvo::CString* out, const CallbackRef& callback);
  bool GetBitDepth(Tarvo::CString* out, const CallbackRef& callback);
  bool GetColorMode(int32_t* out, const CallbackRef& callback);
  bool GetBestCreationDate(XMP_DateTime* out, const CallbackRef& callback);
  /// What GetRating, GetLabel, GetDimensions and GetBestCreationDate answer
  /// without a callback, read together from one take of the infoset.
  struct QuickValues {
    int32_t rating = 0;
    Tarvo::CString label;
    /// Turned as GetDimensions turns them.
    int32_t width = 0, height = 0;
    XMP_DateTime bestCreationDate;
  };
  /// Fills out and answers as those getters would; asks for nothing.
  bool GetQuickValues(QuickValues* out);
  /// What a reader of many items' values (the Filter panel's counting)
  /// reads of one: the parts asked for, each as its getter answers without
  /// a callback, read from one take of the element under its lock held
  /// once. Asks for nothing.
  enum ReadParts : uint32_t {
    kReadContainer = 0x1,        // IsContainer
    kReadQuickValues = 0x2,      // GetQuickValues
    kReadMimeType = 0x4,         // GetMimeType
    kReadModificationDate = 0x8, // GetModificationDate
    kReadURI = 0x10,             // GetURI
    kReadMetadata = 0x20,        // GetMetadata's answer and the status
    kReadMetadataTree = 0x40,    // GetMetadata's tree too
  };
  /// The metadata parts are not read of a container (its metadata is
  /// neither loaded nor asked for).

  /// The texts are their UTF-8 bytes, copied from the element's strings
  /// without a share of them.
  struct ReadValues {
    bool container = false;
    /// The quick values as GetQuickValues fills them, but the label.
    bool quickValid = false;
    QuickValues quick;
    std::string label;
    bool mimeTypeValid = false;
    std::string mimeType;
    bool modificationDateKnown = false;
    XMP_DateTime modificationDate;
    std::string uri;
    /// The node has a Metadata infoset: metadataStatus is its status.
    bool metadataRead = false;
    bool metadataValid = false;
    int32_t metadataStatus = 0;
    boost::shared_ptr<Metadata> metadata;
    /// Back to as made, the texts' buffers kept for the next read.
    void Clear() {
      container = quickValid = mimeTypeValid = modificationDateKnown = metadataRead = metadataValid = false;
      quick.rating = quick.width = quick.height = 0;
      if (!quick.label.IsEmpty())
        quick.label = Tarvo::CString();
      quick.bestCreationDate = XMP_DateTime();
      label.clear();
      mimeType.clear();
      modificationDate = XMP_DateTime();
      uri.clear();
      metadataStatus = 0;
      metadata.reset();
    }
  };
  void Read(uint32_t parts, ReadValues& out) const;
  bool GetMetadata(boost::shared_ptr<Metadata>* out, bool requestWhenNotGood,
                   const CallbackRef& callback, int32_t priority, int32_t level);
  bool GetRawSupportType(uint32_t* out, const CallbackRef& callback);
  bool GetLinkTarget(NodeRef* out, const CallbackRef& callback, int32_t modelArgument);
  /// Image kind 1 thumbnail, 2 preview, 3 full size; page 0 the main
  /// image.
  bool GetImage(int32_t imageKind, boost::shared_ptr<Velmira::Pixels>* pixels, int32_t page,
                const CallbackRef& callback, int32_t priority, int32_t level, bool reloadPurged);
  bool GetLinkedMembers(std::list<Tarvo::CString>* members);

  // Companion files ------------------------------------------------------------------
  /// For each master of the selection with companion files, their node
  /// URIs; masters without have no entry. Empty pointer for an empty list.
  /// Blocks while item contents are read.
  static SidecarMapRef GetSidecars(const NodeList& nodes);

private:
  friend class NodeRegistry;
  /// uriHash, when given, is the URI's HashCode32.
  KelvraNode(const ExtensionHandlerRef& handler, const Tarvo::CString& uri,
             const boost::shared_ptr<CacheElement>& element, const ExtensionModelRef& model,
             const uint32_t* uriHash = nullptr);
  /// A node made together with its reference count, in one block.
  struct Block;
  static NodeRef New(const ExtensionHandlerRef& handler, const Tarvo::CString& uri,
                     const boost::shared_ptr<CacheElement>& element, const ExtensionModelRef& model,
                     const uint32_t* uriHash = nullptr);

  static void OnInfosetChanged(int32_t noticeClass, int32_t value, const NoticeRef& notice,
                               const UserDataRef& node);
  static void OnChildrenChanged(int32_t noticeClass, int32_t value, const NoticeRef& notice,
                                const UserDataRef& node);
  /// One kind of notice: its listeners, and the node's own callback that
  /// the element calls while there are any.
  struct Listeners {
    ListenerList list;
    CallbackRef internal;
  };
  /// The children's listeners and the openers, which a listed file never
  /// has, in a block made with the first of them and kept while the node
  /// lives (GetOpeners answers its vector).
  struct Seldom {
    Listeners children;
    std::vector<Opener*> openers;
  };
  /// The callback the node registers with its element for its infoset
  /// listeners, made with the node and handed out sharing the node's own
  /// count: as a callback that holds its node, it keeps the node alive
  /// while the element holds it.
  class InfosetRelay final : public Callback {
  public:
    explicit InfosetRelay(KelvraNode& node) : fNode(node) {}
    void Invoke(int32_t noticeClass, int32_t value, const NoticeRef& notice) override;

  private:
    KelvraNode& fNode;
  };
  /// The node's listeners of one kind; the children's null when their
  /// block was never made, unless make is set (under fMutex).
  Listeners* ListenersOf(bool children, bool make);
  void AddListener(bool children, CallbackFunction function, const CallbackRef& callback);
  void RemoveListener(bool children, const CallbackRef& callback);
  void Relay(bool children, int32_t noticeClass, int32_t value, const NoticeRef& notice);
  void RequestAndListen(int32_t kind, const CallbackRef& callback);
  void SetCacheElement(const boost::shared_ptr<CacheElement>& element);
  /// Puts the element in place of the one held, which is let go after the
  /// pointer's lock.
  void ReplaceCacheElement(boost::shared_ptr<CacheElement> element);

  // Fixed at construction
  ExtensionHandlerRef fHandler;
  // Replaced only by ReconnectAllNodes; read and written under
  // fElementLock, the node's own: a lock shared with other nodes' pointers
  // would be taken by every thread that reads any node.
  boost::shared_ptr<CacheElement> fElement;
  mutable boost::detail::spinlock fElementLock = BOOST_DETAIL_SPINLOCK_INIT;
  // The sort-name key last read or kept through this node and the count of
  // retired keys read before it (SortNameKeyEpoch); under the spin lock of
  // fSortNameKey's address.
  mutable SharedKey fSortNameKey;
  mutable uint64_t fSortNameKeyEpoch = 0;
  void RememberSortNameKey(const SharedKey& key, uint64_t epoch) const;
  // Whether this is the node of the well-known location (1 the desktop, 3
  // the computer), made only when this node may be it.
  bool IsWellKnownNode(int32_t location);
  // The registry key this node was entered under (under the registry mutex).
  Tarvo::CString fKey;
  bool fRegistered = false;
  // Under fMutex
  mutable Tarvo::CMutex fMutex;
  Listeners fInfoset;
  std::unique_ptr<Seldom> fSeldom;
  InfosetRelay fInfosetRelay{*this};
};

using KelvraNodeRef = boost::shared_ptr<KelvraNode>;

/// The registry key of a canonical node URI: the URI itself, with A to Z
/// lowered where its items ignore letter case: a "kelvra:fs:" URI by the
/// rule of the volume that holds the item (as file specifications
/// compare), every other URI always.
Tarvo::CString NodeRegistryKey(const Tarvo::CString& uri);

/// Installs (or removes) the node getters the metadata readers call.
/// Initialize installs them, Shutdown removes them.
void InstallNodeGetters(bool install);

/// The filters the filter panel offers, kept for the models and panels of
/// other parts of the program: replaced by a copy, read as a copy.
void SetFilterDefinitions(const std::vector<FilterDescription>& filters);
std::vector<FilterDescription> GetFilterDefinitions();

/// The callbacks every main-thread wait calls on each pass.
void AddWaitCallback(const CallbackRef& callback);
void RemoveWaitCallback(const CallbackRef& callback);

} // namespace KelvraCore

#endif
