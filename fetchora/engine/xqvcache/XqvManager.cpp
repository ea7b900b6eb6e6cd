// XqvManager.cpp - the object cache's entries, lookups, inserts, purges and erases, its facade and blocking adaptor.
#include "fetchora/engine/xqvcache/XqvManager.h"

#include "fetchora/engine/xqvcache/XqvErrors.h"
#include "fetchora/engine/xqvcache/XqvFileManager.h"
#include "fetchora/engine/xqvcache/XqvWorkManager.h"
#include "fetchora/ptplatform/public/includes/PtException.h"
#include "fetchora/ptplatform/public/includes/PtPlatform.h"
#include "fetchora/ptplatform/public/includes/PtSemaphore.h"
#include "fetchora/shell/PtEngineStatics.h"

#include <algorithm>
#include <cerrno>

namespace {

// Answers lookups from memory, then from the cache file, then by queuing a generation. lookup
// makes a placeholder entry and starts the read or generation; insert fills the entry later and
// notifies the receivers gathered on it, while purge, erase and failure take entries out through
// eraseCacheable_L. keyMap_ leads from a key to its entry, recency_ orders loaded entries from
// least to most recently used, and bytesInUse_ sums their sizes. insert and erase take fileLock_
// before they let go of lock_, so file steps follow the order of the memory steps. XqvSerialize
// builds blocking calls on top with pooled receivers.
enum { kMaxSlots = 65536, kMaxGeneration = 32767 };

} // namespace

//===-- Entries ---------------------------------------------------------------===//

void XqvCacheableDescriptor::getReceivers(std::vector<XqvPendingReceiver>& out) {
  // The caller takes the receivers over under lock_ and answers them after releasing it; clearing
  // the list keeps one from being answered twice.
  for (auto& r : receivers)
    out.push_back(std::move(r));
  receivers.clear();
}

void XqvCacheableDescriptor::findReceiver(int id, std::vector<XqvPendingReceiver>& out) {
  // The probe carries the id alone, with an empty key and receiver. equal_range is a binary
  // search, so receivers must be ordered by compare.
  const XqvPendingReceiver probe{id, XqvCacheKey<32>(), PtSmartPointer<XqvCacheableReceiver>()};
  auto range = std::equal_range(receivers.begin(), receivers.end(), probe, compare);
  for (auto it = range.first; it != range.second; ++it)
    out.push_back(std::move(*it));
  receivers.erase(range.first, range.second);
}

//===-- Construction ------------------------------------------------------------===//

XqvManager::XqvManager(const std::u16string& path, const XqvConfig& config,
                       const PtSmartPointer<XqvFactoryManager>& factories)
    : context_(config.context), borrow_(std::max(config.borrowAllowance, 0)), limit_(std::max(config.memoryLimit, 0)),
      factories_(factories ? factories : PtSmartPointer<XqvFactoryManager>(new XqvFactoryManager)) {
  // An empty path gives a cache in memory only: store_ stays null, which the other methods test,
  // and the platform layer is not started.
  if (path.empty())
    return;
  PtConfig platform;
  platform.useAsyncFileIo = true;
  PtPlatformInit(platform);
  platformStarted_ = true;
  try {
    store_ = std::make_unique<XqvFileManager>(path, config.minimumAllocation, this, factories_);
  } catch (...) {
    // A constructor that throws gets no destructor call, so the platform layer started above is
    // stopped here.
    PtPlatformUninit();
    throw;
  }
}

XqvManager::~XqvManager() {
  // Generations still queued go; those running end before the manager does.
  std::vector<int> generating;
  {
    PtMutexLocker lock(lock_);
    for (const XqvCacheableDescriptor& d : table_)
      if (d.state == XqvCacheableDescriptor::kGenerating)
        generating.push_back(d.id());
  }
  // Dropping a queued request destroys it, which calls workEnded. A running request is no longer
  // in the queue and is left to finish.
  for (int id : generating)
    XqvWorkManager::KillRequest(id);
  {
    std::unique_lock<std::mutex> lock(workLock_);
    // A running generation still calls insert or failedGeneration on this manager, so lock_ must
    // be free during this wait. work_ counts request objects from construction to destruction.
    workDone_.wait(lock, [this] { return work_ == 0; });
  }
  // Closing the store waits for its I/O, so it must come before the platform layer that serves
  // this I/O is stopped.
  store_.reset();
  if (platformStarted_)
    PtPlatformUninit();
}

