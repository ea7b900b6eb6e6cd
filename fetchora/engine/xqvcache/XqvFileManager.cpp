// XqvFileManager.cpp - the cache file: loading, slot and space allocation, and the asynchronous writes and reads.
#include "fetchora/engine/xqvcache/XqvFileManager.h"

#include "fetchora/engine/xqvcache/XqvCacheable.h"
#include "fetchora/engine/xqvcache/XqvErrors.h"
#include "fetchora/engine/xqvcache/XqvManager.h"
#include "fetchora/ptplatform/public/includes/PtException.h"
#include "fetchora/ptplatform/public/includes/PtSemaphore.h"
#include "fetchora/shell/PtEngineStatics.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

using namespace XqvCacheFile;

namespace {

// Keeps cache entries in one file, through an in-memory index of keys, header slots and free
// blocks and through asynchronous requests whose receivers carry each operation on. insertIntoHash
// reserves an entry, insertIntoFile writes its data, and the header follows only after the data
// write has succeeded. Reads hand their result to the manager, and an erase that meets a running
// write is put off until that write lets it proceed. The index is guarded by lock_, which callers
// of the methods ending in _L must already hold.
void XqvFileManagerPost(const PtException& error) {
  // Receivers have no caller to throw to, so their errors are posted; while AppGlobalEx_ is unset
  // they are dropped.
  if (AppGlobalEx_)
    PtException::Post(error);
}

// Allocated once and never freed, so a receiver released during program exit can still signal it.
// The _any variant is needed because the lock is a PtMutex, not a std::mutex.
std::condition_variable_any& IdleCondition() {
  static auto* condition = new std::condition_variable_any;
  return *condition;
}

// Writes a new empty cache file under a temporary name beside path and
// renames it over path.
void MakeEmptyFile(const QByteArray& path) {
  // mkstemp replaces the X's in place, so temporary afterwards holds the real name that rename and
  // unlink need. Lying beside path, it can be renamed without crossing file systems.
  QByteArray temporary = path + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0)
    throw PtExSystem(errno, PT_WHERE, nullptr);
  unsigned char header[kFileHeaderSize];
  MakeFileHeader(header);
  int error = 0;
  // A short write may leave errno at 0; EIO then stands in, so that the failure is not taken for
  // success.
  if (::write(fd, header, sizeof header) != ssize_t(sizeof header))
    error = errno ? errno : EIO;
  // Flushed before the rename, so that path does not come to name a file whose header has yet to
  // reach the disk.
  if (!error && ::fsync(fd) != 0)
    error = errno;
  if (::close(fd) != 0 && !error)
    error = errno;
  if (!error && ::rename(temporary.constData(), path.constData()) != 0)
    error = errno;
  if (error) {
    ::unlink(temporary.constData());
    throw PtExSystem(error, PT_WHERE, nullptr);
  }
}

// Waits for one read of the loader.
class SyncRead : public PtIoNotify {
public:
  void completed(PtIoRequest*, int bytes) override { finish(bytes); }
  void cancelled(PtIoRequest*) override { finish(-1); }
  void failed(PtIoRequest*, const PtExSystem&) override { finish(-1); }
  int wait() {
    done_.wait();
    return bytes_;
  }

private:
  void finish(int bytes) {
    // Stored before the post, so the waiting thread finds the count when it wakes.
    bytes_ = bytes;
    done_.post();
  }
  int bytes_ = -1;
  PtSemaphore done_{0};
};

// Turns an asynchronous read into a blocking one for load. Failure and cancellation arrive as -1
// and a short read as a smaller count, so the one comparison with length catches them all; out is
// written only after a full read.
bool ReadNow(const PtSmartPointer<PtIoDeviceFile>& device, int64_t offset, int length, unsigned char* out) {
  PtSmartPointer<SyncRead> notify(new SyncRead);
  PtSmartPointer<PtIoRequest> request = PtIoRequest::Create(notify.get(), length, PtIoRequest::PriorityHigh);
  request->offset = offset;
  device->read(request);
  if (notify->wait() != length)
    return false;
  std::memcpy(out, request->data, size_t(length));
  return true;
}

//===-- Completion receivers ----------------------------------------------------===//

class XqvFileWriteExtentHeaderReceiver : public XqvFileReceiverBase {
public:
  explicit XqvFileWriteExtentHeaderReceiver(const XqvCacheKey<32>& key) : key_(key) {}
  void completed(PtIoRequest*, int) override {}
  void failed(PtIoRequest*, const PtExSystem& error) override {
    XqvFileManagerPost(XqvExFileWriteExtentHeader(PT_WHERE, &error));
  }

private:
  XqvCacheKey<32> key_;
};

