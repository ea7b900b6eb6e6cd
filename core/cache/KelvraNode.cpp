//===- core/cache/KelvraNode.cpp - Nodes and their registry ---------===//
//
// The factories, the registry, the well-known nodes, and the accessors and
// operations that only forward to the element or the model.
//
//===----------------------------------------------------------------------===//

#include "core/cache/KelvraNode.h"

#include "core/services/FileOpeners.h"

#include <array>
#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string_view>
#include <string>
#include <thread>

#include "common/ZFileSpec.h"
#include "core/extensions/CorePreferences.h"
#include "core/extensions/ExtensionHandler.h"
#include "core/extensions/ExtensionModel.h"
#include "core/extensions/ExtensionRegistry.h"
#include "core/extensions/ModelLock.h"
#include "core/nodes/CompactShared.h"
#include "core/nodes/Infoset.h"
#include "core/nodes/InfosetDescriptions.h"
#include "core/nodes/SortCriterion.h"
#include "core/cache/CacheElement.h"
#include "core/cache/CacheRelay.h"
#include "core/cache/FileSystemCalls.h"
#include "core/services/KelvraController.h"
#include "core/services/KelvraURI.h"
#include "core/services/URL.h"
#include "framework/files/CVolEntry.h"
#include "framework/runtime/CSystemTime.h"
#include "framework/runtime/PlaceIndex.h"
#include "framework/runtime/SystemProbes.h"
#include "framework/runtime/WaitAWhile.h"
#include "platform/fs/PlatItems.h"

namespace KelvraCore {

using Tarvo::CMutex;
using Tarvo::CMutexLocker;
using Tarvo::CString;
using NodeRef = KelvraNode::NodeRef;

namespace {

constexpr const char* kFileSystemScheme = "kelvra:fs:";

// Process-wide state, made on first use and never destroyed, so that nodes
// dying during exit still find it.
CMutex& RegistryMutex() {
  static CMutex* mutex = new CMutex();
  return *mutex;
}
} // namespace

/// The registered nodes, packed in one vector and found by their keys
/// (each node's fKey) through an index of the keys' hashes and places, so
/// that a node takes a place and a slot here and no entry block of its
/// own. Under the registry mutex.
class NodeRegistry {
public:
  int32_t Count() const { return static_cast<int32_t>(fNodes.size()); }
  KelvraNode* Find(const CString& key) const { return Find(key, key.HashCode32()); }
  /// The same with the key's HashCode32 already known.
  KelvraNode* Find(const CString& key, uint32_t hash) const {
    const uint32_t place = PlaceOf(key, hash);
    return place == Tarvo::PlaceIndex::kNone ? nullptr : fNodes[place];
  }
  void Prefetch(uint32_t hash) const { fIndex.Prefetch(hash); }
  /// Enters the node, whose fKey is key, in place of any other entered
  /// under that key.
  void Insert(const CString& key, uint32_t hash, KelvraNode* node) {
    const uint32_t place = PlaceOf(key, hash);
    if (place != Tarvo::PlaceIndex::kNone) {
      fNodes[place] = node;
      return;
    }
    fNodes.push_back(node);
    fIndex.Add(hash, static_cast<uint32_t>(fNodes.size() - 1), fNodes.size());
  }
  void Insert(const CString& key, KelvraNode* node) { Insert(key, key.HashCode32(), node); }
  /// The node entered under the key, taken out; null when none was.
  KelvraNode* Take(const CString& key) {
    const uint32_t hash = key.HashCode32();
    const uint32_t place = PlaceOf(key, hash);
    if (place == Tarvo::PlaceIndex::kNone)
      return nullptr;
    KelvraNode* taken = fNodes[place];
    const auto last = static_cast<uint32_t>(fNodes.size() - 1);
    fIndex.Remove(hash, place, last);
    if (place != last) {
      // The last node fills the place.
      fIndex.Move(fNodes[last]->fKey.HashCode32(), last, place);
      fNodes[place] = fNodes[last];
    }
    fNodes.pop_back();
    // The room of many nodes gone goes with them.
    if (fNodes.capacity() > kKeptRoom && fNodes.size() * 4 < fNodes.capacity())
      std::vector<KelvraNode*>(fNodes).swap(fNodes);
    return taken;
  }
  const std::vector<KelvraNode*>& Nodes() const { return fNodes; }
  void RemoveAll() {
    std::vector<KelvraNode*>().swap(fNodes);
    fIndex.Clear();
  }

private:
  static constexpr std::size_t kKeptRoom = 64;