void XqvManager::workStarted() {
  std::lock_guard<std::mutex> lock(workLock_);
  ++work_;
}

void XqvManager::workEnded() {
  std::lock_guard<std::mutex> lock(workLock_);
  // Notified with workLock_ held, so the destructor's wait cannot return, and workDone_ be
  // destroyed, before notify_all is done.
  if (--work_ == 0)
    workDone_.notify_all();
}

//===-- Internal steps (manager's lock held) -----------------------------------===//

XqvCacheableDescriptor* XqvManager::lookupById_L(int id) {
  // The low 16 bits of an id are its slot: 0x00030005 gives slot 5. The rest is not compared, so
  // an outdated id finds whatever entry has the slot now; findReceiver compares the whole id.
  const int slot = id & 0xFFFF;
  if (table_.empty() || slot >= int(table_.size()))
    return nullptr;
  return &table_[size_t(slot)];
}

XqvCacheableDescriptor* XqvManager::lookupByKey_L(const XqvCacheKey<32>& key) {
  auto found = keyMap_.find(key);
  return found == keyMap_.end() ? nullptr : lookupById_L(found->second);
}

// Records the key at once, so that later lookups join this entry instead of starting work of their
// own. The key must not be in keyMap_ yet. The generation steps from 0 to 1 and from 32767 back to
// 1 (32767 % 32767 + 1), so a reused slot gets a new id and 0 is left to mean that the table is
// full.
int XqvManager::makePlaceholder_L(const XqvCacheKey<32>& key) {
  int slot;
  if (!freeSlots_.empty()) {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    // 65536 slots use up the 16 bits that lookupById_L takes from an id.
    if (table_.size() >= size_t(kMaxSlots))
      return 0;
    table_.emplace_back();
    slot = int(table_.size()) - 1;
  }
  XqvCacheableDescriptor& d = table_[size_t(slot)];
  d.key = key;
  d.state = XqvCacheableDescriptor::kCreated;
  d.slot = slot;
  // Generations run 1 to 32767, so ids stay positive.
  d.generation = d.generation % kMaxGeneration + 1;
  keyMap_[key] = d.id();
  return d.id();
}

// Frees the entry in memory whatever its state and leaves the file alone. The receivers go to the
// caller, who must answer them once lock_ is released.
void XqvManager::eraseCacheable_L(const XqvCacheKey<32>& key, std::vector<XqvPendingReceiver>& out) {
  XqvCacheableDescriptor* d = lookupByKey_L(key);
  if (!d)
    return;
  // If the request is already running, KillRequest finds nothing; insert later refuses its object
  // because the id no longer matches an entry.
  if (d->state == XqvCacheableDescriptor::kGenerating)
    XqvWorkManager::KillRequest(d->id());
  d->getReceivers(out);
  PtSmartPointer<XqvCacheable> object = std::move(d->object);
  d->object = 0;
  const bool loaded = d->state == XqvCacheableDescriptor::kLoaded;
  d->state = XqvCacheableDescriptor::kFree;
  keyMap_.erase(key);
  // The slot keeps its generation number, from which makePlaceholder_L derives the next id.
  freeSlots_.push_back(d->slot);
  if (loaded && object) {
    recency_.erase(d->recency);
    // insert added the same size(), so an object's size must not change while it is loaded.
    bytesInUse_ -= object->size();
  }
}

void XqvManager::purgeBorrowToGrow_L() {
  // Nothing is purged until the allowance is used up too, and then memory shrinks to the limit
  // itself. With a limit of 1000 and an allowance of 200, 1200 bytes stay, while 1201 are purged
  // down to 1000 or less. The 64-bit sum cannot overflow.
  if (int64_t(bytesInUse_) <= int64_t(limit_) + borrow_)
    return;
  std::vector<XqvPendingReceiver> dropped; // loaded entries have none
  // The front is the least recently used entry. An object above the limit goes as well, even one
  // just inserted: in the example above, an insert of 1500 bytes empties the memory.
  while (bytesInUse_ > limit_ && !recency_.empty()) {
    const XqvCacheKey<32> key = recency_.front();
    eraseCacheable_L(key, dropped);
    ++counters_.purges;
  }
}