// Finishes the write of a new extent. The store is told first, which releases the entry headers
// deferred for that extent; then the header of the preceding extent is rewritten so that the chain
// on disk reaches the new one.
class XqvFileWriteExtentReceiver : public XqvFileReceiverBase {
public:
  XqvFileWriteExtentReceiver(XqvFileManager* store, const XqvCacheKey<32>& key, int offset, int previousOffset,
                             const unsigned char previousHeader[kExtentHeaderSize])
      : store_(store), key_(key), offset_(offset), previousOffset_(previousOffset) {
    // Copied because the caller's array is a local of findEntryHeader_L, gone by the time the
    // write completes.
    std::memcpy(previousHeader_, previousHeader, kExtentHeaderSize);
  }
  void completed(PtIoRequest*, int bytes) override {
    if (bytes != kExtentSize) {
      fail(PtExSystem(EIO, PT_WHERE, nullptr));
      return;
    }
    store_->extentWritten(offset_, true);
    // A negative offset means there was no earlier extent, hence no link to write.
    if (previousOffset_ < 0)
      return;
    // Only now may the chain point to the new extent.
    PtSmartPointer<PtIoRequest> link =
        PtIoRequest::Create(new XqvFileWriteExtentHeaderReceiver(key_), kExtentHeaderSize, PtIoRequest::PriorityNormal);
    std::memcpy(link->data, previousHeader_, kExtentHeaderSize);
    link->offset = previousOffset_;
    try {
      store_->device()->write(link);
    } catch (const PtExSystem& error) {
      XqvFileManagerPost(XqvExFileWriteExtentHeader(PT_WHERE, &error));
    }
  }
  void failed(PtIoRequest*, const PtExSystem& error) override { fail(error); }

private:
  void fail(const PtExSystem& error) {
    XqvFileManagerPost(XqvExFileWriteExtent(PT_WHERE, &error));
    store_->extentWritten(offset_, false);
  }
  XqvFileManager* store_;
  XqvCacheKey<32> key_;
  int offset_;
  int previousOffset_;
  unsigned char previousHeader_[kExtentHeaderSize];
};

// Ends the write phase of an entry whether or not its header was written: pendingErase with done
// set clears writeInProgress and carries out an erase that arrived meanwhile.
class XqvFileWriteEntryHeaderReceiver : public XqvFileReceiverBase {
public:
  XqvFileWriteEntryHeaderReceiver(XqvFileManager* store, const XqvCacheKey<32>& key) : store_(store), key_(key) {}
  void completed(PtIoRequest*, int bytes) override {
    store_->pendingErase(key_, true);
    if (bytes != kEntryHeaderSize)
      XqvFileManagerPost(XqvExFileWriteEntryHeader(PT_WHERE, nullptr));
  }
  void failed(PtIoRequest*, const PtExSystem& error) override {
    store_->pendingErase(key_, true);
    XqvFileManagerPost(XqvExFileWriteEntryHeader(PT_WHERE, &error));
  }

private:
  XqvFileManager* store_;
  XqvCacheKey<32> key_;
};

class XqvFileWriteEntryReceiver : public XqvFileReceiverBase {
public:
  XqvFileWriteEntryReceiver(XqvFileManager* store, const XqvCacheKey<32>& key, int headerOffset, int allocated,
                            const EntryHeader& header)
      : store_(store), key_(key), headerOffset_(headerOffset), allocated_(allocated), header_(header) {}
  void completed(PtIoRequest*, int bytes) override {
    if (bytes != allocated_) {
      fail(PtExSystem(EIO, PT_WHERE, nullptr));
      return;
    }
    // done is false because the header write is still to come, so writeInProgress stays set. If an
    // erase was waiting it is carried out here, and the header is not written.
    const bool erased = store_->pendingErase(key_, false);
    // Comes after pendingErase, so that reads queued for an entry just erased are failed instead
    // of started.
    store_->dataWritten(key_, !erased);
    if (!erased)
      store_->writeEntryHeader(key_, headerOffset_, header_);
  }
  void failed(PtIoRequest*, const PtExSystem& error) override { fail(error); }

private:
  // No header write will follow, so done is true and the write phase ends; dataWritten then fails
  // the reads queued for the key.
  void fail(const PtExSystem& error) {
    store_->pendingErase(key_, true);
    store_->dataWritten(key_, false);
    XqvFileManagerPost(XqvExFileWriteEntry(PT_WHERE, &error));
  }
  XqvFileManager* store_;
  XqvCacheKey<32> key_;
  int headerOffset_;
  int allocated_;
  EntryHeader header_;
};

