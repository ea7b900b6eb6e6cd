//===- core/services/DirEnumerate.h - Folder listings ---------------------===//
//
// CDirEnumerate lists the entries of one folder, in one of two modes chosen
// at construction:
//
//   synchronous   each GetNext reads from the folder on the calling
//                 thread, 113 entries a batch;
//   asynchronous  the object is queued for the one enumeration thread of
//                 the process (CDirEnumThread), which reads the whole
//                 folder and appends the entries; GetNext hands them out
//                 as they arrive (-43: none yet, -1417: none left), and
//                 the listeners hear class 1 after every 16th entry and
//                 class 2 once at the end. Cancel stops it.
//
// Entries pass a filter: "." and empty names never; symbolic links (the
// program's aliases), with folders only, only when they lead to a folder,
// replaced by their targets with resolve aliases (and skipped when they
// lead nowhere); other entries always, or with folders only when they are
// folders that are not packages.
//
// A read error on the thread ends the listing but stays the status: after
// the entries read, GetNext answers that error rather than -1417, and the
// class-2 notice still comes. Owners treat any end but -1417 as a listing
// that may be incomplete.
//
// Threads: the owner calls GetNext, StartAsync, Cancel and IsActive; the
// enumeration thread reads and appends. The object's mutex guards its
// state and results; listeners are called on the enumeration thread,
// outside that mutex, and move to the main thread themselves. The object
// is held through RCPtr by its owner and, while queued or read, by the
// queue and the thread.
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SERVICES_DIRENUMERATE_H
#define CORE_SERVICES_DIRENUMERATE_H

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "common/ZFileSpec.h"
#include "core/services/SignalEvent.h"
#include "framework/support/CMutex.h"
#include "framework/runtime/CThread.h"
#include "framework/runtime/RCObject.h"
#include "platform/fs/PlatFS.h"

namespace KelvraCore {

class Callback;
class CoreCallback;

/// Notice classes sent to an enumeration's listeners.
enum : int32_t { kDirEnumMoreEntries = 1, kDirEnumFinished = 2 };
/// GetNext's answers besides 0 and errors.
enum : int32_t { kDirEnumNotYet = -43, kDirEnumNoMoreItems = -1417 };

class CDirEnumerate : public RCObject {
public:
  enum State : int32_t { kNew = 0, kQueued = 1, kReading = 2, kFinished = 3 };

  /// Never throws: a folder that cannot be opened leaves its error as the
  /// status and the object inactive. A caller that asks every entry's
  /// attribute names and write access passes readsAttributes, to have them
  /// read with the entries (plat::fs::FolderIterator::kReadAttributes).
  CDirEnumerate(const ZFileSpec& folder, bool foldersOnly, bool resolveAliases, bool asynchronous,
                bool readsAttributes = false);
  ~CDirEnumerate() override;

  /// Listeners, set after construction and before the reading starts; the
  /// core listener is also taken away (set empty) while the reading runs,
  /// on another thread than the one that notifies.
  void SetListener(const boost::shared_ptr<Callback>& listener);
  void SetCoreListener(const boost::shared_ptr<CoreCallback>& listener);

  /// 0 with the next entry; -1417 when none is left; -43 (asynchronous)
  /// when none is there yet; another error when reading failed or the
  /// folder could not be opened.
  int32_t GetNext(ZFileSpec& entry);
  /// GetNext while the listing is active, both asked under one hold of the
  /// lock; active false (and 0, entry untouched) once it is not.
  int32_t GetNextIfActive(ZFileSpec& entry, bool& active);
  /// Queues the object for the enumeration thread (asynchronous mode);
  /// GetNext calls it on first use.
  void StartAsync();
  void Cancel();
  bool IsActive();

  int32_t GetID() const { return fID; }
  /// Why the folder could not be opened (-54 when it may not be read, -43
  /// when it is gone); 0 when it was.
  int32_t GetOpenError() const { return fActive || fStatus == 0 ? 0 : fStatus; }
  const ZFileSpec& GetFolder() const { return fFolder; }