//===-- Reporting (no lock held) -------------------------------------------------===//

void XqvManager::notifyReceivers_(std::vector<XqvPendingReceiver>& receivers,
                                  const PtSmartPointer<XqvCacheable>& object) {
  // A receiver may call back into the cache, which is why the locks are released first.
  for (auto& r : receivers)
    r.receiver->notify(r.id, r.key, object);
  receivers.clear();
}

void XqvManager::cancelReceivers_(std::vector<XqvPendingReceiver>& receivers) {
  for (auto& r : receivers)
    r.receiver->cancelled(r.id, r.key);
  receivers.clear();
}

void XqvManager::failedReceivers_(std::vector<XqvPendingReceiver>& receivers, const PtException& error) {
  for (auto& r : receivers)
    r.receiver->failed(r.id, r.key, error);
  receivers.clear();
}

//===-- Operations ----------------------------------------------------------------===//

int XqvManager::find(const XqvCacheKey<32>& key, const PtSmartPointer<XqvCacheableReceiver>& receiver) {
  // Without a secondary key and type nothing can be generated, so a key found neither in memory
  // nor in the file gives 0.
  return lookup(key, nullptr, nullptr, receiver);
}

int XqvManager::findCreate(const XqvCacheKey<32>& key, const XqvCacheKey<16>& secondary, const std::string& type,
                           const PtSmartPointer<XqvCacheableReceiver>& receiver) {
  return lookup(key, &secondary, &type, receiver);
}

// Returns the entry's id, or 0 when no entry was found or made; the receiver is then not kept and
// gets no call. A nonzero id may come back after the receiver was answered, since a loaded object
// and a read that fails to start are reported before the return.
int XqvManager::lookup(const XqvCacheKey<32>& key, const XqvCacheKey<16>* secondary, const std::string* type,
                       const PtSmartPointer<XqvCacheableReceiver>& receiver) {
  lock_.lock();
  if (XqvCacheableDescriptor* d = lookupByKey_L(key)) {
    const int id = d->id();
    ++counters_.found;
    if (d->state == XqvCacheableDescriptor::kLoaded) {
      // splice moves the node to the most recent end and leaves d->recency valid.
      recency_.splice(recency_.end(), recency_, d->recency);
      // This reference keeps the object alive after lock_ is released, when a purge may drop the
      // entry.
      PtSmartPointer<XqvCacheable> object = d->object;
      lock_.unlock();
      if (receiver)
        receiver->notify(id, key, object);
      return id;
    }
    // A read or generation is already under way or about to start, so the receiver just joins it,
    // under the same id as the others.
    if (receiver)
      d->receivers.push_back({id, key, receiver});
    if (d->state == XqvCacheableDescriptor::kGenerating)
      XqvWorkManager::Adjust(id, 2);
    lock_.unlock();
    return id;
  }

  // Without a store no key counts as recorded, and findCreate goes straight to generation.
  fileLock_.lock();
  const bool recorded = store_ && store_->existsInFile(key);
  if (!recorded && !(secondary && type)) {
    ++counters_.missed;
    fileLock_.unlock();
    lock_.unlock();
    return 0;
  }

  PtSmartPointer<XqvCacheableFactory> factory;
  if (!recorded) {
    // The factory is found before an entry exists, so a missing one leaves
    // nothing pending.
    try {
      factory = factories_->find(*type);
    } catch (...) {
      fileLock_.unlock();
      lock_.unlock();
      throw;
    }
  }
  // lock_ has been held since the key was looked up, so no other thread can have added an entry
  // for it.
  const int id = makePlaceholder_L(key);
  if (id == 0) { // the entry table is full
    fileLock_.unlock();
    lock_.unlock();
    return 0;
  }
  XqvCacheableDescriptor* d = lookupById_L(id);
  if (receiver)
    d->receivers.push_back({id, key, receiver});

  if (!recorded) {
    d->state = XqvCacheableDescriptor::kGenerating;
    ++counters_.generations;
    lock_.unlock();
    XqvWorkManager::Post(XqvWorkRequestGenerate::Create(this, factory, key, *secondary, id, context_), 1);
    fileLock_.unlock();
    return id;
  }

  d->state = XqvCacheableDescriptor::kReading;
  std::vector<XqvPendingReceiver> failing;
  try {
    // This only starts the read. The entry and its receiver are in place beforehand because the
    // result comes back under this id.
    store_->findInFile(key, id);
    ++counters_.reads;
  } catch (const PtException& error) {
    // The placeholder has to go, or later lookups would join an entry that nothing will fill.
    eraseCacheable_L(key, failing);
    lock_.unlock();
    fileLock_.unlock();
    failedReceivers_(failing, error);
    return id;
  }
  lock_.unlock();
  fileLock_.unlock();
  return id;
}