class XqvFileReadEntryReceiver : public XqvFileReceiverBase {
public:
  XqvFileReadEntryReceiver(XqvManager* manager, const PtSmartPointer<XqvCacheableFactory>& factory,
                           const XqvCacheKey<32>& key, const XqvCacheKey<16>& secondary, const std::string& type,
                           int id, int length)
      : manager_(manager), factory_(factory), key_(key), secondary_(secondary), type_(type), id_(id),
        length_(length) {}
  void completed(PtIoRequest* request, int bytes) override {
    // An exception of the factory is caught here and passed on as the nested error, so the request
    // behind id_ still gets an answer.
    try {
      PtSmartPointer<XqvCacheable> object;
      // A short read never reaches the factory: object stays null and the request is reported as
      // failed.
      if (bytes == length_) {
        PtSmartPointer<XqvBuffer> buffer = XqvBuffer::Create(bytes, request->data);
        if (buffer)
          object = factory_->create(key_, buffer);
      }
      if (object)
        manager_->insert(key_, secondary_, object, id_);
      else
        manager_->failedGeneration(key_, XqvExFileReadEntry(PT_WHERE, nullptr), id_);
    } catch (const PtException& error) {
      manager_->failedGeneration(key_, XqvExFileReadEntry(PT_WHERE, &error), id_);
    }
  }
  void failed(PtIoRequest*, const PtExSystem& error) override {
    manager_->failedGeneration(key_, XqvExFileReadEntry(PT_WHERE, &error), id_);
  }

private:
  XqvManager* manager_;
  PtSmartPointer<XqvCacheableFactory> factory_;
  XqvCacheKey<32> key_;
  XqvCacheKey<16> secondary_;
  std::string type_;
  int id_;
  int length_;
};

class XqvFileDeleteEntryReceiver : public XqvFileReceiverBase {
public:
  XqvFileDeleteEntryReceiver(XqvFileManager* store, int headerOffset, int dataOffset, int allocated)
      : store_(store), headerOffset_(headerOffset), dataOffset_(dataOffset), allocated_(allocated) {}
  // Slot and space become reusable only once the zeroed header is completely written; otherwise a
  // new entry could take them while the old header still stood on disk.
  void completed(PtIoRequest*, int bytes) override {
    if (bytes == kEntryHeaderSize)
      store_->freeEntry(headerOffset_, dataOffset_, allocated_);
    else
      XqvFileManagerPost(XqvExFileReadEntry(PT_WHERE, nullptr));
  }
  // The slot and the space are then never reused.
  void failed(PtIoRequest*, const PtExSystem& error) override { XqvFileManagerPost(XqvExFileReadEntry(PT_WHERE, &error)); }

private:
  XqvFileManager* store_;
  int headerOffset_;
  int dataOffset_;
  int allocated_;
};

} // namespace

//===-- XqvFileReceiverBase -----------------------------------------------------===//

std::atomic<int> XqvFileReceiverBase::g_IOPending{0};
bool XqvFileReceiverBase::g_IOWait = false;

// Counts receiver objects, not requests: the count rises on construction and falls on destruction,
// so a receiver is still counted while its callback runs.
XqvFileReceiverBase::XqvFileReceiverBase() { ++g_IOPending; }

XqvFileReceiverBase::~XqvFileReceiverBase() {
  if (--g_IOPending == 0) {
    // Taking the mutex prevents a lost wake-up: a waiter that has just seen a count above 0 holds
    // it until wait releases it, so the notification cannot fall between its test and its sleep.
    std::lock_guard<PtMutex> lock(XqvFileReceiverBaseStatics::g_IOMutex);
    g_IOWait = false;
    IdleCondition().notify_all();
  }
}

void XqvFileReceiverBase::WaitForIdle() {
  std::unique_lock<PtMutex> lock(XqvFileReceiverBaseStatics::g_IOMutex);
  // Tested again after each wake-up, since wait may return spuriously or new receivers may have
  // been made meanwhile.
  while (g_IOPending.load() != 0) {
    g_IOWait = true;
    IdleCondition().wait(lock);
  }
}