  /// The thread side of one enumeration; its status.
  int32_t Process();
  /// Ends a listing whose reading failed by an exception: error becomes its
  /// status after the entries read, and the finishing notice is sent.
  void EndWithError(int32_t error);

protected:
  /// Appends the next batch (at most 113 entries) to out and answers the
  /// iterator's status: 0, -1417 at the end, or a read error (entries read
  /// before it are appended).
  virtual int32_t ReadBatch(std::vector<plat::fs::DirEntry>& out);

private:
  bool Filter(plat::fs::DirEntry& entry, ZFileSpec& out) const;
  /// GetNext's answer in asynchronous mode; the caller holds the lock.
  int32_t NextResultLocked(ZFileSpec& entry);
  void Notify(int32_t noticeClass);
  void CloseIterator();

  int32_t fID;
  int32_t fStatus = 0;
  bool fResolveAliases;
  // Read and written atomically (boost::atomic_load, atomic_store).
  boost::shared_ptr<Callback> fListener;
  boost::shared_ptr<CoreCallback> fCoreListener;
  size_t fNextResult = 0;
  int32_t fState = kNew;
  ZFileSpec fFolder;
  std::deque<ZFileSpec> fResults;
  bool fFoldersOnly;
  bool fAsynchronous;
  bool fStarted = false;
  bool fActive = true;
  bool fDone = false;
  int32_t fReadError = 0; // the thread's read error, kept as the final status
  Tarvo::CMutex fMutex;
  plat::fs::FolderIterator fIterator;
  bool fIteratorOpen = false;
  std::string fFolderPath; // as the iterator opened it
  // What killed writes may have left that the listing saw: temporaries of
  // metadata writes (1), partial copies (2); swept as the listing ends.
  mutable std::atomic<uint8_t> fLeftovers{0};
  std::vector<plat::fs::DirEntry> fBuffer; // synchronous mode
  size_t fBufferNext = 0;
};

using CDirEnumerateRef = RCPtr<CDirEnumerate>;

/// A queue of jobs for one worker thread, with the event it sleeps on.
template <typename Job> class CJobQueue {
public:
  CJobQueue() = default;
  CJobQueue(const CJobQueue&) = delete;
  CJobQueue& operator=(const CJobQueue&) = delete;
  virtual ~CJobQueue() = default;

  SignalEvent fEvent;
  std::deque<Job> fJobs;
  Tarvo::CMutex fMutex;
  std::atomic<bool> fStop{false};
};

class CAbortableThread : public Tarvo::CThread {};

/// A thread that serves one job queue until the queue's stop flag is set.
template <typename Job> class CWorkerThread : public CAbortableThread {
public:
  explicit CWorkerThread(CJobQueue<Job>* queue) : fQueue(queue) {}

  long Run() override;

  // In slot order, after the CThread operations
  virtual int32_t Process(const Job& job) = 0;
  virtual bool IsBusy() const { return fBusy.load(); }
  virtual bool IsPaused() const { return fPaused.load(); }
  virtual void Pause() { fPaused.store(true); }
  virtual void Resume() { fPaused.store(false); }
  virtual bool HasPendingJobs();

protected:
  CJobQueue<Job>* fQueue;
  std::atomic<bool> fBusy{false};
  std::atomic<bool> fPaused{false};
};

class CDirEnumThread : public CWorkerThread<CDirEnumerateRef> {
public:
  using CWorkerThread::CWorkerThread;
  ~CDirEnumThread() override;
  long Run() override;
  /// The thread side of the enumeration, or -1 when it threw.
  int32_t Process(const CDirEnumerateRef& enumeration) override;
};

/// True while the enumeration thread exists and reads an enumeration.
bool IsDirEnumerationThreadBusy();
/// Starts the enumeration thread, when it does not run, ahead of the first
/// listing (at the core's late start): the thread and its connection to
/// the store are then ready for it. Nothing after the shutdown.
void StartDirEnumerationThread();
/// Core shutdown: stops the enumeration thread (queued enumerations are
/// cancelled), waits for its task to end and deletes it. Final for the
/// process.
void ShutdownDirEnumeration();
/// The same with a bounded wait: false when the thread's task still runs
/// after limit (the thread is then left as it is, never deleted).
bool ShutdownDirEnumeration(std::chrono::milliseconds limit);

} // namespace KelvraCore

#endif
