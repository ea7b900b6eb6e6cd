//===- core/services/FoldersMonitor.h - Telling models a folder changed ---===//
//
// Folder change monitoring tells the listeners of an open folder (the
// file-system model's core callbacks) that the folder's contents may have
// changed. Two sources feed it: the system's change notifications, one
// subscription per watched folder (plat::fs::SubscribeFolder, delivered on
// the main thread), and a polling thread that a 2-second main-loop timer
// wakes to nudge every watched folder. The timer ticks only while a
// watcher that someone listens to lacks a complete subscription: its
// watch was refused (the watch limit reached, not a folder) or dropped by
// the kernel, or its folder lies on a network or user-space file system
// whose changes made elsewhere the notifications miss. While every
// listened-to folder is fully notified nothing polls, and the program
// sleeps until a folder changes.
//
// Listener codes (first argument of CoreCallback::Invoke; then 0 and an
// empty notice):
//   3  the folder's contents may have changed (notification, polling,
//      a kernel queue overflow, Resume without own change); when the
//      system reported items written where they are, the notice is named
//      kWrittenItemsNotice and its data is a std::vector<std::string> of
//      their names, else it is empty
//   4  a pause ended after a change its owner made itself
//   5  an operation that worked in the folder has finished
//
// Operations that change a folder themselves pause its watcher for their
// duration with a PauseWatcherScope; nested scopes leave the resuming to
// the scope that paused first.
//
// Locks: the monitor lock (table, list, the process-wide pointer), then a
// watcher's own lock; no code takes the monitor lock under a watcher's
// lock, and listeners always run with no lock held (lists are copied).
//
//===----------------------------------------------------------------------===//
#ifndef CORE_SERVICES_FOLDERSMONITOR_H
#define CORE_SERVICES_FOLDERSMONITOR_H

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/enable_shared_from_this.hpp>
#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "common/ZFileSpec.h"
#include "core/nodes/Callback.h"
#include "core/services/SignalEvent.h"
#include "platform/fs/PlatWatch.h"

namespace Tarvo {
class CTimer;
class CSystemTime;
} // namespace Tarvo

namespace KelvraCore {

class CoreCallback;
class FolderWatcher;
using FolderWatcherRef = boost::shared_ptr<FolderWatcher>;

/// The name of a code-3 notice that lists items written in place.
inline constexpr const char* kWrittenItemsNotice = "written-items";

enum FolderNotice : int32_t {
  kFolderMayHaveChanged = 3,
  kFolderOwnChangeDone = 4,
  kFolderOperationDone = 5,
};

class FolderWatcher : public boost::enable_shared_from_this<FolderWatcher> {
public:
  FolderWatcher(const ZFileSpec& folder, std::string key);
  virtual ~FolderWatcher();
  FolderWatcher(const FolderWatcher&) = delete;
  FolderWatcher& operator=(const FolderWatcher&) = delete;

  /// Each callback at most once, in order of adding.
  void AddListener(const boost::shared_ptr<CoreCallback>& listener);
  /// Forgets the watcher once no listener and no child is left.
  void RemoveListener(const boost::shared_ptr<CoreCallback>& listener);
  /// The file-system model of an item in the folder enters itself here.
  void AddChild(const std::string& name, const boost::shared_ptr<void>& child);
  void RemoveChild(const std::string& name);

  /// Cancels the subscription and suppresses codes 3 and 5.
  void Pause();
  /// Nothing without a monitor; else code 4 (own change) or 3, then
  /// subscribes again and clears paused.
  void Resume(bool ownChange);
  bool IsPaused() const;
  bool IsSubscribed() const;

  /// Whether only polling sees every change for the folder's listeners:
  /// someone listens, the watcher is not paused and its subscription is
  /// missing, ended or incomplete.
  bool NeedsPolling() const;

  void NotifyChanged();
  void NotifyOperationDone();
  /// Code 3 with a notice naming items written in place, unless paused.
  void NotifyWritten(const std::vector<std::string>& names);
  /// A system notification for this folder (main thread), with the names
  /// of the items written in place.
  void OnFileSystemNotification(uint32_t flags, const std::vector<std::string>& written = {});

  const ZFileSpec& GetFolder() const { return fFolder; }
  const std::string& GetKey() const { return fKey; }

  /// Subscribes when the folder is a folder; a refusal leaves polling.
  void Subscribe();

private:
  void Notify(int32_t code, const NoticeRef& notice = NoticeRef());
  void SubscribeLocked();
  void ForgetIfUnused();

  std::map<std::string, boost::shared_ptr<void>> fChildren;
  std::vector<boost::shared_ptr<CoreCallback>> fListeners;
  ZFileSpec fFolder;
  std::string fKey;
  mutable std::mutex fLock;
  bool fPaused = false;
  plat::fs::WatchRef fSubscription;
};

/// Pauses a watcher that is not paused yet for the scope's lifetime.
class PauseWatcherScope {
public:
  PauseWatcherScope(const FolderWatcherRef& watcher, bool ownChange);
  virtual ~PauseWatcherScope();
  PauseWatcherScope(const PauseWatcherScope&) = delete;
  PauseWatcherScope& operator=(const PauseWatcherScope&) = delete;

private:
  FolderWatcherRef fWatcher;
  bool fOwnChange;
};

class FoldersMonitor {
public:
  static constexpr std::size_t kBuckets = 1021;