//===-- Opening and closing -------------------------------------------------------===//

XqvFileManager::XqvFileManager(const std::u16string& path, int minimumAllocation, XqvManager* manager,
                               const PtSmartPointer<XqvFactoryManager>& factories)
    : minimumAllocation_(std::max(minimumAllocation, 1)), manager_(manager), factories_(factories) {
  load(path);
}

XqvFileManager::~XqvFileManager() {
  // Must come first: receivers hold plain pointers to this object and use its index and device_
  // when they complete.
  XqvFileReceiverBase::WaitForIdle();
  device_ = 0;
}

void XqvFileManager::load(const std::u16string& path) {
  const QByteArray local = QFile::encodeName(QString::fromStdU16String(path));
  if (path.empty() || path.size() > 255)
    throw PtExSystem(ENAMETOOLONG, PT_WHERE, nullptr);
  if (::access(local.constData(), F_OK) != 0)
    MakeEmptyFile(local);
  const auto* name = reinterpret_cast<const unsigned short*>(path.c_str());
  device_ = PtIoDeviceFile::Create(name, PtIoDeviceFile::ReadWrite);

  Contents contents;
  const PtSmartPointer<PtIoDeviceFile> device = device_;
  const Reader reader = [&device](int64_t offset, int length, unsigned char* out) {
    return ReadNow(device, offset, length, out);
  };
  // An unreadable cache file is not repaired. The error is posted and an empty file takes its
  // place, so the cache starts again without entries.
  if (!Read(device_->getSize(), reader, contents, nullptr)) {
    XqvFileManagerPost(XqvExCacheFileCorrupt(PT_WHERE, nullptr));
    device_ = 0;
    MakeEmptyFile(local);
    device_ = PtIoDeviceFile::Create(name, PtIoDeviceFile::ReadWrite);
    // Drops whatever Read had filled in before it gave up; the new file holds nothing but its
    // header, so allocation starts right behind it.
    contents = Contents();
    contents.endOfFile = kFileHeaderSize;
  }

  endOfFile_ = contents.endOfFile;
  for (const auto& e : contents.extents) {
    FileExtentDescriptor extent;
    extent.firstEntry = e.firstEntry;
    extent.next = e.next;
    extent.offset = e.offset;
    // Extents read from the file need no deferral, so header writes into them go out at once.
    extent.onDisk = true;
    extents_.push_back(extent);
  }
  for (const auto& [offset, header] : contents.entries) {
    FileEntryDescriptor entry;
    entry.header = header;
    entry.headerOffset = offset;
    primary_.emplace(header.key, entry);
    // Several keys may share one secondary key, so this map leads to keys and primary_ alone holds
    // the descriptors.
    secondary_.emplace(header.secondary, header.key);
  }
  freeHeaders_.assign(contents.freeHeaders.begin(), contents.freeHeaders.end());
  freeSpace_.assign(contents.freeSpace.begin(), contents.freeSpace.end());
}

//===-- Lookups -----------------------------------------------------------------===//

bool XqvFileManager::existsInFile(const XqvCacheKey<32>& key) {
  PtMutexLocker lock(lock_);
  return primary_.count(key) != 0;
}

void XqvFileManager::findKeys(const XqvCacheKey<16>& secondary, std::vector<XqvCacheKey<32>>& keys) {
  keys.clear();
  keys.reserve(4);
  {
    PtMutexLocker lock(lock_);
    const auto range = secondary_.equal_range(secondary);
    for (auto it = range.first; it != range.second; ++it)
      keys.push_back(it->second);
  }
  // Sorted so that the result does not depend on the order in which the keys were inserted.
  if (keys.size() > 1)
    std::sort(keys.begin(), keys.end());
}

bool XqvFileManager::entry(const XqvCacheKey<32>& key, FileEntryDescriptor& out) {
  PtMutexLocker lock(lock_);
  auto found = primary_.find(key);
  if (found == primary_.end())
    return false;
  // A copy taken under the lock, which does not follow later changes; out is left untouched when
  // the key is unknown.
  out = found->second;
  return true;
}

//===-- Allocation ------------------------------------------------------------------===//

