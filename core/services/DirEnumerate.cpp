//===- core/services/DirEnumerate.cpp - Folder listings -------------------===//

#include "core/services/DirEnumerate.h"

#include <sched.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

#include "core/nodes/Callback.h"
#include "core/services/CoreServiceHooks.h"
#include "framework/runtime/KelvraLog.h"
#include "platform/app/PlatLaunch.h"
#include "platform/fs/PlatCopy.h"
#include "platform/fs/PlatItems.h"
#include "platform/xmp/XmpFileFormats.h"

// The listeners are the node model's callbacks (core/nodes, below).

namespace KelvraCore {

namespace {

constexpr std::size_t kBatchSize = 113;
constexpr unsigned long kEnumThreadStackSize = 0x80000; // 512 KB
constexpr int32_t kNotifyEvery = 16;

std::atomic<int32_t> gNextEnumerationID{0};
std::atomic<bool> gEnumerationStop{false};

/// The one queue; never destroyed, so a thread still waiting at exit finds
/// it whole.
CJobQueue<CDirEnumerateRef>& Queue() {
  static auto* const sQueue = new CJobQueue<CDirEnumerateRef>();
  return *sQueue;
}

std::mutex gThreadCreation;
std::atomic<CDirEnumThread*> gThread{nullptr};

} // namespace

// CDirEnumerate ----------------------------------------------------------------

CDirEnumerate::CDirEnumerate(const ZFileSpec& folder, bool foldersOnly, bool resolveAliases, bool asynchronous,
                             bool readsAttributes)
    : fID(gNextEnumerationID.fetch_add(1)), fResolveAliases(resolveAliases), fFolder(folder),
      fFoldersOnly(foldersOnly), fAsynchronous(asynchronous) {
  bool wasAliased = false, isFolder = false;
  if (fFolder.IsAlias(nullptr))
    fFolder.ResolveAlias(&wasAliased, &isFolder, ZFileSpec::kAliasNoUI);
  plat::fs::Ref ref;
  int32_t err = fFolder.AsFSRef(ref);
  if (err == 0)
    // A listing of every entry reads their attributes: the next batch is
    // read meanwhile.
    err = fIterator.Open(ref, fFoldersOnly ? 0u
                                           : plat::fs::FolderIterator::kReadAhead |
                                                 (readsAttributes ? plat::fs::FolderIterator::kReadAttributes : 0u));
  if (err != 0) {
    fStatus = err;
    fActive = false;
    return;
  }
  fIteratorOpen = true;
  fFolderPath = ref.path;
}

CDirEnumerate::~CDirEnumerate() { CloseIterator(); }

void CDirEnumerate::CloseIterator() {
  if (fIteratorOpen) {
    fIterator.Close();
    fIteratorOpen = false;
  }
  // A folder that a run lists and never writes into keeps no leftover of a
  // write that was killed there: the sweeps look once a run, and remove
  // only what no living write holds.
  const uint8_t leftovers = fLeftovers.exchange(0);
  if (leftovers & 1)
    plat::xmp::files::RemoveStaleTemporaries(fFolderPath, true);
  if (leftovers & 2)
    plat::fs::RemoveStaleCopies(fFolderPath, true);
}

int32_t CDirEnumerate::ReadBatch(std::vector<plat::fs::DirEntry>& out) {
  if (!fIteratorOpen)
    return kDirEnumNoMoreItems;
  return fIterator.Next(kBatchSize, out);
}

bool CDirEnumerate::Filter(plat::fs::DirEntry& entry, ZFileSpec& out) const {
  if (entry.name.empty() || entry.name == ".")
    return false;
  if (entry.name[0] == '.') {
    if (plat::xmp::files::IsTemporaryName(entry.name))
      fLeftovers.fetch_or(1);
    else if (entry.name.find(".copy-") != std::string::npos)
      fLeftovers.fetch_or(2);
  }
  const ZFileSpec::TriState isFolder = entry.isFolder ? ZFileSpec::kYes : ZFileSpec::kNo;
  // The listing's types come from lstat: a link is never a folder there.
  if (entry.isLink) {
    ZFileSpec link(entry.ref, isFolder, ZFileSpec::kNo, ZFileSpec::kUndetermined);
    if (fFoldersOnly && !link.IsAliasedFolder())
      return false;
    if (fResolveAliases) {
      bool targetIsFolder = false, wasAliased = false;
      if (ResolveAliasFileWithMountFlags(&link, true, &targetIsFolder, &wasAliased, 1) != 0)
        return false;
    }
    out = link;
  } else {
    // The entry is used once: its path is taken over. Its status said it
    // is no link, and whether it is a volume's root and may start a
    // program, as asking the file system again would find.
    const std::string_view path = entry.ref.path;
    const std::size_t slash = path.rfind('/');
    const bool program =
        entry.isFolder || plat::app::MayStartProgram(
                              slash == std::string_view::npos ? path : path.substr(slash + 1),
                              entry.mode);
    const ZFileSpec::TriState volume = entry.volumeRoot < 0   ? ZFileSpec::kUndetermined
                                       : entry.volumeRoot > 0 ? ZFileSpec::kYes
                                                              : ZFileSpec::kNo;
    out = ZFileSpec(std::move(entry.ref), isFolder, volume, ZFileSpec::kUndetermined);
    out.SetNotAliasHint();
    if (!program)
      out.SetNoProgramHint();
    if (fFoldersOnly && (!entry.isFolder || out.IsPackage()))
      return false;
  }
  out.MakeCached();
  return true;
}

void CDirEnumerate::SetListener(const boost::shared_ptr<Callback>& listener) {
  boost::atomic_store(&fListener, listener);
}

void CDirEnumerate::SetCoreListener(const boost::shared_ptr<CoreCallback>& listener) {
  boost::atomic_store(&fCoreListener, listener);
}

void CDirEnumerate::Notify(int32_t noticeClass) {
  // Copied, then told: a listener taken away meanwhile hears at most this
  // one notice more.
  const boost::shared_ptr<Callback> listener = boost::atomic_load(&fListener);
  const boost::shared_ptr<CoreCallback> coreListener = boost::atomic_load(&fCoreListener);
  const boost::shared_ptr<MessageData> none;
  if (listener)
    listener->Invoke(noticeClass, fID, none);
  if (coreListener)
    coreListener->Invoke(noticeClass, fID, none);
}

int32_t CDirEnumerate::GetNextIfActive(ZFileSpec& entry, bool& active) {
  if (!fAsynchronous) {
    active = IsActive();
    return active ? GetNext(entry) : 0;
  }
  if (!fStarted)
    StartAsync();
  Tarvo::CMutexLocker lock(fMutex);
  active = fActive;
  return active ? NextResultLocked(entry) : 0;
}

int32_t CDirEnumerate::NextResultLocked(ZFileSpec& entry) {
  if (fStatus != 0)
    return fStatus;
  if (fNextResult < fResults.size()) {
    // Each result is handed out once.
    entry = std::move(fResults[fNextResult++]);
    return 0;
  }
  if (fState == kFinished) {
    fStatus = fReadError != 0 ? fReadError : kDirEnumNoMoreItems;
    return fStatus;
  }
  return kDirEnumNotYet;
}

int32_t CDirEnumerate::GetNext(ZFileSpec& entry) {
  if (fAsynchronous) {
    if (!fStarted)
      StartAsync();
    Tarvo::CMutexLocker lock(fMutex);
    return NextResultLocked(entry);
  }

  for (;;) {
    if (fBufferNext >= fBuffer.size()) {
      fBuffer.clear();
      fBufferNext = 0;
      if (fStatus != 0) {
        if (!fIteratorOpen)
          fDone = true;
        return fStatus;
      }
      const int32_t err = ReadBatch(fBuffer);
      if (err == kDirEnumNoMoreItems)
        CloseIterator();
      // Entries read together with the end or an error go out first; the
      // next read reports it again.
      fStatus = fBuffer.empty() ? err : 0;
      continue;
    }
    plat::fs::DirEntry& next = fBuffer[fBufferNext++];
    if (Filter(next, entry))
      return 0;
  }
}

void CDirEnumerate::StartAsync() {
  if (fStatus != 0)
    return;
  fStarted = true;
  if (gEnumerationStop.load()) {
    // After shutdown nothing is read.
    Cancel();
    return;
  }
  CJobQueue<CDirEnumerateRef>& queue = Queue();
  {
    Tarvo::CMutexLocker lock(fMutex);
    if (fActive) {
      Tarvo::CMutexLocker queueLock(queue.fMutex);
      queue.fJobs.push_back(CDirEnumerateRef(this));
      fState = kQueued;
    }
  }
  StartDirEnumerationThread();
  queue.fEvent.Signal();
}

void StartDirEnumerationThread() {
  std::lock_guard<std::mutex> lock(gThreadCreation);
  // Checked under the lock, which the shutdown takes to end the thread.
  if (gEnumerationStop.load())
    return;
  CDirEnumThread* thread = gThread.load();
  if (thread == nullptr) {
    thread = new CDirEnumThread(&Queue());
    gThread.store(thread);
  }
  thread->Start(kEnumThreadStackSize);
}

void CDirEnumerate::Cancel() {
  Tarvo::CMutexLocker lock(fMutex);
  if (fState == kQueued) {
    CJobQueue<CDirEnumerateRef>& queue = Queue();
    Tarvo::CMutexLocker queueLock(queue.fMutex);
    for (auto it = queue.fJobs.begin(); it != queue.fJobs.end(); ++it) {
      if (it->get() == this) {
        queue.fJobs.erase(it);
        break;
      }
    }
    fDone = true;
  }
  fActive = false;
  fState = kFinished;
}

bool CDirEnumerate::IsActive() {
  Tarvo::CMutexLocker lock(fMutex);
  return fActive;
}

int32_t CDirEnumerate::Process() {
  if (gEnumerationStop.load())
    Cancel();
  // The results appended so far, counted as they were before.
  size_t count = 0;
  {
    Tarvo::CMutexLocker lock(fMutex);
    if (!fActive)
      return kDirEnumNoMoreItems;
    fState = kReading;
    count = fResults.size();
  }
  std::vector<plat::fs::DirEntry> batch;
  batch.reserve(kBatchSize);
  // What the listing's readers ask of the folder, its parent and its
  // ".hidden" list is read once for the whole pass; the finishing notice
  // reads afresh.
  std::optional<plat::fs::StatusReuseScope> reuse;
  reuse.emplace();
  // The entries filtered since the last were appended: they go in
  // together, under one hold of the lock, at each notice and at the end of
  // the batch.
  std::vector<ZFileSpec> pending;
  pending.reserve(kNotifyEvery);
  auto append = [&] {
    Tarvo::CMutexLocker lock(fMutex);
    for (ZFileSpec& entry : pending)
      fResults.push_back(std::move(entry));
    count = fResults.size();
    pending.clear();
  };
  for (;;) {
    batch.clear();
    const int32_t err = ReadBatch(batch);
    for (plat::fs::DirEntry& raw : batch) {
      ZFileSpec entry;
      if (!Filter(raw, entry))
        continue;
      pending.push_back(std::move(entry));
      if ((count + pending.size()) % kNotifyEvery != 0)
        continue;
      append();
      if (count % kNotifyEvery == 0)
        Notify(kDirEnumMoreEntries);
    }
    if (!pending.empty())
      append();
    if (gEnumerationStop.load())
      Cancel();
    else if (!IsActive())
      break;
    bool finished = false;
    if (err != 0) {
      Tarvo::CMutexLocker lock(fMutex);
      if (fState == kReading) {
        fState = kFinished;
        fReadError = err == kDirEnumNoMoreItems ? 0 : err;
        finished = true;
      }
    }
    if (finished) {
      // The iterator is closed after the finishing notice, so that the
      // entries its listeners take then (those since the last notice)
      // still answer from the statuses their batch read.
      reuse.reset();
      Notify(kDirEnumFinished);
    }
    Tarvo::CMutexLocker lock(fMutex);
    if (fState == kFinished)
      break;
  }
  Tarvo::CMutexLocker lock(fMutex);
  CloseIterator();
  fDone = true;
  return fStatus;
}

void CDirEnumerate::EndWithError(int32_t error) {
  bool finished = false;
  {
    Tarvo::CMutexLocker lock(fMutex);
    if (fState == kReading) {
      fState = kFinished;
      fReadError = error;
      finished = true;
    }
    CloseIterator();
    fDone = true;
  }
  if (finished) {
    try {
      Notify(kDirEnumFinished);
    } catch (...) {
      // A listener that fails again has had its notice.
    }
  }
}

// The worker thread ---------------------------------------------------------------

template <typename Job> bool CWorkerThread<Job>::HasPendingJobs() {
  Tarvo::CMutexLocker lock(fQueue->fMutex);
  return !fQueue->fJobs.empty();
}

template <typename Job> long CWorkerThread<Job>::Run() {
  auto waitWhilePaused = [this] {
    while (fPaused.load())
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
  };
  for (;;) {
    fQueue->fEvent.Wait(-1);
    if (fQueue->fStop.load())
      break;
    for (;;) {
      waitWhilePaused();
      Job job;
      {
        Tarvo::CMutexLocker lock(fQueue->fMutex);
        if (fQueue->fJobs.empty())
          break;
        job = fQueue->fJobs.front();
        fQueue->fJobs.pop_front();
      }
      fBusy.store(true);
      try {
        Process(job);
      } catch (...) {
        // One job's failure does not end the thread.
      }
      fBusy.store(false);
      waitWhilePaused();
    }
  }
  // Let any other waiter on the queue leave too.
  fQueue->fStop.store(true);
  fQueue->fEvent.Signal();
  return 0;
}

CDirEnumThread::~CDirEnumThread() {
  if (HasTask())
    Terminate(0, true);
}

long CDirEnumThread::Run() {
  if (auto prepare = GetCoreServiceHooks().prepareThreadResources)
    prepare();
  long result = 0;
  try {
    result = CWorkerThread::Run();
  } catch (...) {
    result = 0;
  }
  if (auto cleanup = GetCoreServiceHooks().cleanupThreadResources)
    cleanup();
  return result;
}

int32_t CDirEnumThread::Process(const CDirEnumerateRef& enumeration) {
  try {
    return enumeration->Process();
  } catch (...) {
    // The listing ends with an I/O error and its finishing notice, as a
    // read error ends it; the thread goes on with the next one.
    KelvraCommon::LogString("A folder listing failed on the enumeration thread");
    enumeration->EndWithError(-36);
    return -36;
  }
}

bool IsDirEnumerationThreadBusy() {
  CDirEnumThread* thread = gThread.load();
  return thread != nullptr && thread->IsBusy();
}

namespace {

bool StopEnumerationThread(std::optional<std::chrono::steady_clock::time_point> until) {
  gEnumerationStop.store(true);
  CJobQueue<CDirEnumerateRef>& queue = Queue();
  queue.fStop.store(true);
  queue.fEvent.Signal();
  std::lock_guard<std::mutex> lock(gThreadCreation);
  if (CDirEnumThread* thread = gThread.exchange(nullptr)) {
    while (thread->HasTask()) {
      if (until && std::chrono::steady_clock::now() >= *until)
        return false;
      sched_yield();
    }
    delete thread;
  }
  return true;
}

} // namespace

void ShutdownDirEnumeration() { StopEnumerationThread(std::nullopt); }

bool ShutdownDirEnumeration(std::chrono::milliseconds limit) {
  return StopEnumerationThread(std::chrono::steady_clock::now() + limit);
}

} // namespace KelvraCore