void XqvManager::insert(const XqvCacheKey<32>& key, const XqvCacheKey<16>& secondary,
                        const PtSmartPointer<XqvCacheable>& object, int id) {
  if (!object)
    return;
  std::vector<XqvPendingReceiver> receivers;
  lock_.lock();
  // 1.
  XqvCacheableDescriptor* d = lookupByKey_L(key);
  if (d) {
    // An id of 0 marks a user's insert, which may fill an entry in any state. Another id must be
    // the entry's own; otherwise the object was made for an earlier entry of this key, whose
    // receivers were handed over when it was erased.
    if (id != 0 && id != d->id()) {
      lock_.unlock();
      return;
    }
  } else {
    // A nonzero id without an entry means that the entry was erased while the work ran. With id 0
    // a new entry is made, or the object is not cached if the table is full.
    if (id != 0 || (id = makePlaceholder_L(key)) == 0) {
      lock_.unlock();
      return;
    }
    d = lookupById_L(id);
  }
  id = d->id();
  // 2.
  if (!object->verify()) {
    eraseCacheable_L(key, receivers);
    lock_.unlock();
    failedReceivers_(receivers, XqvExCachableNotVerified(PT_WHERE, nullptr));
    return;
  }
  // 3. A user's insert over a loaded object replaces it.
  if (d->state == XqvCacheableDescriptor::kLoaded && d->object) {
    // Otherwise the key would stand in recency_ twice and the old size would stay in the sum. The
    // entry keeps its slot and id.
    recency_.erase(d->recency);
    bytesInUse_ -= d->object->size();
  }
  d->object = object;
  d->getReceivers(receivers);
  d->recency = recency_.insert(recency_.end(), key);
  bytesInUse_ += object->size();
  ++counters_.inserts;
  d->state = XqvCacheableDescriptor::kLoaded;
  // The purge may drop this very entry, so d is not used after it. The object itself lives on
  // through the caller's reference.
  purgeBorrowToGrow_L();
  // 4.
  fileLock_.lock();
  const bool recorded = !store_ || store_->existsInFile(key);
  // fileLock_ is already held here. An erase of this key passes the two locks in the same order
  // and so reaches the file after this insert.
  lock_.unlock();
  // 5.
  if (!recorded) {
    PtSmartPointer<XqvBuffer> encoded = object->encode(false);
    if (!encoded) {
      lock_.lock();
      eraseCacheable_L(key, receivers);
      lock_.unlock();
      fileLock_.unlock();
      failedReceivers_(receivers, XqvExCachableNotVerified(PT_WHERE, nullptr));
      return;
    }
    try {
      // insertIntoFile writes a recorded entry, so the key must first have its header slot and
      // data space.
      store_->insertIntoHash(key, secondary, object->type(), encoded->count());
      store_->insertIntoFile(key, encoded->count(), encoded->bytes());
    } catch (const PtExSystem& error) {
      fileLock_.unlock();
      failedReceivers_(receivers, error);
      return;
    }
  }
  // 6.
  fileLock_.unlock();
  // The receivers get the object directly, even if the purge has already dropped the entry.
  notifyReceivers_(receivers, object);
}