int XqvFileManager::findEntryHeader_L(const XqvCacheKey<32>& key) {
  // A free slot is taken from the front, where freeEntry puts released ones. Only when none is
  // left does the file grow by a whole extent.
  if (!freeHeaders_.empty()) {
    const int offset = freeHeaders_.front();
    freeHeaders_.pop_front();
    return offset;
  }
  const int64_t start = endOfFile_;
  // Tested before any state changes, so this failure needs no undoing.
  if (start + kExtentSize > kMaxFileSize)
    throw PtExSystem(EFBIG, PT_WHERE, nullptr);
  const int e = int(start);
  endOfFile_ += kExtentSize;

  FileExtentDescriptor extent;
  extent.firstEntry = uint32_t(e + kExtentHeaderSize);
  extent.offset = e;
  int previousOffset = -1;
  unsigned char previousHeader[kExtentHeaderSize] = {};
  if (!extents_.empty()) {
    FileExtentDescriptor& previous = extents_.back();
    // The chain is linked in memory now, but on disk only after the new extent is written; the
    // prepared header travels with the receiver until then.
    previous.next = uint32_t(e);
    previousOffset = previous.offset;
    MakeExtentHeader(previousHeader, previous.firstEntry, previous.next);
  }
  extents_.push_back(extent);
  // Starts at 1 because slot 0 of the new extent is the one returned to the caller.
  for (int k = 1; k < kEntriesPerExtent; ++k)
    freeHeaders_.push_back(e + kExtentHeaderSize + k * kEntryHeaderSize);

  PtSmartPointer<PtIoRequest> request = PtIoRequest::Create(
      new XqvFileWriteExtentReceiver(this, key, e, previousOffset, previousHeader), kExtentSize,
      PtIoRequest::PriorityNormal);
  // The whole extent is written as zeros behind its header. An entry header sent earlier could be
  // overwritten by this, which is why writeEntryHeader defers such headers.
  std::memset(request->data, 0, kExtentSize);
  MakeExtentHeader(request->data, extent.firstEntry, 0);
  request->offset = e;
  try {
    device_->write(request);
  } catch (...) {
    // Not written: the extent is taken back.
    freeHeaders_.erase(freeHeaders_.end() - (kEntriesPerExtent - 1), freeHeaders_.end());
    // Undoes the steps above: the slots just appended are gone, the previous extent becomes the
    // end of the chain again, and the file end moves back.
    extents_.pop_back();
    if (!extents_.empty())
      extents_.back().next = 0;
    endOfFile_ -= kExtentSize;
    throw;
  }
  return e + kExtentHeaderSize;
}

void XqvFileManager::findFreeSpace_L(int length, int* offset, int* allocated) {
  // Sorted only when needed: addFreeSpace_L returns the list to offset order and clears the flag,
  // while repeated searches can keep the present order.
  if (!orderedByLength_) {
    freeSpace_.sort(CompareLength);
    orderedByLength_ = true;
  }
  // Rounds up to a multiple of 16, then raises the result to the minimum. A length of 20 gives 35
  // / 16 = 2, so 32 bytes; with a minimumAllocation_ of 64 it becomes 64.
  int64_t need = (int64_t(std::max(length, 0)) + 15) / 16 * 16;
  if (need < minimumAllocation_)
    need = minimumAllocation_;
  auto block = std::find_if(freeSpace_.begin(), freeSpace_.end(),
                            [need](const std::pair<int, int>& b) { return b.second >= need; });
  if (block == freeSpace_.end()) {
    if (endOfFile_ + need > kMaxFileSize)
      throw PtExSystem(EFBIG, PT_WHERE, nullptr);
    *offset = int(endOfFile_);
    *allocated = int(need);
    // Space at the end is claimed under the lock before anything is written, so two entries cannot
    // receive the same range.
    endOfFile_ += need;
    return;
  }
  // Copied first, because the erase invalidates block.
  const std::pair<int, int> found = *block;
  freeSpace_.erase(block);
  // Splits a block that is clearly larger. With need 32 and a minimum of 16, a block of 64 passes
  // the test (48 < 64), and its last 32 bytes go back to the list.
  if (need + minimumAllocation_ < found.second)
    addFreeSpace_L(found.first + int(need), found.second - int(need), freeSpace_);
  *offset = found.first;
  *allocated = int(need);
}