  virtual ~FoldersMonitor();

  /// The live monitor, or null.
  static FoldersMonitor* Get();
  /// Core shutdown: stops the timer and the polling thread, forgets every
  /// watcher. Safe without a monitor.
  static void Shutdown();

  /// The watcher list, copied (references held).
  std::vector<FolderWatcherRef> CopyWatchers();
  /// Stops the poll timer for good (tests: only notifications remain).
  void StopPollTimer();
  /// Whether the poll timer ticks (main thread).
  bool IsPolling() const;
  /// Starts the poll timer while a watcher needs polling and stops it once
  /// none does; from another thread the main thread is asked to. Called
  /// with no monitor or watcher lock held; safe without a monitor.
  static void UpdatePolling();
  /// Has the polling thread tell every watcher now, as each tick of the
  /// poll timer does.
  void PollNow();
  /// Has the polling thread tell the watcher's listeners of items written
  /// in place (NotifyWritten), names queued for one watcher merged.
  void QueueWritten(const FolderWatcherRef& watcher, const std::vector<std::string>& names);

private:
  friend FolderWatcherRef GetFolderWatcher(const ZFileSpec& folder);
  friend FolderWatcherRef FindFolderWatcher(const ZFileSpec& folder);
  friend class FolderWatcher;

  FoldersMonitor();
  static FoldersMonitor* GetOrCreateLocked();
  static std::size_t Bucket(const std::string& key);
  FolderWatcherRef LookupLocked(const std::string& key);
  std::vector<std::pair<boost::weak_ptr<FolderWatcher>, std::vector<std::string>>> TakeWritten();
  void ForgetLocked(const FolderWatcherRef& watcher);
  void PollLoop();
  void UpdatePollingOnMainThread();
  static void OnPollTimer(Tarvo::CTimer& timer, const Tarvo::CSystemTime& now, const Tarvo::CSystemTime& elapsed,
                          void* data);

  std::vector<std::vector<std::pair<std::string, FolderWatcherRef>>> fTable;
  std::vector<FolderWatcherRef> fWatchers;
  std::atomic<bool> fStop{false};
  std::atomic<bool> fPollDue{false}; // a tick or PollNow asked for a nudge of every watcher
  std::mutex fWrittenLock;
  std::vector<std::pair<boost::weak_ptr<FolderWatcher>, std::vector<std::string>>> fWritten;
  SignalEvent fWake;
  std::thread fThread;
  std::unique_ptr<Tarvo::CTimer> fTimer; // main thread, made when first needed
  bool fTimed = false;                   // the main loop's timer wakes the thread
  bool fPollTimerStopped = false;
};

/// A folder whose modification date is watched by comparison: Check reads
/// the date and, when it differs from the stored one (or force is set),
/// marks the entry changed, stores the date and calls the listener with
/// code 3.
class FolderEntry {
public:
  FolderEntry(const ZFileSpec& folder, const boost::shared_ptr<CoreCallback>& listener);
  void Check(bool force);

  ZFileSpec folder;
  std::string path;
  bool isFileSystem = true;
  bool changed = false;
  bool paused = false;
  uint32_t modDate[2] = {0, 0};
  boost::shared_ptr<CoreCallback> listener;
};
using FolderEntryRef = boost::shared_ptr<FolderEntry>;

/// The registry of folder entries, under its own lock.
void RegisterFolderEntry(const FolderEntryRef& entry);
void UnregisterFolderEntry(const FolderEntryRef& entry);

/// Pauses the registered entries of one folder while active: each is first
/// checked (unless changed or paused); at the end each is checked with
/// force when refresh is set, else its stored date silently becomes the
/// current one (unless marked changed); then it is unpaused.
class PauseFolderEntriesScope {
public:
  PauseFolderEntriesScope(const ZFileSpec& folder, bool refresh);
  virtual ~PauseFolderEntriesScope();
  PauseFolderEntriesScope(const PauseFolderEntriesScope&) = delete;
  PauseFolderEntriesScope& operator=(const PauseFolderEntriesScope&) = delete;

private:
  std::vector<FolderEntryRef> fPaused;
  bool fActive;
  bool fRefresh;
};

/// The folder's watcher, made when missing.
FolderWatcherRef GetFolderWatcher(const ZFileSpec& folder);
/// The folder's watcher, or empty when it is not watched.
FolderWatcherRef FindFolderWatcher(const ZFileSpec& folder);
/// The watcher of the item's parent folder, or empty.
FolderWatcherRef GetParentFolderWatcher(const ZFileSpec& item);
void ResumeWatcher(const FolderWatcherRef& watcher, bool ownChange);
void ResumeFolderWatchers(const std::vector<FolderWatcherRef>& watchers, bool ownChange);

} // namespace KelvraCore

#endif