void XqvManager::erase(const XqvCacheKey<32>& key) {
  std::vector<XqvPendingReceiver> receivers;
  lock_.lock();
  eraseCacheable_L(key, receivers);
  ++counters_.erases;
  fileLock_.lock();
  lock_.unlock();
  int h = 0, d = 0, a = 0;
  // eraseFromHash gives false for an unrecorded key and also for an entry still being written,
  // whose erase the store carries out when the write ends.
  if (store_ && store_->eraseFromHash(key, &h, &d, &a)) {
    try {
      store_->eraseFromFile(h, d, a);
    } catch (const PtExSystem& error) {
      fileLock_.unlock();
      // The receivers hear of the file error in place of the cancellation, not in addition to it.
      failedReceivers_(receivers, error);
      return;
    }
  }
  fileLock_.unlock();
  cancelReceivers_(receivers);
}

// Lookups that joined one entry share its id, so this cancels them together. The entry stays, and
// its read or generation goes on, a queued generation at the lowest priority. For a loaded entry
// or an outdated id nothing happens.
void XqvManager::cancel(int id) {
  std::vector<XqvPendingReceiver> receivers;
  lock_.lock();
  if (XqvCacheableDescriptor* d = lookupById_L(id)) {
    if (d->state == XqvCacheableDescriptor::kGenerating)
      XqvWorkManager::Adjust(id, 0);
    d->findReceiver(id, receivers);
  }
  lock_.unlock();
  cancelReceivers_(receivers);
}

bool XqvManager::isCached(const XqvCacheKey<32>& key) {
  bool found;
  {
    PtMutexLocker lock(lock_);
    // keyMap_ holds a key from its placeholder on, so an entry still being read or generated
    // counts as cached.
    found = keyMap_.count(key) != 0;
  }
  return found || (store_ && store_->existsInFile(key));
}

void XqvManager::findPrimaryKeys(const XqvCacheKey<16>& secondary, std::vector<XqvCacheKey<32>>& keys) {
  if (store_)
    store_->findKeys(secondary, keys);
  else
    keys.clear();
}

void XqvManager::failedGeneration(const XqvCacheKey<32>& key, const PtException& error, int id) {
  std::vector<XqvPendingReceiver> receivers;
  lock_.lock();
  XqvCacheableDescriptor* d = lookupByKey_L(key);
  // A nonzero id must match the present entry, so that a late failure leaves a newer one alone; 0
  // matches whatever entry holds the key.
  if (d && (id == 0 || d->id() == id))
    eraseCacheable_L(key, receivers);
  lock_.unlock();
  failedReceivers_(receivers, error);
}

XqvManager::Counters XqvManager::counters() {
  PtMutexLocker lock(lock_);
  return counters_;
}

int XqvManager::bytesInUse() {
  PtMutexLocker lock(lock_);
  return bytesInUse_;
}

//===-- Facade ----------------------------------------------------------------===//

int Xqv::find(const XqvCacheKey<32>& key, XqvCacheableReceiver* receiver) {
  return manager_->find(key, PtSmartPointer<XqvCacheableReceiver>(receiver));
}

int Xqv::findCreate(const XqvCacheKey<32>& key, const XqvCacheKey<16>& secondary, const std::string& type,
                    XqvCacheableReceiver* receiver) {
  return manager_->findCreate(key, secondary, type, PtSmartPointer<XqvCacheableReceiver>(receiver));
}

void Xqv::insert(const XqvCacheKey<32>& key, const XqvCacheKey<16>& secondary, XqvCacheable* object) {
  // The id 0 marks this as a user's insert rather than the result of a read or generation.
  manager_->insert(key, secondary, PtSmartPointer<XqvCacheable>(object), 0);
}

void Xqv::erase(const XqvCacheKey<32>& key) { manager_->erase(key); }
void Xqv::cancel(int id) { manager_->cancel(id); }
bool Xqv::isCached(const XqvCacheKey<32>& key) { return manager_->isCached(key); }
void Xqv::findPrimaryKeys(const XqvCacheKey<16>& secondary, std::vector<XqvCacheKey<32>>& keys) {
  manager_->findPrimaryKeys(secondary, keys);
}

//===-- Blocking adaptor -----------------------------------------------------------===//

// One of four pooled receivers that turn a cache answer into a wake-up.
class XqvSerializeReceiver : public XqvCacheableReceiver {
public:
  explicit XqvSerializeReceiver(int index) : index_(index) {}