void XqvFileManager::addFreeSpace_L(int offset, int length, std::list<std::pair<int, int>>& list) {
  if (length <= 0)
    return;
  // The walk below needs offset order; a list sorted by length is put back.
  if (orderedByLength_ && &list == &freeSpace_)
    list.sort();
  orderedByLength_ = false;
  if (list.empty()) {
    list.emplace_back(offset, length);
    return;
  }
  auto first = list.begin();
  if (offset < first->first) {
    // Joins the block to the one behind it when they touch: adding {80, 20} before {100, 20} gives
    // {80, 40}.
    if (offset + length == first->first)
      *first = {offset, first->second + length};
    else
      list.emplace_front(offset, length);
    return;
  }
  auto it = list.begin();
  for (; it != list.end() && it->first < offset; ++it) {
    if (it->first + it->second == offset) {
      it->second += length;
      auto next = std::next(it);
      // The grown block may now touch its successor too. Adding {16, 16} between {0, 16} and {32,
      // 16} first gives {0, 32}, then {0, 48}.
      if (next != list.end() && next->first == it->first + it->second) {
        it->second += next->second;
        list.erase(next);
      }
      return;
    }
  }
  if (it == list.end()) {
    list.emplace_back(offset, length);
    return;
  }
  // No block ends at offset, so only the one behind can touch. With {0, 16} and {64, 16}, adding
  // {48, 16} turns the second into {48, 32}.
  if (offset + length == it->first)
    *it = {offset, it->second + length};
  else
    list.emplace(it, offset, length);
}

//===-- Writing -----------------------------------------------------------------===//

void XqvFileManager::insertIntoHash(const XqvCacheKey<32>& key, const XqvCacheKey<16>& secondary, const std::string&,
                                    int length) {
  PtMutexLocker lock(lock_);
  // A key already present keeps its slot and space; the call then changes nothing.
  if (primary_.count(key))
    return;
  const int headerOffset = findEntryHeader_L(key);
  int dataOffset = 0, allocated = 0;
  try {
    findFreeSpace_L(length, &dataOffset, &allocated);
  } catch (...) {
    // Without this the slot would be lost when no space can be found.
    freeHeaders_.push_front(headerOffset);
    throw;
  }
  FileEntryDescriptor entry;
  entry.header.key = key;
  entry.header.secondary = secondary;
  entry.header.dataOffset = uint32_t(dataOffset);
  entry.header.dataLength = uint32_t(std::max(length, 0));
  entry.header.allocated = uint32_t(allocated);
  entry.headerOffset = headerOffset;
  // Set before any request exists, so an erase arriving between this call and the end of the write
  // is deferred instead of freeing space about to be written.
  entry.writeInProgress = true;
  entry.dataOnDisk = false;
  primary_.emplace(key, entry);
  secondary_.emplace(secondary, key);
}

// Needs an earlier insertIntoHash for the key and returns silently without one. The descriptor is
// copied under the lock, and the request is built and sent outside it.
void XqvFileManager::insertIntoFile(const XqvCacheKey<32>& key, int length, const unsigned char* bytes) {
  FileEntryDescriptor entry;
  {
    PtMutexLocker lock(lock_);
    auto found = primary_.find(key);
    if (found == primary_.end())
      return;
    entry = found->second;
  }
  const int allocated = int(entry.header.allocated);
  PtSmartPointer<PtIoRequest> request = PtIoRequest::Create(
      new XqvFileWriteEntryReceiver(this, key, entry.headerOffset, allocated, entry.header), allocated,
      PtIoRequest::PriorityNormal);
  // Bounds the copy by the caller's length, the reserved dataLength and the allocation. For 20
  // bytes in an allocation of 32, 20 are copied and the other 12 are zeroed.
  const int copied = std::clamp(std::min(length, int(entry.header.dataLength)), 0, allocated);
  if (copied > 0 && bytes)
    std::memcpy(request->data, bytes, size_t(copied));
  std::memset(request->data + copied, 0, size_t(allocated - copied));
  request->offset = entry.header.dataOffset;
  try {
    device_->write(request);
  } catch (...) {
    pendingErase(key, true); // the write phase ends here
    dataWritten(key, false);
    throw;
  }
}

void XqvFileManager::writeEntryHeader(const XqvCacheKey<32>& key, int headerOffset, const EntryHeader& header) {
  bool failedExtent = false;
  {
    PtMutexLocker lock(lock_);
    const int index = extentIndexOf_L(headerOffset);
    // The extent's own write would cover this slot with zeros, so the header waits in deferred
    // until extentWritten sends it.
    if (index >= 0 && !extents_[size_t(index)].onDisk) {
      if (!extents_[size_t(index)].failed) {
        extents_[size_t(index)].deferred.emplace_back(headerOffset, header);
        return;
      }
      failedExtent = true;
    }
  }
  // A header in an extent that failed to write is not sent; the write phase still has to end, or
  // an erase would stay pending.
  if (failedExtent)
    pendingErase(key, true);
  else
    issueHeaderWrite(key, headerOffset, header);
}