  uint32_t PlaceOf(const CString& key, uint32_t hash) const {
    const unsigned long bytes = key.Bytes();
    return fIndex.Find(hash, [&](uint32_t place) {
      const CString& other = fNodes[place]->fKey;
      return other.Bytes() == bytes &&
             (bytes == 0 || std::memcmp(other.UTF8Bytes(), key.UTF8Bytes(), bytes) == 0);
    });
  }

  std::vector<KelvraNode*> fNodes;
  Tarvo::PlaceIndex fIndex;
};

namespace {

NodeRegistry& Registry() {
  static auto* registry = new NodeRegistry();
  return *registry;
}
// The registry's size as of its last change, kept with the registry mutex
// held, so that the count is read without it: the models ask for it while
// they hold their own locks, which the registry mutex is taken before.
std::atomic<uint32_t> gRegisteredCount{0};
void NoteRegistryCount() {
  gRegisteredCount.store(static_cast<uint32_t>(Registry().Count()), std::memory_order_relaxed);
}
struct WellKnownNodes {
  NodeRef computer, home, desktop;
};
WellKnownNodes& WellKnown() {
  static auto* nodes = new WellKnownNodes();
  return *nodes;
}

/// '%', '?', '#' and '@', the bytes that make a file URI need parsing.
constexpr auto kEscapeOrQueryBytes = [] {
  std::array<bool, 256> marks{};
  for (const unsigned char c : {'%', '?', '#', '@'})
    marks[c] = true;
  return marks;
}();

/// Whether the text holds any of '%', '?', '#' or '@': one pass over its
/// bytes, each looked up in a table (find_first_of searches the four for
/// every byte).
bool HasEscapeOrQuery(std::string_view text) {
  for (const char c : text)
    if (kEscapeOrQueryBytes[static_cast<unsigned char>(c)])
      return true;
  return false;
}

// Whether names in the folder of the file URI's item (or in the item, for
// a volume root) ignore letter case; answers kept per folder.
bool FileSystemUriIgnoresCase(const CString& uri) {
  // A plain local file URI ("kelvra:fs:file:///a/b", with nothing escaped
  // and no query) holds its decoded path as it stands, read in place; any
  // other is parsed.
  constexpr std::string_view kPlainFilePrefix = "kelvra:fs:file://";
  const std::string_view whole =
      uri.Bytes() == 0 ? std::string_view()
                       : std::string_view(reinterpret_cast<const char*>(uri.UTF8Bytes()), uri.Bytes());
  std::string parsedText;
  std::string_view text;
  if (whole.size() > kPlainFilePrefix.size() &&
      whole.substr(0, kPlainFilePrefix.size()) == kPlainFilePrefix &&
      whole[kPlainFilePrefix.size()] == '/' && !HasEscapeOrQuery(whole)) {
    text = whole.substr(kPlainFilePrefix.size());
  } else {
    CString path;
    try {
      KelvraURI parsed(uri);
      path = parsed.GetURL().GetPath();
    } catch (...) {
      return false;
    }
    if (path.IsEmpty())
      return false;
    parsedText = path.UTF8String();
    text = parsedText;
  }
  while (text.size() > 1 && text.back() == '/')
    text.remove_suffix(1);
  const size_t slash = text.rfind('/');
  const std::string_view folder =
      slash == std::string_view::npos || slash == 0 ? std::string_view("/") : text.substr(0, slash);

  // Looked up by the folder's bytes without a copy. The folder asked about
  // last on this thread answers first, while the shared answers stand: a
  // folder's items are asked about one after another. The shared answers
  // are never destroyed: a folder's listing on a worker may still make its
  // children's nodes while the process leaves by exit.
  static auto& cacheMutex = *new std::mutex();
  static auto& cache = *new std::map<std::string, bool, std::less<>>();
  static std::atomic<uint64_t> cacheClears{0};
  struct LastAnswer {
    std::string folder;
    uint64_t clears = 0;
    bool ignores = false;
    bool valid = false;
  };
  thread_local LastAnswer last;
  if (last.valid && last.folder == folder &&
      last.clears == cacheClears.load(std::memory_order_acquire))
    return last.ignores;
  {
    std::lock_guard<std::mutex> hold(cacheMutex);
    auto found = cache.find(folder);
    if (found != cache.end()) {
      last.folder.assign(folder);
      last.clears = cacheClears.load(std::memory_order_relaxed);
      last.ignores = found->second;
      last.valid = true;
      return found->second;
    }
  }
  bool ignores = false;
  try {
    ZFileSpec spec(CString::FromUTF8(text));
    Tarvo::FSRef ref;
    if (spec.AsParentFSRef(ref) == 0 || spec.AsFSRef(ref) == 0)
      ignores = plat::fs::IsCaseInsensitiveFolder(ref);
    else
      return false; // not there (yet): decided again next time
  } catch (...) {
    return false;
  }
  std::lock_guard<std::mutex> hold(cacheMutex);
  if (cache.size() >= 512) {
    cache.clear();
    cacheClears.fetch_add(1, std::memory_order_release);
  }
  cache.insert_or_assign(std::string(folder), ignores);
  return ignores;
}

ExtensionHandlerRef HandlerOfModel(const ExtensionModelRef& model) {
  try {
    return model ? model->GetHandler() : ExtensionHandlerRef();
  } catch (...) {
    return ExtensionHandlerRef();
  }
}

} // namespace

CString NodeRegistryKey(const CString& uri) {
  if (uri.StartsWithASCII(kFileSystemScheme, true) && !FileSystemUriIgnoresCase(uri))
    return uri;
  CString key = uri;
  key.SetLowercaseASCII();
  return key;
}

// Construction and destruction ---------------------------------------------------------------

KelvraNode::KelvraNode(const ExtensionHandlerRef& handler, const CString& uri,
                       const boost::shared_ptr<CacheElement>& element,
                       const ExtensionModelRef& model, const uint32_t* uriHash)
    : fHandler(handler) {
  boost::shared_ptr<CacheElement> live;
  if (element && element->IsLive())
    live = element;
  else if (uriHash)
    live = GetCacheRelay().GetElement(uri, *uriHash, model, element);
  else
    live = GetCacheRelay().GetElement(uri, model, element);
  if (live && live->IsLive())
    fElement = live;
}

// The node's own constructor is private; the block's reaches it.
struct KelvraNode::Block : KelvraNode {
  Block(const ExtensionHandlerRef& handler, const CString& uri,
        const boost::shared_ptr<CacheElement>& element, const ExtensionModelRef& model,
        const uint32_t* uriHash)
      : KelvraNode(handler, uri, element, model, uriHash) {}
};

namespace {

// A node's end takes the registry's mutex, whose holders call into models:
// on a thread that holds a model's mutex (the last reference went with a
// copy of a listener list or a notice) it waits until that is let go.
struct EndOutsideModelLocks {
  template <class Count> static void End(Count& count) noexcept {
    count.weak_add_ref();
    if (EndAfterModelLocks(&EndNow<Count>, &count))
      return;
    EndNow<Count>(&count);
  }
  template <class Count> static void EndNow(void* what) noexcept {
    auto& count = *static_cast<Count*>(what);
    count.EndObject();
    count.weak_release();
  }
};

} // namespace

NodeRef KelvraNode::New(const ExtensionHandlerRef& handler, const CString& uri,
                        const boost::shared_ptr<CacheElement>& element,
                        const ExtensionModelRef& model, const uint32_t* uriHash) {
  return MakeCompactSharedEndedBy<Block, EndOutsideModelLocks>(handler, uri, element, model,
                                                               uriHash);
}

KelvraNode::~KelvraNode() {
  CMutexLocker registry(RegistryMutex());
  boost::shared_ptr<CacheElement> element = GetCacheElement();
  // A newer node of the item may have been given this node's element (after
  // RemoveFromNodeCache, or while this one was dying); the element's
  // interest is then that node's and stays.
  bool handedOn = false;
  if (fKey.NotEmpty()) {
    KelvraNode* entered = Registry().Find(fKey);
    if (entered == this) {
      if (fRegistered) {
        Registry().Take(fKey);
        NoteRegistryCount();
      }
    } else if (entered && element) {
      handedOn = entered->GetCacheElement() == element;
    }
  }
  if (element && !handedOn) {
    CallbackRef infosetCallback, childrenCallback;
    {
      CMutexLocker hold(fMutex);
      infosetCallback.swap(fInfoset.internal);
      if (fSeldom)
        childrenCallback.swap(fSeldom->children.internal);
    }
    if (infosetCallback)
      element->UnregisterInterest(infosetCallback);
    if (element->IsRelayHeld())
      element->DropInterest();
    if (childrenCallback)
      element->UnregisterStructuralInterest(childrenCallback);
  }
  // The element, handler and listeners go with the members, still under
  // the registry mutex.
  ReplaceCacheElement(boost::shared_ptr<CacheElement>());
}

// Factories ----------------------------------------------------------------------------------

const NodeRef& KelvraNode::NullNode() {
  static const NodeRef* null = new NodeRef();
  return *null;
}

CMutex& KelvraNode::LockRegistry() { return RegistryMutex(); }

NodeRef KelvraNode::MakeNode(const CString& uri, const CString& extensionName) {
  try {
    if (uri.IsEmpty())
      return NullNode();
    ExtensionHandlerRef handler = extensionName.IsEmpty()
                                      ? FindExtensionHandler(uri)
                                      : FindExtensionHandlerByName(extensionName);
    if (!handler)
      return NullNode();
    CString canonical = handler->GetKelvraUriForPath(uri);
    if (canonical.IsEmpty()) {
      handler = FindExtensionHandler(uri);
      if (handler)
        canonical = handler->GetKelvraUriForPath(uri);
    }
    if (canonical.IsEmpty())
      return NullNode();
    const CString key = NodeRegistryKey(canonical);

    NodeRef existing;
    {
      CMutexLocker hold(RegistryMutex());
      // An entry whose node is dying (no owner left) counts as none; its
      // destructor leaves a newer entry alone.
      if (KelvraNode* entered = Registry().Find(key))
        existing = entered->weak_from_this().lock();
      if (!existing) {
        NodeRef made = New(handler, canonical, {}, {});
        if (!made->IsLive())
          return NullNode();
        made->fKey = key;
        made->fRegistered = true;
        Registry().Insert(key, made.get());
        NoteRegistryCount();
        return made;
      }
    }

    if (existing->Exists()) {
      if (auto element = existing->GetCacheElement())
        element->RegisterInterest(CallbackRef());
      return existing;
    }
    // The item has gone: its old node answers its holders but is no longer
    // found.
    if (auto element = existing->GetCacheElement())
      element->Purge();
    NodeRef made = New(handler, canonical, {}, {});
    CMutexLocker hold(RegistryMutex());
    if (!made->IsLive())
      return NullNode();
    made->fKey = key;
    made->fRegistered = true;
    Registry().Insert(key, made.get());
    NoteRegistryCount();
    return made;
  } catch (...) {
    return NullNode();
  }
}

NodeRef KelvraNode::MakeNodeForElement(const CString& givenUri,
                                       const ExtensionHandlerRef& givenHandler, uint32_t kindHint,
                                       const boost::shared_ptr<CacheElement>& element,
                                       const ExtensionModelRef& givenModel,
                                       std::optional<uint32_t> givenHash) {
  try {
    if (!givenHandler)
      return NullNode();
    ExtensionHandlerRef handler = givenHandler;
    CString uri = givenUri;
    if (kindHint < 2 && uri.StartsWithASCII(kFileSystemScheme, true)) {
      ExtensionHandlerRef byPrefix = FindExtensionHandler(uri);
      if (!byPrefix)
        return NullNode();
      if (byPrefix != givenHandler && byPrefix->GetName() != CString("fileSystem"))
        return NullNode();
      handler = byPrefix;
      uri = handler->GetKelvraUriForPath(uri);
    }
    if (uri.IsEmpty())
      return NullNode();
    const CString key = NodeRegistryKey(uri);
    // Hashed once for the search and the insertion: the caller's hash when
    // the key is the text it hashed. The element's path is the URI, whose
    // hash that is too when the key is the URI.
    const uint32_t keyHash = givenHash && key == givenUri ? *givenHash : key.HashCode32();
    const uint32_t* uriHash = key == uri ? &keyHash : nullptr;
    // A model of another handler is not this node's.
    ExtensionModelRef model = givenModel;
    auto fitModel = [&] {
      if (model && HandlerOfModel(model) != handler)
        model.reset();
    };
    auto enter = [&](const NodeRef& made) -> NodeRef {
      if (!made->IsLive())
        return NullNode();
      made->RequestInfoset(kImmediateInfoset, kPriorityNormal, kLevelUnlimited);
      made->fKey = key;
      made->fRegistered = true;
      Registry().Insert(key, keyHash, made.get());
      NoteRegistryCount();
      return made;
    };

    NodeRef existing;
    {
      CMutexLocker hold(RegistryMutex());
      if (KelvraNode* entered = Registry().Find(key, keyHash))
        existing = entered->weak_from_this().lock();
      if (!existing) {
        fitModel();
        return enter(New(handler, uri, element, model, uriHash));
      }
    }
    auto existingElement = existing->GetCacheElement();
    if (existing->Exists() && !(existingElement && existingElement->WasMoved())) {
      if (existingElement)
        existingElement->RegisterInterest(CallbackRef());
      return existing;
    }
    if (existingElement)
      existingElement->Purge();
    fitModel();
    NodeRef made = New(handler, uri, element, model, uriHash);
    CMutexLocker hold(RegistryMutex());
    return enter(made);
  } catch (...) {
    return NullNode();
  }
}

NodeRef KelvraNode::GetNode(const CString& uri, const CString& extensionName) {
  NodeRef node = MakeNode(uri, extensionName);
  if (!node)
    return node;
  if (node->GetInfosetStatus(kImmediateInfoset) == kStatusGood)
    return node;
  node->RequestInfoset(kImmediateInfoset, kPriorityHigh, kLevelUnlimited);
  ExtensionModelRef model = node->GetModel();
  constexpr double kWait = 0.002;
  double start = Tarvo::CSystemTime::Now().Seconds();
  for (;;) {
    if (node->GetInfosetStatus(kImmediateInfoset) == kStatusGood)
      break;
    if (Tarvo::CSystemTime::Now().Seconds() - start > kWait)
      break;
    if (model && model->NeedAuthentication()) {
      if (Tarvo::IsMainThread()) {
        model->Authenticate();
      } else {
        while (model->NeedAuthentication())
          KelvraCommon::WaitAWhile(20, nullptr);
      }
      start = Tarvo::CSystemTime::Now().Seconds();
      continue;
    }
    std::this_thread::yield();
  }
  if (node->GetInfosetStatus(kImmediateInfoset) == kStatusGood)
    return node;
  return NodeRef();
}

void KelvraNode::PrefetchRegistryEntries(uint32_t keyHash) {
  // The index's address is read under the mutex; only the fetch follows.
  CMutexLocker hold(RegistryMutex());
  Registry().Prefetch(keyHash);
}

NodeRef KelvraNode::FindNode(const CString& uri) {
  const CString key = NodeRegistryKey(uri);
  CMutexLocker hold(RegistryMutex());
  KelvraNode* entered = Registry().Find(key);
  return entered ? entered->weak_from_this().lock() : NodeRef();
}

void KelvraNode::RemoveFromNodeCache(const CString& uri) {
  const CString key = NodeRegistryKey(uri);
  CMutexLocker hold(RegistryMutex());
  if (KelvraNode* node = Registry().Take(key))
    node->fRegistered = false;
  NoteRegistryCount();
}

void KelvraNode::ClearNodeCache() {
  CMutexLocker hold(RegistryMutex());
  for (KelvraNode* node : Registry().Nodes())
    node->fRegistered = false;
  Registry().RemoveAll();
  NoteRegistryCount();
}

// Takes no lock, so a caller may hold any (a merge holds its model's).
uint32_t KelvraNode::GetNodeCount() { return gRegisteredCount.load(std::memory_order_relaxed); }

void KelvraNode::GetAllNodes(std::vector<KelvraNode*>& out) {
  CMutexLocker hold(RegistryMutex());
  out = Registry().Nodes();
}

void KelvraNode::ReconnectAllNodes() {
  // The worker threads stop before the registry mutex is taken: a job
  // that waits for the mutex could otherwise never reach its halt.
  CHaltWorkerThreads halt(true);
  std::vector<NodeRef> closed;
  {
    CMutexLocker hold(RegistryMutex());
    std::vector<KelvraNode*> all;
    GetAllNodes(all);
    std::vector<NodeRef> nodes;
    nodes.reserve(all.size());
    for (KelvraNode* node : all)
      if (NodeRef held = node->weak_from_this().lock())
        nodes.push_back(held);
    CacheRelay& relay = GetCacheRelay();
    relay.CloseAll(nodes, closed);
    for (const NodeRef& node : closed) {
      if (!node)
        continue;
      auto old = node->GetCacheElement();
      if (old && old->IsLive())
        if (auto fresh = relay.MakeFreshElement(old))
          node->SetCacheElement(fresh);
    }
  }
  // The nodes are let go after the registry mutex.
}

void KelvraNode::ReplaceCacheElement(boost::shared_ptr<CacheElement> element) {
  {
    boost::detail::spinlock::scoped_lock hold(fElementLock);
    fElement.swap(element);
  }
  // The element replaced goes here, not under the lock.
}

void KelvraNode::SetCacheElement(const boost::shared_ptr<CacheElement>& element) {
  ReplaceCacheElement(element);
  // Keys kept from the names of the element replaced are no longer current.
  NoteSortNameKeyRetired();
}

void KelvraNode::Initialize() {
  RegistryMutex();
  MakeInfosetDescriptions();
  InstallNodeGetters(true);
}

void KelvraNode::Shutdown() {
  InstallNodeGetters(false);
  ReleaseInfosetDescriptions();
  WellKnownNodes released;
  {
    CMutexLocker hold(RegistryMutex());
    std::swap(released, WellKnown());
  }
  ClearNodeCache();
}

// Filter definitions -------------------------------------------------------------------------

namespace {

std::mutex& FiltersMutex() {
  static auto* mutex = new std::mutex();
  return *mutex;
}
std::vector<FilterDescription>& Filters() {
  static auto* filters = new std::vector<FilterDescription>();
  return *filters;
}

} // namespace

void SetFilterDefinitions(const std::vector<FilterDescription>& filters) {
  std::vector<FilterDescription> copy(filters);
  std::lock_guard<std::mutex> hold(FiltersMutex());
  Filters().swap(copy);
}

std::vector<FilterDescription> GetFilterDefinitions() {
  std::lock_guard<std::mutex> hold(FiltersMutex());
  return Filters();
}

// Well-known nodes ---------------------------------------------------------------------------

namespace {

NodeRef WellKnownNode(NodeRef WellKnownNodes::*slot, int32_t location) {
  {
    CMutexLocker hold(RegistryMutex());
    if (NodeRef node = WellKnown().*slot)
      return node;
  }
  // Made outside the mutex (the wait for the Immediate infoset must not
  // hold every other thread's look-up); the first one filled wins.
  NodeRef node = KelvraNode::GetNode(WellKnownLocationNodeUri(location), CString());
  CMutexLocker hold(RegistryMutex());
  NodeRef& kept = WellKnown().*slot;
  if (!kept)
    kept = node;
  return kept;
}

} // namespace

NodeRef KelvraNode::GetComputerNode() { return WellKnownNode(&WellKnownNodes::computer, 3); }
NodeRef KelvraNode::GetHomeNode() { return WellKnownNode(&WellKnownNodes::home, 5); }
NodeRef KelvraNode::GetDesktopNode() { return WellKnownNode(&WellKnownNodes::desktop, 1); }
bool KelvraNode::IsComputerNode() { return IsWellKnownNode(3); }
bool KelvraNode::IsDesktopNode() { return IsWellKnownNode(1); }

bool KelvraNode::IsWellKnownNode(int32_t location) {
  NodeRef WellKnownNodes::*const slot = location == 3 ? &WellKnownNodes::computer : &WellKnownNodes::desktop;
  {
    CMutexLocker hold(RegistryMutex());
    if (const NodeRef& made = WellKnown().*slot)
      return made.get() == this;
  }
  // Not made yet: the look-up that makes it finds the node entered under
  // the key of the location's URI, or makes a new one, so a node entered
  // under another key is not it, and asking about one (a walk asks about
  // each folder it meets) makes nothing.
  const CString uri = WellKnownLocationNodeUri(location);
  ExtensionHandlerRef handler = uri.IsEmpty() ? ExtensionHandlerRef() : FindExtensionHandler(uri);
  const CString canonical = handler ? handler->GetKelvraUriForPath(uri) : CString();
  if (canonical.IsEmpty())
    return false;
  // The key is the URI or the URI in lower case (ASCII): a key that differs
  // from it in more than case is another's, found without the key's own
  // look at the file system.
  CString mine;
  {
    CMutexLocker hold(RegistryMutex());
    mine = fKey;
  }
  CString lowered = canonical;
  lowered.SetLowercaseASCII();
  CString mineLowered = mine;
  mineLowered.SetLowercaseASCII();
  if (mineLowered != lowered || mine != NodeRegistryKey(canonical))
    return false;
  return WellKnownNode(slot, location).get() == this;
}

// Identity and accessors ---------------------------------------------------------------------

boost::shared_ptr<CacheElement> KelvraNode::GetCacheElement() const {
  boost::detail::spinlock::scoped_lock hold(fElementLock);
  return fElement;
}

CString KelvraNode::GetURI() const {
  auto element = GetCacheElement();
  return element ? element->GetPath() : CString();
}

KelvraURI KelvraNode::GetKelvraURI() const {
  auto element = GetCacheElement();
  return element ? KelvraURI(element->GetPath()) : KelvraURI();
}

bool KelvraNode::IsLive() const {
  // Under the pointer's lock: the element stays referenced, and no copy of
  // the pointer is made.
  boost::detail::spinlock::scoped_lock hold(fElementLock);
  return fElement && fElement->IsLive();
}

ExtensionModelRef KelvraNode::GetModel() const {
  auto element = GetCacheElement();
  return element ? element->GetModel() : ExtensionModelRef();
}

CString KelvraNode::GetExtensionName() const { return fHandler ? fHandler->GetName() : CString(); }

bool KelvraNode::IsCollectionFile() const {
  auto element = GetCacheElement();
  return element && element->GetDisplayPath().EndsWithASCII(".collection", true);
}

ZFileSpec KelvraNode::GetFileSpec() const {
  try {
    URL url(GetFileUrl(), 2);
    ZFileSpec spec(url.GetPath());
    ZFileSpec result(spec);
    result.Resolve();
    return result;
  } catch (...) {
    return ZFileSpec();
  }
}

Tarvo::CVolEntry* KelvraNode::GetVolEntry() const {
  try {
    URL url(GetFileUrl(), 2);
    return new Tarvo::CVolEntry(url.GetPath());
  } catch (...) {
    return nullptr;
  }
}

namespace {

/// The item's path, empty when the node has no file URL.
CString ItemPath(const KelvraNode& node) {
  try {
    return URL(node.GetFileUrl(), 2).GetPath();
  } catch (...) {
    return CString();
  }
}

} // namespace

const std::vector<Opener*>& KelvraNode::GetOpeners() {
  // The applications are looked up outside the node's lock: the look-up
  // reads desktop files and may be slow.
  std::vector<Opener*> list;
  CollectOpenersForItem(GetName(), ItemPath(*this), list);
  CMutexLocker hold(fMutex);
  if (!fSeldom)
    fSeldom = std::make_unique<Seldom>();
  fSeldom->openers = std::move(list);
  return fSeldom->openers;
}

Opener* KelvraNode::GetDefaultOpener() {
  const CString path = ItemPath(*this);
  return path.Bytes() != 0 ? GetDefaultOpenerForFile(path) : nullptr;
}

CString KelvraNode::GetCachedMoviePath() {
  auto element = GetCacheElement();
  return element ? element->GetCachedMoviePath() : CString();
}

void KelvraNode::DeleteFolderCacheFiles() {
  if (IsLive())
    GetCacheElement()->RemoveExportedCache();
}

void KelvraNode::ExportCache(int32_t level) {
  if (IsLive())
    GetCacheElement()->ExportCache(level, nullptr, false);
}

// Other nodes ------------------------------------------------------------------------------

NodeRef KelvraNode::GetParent() {
  ExtensionModelRef model = GetModel();
  const CString uri = model ? model->GetParent() : CString();
  return uri.IsEmpty() ? NodeRef() : GetNode(uri, CString());
}

NodeRef KelvraNode::CreateNewContainer(const CString& name) {
  ExtensionModelRef model = GetModel();
  const CString uri = model ? model->CreateNewContainer(name) : CString();
  return uri.IsEmpty() ? NodeRef() : GetNode(uri, CString());
}

NodeRef KelvraNode::GetSearchNode(const SearchSpecification& search) {
  if (!IsLive())
    return NodeRef();
  ExtensionModelRef model = GetModel();
  ExtensionHandlerRef handler = HandlerOfModel(model);
  if (!handler)
    return NodeRef();
  const CString uri = handler->GetKelvraUriForSearch(GetSharedPtr(), search);
  return uri.IsEmpty() ? NodeRef() : GetNode(uri, CString());
}

// Forwarded to the model ---------------------------------------------------------------------

bool KelvraNode::Exists() {
  if (!IsLive())
    return false;
  ExtensionModelRef model = GetModel();
  return model && model->Exists();
}

void KelvraNode::VerifyExternalChanges() {
  if (!IsLive())
    return;
  if (ExtensionModelRef model = GetModel())
    model->VerifyExternalChanges();
}

bool KelvraNode::PhysicalFileExists() {
  if (!IsLive())
    return false;
  ExtensionModelRef model = GetModel();
  return model && model->PhysicalFileExists();
}

CString KelvraNode::GetPhysicalFileName() { return GetModel()->GetPhysicalFileName(); }
bool KelvraNode::SupportsUserSortOrder() { return GetModel()->SupportsUserSortOrder(); }
bool KelvraNode::SetUserSortOrder(const CString& order) {
  return GetModel()->SetUserSortOrder(order);
}
bool KelvraNode::GetUserSortOrder(CString& order) { return GetModel()->GetUserSortOrder(order); }
bool KelvraNode::SupportsContentsXML() { return GetModel()->SupportsContentsXML(); }
bool KelvraNode::GetContentsXML(CString& xml) { return GetModel()->GetContentsXML(xml); }
bool KelvraNode::SupportsFlatView() { return GetModel()->SupportsFlatView(); }
CString KelvraNode::GetDisplayMode() { return GetModel()->GetDisplayMode(); }
CString KelvraNode::GetDisplayPath() { return GetModel()->GetDisplayPath(); }

std::vector<SortCriterion> KelvraNode::GetSortCriteria() {
  return GetModel()->GetSortCriteria();
}
std::vector<FilterDescription> KelvraNode::GetFilterCriteria() {
  return GetModel()->GetFilterCriteria();
}
bool KelvraNode::GetSearchDefinition(SearchDefinition& definition) {
  return GetModel()->GetSearchDefinition(definition);
}
bool KelvraNode::GetSearchDetails(SearchSpecification& search, CString& text) {
  return GetModel()->GetSearchDetails(search, text);
}
void KelvraNode::GetFlatViewCriteria(SearchSpecification& search) {
  GetModel()->GetFlatViewCriteria(search);
}

bool KelvraNode::WouldAcceptDrop(Tarvo::CDrop& drop) {
  if (!IsLive())
    return false;
  ExtensionModelRef model = GetModel();
  return model && model->WouldAcceptDrop(drop);
}

bool KelvraNode::AddToDrag(Tarvo::CDrag& drag) {
  if (!IsLive())
    return false;
  ExtensionModelRef model = GetModel();
  return model && model->AddToDrag(drag);
}

bool KelvraNode::Lock() {
  ExtensionModelRef model = GetModel();
  return model && model->Lock();
}

bool KelvraNode::Unlock() {
  ExtensionModelRef model = GetModel();
  return model && model->Unlock();
}

} // namespace KelvraCore