  void notify(int id, const XqvCacheKey<32>&, const PtSmartPointer<XqvCacheable>& object) override {
    // The object is stored before the post, which releases the waiting thread. For a loaded object
    // this runs inside find, before wait; the semaphore keeps the post until then.
    object_ = object;
    id_ = id;
    semaphore_.post();
  }
  void cancelled(int id, const XqvCacheKey<32>&) override {
    id_ = id;
    semaphore_.post();
  }
  void failed(int id, const XqvCacheKey<32>&, const PtException& error) override {
    // The waiting thread gets no exception, just a null object; the error is posted when
    // AppGlobalEx_ is set.
    if (AppGlobalEx_)
      PtException::Post(error);
    id_ = id;
    semaphore_.post();
  }

  // Waits until one of the four is free and takes the lowest.
  static XqvSerializeReceiver* alloc();
  static void free(XqvSerializeReceiver* receiver);

  void wait() { semaphore_.wait(); }
  PtSmartPointer<XqvCacheable> take() { return std::move(object_); }

private:
  int index_;
  int id_ = 0;
  PtSemaphore semaphore_{0};
  PtSmartPointer<XqvCacheable> object_;
};

namespace {
std::condition_variable_any& ReceiverFreed() {
  // Never destroyed, so threads still running at process exit can use it.
  static auto* condition = new std::condition_variable_any;
  return *condition;
}
} // namespace

XqvSerializeReceiver* XqvSerializeReceiver::alloc() {
  std::unique_lock<PtMutex> lock(XqvSerializeReceiverStatics::g_Lock_);
  auto& free = XqvSerializeReceiverStatics::g_InUse_; // a set bit marks a free receiver
  ReceiverFreed().wait(lock, [&free] { return free.any(); });
  int index = 0;
  // The wait above ensures that a bit is set, so the scan ends.
  while (!free.test(size_t(index)))
    ++index;
  XqvSerializeReceiver*& slot = XqvSerializeReceiverStatics::g_Slots_[index];
  // Made on first use. The facade wraps the receiver in a counted pointer, which could delete it
  // on release if the pool held no reference.
  if (!slot) {
    slot = new XqvSerializeReceiver(index);
    slot->incRefCount(); // the pool's own reference, kept for the process
  }
  free.reset(size_t(index));
  return slot;
}

void XqvSerializeReceiver::free(XqvSerializeReceiver* receiver) {
  {
    std::lock_guard<PtMutex> lock(XqvSerializeReceiverStatics::g_Lock_);
    // Cleared before the bit is set, so the next user starts with a null object, which is what a
    // cancelled or failed lookup returns.
    receiver->object_ = 0;
    XqvSerializeReceiverStatics::g_InUse_.set(size_t(receiver->index_));
  }
  ReceiverFreed().notify_one();
}

const PtSmartPointer<XqvCacheable>& XqvSerialize::find(const XqvCacheKey<32>& key) {
  // With four receivers in use, a fifth caller blocks here even if its object is loaded.
  XqvSerializeReceiver* receiver = XqvSerializeReceiver::alloc();
  try {
    if (cache_->find(key, receiver) != 0) {
      receiver->wait();
      result_ = receiver->take();
    }
  } catch (...) {
    XqvSerializeReceiver::free(receiver);
    throw;
  }
  XqvSerializeReceiver::free(receiver);
  return result_;
}

const PtSmartPointer<XqvCacheable>& XqvSerialize::findCreate(const XqvCacheKey<32>& key,
                                                             const XqvCacheKey<16>& secondary,
                                                             const std::string& type) {
  XqvSerializeReceiver* receiver = XqvSerializeReceiver::alloc();
  try {
    // With 0 no answer will come, and wait would block for good. A generation needs a running
    // worker, so before XqvWorkManager::Startup the wait lasts until workers are started.
    if (cache_->findCreate(key, secondary, type, receiver) != 0) {
      receiver->wait();
      result_ = receiver->take();
    } else {
      // Without this the caller would see the object of an earlier call.
      result_ = 0;
    }
  } catch (...) {
    XqvSerializeReceiver::free(receiver);
    throw;
  }
  XqvSerializeReceiver::free(receiver);
  // The reference is to result_, which a later call on this adaptor may overwrite.
  return result_;
}