void XqvFileManager::issueHeaderWrite(const XqvCacheKey<32>& key, int headerOffset, const EntryHeader& header) {
  PtSmartPointer<PtIoRequest> request = PtIoRequest::Create(new XqvFileWriteEntryHeaderReceiver(this, key),
                                                            kEntryHeaderSize, PtIoRequest::PriorityNormal);
  header.encode(request->data);
  request->offset = headerOffset;
  try {
    device_->write(request);
  } catch (const PtExSystem& error) {
    pendingErase(key, true);
    XqvFileManagerPost(XqvExFileWriteEntryHeader(PT_WHERE, &error));
  }
}

// Records the outcome of an extent write and settles the headers that waited for it: they are sent
// on success, while on failure only their write phase is ended.
void XqvFileManager::extentWritten(int extentOffset, bool ok) {
  std::vector<std::pair<int, EntryHeader>> deferred;
  {
    PtMutexLocker lock(lock_);
    const int index = extentIndexOf_L(extentOffset + kExtentHeaderSize);
    if (index < 0)
      return;
    FileExtentDescriptor& extent = extents_[size_t(index)];
    extent.onDisk = ok;
    extent.failed = !ok;
    // Taken out under the lock and handled after its release, since pendingErase acquires lock_
    // itself.
    deferred.swap(extent.deferred);
  }
  for (const auto& [offset, header] : deferred) {
    if (ok)
      issueHeaderWrite(header.key, offset, header);
    else
      pendingErase(header.key, true);
  }
}

// Finds the extent whose range contains offset, the end excluded, or returns -1.
int XqvFileManager::extentIndexOf_L(int offset) const {
  for (size_t i = 0; i < extents_.size(); ++i)
    if (offset >= extents_[i].offset && offset < extents_[i].offset + kExtentSize)
      return int(i);
  return -1;
}

//===-- Reading -----------------------------------------------------------------===//

void XqvFileManager::findInFile(const XqvCacheKey<32>& key, int id) {
  FileEntryDescriptor entry;
  {
    PtMutexLocker lock(lock_);
    auto found = primary_.find(key);
    if (found == primary_.end())
      throw PtExSystem(ENOENT, PT_WHERE, nullptr);
    // Only the data write matters here: once dataOnDisk is set, a read may start even while the
    // header is still being written.
    if (found->second.writeInProgress && !found->second.dataOnDisk) {
      // Reading now could race the data write; the read starts after it.
      factories_->find(std::string());
      // dataWritten picks the id up later and either starts the read or reports it as failed.
      waitingReads_[key].push_back(id);
      return;
    }
    entry = found->second;
  }
  startRead(key, entry, id);
}

void XqvFileManager::startRead(const XqvCacheKey<32>& key, const FileEntryDescriptor& entry, int id) {
  PtSmartPointer<XqvCacheableFactory> factory = factories_->find(std::string());
  // Reads dataLength, not allocated, so the zero padding never reaches the factory.
  const int length = int(entry.header.dataLength);
  PtSmartPointer<PtIoRequest> request = PtIoRequest::Create(
      new XqvFileReadEntryReceiver(manager_, factory, key, entry.header.secondary, std::string(), id, length), length,
      PtIoRequest::PriorityNormal);
  request->offset = entry.header.dataOffset;
  device_->read(request);
}

void XqvFileManager::dataWritten(const XqvCacheKey<32>& key, bool ok) {
  std::vector<int> ids;
  FileEntryDescriptor entry;
  bool present = false;
  {
    PtMutexLocker lock(lock_);
    auto found = primary_.find(key);
    if (found != primary_.end()) {
      found->second.dataOnDisk = ok;
      entry = found->second;
      present = true;
    }
    auto waiting = waitingReads_.find(key);
    if (waiting == waitingReads_.end())
      return;
    // Moved out under the lock, so each waiting id is handled once and the reads start without the
    // lock held.
    ids.swap(waiting->second);
    waitingReads_.erase(waiting);
  }
  for (int id : ids) {
    // The try lies inside the loop so that one failed read does not keep the remaining ids from
    // being answered.
    try {
      if (!ok || !present)
        throw PtExSystem(EIO, PT_WHERE, nullptr);
      startRead(key, entry, id);
    } catch (const PtException& error) {
      manager_->failedGeneration(key, XqvExFileReadEntry(PT_WHERE, &error), id);
    }
  }
}

//===-- Erasing -----------------------------------------------------------------===//

bool XqvFileManager::eraseFromHash(const XqvCacheKey<32>& key, int* headerOffset, int* dataOffset, int* allocated) {
  PtMutexLocker lock(lock_);
  return eraseFromHash_L(key, headerOffset, dataOffset, allocated);
}

// Removes an entry from both maps and returns its place in the file. False means that nothing was
// removed, either because the key is unknown or because the erase has been deferred; the output
// values are then not set.
bool XqvFileManager::eraseFromHash_L(const XqvCacheKey<32>& key, int* headerOffset, int* dataOffset, int* allocated) {
  auto found = primary_.find(key);
  if (found == primary_.end() || found->second.erasePending)
    return false;
  // The slot and space are still the target of a write, so the erase is only noted; pendingErase
  // completes it.
  if (found->second.writeInProgress) {
    found->second.erasePending = true;
    return false;
  }
  *headerOffset = found->second.headerOffset;
  *dataOffset = int(found->second.header.dataOffset);
  *allocated = int(found->second.header.allocated);
  const auto range = secondary_.equal_range(found->second.header.secondary);
  // Other keys may share the secondary key, so only the pair holding this key is removed. The loop
  // must stop there, because the erase invalidates it.
  for (auto it = range.first; it != range.second; ++it)
    if (it->second == key) {
      secondary_.erase(it);
      break;
    }
  primary_.erase(found);
  return true;
}

// Zeroes the entry's header on disk and leaves the data bytes as they are. The place is given back
// later by the receiver, through freeEntry.
void XqvFileManager::eraseFromFile(int headerOffset, int dataOffset, int allocated) {
  PtSmartPointer<PtIoRequest> request =
      PtIoRequest::Create(new XqvFileDeleteEntryReceiver(this, headerOffset, dataOffset, allocated), kEntryHeaderSize,
                          PtIoRequest::PriorityNormal);
  std::memset(request->data, 0, kEntryHeaderSize);
  request->offset = headerOffset;
  device_->write(request);
}

// Called at each end of a write step. It returns true only when a deferred erase was carried out,
// which tells the caller to send no header for the key.
bool XqvFileManager::pendingErase(const XqvCacheKey<32>& key, bool done) {
  int h = 0, d = 0, a = 0;
  {
    PtMutexLocker lock(lock_);
    auto found = primary_.find(key);
    if (found == primary_.end())
      return false;
    const bool pending = found->second.erasePending;
    found->second.writeInProgress = !done;
    if (!pending)
      return false;
    // Both flags must be cleared first: eraseFromHash_L refuses an entry that has either of them
    // set.
    found->second.erasePending = false;
    found->second.writeInProgress = false;
    eraseFromHash_L(key, &h, &d, &a);
  }
  try {
    // Runs after the lock is released, using the place copied out above, since the entry has
    // already left the index.
    eraseFromFile(h, d, a);
  } catch (const PtExSystem& error) {
    XqvFileManagerPost(XqvExFileReadEntry(PT_WHERE, &error));
  }
  return true;
}

void XqvFileManager::freeEntry(int headerOffset, int dataOffset, int allocated) {
  PtMutexLocker lock(lock_);
  // Put at the front, so released slots are used again before untouched ones.
  freeHeaders_.push_front(headerOffset);
  addFreeSpace_L(dataOffset, allocated, freeSpace_);
}

//===-- State -----------------------------------------------------------------===//

std::list<std::pair<int, int>> XqvFileManager::freeSpace() {
  PtMutexLocker lock(lock_);
  std::list<std::pair<int, int>> copy = freeSpace_;
  // The copy is put in offset order, since the list itself may currently be sorted by length.
  copy.sort();
  return copy;
}

size_t XqvFileManager::freeHeaderCount() {
  PtMutexLocker lock(lock_);
  return freeHeaders_.size();
}

std::vector<FileExtentDescriptor> XqvFileManager::extents() {
  PtMutexLocker lock(lock_);
  // Returns a snapshot; later allocations or write results do not show in it.
  return extents_;
}

int64_t XqvFileManager::endOfFile() {
  PtMutexLocker lock(lock_);
  // This is the end of allocated space, which moves ahead as soon as space is claimed, so the file
  // on disk may still be shorter.
  return endOfFile_;
}
